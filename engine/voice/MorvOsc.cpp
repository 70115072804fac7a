/*
 * Renders two band-limited oscillators and a noise source, one block at a time. Parameters and the
 * first sample of the modulation inputs become targets and phase increments, while the pitch
 * envelope is read per frame. The oscillators run at the oversampled rate with polynomial
 * corrections near their jumps and corners, then are decimated and scaled by smoothed levels.
 * Noise runs apart at the base rate from a two-word generator that can lie outside the object.
 * Hard-synced pairs take scalar steps here; free ones go to lane kernels or a batch. Increments,
 * poles and the decimation row come from the sample rate, so OnSampleRateChanged has to precede
 * rendering.
 */
#include "engine/voice/MorvOsc.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/voice/LaneKernels.h"
#include "engine/voice/LaneSet.h"
#include "engine/voice/OscBatch.h"
#include "engine/voice/OscLanes.h"
#include "engine/voice/VoiceMath.h"

namespace Brenvik::Processor
{

namespace
{

// Step residual over a window of two samples on each side of a jump:
// B(0) = -1, B(2) = 0.
inline float StepResidual(float z)
{
    return (((((-0.00043589083f * z - 0.0577479f) * z + 0.37992996f) * z - 0.7522737f) * z + 0.082739435f) *
                z +
            1.2420912f) *
               z -
           1.0f;
}

// Ramp residual of a slope change over the same window.
inline float RampResidual(float z)
{
    return ((((((0.00012455643f * z + 0.019251801f) * z - 0.15199174f) * z + 0.37618575f) * z -
              0.055166792f) *
                 z -
             1.2422527f) *
                z +
            2.0002599f) *
               z -
           0.9934698f;
}

// Correction of one event of the naive wave at time tau from the current
// sample (positive: still ahead), with a jump of height h and a slope change
// of d per unit of phase; increment is the phase step per sample.
inline float EventCorrection(float tau, float h, float d, float increment)
{
    const bool ahead = tau > 0.0f;
    const float z = ahead ? tau : -tau;
    // Written as a negated comparison so that a NaN distance also yields no correction. Callers
    // can therefore pass events that are far away without testing them first.
    if (!(z < 2.0f))
        return 0.0f;
    float correction = 0.0f;
    // The sign flips with the side, so both sides meet at the middle of the jump. A saw wrap has h
    // = -10: just before it the wave is 5 and gets 0.5 x -10 = -5, just after it is -5 and gets 5,
    // and both land on 0.
    if (h != 0.0f)
        correction += (ahead ? -0.5f : 0.5f) * h * StepResidual(z);
    // A corner is rounded the same way on both sides, hence no sign by side. For d = 32 and an
    // increment of 0.01 the tip of the triangle moves by 0.25 x 32 x 0.01 x 0.993, about 0.08,
    // from -4 to -3.92.
    if (d != 0.0f)
        correction -= 0.25f * d * increment * RampResidual(z);
    return correction;
}

// Weights of the waveforms in an oscillator's value.
constexpr float kSawGain = 5.0f;
constexpr float kPulseGain = 4.0f;
constexpr float kTriangleGain = 8.0f;

// Runs from -0.5 at phase 0 to 0.5 at phase 0.5 and back, with slopes of 2 and -2. The slope
// changes of 4 and -4 used by the correction code follow from this.
inline float Triangle(float phase)
{
    return 2.0f * std::min(phase, 1.0f - phase) - 0.5f;
}

// Reads a modulation input once per block, from its first sample. A missing context, input list or
// channel counts as no modulation.
float InputValue(const dsp::ProcessContext* context, uint32_t index)
{
    if (context == nullptr || index >= context->inputCount || context->inputs == nullptr)
        return 0.0f;
    const float* input = context->inputs[index];
    return input != nullptr ? input[0] : 0.0f;
}

dsp::ModuleParam Mapped(const char* name, int32_t type, float lo, float hi, float shape)
{
    return dsp::ModuleParam(name, type, false, lo, hi, shape, 0.0f);
}

// Records are picked by index later on (params[Level1] and the like), so their order here has to
// agree with those index constants.
std::vector<dsp::ModuleParam> OscillatorParams()
{
    std::vector<dsp::ModuleParam> records;
    records.reserve(MorvOsc::kParameterCount);
    records.emplace_back("KeyCV1");
    records.emplace_back("KeyCV2");
    records.emplace_back("Freq1");
    records.emplace_back("Freq2");
    records.emplace_back("PW");
    records.emplace_back("Saw1", 2, 0.0f, 1.0f);
    records.emplace_back("Square1", 2, 0.0f, 1.0f);
    records.emplace_back("Saw2", 2, 0.0f, 1.0f);
    records.emplace_back("Square2", 2, 0.0f, 1.0f);
    records.emplace_back("Level1");
    records.emplace_back("Level2");
    records.emplace_back("NoiseLevel");
    records.emplace_back("Sync", 2, 0.0f, 1.0f);
    records.emplace_back("Fenv");
    records.emplace_back("Xmod");
    records.emplace_back("MasterTune");
    records.emplace_back("Detune2");
    records.emplace_back("Unison");
    records.emplace_back("UnisonSpread");
    records.emplace_back("UnisonNb", 8, 1.0f, 1.0f);
    records.emplace_back("VoiceIndex", 8, 0.0f, 1.0f);
    records.emplace_back("SyncRouting", 2, 0.0f, 1.0f);
    records.push_back(Mapped("__Pitch1Dispersion", 1, -1.0f, 1.0f, 0.0f));
    records.push_back(Mapped("__Pitch2Dispersion", 1, -1.0f, 1.0f, 0.0f));
    records.push_back(Mapped("__PW1Dispersion", 1, -1.0f, 1.0f, 0.0f));
    records.push_back(Mapped("__PW2Dispersion", 1, -1.0f, 1.0f, 0.0f));
    records.push_back(Mapped("PitchDispersionAmount", 4, 0.0f, 1.0f, 4.74f));
    records.emplace_back("PWDispersionAmount");
    return records;
}

} // namespace

MorvOsc::MorvOsc(std::string moduleName)
    : RecordWriteTracker(std::move(moduleName), kInputCount, kOutputCount, OscillatorParams())
{
}

// Keeps the pointers, so the words have to outlive their use here. Either may be null; Draw then
// falls back to this object's own word in its place.
void MorvOsc::SetGeneratorState(uint32_t* wordA, uint32_t* wordB)
{
    generatorA = wordA;
    generatorB = wordB;
}

// Returns the first word as it was before the step. From a = 1 and b = 2 the draws are 1, then 4,
// with the words at 4 and 3, then 11 and 7. Two zero words stay zero for good, so the generator
// needs a nonzero start.
int32_t MorvOsc::Draw()
{
    uint32_t& a = generatorA != nullptr ? *generatorA : ownGenerator[0];
    uint32_t& b = generatorB != nullptr ? *generatorB : ownGenerator[1];
    const uint32_t old = a;
    b ^= a;
    a += b;
    return static_cast<int32_t>(old);
}

void MorvOsc::SkipDraws(uint32_t count)
{
    // The words stay in registers: through the references every step would
    // wait for the last one's store.
    uint32_t& a = generatorA != nullptr ? *generatorA : ownGenerator[0];
    uint32_t& b = generatorB != nullptr ? *generatorB : ownGenerator[1];
    // If both pointers name one word, b ^= a clears it and every later draw is 0. Two local copies
    // would not reproduce that, so this case goes through Draw itself.
    if (&a == &b)
    {
        for (uint32_t i = 0; i < count; ++i)
            Draw();
        return;
    }
    uint32_t x = a;
    uint32_t y = b;
    // Two operations a draw: unrolled, the loop's own count and branch no
    // longer outnumber them.
#pragma GCC unroll 8
    for (uint32_t i = 0; i < count; ++i)
    {
        y ^= x;
        x += y;
    }
    a = x;
    b = y;
}

void MorvOsc::OnSampleRateChanged(float rate, uint32_t /*blockSize*/)
{
    // Sets everything that depends on the rate. Phase increments are per oversampled step, whereas
    // the noise filters and the smoothing poles work per output frame and use the plain rate.
    sampleRate = rate;
    oversampling = Processor::OversamplingFactor(rate);
    oversamplingF = static_cast<float>(oversampling);
    decimation = DecimationRowFor(oversampling);
    // The history in the decimation chains belongs to the former row and rate, so it must not run
    // on into the new one.
    chains[0].Clear();
    chains[1].Clear();
    const float internalRate = oversamplingF * rate;
    baseIncrement = kPitchBaseHz / internalRate;
    maxIncrement = 20000.0f / internalRate;
    // White noise spreads its power up to the Nyquist frequency, so the square root of the rate
    // keeps the density per hertz constant. At 48 kHz a draw of full magnitude, 2^31, comes to
    // about 5.2.
    noiseAmplitude = std::sqrt(rate) * 1.10871737e-11f;
    // Poles of one-pole smoothers with time constants of 10 and 30 ms, in the form T rate / (1 + T
    // rate), which stays below 1 at any positive rate. At 48 kHz they are 480/481 and 1440/1441.
    pwPole = 0.01f * rate / (1.0f + 0.01f * rate);
    levelPole = 0.03f * rate / (1.0f + 0.03f * rate);

    const float sr2 = rate * rate;
    const float d0 = 3.5f * sr2 + 879.646f * rate + 2708219.25f;
    noiseHpG = 3.5f * sr2 / d0;
    noiseHpA1 = (7.0f * sr2 + 879.6459f * rate) / d0;
    // The 15 kHz corner would fold past the Nyquist frequency below 30 kHz and
    // make the low-pass unstable; keep its warped angle under a quarter turn.
    const float angle = std::min(47123.89f / rate, 0.45f * 3.14159265f);
    // The cap starts to act below about 33.3 kHz. At 48 kHz the angle is 0.982 and passes
    // unchanged; at 22.05 kHz it would be 2.137, whose tangent is negative, and is held to 1.414,
    // which makes c about 6.3.
    const float c = std::tan(angle);
    const float d1 = 0.9f * c * c + c + 0.9f;
    noiseLpB0 = 0.9f * c * c / d1;
    noiseLpC1 = (1.8f - 1.8f * c * c) / d1;
    noiseLpC2 = (c - 0.9f - 0.9f * c * c) / d1;
}

void MorvOsc::OnReset(bool /*hard*/)
{
    // Each reset takes exactly two draws, in this order. With a shared generator that shifts the
    // sequence for whoever draws next, so adding or dropping a draw changes their output too.
    const int32_t first = Draw();
    const int32_t second = Draw();
    // The factor is 2^-31, which maps a draw to -1..1; negative results then move up by one cycle.
    // Draws of 2^30 and -2^30 both end at phase 0.5.
    phase1 = static_cast<float>(first) * 4.656612873e-10f;
    phase2 = static_cast<float>(second) * 4.656612873e-10f;
    if (phase1 < 0.0f)
        phase1 += 1.0f;
    if (phase2 < 0.0f)
        phase2 += 1.0f;
    // A draw of -1 lands a hair below 0 and rounds to exactly 1 after the
    // addition; keep the phases inside [0, 1).
    if (phase1 >= 1.0f)
        phase1 = 0.0f;
    if (phase2 >= 1.0f)
        phase2 = 0.0f;

    // Without a context all modulation counts as 0. The smoothed widths and levels are then put
    // straight on their targets, so the first block after a reset has no glide from old values.
    ComputeTargets(nullptr);
    pulseWidth1 = pulseWidthTarget1;
    pulseWidth2 = pulseWidthTarget2;
    level1 = params[Level1].GetNormalizedValue();
    level2 = params[Level2].GetNormalizedValue();
    noiseLevel = params[NoiseLevel].GetNormalizedValue();
    lastResetPhase = 0.0f;
    predictedResetPhase = 0.0f;
    resetKnown = false;
    predictionKnown = false;
    lastHalfSaw = 0.0f;
    noiseHp[0] = noiseHp[1] = 0.0f;
    noiseLp[0] = noiseLp[1] = 0.0f;
    if (oversampling != 1)
    {
        chains[0].Clear();
        chains[1].Clear();
    }
}

bool MorvOsc::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    // Maps 0..1 to -1..1, so the centre position 0.5 gives exactly 0, which the render code takes
    // as no envelope. The value is refreshed only when the flag is up and otherwise carries over.
    if (paramChanged[Fenv] != 0)
        pitchEnvAmount = 2.0f * params[Fenv].GetNormalizedValue() - 1.0f;
    return true;
}

