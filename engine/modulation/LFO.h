#pragma once

#include <cstdint>
#include <string>

#include "engine/modulation/LFOBase.h"

namespace Brenvik::dsp
{

// The engine's general LFO: sine, triangle, sawtooth down and up, square or
// sample and hold on one or two channels, the second one phase-shifted by the
// stereo spread, with amplitude, unipolar offset, output smoothing and an
// exponential fade-in after each restart. Song-locked free-running by default.
//
// Inputs: 0 rate (per block), 1 "Amp", 2 "PhaseInit". Outputs: channel 0,
// and channel 1 with "Stereo" on; one value per step.
class LFO : public LFOBase
{
public:
    static constexpr uint32_t kParameterCount = 25;

    enum Param : uint32_t
    {
        kWaveform = IGenerator::kParameterCount,
        kAmp,
        kSmooth,
        kSmoothRateLinked,
        kFade,
        kStereo,
        kStereoSpread,
        kSnHStereoMode,
        kUnipolar,
        kCurrentPhaseFeedback,
        kCurrentValueLFeedback,
    };

    enum Waveform : int32_t
    {
        kSine = 0,
        kTriangle,
        kSawDown,
        kSawUp,
        kSquare,
        kSampleAndHold,
    };

    // seed 0 seeds the sample and hold from the clock.
    explicit LFO(std::string moduleName, uint32_t seed = 0);

    // Audio thread.
    void Render(const ProcessContext& context) override;

    int32_t waveform = kSine;
    int32_t snhStereoMode = 0;
    bool unipolar = false;
    bool smoothLinked = false;

private:
    void ApplyParameterChanges() override;
    // Both channels hold it.
    void TakeRestartValue(float value) override { snhValue = {value, value}; }
    void ResetHeldValues() override { TakeRestartValue(NextRandom()); }
    float SampleAndHold(uint32_t channel, uint32_t step, float spread);
};

} // namespace Brenvik::dsp
