/*
 * Checks the LFO by rendering whole blocks through LFORig and comparing recorded samples with
 * values worked out by hand. Each test builds an LFO with a fixed seed, sets its parameters, hands
 * it to a rig and runs enough blocks to cover the cycles it looks at. At 48000 Hz a rate of 1 Hz
 * makes a quarter cycle 12000 samples, which is where most of the sample indexes come from. The
 * seed test alone needs no rig.
 */
#include "engine/modulation/LFO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/framework/SeedClock.h"
#include "engine/modulation/LFOTestRig.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::LFORig;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// SetParameterValue takes real units, so the rate is in hertz and the waveform is the enum's
// number; SetParameter, used elsewhere in these tests, takes the normalized 0 to 1 value.
void Configure(LFO& lfo, int32_t waveform, float hertz)
{
    lfo.SetParameterValue(IGenerator::kRateUnSynced, hertz);
    lfo.SetParameterValue(LFO::kWaveform, static_cast<float>(waveform));
}

TEST(LFOTest, DeclaresTwentyFiveParametersWithItsDefaults)
{
    LFO lfo("Vibrato", 1);
    ASSERT_EQ(lfo.params.size(), 25u);
    char text[64] = {};
    NameBuffer name{sizeof(text), text};
    // Asks for the last entry of LFO::Param, so a record left out before it would show up as a
    // wrong name.
    lfo.GetParameterName(LFO::kCurrentValueLFeedback, name);
    EXPECT_STREQ(text, "Vibrato_CurrentValueLFeedback");
    EXPECT_EQ(lfo.GetParameterValue(IGenerator::kMode), 2.0f) << "song-locked free running";
    EXPECT_EQ(lfo.GetParameterValue(LFO::kAmp), 1.0f);
    EXPECT_EQ(lfo.GetParameterValue(LFO::kCurrentValueLFeedback), -1.0f);
    EXPECT_EQ(lfo.rateInputMode, IGenerator::kRateInputPerBlock);
}

TEST(LFOTest, TwoHertzSineRepeatsEvery24000Samples)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSine, 2.0f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Run(48000 / kBlock);
    const auto& out = rig.recorded[0];
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[6000], 1.0f, 1e-4f);
    EXPECT_NEAR(out[18000], -1.0f, 1e-4f);
    // The stride of 997 does not divide the cycle, so the comparison visits unrelated phases
    // instead of the same few points.
    for (size_t i = 0; i < 24000; i += 997)
        EXPECT_NEAR(out[i + 24000], out[i], 1e-4f) << i;
}

TEST(LFOTest, WaveformsAtQuarterCycles)
{
    struct Case
    {
        int32_t waveform;
        float values[4]; // at phases 0, 0.25, 0.5, 0.75
    };
    const Case cases[] = {
        {LFO::kSine, {0.0f, 1.0f, 0.0f, -1.0f}},    {LFO::kTriangle, {0.0f, 1.0f, 0.0f, -1.0f}},
        {LFO::kSawDown, {1.0f, 0.5f, 0.0f, -0.5f}}, {LFO::kSawUp, {-1.0f, -0.5f, 0.0f, 0.5f}},
        {LFO::kSquare, {1.0f, 1.0f, -1.0f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        LFO lfo("L", 1);
        Configure(lfo, c.waveform, 1.0f);
        LFORig rig(lfo, kRate, kBlock);
        rig.Run(48000 / kBlock);
        // Reads one sample past each quarter, clear of the jumps in the sawtooth and square, where
        // rounding could pick either side. The extra sample moves the sine by about 0.00013 at
        // most, well inside the tolerance.
        for (int q = 0; q < 4; ++q)
            EXPECT_NEAR(rig.recorded[0][q * 12000 + 1], c.values[q], 1e-3f) << c.waveform << " quarter " << q;
        if (c.waveform == LFO::kTriangle)
        {
            EXPECT_GT(rig.recorded[0][100], 0.0f) << "the triangle rises from 0";
        }
    }
}

TEST(LFOTest, StereoSpreadOf180GivesTheNegatedSignal)
{
    // Only shapes whose second half cycle is the first one negated can pass. A falling sawtooth
    // goes from 1 at phase 0 to 0 at phase 0.5, so it is left out.
    for (const int32_t waveform : {LFO::kSine, LFO::kTriangle, LFO::kSquare})
    {
        LFO lfo("L", 1);
        Configure(lfo, waveform, 3.0f);
        lfo.SetParameter(LFO::kStereo, 1.0f);
        lfo.SetParameterValue(LFO::kStereoSpread, 180.0f);
        LFORig rig(lfo, kRate, kBlock);
        rig.Run(400);
        for (size_t i = 0; i < rig.recorded[0].size(); i += 113)
            EXPECT_NEAR(rig.recorded[1][i], -rig.recorded[0][i], 1e-4f) << waveform << " at " << i;
    }
}

TEST(LFOTest, MonoLeavesTheSecondChannelAlone)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSine, 3.0f);
    LFORig rig(lfo, kRate, kBlock);
    // The rig copies its output buffers after every block whether or not they were written, so a 7
    // that survives in the recording proves the channel was not touched.
    std::fill(rig.outputs[1].begin(), rig.outputs[1].end(), 7.0f);
    rig.Run(10);
    EXPECT_TRUE(
        std::all_of(rig.recorded[1].begin(), rig.recorded[1].end(), [](float v) { return v == 7.0f; }));
}

