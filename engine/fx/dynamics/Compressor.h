#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/fx/delay/DelayLineBase.h"
#include "engine/fx/dynamics/DynamicsModuleInterface.h"

namespace Brenvik::dsp
{

// Feed-forward peak compressor: a decibel-domain gain computer (threshold,
// ratio or limiting, soft knee), attack and release smoothing of the gain
// reduction, optional smoothing of the detected level, an optional
// look-ahead of up to 10 ms that reaches a falling gain linearly before the
// peak arrives, linked or independent stereo detection, a side chain, a
// reduction limit, automatic makeup, and a dry/wet mix. Inputs: 0 and 1
// audio, 2 to 5 modulate "Wet", "Release", "Threshold" and "Ratio", 6 and 7
// the side chain. "OutGainReduction" reports the reduction for a meter.
class Compressor : public DynamicsModuleInterface<DynamicsTools::SmootherAR, DynamicsTools::SmootherAR>
{
public:
    static constexpr uint32_t kParameterCount = 23;

    enum Param : uint32_t
    {
        kConfOnlyComputeGain = 0,
        kWet,
        kInGainCompensated,
        kInputGain,
        kOutputGain,
        kAttack,
        kRelease,
        kThreshold,
        kRatio,
        kRatioInfinite,
        kKneeWidth,
        kMakeup,
        kStereoMode,
        kOutGainReduction,
        kLevelMeasureSmoothAR,
        kLevelMeasureAtMs,
        kLevelMeasureReMs,
        kLookaheadEnable,
        kLookaheadTimeMs,
        kConfStereo,
        kSideChain,
        kGRLimitEnable,
        kGRLimit,
    };

    explicit Compressor(std::string moduleName = "Compressor");

    void OnDynamicsSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnDynamicsReset(bool hard) override;
    // Audio thread.
    bool ApplyDynamicsParameterChanges(const ProcessContext& context) override;
    // Audio thread.
    bool ProcessDynamics(const ProcessContext& context) override;

    // Meter reading 0 to 1 for a reduction in dB, saturating near 60 dB.
    static float gainReductionMeter(float reductionDb);

    float sampleRate = 0.0f;
    int32_t lookaheadSamples = 0;
    float inputGainNow = 1.0f;
    float outputGainNow = 1.0f;
    bool stereoLinked = false;
    int32_t detectorCount = 1;
    float makeupGain = 1.0f;

private:
    float Param(uint32_t index) { return extraParams[index].GetValue(); }
    float NormalizedParam(uint32_t index) { return extraParams[index].GetNormalizedValue(); }
    float ModulatedParam(const ProcessContext& context, uint32_t index, uint32_t input)
    {
        return extraParams[index].GetModulatedValue(context, input);
    }
    bool Changed(uint32_t index) const { return paramChanged[index] != 0; }
    float InputGainTarget();
    float OutputGainTarget();

    DelayLineBase<float> audioDelay[2];
    DelayLineBase<float> gainDelay[2];
    float kneeWidth = 0.0f;
    bool hardKnee = false;
    bool makeupOn = false;
    bool levelSmoothingOn = false;
    bool ratioInfinite = false;
    SmootherLPF inputGainSmoother;
    SmootherLPF outputGainSmoother;
    SmootherLPF ratioSmoother;
    SmootherLPF thresholdSmoother;
    SmootherInterpLPF wetSmoother;
    AlignedFloats wetBuffer;
    bool confStereo = true;
    bool sideChainOn = false;
    bool grLimitOn = false;
    float grLimit = -140.0f;
};

} // namespace Brenvik::dsp
