#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// Lo-fi effect: a sample-rate reduction (sample and hold, or a ramp between
// held samples) with an optional random wander of the hold period and an
// optional anti-alias low-pass before it, then a mid-rise quantizer,
// optionally inside a logarithmic compander; mixed with the dry input.
// Inputs: 0 and 1 audio, 2 to 7 modulation, 8 and 9 the feedback return.
// Outputs: 0 and 1 audio, 2 and 3 the feedback send (unwritten when null).
// Its input and its output, each the mean of the channels, go to the first
// and the second feedback stream of the context, where there are such.
class BitCrusher : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 16;

    enum Param : uint32_t
    {
        kWet = 0,
        kBitdepth,
        kDownsample,
        kFrequency,
        kStereoBC,
        kAliasing,
        kJitter,
        kJitterRate,
        kJitterMode,
        kMode,
        kScale,
        kConfDownSample,
        kConfAliasing,
        kConfScale,
        kConfFeedbackOn,
        kInGainCompensated,
    };

    explicit BitCrusher(std::string moduleName = "BitCrusher");

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    bool Process(const ProcessContext& context) override;

    // Fast approximations used per sample instead of library calls.
    static float FastLog2(float v);
    static float CompanderLog2(float v);
    static float CompanderPow2(float t);

    int32_t channelCount = 2;
    float holdPeriod[2] = {1.0f, 1.0f};
    float targetRate = 1.0f;

private:
    struct AntiAliasSection
    {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float m0 = 0.0f, m1 = 0.0f, m2 = 1.0f;
        float ic1[2] = {};
        float ic2[2] = {};
    };

    uint32_t NextRandom();
    void ComputeAntiAlias();
    void ComputeHoldPeriods();
    float CrushSample(int32_t ch, float s);

    float quantLow = 1.0f / 256.0f;
    float fs = 0.0f;
    float dcB = 0.0f;
    float dcA = 0.0f;
    float holdPeriodInverse[2] = {1.0f, 1.0f};
    float quantHalf = 0.0f;
    float quantStep = 0.0f;
    float quantStep2 = 0.0f;
    float dcState[2] = {};
    float holdPhase[2] = {};
    float heldValue[2] = {};
    float holdSlope[2] = {};
    SmootherInterpLPF wetSmoother;
    AlignedFloats wetBuffer;
    uint32_t blockSize = 0;
    int32_t mode = 0;
    float aliasing = 0.0f;
    AntiAliasSection sections[2];
    uint32_t jitterSeed = 1;
    float rateOffset = 0.0f;
    float jitter = 0.0f;
    float jitterInterval = 0.0f;
    uint32_t jitterCounter = 0;
    float scale = 0.1f;
    bool scaleOn = false;
    bool aliasingOn = false;
    float lastBits = -1.0f;
    int32_t useFrequency = 0;
    bool feedbackOn = false;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    int32_t jitterMode = 0;
    float scaleMinimum = 0.1f;
};

} // namespace Brenvik::dsp
