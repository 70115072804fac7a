/*
 * Drives the envelope block by block through its owner's protocol and checks the samples it writes
 * and the state it keeps. Expected levels come from the closed-form segment shapes, from a second
 * render in one-sample blocks, from a copy that runs the full block, or from a freshly built
 * envelope. Tests set the shape first, then the sample rate and block size, then raise the gate,
 * and render enough blocks to reach the stage they examine. Sample positions are worked out by
 * hand for 48 samples per block at 48 samples per millisecond, so another test rate or block size
 * would move them.
 */
#include "engine/modulation/ADSR.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/modulation/FastApprox.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// A block of frames for one output, with the envelope's seven inputs when
// given.
ProcessContext EnvelopeContext(float** inputs, float** outputs, uint32_t frames)
{
    // Passing null inputs gives an input count of 0, which is how most tests run the envelope
    // unmodulated. Otherwise the array must have seven entries, and single entries may be null.
    // The context only points at the arrays, so they must outlive the call that processes it.
    ProcessContext context;
    context.inputs = inputs;
    context.inputCount = inputs != nullptr ? 7 : 0;
    context.outputs = outputs;
    context.outputCount = 1;
    context.frameCount = frames;
    return context;
}

// Renders whole blocks through the owner's block protocol.
class EnvelopeRig
{
public:
    // The block size must not exceed the one given to SetSampleRate, since the envelope refuses
    // larger blocks. The rig keeps a reference, so the envelope has to outlive it, and tests can
    // change parameters between renders.
    explicit EnvelopeRig(ADSR& envelope, uint32_t block = kBlock)
        : adsr(envelope), blockSize(block), buffer(block)
    {
    }

    // Continues from wherever the previous call left the envelope, so index 0 of the result is the
    // first sample after the last render, not the start of the note. The result has blocks *
    // blockSize values, or one per block at control rate.
    std::vector<float> Render(uint32_t blocks)
    {
        std::vector<float> rendered;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            float* outputs[1] = {buffer.data()};
            // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that
            // returns void.
            EXPECT_TRUE(ProcessSubModule(adsr, EnvelopeContext(nullptr, outputs, blockSize)));
            // At control rate only the first element is fresh; the rest of the buffer still holds
            // older data and must not be appended. The flag is read after the block has run.
            const uint32_t written = adsr.controlRate ? 1 : blockSize;
            rendered.insert(rendered.end(), buffer.begin(), buffer.begin() + written);
        }
        return rendered;
    }

    // Not owned.
    ADSR& adsr;
    uint32_t blockSize;
    std::vector<float> buffer;
};

// Attack 10 ms, decay 100 ms, sustain 0.5, release 50 ms, straight segments.
void SetStraightShape(ADSR& adsr)
{
    // With these times the attack takes 480 samples, the decay 4800 and the release 2400 at the
    // test rate. Zero curvature makes each level linear in the sample index, so expected values
    // follow from simple fractions. The numbers in the tests below depend on these settings.
    adsr.SetParameterValue(ADSR::kAttack, 0.01f);
    adsr.SetParameterValue(ADSR::kAttackCurve, 0.0f);
    adsr.SetParameterValue(ADSR::kDecay, 0.1f);
    adsr.SetParameterValue(ADSR::kDecayCurve, 0.0f);
    adsr.SetParameterValue(ADSR::kSustain, 0.5f);
    adsr.SetParameterValue(ADSR::kRelease, 0.05f);
    adsr.SetParameterValue(ADSR::kReleaseCurve, 0.0f);
}

