/*
 * Tests a single loudness envelope, the pair of them with its volumes, and sixteen cloned pairs
 * with dispersed times. The rigs own the buffers and hand their pointers to ProcessSubModule block
 * by block, so a test sets parameters and inputs, runs some blocks, then reads buffers or internal
 * state. Settled values and times are checked within tolerances. The tests of waiting and rested
 * voices instead demand bit-equal samples against a pair that took the plain route, because
 * skipped work must not be audible at all.
 */
#include "engine/modulation/Envelopes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/framework/ModuleCloner.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::ADSR;
using dsp::ProcessContext;
using dsp::testing::ParameterName;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// A modulation buffer: the activity marker, then one block of a constant.
struct Modulation
{
    // The vector has one element more than a block, since the marker takes index 0 and the samples
    // start at index 1.
    explicit Modulation(float value, bool live = true) : data(1 + kBlock, value)
    {
        // A marker of 0 makes the buffer connected but inactive; the samples keep their value, so
        // a test can show that they are ignored.
        data[0] = live ? 1.23456f : 0.0f;
    }
    // Points past the marker, so that buffer[-1] reads it. The pointer is valid only while this
    // object keeps its vector.
    float* Buffer() { return data.data() + 1; }
    std::vector<float> data;
};

// Renders one envelope alone until it leaves the stage; the count includes
// the block in which it left.
uint32_t SamplesInStage(LoudnessEnvelope& envelope, int32_t stage)
{
    std::vector<float> buffer(kBlock);
    float* outputs[1] = {buffer.data()};
    ProcessContext context;
    context.outputs = outputs;
    context.outputCount = 1;
    context.frameCount = kBlock;
    uint32_t samples = 0;
    // The limit ends the loop for an envelope that never leaves the stage; the samples counted so
    // far are then returned.
    for (int block = 0; block < 10000; ++block)
    {
        EXPECT_TRUE(dsp::ProcessSubModule(envelope, context));
        // The stage is looked at only after a whole block, so the result is a multiple of kBlock
        // and at least one block, even if the stage ended at its first sample.
        if (envelope.stage != stage)
            return samples + kBlock;
        samples += kBlock;
    }
    return samples;
}

TEST(LoudnessEnvelopeTest, DeclaresMusicalRangesAndItsDispersionParameters)
{
    LoudnessEnvelope envelope("Env1");
    ASSERT_EQ(envelope.params.size(), LoudnessEnvelope::kParameterCount);
    EXPECT_EQ(ParameterName(envelope, 14), "Env1___AttackDispersion");
    EXPECT_EQ(ParameterName(envelope, 17), "Env1_DispersionAmount");

    struct Range
    {
        uint32_t index;
        float atZero;
        float atOne;
    };
    for (const Range r : {Range{ADSR::kAttack, 0.002f, 10.7f}, Range{ADSR::kDecay, 0.002f, 17.5f},
                          Range{ADSR::kSustain, 0.0f, 1.0f}, Range{ADSR::kRelease, 0.002f, 13.2f},
                          Range{LoudnessEnvelope::kAttackDispersion, -1.0f, 1.0f},
                          Range{LoudnessEnvelope::kDispersionAmount, 0.0f, 1.0f}})
    {
        // Read before anything is set, so this also shows that these parameters start at
        // normalized 0, the low end of each range.
        EXPECT_FLOAT_EQ(envelope.GetParameterValue(r.index), r.atZero) << r.index;
        envelope.SetParameter(r.index, 1.0f);
        // The tolerance grows with the range: about 0.001 s for the attack's 10.7 s, but 0.0001
        // for a range that ends at 1.
        EXPECT_NEAR(envelope.GetParameterValue(r.index), r.atOne, 1e-4f * r.atOne) << r.index;
    }
    // Exponential of order 3.63 at the knob's middle.
    envelope.SetParameter(ADSR::kAttack, 0.5f);
    // An exponential knob of order k at its middle gives (e^(k/2) - 1) / (e^k - 1), which shortens
    // to 1 / (e^(k/2) + 1). With k = 3.63 that is 1 / 7.14, so the attack is 0.002 + 1.498, about
    // 1.5 s.
    EXPECT_NEAR(envelope.GetParameterValue(ADSR::kAttack), 0.002f + 10.698f / (std::exp(1.815f) + 1.0f),
                1e-4f);

    // The curves have not been written, so these are their defaults.
    EXPECT_FLOAT_EQ(envelope.GetParameterValue(ADSR::kAttackCurve), -1.2f);
    EXPECT_FLOAT_EQ(envelope.GetParameterValue(ADSR::kDecayCurve), -2.25f);
    EXPECT_FLOAT_EQ(envelope.GetParameterValue(ADSR::kReleaseCurve), -2.63f);
}