// The changed flags of direct writes stay up until after the next block.
const MorvOsc::Controls& MorvOsc::ReadControls()
{
    // The targets, shapes and controls filled below persist between blocks, so a block without
    // parameter writes can reuse them all.
    if (!CopiesStale() && !anyParamChanged)
        return controls;
    Controls& c = controls;
    const float pitchSpread = 0.65f * params[PitchDispersionAmount].GetValue();
    const float widthSpread = params[PWDispersionAmount].GetValue();
    c.pitch1Dispersion = pitchSpread * params[Pitch1Dispersion].GetValue();
    c.pitch2Dispersion = pitchSpread * params[Pitch2Dispersion].GetValue();
    const float d1 = widthSpread * params[PW1Dispersion].GetValue();
    const float d2 = widthSpread * params[PW2Dispersion].GetValue();

    c.unison = params[Unison].GetNormalizedValue() >= 0.5f;
    // With unison off, or with no span, the older fields stay as they were. ComputeTargets repeats
    // both tests before it reads them.
    if (c.unison)
    {
        c.unisonSpread = params[UnisonSpread].GetValue();
        // The span comes from the record's upper bound, not from its present value. With a bound
        // and a value of 4, voice indices 0 to 3 get positions -1.5 to 1.5, which over a span of 3
        // become -0.5 to 0.5.
        c.stackSpan = params[UnisonNb].maxValue - 1.0f;
        if (c.stackSpan > 0.0f)
            c.stackPosition = 0.5f - 0.5f * params[UnisonNb].GetValue() + params[VoiceIndex].GetValue();
    }
    c.masterTune = params[MasterTune].GetNormalizedValue();
    c.keyCV1 = params[KeyCV1].GetValue();
    c.freq1 = params[Freq1].GetNormalizedValue();
    c.detune2 = params[Detune2].GetNormalizedValue();
    c.keyCV2 = params[KeyCV2].GetValue();
    c.freq2 = params[Freq2].GetNormalizedValue();
    c.xmod = params[Xmod].GetNormalizedValue();

    const float w = params[PW].GetNormalizedValue();
    // The width runs from 0.5 + d1 at w = 0 to 0.9 + d2 at w = 1, and the second one the other way
    // round, so the two spreads trade places across the range and meet in the middle.
    pulseWidthTarget1 = 0.5f + d1 + w * (0.4f + d2 - d1);
    pulseWidthTarget2 = 0.5f + d2 + w * (0.4f + d1 - d2);
    levelTarget1 = params[Level1].GetNormalizedValue();
    levelTarget2 = params[Level2].GetNormalizedValue();
    noiseTarget = params[NoiseLevel].GetNormalizedValue();

    shape1.saw = params[Saw1].GetNormalizedValue() >= 0.5f;
    shape1.pulse = params[Square1].GetNormalizedValue() >= 0.5f;
    // The triangle is what an oscillator plays when neither saw nor pulse is chosen, so it never
    // adds to them.
    shape1.triangle = !shape1.saw && !shape1.pulse;
    shape2.saw = params[Saw2].GetNormalizedValue() >= 0.5f;
    shape2.pulse = params[Square2].GetNormalizedValue() >= 0.5f;
    shape2.triangle = !shape2.saw && !shape2.pulse;
    c.syncOn = params[Sync].GetNormalizedValue() >= 0.5f;
    c.oscillator1Master = params[SyncRouting].GetNormalizedValue() < 0.5f;
    // Marks the copies as current, so it has to come after the last read above.
    CopiesTaken();
    return c;
}

