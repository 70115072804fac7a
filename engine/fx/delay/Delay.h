#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/fx/common/SilenceAwareEffect.h"
#include "engine/fx/delay/DelayLineBase.h"

namespace Brenvik::dsp
{

// The rack's echo: two lines of up to 4 s (the right one 20 % longer), free
// or tempo-synced time with a fine offset and an external vibrato, feedback
// through a high-pass and a low-pass, and either independent left and right
// echoes or ping-pong between the channels.
//
// Inputs: 0 and 1 audio; modulation of 2 "Wet", 3 the delay time, 4
// "Feedback", 5 "HPFreq", 6 "LPFreq", 7 the stereo width, 8 "DelayFineMs";
// 9 drives the vibrato. Outputs 0 and 1.
class Delay : public SilenceAwareEffect
{
public:
    static constexpr uint32_t kParameterCount = 13;

    enum Param : uint32_t
    {
        kDelayTimeMs,
        kFeedback,
        kWet,
        kHPFreq,
        kLPFreq,
        kStereoWidth,
        kStereoWidthPP,
        kStereoMode,
        kMidiSync,
        kRateSyncedType,
        kDelayTimeSynced,
        kDelayFineMs,
        kVibratoMaxAmount,
    };

    // Synced lengths in bars of four beats, shortest first.
    static constexpr std::array<float, 9> kSyncedTimes = {0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f,
                                                          1.0f,     2.0f,    4.0f,   8.0f};

    explicit Delay(std::string moduleName);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const ProcessContext& context) override;

    // Delay in samples of synced entry index at the current tempo and sync
    // type; lengths beyond 4 s fall back to the longest entry below it.
    float SyncedDelaySamples(int32_t index) const;

    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    struct BiquadState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    DelayLineBase<float> leftLine;
    DelayLineBase<float> rightLine;
    std::array<float, 9> syncedTimes = kSyncedTimes;

    float sampleRate = 0.0f;
    float samplesPerMs = 0.0f;
    float inverseSampleRate = 0.0f;
    uint32_t blockSize = 0;
    int32_t maxDelay = 0;
    int32_t maxDelayRight = 0;
    int32_t minDelay = 2;
    float tempo = 100.0f;
    bool stereo = true;
    bool synced = false;
    int32_t syncType = 0;
    float vibratoAmount = 0.0f;
    float feedback = 0.0f;
    float hpCutoff = 20.0f;
    float lpCutoff = 20000.0f;

    Biquad highPass;
    Biquad lowPass;
    std::array<BiquadState, 2> highPassState;
    std::array<BiquadState, 2> lowPassState;

    SmootherLPF delaySmoother;
    SmootherLPF widthSmoother;
    SmootherInterpLPF wetSmoother;
    SmootherInterpLPF pingPongSmoother;
    SmootherSRL hpSmoother;
    SmootherSRL lpSmoother;

    // Consecutive writes of +0 into each line since its last other write;
    // its length after a reset. From its length on a line holds only +0.
    int64_t leftZeros = 0;
    int64_t rightZeros = 0;

private:
    float DelayTarget(const ProcessContext& context);
    // SilenceAwareEffect, over both lines.
    uint32_t BlockCapacity() const override { return bufferLength; }
    bool Silent() const override;
    bool HoldsTargets(const ProcessContext& context) override;
    bool AdvanceControls(const ProcessContext& context, uint32_t n, bool skip) override;
    void PassSilence(uint32_t n) override;
    bool RenderBlock(const ProcessContext& context, const StereoBlock& block, bool controlsSettled) override;
    void CountZeroWrites(uint32_t n) override;
    void ClearZeroCounts() override;
    void UpdateHighPass(float cutoff);
    void UpdateLowPass(float cutoff);

    AlignedFloats buffers;
    uint32_t bufferLength = 0;
    float* wetGain = nullptr;
    float* dryGain = nullptr;
    float* delayBuffer = nullptr;
    float* widthBuffer = nullptr;
    float* pingPongBuffer = nullptr;
};

} // namespace Brenvik::dsp
