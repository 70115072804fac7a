#pragma once

#include <xmmintrin.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/framework/UnitModule.h"
#include "engine/fx/delay/DelayLineBase.h"

namespace Brenvik::dsp
{

// Stereo multimode filter of 21 modes over three topologies: a one-pole
// section (modes 0, 4, 8), a state-variable filter cascaded up to three times
// (modes 1-3 and 5-7 low- and high-pass, 9-11 band-pass, 12-14 all-pass,
// 15-17 notch, 18 peak), optionally soft-clipping, and a comb over two delay
// lines (19 with feedback, 20 feed-forward). The owner picks once, before
// the first sample rate, which modes "Mode" can select.
//
// Around the filter: per-block smoothing of cutoff, resonance and peak gain
// with per-sample gliding coefficients, level compensation by mode, slope and
// resonance, cutoff modulation at block or audio rate, a bypass of a fully
// open low- or high-pass, and an optional fade-out and fade-in around mode
// changes.
//
// Inputs: 0 and 1 audio; 2 the frequency-modulation signal; modulation of 3
// "Freq" and "CombFreq", 4 "Q", 5 "Gain", 6 "FMAmount". Outputs 0 and 1.
class MultiModeFilter : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 12;
    static constexpr uint32_t kModeCount = 21;

    enum Param : uint32_t
    {
        kStereo,
        kMode,
        kFreq,
        kCombFreq,
        kQ,
        kGain,
        kFMAmount,
        kConfBypassOnOpen,
        kConfFadeOnModeChange,
        kConfGainCompensationOn,
        kBassComp,
        kConfFMAudioRate,
    };

    enum Topology : int32_t
    {
        kFirstOrder,
        kStateVariable,
        kComb,
    };

    // Blocks of a fade-out and of the fade-in that follows it.
    static constexpr int32_t kFadeBlocks = 25;

    MultiModeFilter();

    // The modes "Mode" selects, by position. Ignored once a sample rate was
    // set. Not for the audio thread.
    void SetAllowedModes(const std::vector<uint32_t>& modes);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const ProcessContext& context) override;
    bool Process(const ProcessContext& context) override;

    // Odd saturation that meets tanh at 1 and 2 and approaches 1.
    static float SoftClip(float v);
    static __m128 SoftClip(__m128 v);

    // Target of the output level for the current mode, slope and resonance.
    float CompensationGain() const;
    // Input drive of the saturating filter for the current resonance.
    float DriveGain() const;

    std::vector<uint32_t> allowedModes;
    // Position of each mode number in allowedModes, -1 when not allowed.
    std::array<float, kModeCount> modePosition = {};
    bool modesFrozen = false;

    bool stereo = false;
    int32_t mode = 1;
    int32_t topology = kStateVariable;
    int32_t stageCount = 1;
    float cutoff = 20000.0f;
    float q = 0.70710677f;
    float damping = 1.4142135f;
    float qNormalized = 0.0f;
    float peakGain = 1.0f;
    bool bypassOnOpen = false;
    bool bypassed = false;
    bool fadeOnModeChange = false;
    int32_t fadeState = 0;
    int32_t fadeCounter = 0;
    float fadeStep = 0.0f;
    bool gainCompensation = true;
    bool bassComp = false;
    bool saturate = false;
    float driveFactor = 1.0f;

    // One-pole sections (lanes 0 and 1: left and right).
    __m128 b0 = _mm_setzero_ps(), b1 = _mm_setzero_ps(), fa1 = _mm_setzero_ps(), state = _mm_setzero_ps();
    __m128 b0Second = _mm_setzero_ps(), b1Second = _mm_setzero_ps(), fa1Second = _mm_setzero_ps(),
           stateSecond = _mm_setzero_ps();

    // State-variable coefficients: current values gliding to their targets.
    __m128 a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
    __m128 m0 = _mm_setzero_ps(), m1 = _mm_setzero_ps(), m2 = _mm_setzero_ps();
    float a1Target = 0.0f, a2Target = 0.0f, a3Target = 0.0f, m1Target = 0.0f;
    __m128 a1Step = _mm_setzero_ps(), a2Step = _mm_setzero_ps(), a3Step = _mm_setzero_ps(),
           m1Step = _mm_setzero_ps();
    __m128 s1[3] = {};
    __m128 s2[3] = {};

    float combFeedback = 0.0f;
    DelayLineBase<float> leftComb;
    DelayLineBase<float> rightComb;

    float sampleRate = 1.0f;
    float inverseSampleRate = 1.0f;
    float inverseBlockSize = 1.0f;
    float cutoffMin = 1.0f;
    float cutoffMax = 1.0f;

    SmootherLPF cutoffSmoother;
    SmootherLPF peakGainSmoother;
    SmootherLPF resonanceSmoother;
    SmootherSRL combDelaySmoother;
    SmootherInterpLPF outputGainSmoother;
    SmootherInterpLPF driveSmoother;

    float fmAmount = 0.0f;
    bool fmAudioRate = false;
    bool fmActive = false;

private:
    bool Normalized(uint32_t index) { return params[index].GetNormalizedValue() > 0.5f; }
    int32_t ModeAtPosition();
    void ApplyMode(const ProcessContext& context);
    void StartFadeOut();
    void ClearTopologyState(const ProcessContext& context);
    void UpdateCoefficients();
    void SnapSmoothers(const ProcessContext& context);
    void RunFirstOrder(const float* inL, const float* inR, float* outL, float* outR, uint32_t n);
    void RunStateVariable(const float* inL, const float* inR, float* outL, float* outR, uint32_t n);
    void RunComb(const float* in, float* out, DelayLineBase<float>& line, uint32_t n);

    AlignedFloats workBuffer;
    uint32_t bufferLength = 0;
    float* delayBuffer = nullptr;
    float* outputGainBuffer = nullptr;
    float* driveBuffer = nullptr;
    float* cutoffBuffer = nullptr;
};

} // namespace Brenvik::dsp
