/*
 * Turns knob, LFO and modulation values into per-sample gain, feedback and coefficient buffers,
 * then runs each channel through its all-pass cascade with them. OnSampleRateChanged must come
 * first, since it carves up those buffers and sets twiceSampleRate, which the coefficient formula
 * needs. PrepareProcess caches what follows from changed parameters, such as the pole count and
 * the unswept coefficient, and Process reads that cache. Both channels share gain and feedback but
 * have their own coefficients and state.
 */
#include "engine/fx/phaser/Phaser.h"

#include <xmmintrin.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/framework/DspConstants.h"
#include "engine/fx/common/ParamRedeclare.h"
#include "engine/fx/common/SmootherSetup.h"
#include "engine/fx/common/StereoBlock.h"

namespace Brenvik::dsp
{

namespace
{

using MappingTools::kMappingExponential;
using MappingTools::kMappingLinear;

// Output level correction indexed by 100 x feedback: the more feedback, the
// louder the resonance, the more the phased path is turned down.
constexpr float kFeedbackCompensation[101] = {
    1.05925f, 1.05844f, 1.05763f, 1.05682f, 1.05601f, 1.0552f,  1.05439f, 1.05358f, 1.05277f, 1.05196f,
    1.05115f, 1.05035f, 1.04954f, 1.04874f, 1.04793f, 1.04713f, 1.04633f, 1.04552f, 1.04472f, 1.04392f,
    1.04312f, 1.04232f, 1.04152f, 1.04072f, 1.03992f, 1.03912f, 1.03648f, 1.03384f, 1.03121f, 1.02858f,
    1.02597f, 1.02336f, 1.02075f, 1.01815f, 1.01556f, 1.01298f, 1.0104f,  1.00783f, 1.00526f, 1.00271f,
    1.00015f, 0.99761f, 0.99507f, 0.99254f, 0.99001f, 0.98749f, 0.98498f, 0.98247f, 0.97997f, 0.97748f,
    0.97499f, 0.96924f, 0.96353f, 0.95786f, 0.95221f, 0.9466f,  0.94102f, 0.93548f, 0.92997f, 0.92449f,
    0.91904f, 0.91271f, 0.90643f, 0.90019f, 0.89399f, 0.88784f, 0.88173f, 0.87566f, 0.86963f, 0.86364f,
    0.8577f,  0.84853f, 0.83946f, 0.83049f, 0.82161f, 0.81283f, 0.80291f, 0.79311f, 0.78343f, 0.77387f,
    0.76442f, 0.75278f, 0.74131f, 0.72778f, 0.71231f, 0.69716f, 0.68444f, 0.67194f, 0.65564f, 0.63582f,
    0.6166f,  0.59452f, 0.57324f, 0.54639f, 0.52079f, 0.49166f, 0.45709f, 0.41687f, 0.36308f, 0.2873f,
    0.2873f};

std::vector<ModuleParam> PhaserParams()
{
    // Own() finds these by position, so the order must match the constants from kGain to
    // kLFOWaveform.
    std::vector<ModuleParam> params;
    params.emplace_back("Gain", kMappingLinear, false, 0.0f, 1.0f, 1.0f, 0.5f);
    params.emplace_back("Freq", kMappingExponential, false, 30.0f, 15000.0f, 6.0f, 0.5f);
    params.emplace_back("NPoles", 6u, 2.0f, 2.0f);
    // All-pass stages with a steady coefficient have unit gain at every frequency, so a top value
    // of 0.99 keeps the loop gain below 1 and the feedback decaying.
    params.emplace_back("Feedback", kMappingLinear, false, 0.0f, 0.99f, 1.0f, 0.5f);
    params.emplace_back("LFOAmount", kMappingExponential, false, 0.0f, 1.0f, 2.6f, 0.5f);
    params.emplace_back("Stereo", kMappingLinear, false, 0.0f, 180.0f, 1.0f, 0.5f);
    params.emplace_back("LFOWaveform", 6u, 0.0f, 1.0f);
    return params;
}

} // namespace

Phaser::Phaser(std::string moduleName)
    : ModuleContainer<LFO>(std::move(moduleName), 6, 2, PhaserParams(), "LFO")
{
    LFO& lfo = GetLFO();
    lfo.SetParameter(LFO::kStereo, 1.0f);
    // One sweep value per block is enough, as Process reads just the first sample of each LFO
    // output.
    lfo.SetParameter(LFO::kControlRate, 1.0f);
    lfo.SetParameterValue(LFO::kPhaseInit, 0.0f);
    RedeclareMapped(lfo, LFO::kRateUnSynced, kMappingExponential, 0.1f, 10.0f, 6.0f);
}

// Bilinear transform of a first-order all-pass, without frequency prewarping. At a rate of 48000,
// 1000 Hz gives (96000 - 6283) / (96000 + 6283), about 0.877. The value is 1 at 0 Hz and falls as
// the frequency rises, but stays above -1.
float Phaser::Coefficient(float hertz) const
{
    const float w = kTwoPi * hertz;
    return (twiceSampleRate - w) / (twiceSampleRate + w);
}

void Phaser::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    sampleRate = rate;
    twiceSampleRate = 2.0f * rate;
    GetLFO().SetSampleRate(rate, blockSize);

