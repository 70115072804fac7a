/*
 * Renders a voice filter with a two-pole and a four-pole circuit model, of which one is heard at a
 * time. A sample rate change derives the circuit constants, a reset puts the selected model at
 * rest, and each block then turns parameters and offset inputs into targets that are smoothed per
 * sample. The smoothed values and the envelope give the model's coefficients, and the model steps
 * once per sample or several times between an interpolating and a decimating chain. A block may
 * instead be handed to a batch, which gets the same targets and buffers. The constants must exist
 * before a reset, since settling the two-pole model uses them.
 */
#include "engine/voice/Filter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

#include "engine/voice/FilterBatch.h"
#include "engine/voice/VoiceMath.h"

namespace Brenvik::Processor
{

namespace
{

// Gives null both for an index beyond the context's inputs and for an input without a buffer, so
// callers need one check and read null as silence or no modulation.
const float* InputBuffer(const dsp::ProcessContext& context, uint32_t index)
{
    if (index >= context.inputCount || context.inputs == nullptr)
        return nullptr;
    return context.inputs[index];
}

// The order of the records is the order of the parameter indices: params[Freq], params[Res] and
// the others find their record by position, so a record can't be moved or inserted alone.
std::vector<dsp::ModuleParam> FilterParams()
{
    std::vector<dsp::ModuleParam> records;
    records.reserve(Filter::kParameterCount);
    records.emplace_back("Freq");
    records.emplace_back("Res");
    records.emplace_back("4PoleMode");
    records.emplace_back("KeyTrack", 2, 0.0f, 1.0f);
    records.emplace_back("KeyCV", 1, false, -2.0f, 9.0f, 0.0f, 0.0f);
    records.emplace_back("OptimLevel", 3, 0.0f, 1.0f);
    records.emplace_back("__CutoffDispersion", 1, false, -1.0f, 1.0f, 0.0f, 0.0f);
    records.emplace_back("__ResonanceDispersion", 1, false, -1.0f, 1.0f, 0.0f, 0.0f);
    records.emplace_back("CutoffDispersionAmount");
    records.emplace_back("ResonanceDispersionAmount");
    return records;
}

// Stages scale by 1/6 into the saturator; a product keeps the division out
// of the per-sample dependency chain.
constexpr float kSixth = 1.0f / 6.0f;
// The stages' coupling 1.098901 v - 7.60453 at v = 6 s + 7.5, less its
// share of s, over 6: (1.098901 x 7.5 - 7.60453) / 6.
constexpr float kFourPoleCoupling = (1.098901f * 7.5f - 7.60453f) / 6.0f;

} // namespace

Filter::Filter(std::string moduleName)
    : RecordWriteTracker(std::move(moduleName), kInputCount, kOutputCount, FilterParams())
{
}

void Filter::OnSampleRateChanged(float sampleRate, uint32_t /*blockSize*/)
{
    oversampling = Processor::OversamplingFactor(sampleRate);
    oversamplingF = static_cast<float>(oversampling);
    decimation = DecimationRowFor(oversampling);
    // Selects the four-pole control law's soft knee and its higher current limit. The test is on
    // the oversampled rate: 48000 at a factor of 3 gives exactly 144000 and still counts as below.
    below144k = oversamplingF * sampleRate <= 144000.0f;
    // A settled state belongs to the coefficients it was settled with, and those are about to
    // change.
    settledTwoPole.valid = false;

    // The circuit constants need the range of doubles in their intermediate
    // products; every result is kept as a float.
    const double sr = sampleRate;
    // The circuit models step at the oversampled rate e, so their constants use it. The smoothers,
    // input gain and DC blockers run once per output sample and use sr; swapping the two would
    // shift their time constants by the oversampling factor.
    const double e = static_cast<double>(oversamplingF * sampleRate);
    // Smoothing with time constants of 2 ms for cutoff and 5 ms for resonance. At 48000 the cutoff
    // keeps 96 / 97 of its distance to the target per sample, so about 37 % is left after 96
    // samples.
    k.pc = static_cast<float>(0.002 * sr / (1.0 + 0.002 * sr));
    k.pr = static_cast<float>(0.005 * sr / (1.0 + 0.005 * sr));
    const double gin = sr / (sr + 0.15707964);
    k.gin = static_cast<float>(gin);
    // Taken from the double, not from k.gin: the pole lies so close to 1 that the float's
    // rounding, doubled here, would move it noticeably. The input gain equals (1 + pdc) / 2.
    k.pdc = static_cast<float>(2.0 * gin - 1.0);
    k.e4 = static_cast<float>(1.31 * e);
    k.e2 = static_cast<float>(e);

    const double a0 = 0.9 * e / (0.9 * e + 1.2060606);
    const double a1 = 0.27272728 / (0.9 * e + 1.2060606);
    const double a2 = e / (e + 688888.9);
    const double a3 = 133333.33 / (e + 688888.9);
    const double u = 1.0 / (1.0 - 0.01610018 * a1);
    const double v = 1.0 / (100000.0 + e);
    const double b0 = v * e;
    const double b1 = v * 1e10;
    const double b2 = 0.01610018 * u;
    const double b3 = 2.9333334 * u;
    const double b4 = 0.01610018 * u * a0;
    const double b5 = 0.0011569475 * u;
    const double am = 2.9333334 * u * a1;
    // Here and in f, one over one minus a loop product solves a loop without delay in closed form,
    // so the step needs no iteration for it.
    const double c = 1.0 / (1.0 - am * a3);
    const double t = 1.2927699 * u * a1 + 0.07185929;
    const double w = b4 * a1 + a0;
    const double b7 = t * c;
    const double b8 = -75000.0 * c;
    const double b9 = am * a2 * c;
    const double b10 = w * c;
    const double f = 1.0 / (1.0 - (b9 * a3 + a2) * b0);
    const double b12 = w * c * b0 * a3 * f;
    const double b13 = (b1 - 75000.0 * c * b0 * a3) * f;
    const double b14 = (0.65 * a2 + 0.44032258 + (0.65 * b9 + t * c) * a3) * b0 * f;
    const double b15 = b9 * a3 + a2 - 1.0;
    const double b16 = 0.65 * b15 + 0.44032258;
    const double d = b13 * (a2 - 1.0) + (b9 * b13 - 75000.0 * c) * a3;
    // d has to be negative: b17 is then positive and the logarithm below gets a positive argument.
    const double b17 = -0.045552 / d;
    const double b18 = std::log(-5.532139e-8 * d) - 5.532139e-8 * d;
    const double ie = (0.8190051 + 2.754e-7 * e) * e + 1.0;
    // The output network's coefficients share the divisor ie. Its numerator sum o3 + o4 - o2
    // cancels to zero, so a constant input dies away, while 1 - o1 - o2 is 1 / ie, a small
    // positive rest that puts a pole just inside the unit circle. Changing one coefficient alone
    // breaks the cancellation.
    k.o1 = static_cast<float>((0.8190051 + 5.508e-7 * e) * e / ie);
    k.o2 = static_cast<float>(-2.754e-7 * e * e / ie);
    k.o3 = static_cast<float>((0.054 + 2.754e-7 * e) * e / ie);
    k.o4 = static_cast<float>(-(0.054 + 5.508e-7 * e) * e / ie);
    const double ro = e / (1.2210013 + e);

    TwoPoleCoefficients& tp = k.twoPole;
    tp.a0 = static_cast<float>(a0);
    tp.a1 = static_cast<float>(a1);
    tp.a2 = static_cast<float>(a2);
    tp.a3 = static_cast<float>(a3);
    tp.b0 = static_cast<float>(b0);
    tp.b1 = static_cast<float>(b1);
    tp.b2 = static_cast<float>(b2);
    tp.b3 = static_cast<float>(b3);
    tp.b4 = static_cast<float>(b4);
    tp.b5 = static_cast<float>(b5);
    tp.b7 = static_cast<float>(b7);
    tp.b8 = static_cast<float>(b8);
    tp.b9 = static_cast<float>(b9);
    tp.b10 = static_cast<float>(b10);
    tp.b12 = static_cast<float>(b12);
    tp.b13 = static_cast<float>(b13);
    tp.b14 = static_cast<float>(b14);
    tp.b15 = static_cast<float>(b15);
    tp.b16 = static_cast<float>(b16);
    tp.b17 = static_cast<float>(b17);
    tp.b18 = static_cast<float>(b18);
    tp.c = static_cast<float>(c);
    tp.f = static_cast<float>(f);
    tp.ro = static_cast<float>(ro);
    tp.go = static_cast<float>(0.06593407 * ro);
    // Has to come after the assignments above, as it reads the stored floats and not the local
    // doubles.
    tp.Fold();
}

// Multiplies the two-pole equations out in advance, so that each node becomes a sum of states
// times fixed factors. The inputs are the rounded float coefficients, which keeps the folded forms
// consistent with them, while the products are formed in doubles to avoid rounding at each stage.
// Any change to a coefficient after this call needs another call.
void TwoPoleCoefficients::Fold()
{
    const double A1 = a1, A2 = a2, A3 = a3, B0 = b0, B2 = b2, B3 = b3, B4 = b4, B5 = b5;
    const double B7 = b7, B8 = b8, B9 = b9, B10 = b10, B12 = b12, B13 = b13, B14 = b14, B15 = b15;
    const double B16 = b16, B17 = b17, B18 = b18, C = c, F = f;
    // m1 = ((b3 s3 + b2 s4) a1 + s4) c; o = b10 g1 + m1 + b7;
    // t = b12 g1 + b14 + ((m1 a3 + s3) b0 + s2) f; p = b16 + s3 + o a3 + b15 t.
    const double M3 = B3 * A1 * C;
    const double M4 = (B2 * A1 + 1.0) * C;
    const double T3 = F * B0 * (A3 * M3 + 1.0);
    const double T4 = F * B0 * A3 * M4;
    // The share of the voltage g1 in p. With g1 = 6 s + 7.5 for a saturator output s, 7.5 PG goes
    // into the constant p0 and 6 PG becomes the factor pSat of s.
    const double PG = A3 * B10 + B15 * B12;
    m3 = static_cast<float>(M3);
    m4 = static_cast<float>(M4);
    t3 = static_cast<float>(T3);
    t4 = static_cast<float>(T4);
    p0 = static_cast<float>(B16 + A3 * B7 + B15 * B14 + 7.5 * PG);
    p2 = static_cast<float>(B15 * F);
    p3 = static_cast<float>(1.0 + A3 * M3 + B15 * T3);
    p4 = static_cast<float>(A3 * M4 + B15 * T4);
    pSat = static_cast<float>(6.0 * PG);
    // r = (0.65 + e) a2 + s3 + ((0.65 + e) b9 + o + b8 lim) a3 with e = t + b13 lim.
    const double RE = A2 + B9 * A3;
    const double RL = RE * B13 + A3 * B8;
    r0 = static_cast<float>(0.65 * RE);
    re = static_cast<float>(RE);
    rl = static_cast<float>(RL);
    // r2 = (b3 (r + 0.44032258) + b4 g1 + b2 s4 + b5) a1 + a0 g1 + s4, with r
    // before the limiter's share: r0 + re t + s3 + a3 o.
    const double R2R = B3 * A1;
    const double rOpen0 = 0.65 * RE + RE * B14 + A3 * B7;
    // These hold only the bracket times a1; the remaining terms of r2, a0 g1 and s4, are not
    // folded in.
    q0 = static_cast<float>(A1 * (B3 * (rOpen0 + 0.44032258) + B5));
    qG = static_cast<float>(A1 * (B3 * (RE * B12 + A3 * B10) + B4));
    q2 = static_cast<float>(R2R * RE * F);
    q3 = static_cast<float>(R2R * (RE * T3 + 1.0 + A3 * M3));
    q4 = static_cast<float>(A1 * (B3 * (RE * T4 + A3 * M4) + B2));
    r2l = static_cast<float>(R2R * RL);
    // The same split of 6 s + 7.5: 1.0989011e-5 x 15151.516 is 0.1665, so hg6 is 0.999 per unit of
    // s and the 7.5 adds 1.24875 to the constant.
    hg6 = static_cast<float>(6.0 * 1.0989011e-5 * 15151.516);
    hgRest = static_cast<float>(7.5 * 1.0989011e-5 * 15151.516 - 0.8937471);
    // W(z) = c0 + c1 z + c2 z^2 + c3 z^3 at z = 21.952932 u + b18, in powers of u.
    const double al = 21.952932;
    const double c0 = 0.6313183, c1 = 0.36319527, c2 = 0.047759313, c3 = -0.0013142931;
    const double w0 = c0 + B18 * (c1 + B18 * (c2 + B18 * c3));
    const double w1 = al * (c1 + B18 * (2.0 * c2 + 3.0 * c3 * B18));
    const double w2 = al * al * (c2 + 3.0 * c3 * B18);
    const double w3 = al * al * al * c3;
    l0 = static_cast<float>(B17 * w0 - 2.52e-9);
    l1 = static_cast<float>(B17 * w1);
    l2 = static_cast<float>(B17 * w2);
    l3 = static_cast<float>(B17 * w3);
    // The limits of the cubic, z = -3.3414595 and z = 8, are moved to u = (z - b18) / 21.952932,
    // so a step can compare u without forming z. At the lower limit the cubic comes to zero
    // (0.6313 - 1.2136 + 0.5333 + 0.0490), so it meets the dead range below without a jump.
    deadBelow = static_cast<float>((-3.3414595 - B18) / al);
    logFrom = static_cast<float>((8.0 - B18) / al);
    // b17 max(z, 0) is max(b17 z, 0): b17 is positive at every rate.
    rectifierScale = static_cast<float>(B17 * al);
    rectifierOffset = static_cast<float>(B17 * B18);
}

// The changed flags of direct writes stay up until after the next block.
const Filter::Controls& Filter::ReadControls()
{
    if (!CopiesStale() && !anyParamChanged)
        return controls;
    Controls& c = controls;
    c.cutoffDispersion = params[CutoffDispersionAmount].GetValue() * params[CutoffDispersion].GetValue();
    c.resonanceDispersion =
        params[ResonanceDispersionAmount].GetValue() * params[ResonanceDispersion].GetValue();
    c.freq = params[Freq].GetNormalizedValue();
    c.res = params[Res].GetNormalizedValue();
    // One octave of cutoff per octave of key: 55.488274 x 0.018021828 = 1.
    c.keyTerm =
        params[KeyTrack].GetValue() > 0.5f ? params[KeyCV].GetValue() * -0.018021828f + 0.0058030286f : 0.0f;
    c.fourPole = FourPoleSelected();
    CopiesTaken();
    return c;
}

bool Filter::FourPoleSelected()
{
    return params[FourPoleMode].GetNormalizedValue() > 0.5f;
}

// Puts the smoothers straight at the parameter values, so a new sound doesn't glide in from the
// last one's cutoff. The offset inputs are not read here; a nonzero offset is approached from the
// first block on.
void Filter::OnReset(bool /*hard*/)
{
    const float cut = params[CutoffDispersionAmount].GetValue() * params[CutoffDispersion].GetValue();
    const float resOffset =
        params[ResonanceDispersionAmount].GetValue() * params[ResonanceDispersion].GetValue();
    cutoffSmoothed = params[Freq].GetNormalizedValue() + cut;
    resonanceSmoothed = params[Res].GetNormalizedValue() + resOffset;
    dcTwoPole.Clear();
    dcFourPole.Clear();
    // The two chains take part only when oversampling.
    if (oversampling != 1)
    {
        interpolation.Clear();
        decimationChain.Clear();
    }
    // Only the selected model is put at rest. The other keeps old state, which is why a mode
    // change has to pass through here before the next block.
    if (FourPoleSelected())
    {
        for (int i = 0; i < 4; ++i)
        {
            // The stages idle at a bias voltage, not at zero. Starting from zero would let them
            // charge up to it at the start of the sound.
            stageA[i] = -69.5f;
            stageB[i] = 6.95f;
        }
        network2 = 0.0f;
        network1 = 0.0f;
        feedback = 0.0f;
    }
    else
    {
        RestTwoPole();
    }
}

// Settling runs the model at some cost, so its result is kept and copied back on a later reset
// that finds the same values. The smoothed resonance must be set before this call, because the
// control is built from it.
void Filter::RestTwoPole()
{
    const float rest = params[Res].GetNormalizedValue();
    // The level in force from the next block: a reset may come before the
    // block that takes a changed level.
    const auto level = static_cast<int64_t>(params[OptimLevel].GetValue());
    SettledTwoPole& settled = settledTwoPole;
    if (settled.valid && settled.rest == rest && settled.resonance == resonanceSmoothed &&
        settled.level == level)
    {
        twoPole = settled.core;
        return;
    }
    twoPole.LoadRest(k.twoPole, rest);
    const TwoPoleControl control = MakeTwoPoleControl(0.0f, 0.0f);
    // The same mapping as in Process, with unlisted levels taking the coarsest template. If the
    // two differed, the model would settle with one saturator and play with another.
    switch (level)
    {
    case kFilterAccuracyFine:
        twoPole.Settle<0>(k.twoPole, control, k.e2);
        break;
    case kFilterAccuracyMedium:
        twoPole.Settle<1>(k.twoPole, control, k.e2);
        break;
    default:
        twoPole.Settle<2>(k.twoPole, control, k.e2);
        break;
    }
    settled = {twoPole, rest, resonanceSmoothed, level, true};
}

// Takes over the running state of another filter so that this one continues its sound. Rate
// constants, the decimation row and the cached controls are not copied, so both filters have to be
// set to the same sample rate.
void Filter::FollowState(const Filter& other)
{
    cutoffSmoothed = other.cutoffSmoothed;
    resonanceSmoothed = other.resonanceSmoothed;
    dcTwoPole = other.dcTwoPole;
    dcFourPole = other.dcFourPole;
    std::copy(std::begin(other.stageA), std::end(other.stageA), std::begin(stageA));
    std::copy(std::begin(other.stageB), std::end(other.stageB), std::begin(stageB));
    network1 = other.network1;
    network2 = other.network2;
    feedback = other.feedback;
    twoPole = other.twoPole;
    interpolation = other.interpolation;
    decimationChain = other.decimationChain;
    accuracy = other.accuracy;
    // A pending mode change would make the next PrepareProcess reset the filter and wipe the state
    // just copied.
    paramChanged[FourPoleMode] = 0;
}

// Acts on changed parameters before the block. The reset may run before accuracy is updated, since
// RestTwoPole reads the level from the parameter itself.
bool Filter::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    if (paramChanged[FourPoleMode] != 0)
        OnReset(false);
    if (paramChanged[OptimLevel] != 0)
        accuracy = static_cast<int64_t>(params[OptimLevel].GetValue());
    return true;
}