// Compares exactly, so a value that merely comes close is not found. When the value is absent the
// result is the size of the vector, which lies past every expected index and so fails the
// comparison.
uint32_t FirstIndexOf(const std::vector<float>& values, float value)
{
    for (uint32_t i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return i;
    return static_cast<uint32_t>(values.size());
}

TEST(FastApproxTest, PowerAndLogarithmFollowTheExactFunctions)
{
    // The power is checked by its ratio to the exact value, which bounds the relative error from
    // 2^-20 up to 2^28.8 alike.
    for (float p : {-20.0f, -3.3f, -1.0f, -0.25f, 0.0f, 0.5f, 1.0f, 7.7f, 28.8f})
        EXPECT_NEAR(FastPow2(p) / std::exp2(p), 1.0f, 2e-4f) << p;
    // The logarithm is checked by absolute difference, since log2(1) is 0 and a ratio would divide
    // by it.
    for (float x : {1e-6f, 0.01f, 0.5f, 1.0f, 3.0f, 1000.0f})
        EXPECT_NEAR(FastLog2(x), std::log2(x), 2e-4f) << x;
}

TEST(ADSRTest, DeclaresItsParametersWithTheirDefaults)
{
    ADSR adsr("Env");
    const char* names[] = {"Attack",  "AttackCurve",  "Decay",       "DecayCurve",   "Sustain",
                           "Release", "ReleaseCurve", "ReleaseLink", "ADRMode",      "HardRetrig",
                           "GateIn",  "ControlRate",  "OutState",    "OutStatePhase"};
    // Fatal, because the loop below indexes the parameters up to this count.
    ASSERT_EQ(adsr.params.size(), ADSR::kParameterCount);
    for (uint32_t i = 0; i < ADSR::kParameterCount; ++i)
    {
        // Zero-filled, so that the text compares as a terminated string.
        char text[64] = {};
        NameBuffer out{sizeof(text), text, 0, 1};
        // A parameter's full name is the module name, an underscore and its own name, such as
        // Env_Attack. The order of the names array must match the Param enum.
        adsr.GetParameterName(i, out);
        EXPECT_EQ(std::string("Env_") + names[i], text);
    }
    // The curves are checked in real units through GetParameterValue, the switch in its normalized
    // form through GetParameter.
    EXPECT_FLOAT_EQ(adsr.GetParameterValue(ADSR::kAttackCurve), -20.0f);
    EXPECT_FLOAT_EQ(adsr.GetParameterValue(ADSR::kReleaseCurve), -5.0f);
    EXPECT_FLOAT_EQ(adsr.GetParameter(ADSR::kHardRetrig), 1.0f);
    EXPECT_EQ(adsr.inputCount, 7u);
    EXPECT_EQ(adsr.outputCount, 1u);
}

TEST(ADSRTest, StraightSegmentsReachTheirLevelsAtTheirSamplePositions)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    EnvelopeRig rig(adsr);
    // 120 blocks are 5760 samples: 480 of attack, 4800 of decay, and 480 more in which the sustain
    // must stay flat.
    const std::vector<float> out = rig.Render(120);

    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[240], 0.5f, 1e-4f);
    // The peak has to be exactly 1, not close to it, or FirstIndexOf would run to the end of the
    // render.
    EXPECT_EQ(FirstIndexOf(out, 1.0f), 480u);
    // Half way through the decay from 1 to 0.5, so 1 - 0.5 * 2400 / 4800 = 0.75.
    EXPECT_NEAR(out[480 + 2400], 0.75f, 1e-4f);
    // Float progress may need one step more than the exact count.
    EXPECT_NEAR(out[5280], 0.5f, 1e-4f);
    for (uint32_t i = 5281; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], 0.5f) << i;
    EXPECT_EQ(adsr.stage, ADSR::Sustain);
    // The stage is also published as a parameter whose real value is the Stage enum's number, here
    // 3 for Sustain.
    EXPECT_FLOAT_EQ(adsr.GetParameterValue(ADSR::kOutState), 3.0f);

    // The release falls from the sustain level to exactly 0 in 50 ms (2400
    // samples) and the envelope goes idle.
    adsr.SetParameter(ADSR::kGateIn, 0.0f);
    // 51 blocks are 2448 samples, 48 beyond the end of the release, so the final samples show the
    // idle output.
    const std::vector<float> release = rig.Render(51);
    EXPECT_FLOAT_EQ(release[0], 0.5f);
    EXPECT_NEAR(release[1200], 0.25f, 1e-4f);
    // Together with the next check this pins the end of the release: still above 0 two samples
    // early, then exactly 0 within one sample of 2400.
    EXPECT_GT(release[2398], 0.0f);
    EXPECT_NEAR(FirstIndexOf(release, 0.0f), 2400u, 1u);
    EXPECT_EQ(release.back(), 0.0f);
    EXPECT_EQ(adsr.stage, ADSR::Idle);
    EXPECT_EQ(adsr.level, 0.0f);
    EXPECT_FLOAT_EQ(adsr.GetParameterValue(ADSR::kOutState), 0.0f);
}