TEST(LFOTest, UnipolarWithHalfAmpSpansZeroToHalf)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSine, 2.0f);
    lfo.SetParameter(LFO::kUnipolar, 1.0f);
    lfo.SetParameter(LFO::kAmp, 0.5f);
    LFORig rig(lfo, kRate, kBlock);
    // Half a second at 2 Hz is one full cycle, so both the lowest and the highest value occur.
    rig.Run(24000 / kBlock);
    const auto [low, high] = std::minmax_element(rig.recorded[0].begin(), rig.recorded[0].end());
    EXPECT_NEAR(*low, 0.0f, 1e-5f);
    EXPECT_NEAR(*high, 0.5f, 1e-5f);
}

TEST(LFOTest, AmpInputScalesTheOutputForTheBlock)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSquare, 1.0f);
    lfo.SetParameter(LFO::kAmp, 0.5f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Modulate(1, 0.25f);
    rig.Run(1);
    // The square starts at 1, so the sample shows the gain itself: 0.5 from the parameter plus
    // 0.25 from the input.
    EXPECT_FLOAT_EQ(rig.recorded[0][0], 0.75f);
}

TEST(LFOTest, FadeInEndsExactlyAtFullGain)
{
    struct Case
    {
        uint32_t block;
        bool controlRate;
        size_t settledBy;
    };
    // A fade of 0.001 s lasts 48 samples. Blocks of 44 end it 4 steps into the second block, where
    // the position passes 1 and has to be clamped; blocks of 48 end it on the block's edge. With
    // one step per block each step covers 44/48 of the fade, so the positions are 0, 0.92 and
    // 1.83, and step 2 is the first at full gain.
    for (const Case c : {Case{44, false, 48}, Case{48, false, 48}, Case{44, true, 2}})
    {
        LFO lfo("L", 1);
        Configure(lfo, LFO::kSquare, 0.5f);
        lfo.SetParameterValue(LFO::kFade, 0.001f);
        lfo.SetParameter(IGenerator::kControlRate, c.controlRate ? 1.0f : 0.0f);
        LFORig rig(lfo, kRate, c.block);
        rig.Run(4);
        const auto& out = rig.recorded[0];
        EXPECT_LT(out[0], 0.01f) << "the fade starts from silence";
        EXPECT_NEAR(out[c.settledBy], 1.0f, 1e-4f) << c.block << " " << c.controlRate;
        EXPECT_NEAR(out.back(), 1.0f, 1e-4f);
        EXPECT_GE(lfo.fadeLevel, 1.0f);
    }
}

TEST(LFOTest, SmoothingFollowsAJumpWithinTheSmoothingTime)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSquare, 1.0f);
    lfo.SetParameterValue(LFO::kSmooth, 0.01f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Run(30000 / kBlock);
    const auto& out = rig.recorded[0];
    // The square falls at sample 24000; five time constants later it is
    // within e^-5 of the distance.
    EXPECT_NEAR(out[23999], 1.0f, 1e-3f);
    // The smoother already moves at sample 24000, so sample 24479 is its 480th step, which is 0.01
    // s. The expected value is about -0.9865.
    EXPECT_NEAR(out[24000 + 479], -1.0f + 2.0f * std::exp(-5.0f), 2e-3f);
}