// Turns the smoothed controls into the coefficients of one four-pole step. A larger envelope or
// cutoff lowers x and so raises the current: one unit of cutoff moves the exponent by 0.0949 x
// 55.488274 = 5.27 octaves, one of the envelope by 8.05.
Filter::FourPoleControl Filter::MakeFourPoleControl(float env, float keyTerm) const
{
    float x = -0.145f * env + keyTerm + 0.129f - 0.0949f * cutoffSmoothed;
    if (below144k && x < 0.0565f)
    {
        // Soft knee of the control law towards the highest cutoffs.
        const double d = 0.0565 - static_cast<double>(x);
        const double bent = -0.09443768893498083 * d + 8.08506862578604 * d * d;
        // This equals x - bent d. At x = 0.0565 both the correction and its slope are zero, so the
        // knee joins the straight law without a step or a kink.
        x = static_cast<float>(-0.0565 * bent + static_cast<double>(x) * (bent + 1.0));
    }
    const float maxCurrent = below144k ? 3.5913408f : 3.0f;
    // The limit ends the exponential rise: 3.0 is reached at x = -0.0313, where 0.9 x 2^1.737 =
    // 3.0.
    const float current = std::min(0.9f * FastExp2(-55.488274f * x), maxCurrent);
    FourPoleControl control;
    const float den = 1.0f / (3333.3333f * current + k.e4);
    control.alpha = (k.e4 - 1033.3334f * current) * den;
    control.beta = -33333.332f * current * den;
    // A stage's output v depends on itself through v = beta (a + v) + b + offset. Solved for v
    // this gives the factor 1 / (1 - beta). The current is never negative, so beta is at most zero
    // and the divisor at least 1.
    control.gamma = 1.0f / (1.0f - control.beta);
    control.delta = control.beta * control.gamma;
    // The 7.5 V bias is taken off here, so the saturator works around zero; the step adds it back
    // after saturating.
    for (int i = 0; i < 4; ++i)
        control.offsets[i] = control.gamma * kStageOffsets[i] - 7.5f;
    const float rs = resonanceSmoothed;
    // The quadratic bends the resonance law: 0.5 gives a third of the full value, not half. The
    // feedback factor rho then runs from about 4.0e-5 at 0 to 5.4e-4 at 1, so some feedback
    // remains at zero resonance.
    const float y = (0.6666667f * rs + 0.33333334f) * rs * 3.7000002e-5f;
    control.rho = (0.0022626414f * y + 5.0230637e-9f) / (y + 0.00012624275f);
    control.kin = control.delta * (100000.0f / 6.0f);
    control.gamma6 = control.gamma * kSixth;
    control.bd = control.delta * 1.098901f;
    control.coupling = control.delta * kFourPoleCoupling;
    for (int i = 0; i < 4; ++i)
        control.sixths[i] = control.offsets[i] * kSixth;
    return control;
}