TEST(ADSRTest, CurvedSegmentsFollowTheirExponentialShapes)
{
    struct Case
    {
        float curve;
        float tolerance;
    };
    // A negative curvature rises early and flattens, a positive one starts slowly. At half
    // progress the curve -6 has reached about 0.953 and the curve 3 only about 0.182.
    for (const Case c : {Case{-6.0f, 2e-4f}, Case{3.0f, 2e-4f}, Case{-20.0f, 2e-4f}})
    {
        ADSR adsr("");
        SetStraightShape(adsr);
        adsr.SetParameterValue(ADSR::kAttackCurve, c.curve);
        adsr.SetParameterValue(ADSR::kDecayCurve, c.curve);
        adsr.SetSampleRate(kRate, kBlock);
        adsr.SetParameter(ADSR::kGateIn, 1.0f);
        EnvelopeRig rig(adsr);
        const std::vector<float> out = rig.Render(120);
        // The exact shape, 0 at p = 0 and 1 at p = 1 for any nonzero curve. It divides by
        // expm1(curve), so it cannot serve the straight case.
        const auto shape = [&](float p) { return std::expm1(c.curve * p) / std::expm1(c.curve); };
        for (uint32_t i : {48u, 120u, 240u, 400u})
            EXPECT_NEAR(out[i], shape(i / 480.0f), c.tolerance) << c.curve << " attack " << i;
        // The decay uses the same shape turned over, falling from 1 by the 0.5 that separates it
        // from the sustain level.
        for (uint32_t i : {0u, 1200u, 2400u, 4000u})
            EXPECT_NEAR(out[480 + i], 1.0f - 0.5f * shape(i / 4800.0f), c.tolerance)
                << c.curve << " decay " << i;
        // An upper bound instead of an exact index: with a steep negative curve the level comes so
        // near 1 that float rounding can reach it before the segment ends.
        EXPECT_LE(FirstIndexOf(out, 1.0f), 480u) << c.curve;
    }
}