void MorvOsc::ComputeTargets(const dsp::ProcessContext* context)
{
    // Pitches below add up in octaves before FastExp2 turns them into a frequency ratio. Only the
    // modulation inputs are added anew in each block; the parameter side comes from the cached
    // controls.
    const Controls& c = ReadControls();

    float unisonOffset = 0.0f;
    if (c.unison)
    {
        const float spread = std::clamp(c.unisonSpread + InputValue(context, UnisonSpreadMod), 0.0f, 1.0f);
        if (c.stackSpan > 0.0f)
            unisonOffset = spread * c.stackPosition / c.stackSpan;
    }

    const float master =
        std::clamp(c.masterTune + InputValue(context, MasterTuneMod), 0.0f, 1.0f) * 12.0f - 6.0f;
    // A master setting of 0, 0.5 or 1 shifts both oscillators by -1, 0 or 1 octave. Unison at full
    // spread adds at most 0.5 / 6, a twelfth of an octave, to either side.
    const float tuning = (master + unisonOffset) / 6.0f;

    // Freq1 spans -2 to 2 octaves and Freq2 below spans 0 to 5. The factors 0.25 and 0.2 cancel
    // the scales of 4 and 5, so a modulation input of 1 moves either oscillator by one octave.
    const float pitch1 = c.keyCV1 +
                         4.0f * (c.freq1 + 0.25f * InputValue(context, PitchMod1) + c.pitch1Dispersion) -
                         2.0f + tuning;
    const float detune =
        std::clamp(c.detune2 + InputValue(context, Detune2Mod), 0.0f, 1.0f) / 6.0f - 1.0f / 12.0f;
    const float pitch2 = c.keyCV2 +
                         5.0f * (c.freq2 + 0.2f * InputValue(context, PitchMod2) + c.pitch2Dispersion) +
                         detune + tuning;
    increment1 = baseIncrement * FastExp2(pitch1);
    increment2 = baseIncrement * FastExp2(pitch2);

    xmodDepth = std::clamp(c.xmod + InputValue(context, XmodMod), 0.0f, 1.0f) * 4.6826153f;
    ApplySyncTargets(c.syncOn, c.oscillator1Master);
}