// The two-pole counterpart, with its own slopes and a current limit of 3.0 at any rate. One unit
// of cutoff moves the exponent by 0.1 x 55.488274 = 5.55 octaves.
TwoPoleControl Filter::MakeTwoPoleControl(float env, float keyTerm) const
{
    const float x = -0.142f * env + keyTerm + 0.132f - 0.1f * cutoffSmoothed;
    const float current = std::min(0.9f * FastExp2(-55.488274f * x), 3.0f);
    const float den = 1.0f / (3333.3333f * current + k.e2);
    TwoPoleControl control;
    control.q = k.e2 * den;
    control.s = -3.3333332e9f * current * den;
    const float rs = resonanceSmoothed;
    // The sign is opposite to the four-pole law: rho2 falls from about 1.0e-3 at resonance 0 to
    // 1.8e-5 at 1. Within that range the divisor below stays positive, as y goes no lower than
    // -9.9e-5 against 2.24e-4.
    const float y = (0.6666667f * rs + 0.33333334f) * rs * -9.9e-5f;
    control.rho2 = (0.0022626414f * y + 2.2626413e-7f) / (y + 0.00022402275f);
    control.bias = 614.3072f * control.rho2 + 61.338154f;
    control.Finish(k.twoPole);
    return control;
}

// Advances the four-pole model by one step at the oversampled rate. Each stage solves its own
// voltage directly, but the feedback from the output network is the one left by the previous step.
template <int Level> float Filter::FourPoleStep(const FourPoleControl& control, float input)
{
    // Each stage's argument comes from the last saturator output in one
    // step (the coupling 1.098901 v - 7.60453, v = 6 s + 7.5, folded in), so
    // the chain through the four stages is short; their states still take
    // the voltages themselves.
    float a = (input - feedback) * 100000.0f;
    float swing = 0.0f;
    float s = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float b = control.alpha * stageA[i] + 0.31f * control.beta * stageB[i];
        float z;
        if (i == 0)
        {
            // The previous step's feedback is kept apart and joined last, so the sum in brackets
            // need not wait for it. The later stages treat s in the same way.
            z = (control.kin * input + control.gamma6 * b + control.sixths[0]) - control.kin * feedback;
        }
        else
        {
            a = 1.098901f * (swing + 7.5f) - 7.60453f;
            z = (control.coupling + control.gamma6 * b + control.sixths[i]) + control.bd * s;
        }
        s = Saturate<Level>(z);
        swing = 6.0f * s;
        const float v = swing + 7.5f;
        // Both states use the saturated v, not the linear solution z, so the clipping is carried
        // into the next step.
        stageA[i] = control.beta * (a + v) + b;
        stageB[i] = a + v;
    }
    // The output network blocks DC, with a pole a fifth of a hertz from it:
    // it takes the last stage's voltage less its rest value, or the rounding
    // of the 7 V bias, integrated by that pole, drifts into a DC offset.
    const float g = swing + kFourPoleRestDrop;
    const float h = k.o3 * g + network1;
    network1 = network2 + k.o1 * h + k.o4 * g;
    network2 = k.o2 * (h - g);
    feedback = control.rho * h;
    return h;
}