TEST(ADSRTest, BlocksGiveTheSamplesOfSingleSampleBlocksToTheBit)
{
    // Whole blocks run the moving segments four steps at a time; one-sample
    // blocks take the scalar step alone. A held sustain feeds both alike.
    struct Case
    {
        float attack, attackCurve, decay, decayCurve, release, releaseCurve;
    };
    // The last case has segments of about 5, 14 and 10 samples, so they end inside a group of four
    // steps and several stages fall into one block. The other cases cover straight, mildly curved
    // and strongly curved segments.
    const Case cases[] = {
        {0.01f, 0.0f, 0.1f, 0.0f, 0.05f, 0.0f},
        {0.013f, -1.2f, 0.07f, -2.25f, 0.031f, -2.63f},
        {0.02f, 7.5f, 0.05f, 12.0f, 0.02f, 19.0f},
        {0.0001f, -20.0f, 0.0003f, -20.0f, 0.0002f, 20.0f},
    };
    for (const Case& c : cases)
    {
        std::vector<float> rendered[2];
        const uint32_t blocks[2] = {kBlock, 1};
        for (int k = 0; k < 2; ++k)
        {
            ADSR adsr("");
            adsr.SetParameterValue(ADSR::kAttack, c.attack);
            adsr.SetParameterValue(ADSR::kAttackCurve, c.attackCurve);
            adsr.SetParameterValue(ADSR::kDecay, c.decay);
            adsr.SetParameterValue(ADSR::kDecayCurve, c.decayCurve);
            adsr.SetParameterValue(ADSR::kSustain, 0.3f);
            adsr.SetParameterValue(ADSR::kRelease, c.release);
            adsr.SetParameterValue(ADSR::kReleaseCurve, c.releaseCurve);
            adsr.SetSampleRate(kRate, blocks[k]);
            adsr.Reset(true);
            adsr.SetParameter(ADSR::kGateIn, 1.0f);
            EnvelopeRig rig(adsr, blocks[k]);
            // The same 8016 samples in both runs, as 167 blocks of 48 or 8016 blocks of one. That
            // outlasts the longest attack plus decay, 5280 samples, and likewise the longest
            // release, so the sustain and the idle tail are compared too.
            const uint32_t held = 167 * kBlock / blocks[k];
            rendered[k] = rig.Render(held);
            adsr.SetParameter(ADSR::kGateIn, 0.0f);
            const std::vector<float> release = rig.Render(held);
            rendered[k].insert(rendered[k].end(), release.begin(), release.end());
        }
        ASSERT_EQ(rendered[0].size(), rendered[1].size());
        // Bit patterns are stricter than float equality: they also tell 0 from -0.
        for (size_t i = 0; i < rendered[0].size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(rendered[0][i]), std::bit_cast<uint32_t>(rendered[1][i]))
                << "attack " << c.attack << ", sample " << i;
    }
}

TEST(ADSRTest, CurvaturesInsideTheDeadZoneGiveExactlyStraightSegments)
{
    std::vector<float> renders[3];
    // The curve formula tends to 0 / 0 as k approaches 0, so a small band around 0 is treated as
    // straight. Both signs are tried just inside that band, and the renders must match the zero
    // curve exactly, not within a tolerance.
    const float curves[3] = {0.0f, 0.009f, -0.009f};
    for (int k = 0; k < 3; ++k)
    {
        ADSR adsr("");
        SetStraightShape(adsr);
        adsr.SetParameterValue(ADSR::kAttackCurve, curves[k]);
        adsr.SetParameterValue(ADSR::kDecayCurve, curves[k]);
        adsr.SetSampleRate(kRate, kBlock);
        adsr.SetParameter(ADSR::kGateIn, 1.0f);
        EnvelopeRig rig(adsr);
        renders[k] = rig.Render(20);
    }
    EXPECT_EQ(renders[0], renders[1]);
    EXPECT_EQ(renders[0], renders[2]);
}

TEST(ADSRTest, ZeroAttackStartsAtOneAndDecaysFromTheNextStep)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetParameterValue(ADSR::kAttack, 0.0f);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    EnvelopeRig rig(adsr);
    // The attack still takes one step, which writes 1. The decay then begins with progress 0 and
    // writes 1 again, and the first visible fall is at index 2, to about 1 - 0.5 / 4800.
    const std::vector<float> out = rig.Render(1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f); // decay at progress 0
    EXPECT_LT(out[2], 1.0f);
    EXPECT_EQ(adsr.stage, ADSR::Decay);
}

TEST(ADSRTest, RetriggerDuringTheReleaseFollowsHardRetrig)
{
    for (const bool hard : {true, false})
    {
        ADSR adsr("");
        SetStraightShape(adsr);
        adsr.SetParameter(ADSR::kHardRetrig, hard ? 1.0f : 0.0f);
        adsr.SetSampleRate(kRate, kBlock);
        adsr.SetParameter(ADSR::kGateIn, 1.0f);
        EnvelopeRig rig(adsr);
        rig.Render(120);
        adsr.SetParameter(ADSR::kGateIn, 0.0f);
        rig.Render(25); // 1200 samples: half way down, at 0.25
        // Taken before the gate rises again, as the next block overwrites the level.
        const float reached = adsr.level;
        EXPECT_NEAR(reached, 0.25f, 1e-3f);
        adsr.SetParameter(ADSR::kGateIn, 1.0f);
        const std::vector<float> out = rig.Render(1);
        EXPECT_EQ(adsr.stage, ADSR::Attack);
        // A hard retrigger restarts the attack from 0. A soft one enters the attack at the
        // progress whose level matches the current one: on this straight attack a level of 0.25
        // means progress 0.25, so the output goes on without a jump.
        if (hard)
            EXPECT_EQ(out[0], 0.0f);
        else
            EXPECT_NEAR(out[0], reached, 1e-4f);
    }
}