TEST(LoudnessEnvelopeTest, DispersionStretchesOrShortensTheSegmentTimes)
{
    struct Case
    {
        float amount;  // normalized "DispersionAmount"
        float offset;  // the voice's plain dispersion value
        float attack;  // expected attack length, samples
        float release; // expected release length, samples
    };
    // 10 ms attack and release at 48 kHz: 480 samples undispersed; with the
    // full amount, +1 gives 4.2 times the attack and 3 times the release, and
    // -1 reaches below the 2 ms floor (96 samples).
    for (const Case c : {Case{0.0f, 1.0f, 480.0f, 480.0f}, Case{1.0f, 1.0f, 2016.0f, 1440.0f},
                         Case{1.0f, -1.0f, 96.0f, 96.0f}, Case{1.0f, 0.0f, 480.0f, 480.0f}})
    {
        LoudnessEnvelope envelope("");
        envelope.SetParameterValue(ADSR::kAttack, 0.01f);
        envelope.SetParameterValue(ADSR::kRelease, 0.01f);
        envelope.SetParameter(LoudnessEnvelope::kDispersionAmount, c.amount);
        envelope.SetParameterValue(LoudnessEnvelope::kAttackDispersion, c.offset);
        envelope.SetParameterValue(LoudnessEnvelope::kReleaseDispersion, c.offset);
        envelope.SetSampleRate(kRate, kBlock);
        // No outputs are needed, because only PrepareProcess runs and it computes the increments
        // without rendering.
        ProcessContext context;
        context.frameCount = kBlock;
        envelope.PrepareProcess(context);
        // An increment is the part of a segment covered by one sample, so its reciprocal is the
        // segment's length in samples.
        EXPECT_NEAR(1.0f / envelope.attackIncrement, c.attack, 0.01f) << c.amount << " " << c.offset;
        EXPECT_NEAR(1.0f / envelope.releaseIncrement, c.release, 0.01f) << c.amount << " " << c.offset;
    }
}

TEST(LoudnessEnvelopeTest, DispersedDecayLastsLongerInRenderedSamples)
{
    LoudnessEnvelope envelope("");
    envelope.SetParameterValue(ADSR::kAttack, 0.002f);
    envelope.SetParameterValue(ADSR::kDecay, 0.1f);
    envelope.SetParameterValue(ADSR::kSustain, 0.5f);
    envelope.SetParameter(LoudnessEnvelope::kDispersionAmount, 1.0f);
    envelope.SetParameterValue(LoudnessEnvelope::kDecayDispersion, 0.5f);
    envelope.SetSampleRate(kRate, kBlock);
    envelope.SetParameter(ADSR::kGateIn, 1.0f);
    // Renders the attack away first, so that the next count starts in the decay.
    SamplesInStage(envelope, ADSR::Attack);
    // 0.1 s x (1 + 3.2 x 0.5) = 0.26 s = 12480 samples, counted in blocks.
    const uint32_t decay = SamplesInStage(envelope, ADSR::Decay);
    // The decay begins somewhere inside the block that ended the attack, so up to a block of it is
    // already gone when counting starts. The upper bound allows for rounding up to whole blocks.
    EXPECT_GE(decay, 12480u - kBlock);
    EXPECT_LE(decay, 12480u + 2 * kBlock);
}

// Renders the pair with its ten inputs and three outputs.
class PairRig
{
public:
    // The output pointers refer to this rig's own vectors, so a copied rig would still write into
    // the buffers of the first.
    PairRig() : buffers(3, std::vector<float>(kBlock))
    {
        for (int k = 0; k < 3; ++k)
            outputs[k] = buffers[k].data();
    }

    bool Run(Envelopes& pair, int blocks = 1)
    {
        ProcessContext context;
        context.inputs = inputs;
        context.inputCount = 10;
        context.outputs = outputs;
        context.outputCount = 3;
        context.frameCount = kBlock;
        bool ok = true;
        // The call stands before ok, so the remaining blocks run even after one has failed.
        for (int b = 0; b < blocks; ++b)
            ok = dsp::ProcessSubModule(pair, context) && ok;
        return ok;
    }

