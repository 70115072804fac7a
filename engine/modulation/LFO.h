#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/framework/SmootherLPF.h"
#include "engine/modulation/IGenerator.h"
#include "engine/modulation/LFOShapes.h"

namespace Brenvik::dsp
{

// The engine's general LFO: sine, triangle, sawtooth down and up, square or
// sample and hold on one or two channels, the second one phase-shifted by the
// stereo spread, with amplitude, unipolar offset, output smoothing and an
// exponential fade-in after each restart. Song-locked free-running by default.
//
// Inputs: 0 rate (per block), 1 "Amp", 2 "PhaseInit". Outputs: channel 0,
// and channel 1 with "Stereo" on; one value per step.
class LFO : public IGenerator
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

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    void Restart() override;
    // Audio thread.
    void Render(const ProcessContext& context) override;

    // Audio thread.
    float NextRandom() { return random.Next(); }

    int32_t waveform = kSine;
    uint32_t channelCount = 1;
    int32_t snhStereoMode = 0;
    bool unipolar = false;
    bool smoothOn = false;
    bool smoothLinked = false;
    std::array<SmootherLPF, 2> smoothers;

    std::array<float, 2> snhValue = {0.0f, 0.0f};
    float snhPrevLeft = 0.0f;
    float snhLastPhase = 0.0f;
    bool snhHeld = false;
    LFORandom random;

    float fadeLevel = 1.0f;
    float fadeIncrement = 0.0f;
    float lfoSampleRate = 0.0f;
    float samplesPerStep = 44.0f;

private:
    void SetSmoothingTime(double seconds);
    float SampleAndHold(uint32_t channel, uint32_t step, float spread);
};

} // namespace Brenvik::dsp