// Renders one block with accuracy and circuit fixed at compile time, which keeps both choices out
// of the sample loop. Smoothers, blockers and model state live in the filter and carry over to the
// next block.
template <int Level, bool FourPole>
void Filter::Render(const dsp::ProcessContext& context, float cutoffTarget, float resonanceTarget,
                    float keyTerm)
{
    const uint32_t frames = context.frameCount;
    const float* inA = InputBuffer(context, AudioA);
    const float* inB = InputBuffer(context, AudioB);
    const float* inC = InputBuffer(context, AudioC);
    const float* envelope = InputBuffer(context, CutoffEnvelope);
    float* out = context.outputs[0];

    // The control law depends only on the envelope and the two smoothed
    // controls, which settle: recompute it only when one of them moved.
    using Control = std::conditional_t<FourPole, FourPoleControl, TwoPoleControl>;
    Control control{};
    float lastEnv = 0.0f;
    float lastCutoff = 0.0f;
    float lastResonance = 0.0f;
    // The control starts unknown in each block. The key term may differ between blocks but is
    // constant within one, so it isn't among the values compared below.
    bool controlKnown = false;

    for (uint32_t i = 0; i < frames; ++i)
    {
        const float a = inA != nullptr ? inA[i] : 0.0f;
        const float b = inB != nullptr ? inB[i] : 0.0f;
        const float c = inC != nullptr ? inC[i] : 0.0f;
        // Both input networks and their DC blockers run in either mode, so
        // a mode switch starts from settled blockers.
        const float raw2 = k.gin * (3e-6f * a + 2e-6f * b + 2.1e-6f * c);
        const float raw4 = k.gin * (3e-6f * a + 4.4e-6f * b + 4.8e-6f * c);
        const float x2 = dcTwoPole.Step(raw2, k.pdc);
        const float x4 = dcFourPole.Step(raw4, k.pdc);

        cutoffSmoothed = cutoffTarget + k.pc * (cutoffSmoothed - cutoffTarget);
        resonanceSmoothed = resonanceTarget + k.pr * (resonanceSmoothed - resonanceTarget);
        const float env = envelope != nullptr ? envelope[i] : 0.0f;

        if (!controlKnown || env != lastEnv || cutoffSmoothed != lastCutoff ||
            resonanceSmoothed != lastResonance)
        {
            if constexpr (FourPole)
                control = MakeFourPoleControl(env, keyTerm);
            else
                control = MakeTwoPoleControl(env, keyTerm);
            lastEnv = env;
            lastCutoff = cutoffSmoothed;
            lastResonance = resonanceSmoothed;
            controlKnown = true;
        }

        float value = 0.0f;
        if constexpr (FourPole)
        {
            if (decimation == nullptr)
            {
                value = FourPoleStep<Level>(control, x4);
            }
            else
            {
                // Only the first step of a group carries the sample, scaled by the factor to make
                // up for the zeros after it: at a factor of 2 the chain gets 2 x and 0. Each model
                // output goes through the decimating chain, whose state needs them all, but only
                // the last result is kept.
                for (int32_t s = 0; s < oversampling; ++s)
                {
                    const float stuffed =
                        interpolation.Process(*decimation, s == 0 ? oversamplingF * x4 : 0.0f);
                    value = decimationChain.Process(*decimation, FourPoleStep<Level>(control, stuffed));
                }
            }
        }
        else
        {
            if (decimation == nullptr)
            {
                value = twoPole.Step<Level>(k.twoPole, control, x2);
            }
            else
            {
                for (int32_t s = 0; s < oversampling; ++s)
                {
                    const float stuffed =
                        interpolation.Process(*decimation, s == 0 ? oversamplingF * x2 : 0.0f);
                    value = decimationChain.Process(*decimation,
                                                    twoPole.Step<Level>(k.twoPole, control, stuffed));
                }
            }
            value *= 2.0f;
        }
        // Without an output buffer the loop still advances the state, so the sound continues
        // correctly once there is one.
        if (out != nullptr)
            out[i] = value;
    }
}

