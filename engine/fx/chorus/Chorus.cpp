#include "engine/fx/chorus/Chorus.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/framework/DspConstants.h"
#include "engine/framework/SharedConstantTables.h"
#include "engine/fx/common/Silence.h"
#include "engine/fx/common/SmootherSetup.h"
#include "engine/fx/common/StereoBlock.h"

namespace Brenvik::dsp
{

namespace
{

using MappingTools::kMappingExponential;
using MappingTools::kMappingLinear;

std::vector<ModuleParam> ChorusParams()
{
    std::vector<ModuleParam> params;
    params.reserve(Chorus::kParameterCount);
    params.emplace_back("DryWet", kMappingLinear, false, 0.0f, 1.0f, 1.0f, 0.5f);
    params.emplace_back("Delay", kMappingLinear, false, 0.6f, 20.0f, 1.0f, 0.5f);
    params.emplace_back("Depth", kMappingLinear, false, 0.0f, 10.0f, 1.0f, 0.5f);
    params.emplace_back("Freq", kMappingExponential, false, 0.1f, 5.0f, 1.0f, 0.5f);
    params.emplace_back("Feedback", kMappingLinear, false, 0.0f, 0.9f, 1.0f, 0.5f);
    params.emplace_back("FBPolarity", 2u, 0.0f, 1.0f);
    params.emplace_back("StereoMode", 2u, 0.0f, 1.0f);
    params.emplace_back("Voices", Chorus::kMaxVoices, 1.0f, 1.0f);
    params.emplace_back("LFOShape", 2u, 0.0f, 1.0f);
    params.emplace_back("MidiSync", 2u, 0.0f, 1.0f);
    params.emplace_back("RateSyncedType", 3u, 0.0f, 1.0f);
    params.emplace_back("RateSynced", static_cast<uint32_t>(GeneratorSyncRates.size()), 0.0f, 1.0f);
    params.emplace_back("LPFfc", kMappingLinear, false, 20.0f, 20000.0f, 1.0f, 0.5f);
    params.emplace_back("HPFfc", kMappingLinear, false, 20.0f, 10000.0f, 1.0f, 0.5f);
    params.emplace_back("LPFOn", 2u, 0.0f, 1.0f);
    params.emplace_back("HPFOn", 2u, 0.0f, 1.0f);
    return params;
}

} // namespace

Chorus::Chorus(std::string moduleName)
    : SilenceAwareEffect(std::move(moduleName), 5, 2, ChorusParams()), lfos{LFO("LFO"), LFO("LFO"),
                                                                            LFO("LFO")}
{
    SetParameterValue(kDryWet, 0.5f);
    SetParameterValue(kDelay, 5.0f);
    SetParameterValue(kDepth, 2.2f);
    SetParameterValue(kFreq, 0.99f);
    SetParameterValue(kFeedback, 0.0f);
    SetParameterValue(kVoices, 1.0f);
    SetParameter(kMidiSync, 0.0f);
    SetParameterValue(kLFOShape, 0.0f);
    SetParameter(kFBPolarity, 0.0f);
    // One LFO step per block; the smoothers interpolate between them.
    for (LFO& lfo : lfos)
    {
        lfo.SetParameter(LFO::kGateIn, 1.0f);
        lfo.SetParameter(LFO::kStereo, 0.0f);
        lfo.SetParameter(LFO::kControlRate, 1.0f);
    }
}

void Chorus::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    sampleRate = rate;
    inverseSampleRate = rate > 0.0f ? 1.0f / rate : 0.0f;
    maxDelayMs = params[kDelay].maxValue;
    maxDepthMs = params[kDepth].maxValue;
    freqMin = params[kFreq].minValue;
    freqMax = params[kFreq].maxValue;

    for (LFO& lfo : lfos)
    {
        lfo.SetSampleRate(rate, blockSize);
        // The LFO's rate knob is the chorus's "Freq", whatever its range.
        ModuleParam lfoRate = params[kFreq];
        lfoRate.name = lfo.params[LFO::kRateUnSynced].name;
        lfoRate.mapping.flipped = false;
        lfoRate.normalized = 0.0f;
        lfoRate.value = lfoRate.minValue;
        lfoRate.valueState = InSync;
        lfo.RedeclareParameter(LFO::kRateUnSynced, std::move(lfoRate));
        lfo.SetParameterValue(LFO::kStereoSpread, 90.0f);
    }