    // Null entries are unconnected inputs; a test connects one by storing a pointer that stays
    // valid while the rig runs.
    float* inputs[10] = {};
    float* outputs[3] = {};
    std::vector<std::vector<float>> buffers;
};

// Both envelopes with 10 ms attack, 100 ms decay, sustain 0.5, 50 ms release.
void SetShape(Envelopes& pair)
{
    // The first envelope's parameters start at 0 and the second's at 18, so one loop shapes both.
    for (uint32_t base : {0u, LoudnessEnvelope::kParameterCount})
    {
        pair.SetParameterValue(base + ADSR::kAttack, 0.01f);
        pair.SetParameterValue(base + ADSR::kDecay, 0.1f);
        pair.SetParameterValue(base + ADSR::kSustain, 0.5f);
        pair.SetParameterValue(base + ADSR::kRelease, 0.05f);
    }
}

TEST(EnvelopesTest, NamesItsThirtyNineParameters)
{
    Envelopes pair;
    // Two envelopes of 18 parameters each and three of the pair's own.
    EXPECT_EQ(pair.GetParameterCount(), 39u);
    const std::pair<uint32_t, const char*> expected[] = {{0, "Env1_Attack"},
                                                         {4, "Env1_Sustain"},
                                                         {10, "Env1_GateIn"},
                                                         {13, "Env1_OutStatePhase"},
                                                         {16, "Env1___ReleaseDispersion"},
                                                         {17, "Env1_DispersionAmount"},
                                                         {18, "Env2_Attack"},
                                                         {28, "Env2_GateIn"},
                                                         {35, "Env2_DispersionAmount"},
                                                         {36, "Env1_Volume"},
                                                         {37, "Env2_Volume"},
                                                         {38, "Env_DispersionAmount"}};
    for (const auto& [index, name] : expected)
        EXPECT_EQ(ParameterName(pair, index), name) << index;
    std::set<std::string> names;
    for (uint32_t i = 0; i < 39; ++i)
        names.insert(ParameterName(pair, i));
    // A set drops duplicates, so 39 entries mean that no two parameters share a name.
    EXPECT_EQ(names.size(), 39u);
    EXPECT_FLOAT_EQ(pair.GetParameter(Envelopes::kEnv2Volume), 0.5f);
    EXPECT_EQ(pair.inputCount, 10u);
    EXPECT_EQ(pair.outputCount, 3u);
}

TEST(EnvelopesTest, DispersionAmountMovesBothEnvelopes)
{
    Envelopes pair;
    pair.SetParameter(Envelopes::kEnvDispersionAmount, 0.7f);
    // 17 and 35 are the amounts of the first and second envelope. The last check asks the child
    // itself, so the link must reach the envelope and not just the pair's numbering.
    EXPECT_FLOAT_EQ(pair.GetParameter(17), 0.7f);
    EXPECT_FLOAT_EQ(pair.GetParameter(35), 0.7f);
    EXPECT_FLOAT_EQ(pair.Child<1>().GetParameter(LoudnessEnvelope::kDispersionAmount), 0.7f);
}

TEST(EnvelopesTest, ScalesEachEnvelopeByItsSmoothedVolume)
{
    Envelopes pair;
    SetShape(pair);
    pair.SetParameter(Envelopes::kEnv1Volume, 0.8f);
    pair.SetSampleRate(kRate, kBlock);
    // Parameters 10 and 28 are the two gates, here and in the tests below.
    pair.SetParameter(10, 1.0f);
    pair.SetParameter(28, 1.0f);
    PairRig rig;
    // Attack and decay take 110 ms together, so after 200 blocks both envelopes stand at their
    // sustain of 0.5 and the gains have settled.
    ASSERT_TRUE(rig.Run(pair, 200));
    EXPECT_NEAR(rig.buffers[0].back(), 0.5f * 0.8f, 1e-5f);
    EXPECT_NEAR(rig.buffers[1].back(), 0.5f * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.buffers[2][0], 0.5f); // envelope 1 before its volume
    EXPECT_FLOAT_EQ(pair.env2Level, 0.5f);

    // A new volume glides there, all but e^-5 of the way in 5 ms.
    pair.SetParameter(Envelopes::kEnv2Volume, 1.0f);
    ASSERT_TRUE(rig.Run(pair));
    // The first sample must have left 0.25 but be nowhere near 0.5: the volume glides instead of
    // jumping.
    EXPECT_GT(rig.buffers[1][0], 0.25f);
    EXPECT_LT(rig.buffers[1][0], 0.26f);
    ASSERT_TRUE(rig.Run(pair, 4));
    // One block and four more make up the 5 ms. What is left of the way from 0.25 to 0.5 is 0.25 x
    // e^-5, about 0.0017, so the output is near 0.4983.
    EXPECT_NEAR(rig.buffers[1].back(), 0.5f - 0.25f * std::exp(-5.0f), 2e-4f);
    ASSERT_TRUE(rig.Run(pair, 20));
    EXPECT_NEAR(rig.buffers[1].back(), 0.5f, 1e-6f);
}