TEST(LFOTest, SampleAndHoldDrawsAtEachCycleStart)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSampleAndHold, 4.0f);
    lfo.SetParameter(LFO::kStereo, 1.0f);
    lfo.SetParameterValue(LFO::kSnHStereoMode, 1.0f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Run(48000 / kBlock);
    const auto& left = rig.recorded[0];
    std::vector<float> held;
    for (size_t cycle = 0; cycle < 4; ++cycle)
    {
        const size_t start = cycle * 12000;
        // Exact equality is right here, since a held value is kept and not worked out again.
        EXPECT_EQ(left[start], left[start + 11999]) << "held through the cycle";
        EXPECT_EQ(rig.recorded[1][start + 5], -left[start + 5]) << "stereo mode 1 inverts";
        held.push_back(left[start]);
    }
    EXPECT_NE(held[0], held[1]);
    EXPECT_NE(held[1], held[2]);
    EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](float v) { return v >= -1.0f && v <= 1.0f; }));
}

TEST(LFOTest, SampleAndHoldWithHalfCycleSpreadTakesThePreviousLeftValue)
{
    // One step per block, as the modulation manager runs its LFOs: 250 steps
    // per cycle.
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSampleAndHold, 4.0f);
    lfo.SetParameter(IGenerator::kControlRate, 1.0f);
    lfo.SetParameter(LFO::kStereo, 1.0f);
    lfo.SetParameterValue(LFO::kStereoSpread, 180.0f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Run(1000);
    const auto& left = rig.recorded[0];
    const auto& right = rig.recorded[1];
    for (size_t cycle = 1; cycle < 4; ++cycle)
    {
        EXPECT_NE(left[cycle * 250], left[(cycle - 1) * 250]);
        // The right channel takes a cycle's value half a cycle late, at step 125, and keeps it
        // past the left channel's next draw at step 250. At step 251 it therefore still has what
        // the left one held at step 1.
        EXPECT_EQ(right[cycle * 250 + 1], left[(cycle - 1) * 250 + 1]) << cycle;
    }
}

TEST(LFOTest, SeedZeroDrawsFromTheClockAndTheHookMakesItRepeatable)
{
    const auto firstDraws = [](uint32_t seed)
    {
        LFO lfo("L", seed);
        return std::vector<float>{lfo.NextRandom(), lfo.NextRandom(), lfo.NextRandom()};
    };
    EXPECT_NE(firstDraws(0), firstDraws(0));
    EXPECT_EQ(firstDraws(5), firstDraws(5));
    // The hook answers 5 for every clock, so seed 0 must now draw the same numbers as seed 5.
    SetSeedClockHook([](SeedClock) { return 5u; });
    EXPECT_EQ(firstDraws(0), firstDraws(5));
    // The hook is shared by the whole program; left in place, it would fix the seeds of later
    // tests too.
    SetSeedClockHook(nullptr);
}

TEST(LFOTest, PhaseInputShiftsTheWaveAndFeedbackReportsIt)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSawUp, 1.0f);
    LFORig rig(lfo, kRate, kBlock);
    // +0.25 on the normalized start phase of 0 to 360 degrees: a quarter cycle.
    rig.Modulate(2, 0.25f);
    rig.Run(1);
    // A rising sawtooth is 2 * 0.25 - 1 = -0.5 at a quarter cycle.
    EXPECT_NEAR(rig.recorded[0][0], -0.5f, 1e-5f);
    EXPECT_NEAR(lfo.GetParameterValue(LFO::kCurrentPhaseFeedback), 0.25f, 1e-6f);
    EXPECT_NEAR(lfo.GetParameterValue(LFO::kCurrentValueLFeedback), -0.5f, 1e-5f);
    EXPECT_EQ(lfo.paramChanged[LFO::kCurrentValueLFeedback], 0) << "display values raise no flag";
}

TEST(LFOTest, SmoothingLinkedToTheRateScalesWithTheCycle)
{
    LFO lfo("L", 1);
    Configure(lfo, LFO::kSquare, 2.0f);
    lfo.SetParameterValue(LFO::kSmooth, 0.1f);
    lfo.SetParameterValue(LFO::kSmoothRateLinked, 1.0f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Run(1);
    EXPECT_TRUE(lfo.smoothOn);
    // Linked, the time counts in cycles: 0.1 of a cycle at 2 Hz is 0.05 s.
    EXPECT_NEAR(lfo.smoothers[0].smoothingTime, 0.1 / 2.0, 1e-8);
}

} // namespace
} // namespace Brenvik::dsp