    const auto longest = static_cast<int32_t>(std::ceil((maxDelayMs + maxDepthMs) * 0.001f * rate));
    const auto spacing = static_cast<int32_t>(std::ceil(0.005f * rate));
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceOffset[v] = static_cast<int32_t>(v) * spacing;
        for (auto& channel : lines)
            channel[v].Resize(longest + 5 + voiceOffset[v]);
    }
    ResetZeroCounts();

    bufferLength = SizeBlockBuffers(buffers, blockSize, 12);
    float* next = buffers.data();
    const auto carve = [&next, this]
    {
        float* buffer = next;
        next += bufferLength;
        return buffer;
    };
    for (auto& channel : lfoBuffer)
        for (float*& buffer : channel)
            buffer = carve();
    dryWetBuffer = carve();
    depthBuffer = carve();
    delayBuffer = carve();
    dryGain = carve();
    wetGain = carve();
    feedbackBuffer = carve();

    ConfigureInterpolating(dryWetSmoother, 0.01, rate, blockSize);
    ConfigureSmoother(delaySmoother, 0.2, rate);
    ConfigureSmoother(depthSmoother, 0.2, rate);
    ConfigureSmoother(feedbackSmoother, 0.01, rate);
    ConfigureSlew(lpSmoother, 0.1f, rate, blockSize, params[kLPFfc].maxValue - params[kLPFfc].minValue);
    ConfigureSlew(hpSmoother, 0.1f, rate, blockSize, params[kHPFfc].maxValue - params[kHPFfc].minValue);
    for (auto& channel : lfoSmoothers)
        for (SmootherInterpLPF& smoother : channel)
            ConfigureInterpolating(smoother, 0.01, rate, blockSize);
}

void Chorus::DelayAndDepth(float& delay, float& depth)
{
    const float toSamples = 0.001f * sampleRate;
    delay = std::max(GetParameterValue(kDelay) * toSamples, 2.0f);
    depth = std::min(std::max(GetParameterValue(kDepth) * toSamples, 0.0f), delay - 2.0f);
}

void Chorus::UpdateLowPass(float cutoff)
{
    lpCutoff = cutoff;
    const float t = std::tan(kPi * cutoff * inverseSampleRate);
    const float inverse = 1.0f / t;
    lowPass.b0 = lowPass.b1 = 1.0f / (inverse + 1.0f);
    lowPass.a1 = (1.0f - inverse) / (inverse + 1.0f);
}

void Chorus::UpdateHighPass(float cutoff)
{
    hpCutoff = cutoff;
    const float k = sampleRate / (kPi * cutoff);
    highPass.b0 = k / (k + 1.0f);
    highPass.b1 = -highPass.b0;
    highPass.a1 = (1.0f - k) / (k + 1.0f);
}

void Chorus::OnReset(bool hard)
{
    for (auto& channel : lines)
        for (DelayLineBase<float>& line : channel)
            line.Reset();
    ResetZeroCounts();
    lowPassState = {};
    highPassState = {};
    for (LFO& lfo : lfos)
        lfo.Reset(hard);
    dryWetSmoother.SetValue(GetParameterValue(kDryWet));
    float delay;
    float depth;
    DelayAndDepth(delay, depth);
    delaySmoother.SetValue(delay);
    depthSmoother.SetValue(depth);
    lpSmoother.SetValue(GetParameterValue(kLPFfc));
    hpSmoother.SetValue(GetParameterValue(kHPFfc));
    if (sampleRate > 0.0f)
    {
        UpdateLowPass(lpSmoother.current);
        UpdateHighPass(hpSmoother.current);
    }
    const float sign = params[kFBPolarity].GetNormalizedValue() < 0.5f ? 1.0f : -1.0f;
    feedbackSmoother.SetValue(sign * GetParameterValue(kFeedback));
    gainsValid = false;
}