TEST(ADSRTest, ReleaseLinkUsesTheDecayTimeAndCurve)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    // Deliberately far from the decay's settings. If the release used these, it would still be
    // near 0.5 after 2400 samples, where the linked one is at 0.25.
    adsr.SetParameterValue(ADSR::kRelease, 1.0f);
    adsr.SetParameterValue(ADSR::kReleaseCurve, 12.0f);
    adsr.SetParameter(ADSR::kReleaseLink, 1.0f);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    EnvelopeRig rig(adsr);
    rig.Render(120);
    adsr.SetParameter(ADSR::kGateIn, 0.0f);
    // 4848 samples, just past the 4800 that the linked release takes.
    const std::vector<float> out = rig.Render(101);
    EXPECT_NEAR(out[2400], 0.25f, 1e-4f); // straight, 100 ms
    EXPECT_NEAR(FirstIndexOf(out, 0.0f), 4800u, 1u);
}

TEST(ADSRTest, ADRModeIgnoresTheGateFallAndReleasesAfterTheDecay)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetParameter(ADSR::kADRMode, 1.0f);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    EnvelopeRig rig(adsr);
    // 240 samples, half way up the attack, so the gate falls while the envelope is still rising.
    rig.Render(5);
    adsr.SetParameter(ADSR::kGateIn, 0.0f);
    const std::vector<float> out = rig.Render(200);
    // Attack to 480, decay to 5280, release from 0.5 over 2400 samples.
    const uint32_t offset = 5 * kBlock;
    EXPECT_EQ(FirstIndexOf(out, 1.0f) + offset, 480u);
    EXPECT_NEAR(out[5280 - offset], 0.5f, 1e-3f);
    EXPECT_NEAR(out[5280 + 1200 - offset], 0.25f, 1e-3f);
    // The tolerance is two samples because the decay and the release may each need one extra step
    // from float progress.
    EXPECT_NEAR(FirstIndexOf(out, 0.0f) + offset, 5280u + 2400u, 2u);
    EXPECT_EQ(adsr.stage, ADSR::Idle);
}

TEST(ADSRTest, ControlRateWritesOneValuePerBlockWithTheSameSegmentTimes)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetParameter(ADSR::kControlRate, 1.0f);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    EnvelopeRig rig(adsr);
    // One value per block, so indices count blocks here: 10 for the attack and 100 for the decay,
    // with the rest in the sustain.
    const std::vector<float> out = rig.Render(130);
    ASSERT_EQ(out.size(), 130u);
    EXPECT_NEAR(out[5], 0.5f, 1e-4f);
    // Attack ends after 10 blocks (480 samples), the decay after 100 more.
    EXPECT_EQ(FirstIndexOf(out, 1.0f), 10u);
    // Block 60 is 50 blocks into the decay, half of its 100.
    EXPECT_NEAR(out[60], 0.75f, 1e-4f);
    // One block later than the exact end at 110, leaving room for a rounding step.
    EXPECT_FLOAT_EQ(out[111], 0.5f);
    EXPECT_EQ(adsr.stage, ADSR::Sustain);
}

TEST(ADSRTest, SustainChangesGlideWithoutSteps)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    EnvelopeRig rig(adsr);
    rig.Render(120);
    // Written while the envelope rests in its sustain, so only the smoother can move the output.
    adsr.SetParameterValue(ADSR::kSustain, 1.0f);
    const std::vector<float> out = rig.Render(40);
    EXPECT_GT(out[0], 0.5f);
    EXPECT_LT(out[0], 0.52f);
    // Bounds the rise per sample to 0.03, while an unsmoothed change would jump by 0.5 at once.
    for (uint32_t i = 1; i < out.size(); ++i)
        ASSERT_LT(out[i] - out[i - 1], 0.03f) << i;
    EXPECT_NEAR(out.back(), 1.0f, 1e-4f);
}

