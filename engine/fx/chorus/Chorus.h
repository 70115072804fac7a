#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/fx/common/SilenceAwareEffect.h"
#include "engine/fx/common/StereoBlock.h"
#include "engine/fx/delay/DelayLineBase.h"
#include "engine/modulation/LFO.h"

namespace Brenvik::dsp
{

// Up to three voices per channel, each a short delay line whose read position
// an LFO sweeps, with feedback through an optional low-pass and high-pass,
// mixed with the dry signal by an equal-power law. The voices differ by a
// fixed extra delay (0, 5 and 10 ms) and by LFO start phases spread over one
// cycle; in stereo the right channel reads the LFOs' second output, 90
// degrees on.
//
// Inputs: 0 and 1 audio; modulation of 2 "DryWet", 3 the LFO rate, 4
// "Feedback". Outputs 0 and 1.
class Chorus : public SilenceAwareEffect
{
public:
    static constexpr uint32_t kParameterCount = 16;
    static constexpr uint32_t kMaxVoices = 3;

    enum Param : uint32_t
    {
        kDryWet,
        kDelay,
        kDepth,
        kFreq,
        kFeedback,
        kFBPolarity,
        kStereoMode,
        kVoices,
        kLFOShape,
        kMidiSync,
        kRateSyncedType,
        kRateSynced,
        kLPFfc,
        kHPFfc,
        kLPFOn,
        kHPFOn,
    };

    explicit Chorus(std::string moduleName);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const ProcessContext& context) override;

    struct OnePole
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    };

    std::array<LFO, kMaxVoices> lfos;
    // Indexed [channel][voice].
    std::array<std::array<DelayLineBase<float>, kMaxVoices>, 2> lines;
    std::array<int32_t, kMaxVoices> voiceOffset = {0, 0, 0};

    SmootherInterpLPF dryWetSmoother;
    SmootherLPF delaySmoother;
    SmootherLPF depthSmoother;
    SmootherLPF feedbackSmoother;
    SmootherSRL lpSmoother;
    SmootherSRL hpSmoother;
    std::array<std::array<SmootherInterpLPF, kMaxVoices>, 2> lfoSmoothers;

    OnePole lowPass;
    OnePole highPass;
    float lpCutoff = 0.0f;
    float hpCutoff = 0.0f;
    std::array<std::array<float, kMaxVoices>, 2> lowPassState = {};
    std::array<std::array<float, kMaxVoices>, 2> highPassState = {};

    bool lpfOn = false;
    bool hpfOn = false;
    bool stereo = false;
    uint32_t channelCount = 2;
    uint32_t voiceCount = 0;
    float dryScale = 1.0f;
    float wetScale = 1.0f;
    float polaritySign = 1.0f;
    float freq = 0.0f;
    float maxDelayMs = 0.0f;
    float maxDepthMs = 0.0f;
    float freqMin = 0.0f;
    float freqMax = 0.0f;
    float sampleRate = 0.0f;
    float inverseSampleRate = 0.0f;
    bool gainsValid = false;

    // Consecutive writes of +0 into each line since its last other write;
    // its length after a reset. From its length on a line holds only +0.
    std::array<std::array<int64_t, kMaxVoices>, 2> zeros = {};

private:
    // SilenceAwareEffect, over the lines in use: their all-pass reads and
    // the filter states count as the lines', the filters settle on their
    // cutoffs, and the block's gains must be valid for its silence to repeat.
    uint32_t BlockCapacity() const override { return bufferLength; }
    bool Silent() const override;
    bool HoldsTargets(const ProcessContext& context) override;
    bool AdvanceControls(const ProcessContext& context, uint32_t n, bool skip) override;
    void PassSilence(uint32_t n) override;
    bool RenderBlock(const ProcessContext& context, const StereoBlock& block, bool controlsSettled) override;
    void CountZeroWrites(uint32_t n) override;
    void ClearZeroCounts() override;
    void ResetZeroCounts();
    // The steps of Process.
    bool SmoothControls(const ProcessContext& context, uint32_t n, bool skip);
    void RunLfos(const ProcessContext& context, uint32_t n);
    template <bool kWritten> void RenderLines(const StereoBlock& block, uint32_t n);

    // Delay and depth in samples; the depth stays two samples below the delay.
    void DelayAndDepth(float& delay, float& depth);
    void UpdateLowPass(float cutoff);
    void UpdateHighPass(float cutoff);

    AlignedFloats buffers;
    uint32_t bufferLength = 0;
    std::array<std::array<float*, kMaxVoices>, 2> lfoBuffer = {};
    float* dryWetBuffer = nullptr;
    float* depthBuffer = nullptr;
    float* delayBuffer = nullptr;
    float* dryGain = nullptr;
    float* wetGain = nullptr;
    float* feedbackBuffer = nullptr;
};

} // namespace Brenvik::dsp
