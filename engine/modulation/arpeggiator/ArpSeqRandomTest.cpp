/*
 * Checks the arpeggiator's random side: drawing step values, baking or clearing their deviations,
 * seeding, and holding pitches to a scale. The tests set parameters on an ArpRig, run blocks so
 * that the arpeggiator acts on them, and then read back parameters, played notes or internal
 * state. Random triggers go through Pulse, which changes the value and runs the block that answers
 * it. Where the share or the sign of the draws matters, a fixed seed keeps the outcome the same
 * from run to run.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/modulation/arpeggiator/ArpSeq.h"
#include "engine/modulation/arpeggiator/ArpSeqTestRig.h"

namespace Brenvik::engine::testing
{
namespace
{

// Changes a "Generate" or other trigger parameter to a fresh value.
void Pulse(ArpRig& rig, uint32_t index)
{
    // Values up to 0.5 go to 0.9 and larger ones to 0.1, so two pulses in a row never write the
    // same value and each one counts as a change.
    rig.Set(index, rig.arp.GetParameter(index) > 0.5f ? 0.1f : 0.9f);
    rig.Block();
}

TEST(ArpSeqRandom, SpreadShapesTheGeneratedPitchClasses)
{
    ArpRig rig;
    rig.arp.SetRandomSeed(7);
    rig.Block();
    rig.SetValue(Arp::kPitch1, 5.0f);
    rig.Block();
    // Spread 0: only the current class has weight.
    for (int i = 0; i < 20; ++i)
    {
        Pulse(rig, Arp::kGenerate1);
        ASSERT_EQ(rig.Value(Arp::kPitchGen1), 5.0f);
        ASSERT_EQ(rig.Value(Arp::kPitchDev1), 0.0f);
    }

    // Root and fifth: the root keeps its full weight 6, the fifth (6 - 1) x 0.6.
    rig.SetValue(Arp::kPitchScale, 14.0f);
    rig.SetValue(Arp::kPitch1, 0.0f);
    rig.Set(Arp::kSpread, 1.0f);
    rig.Block();
    int fifths = 0;
    for (int i = 0; i < 300; ++i)
    {
        Pulse(rig, Arp::kGenerate1);
        const float generated = rig.Value(Arp::kPitchGen1);
        ASSERT_TRUE(generated == 0.0f || generated == 7.0f) << generated;
        fifths += generated == 7.0f ? 1 : 0;
    }
    // The weights 6 and 3 give the fifth 3 / 9 of the draws, 100 of 300. The standard deviation is
    // about 8, so the tolerance of 30 is wide, yet an even split of 150 would still fail.
    EXPECT_NEAR(fifths, 100, 30);
}

TEST(ArpSeqRandom, DeviationsByRandomizeMode)
{
    ArpRig rig;
    rig.arp.SetRandomSeed(99);
    // Triangular around a step at the top: never above it.
    rig.SetValue(Arp::kRandomizeMode, 1.0f);
    rig.Set(Arp::kVelocity1, 1.0f);
    rig.Block();
    for (int i = 0; i < 50; ++i)
    {
        // The generate triggers are addressed by lane offset: 2 draws the velocity deviation, 3
        // the on/off flag and 5 the slide deviation.
        Pulse(rig, Arp::kGenerate1 + 2);
        ASSERT_LE(rig.Value(Arp::kVelocityDev1), 0.0f);
    }
    // A product of two signed uniforms: both signs, within -1..1.
    rig.SetValue(Arp::kRandomizeMode, 0.0f);
    std::set<bool> signs;
    for (int i = 0; i < 50; ++i)
    {
        Pulse(rig, Arp::kGenerate1 + 5);
        const float deviation = rig.Value(Arp::kSlideDev1);
        ASSERT_LE(std::abs(deviation), 1.0f);
        signs.insert(deviation > 0.0f);
    }
    // A deviation of exactly 0 counts as not positive, so two entries need at least one draw above
    // 0 and one that is not.
    EXPECT_EQ(signs.size(), 2u);
}

TEST(ArpSeqRandom, OnOffFollowsTheCoinWithItsProbability)
{
    ArpRig rig;
    rig.arp.SetRandomSeed(3);
    rig.Block();
    for (int i = 0; i < 30; ++i)
    {
        Pulse(rig, Arp::kGenerate1 + 3);
        ASSERT_EQ(rig.Value(Arp::kOnOff1), 1.0f) << "StepOnOffRandom 0 keeps the stored flag";
    }
    rig.SetValue(Arp::kStepOnOffRandom, 1.0f);
    std::set<float> seen;
    for (int i = 0; i < 30; ++i)
    {
        Pulse(rig, Arp::kGenerate1 + 3);
        // The parameter must agree with the coin itself; a draw that changed one without the other
        // fails here.
        ASSERT_EQ(rig.Value(Arp::kOnOff1) == 1.0f, rig.arp.onOffCoin);
        seen.insert(rig.Value(Arp::kOnOff1));
    }
    EXPECT_EQ(seen.size(), 2u);

    // Switched off by its coin, the step is silent unless it is locked.
    while (rig.Value(Arp::kOnOff1) != 0.0f)
        Pulse(rig, Arp::kGenerate1 + 3);
    // The loop above leaves the flag at 0, which the silent run depends on.
    rig.SetValue(Arp::kArpSeqMode, 1.0f);
    rig.NoteOn(60);
    EXPECT_TRUE(rig.Run(2 * kSixteenthBlocks).empty());
    // For a locked step PlayStep reads storedOnOff and not the drawn flag, so the note comes back
    // without a new draw.
    rig.SetValue(Arp::kColumnLocked1, 1.0f);
    EXPECT_EQ(CountOf(rig.Run(kSixteenthBlocks), true), 1);
    EXPECT_EQ(rig.Value(Arp::kOnOff1), 1.0f);
}

TEST(ArpSeqRandom, ApplyBakesTheDeviatedValuesUnlessTheStepIsLocked)
{
    for (bool locked : {false, true})
    {
        ArpRig rig;
        rig.SetValue(Arp::kColumnLocked1, locked ? 1.0f : 0.0f);
        rig.SetValue(Arp::kOctaveDev1, 0.5f);
        rig.Set(Arp::kRandom1Amount + 1, 1.0f);
        rig.Block();
        // Octave 0 moved half the range up: +1, two octaves, unless locked.
        rig.SetValue(Arp::kArpSeqMode, 1.0f);
        rig.NoteOn(60);
        // PlayStep truncates 2 x 1.0 to two octaves: 60 + 24 = 84. The locked step reads its own
        // octave 0 and stays at 60.
        EXPECT_EQ(rig.PlayedNotes(1), std::vector<int>{locked ? 60 : 84});

        Pulse(rig, Arp::kApply);
        // The unlocked step takes over the deviated octave. The deviations go to 0 in both cases;
        // left in place, they would move the baked value a second time.
        EXPECT_EQ(rig.Value(Arp::kOctave1), locked ? 0.0f : 1.0f);
        EXPECT_EQ(rig.Value(Arp::kOctaveDev1), 0.0f);
        EXPECT_EQ(rig.Value(Arp::kVelocityDev1), 0.0f);
    }
}

TEST(ArpSeqRandom, ClearRandomizeAndClearPitch)
{
    ArpRig rig;
    rig.Set(Arp::kSpread, 1.0f);
    rig.SetValue(Arp::kPitch1, 4.0f);
    rig.Block();
    Pulse(rig, Arp::kRandomize);
    Pulse(rig, Arp::kClearRandomize);
    // The generated pitch falls back to the step's own pitch 4, not to 0. Only the pitch clear
    // further down resets the step pitch too.
    EXPECT_EQ(rig.Value(Arp::kPitchGen1), 4.0f);
    EXPECT_EQ(rig.Value(Arp::kPitchDev1), 0.0f);
    for (uint32_t deviation : {Arp::kOctaveDev1, Arp::kVelocityDev1, Arp::kGateLengthDev1, Arp::kSlideDev1})
        EXPECT_EQ(rig.Value(deviation), 0.0f) << rig.Name(deviation);

    Pulse(rig, Arp::kClearPitch);
    EXPECT_EQ(rig.Value(Arp::kPitch1), 0.0f);
    EXPECT_EQ(rig.Value(Arp::kPitchGen1), 0.0f);
    EXPECT_EQ(rig.Value(Arp::kPitchDev1), 0.0f);
}

TEST(ArpSeqRandom, TheFirstPassAfterAResetDrawsNothing)
{
    ArpRig rig;
    rig.Block();
    rig.Set(Arp::kRandom1Amount, 0.5f);
    rig.arp.Reset(true);
    rig.Set(Arp::kGenerate1, 0.3f);
    // Taken after the reset and the trigger write, so an unchanged state after the block shows
    // that the waiting trigger drew no number.
    const uint32_t state = rig.arp.randomState;
    rig.Block();
    EXPECT_EQ(rig.arp.randomState, state);
    EXPECT_EQ(rig.Value(Arp::kRandom1Amount), 0.0f);
    // The trigger stands at 0.3, so the pulse writes 0.9: now a change after the first pass, which
    // does draw.
    Pulse(rig, Arp::kGenerate1);
    EXPECT_NE(rig.arp.randomState, state);
}

TEST(ArpSeqRandom, SeedHookMakesRandomizationReproducible)
{
    // Set before either rig exists, so that both runs start from the same seed.
    dsp::SetSeedClockHook(FixedSeed);
    std::vector<std::vector<float>> draws;
    for (int run = 0; run < 2; ++run)
    {
        ArpRig rig;
        rig.Set(Arp::kSpread, 1.0f);
        rig.SetValue(Arp::kRandomizeRate, 5.0f);
        rig.Block();
        std::vector<float> values;
        Pulse(rig, Arp::kRandomize);
        rig.SetValue(Arp::kArpSeqMode, 1.0f);
        rig.NoteOn(60);
        // Periodic randomization: every tick draws again.
        for (int tick = 0; tick < 4; ++tick)
        {
            rig.Run(kSixteenthBlocks);
            // Six values are stored per tick, so index 2 is the first tick's velocity deviation
            // and index 8 the second's.
            for (uint32_t index : {Arp::kPitchGen1, Arp::kOctaveDev1, Arp::kVelocityDev1,
                                   Arp::kGateLengthDev1, Arp::kSlideDev1, Arp::kOnOff1})
                values.push_back(rig.Value(index));
        }
        draws.push_back(values);
    }
    // The hook is set through a free function and would outlive this test, so it is taken out
    // before the checks.
    dsp::SetSeedClockHook(nullptr);
    EXPECT_EQ(draws[0], draws[1]);
    // Each tick drew new deviations.
    EXPECT_NE(draws[0][2], draws[0][8]);
}

TEST(ArpSeqRandom, SequencerPitchHeldToTheScale)
{
    struct Case
    {
        float transpose;
        float lock;
        int note;
    };
    // Pitch 6 in the scale of mask 2741 is 5; transposed by 2 it is 8 -> 7.
    const Case cases[] = {{0.0f, 1.0f, 65}, {2.0f, 1.0f, 67}, {2.0f, 0.0f, 68}, {0.0f, 0.0f, 66}};
    // Played notes are 60 plus the pitch. Locked, 6 becomes 5 and gives 65, and 6 + 2 = 8 becomes
    // 7 and gives 67. Unlocked, the pitches pass as they are: 66 and 68.
    for (const Case& c : cases)
    {
        ArpRig rig(false);
        rig.SetValue(Arp::kArpSeqMode, 2.0f);
        rig.SetValue(Arp::kPitchScale, 1.0f);
        rig.Set(Arp::kScaleLock, c.lock);
        rig.Block();
        rig.SetValue(Arp::kPitch1, 6.0f);
        rig.SetValue(Arp::kPitchScaleTranspose, c.transpose);
        rig.NoteOn(60);
        EXPECT_EQ(rig.PlayedNotes(1), std::vector<int>{c.note}) << c.transpose << " " << c.lock;
    }
}

TEST(ArpSeqRandom, ScaleChoiceAndWeights)
{
    ArpRig rig;
    rig.SetValue(Arp::kPitchScale, 1.0f);
    rig.Block();
    // The first cumulative entry is the root's share of the total weight, here 3 of 11.
    EXPECT_FLOAT_EQ(rig.arp.scaleMap.cumulative[0], 3.0f / 11);

    // A user scale of the same degrees is weighted by the current weights.
    rig.SetValue(Arp::kPitchScale, 26.0f);
    rig.SetValue(Arp::kUserScale, 2741.0f);
    rig.Block();
    EXPECT_FLOAT_EQ(rig.arp.scaleMap.cumulative[0], 6.0f / 24);
    rig.SetValue(Arp::kUserScaleWeight1, 3.0f);
    rig.Block();
    // Lowering the root's weight from 6 to 3 also lowers the total from 24 to 21, so the share is
    // 3 / 21 and not 3 / 24.
    EXPECT_FLOAT_EQ(rig.arp.scaleMap.cumulative[0], 3.0f / 21);

    // A scale change under the lock rewrites the step pitch to the scale.
    rig.SetValue(Arp::kPitchScale, 0.0f);
    rig.SetValue(Arp::kPitch1, 6.0f);
    rig.Block();
    rig.SetValue(Arp::kPitchScale, 1.0f);
    // Scale and lock change in the same block, and the stored pitch 6 must already be 5 after it.
    rig.Set(Arp::kScaleLock, 1.0f);
    rig.Block();
    EXPECT_EQ(rig.Value(Arp::kPitch1), 5.0f);
    EXPECT_EQ(rig.Value(Arp::kPitchGen1), 5.0f);
}

TEST(ArpSeqRandom, LoadedSequenceKeepsItsGeneratedPitch)
{
    ArpRig rig;
    rig.Block();
    rig.SetValue(Arp::kSequenceLoading, 1.0f);
    rig.Block();
    rig.SetValue(Arp::kPitch1, 4.0f);
    rig.SetValue(Arp::kPitchGen1, 7.0f);
    rig.Block();
    rig.SetValue(Arp::kSequenceLoading, 0.0f);
    rig.Block();
    // Step pitch 4 and generated pitch 7 differ on purpose: if the end of the load reset the
    // generated pitch, it would read 4.
    EXPECT_EQ(rig.arp.stepPitch, 4.0f);
    EXPECT_EQ(rig.arp.generatedPitch, 7.0f);
    EXPECT_EQ(rig.Value(Arp::kPitchGen1), 7.0f);

    // Outside a load a new step pitch resets the generated one.
    rig.Block();
    rig.SetValue(Arp::kPitch1, 2.0f);
    rig.Block();
    EXPECT_EQ(rig.Value(Arp::kPitchGen1), 2.0f);
}

} // namespace
} // namespace Brenvik::engine::testing