// Audio thread.
bool Chorus::PrepareProcess(const ProcessContext&)
{
    if (anyParamChanged || dirty)
        silentFixedPoint = false;
    if (anyParamChanged)
    {
        const bool delayChanged = paramChanged[kDelay] != 0;
        const bool depthChanged = paramChanged[kDepth] != 0;
        if (delayChanged || depthChanged)
        {
            float delay;
            float depth;
            DelayAndDepth(delay, depth);
            if (delayChanged)
                delaySmoother.SetTarget(delay);
            if (depthChanged || depth != GetParameterValue(kDepth) * 0.001f * sampleRate)
                depthSmoother.SetTarget(depth);
        }
        if (paramChanged[kFreq] != 0)
            freq = GetParameterValue(kFreq);
        const bool voicesChanged = paramChanged[kVoices] != 0;
        if (voicesChanged)
        {
            // Wider declarations (the flanger's) still drive at most the
            // three voices that exist.
            const auto voices = static_cast<uint32_t>(std::clamp(GetParameterValue(kVoices), 1.0f, 3.0f));
            voiceCount = voices;
            dryScale = 1.0f / static_cast<float>(voices);
            wetScale = std::sqrt(dryScale);
            for (uint32_t i = 0; i < voiceCount; ++i)
            {
                lfos[i].OnReset(false);
                lfos[i].dirty = true;
            }
        }
        if (delayChanged || depthChanged || paramChanged[kFreq] != 0 || voicesChanged)
        {
            for (uint32_t i = 0; i < voiceCount; ++i)
            {
                lfos[i].SetParameterValue(LFO::kRateUnSynced, std::clamp(freq, freqMin, freqMax));
                lfos[i].SetParameterValue(LFO::kPhaseInit, dryScale * 360.0f * static_cast<float>(i));
            }
        }
        if (paramChanged[kDryWet] != 0)
            dryWetSmoother.SetTarget(GetParameterValue(kDryWet));
        if (paramChanged[kFBPolarity] != 0)
            polaritySign = params[kFBPolarity].GetNormalizedValue() < 0.5f ? 1.0f : -1.0f;
        if (paramChanged[kStereoMode] != 0)
        {
            const float normalized = params[kStereoMode].GetNormalizedValue();
            stereo = normalized > 0.5f;
            for (LFO& lfo : lfos)
                lfo.SetParameter(LFO::kStereo, normalized);
            channelCount = stereo ? 2u : 1u;
        }
        if (paramChanged[kLFOShape] != 0)
        {
            const float shape = GetParameterValue(kLFOShape) == 1.0f ? 1.0f : 0.0f;
            for (LFO& lfo : lfos)
                lfo.SetParameterValue(LFO::kWaveform, shape);
        }
        if (paramChanged[kLPFOn] != 0)
            lpfOn = params[kLPFOn].GetNormalizedValue() > 0.5f;
        if (paramChanged[kHPFOn] != 0)
            hpfOn = params[kHPFOn].GetNormalizedValue() > 0.5f;
        if (paramChanged[kLPFfc] != 0)
            lpSmoother.SetTarget(GetParameterValue(kLPFfc));
        if (paramChanged[kHPFfc] != 0)
            hpSmoother.SetTarget(GetParameterValue(kHPFfc));
        for (LFO& lfo : lfos)
        {
            if (paramChanged[kMidiSync] != 0)
                lfo.SetParameter(LFO::kMidiSync, params[kMidiSync].GetNormalizedValue());
            if (paramChanged[kRateSynced] != 0)
                lfo.SetParameterValue(LFO::kRateSynced, GetParameterValue(kRateSynced));
            if (paramChanged[kRateSyncedType] != 0)
                lfo.SetParameter(LFO::kRateSyncedType, params[kRateSyncedType].GetNormalizedValue());
        }
    }
    if (lpfOn)
    {
        if (const float cutoff = lpSmoother.Next(); cutoff != lpCutoff)
            UpdateLowPass(cutoff);
    }
    if (hpfOn)
    {
        if (const float cutoff = hpSmoother.Next(); cutoff != hpCutoff)
            UpdateHighPass(cutoff);
    }
    return true;
}