// Whenever a block finds the envelope holding, the full block would have
// written the held level throughout and left the envelope as the skipped
// block does: through a note's sustain, its release, a sustain modulation
// that comes, moves and goes, edits, a reset and control-rate blocks.
TEST(ADSRTest, HeldBlocksLeaveTheEnvelopeAsFullBlocksWould)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetSampleRate(kRate, kBlock);
    // The extra element in front is the input's live marker. The envelope gets a pointer to
    // element 1, so the marker sits just before the samples it reads, and element 1 carries the
    // modulation amount.
    std::vector<float> sustain(1 + kBlock, 0.0f);
    std::vector<float> out(kBlock);
    std::vector<float> full(kBlock);
    float* inputs[7] = {};
    inputs[ADSR::kSustain] = sustain.data() + 1;
    uint32_t holds = 0;
    uint32_t blocks = 0;
    // Processes blocks with one envelope kept throughout, so each call continues where the last
    // phase ended. A fatal assertion inside leaves only this lambda, not the test.
    const auto run = [&](uint32_t count)
    {
        for (uint32_t b = 0; b < count; ++b, ++blocks)
        {
            float* outputs[1] = {out.data()};
            ProcessContext context = EnvelopeContext(inputs, outputs, kBlock);
            if (!adsr.Holding(context))
            {
                ASSERT_TRUE(ProcessSubModule(adsr, context));
                continue;
            }
            ++holds;
            // Copied before either path runs, so both start from the same state: the copy runs the
            // full block and the original skips it. The loop then goes on with the skipped one, so
            // a difference would also carry into later blocks.
            ADSR reference = adsr;
            // Whatever the last block left there.
            std::fill(full.begin(), full.end(), -1.0f);
            float* fullOutputs[1] = {full.data()};
            context.outputs = fullOutputs;
            ASSERT_TRUE(ProcessSubModule(reference, context));
            adsr.SkipHeldBlock(kBlock);
            for (const float x : full)
                ASSERT_EQ(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(adsr.HeldLevel()))
                    << "block " << blocks;
            EXPECT_EQ(reference.stage, adsr.stage) << "block " << blocks;
            EXPECT_EQ(reference.level, adsr.level) << "block " << blocks;
            EXPECT_EQ(reference.progress, adsr.progress) << "block " << blocks;
            EXPECT_EQ(reference.segmentLevel, adsr.segmentLevel) << "block " << blocks;
            EXPECT_EQ(reference.constantOutput, adsr.constantOutput) << "block " << blocks;
            // The smoother is compared field by field, since a difference there would not show in
            // the output until the sustain next moves.
            const SmootherInterpLPF& a = adsr.sustainSmoother;
            const SmootherInterpLPF& r = reference.sustainSmoother;
            EXPECT_TRUE(a.target == r.target && a.current == r.current && a.rampValue == r.rampValue &&
                        a.interpCounter == r.interpCounter && a.interpIncrement == r.interpIncrement &&
                        a.snapThreshold == r.snapThreshold)
                << "block " << blocks;
            for (const uint32_t p : {ADSR::kOutState, ADSR::kOutStatePhase})
                EXPECT_EQ(reference.params[p].PeekValue(), adsr.params[p].PeekValue()) << "block " << blocks;
        }
    };
    // Still idle before the first note, where a hold has the value 0.
    run(5);
    // 7200 samples: 5280 to reach the sustain, then 40 blocks in it.
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    run(150);
    // Switches the modulation on and adds 0.2, moving the sustain from 0.5 to 0.7. Blocks can hold
    // again only once the smoother has settled there.
    sustain[0] = 1.23456f;
    sustain[1] = 0.2f;
    run(60);
    adsr.SetParameter(ADSR::kGateIn, 0.0f);
    run(120);
    // The sustain moves while the envelope is idle after its release. The output stays 0, but the
    // smoother still has to travel, so those blocks must run in full.
    sustain[1] = 0.25f;
    run(60);
    sustain[0] = 0.0f;
    run(60);
    adsr.SetParameterValue(ADSR::kSustain, 0.8f);
    run(60);
    adsr.Reset(false);
    run(10);
    // A control-rate block writes one value only: it never holds.
    adsr.SetParameter(ADSR::kControlRate, 1.0f);
    const uint32_t before = holds;
    run(20);
    EXPECT_EQ(holds, before);
    // Holds were found in the sustain, after the release, after each move of
    // the sustain and after the edit and the reset.
    EXPECT_GT(holds, 150u);
    EXPECT_LT(holds, blocks - 80u);
}