void MorvOsc::UpdateSyncTargets()
{
    // Reads the parameters directly and leaves the cached controls marked stale, so that the next
    // full block still picks up every change.
    ApplySyncTargets(params[Sync].GetNormalizedValue() >= 0.5f,
                     params[SyncRouting].GetNormalizedValue() < 0.5f);
}

void MorvOsc::ApplySyncTargets(bool sync, bool firstIsMaster)
{
    syncOn = sync;
    oscillator1Master = firstIsMaster;
    // Without sync the master's wraps are not followed, so what is known of resets goes out of
    // date. Were it kept, the first wrap after sync returns would use an old prediction.
    if (!syncOn)
    {
        lastResetPhase = 0.0f;
        resetKnown = false;
        predictionKnown = false;
    }
}

namespace
{

// Waveforms chosen together simply add up. The jump heights in the correction code mirror this:
// the saw falls by 10 at the wrap, while the pulse falls by 8 there and rises by 8 at the width.
float NaiveValue(float phase, bool saw, bool pulse, bool triangle, float width)
{
    float value = 0.0f;
    if (saw)
        value += kSawGain * (2.0f * phase - 1.0f);
    if (pulse)
        value += kPulseGain * (phase >= width ? 1.0f : -1.0f);
    if (triangle)
        value += kTriangleGain * Triangle(phase);
    return value;
}

// Phase distance since the last crossing of position (in [0, 1)).
inline float SinceCrossing(float phase, float position)
{
    // The distance wraps round the cycle: phase 0.1 lies 0.2 past position 0.9.
    const float d = phase - position;
    return d >= 0.0f ? d : d + 1.0f;
}

} // namespace