// Audio thread. Every LFO and smoother moves on, a skipped block's too:
// the lines hold +0, and read anywhere give the same silence.
bool Chorus::AdvanceControls(const ProcessContext& context, uint32_t n, bool skip)
{
    const bool dryWetSettled = SmoothControls(context, n, skip);
    RunLfos(context, n);
    return dryWetSettled;
}

// Audio thread.
bool Chorus::RenderBlock(const ProcessContext& /*context*/, const StereoBlock& block, bool dryWetSettled)
{
    const uint32_t n = block.frames;

    if (!gainsValid)
    {
        for (uint32_t s = 0; s < n; ++s)
        {
            const float angle = 1.5707964f * dryWetBuffer[s];
            dryGain[s] = std::cos(angle);
            wetGain[s] = std::sin(angle);
        }
        gainsValid = dryWetSettled;
    }

    // Lines written through since the last reset read and write without the
    // silence bookkeeping.
    bool written = true;
    for (uint32_t c = 0; c < channelCount; ++c)
        for (uint32_t v = 0; v < voiceCount; ++v)
            written = written && lines[c][v].WrittenThrough();
    if (written)
        RenderLines<true>(block, n);
    else
        RenderLines<false>(block, n);
    return gainsValid;
}

// Audio thread. The block's dry/wet, feedback, delay and depth, sample by
// sample; true when the dry/wet has settled.
bool Chorus::SmoothControls(const ProcessContext& context, uint32_t n, bool skip)
{
    bool dryWetSettled = true;
    if (skip)
    {
        dryWetSmoother.SkipSettledBlock(n);
    }
    else
    {
        dryWetSmoother.SetTarget(params[kDryWet].GetModulatedValue(context, 2));
        dryWetSettled = dryWetSmoother.current == dryWetSmoother.target &&
                        dryWetSmoother.rampValue == dryWetSmoother.target;
        if (!dryWetSettled)
            gainsValid = false;
        dryWetSmoother.ProcessBlock(dryWetBuffer, n);

        feedbackSmoother.SetTarget(params[kFeedback].GetModulatedValue(context, 4) * polaritySign);
        for (uint32_t s = 0; s < n; ++s)
            feedbackBuffer[s] = feedbackSmoother.Next();
        for (uint32_t s = 0; s < n; ++s)
        {
            delayBuffer[s] = delaySmoother.Next();
            depthBuffer[s] = depthSmoother.Next();
        }
    }
    return dryWetSettled;
}

// Audio thread. One LFO value per block per voice, interpolated over the block.
void Chorus::RunLfos(const ProcessContext& context, uint32_t n)
{
    float* rateInput[2] = {context.ActiveInput(3) != nullptr ? context.inputs[3] : nullptr, nullptr};
    for (uint32_t v = 0; v < voiceCount; ++v)
    {
        ProcessContext lfoContext = context;
        float* lfoOutputs[2] = {lfoBuffer[0][v], lfoBuffer[1][v]};
        lfoContext.inputs = rateInput;
        lfoContext.inputCount = 2;
        lfoContext.outputs = lfoOutputs;
        lfoContext.outputCount = 2;
        ProcessSubModule(lfos[v], lfoContext);
    }
    for (uint32_t v = 0; v < voiceCount; ++v)
    {
        for (uint32_t c = 0; c < channelCount; ++c)
        {
            SmootherInterpLPF& smoother = lfoSmoothers[c][v];
            const float value = lfoBuffer[c][v][0];
            if (dirty)
                smoother.SetValue(value);
            smoother.SetTarget(value);
            smoother.ProcessBlock(lfoBuffer[c][v], n);
        }
    }
}

