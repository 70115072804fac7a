/*
 * Turns phase steps into a waveform per channel, then applies the unipolar mapping, amplitude,
 * smoothing and fade. When the output is unheard and the shape keeps no state, Render stores just
 * what step 0 needs in pending, and PendingOutput computes it on demand. DeferUnheard goes further
 * and only counts blocks that are alike; CatchUp takes their steps later. The overrides for
 * parameter access, mapping, reset and sample rate therefore call CatchUp first, so that counted
 * blocks run under the settings they were counted with.
 */
#include "engine/modulation/LFO.h"
#include "engine/framework/DspConstants.h"

#include <algorithm>
#include <bit>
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
    // A record's position decides its parameter index, so inserting one shifts those after it.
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
    // In the constructor these calls reach LFO's own overrides, which run CatchUp, so
    // deferredBlocks has to be zero by now.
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
    // Either flag counts: while linked, Render derives the time from the rate, so switching the
    // link off has to load the plain seconds again.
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
    // Channel 0 has to be drawn before channel 1. In mode 1 it stores the mirrored value for the
    // right side, and in mode 0 the right side's hold is handed the left value.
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

float LFO::Waveshape(int32_t shape, float x)
{
    // x is a phase in cycles. A number without a case gives the square, 1 below 0.5 and -1 from
    // there on, so callers have to sort out sample and hold through Stateless first.
    switch (shape)
    {
    case kSine:
        return std::sin(x * kTwoPi);
    case kTriangle:
        return LFOTriangle(x);
    case kSawDown:
        return 1.0f - 2.0f * x;
    case kSawUp:
        return 2.0f * x - 1.0f;
    default:
        return x < 0.5f ? 1.0f : -1.0f;
    }
}

