/*
 * Renders an echo block by block from two delay lines. OnSampleRateChanged has to come first,
 * because it sizes the lines and the scratch buffers that RenderBlock fills through raw pointers.
 * PrepareProcess then takes over the tempo and the changed parameters, and RenderBlock turns them
 * into per-sample curves for time, width and mix before its main loop reads the lines, filters,
 * writes back and mixes. The other overrides deal with silence: the zero counts and filter states
 * tell whether everything held is +0, and HoldsTargets tells whether the controls have stopped
 * moving. Code that writes, moves or clears a line must keep its zero count in step.
 */
#include "engine/fx/delay/Delay.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/fx/common/ParamRedeclare.h"
#include "engine/fx/common/Silence.h"
#include "engine/fx/common/SmootherSetup.h"
#include "engine/fx/common/StereoBlock.h"

namespace Brenvik::dsp
{

namespace
{

using MappingTools::kMappingBipolarPolynomial;
using MappingTools::kMappingExponential;
using MappingTools::kMappingLinear;

// The order must match Delay::Param, since params is indexed with those constants; a new entry
// needs its enumerator at the same place and a higher kParameterCount.
std::vector<ModuleParam> DelayParams()
{
    std::vector<ModuleParam> params;
    params.reserve(Delay::kParameterCount);
    params.emplace_back("DelayTimeMs", kMappingExponential, false, 2.0f, 2000.0f, 3.0f, 0.5f);
    params.emplace_back("Feedback", kMappingLinear, false, 0.0f, 1.0f, 1.0f, 0.5f);
    params.emplace_back("Wet", kMappingLinear, false, 0.0f, 1.0f, 1.0f, 0.5f);
    params.emplace_back("HPFreq", kMappingExponential, false, 20.0f, 10000.0f, 6.0f, 0.5f);
    params.emplace_back("LPFreq", kMappingExponential, false, 250.0f, 20000.0f, 6.0f, 0.5f);
    params.emplace_back("StereoWidth", kMappingLinear, false, 0.0f, 0.2f, 1.0f, 0.5f);
    params.emplace_back("StereoWidthPP", kMappingLinear, false, 0.0f, 1.0f, 1.0f, 0.5f);
    params.emplace_back("StereoMode", 2u, 0.0f, 1.0f);
    params.emplace_back("MidiSync", 2u, 0.0f, 1.0f);
    params.emplace_back("RateSyncedType", 3u, 0.0f, 1.0f);
    params.emplace_back("DelayTimeSynced", static_cast<uint32_t>(Delay::kSyncedTimes.size()), 0.0f, 1.0f);
    params.emplace_back("DelayFineMs", kMappingBipolarPolynomial, false, -50.0f, 50.0f, 3.0f, 0.5f);
    params.emplace_back("VibratoMaxAmount", kMappingLinear, false, 0.0f, 100.0f, 1.0f, 0.5f);
    return params;
}

bool StatePositiveZero(const Delay::BiquadState& s)
{
    return PositiveZero(s.x1) && PositiveZero(s.x2) && PositiveZero(s.y1) && PositiveZero(s.y2);
}

// Direct form I. Audio thread.
inline float RunBiquad(const Delay::Biquad& c, Delay::BiquadState& s, float x)
{
    // The output needs the old history, so it is computed before the four values shift; x2 and y2
    // must take over x1 and y1 before those are overwritten.
    const float y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

// Second-order Butterworth section at cutoff: sign +1 gives the high-pass,
// -1 the low-pass (they differ only in the numerator).
void SetButterworth(Delay::Biquad& section, float cutoff, float inverseSampleRate, float sign)
{
    // w is the cutoff in radians per sample. At a quarter of the sample rate cosine is 0, alpha
    // 0.7071 and norm 0.5858, so the high-pass gets b0 = b2 = 0.293, b1 = -0.586, a1 = 0 and a2 =
    // 0.172.
    const float w = 6.2831855f * cutoff * inverseSampleRate;
    const float cosine = std::cos(w);
    const float alpha = std::sin(w) * 0.70710355f;
    const float norm = 1.0f / (1.0f + alpha);
    // Multiplying by norm here and below divides out the leading denominator coefficient, which
    // RunBiquad takes to be 1.
    const float numerator = (1.0f + sign * cosine) * norm;
    section.b0 = numerator * 0.5f;
    section.b1 = -sign * numerator;
    section.b2 = section.b0;
    section.a1 = -2.0f * cosine * norm;
    section.a2 = (1.0f - alpha) * norm;
}

} // namespace

Delay::Delay(std::string moduleName) : SilenceAwareEffect(std::move(moduleName), 10, 2, DelayParams())
{
    StoreInitialValue(params[kDelayFineMs], 0.0f);
    StoreInitialValue(params[kVibratoMaxAmount], 100.0f);
}

// Sizes all that depends on the rate or block length. The lines and buffers may move in memory, so
// the raw buffer pointers are set again each time.
void Delay::OnSampleRateChanged(float rate, uint32_t blocks)
{
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    inverseSampleRate = rate > 0.0f ? 1.0f / rate : 0.0f;
    blockSize = blocks;

    const ModuleParam& time = params[kDelayTimeMs];
    // The lines hold at least 4 s even though the free time ends at 2 s, because synced lengths
    // reach 4 s. At 48 kHz that is 192000 samples on the left and 230400 on the right.
    const float longest = time.maxValue < 4000.0f ? 4.0f : time.maxValue * 0.001f;
    maxDelay = static_cast<int32_t>(longest * rate);
    maxDelayRight = static_cast<int32_t>(longest * rate * (1.0f + params[kStereoWidth].maxValue));
    // The margin covers the interpolation taps up to two samples beyond the distance; without it
    // they would wrap round to the newest samples.
    leftLine.Resize(maxDelay + 5);
    rightLine.Resize(maxDelayRight + 5);
    // A resized line reads as silence throughout, so its run of zeros starts at the full length.
    leftZeros = leftLine.Size();
    rightZeros = rightLine.Size();
    silentFixedPoint = false;

    // Delay time and width step once per sample, hence the block length of 1; the others are set
    // up with the real block length, and the two cutoffs step once per block.
    ConfigureSmoother(delaySmoother, 0.2, rate, 1);
    ConfigureSmoother(widthSmoother, 0.2, rate, 1);
    ConfigureInterpolating(wetSmoother, 0.002, rate, blocks);
    ConfigureInterpolating(pingPongSmoother, 0.002, rate, blocks);
    ConfigureSlew(hpSmoother, 0.004f, rate, blocks, params[kHPFreq].maxValue - params[kHPFreq].minValue);
    ConfigureSlew(lpSmoother, 0.004f, rate, blocks, params[kLPFreq].maxValue - params[kLPFreq].minValue);

    const uint32_t length = SizeBlockBuffers(buffers, blocks, 5);
    bufferLength = length;
    // The five curves lie end to end in one allocation, spaced by the length that SizeBlockBuffers
    // returns, which is also the capacity reported by BlockCapacity.
    wetGain = buffers.data();
    dryGain = wetGain + length;
    delayBuffer = dryGain + length;
    widthBuffer = delayBuffer + length;
    pingPongBuffer = widthBuffer + length;

    // The coefficients depend on the rate, so they are rebuilt from the remembered cutoffs.
    UpdateHighPass(hpCutoff);
    UpdateLowPass(lpCutoff);
    // 2 ms gives 96 samples at 48 kHz. The floor of 2 keeps the closest interpolation tap at
    // distance 1; one step nearer would address the oldest sample.
    minDelay = std::max(static_cast<int32_t>(time.minValue * samplesPerMs), 2);
}

// The delay smoother is left to PrepareProcess, because its start value needs the tempo and
// modulation of a context.
void Delay::OnReset(bool)
{
    leftLine.Reset();
    rightLine.Reset();
    leftZeros = leftLine.Size();
    rightZeros = rightLine.Size();
    silentFixedPoint = false;
    widthSmoother.SetValue(GetParameterValue(kStereoWidth));
    wetSmoother.SetValue(2.0f * GetParameterValue(kWet));
    lpSmoother.SetValue(GetParameterValue(kLPFreq));
    hpSmoother.SetValue(GetParameterValue(kHPFreq));
    // The filter histories would otherwise ring on with audio from before the reset.
    highPassState = {};
    lowPassState = {};
}

void Delay::UpdateHighPass(float cutoff)
{
    // The cutoff is remembered even without a rate, so that OnSampleRateChanged can build the
    // section later.
    hpCutoff = cutoff;
    if (sampleRate > 0.0f)
        SetButterworth(highPass, cutoff, inverseSampleRate, 1.0f);
}

void Delay::UpdateLowPass(float cutoff)
{
    lpCutoff = cutoff;
    if (sampleRate > 0.0f)
        SetButterworth(lowPass, cutoff, inverseSampleRate, -1.0f);
}

float Delay::SyncedDelaySamples(int32_t index) const
{
    const int32_t last = static_cast<int32_t>(syncedTimes.size()) - 1;
    const float entry = syncedTimes[static_cast<size_t>(std::clamp(index, 0, last))];
    // A bar is four beats of 60 s / tempo. Entry 3 (0.25 bar) at 120 bpm lasts 0.5 s, and type 2
    // stretches it to 0.75 s, or 36000 samples at 48 kHz.
    float seconds = entry * 240.0f / tempo;
    if (syncType == 2)
        seconds *= 1.5f;
    else if (syncType == 1)
        seconds *= 0.6666667f;
    // Exactly 4 s is kept here, but the fallback search accepts only lengths below it. At 120 bpm
    // entry 6 stays at 4 s, while entry 8 (16 s) falls back to 1 bar, 2 s.
    if (seconds > 4.0f)
    {
        // The sync type is already folded into the bar length: 360 is 240 x 1.5 and 160 is 240 x
        // 2/3.
        const float barSeconds = (syncType == 2 ? 360.0f : syncType == 1 ? 160.0f : 240.0f) / tempo;
        float longest = 0.0f;
        for (float candidate : syncedTimes)
        {
            const float s = candidate * barSeconds;
            if (s < 4.0f && s > longest)
                longest = s;
        }
        seconds = longest;
    }
    // At very slow tempos no entry fits and seconds is 0; the floor keeps the result positive.
    return std::max(seconds, 0.0001f) * sampleRate;
}

// Audio thread.
float Delay::DelayTarget(const ProcessContext& context)
{
    float target;
    if (synced)
        target =
            SyncedDelaySamples(static_cast<int32_t>(params[kDelayTimeSynced].GetModulatedValue(context, 3)));
    else
        target = params[kDelayTimeMs].GetModulatedValue(context, 3) * samplesPerMs;
    // The offset and the vibrato are in milliseconds and add to free and synced times alike. An
    // amount of 100 with an input of 0.5 adds 50 ms; only the first vibrato sample of a block
    // counts, and the smoother bridges the steps between blocks.
    target += params[kDelayFineMs].GetModulatedValue(context, 8) * samplesPerMs;
    if (const float* vibrato = context.ActiveInput(9))
        target += vibratoAmount * samplesPerMs * vibrato[0];
    // Clamped after the sum, since a short time with a negative offset can fall below zero.
    return std::clamp(target, static_cast<float>(minDelay), static_cast<float>(maxDelay));
}

// Audio thread.
bool Delay::PrepareProcess(const ProcessContext& context)
{
    // Stored before anything else because DelayTarget, called below on a reset, derives synced
    // times from it. The switches must be updated before that call too.
    tempo = context.tempo;
    if (anyParamChanged || dirty)
        silentFixedPoint = false;
    if (anyParamChanged)
    {
        if (paramChanged[kStereoMode] != 0)
            stereo = GetParameterValue(kStereoMode) < 0.5f;
        if (paramChanged[kHPFreq] != 0)
            UpdateHighPass(GetParameterValue(kHPFreq));
        if (paramChanged[kLPFreq] != 0)
            UpdateLowPass(GetParameterValue(kLPFreq));
        if (paramChanged[kMidiSync] != 0)
            synced = GetParameterValue(kMidiSync) >= 0.5f;
        if (paramChanged[kRateSyncedType] != 0)
            syncType = static_cast<int32_t>(GetParameterValue(kRateSyncedType));
        if (paramChanged[kVibratoMaxAmount] != 0)
            vibratoAmount = GetParameterValue(kVibratoMaxAmount);
    }
    // A reset or new rate starts the echo at its time without a glide.
    if (dirty)
        delaySmoother.SetValue(DelayTarget(context));
    return true;
}

// Audio thread. A skipped block's settled smoothers take their steps.
bool Delay::AdvanceControls(const ProcessContext& /*context*/, uint32_t n, bool skip)
{
    if (skip)
    {
        // Only the smoothers RenderBlock would have run are stepped; the ping-pong one rests in
        // stereo mode.
        wetSmoother.SkipSettledBlock(n);
        if (!stereo)
            pingPongSmoother.SkipSettledBlock(n);
    }
    return true;
}

void Delay::PassSilence(uint32_t n)
{
    leftLine.PassSilence(n);
    rightLine.PassSilence(n);
    // The counts grow with the lines, as if n zeros had been written.
    leftZeros += n;
    rightZeros += n;
}

// Audio thread.
bool Delay::RenderBlock(const ProcessContext& context, const StereoBlock& block, bool /*controlsSettled*/)
{
    const uint32_t n = block.frames;

    // Delay time: glides per sample with its 0.2 s smoother.
    delaySmoother.SetTarget(DelayTarget(context));
    // Compared before the smoother steps, because it may reach its target within this block and
    // the samples up to there still need interpolation.
    bool interpolate = delaySmoother.current != delaySmoother.target;
    for (uint32_t s = 0; s < n; ++s)
        delayBuffer[s] = delaySmoother.Next();

    if (stereo)
    {
        widthSmoother.SetTarget(params[kStereoWidth].GetModulatedValue(context, 7));
        interpolate =
            interpolate || widthSmoother.current != widthSmoother.target || context.ActiveInput(7) != nullptr;
        for (uint32_t s = 0; s < n; ++s)
            widthBuffer[s] = widthSmoother.Next();
    }
    else
    {
        // Width 0 lets the loop below read the right line at exactly the delay time in ping-pong
        // mode.
        std::fill(widthBuffer, widthBuffer + n, 0.0f);
        pingPongSmoother.SetTarget(params[kStereoWidthPP].GetModulatedValue(context, 7));
        pingPongSmoother.ProcessBlock(pingPongBuffer, n);
    }
    // A connected time or vibrato input keeps interpolation on even while the smoother rests.
    // Without interpolation the fraction of the distance is dropped.
    interpolate = interpolate || context.ActiveInput(3) != nullptr || context.ActiveInput(9) != nullptr;

    // Wet holds twice the knob: both paths are at full level in the middle.
    wetSmoother.SetTarget(2.0f * params[kWet].GetModulatedValue(context, 2));
    wetSmoother.ProcessBlock(wetGain, n);
    for (uint32_t s = 0; s < n; ++s)
    {
        // A knob at 0.75 gives v = 1.5, so wet is 1 and dry 0.5; at 0.25 v is 0.5, so wet is 0.5
        // and dry 1.
        const float v = wetGain[s];
        wetGain[s] = std::clamp(v, 0.0f, 1.0f);
        dryGain[s] = std::clamp(2.0f - v, 0.0f, 1.0f);
    }

    // Taken once per block without smoothing, and kept as a member for HoldsTargets to compare.
    feedback = params[kFeedback].GetModulatedValue(context, 4);

    hpSmoother.SetTarget(params[kHPFreq].GetModulatedValue(context, 5));
    lpSmoother.SetTarget(params[kLPFreq].GetModulatedValue(context, 6));
    // The sine and cosine are recomputed only when the cutoff has moved.
    if (const float cutoff = hpSmoother.Next(); cutoff != hpCutoff)
        UpdateHighPass(cutoff);
    if (const float cutoff = lpSmoother.Next(); cutoff != lpCutoff)
        UpdateLowPass(cutoff);

    for (uint32_t s = 0; s < n; ++s)
    {
        const float xL = block.inL[s];
        const float xR = block.inR != nullptr ? block.inR[s] : 0.0f;
        const float d = delayBuffer[s];
        const auto readAt = [interpolate](const DelayLineBase<float>& line, float distance)
            __attribute__((always_inline))
        {
            const auto whole = static_cast<int32_t>(distance);
            return interpolate ? line.ReadInterpolated(whole, distance - static_cast<float>(whole))
                               : line.Read(whole);
        };
        // Both lines are read before they are written, so distance d is exactly d samples ago;
        // writing first would bring each echo one sample early.
        const float yL = readAt(leftLine, d);
        // A width of 0.2 stretches 480 samples to 576. Without a right input the line is not read,
        // so ping-pong gets no feedback from it.
        const float yR = block.inR != nullptr ? readAt(rightLine, (1.0f + widthBuffer[s]) * d) : 0.0f;
        const float e = RunBiquad(lowPass, lowPassState[0], RunBiquad(highPass, highPassState[0], yL));
        const float f = RunBiquad(lowPass, lowPassState[1], RunBiquad(highPass, highPassState[1], yR));

        float wetL;
        float wetR;
        if (stereo)
        {
            leftLine.Write(feedback * e + xL);
            rightLine.Write(feedback * f + xR);
            wetL = e;
            wetR = f;
        }
        else
        {
            // The left echo comes after D, the right one after 2D; the
            // feedback passes the filters once per round trip.
            rightLine.Write(e);
            leftLine.Write((xL + xR) * 0.5f + feedback * yR);
            const float p = pingPongBuffer[s];
            // p = 1 keeps the two echoes apart, p = 0 puts their average on both outputs, and p =
            // 0.5 gives the left 0.75 e + 0.25 yR.
            const float m = (e + yR) * 0.5f * (1.0f - p);
            wetL = e * p + m;
            wetR = yR * p + m;
        }
        block.outL[s] = xL * dryGain[s] + wetL * wetGain[s];
        if (block.outR != nullptr)
            block.outR[s] = xR * dryGain[s] + wetR * wetGain[s];
    }

    return true;
}

void Delay::ClearZeroCounts()
{
    // With a count of 0 a sized line no longer passes Silent() until a full length of zeros has
    // been counted again.
    leftZeros = 0;
    rightZeros = 0;
}

bool Delay::Silent() const
{
    // The filters count as well: their history can still sound after the lines have run empty.
    return leftZeros >= leftLine.Size() && rightZeros >= rightLine.Size() &&
           StatePositiveZero(highPassState[0]) && StatePositiveZero(highPassState[1]) &&
           StatePositiveZero(lowPassState[0]) && StatePositiveZero(lowPassState[1]);
}

// True only if rendering another block would leave the controls as they are. The comparisons are
// exact, so a smoother still creeping towards its target fails.
bool Delay::HoldsTargets(const ProcessContext& context)
{
    const auto settledLPF = [](const SmootherLPF& smoother, float target)
    { return smoother.current == smoother.target && static_cast<double>(target) == smoother.target; };
    const auto settledSRL = [](const SmootherSRL& smoother, float target, float cutoff) {
        // The cutoff must match too, or the coefficients would belong to another frequency.
        return smoother.current == smoother.target && target == smoother.target && cutoff == smoother.current;
    };
    if (!settledLPF(delaySmoother, DelayTarget(context)) ||
        !wetSmoother.SettledOn(2.0f * params[kWet].GetModulatedValue(context, 2)) ||
        feedback != params[kFeedback].GetModulatedValue(context, 4) ||
        !settledSRL(hpSmoother, params[kHPFreq].GetModulatedValue(context, 5), hpCutoff) ||
        !settledSRL(lpSmoother, params[kLPFreq].GetModulatedValue(context, 6), lpCutoff))
        return false;
    // Only the active mode's width smoother is checked, as the other is not stepped.
    if (stereo)
        return settledLPF(widthSmoother, params[kStereoWidth].GetModulatedValue(context, 7));
    return pingPongSmoother.SettledOn(params[kStereoWidthPP].GetModulatedValue(context, 7));
}

void Delay::CountZeroWrites(uint32_t n)
{
    // Must follow the block's n writes, as it inspects the newest n samples. A count of 1000
    // becomes 1064 after 64 zeros, but 10 if the sample at distance 11 is not +0.
    leftZeros = leftLine.ZeroRun(leftZeros, n);
    rightZeros = rightLine.ZeroRun(rightZeros, n);
}

} // namespace Brenvik::dsp