// Audio thread. Every voice's line of every channel, filtered, fed back and
// mixed with the dry input.
template <bool kWritten> void Chorus::RenderLines(const StereoBlock& block, uint32_t n)
{
    for (uint32_t s = 0; s < n; ++s)
    {
        float xL = block.inL[s];
        const float xR = block.inR != nullptr ? block.inR[s] : xL;
        if (block.inR != nullptr && !stereo)
            xL = (xL + xR) * 0.5f;
        const float delay = delayBuffer[s];
        float depth = depthBuffer[s];
        if (depth >= delay)
            depthBuffer[s] = depth = delay - 1.0f;
        const float fb = feedbackBuffer[s];
        const float dry = dryGain[s] * dryScale;
        const float wet = wetGain[s] * wetScale;

        float acc[2] = {0.0f, 0.0f};
        for (uint32_t c = 0; c < channelCount; ++c)
        {
            const float x = c == 0 ? xL : xR;
            for (uint32_t v = 0; v < voiceCount; ++v)
            {
                const float position =
                    static_cast<float>(voiceOffset[v]) + delay + depth * lfoBuffer[c][v][s];
                auto whole = static_cast<int32_t>(position);
                if (static_cast<float>(whole) > position)
                    --whole;
                float y = x;
                DelayLineBase<float>& line = lines[c][v];
                if (whole >= 1)
                    y = line.template ReadAllpass<kWritten>(whole, position - static_cast<float>(whole));
                if (lpfOn)
                {
                    float& z = lowPassState[c][v];
                    const float w = lowPass.b0 * y + z;
                    z = lowPass.b1 * y - lowPass.a1 * w;
                    y = w;
                }
                if (hpfOn)
                {
                    float& z = highPassState[c][v];
                    const float w = highPass.b0 * y + z;
                    z = highPass.b1 * y - highPass.a1 * w;
                    y = w;
                }
                line.template WriteAs<kWritten>(x - fb * y);
                acc[c] += dry * x + wet * y;
            }
        }
        block.outL[s] = acc[0];
        if (block.outR != nullptr)
            block.outR[s] = stereo ? acc[1] : acc[0];
    }
}

bool Chorus::Silent() const
{
    for (uint32_t c = 0; c < channelCount; ++c)
    {
        for (uint32_t v = 0; v < voiceCount; ++v)
        {
            const DelayLineBase<float>& line = lines[c][v];
            if (zeros[c][v] < line.Size() || !PositiveZero(line.allpassState) ||
                !PositiveZero(lowPassState[c][v]) || !PositiveZero(highPassState[c][v]))
                return false;
        }
    }
    return true;
}

bool Chorus::HoldsTargets(const ProcessContext& context)
{
    const auto settled = [](const SmootherLPF& smoother) { return smoother.current == smoother.target; };
    const auto settledOn = [](const SmootherLPF& smoother, float target)
    { return smoother.current == smoother.target && static_cast<double>(target) == smoother.target; };
    const auto settledSRL = [](const SmootherSRL& smoother, float cutoff)
    { return smoother.current == smoother.target && cutoff == smoother.current; };
    return dryWetSmoother.SettledOn(params[kDryWet].GetModulatedValue(context, 2)) &&
           settledOn(feedbackSmoother, params[kFeedback].GetModulatedValue(context, 4) * polaritySign) &&
           settled(delaySmoother) && settled(depthSmoother) && (!lpfOn || settledSRL(lpSmoother, lpCutoff)) &&
           (!hpfOn || settledSRL(hpSmoother, hpCutoff));
}

void Chorus::CountZeroWrites(uint32_t n)
{
    for (uint32_t c = 0; c < channelCount; ++c)
        for (uint32_t v = 0; v < voiceCount; ++v)
            zeros[c][v] = lines[c][v].ZeroRun(zeros[c][v], n);
}

void Chorus::PassSilence(uint32_t n)
{
    for (uint32_t c = 0; c < channelCount; ++c)
    {
        for (uint32_t v = 0; v < voiceCount; ++v)
        {
            lines[c][v].PassSilence(n);
            zeros[c][v] += n;
        }
    }
}

void Chorus::ClearZeroCounts()
{
    for (uint32_t c = 0; c < channelCount; ++c)
        for (uint32_t v = 0; v < voiceCount; ++v)
            zeros[c][v] = 0;
}

void Chorus::ResetZeroCounts()
{
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t v = 0; v < kMaxVoices; ++v)
            zeros[c][v] = lines[c][v].Size();
    silentFixedPoint = false;
}

} // namespace Brenvik::dsp