TEST(EnvelopesTest, VolumeInputsAddHalfTheirValueClampedAtOne)
{
    struct Case
    {
        float volume;
        float modulation;
        float gain;
    };
    // 0.2 + 0.5 gives 0.7, 0.8 + 0.5 = 1.3 stops at 1, and 0.2 - 0.5 = -0.3 stops at 0, so the
    // lower end is covered as well.
    for (const Case c : {Case{0.2f, 1.0f, 0.7f}, Case{0.8f, 1.0f, 1.0f}, Case{0.2f, -1.0f, 0.0f}})
    {
        Envelopes pair;
        SetShape(pair);
        pair.SetParameter(Envelopes::kEnv1Volume, c.volume);
        pair.SetParameter(Envelopes::kEnv2Volume, c.volume);
        pair.SetSampleRate(kRate, kBlock);
        pair.SetParameter(10, 1.0f);
        pair.SetParameter(28, 1.0f);
        Modulation level(c.modulation);
        PairRig rig;
        rig.inputs[0] = level.Buffer(); // Env2_Volume
        rig.inputs[1] = level.Buffer(); // Env1_Volume
        ASSERT_TRUE(rig.Run(pair, 200));
        EXPECT_NEAR(rig.buffers[0].back(), 0.5f * c.gain, 1e-5f) << c.volume << " " << c.modulation;
        EXPECT_NEAR(rig.buffers[1].back(), 0.5f * c.gain, 1e-5f) << c.volume << " " << c.modulation;
    }
}

TEST(EnvelopesTest, RoutesItsInputsToTheRightEnvelopeParameters)
{
    // Input 4 reaches Env1's sustain, input 8 Env2's; a silent marker is ignored.
    Envelopes pair;
    SetShape(pair);
    pair.SetParameter(Envelopes::kEnv1Volume, 1.0f);
    pair.SetParameter(Envelopes::kEnv2Volume, 1.0f);
    pair.SetSampleRate(kRate, kBlock);
    pair.SetParameter(10, 1.0f);
    pair.SetParameter(28, 1.0f);
    Modulation up(0.25f);
    // Connected with a marker of 0: if its 0.4 were used, the second envelope would settle at 0.9.
    Modulation idle(0.4f, false);
    PairRig rig;
    rig.inputs[4] = up.Buffer();
    rig.inputs[8] = idle.Buffer();
    ASSERT_TRUE(rig.Run(pair, 200));
    // Both volumes are 1, so the outputs show the sustains directly: 0.5 + 0.25 for the first and
    // the plain 0.5 for the second.
    EXPECT_NEAR(rig.buffers[0].back(), 0.75f, 1e-5f);
    EXPECT_NEAR(rig.buffers[1].back(), 0.5f, 1e-5f);

    // Input 2 reaches Env1's attack: fully up, the attack becomes 10.7 s.
    Modulation slow(1.0f);
    rig.inputs[2] = slow.Buffer();
    // The gate falls and rises with a block after each write; two writes before one block would
    // leave only the last value to be seen.
    pair.SetParameter(10, 0.0f);
    ASSERT_TRUE(rig.Run(pair));
    pair.SetParameter(10, 1.0f);
    ASSERT_TRUE(rig.Run(pair));
    // 10.7 s at the test rate is 513600 samples, against the 480 of the unmodulated 10 ms attack.
    EXPECT_NEAR(1.0f / pair.Child<0>().attackIncrement, 10.7f * kRate, 10.0f);
}

