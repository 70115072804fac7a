#include "engine/modulation/LFO.h"
#include "engine/framework/DspConstants.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Brenvik::dsp
{

namespace
{

constexpr double kInitialSmoothingTime = 1.0;

std::vector<ModuleParam> LFORecords()
{
    std::vector<ModuleParam> records;
    records.emplace_back("Waveform", 6, 0.0f, 1.0f);
    records.emplace_back("Amp");
    records.emplace_back("Smooth");
    records.emplace_back("SmoothRateLinked", 2, 0.0f, 1.0f);
    records.emplace_back("Fade");
    records.emplace_back("Stereo");
    records.emplace_back("StereoSpread", 1, false, 0.0f, 360.0f, 0.0f, 0.0f);
    records.emplace_back("SnHStereoMode", 2, 0.0f, 1.0f);
    records.emplace_back("Unipolar");
    records.emplace_back("CurrentPhaseFeedback");
    records.emplace_back("CurrentValueLFeedback", 1, false, -1.0f, 1.0f, 0.0f, 0.0f);
    return records;
}

} // namespace

LFO::LFO(std::string moduleName, uint32_t seed)
    : LFOBase(std::move(moduleName), kParameterCount, seed,
              {LFORecords(), kSongLocked, kStereo, kFade, kInitialSmoothingTime})
{
    SetParameter(kSmooth, 0.0f);
    SetParameter(kSmoothRateLinked, 0.0f);
    SetParameter(kFade, 0.0f);
    SetParameter(kAmp, 1.0f);
    SetParameter(kUnipolar, 0.0f);
    SetParameterValue(kSnHStereoMode, 0.0f);
}

void LFO::ApplyParameterChanges()
{
    if (paramChanged[kWaveform] != 0)
        waveform = static_cast<int32_t>(GetParameterValue(kWaveform));
    if (paramChanged[kSnHStereoMode] != 0)
        snhStereoMode = static_cast<int32_t>(GetParameterValue(kSnHStereoMode));
    if (paramChanged[kSmooth] != 0 || paramChanged[kSmoothRateLinked] != 0)
    {
        smoothLinked = params[kSmoothRateLinked].GetNormalizedValue() > 0.5f;
        if (!smoothLinked)
        {
            const double seconds = GetParameterValue(kSmooth);
            smoothOn = seconds > 0.0;
            SetSmoothingTime(seconds);
        }
    }
    if (paramChanged[kFade] != 0)
        SetFadeTime(GetParameterValue(kFade), samplesPerStep);
    if (paramChanged[kUnipolar] != 0)
        unipolar = params[kUnipolar].GetNormalizedValue() > 0.5f;
}

float LFO::SampleAndHold(uint32_t channel, uint32_t j, float spread)
{
    if (channel == 0)
    {
        if (HoldLeft(j, snhValue[0]) && snhStereoMode == 1)
            snhValue[1] = -snhValue[0];
        return snhValue[0];
    }
    float value = 0.0f;
    if (snhStereoMode == 0 && HoldRight(j, 2.0f * spread, snhValue[0], value))
        snhValue[1] = value;
    return snhValue[1];
}

void LFO::Render(const ProcessContext& context)
{
    const uint32_t steps = context.frameCount;
    const float amp = params[kAmp].GetModulatedValue(context, 1);

    if (smoothLinked)
    {
        const double cyclesPerSecond = synced ? tempo / (rateBuffer[0] * 240.0) : rateBuffer[0];
        const double seconds = GetParameterValue(kSmooth) / cyclesPerSecond;
        smoothOn = seconds > 0.0;
        SetSmoothingTime(seconds);
    }

    float offset = 0.0f;
    if (context.ActiveInput(2) != nullptr)
        offset = (params[kPhaseInit].GetModulatedValue(context, 2) - GetParameterValue(kPhaseInit)) *
                     kDegreesToCycles +
                 1.0f;

    for (uint32_t k = 0; k < channelCount; ++k)
    {
        float* out = LFOOutput(context, k);
        if (out == nullptr)
            continue;
        const float spread = k == 0 ? 0.0f : GetParameterValue(kStereoSpread) * kDegreesToCycles;
        for (uint32_t j = 0; j < steps; ++j)
        {
            const float x = LFOFrac(spread + offset + phaseBuffer[j]);
            float v = 0.0f;
            switch (waveform)
            {
            case kSine:
                v = std::sin(x * kTwoPi);
                break;
            case kTriangle:
                v = LFOTriangle(x);
                break;
            case kSawDown:
                v = 1.0f - 2.0f * x;
                break;
            case kSawUp:
                v = 2.0f * x - 1.0f;
                break;
            case kSquare:
                v = x < 0.5f ? 1.0f : -1.0f;
                break;
            default:
                v = SampleAndHold(k, j, spread);
                break;
            }
            if (unipolar)
                v = v * 0.5f + 0.5f;
            out[j] = Shaped(k, j, v * amp, smoothOn);
        }
    }
    AdvanceFade(steps);

    // Display values, written without raising the changed flags.
    ModuleParam& phaseOut = params[kCurrentPhaseFeedback];
    phaseOut.value = LFOFrac(offset + phaseBuffer[0]);
    phaseOut.valueState = ValueNewer;
    if (const float* out = LFOOutput(context, 0))
    {
        ModuleParam& valueOut = params[kCurrentValueLFeedback];
        valueOut.value = out[0];
        valueOut.valueState = ValueNewer;
    }
}

} // namespace Brenvik::dsp
