#pragma once

#include <array>
#include <cstdint>

#include "engine/processor/MorvModuleTree.h"
#include "engine/processor/ProcessorParameters.h"

namespace Brenvik::Processor
{

// The six dispersion amounts of the processor and the module parameters they
// drive, with the amounts of the three preset conditions ("Condition" 0 to
// 2; 3 keeps the user's own amounts).
struct DispersionAmount
{
    uint32_t processorId;
    uint32_t treeId;
    std::array<float, 3> conditions;
};

inline constexpr uint32_t kConditionId = OwnParamId("Condition");
inline constexpr uint32_t kCustomCondition = 3;

inline constexpr std::array<DispersionAmount, 6> kDispersionAmounts = {{
    {OwnParamId("PitchDispersionAmount"),
     TreeIds::kOsc + MorvOsc::PitchDispersionAmount,
     {0.23675f, 0.57325f, 0.782f}},
    {OwnParamId("PWDispersionAmount"), TreeIds::kOsc + MorvOsc::PWDispersionAmount, {0.128f, 0.56f, 0.885f}},
    {OwnParamId("CutoffDispersionAmount"),
     TreeIds::kFilter + Filter::CutoffDispersionAmount,
     {0.12f, 0.472f, 0.88f}},
    {OwnParamId("ResoDispersionAmount"),
     TreeIds::kFilter + Filter::ResonanceDispersionAmount,
     {0.09f, 0.52f, 0.83f}},
    {OwnParamId("EnvDispersionAmount"),
     TreeIds::kEnvelopes + Envelopes::kEnvDispersionAmount,
     {0.1f, 0.48f, 0.91f}},
    {OwnParamId("ModDispersionAmount"),
     TreeIds::kModulation + ModulationManager::kModDispersion,
     {0.102f, 0.504f, 0.902f}},
}};

} // namespace Brenvik::Processor