TEST(EnvelopesTest, TheSecondEnvelopeEndsTheVoiceAtExactlyZero)
{
    Envelopes pair;
    SetShape(pair);
    pair.SetSampleRate(kRate, kBlock);
    pair.SetParameter(10, 1.0f);
    pair.SetParameter(28, 1.0f);
    PairRig rig;
    ASSERT_TRUE(rig.Run(pair, 150));
    pair.SetParameter(10, 0.0f);
    pair.SetParameter(28, 0.0f);
    // Ten blocks are well inside the 50 ms release, so the voice must not count as ended yet.
    ASSERT_TRUE(rig.Run(pair, 10));
    EXPECT_GT(pair.env2Level, 0.0f);
    // The release lasts at most 13.2 s; poll the way the voice does.
    int blocks = 0;
    // The level is compared with exactly 0, so a release that only crept towards zero would run
    // into the block limit.
    while ((pair.GetParameter(28) > 0.0f || pair.env2Level != 0.0f) && blocks < 20000)
    {
        ASSERT_TRUE(rig.Run(pair));
        ++blocks;
    }
    EXPECT_EQ(pair.env2Level, 0.0f);
    EXPECT_EQ(pair.Child<1>().stage, ADSR::Idle);
    for (float v : rig.buffers[1])
        ASSERT_EQ(v, 0.0f);
    // The 50 ms release must be over within 60 further blocks, far below the limit of the loop.
    EXPECT_LT(blocks, 60);
}

TEST(EnvelopesTest, ResetReturnsThePairToRest)
{
    Envelopes pair;
    SetShape(pair);
    pair.SetParameter(Envelopes::kEnv1Volume, 0.3f);
    pair.SetSampleRate(kRate, kBlock);
    pair.SetParameter(10, 1.0f);
    pair.SetParameter(28, 1.0f);
    PairRig rig;
    // Twenty blocks take the envelopes out of Idle and give them a level, so the reset has
    // something to undo.
    ASSERT_TRUE(rig.Run(pair, 20));
    pair.Reset(false);
    EXPECT_EQ(pair.Child<0>().stage, ADSR::Idle);
    EXPECT_EQ(pair.Child<1>().stage, ADSR::Idle);
    EXPECT_EQ(pair.Child<1>().level, 0.0f);
    // The gain starts at the set volume of 0.3 at once, without gliding there from 0.
    EXPECT_DOUBLE_EQ(pair.env1Gain.current, 0.3f);
    // Env2's volume has not been touched here, so its default of 0.5 is expected.
    EXPECT_DOUBLE_EQ(pair.env2Gain.current, 0.5);
}