// Corrections of a free-running oscillator: the events nearest before and
// after the current sample.
float MorvOsc::Corrections(float phase, float increment, const Shape& shape) const
{
    // A stopped oscillator meets no events, and the test keeps its zero increment, or a NaN, away
    // from the division below.
    if (!(increment > 0.0f))
        return 0.0f;
    const float window = 2.0f * increment;
    const float inverse = 1.0f / increment;
    float correction = 0.0f;

    // Saw and pulse both fall at the wrap, so their jumps merge into one event, and the triangle's
    // upward turn joins it as a slope change.
    const float wrapJump = (shape.saw ? -2.0f * kSawGain : 0.0f) + (shape.pulse ? -2.0f * kPulseGain : 0.0f);
    const float wrapSlope = shape.triangle ? 4.0f * kTriangleGain : 0.0f;
    // Dividing a phase distance by the increment gives samples: at phase 0.01 and increment 0.02
    // the wrap happened half a sample ago, so tau is -0.5.
    if (phase < window)
        correction += EventCorrection(-phase * inverse, wrapJump, wrapSlope, increment);
    if (1.0f - phase < window)
        correction += EventCorrection((1.0f - phase) * inverse, wrapJump, wrapSlope, increment);

    if (shape.pulse)
    {
        const float since = SinceCrossing(phase, shape.width);
        if (since < window)
            correction += EventCorrection(-since * inverse, 2.0f * kPulseGain, 0.0f, increment);
        // The next crossing lies one whole cycle after the last, hence 1 - since.
        if (1.0f - since < window)
            correction += EventCorrection((1.0f - since) * inverse, 2.0f * kPulseGain, 0.0f, increment);
    }
    if (shape.triangle)
    {
        const float since = SinceCrossing(phase, 0.5f);
        if (since < window)
            correction += EventCorrection(-since * inverse, 0.0f, -4.0f * kTriangleGain, increment);
        if (1.0f - since < window)
            correction += EventCorrection((1.0f - since) * inverse, 0.0f, -4.0f * kTriangleGain, increment);
    }
    return correction;
}

// Corrections of a synced slave whose reset lies within the window, at time
// resetTime from the current sample (positive: ahead), where its phase was (or
// will be) resetPhase. Events before the reset are found by running the phase
// back from resetPhase, events after it by running it on from 0; a natural
// wrap that the reset pre-empts never shows up.
float MorvOsc::SlaveCorrections(float increment, const Shape& shape, float resetTime, float resetPhase) const
{
    if (!(increment > 0.0f))
        return 0.0f;
    const float inverse = 1.0f / increment;
    const float u = resetPhase;

    // The reset itself: from the wave at u to the wave at phase 0.
    float jump = 0.0f;
    float slope = 0.0f;
    if (shape.saw)
        jump += kSawGain * (-2.0f * u);
    // Below its width the pulse is already at the low level it has at phase 0, so only a reset
    // from the high part makes a jump.
    if (shape.pulse && u >= shape.width)
        jump += kPulseGain * -2.0f;
    if (shape.triangle)
    {
        // At phase 0 the triangle is -0.5, so this is its height above the restart point. Past the
        // peak it is falling, and the reset turns its slope from -2 to 2; before the peak the
        // slope goes on unchanged.
        jump -= kTriangleGain * (Triangle(u) + 0.5f);
        if (u > 0.5f)
            slope += 4.0f * kTriangleGain;
    }
    float correction = EventCorrection(resetTime, jump, slope, increment);

    const float wrapJump = (shape.saw ? -2.0f * kSawGain : 0.0f) + (shape.pulse ? -2.0f * kPulseGain : 0.0f);
    const float wrapSlope = shape.triangle ? 4.0f * kTriangleGain : 0.0f;

    // Before the reset: the last crossing of each position at or below u.
    correction += EventCorrection(resetTime - u * inverse, wrapJump, wrapSlope, increment);
    if (shape.pulse)
    {
        // The slave stood at the width this much phase before the reset; when u is below the
        // width, that crossing belongs to the preceding cycle. EventCorrection drops it if it
        // falls outside the window.
        const float back = SinceCrossing(u, shape.width);
        correction += EventCorrection(resetTime - back * inverse, 2.0f * kPulseGain, 0.0f, increment);
    }
    if (shape.triangle)
    {
        const float back = SinceCrossing(u, 0.5f);
        correction += EventCorrection(resetTime - back * inverse, 0.0f, -4.0f * kTriangleGain, increment);
    }

    // After the reset: the first crossings from phase 0.
    correction += EventCorrection(resetTime + inverse, wrapJump, wrapSlope, increment);
    if (shape.pulse)
        correction += EventCorrection(resetTime + shape.width * inverse, 2.0f * kPulseGain, 0.0f, increment);
    if (shape.triangle)
        correction += EventCorrection(resetTime + 0.5f * inverse, 0.0f, -4.0f * kTriangleGain, increment);
    return correction;
}