    // The 8 must cover the pointers listed below; one pointer more would run past the allocation.
    // The aligned loads and stores in Process also need their slices to start on a 16-byte
    // boundary, so bufferLength has to be a multiple of 4.
    bufferLength = SizeBlockBuffers(buffers, blockSize, 8);
    float* next = buffers.data();
    for (float** buffer : {&feedbackBuffer, &compensation, &gainBuffer, &normalisation, &leftCoefficients,
                           &rightCoefficients, &lfoLeft, &lfoRight})
    {
        *buffer = next;
        next += bufferLength;
    }

    ConfigureInterpolating(feedbackSmoother, 0.01, rate, blockSize);
    ConfigureInterpolating(gainSmoother, 0.01, rate, blockSize);
    ConfigureSlew(leftCoefficient, 0.01f, rate, 1, 1.0f);
    ConfigureSlew(rightCoefficient, 0.01f, rate, 1, 1.0f);
}

void Phaser::OnReset(bool)
{
    feedbackSmoother.SetValue(Own(kFeedback).GetValue());
    gainSmoother.SetValue(Own(kGain).GetValue());
    omega = kTwoPi * Own(kFreq).GetValue();
    staticCoefficient = (twiceSampleRate - omega) / (twiceSampleRate + omega);
    leftCoefficient.SetValue(staticCoefficient);
    rightCoefficient.SetValue(staticCoefficient);
    cascade = {};
}

// Audio thread.
bool Phaser::PrepareProcess(const ProcessContext&)
{
    if (!anyParamChanged)
        return true;
    if (OwnChanged(kFreq))
    {
        omega = kTwoPi * Own(kFreq).GetValue();
        staticCoefficient = (twiceSampleRate - omega) / (twiceSampleRate + omega);
    }
    if (OwnChanged(kNPoles))
    {
        // The upper limit keeps state[poles] inside the kMaxPoles + 1 entries of a channel.
        poleCount =
            static_cast<uint32_t>(std::clamp(Own(kNPoles).GetValue(), 1.0f, static_cast<float>(kMaxPoles)));
        // Stages beyond the old count hold values from when they last ran, and the feedback tap
        // moves to another entry, so the cascade starts again from silence.
        cascade = {};
    }
    if (OwnChanged(kLFOAmount))
    {
        halfAmount = Own(kLFOAmount).GetValue() * 0.5f;
        lfoActive = halfAmount != 0.0f;
    }
    if (OwnChanged(kStereo))
        GetLFO().SetParameterValue(LFO::kStereoSpread, Own(kStereo).GetValue());
    if (OwnChanged(kLFOWaveform))
    {
        const auto value = static_cast<int32_t>(Own(kLFOWaveform).GetValue());
        // An out-of-range value keeps the previous waveform, and the LFO is given that one.
        if (value >= 0 && value <= 5)
            waveform = value;
        GetLFO().SetParameterValue(LFO::kWaveform, static_cast<float>(waveform));
    }
    return true;
}