// A voice that has ended waits without work, but what reaches it while it
// waits (modulation of a sustain and a volume, an edit) is where it would
// be: its next note plays as that of a voice that had them all along.
TEST(EnvelopesTest, WaitingVoiceTakesWhatReachesItAsOneThatHadItAlong)
{
    struct Voice
    {
        Voice()
        {
            SetShape(pair);
            pair.SetSampleRate(kRate, kBlock);
            // All ten inputs are connected from the start but inactive, so Modulate can bring one
            // to life without changing a pointer.
            for (uint32_t i = 0; i < 10; ++i)
                rig.inputs[i] = modulation[i].Buffer();
        }
        // In place: the rig holds the buffers.
        void Modulate(uint32_t input, float value)
        {
            std::fill(modulation[input].data.begin(), modulation[input].data.end(), value);
            // The fill has also overwritten the marker, so the marker is written again afterwards.
            modulation[input].data[0] = 1.23456f;
        }
        void Edit() { pair.SetParameter(Envelopes::kEnv2Volume, 0.8f); }
        Envelopes pair;
        PairRig rig;
        std::array<Modulation, 10> modulation{Modulation(0.0f, false), Modulation(0.0f, false),
                                              Modulation(0.0f, false), Modulation(0.0f, false),
                                              Modulation(0.0f, false), Modulation(0.0f, false),
                                              Modulation(0.0f, false), Modulation(0.0f, false),
                                              Modulation(0.0f, false), Modulation(0.0f, false)};
    };
    Voice waited;
    Voice along;
    // Envelope 1's volume (input 1), then envelope 2's sustain (input 8).
    along.Modulate(1, 0.4f);
    along.Modulate(8, 0.3f);
    along.Edit();
    // 500 blocks equal the 100 + 100 + 150 + 150 that the other voice runs, so both have the same
    // age when their notes start.
    ASSERT_TRUE(along.rig.Run(along.pair, 500));
    ASSERT_TRUE(waited.rig.Run(waited.pair, 100));
    waited.Modulate(1, 0.4f);
    ASSERT_TRUE(waited.rig.Run(waited.pair, 100));
    // Env1's volume is still 0, so its gain is half the modulation: 0.5 x 0.4 = 0.2. Reaching it
    // shows that the wait ended when the input came alive.
    EXPECT_EQ(waited.pair.env1Gain.current, 0.2f) << "volume modulated";
    waited.Modulate(8, 0.3f);
    ASSERT_TRUE(waited.rig.Run(waited.pair, 150));
    // The sustain of 0.5 plus the modulation of 0.3.
    EXPECT_EQ(waited.pair.Child<1>().sustainSmoother.current, 0.8f) << "sustain modulated";
    waited.Edit();
    ASSERT_TRUE(waited.rig.Run(waited.pair, 150));
    for (Voice* voice : {&waited, &along})
    {
        // Long since settled, as they would be without rests.
        EXPECT_EQ(voice->pair.Child<1>().sustainSmoother.current, 0.8f);
        EXPECT_EQ(voice->pair.env2Gain.current, 0.8f);
        EXPECT_EQ(voice->pair.env1Gain.current, 0.2f);
        voice->pair.SetParameter(10, 1.0f);
        voice->pair.SetParameter(28, 1.0f);
    }
    for (int block = 0; block < 40; ++block)
    {
        ASSERT_TRUE(waited.rig.Run(waited.pair));
        ASSERT_TRUE(along.rig.Run(along.pair));
        for (int k = 0; k < 2; ++k)
            for (uint32_t i = 0; i < kBlock; ++i)
                ASSERT_EQ(waited.rig.buffers[k][i], along.rig.buffers[k][i])
                    << "output " << k << " block " << block;
        EXPECT_EQ(waited.pair.env2Level, along.pair.env2Level) << block;
    }
}

// A pair whose voice does not sound rests (RestBlock) while it would only
// hold; a write ends the rest, and its next note plays as that of a pair
// that ran every block.
TEST(EnvelopesTest, RestedBlocksLeaveThePairWhereRunningThemWould)
{
    Envelopes rested;
    Envelopes ran;
    PairRig restedRig;
    PairRig ranRig;
    for (Envelopes* pair : {&rested, &ran})
    {
        SetShape(*pair);
        pair->SetSampleRate(kRate, kBlock);
        // A sustain edited a moment ago: its smoother's ramp still counts ticks.
        pair->SetParameterValue(LoudnessEnvelope::kParameterCount + ADSR::kSustain, 0.7f);
    }
    // Until the pair holds: the sustain's smoother settles first.
    int held = 0;
    // heldFrames turns nonzero only when a block was held with no input modulating, which
    // RestBlock requires. Both pairs run equally often so that they stay in step.
    while (held < 2000 && rested.heldFrames == 0)
    {
        ASSERT_TRUE(restedRig.Run(rested));
        ASSERT_TRUE(ranRig.Run(ran));
        ++held;
    }
    ASSERT_NE(rested.heldFrames, 0u);
    ProcessContext context;
    // Uses the rig's own arrays, since RestBlock compares the output pointers and the frame count
    // with those of the held block.
    context.inputs = restedRig.inputs;
    context.inputCount = 10;
    context.outputs = restedRig.outputs;
    context.outputCount = 3;
    context.frameCount = kBlock;
    for (int block = 0; block < 300; ++block)
    {
        // Only counts frames: nothing is rendered and no envelope advances, while the other pair
        // runs the same block in full.
        ASSERT_TRUE(rested.RestBlock(context, Envelopes::InputsModulated(context))) << block;
        ASSERT_TRUE(ranRig.Run(ran));
    }
    // A modulated input must run.
    Modulation live(0.1f);
    restedRig.inputs[8] = live.Buffer();
    // The refusal leaves the count of the 300 rested blocks as it is, so they are still due when
    // the pair next runs.
    EXPECT_FALSE(rested.RestBlock(context, Envelopes::InputsModulated(context)))
        << "a modulated pair must run";
    restedRig.inputs[8] = nullptr;
    // The same edit goes to both pairs, so any difference later can come only from the rest.
    rested.SetParameter(Envelopes::kEnv2Volume, 0.8f);
    ran.SetParameter(Envelopes::kEnv2Volume, 0.8f);
    EXPECT_FALSE(rested.RestBlock(context, Envelopes::InputsModulated(context))) << "an edit must run";
    for (Envelopes* pair : {&rested, &ran})
    {
        pair->SetParameter(10, 1.0f);
        pair->SetParameter(28, 1.0f);
    }
    for (int block = 0; block < 60; ++block)
    {
        // The first run takes the 300 counted blocks in one step before it renders, and must end
        // up where the other pair's 300 separate blocks did.
        ASSERT_TRUE(restedRig.Run(rested));
        ASSERT_TRUE(ranRig.Run(ran));
        for (int k = 0; k < 2; ++k)
            for (uint32_t i = 0; i < kBlock; ++i)
                ASSERT_EQ(restedRig.buffers[k][i], ranRig.buffers[k][i])
                    << "output " << k << " block " << block;
    }
}