void LFO::Render(const ProcessContext& context)
{
    const uint32_t steps = context.frameCount;
    const float amp = params[kAmp].GetModulatedValue(context, 1);

    if (smoothLinked)
    {
        // Synced rates are cycle lengths in whole notes, and a whole note lasts 240 / tempo
        // seconds: 120 / (0.25 * 240) = 2 cycles per second. Smooth then counts in cycles, so 0.5
        // becomes 0.25 seconds.
        const double cyclesPerSecond = synced ? tempo / (rateBuffer[0] * 240.0) : rateBuffer[0];
        const double seconds = GetParameterValue(kSmooth) / cyclesPerSecond;
        smoothOn = seconds > 0.0;
        SetSmoothingTime(seconds);
    }

    const float offset = PhaseOffset(context);
    // Smoothing and sample and hold carry a result from step to step, so they need the full loop
    // even when nobody listens.
    if (outputUnheard && Stateless(waveform) && !smoothOn && steps != 0)
    {
        LeaveShapeOut(LFOOutput(context, 0) != nullptr, steps, amp, offset);
        return;
    }
    // A full render replaces whatever was left out earlier, so an old pending value must not be
    // reported over the new one.
    outputPending = false;
    pending.reported = false;

    for (uint32_t k = 0; k < channelCount; ++k)
    {
        float* out = LFOOutput(context, k);
        if (out == nullptr)
            continue;
        const float spread = k == 0 ? 0.0f : GetParameterValue(kStereoSpread) * kDegreesToCycles;
        for (uint32_t j = 0; j < steps; ++j)
        {
            // With no offset, a spread of 90 degrees reads phase 0.9 at 0.15, as the sum wraps at
            // one cycle.
            const float x = LFOFrac(spread + offset + phaseBuffer[j]);
            float v = Stateless(waveform) ? Waveshape(waveform, x) : SampleAndHold(k, j, spread);
            if (unipolar)
                v = v * 0.5f + 0.5f;
            // Amplitude comes after the unipolar mapping, so a unipolar output spans 0 to amp.
            out[j] = Shaped(k, j, v * amp, smoothOn);
        }
    }
    // The fade moves on after the channel loop, so both channels start from the same level.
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

float LFO::PhaseOffset(const ProcessContext& context)
{
    if (context.ActiveInput(2) == nullptr)
        return 0.0f;
    // phaseBuffer already contains the unmodulated start phase, so only the difference is added.
    // The extra cycle keeps the sum from going negative: -90 degrees gives 0.75.
    return (params[kPhaseInit].GetModulatedValue(context, 2) - GetParameterValue(kPhaseInit)) *
               kDegreesToCycles +
           1.0f;
}

// TakeStepsWithoutRender comes last in the condition because it is the call that moves state. On
// false nothing has changed, and the block still needs normal processing.
bool LFO::StepUnheard(const ProcessContext& context)
{
    // What PrepareProcess and Render would do besides the steps needs a
    // write, a linked smoothing time or a shape that keeps state.
    if (!outputUnheard || anyParamChanged || smoothLinked || smoothOn || !Stateless(waveform) ||
        !TakeStepsWithoutRender(context, 1).stepped)
        return false;
    dirty = false;
    LeaveShapeOut(LFOOutput(context, 0) != nullptr, 1, params[kAmp].GetModulatedValue(context, 1),
                  PhaseOffset(context));
    return true;
}

bool LFO::SameTiming(const ProcessContext& context) const
{
    // Bits are compared, so 0 and -0 count as different. Position is included, so a moving song
    // position ends a run of equal blocks.
    return context.frameCount == deferred.frameCount && context.playing == deferred.playing &&
           std::bit_cast<uint32_t>(context.tempo) == std::bit_cast<uint32_t>(deferred.tempo) &&
           std::bit_cast<uint32_t>(context.position) == std::bit_cast<uint32_t>(deferred.position);
}

bool LFO::DeferUnheard(const ProcessContext& context)
{
    bool alike = outputUnheard && !anyParamChanged && !smoothLinked && !smoothOn && Stateless(waveform) &&
                 (deferredBlocks == 0 || SameTiming(context));
    // A live input could change the amplitude or phase within the run, and deferred keeps no input
    // buffers for CatchUp to read.
    for (uint32_t i = 0; alike && i < context.inputCount; ++i)
        alike = context.ActiveInput(i) == nullptr;
    if (!alike || !StepsWithoutRender(context))
    {
        // Blocks counted so far have to be taken before the caller processes this one.
        CatchUp();
        return false;
    }
    if (deferredBlocks == 0)
    {
        // Only timing is kept. The buffer pointers belong to the current block and are not stored.
        deferred = ProcessContext();
        deferred.frameCount = context.frameCount;
        deferred.tempo = context.tempo;
        deferred.position = context.position;
        deferred.playing = context.playing;
    }
    ++deferredBlocks;
    deferredReported = LFOOutput(context, 0) != nullptr;
    outputPending = true;
    // What reads the reported value first takes the counted steps.
    pending.reported = deferredReported;
    dirty = false;
    return true;
}

void LFO::CatchUp()
{
    if (deferredBlocks == 0)
        return;
    const uint32_t blocks = deferredBlocks;
    // The count is cleared before the work, so a nested CatchUp returns at once instead of taking
    // the blocks twice.
    deferredBlocks = 0;
    // Each block moved the fade on by its one step; the last one's step is
    // the one left pending.
    TakeStepsWithoutRender(deferred, blocks);
    // Five blocks advance the fade four times here; LeaveShapeOut records that level for the fifth
    // and then advances it once more.
    for (uint32_t b = 1; b < blocks; ++b)
        AdvanceFade(1);
    LeaveShapeOut(deferredReported, 1, params[kAmp].GetModulatedValue(deferred, 1), PhaseOffset(deferred));
}

void LFO::OnSampleRateChanged(float sampleRate, uint32_t blockSize)
{
    // The counted blocks were sized and timed for the old settings, so they are taken before the
    // base changes them.
    CatchUp();
    LFOBase::OnSampleRateChanged(sampleRate, blockSize);
}

void LFO::Reset(bool hard)
{
    CatchUp();
    LFOBase::Reset(hard);
}

void LFO::ChangeParameterMapping(uint32_t index, const MappingChange& change)
{
    CatchUp();
    LFOBase::ChangeParameterMapping(index, change);
}

void LFO::LeaveShapeOut(bool reported, uint32_t steps, float amp, float offset)
{
    // Only the first step of each channel is ever read back.
    pending.offset = offset;
    pending.phase = phaseBuffer[0];
    pending.spread = GetParameterValue(kStereoSpread) * kDegreesToCycles;
    pending.amp = amp;
    // The fade is copied before AdvanceFade below, so pending holds the level at step 0.
    pending.fadeLevel = fadeLevel;
    pending.fadeIncrement = fadeIncrement;
    pending.waveform = waveform;
    pending.unipolar = unipolar;
    pending.reported = reported;
    outputPending = true;
    AdvanceFade(steps);

    ModuleParam& phaseOut = params[kCurrentPhaseFeedback];
    phaseOut.value = LFOFrac(offset + phaseBuffer[0]);
    phaseOut.valueState = ValueNewer;
}

float LFO::PendingOutput(uint32_t k)
{
    CatchUp();
    // As the block would have rendered step 0 of channel k.
    const float spread = k == 0 ? 0.0f : pending.spread;
    float v = Waveshape(pending.waveform, LFOFrac(spread + pending.offset + pending.phase));
    if (pending.unipolar)
        v = v * 0.5f + 0.5f;
    v *= pending.amp;
    // A fade that has reached 1 needs no gain.
    if (pending.fadeLevel < 1.0f)
        v *= LFOFadeGain(pending.fadeLevel + 0.0f * pending.fadeIncrement);
    // Only channel 0 feeds the display value, and clearing the flag makes a second read leave the
    // record alone.
    if (k == 0 && pending.reported)
    {
        ModuleParam& valueOut = params[kCurrentValueLFeedback];
        valueOut.value = v;
        valueOut.valueState = ValueNewer;
        pending.reported = false;
    }
    return v;
}

void LFO::SettleReportedValue()
{
    CatchUp();
    if (pending.reported)
        PendingOutput(0);
}

float LFO::GetParameter(uint32_t index)
{
    CatchUp();
    if (index == kCurrentValueLFeedback)
        SettleReportedValue();
    return LFOBase::GetParameter(index);
}

bool LFO::SetParameter(uint32_t index, float normalizedValue)
{
    // Counted blocks come before this write, so a new amplitude, for example, must not reach them.
    CatchUp();
    // A write replaces the pending value, as it would replace a rendered one.
    if (index == kCurrentValueLFeedback)
        pending.reported = false;
    return LFOBase::SetParameter(index, normalizedValue);
}

bool LFO::SetParameterValue(uint32_t index, float realValue)
{
    CatchUp();
    if (index == kCurrentValueLFeedback)
        pending.reported = false;
    return LFOBase::SetParameterValue(index, realValue);
}

ModuleParam* LFO::ParameterRecord(uint32_t index)
{
    // The caller gets a pointer to the record itself, so its value has to be settled before the
    // pointer is handed out.
    CatchUp();
    if (index == kCurrentValueLFeedback)
        SettleReportedValue();
    return LFOBase::ParameterRecord(index);
}

} // namespace Brenvik::dsp