TEST(ADSRTest, ModulationInputsActOncePerBlockOnTheirParameters)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetParameterValue(ADSR::kSustain, 0.2f);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);

    // Input 4 lifts the sustain by 0.3 while its marker is live.
    std::vector<float> modulation(1 + kBlock, 0.3f);
    modulation[0] = 1.23456f;
    float* inputs[7] = {nullptr, nullptr, nullptr, nullptr, modulation.data() + 1, nullptr, nullptr};
    std::vector<float> buffer(kBlock);
    float* outputs[1] = {buffer.data()};
    ProcessContext context = EnvelopeContext(inputs, outputs, kBlock);
    // 7200 samples, enough to pass the attack and decay and settle at 0.2 + 0.3 = 0.5.
    for (int b = 0; b < 150; ++b)
        ASSERT_TRUE(ProcessSubModule(adsr, context));
    EXPECT_NEAR(buffer.back(), 0.5f, 1e-4f);

    // The samples still hold 0.3, so a return to 0.2 shows that the marker alone decides whether
    // the input counts.
    modulation[0] = 0.0f; // not driven: the parameter's own value again
    for (int b = 0; b < 20; ++b)
        ASSERT_TRUE(ProcessSubModule(adsr, context));
    EXPECT_NEAR(buffer.back(), 0.2f, 1e-4f);
}