TEST(EnvelopesTest, RefusesContextsWithoutItsTwoEnvelopeOutputs)
{
    Envelopes pair;
    pair.SetSampleRate(kRate, kBlock);
    PairRig rig;
    ProcessContext context;
    context.outputs = rig.outputs;
    // One output leaves the second envelope without a buffer, so Process gives up before
    // rendering. The third output is optional and would not cause this.
    context.outputCount = 1;
    context.frameCount = kBlock;
    EXPECT_FALSE(dsp::ProcessSubModule(pair, context));
}

using EnvelopeCloner = dsp::ModuleCloner<Envelopes, 16, 0, 6>;

// The engine's envelope cloner: Gaussian offsets for each envelope's attack,
// decay and release, seeded reproducibly.
EnvelopeCloner MakeVoiceEnvelopes()
{
    // 14 to 16 are the attack, decay and release dispersions of the first envelope, and 32 to 34
    // (18 more) those of the second. Tests index cloner.dispersions in this order.
    EnvelopeCloner::Dispersions seeds = {
        dsp::MakeGaussianDispersion(14, 0.075f), dsp::MakeGaussianDispersion(15, 0.15f),
        dsp::MakeGaussianDispersion(16, 0.15f),  dsp::MakeGaussianDispersion(32, 0.075f),
        dsp::MakeGaussianDispersion(33, 0.15f),  dsp::MakeGaussianDispersion(34, 0.15f)};
    EnvelopeCloner cloner("", std::move(seeds));
    // The six seeds follow the pair's 39 parameters, at 39 to 44. Fixed values make each run draw
    // the same offsets.
    for (uint32_t j = 0; j < 6; ++j)
        cloner.SetParameter(Envelopes::kParameterCount + j, 0.05f + 0.01f * j); // seeds 5 to 10
    for (uint32_t base : {0u, LoudnessEnvelope::kParameterCount})
    {
        cloner.SetParameterValue(base + ADSR::kAttack, 0.01f);
        cloner.SetParameterValue(base + ADSR::kDecay, 0.1f);
        cloner.SetParameterValue(base + ADSR::kSustain, 0.5f);
        cloner.SetParameterValue(base + ADSR::kRelease, 0.05f);
    }
    return cloner;
}

// All sixteen voices' envelope pairs for some blocks.
class VoiceRig
{
public:
    // Sixteen voices of three outputs each; voice k writes to buffers 3k to 3k + 2. As in PairRig,
    // the pointers belong to this object's vectors.
    VoiceRig() : buffers(48, std::vector<float>(kBlock))
    {
        for (uint32_t k = 0; k < 48; ++k)
            outputs[k] = buffers[k].data();
    }

    // Returns void because ASSERT_TRUE needs it. A failure leaves only this function, and the
    // calling test goes on.
    void Run(EnvelopeCloner& cloner, int blocks = 1)
    {
        ProcessContext context;
        context.inputs = inputs.data();
        // Ten inputs for each of sixteen voices, all unconnected.
        context.inputCount = 160;
        context.outputs = outputs.data();
        context.outputCount = 48;
        context.frameCount = kBlock;
        for (int b = 0; b < blocks; ++b)
            ASSERT_TRUE(dsp::ProcessSubModule(cloner, context));
    }

    std::array<float*, 160> inputs{};
    std::array<float*, 48> outputs{};
    std::vector<std::vector<float>> buffers;
};