// Builds the block's targets, then offers the block to the batch or renders it at once. Both
// offset inputs are read at their first sample only, so they act once per block and the smoothers
// bridge the steps between blocks.
bool Filter::Process(const dsp::ProcessContext& context)
{
    if (context.outputs == nullptr || context.outputCount < kOutputCount)
        return true;

    const Controls& c = ReadControls();
    const float* offsetInput = InputBuffer(context, CutoffOffset);
    const float* resonanceInput = InputBuffer(context, ResonanceOffset);
    const float offset = offsetInput != nullptr ? std::clamp(offsetInput[0], -1.0f, 1.0f) : 0.0f;
    // The range reaches 2 so that an offset can push the cutoff past the parameter's own top: 0.8
    // with an offset of 0.5 gives 1.3.
    const float cutoffTarget = std::clamp(c.freq + c.cutoffDispersion + offset, 0.0f, 2.0f);
    const float resonanceTarget = std::clamp(
        c.res + (resonanceInput != nullptr ? resonanceInput[0] : 0.0f) + c.resonanceDispersion, 0.0f, 1.0f);
    const float keyTerm = c.keyTerm;

    const bool fourPole = c.fourPole;
    // The block holds plain pointers to this filter and the context's buffers, so they have to
    // stay valid until the batch has used them. If Add declines, the block is rendered below with
    // the same targets.
    if (batch != nullptr)
    {
        FilterBatch::Block block;
        block.filter = this;
        block.inputA = InputBuffer(context, AudioA);
        block.inputB = InputBuffer(context, AudioB);
        block.inputC = InputBuffer(context, AudioC);
        block.envelope = InputBuffer(context, CutoffEnvelope);
        block.output = context.outputs[0];
        block.frames = context.frameCount;
        block.cutoffTarget = cutoffTarget;
        block.resonanceTarget = resonanceTarget;
        block.keyTerm = keyTerm;
        block.fourPole = fourPole;
        if (batch->Add(block))
            return true;
    }
    switch (accuracy)
    {
    case kFilterAccuracyFine:
        fourPole ? Render<0, true>(context, cutoffTarget, resonanceTarget, keyTerm)
                 : Render<0, false>(context, cutoffTarget, resonanceTarget, keyTerm);
        break;
    case kFilterAccuracyMedium:
        fourPole ? Render<1, true>(context, cutoffTarget, resonanceTarget, keyTerm)
                 : Render<1, false>(context, cutoffTarget, resonanceTarget, keyTerm);
        break;
    default:
        fourPole ? Render<2, true>(context, cutoffTarget, resonanceTarget, keyTerm)
                 : Render<2, false>(context, cutoffTarget, resonanceTarget, keyTerm);
        break;
    }
    return true;
}

} // namespace Brenvik::Processor