// One hard-synced step at the oversampled rate (a free-running pair steps
// in lanes, RenderOscillators). Returns oscillator 1's value and writes
// oscillator 2's. Inlined into the sample loop, its only caller. Audio
// thread.
[[gnu::always_inline]] inline float MorvOsc::Step(float base1, float base2, const Shape& s1, const Shape& s2,
                                                  float& out2)
{
    // Oscillator 2's saw from the previous step bends the pitch of oscillator 1, since its new
    // phase is not known yet. It lies within -0.5..0.5 and the depth is at most 4.68, so the
    // exponent stays within about 2.34 either way. The cap follows, so modulation cannot exceed
    // it.
    float f1 = base1;
    if (xmodDepth != 0.0f)
        f1 *= FastExp2(lastHalfSaw * xmodDepth);
    f1 = std::min(f1, maxIncrement);
    const float f2 = std::min(base2, maxIncrement);

    float& masterPhase = oscillator1Master ? phase1 : phase2;
    float& slavePhase = oscillator1Master ? phase2 : phase1;
    const float fm = oscillator1Master ? f1 : f2;
    const float fs = oscillator1Master ? f2 : f1;
    const Shape& masterShape = oscillator1Master ? s1 : s2;
    const Shape& slaveShape = oscillator1Master ? s2 : s1;

    // Taken before the slave moves, because a wrap has to work out where the slave stood at the
    // moment of the reset.
    const float previousSlave = slavePhase;
    masterPhase += fm;
    bool wrapped = false;
    while (masterPhase >= 1.0f)
    {
        masterPhase -= 1.0f;
        wrapped = true;
    }
    if (wrapped)
    {
        // The part of a step gone by since the wrap. With fm = 0.05 a master at 0.98 lands on
        // 0.03, so since is 0.6. A slave at 0.5 with fs = 0.08 had reached 0.5 + 0.4 x 0.08 =
        // 0.532 at the reset and now stands at 0.6 x 0.08 = 0.048.
        const float since = masterPhase / fm;
        // If the steps before the reset were corrected for a predicted phase, the steps after it
        // use the same one, so that both halves of the correction describe one jump.
        float u = predictedResetPhase;
        if (!predictionKnown)
        {
            u = previousSlave + (1.0f - since) * fs;
            while (u >= 1.0f)
                u -= 1.0f;
        }
        slavePhase = since * fs;
        while (slavePhase >= 1.0f)
            slavePhase -= 1.0f;
        lastResetPhase = u;
        resetKnown = true;
        predictionKnown = false;
    }
    else
    {
        slavePhase += fs;
        while (slavePhase >= 1.0f)
            slavePhase -= 1.0f;
    }

    const float masterValue =
        NaiveValue(masterPhase, masterShape.saw, masterShape.pulse, masterShape.triangle, masterShape.width) +
        Corrections(masterPhase, fm, masterShape);
    float slaveValue =
        NaiveValue(slavePhase, slaveShape.saw, slaveShape.pulse, slaveShape.triangle, slaveShape.width);
    // Steps until the master's next wrap. A stopped master gives infinity here, which fails both
    // this window and the next, and the slave is corrected as if it ran free.
    const float ahead = (1.0f - masterPhase) / fm;
    if (ahead < 2.0f)
    {
        // Assumes that the slave keeps its present increment up to the reset. The prediction is
        // renewed on each step inside the window, so the wrap uses the latest one.
        float u = slavePhase + ahead * fs;
        if (u >= 1.0f)
            u -= 1.0f;
        predictedResetPhase = u;
        predictionKnown = true;
        slaveValue += SlaveCorrections(fs, slaveShape, ahead, u);
    }
    else if (resetKnown && masterPhase < 2.0f * fm)
    {
        slaveValue += SlaveCorrections(fs, slaveShape, -masterPhase / fm, lastResetPhase);
    }
    else
    {
        slaveValue += Corrections(slavePhase, fs, slaveShape);
    }
    // Always taken from oscillator 2, whichever of the two is the master, for the cross modulation
    // of the next step.
    lastHalfSaw = (2.0f * phase2 - 1.0f) * 0.5f;
    out2 = oscillator1Master ? slaveValue : masterValue;
    return oscillator1Master ? masterValue : slaveValue;
}

// Noise at the base rate: a 140 Hz high-pass, then a 15 kHz low-pass.
// Audio thread.
float MorvOsc::NextNoise(float noiseMod)
{
    noiseLevel = noiseTarget + levelPole * (noiseLevel - noiseTarget);
    // Modulation is added after the smoothing and so acts at once; the clamp keeps a negative sum
    // from inverting the noise.
    const float noiseGain = std::clamp(noiseLevel + noiseMod, 0.0f, 1.0f) * noiseAmplitude;
    // The high-pass gain is applied to the draw, which leaves 1, -2, 1 as the numerator. The same
    // number serves again below as the feedback on the second state.
    const float nx = static_cast<float>(Draw()) * noiseGain * noiseHpG;
    const float y = nx + noiseHp[0];
    noiseHp[0] = noiseHpA1 * y - 2.0f * nx + noiseHp[1];
    noiseHp[1] = nx - noiseHpG * y;
    const float v = noiseLpB0 * y;
    const float noise = v + noiseLp[0];
    noiseLp[0] = noiseLpC1 * noise + 2.0f * v + noiseLp[1];
    noiseLp[1] = v + noiseLpC2 * noise;
    return noise;
}