// The segment times and curves are kept from block to block while nothing
// moves them: after every kind of change the kept envelope must hold what an
// envelope computing them afresh holds.
TEST(ADSRTest, KeptSegmentTimesFollowWritesModulationAndRateChanges)
{
    // A log of the real values written so far, replayed in order into each fresh envelope. A later
    // entry for the same parameter overrides the earlier one, so changes are appended rather than
    // edited in place.
    std::vector<std::pair<uint32_t, float>> writes = {
        {ADSR::kAttack, 0.02f},     {ADSR::kAttackCurve, 3.0f}, {ADSR::kDecay, 0.2f},
        {ADSR::kDecayCurve, -4.0f}, {ADSR::kRelease, 0.4f},     {ADSR::kReleaseCurve, 2.0f},
    };
    float rate = kRate;
    ADSR kept("");
    for (const auto& [index, value] : writes)
        kept.SetParameterValue(index, value);
    kept.SetSampleRate(rate, kBlock);

    // Input 2 drives the decay time while its marker is live.
    std::vector<float> decayModulation(1 + kBlock, 0.0f);
    float* inputs[7] = {nullptr, nullptr, decayModulation.data() + 1, nullptr, nullptr, nullptr, nullptr};
    std::vector<float> buffer(kBlock);
    float* outputs[1] = {buffer.data()};
    ProcessContext context = EnvelopeContext(inputs, outputs, kBlock);

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other and must run in this order. Those that change nothing let the
    // kept values be reused, and the ones after them check that a change is still noticed.
    const Step steps[] = {
        {"first block", [] {}},
        {"nothing moved", [] {}},
        {"a written decay time",
         [&]
         {
             writes.emplace_back(ADSR::kDecay, 0.3f);
             kept.SetParameterValue(ADSR::kDecay, 0.3f);
         }},
        {"a written curve",
         [&]
         {
             // Written normalized, then logged as the real value read back, because the replay
             // goes through SetParameterValue.
             kept.SetParameter(ADSR::kReleaseCurve, 0.3f);
             writes.emplace_back(ADSR::kReleaseCurve, kept.GetParameterValue(ADSR::kReleaseCurve));
         }},
        {"modulation on",
         [&]
         {
             decayModulation[0] = 1.23456f;
             decayModulation[1] = 0.2f;
         }},
        {"modulation moved", [&] { decayModulation[1] = 0.4f; }},
        {"modulation held", [] {}},
        {"modulation off", [&] { decayModulation[0] = 0.0f; }},
        {"a new sample rate",
         [&]
         {
             // The shared variable is changed too, as the fresh envelopes take their sample rate
             // from it.
             rate = 2.0f * kRate;
             kept.SetSampleRate(rate, kBlock);
         }},
    };
    for (const Step& step : steps)
    {
        step.change();
        ASSERT_TRUE(ProcessSubModule(kept, context)) << step.what;
        // Has no times from earlier blocks, so its first block computes them from the same
        // settings, rate and input as the kept envelope.
        ADSR fresh("");
        for (const auto& [index, value] : writes)
            fresh.SetParameterValue(index, value);
        fresh.SetSampleRate(rate, kBlock);
        ASSERT_TRUE(ProcessSubModule(fresh, context)) << step.what;
        // Exact equality is intended: the same arithmetic on the same values must give the same
        // floats, and a stale value could be close enough to pass a tolerance.
        EXPECT_EQ(kept.attackIncrement, fresh.attackIncrement) << step.what;
        EXPECT_EQ(kept.decayIncrement, fresh.decayIncrement) << step.what;
        EXPECT_EQ(kept.releaseIncrement, fresh.releaseIncrement) << step.what;
        EXPECT_EQ(kept.attackNorm, fresh.attackNorm) << step.what;
        EXPECT_EQ(kept.decayNorm, fresh.decayNorm) << step.what;
        EXPECT_EQ(kept.releaseCurve, fresh.releaseCurve) << step.what;
        EXPECT_EQ(kept.releaseNorm, fresh.releaseNorm) << step.what;
    }
}

TEST(ADSRTest, ReportsStageAndPhaseWithoutRaisingChangedFlags)
{
    ADSR adsr("");
    SetStraightShape(adsr);
    adsr.SetSampleRate(kRate, kBlock);
    adsr.SetParameter(ADSR::kGateIn, 1.0f);
    EnvelopeRig rig(adsr);
    // 240 of the attack's 480 samples, hence stage 1 and a phase of 0.5.
    rig.Render(5); // half way through the attack
    EXPECT_FLOAT_EQ(adsr.GetParameterValue(ADSR::kOutState), 1.0f);
    EXPECT_NEAR(adsr.GetParameterValue(ADSR::kOutStatePhase), 0.5f, 1e-4f);
    // The envelope publishing its own state must not look like an edit, so neither the output's
    // flag nor the module-wide one may be standing after the blocks.
    EXPECT_EQ(adsr.paramChanged[ADSR::kOutState], 0);
    EXPECT_FALSE(adsr.anyParamChanged);
}

TEST(ADSRTest, RefusesBlocksLargerThanItsBuffers)
{
    ADSR adsr("");
    std::vector<float> buffer(64);
    float* outputs[1] = {buffer.data()};
    ProcessContext context = EnvelopeContext(nullptr, outputs, 64);
    EXPECT_FALSE(ProcessSubModule(adsr, context)); // never prepared
    // Prepared for 32 frames, so 64 is refused and exactly 32 is accepted. The earlier refusals
    // must not keep a fitting block from running.
    adsr.SetSampleRate(kRate, 32);
    EXPECT_FALSE(ProcessSubModule(adsr, context));
    context.frameCount = 32;
    EXPECT_TRUE(ProcessSubModule(adsr, context));
}

} // namespace
} // namespace Brenvik::dsp
