#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/framework/SmootherLPF.h"
#include "engine/modulation/LFOBase.h"

namespace Brenvik::Processor
{

// The instrument's LFO, with shapes after an analogue synthesizer's: a
// slightly skewed sine, a triangle blended with a sine, a rounded sawtooth, a
// logarithmic ramp, a square whose plateaus droop, sample and hold, and a
// gliding sample and hold whose glide lasts a ratio of the cycle. Restarted
// by the gate (loop mode) by default.
//
// Inputs: 0 rate (per block), 1 "Amp" (added to its normalized value), 2
// "StereoSpread" (likewise). Outputs: channel 0, and channel 1 with "Stereo"
// on; one value per step.
class LFO : public dsp::LFOBase
{
public:
    static constexpr uint32_t kParameterCount = 21;

    enum Param : uint32_t
    {
        kWaveform = IGenerator::kParameterCount,
        kAmp,
        kSmooth,
        kFade,
        kStereo,
        kStereoSpread,
        kSnHRatio,
    };

    enum Waveform : int32_t
    {
        kSkewedSine = 0,
        kSineTriangle,
        kRoundedSaw,
        kLogRamp,
        kDroopSquare,
        kSampleAndHold,
        kGlide,
    };

    // seed 0 seeds the sample and hold from the clock.
    explicit LFO(std::string moduleName, uint32_t seed = 0);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    // The key retrigger of the processor. Audio thread.
    void ResetState() override { Restart(); }
    // Audio thread.
    void Render(const dsp::ProcessContext& context) override;

    int32_t waveform = kSkewedSine;
    std::array<dsp::SmootherLPF, 2> glideSmoothers;
    float glideTarget = 0.0f;
    float glideRate = 0.0f;
    float glideRatio = 0.0f;
    float snhRatio = 1.0f;

private:
    void ApplyParameterChanges() override;
    // The gliding shape starts from it on both channels.
    void TakeRestartValue(float value) override;
    void ResetHeldValues() override;
    void UpdateSmoothing();
};

} // namespace Brenvik::Processor