bool MorvOsc::Process(const dsp::ProcessContext& context)
{
    // Comes before the check of the outputs, so the targets and the sync state follow the
    // parameters even when nothing is rendered. The generator does not move in that case.
    ComputeTargets(&context);
    const uint32_t frames = context.frameCount;
    if (context.outputs == nullptr || context.outputCount < kOutputCount)
        return true;
    float* out1 = context.outputs[0];
    float* out2 = context.outputs[1];
    float* outNoise = context.outputs[2];

    const float widthMod1 = 0.5f * InputValue(&context, PWMod1);
    const float widthMod2 = 0.5f * InputValue(&context, PWMod2);
    const float levelMod1 = InputValue(&context, LevelMod1);
    const float levelMod2 = InputValue(&context, LevelMod2);
    const float noiseMod = InputValue(&context, NoiseLevelMod);
    const float* envelope = PitchEnvelope < context.inputCount && context.inputs != nullptr
                                ? context.inputs[PitchEnvelope]
                                : nullptr;

    OscBatch::Block block;
    block.osc = this;
    block.envelope = envelope;
    block.output1 = out1;
    block.output2 = out2;
    block.frames = frames;
    block.widthMod1 = widthMod1;
    block.widthMod2 = widthMod2;
    block.levelMod1 = levelMod1;
    block.levelMod2 = levelMod2;
    // The noise has a state and generator words of its own: it runs apart
    // from the oscillators, before them.
    if (batch == nullptr || syncOn || !batch->Add(block))
    {
        RenderBatchedNoise(outNoise, frames, noiseMod);
        RenderOscillators(block);
        return true;
    }
    // The batch has taken the oscillators, so only the noise is written here. Synced pairs are not
    // offered to it.
    RenderBatchedNoise(outNoise, frames, noiseMod);
    return true;
}

namespace
{

using PairLoop = PairLoops<Lanes::Pack<1>>;
using Pair = Lanes::Pack<1>;

} // namespace

void MorvOsc::RenderOscillators(const OscBatch::Block& block)
{
    if (!syncOn)
    {
        // Any set wider than SSE2 includes AVX2, so the AVX-512 choice takes this path as well.
        if (ActiveLaneSet() != LaneSet::Sse2)
            Avx2Kernels::RenderFreePair(*this, block);
        else
            PairLoop::RenderFree(*this, block);
        return;
    }
    // Hard sync: the scalar steps, then the chains over the stretch.
    const uint32_t frames = block.frames;
    const float* envelope = block.envelope;
    const bool useEnvelope = envelope != nullptr && pitchEnvAmount != 0.0f;
    // Local copies, because the smoothed widths overwrite the width field in every frame.
    Shape s1 = shape1;
    Shape s2 = shape2;
    PairLoop::Stretch layout(decimation, oversampling, 2);
    const uint32_t steps = layout.steps;
    const float gain = layout.gain;
    DecimatorWaves& waves = layout.waves;
    // Each step's two values side by side.
    alignas(16) float values[PairLoop::Stretch::kSteps][2];
    float levels[2][PairLoop::Stretch::kFrames];
    float decimated[2][PairLoop::Stretch::kFrames];
    // Both chains read the same interleaved array, the second one float further on, with the
    // stride of 2 given to the layout above.
    waves.jobs[0] = {&chains[0], &values[0][0], decimated[0]};
    waves.jobs[1] = {&chains[1], &values[0][1], decimated[1]};

    PairLoop::Smoothing smoothing(*this, block);
    for (uint32_t start = 0; start < frames; start += layout.frames)
    {
        const uint32_t n = std::min(layout.frames, frames - start);
        for (uint32_t i = 0; i < n; ++i)
        {
            alignas(16) float clamped[4];
            // Advances the smoothing by one frame: the widths come back in the first two lanes,
            // and the levels are stored for use after the decimation.
            _mm_store_ps(clamped, smoothing.Next(levels[0][i], levels[1][i]));
            s1.width = clamped[0];
            s2.width = clamped[1];
            // The envelope scales both increments alike and is held for all steps of the frame;
            // cross modulation comes on top inside Step.
            const float factor = useEnvelope ? FastExp2(envelope[start + i] * pitchEnvAmount) : 1.0f;
            const float base1 = increment1 * factor;
            const float base2 = increment2 * factor;
            for (uint32_t k = 0; k < steps; ++k)
            {
                float v2;
                const float v1 = Step(base1, base2, s1, s2, v2);
                // The chains' inputs carry the row's gain.
                values[i * steps + k][0] = gain * v1;
                // Rows follow each other step by step: with 4 steps per frame, step 1 of frame 2
                // is row 9.
                values[i * steps + k][1] = gain * v2;
            }
        }
        if (decimation != nullptr)
        {
            waves.steps = n * steps;
            RunDecimatorWavesWidest(waves);
        }
        else
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                // Row i stands for frame i here, which fits a single step per frame.
                decimated[0][i] = values[i][0];
                decimated[1][i] = values[i][1];
            }
        }
        if (block.output1 != nullptr)
            PairLoop::ScaleByLevel(block.output1 + start, decimated[0], levels[0], n);
        if (block.output2 != nullptr)
            PairLoop::ScaleByLevel(block.output2 + start, decimated[1], levels[1], n);
    }
    // The smoothing ran on a local copy; without this the next block would start again from the
    // old widths and levels.
    smoothing.StoreTo(*this);
}