// Audio thread.
bool Phaser::Process(const ProcessContext& context)
{
    const std::optional<StereoBlock> block = GetStereoBlock(context, bufferLength);
    if (!block)
        return context.frameCount == 0;
    const uint32_t n = block->frames;
    // A mono input feeds both sides.
    const float* inR = block->inR != nullptr ? block->inR : block->inL;
    const uint32_t groups = RoundUpToFour(n);

    gainSmoother.SetTarget(Own(kGain).GetModulatedValue(context, 2));
    gainSmoother.ProcessBlock(gainBuffer, n);
    // 1 / (1 + gain): a reciprocal estimate refined by one Newton step, four
    // at a time (the tail past n is never read).
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    for (uint32_t s = 0; s < groups; s += 4)
    {
        // The estimate is off by at most 1.5 * 2^-12 in relative terms, and the Newton step
        // squares that to roughly 1e-7, near float precision. A gain of 1 gives 1 / 2 = 0.5.
        const __m128 d = _mm_add_ps(one, _mm_load_ps(gainBuffer + s));
        const __m128 r = _mm_rcp_ps(d);
        _mm_store_ps(normalisation + s, _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(d, r))));
    }

    feedbackSmoother.SetTarget(Own(kFeedback).GetModulatedValue(context, 4));
    feedbackSmoother.ProcessBlock(feedbackBuffer, n);
    for (uint32_t s = 0; s < n; ++s)
    {
        // Kept inside the table whatever value was stored.
        const float scaled = std::clamp(100.0f * feedbackBuffer[s], 0.0f, 99.0f);
        // At most 99, so i + 1 stays within the 101 entries. Feedback 0.255 gives 25.5, halfway
        // between 1.03912 and 1.03648, so 1.0378.
        const auto i = static_cast<int32_t>(scaled);
        compensation[s] =
            kFeedbackCompensation[i] +
            (kFeedbackCompensation[i + 1] - kFeedbackCompensation[i]) * (scaled - static_cast<float>(i));
    }

    // The sweep moves once per block; the coefficients slew per sample.
    float sweepLeft = 0.0f;
    float sweepRight = 0.0f;
    bool swept = false;
    if (lfoActive)
    {
        ProcessContext lfoContext = context;
        // The rate modulation arrives on input 3 here but is passed on as the LFO's input 0.
        float* rateInput[1] = {context.inputCount > 3 ? context.inputs[3] : nullptr};
        float* lfoOutputs[2] = {lfoLeft, lfoRight};
        lfoContext.inputs = rateInput;
        lfoContext.inputCount = 1;
        lfoContext.outputs = lfoOutputs;
        lfoContext.outputCount = 2;
        if (ProcessSubModule(GetLFO(), lfoContext))
        {
            sweepLeft = lfoLeft[0] * halfAmount;
            sweepRight = lfoRight[0] * halfAmount;
        }
        // Set even if the LFO call fails, in which case its sweep is 0 and the frequency stays at
        // the knob.
        swept = true;
    }
    if (const float* sweep = context.ActiveInput(5))
    {
        sweepLeft += sweep[0];
        sweepRight += sweep[0];
        swept = true;
    }
    if (swept)
    {
        ModuleParam& freq = Own(kFreq);
        // The sweep is added on the normalised scale, before ToValue, so it follows the knob's
        // exponential curve, and the clamp holds the result within the knob's range.
        const float base = freq.GetNormalizedValue();
        leftCoefficient.SetTarget(Coefficient(freq.ToValue(std::clamp(base + sweepLeft, 0.0f, 1.0f))));
        rightCoefficient.SetTarget(Coefficient(freq.ToValue(std::clamp(base + sweepRight, 0.0f, 1.0f))));
    }
    else
    {
        leftCoefficient.SetTarget(staticCoefficient);
        rightCoefficient.SetTarget(staticCoefficient);
    }
    leftCoefficient.ProcessBlock(leftCoefficients, n);
    rightCoefficient.ProcessBlock(rightCoefficients, n);

    const uint32_t poles = poleCount;
    const auto runChannel =
        [&](const float* in, const float* coefficients, std::array<float, kMaxPoles + 1>& state, float* out)
    {
        for (uint32_t s = 0; s < n; ++s)
        {
            const float a = coefficients[s];
            const float x = in[s];
            float stageIn = x + feedbackBuffer[s] * state[poles];
            float previousIn = state[0];
            state[0] = stageIn;
            for (uint32_t k = 1; k <= poles; ++k)
            {
                // state[k] is this stage's last output and also the next stage's last input, so it
                // is saved before being overwritten. From silence with a = 0.5, two stages and no
                // feedback, an input of 1 gives stage outputs of -0.5 and then 0.25.
                const float y = a * (state[k] - stageIn) + previousIn;
                previousIn = state[k];
                state[k] = y;
                stageIn = y;
            }
            const float value = (x + gainBuffer[s] * compensation[s] * stageIn) * normalisation[s];
            // A missing output skips only the write; the state still advances.
            if (out != nullptr)
                out[s] = value;
        }
    };
    runChannel(block->inL, leftCoefficients, cascade[0], block->outL);
    runChannel(inR, rightCoefficients, cascade[1], block->outR);
    return true;
}

} // namespace Brenvik::dsp