TEST(VoiceEnvelopesTest, EveryVoiceDispersesItsOwnSegmentTimes)
{
    EnvelopeCloner cloner = MakeVoiceEnvelopes();
    // The pair's 39 parameters and one seed for each of the six dispersions.
    EXPECT_EQ(EnvelopeCloner::kParameterCount, 45u);
    EXPECT_EQ(ParameterName(cloner, 38), "Env_DispersionAmount");
    EXPECT_EQ(ParameterName(cloner, 39), "DispersionSeed1");
    cloner.SetSampleRate(kRate, kBlock);
    VoiceRig rig;

    // Without the amount every voice has the same times.
    rig.Run(cloner);
    for (uint32_t k = 1; k < 16; ++k)
        ASSERT_EQ(cloner.Clone(k).Child<1>().attackIncrement, cloner.Clone(0).Child<1>().attackIncrement);

    cloner.SetParameter(Envelopes::kEnvDispersionAmount, 1.0f);
    rig.Run(cloner);
    std::set<float> attacks;
    for (uint32_t k = 0; k < 16; ++k)
    {
        for (uint32_t e = 0; e < 2; ++e)
        {
            // Child takes its index as a template argument, so the loop variable cannot select it
            // directly.
            LoudnessEnvelope& envelope = e == 0 ? cloner.Clone(k).Child<0>() : cloner.Clone(k).Child<1>();
            // Each envelope has three dispersions, attack, decay and release, so the second
            // envelope's attack is at 3 and its release at 5.
            const auto& attack = *cloner.dispersions[3 * e].disperser;
            const auto& release = *cloner.dispersions[3 * e + 2].disperser;
            EXPECT_FLOAT_EQ(envelope.GetParameterValue(LoudnessEnvelope::kAttackDispersion),
                            attack.values[k]);
            // An offset of 0.1 gives 1.32 x 10 ms = 13.2 ms. The floor of 2 ms takes over at
            // offsets of -0.25 and below.
            const float attackTime = std::max((1.0f + 3.2f * attack.values[k]) * 0.01f, 0.002f);
            const float releaseTime = std::max((1.0f + 2.0f * release.values[k]) * 0.05f, 0.002f);
            EXPECT_NEAR(envelope.attackIncrement, 1.0f / (attackTime * kRate), 1e-7f) << k;
            EXPECT_NEAR(envelope.releaseIncrement, 1.0f / (releaseTime * kRate), 1e-7f) << k;
        }
        attacks.insert(cloner.Clone(k).Child<1>().attackIncrement);
    }
    // Equal increments would merge in the set, so sixteen entries mean that no two voices share an
    // attack time.
    EXPECT_EQ(attacks.size(), 16u);
}

TEST(VoiceEnvelopesTest, AVoiceEndsWhenItsSecondEnvelopeHasFinished)
{
    EnvelopeCloner cloner = MakeVoiceEnvelopes();
    cloner.SetSampleRate(kRate, kBlock);
    VoiceRig rig;
    // Only this voice gets a note. Its neighbour must stay at 0, which shows that a write to one
    // clone does not reach another.
    Envelopes& voice = cloner.Clone(3);
    voice.SetParameter(10, 1.0f);
    voice.SetParameter(28, 1.0f);
    rig.Run(cloner, 150);
    EXPECT_FLOAT_EQ(voice.env2Level, 0.5f);
    EXPECT_EQ(cloner.Clone(2).env2Level, 0.0f);
    // Voice 3 starts at output 9, so its second envelope is output 10, at 0.5 x 0.5.
    EXPECT_FLOAT_EQ(rig.buffers[3 * 3 + 1].back(), 0.25f); // times "Env2_Volume" 0.5

    voice.SetParameter(10, 0.0f);
    voice.SetParameter(28, 0.0f);
    rig.Run(cloner, 1);
    EXPECT_GT(voice.env2Level, 0.0f);
    // Starts at 1 because the first block of the release has already run above.
    int blocks = 1;
    while (voice.env2Level != 0.0f && blocks < 1000)
    {
        rig.Run(cloner);
        ++blocks;
    }
    // 50 ms release (dispersed by nothing: the amount is 0), then idle.
    EXPECT_NEAR(blocks * kBlock, 2400u, 2 * kBlock);
    EXPECT_EQ(voice.GetParameter(28), 0.0f);
    EXPECT_EQ(voice.Child<1>().stage, ADSR::Idle);
}

} // namespace
} // namespace Brenvik::Processor
