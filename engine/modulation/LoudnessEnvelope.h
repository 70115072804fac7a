#pragma once

#include <cstdint>
#include <string>

#include "engine/modulation/ADSR.h"

namespace Brenvik::Processor
{

// A voice's envelope: the ADSR with musical time ranges and curvatures, and
// a per-voice spread of its three segment times. The voice cloner writes
// each voice's own offsets into the three "__...Dispersion" parameters;
// "DispersionAmount" scales how far they reach.
class LoudnessEnvelope final : public dsp::ADSR
{
public:
    static constexpr uint32_t kParameterCount = 18;

    enum Param : uint32_t
    {
        kAttackDispersion = 14,
        kDecayDispersion,
        kReleaseDispersion,
        kDispersionAmount,
    };

    // The shortest segment any dispersion can give, in seconds.
    static constexpr float kMinimumTime = 0.002f;

    explicit LoudnessEnvelope(std::string moduleName);

    float AttackIncrement(float seconds) override;
    float DecayIncrement(float seconds) override;
    float ReleaseIncrement(float seconds) override;
    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override;

    float dispersionAmount = 0.0f;

private:
    float DispersedIncrement(float seconds, float factor, uint32_t offsetParam);
};

} // namespace Brenvik::Processor
