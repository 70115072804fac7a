#pragma once

#include <array>
#include <cstdint>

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

inline constexpr uint32_t kConditionId = 2483;
inline constexpr uint32_t kCustomCondition = 3;

inline constexpr std::array<DispersionAmount, 6> kDispersionAmounts = {{
    {2484, 26, {0.23675f, 0.57325f, 0.782f}}, // pitch
    {2485, 27, {0.128f, 0.56f, 0.885f}},      // pulse width
    {2486, 44, {0.12f, 0.472f, 0.88f}},       // cutoff
    {2487, 45, {0.09f, 0.52f, 0.83f}},        // resonance
    {2488, 89, {0.1f, 0.48f, 0.91f}},         // envelopes
    {2489, 1833, {0.102f, 0.504f, 0.902f}},   // modulation
}};

} // namespace Brenvik::Processor