bool MorvOsc::RenderTwoPairs(const OscBatch::Block& a, const OscBatch::Block& b)
{
    MorvOsc& first = *a.osc;
    MorvOsc& second = *b.osc;
    // Two pairs share a kernel only when their increments stay constant over the block, which
    // rules out sync, cross modulation and an active envelope.
    auto free = [](const MorvOsc& osc, const OscBatch::Block& block) {
        return !osc.syncOn && osc.xmodDepth == 0.0f &&
               (block.envelope == nullptr || osc.pitchEnvAmount == 0.0f);
    };
    // Frame counts and decimation have to match too, as both pairs move in step. On false nothing
    // has been rendered and no state has changed, so the caller still has to render both blocks.
    if (!free(first, a) || !free(second, b) || a.frames != b.frames ||
        first.decimation != second.decimation || first.oversampling != second.oversampling)
        return false;

    if (ActiveLaneSet() != LaneSet::Sse2)
        Avx2Kernels::RenderTwoFreePairs(a, b);
    else
        PairLoop::RenderTwoFree(a, b);
    return true;
}

// Audio thread.
void MorvOsc::RenderBatchedNoise(float* outNoise, uint32_t frames, float noiseMod)
{
    // Silent noise with settled filters stays zero; the shared generator
    // still moves on as it would.
    const bool silent = noiseTarget == 0.0f && noiseLevel == 0.0f && noiseMod <= 0.0f && noiseHp[0] == 0.0f &&
                        noiseHp[1] == 0.0f && noiseLp[0] == 0.0f && noiseLp[1] == 0.0f;
    if (silent)
    {
        // One draw per frame, just as NextNoise takes, so others on the same generator see the
        // same sequence either way.
        SkipDraws(frames);
        if (outNoise != nullptr)
            std::fill(outNoise, outNoise + frames, 0.0f);
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float noise = NextNoise(noiseMod);
        if (outNoise != nullptr)
            outNoise[i] = noise;
    }
}

// Audio thread. The noise takes the path a full block would take, so that
// its output and the generator's words match it to the bit.
void MorvOsc::RenderUnheard(const dsp::ProcessContext& context)
{
    // Only the noise and the sync tracking read this block's targets; the
    // rest are taken anew by the first heard block before anything reads them.
    noiseTarget = params[NoiseLevel].GetNormalizedValue();
    UpdateSyncTargets();
    const uint32_t frames = context.frameCount;
    // The same condition as in Process, so the generator stands still in the same blocks.
    if (context.outputs == nullptr || context.outputCount < kOutputCount)
        return;
    float* outNoise = context.outputs[2];
    const float noiseMod = InputValue(&context, NoiseLevelMod);
    if (batch != nullptr && !syncOn)
    {
        RenderBatchedNoise(outNoise, frames, noiseMod);
        return;
    }
    // With a settled, silent state this gives the same zeros as the shortcut in RenderBatchedNoise
    // and also uses one draw per frame.
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float noise = NextNoise(noiseMod);
        if (outNoise != nullptr)
            outNoise[i] = noise;
    }
}

// Audio thread.
void MorvOsc::FollowState(const MorvOsc& other)
{
    // Copies only the running state of the oscillators. Noise filters, noise level and generator
    // are left out, since RenderUnheard keeps them moving. The envelope amount is included because
    // PrepareProcess renews it only on a change. Phases and chain histories carry over
    // meaningfully only between objects at the same rate and oversampling.
    pitchEnvAmount = other.pitchEnvAmount;
    pulseWidth1 = other.pulseWidth1;
    pulseWidth2 = other.pulseWidth2;
    level1 = other.level1;
    level2 = other.level2;
    phase1 = other.phase1;
    phase2 = other.phase2;
    lastResetPhase = other.lastResetPhase;
    predictedResetPhase = other.predictedResetPhase;
    lastHalfSaw = other.lastHalfSaw;
    chains[0] = other.chains[0];
    chains[1] = other.chains[1];
    resetKnown = other.resetKnown;
    predictionKnown = other.predictionKnown;
}

} // namespace Brenvik::Processor
