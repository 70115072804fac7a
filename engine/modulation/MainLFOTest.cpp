/*
 * Checks the LFO through a rig that runs it block by block and appends each channel's output to a
 * recording. Expected values come from the waveform formulas, at sample positions worked out from
 * the frequency. A second is 48000 samples, or 1000 blocks, so in the tests with one step per
 * block a recorded index counts blocks and not samples. Each test builds its own LFO and sets its
 * parameters before the rig first runs, since the recording starts with the first block.
 */
#include "engine/modulation/MainLFO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/modulation/LFOTestRig.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::IGenerator;
using dsp::testing::LFORig;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// One cycle per second without smoothing, unless a test asks for it.
void ConfigureMainLfo(LFO& lfo, int32_t waveform, float hertz = 1.0f)
{
    lfo.SetParameterValue(IGenerator::kRateUnSynced, hertz);
    lfo.SetParameterValue(LFO::kWaveform, static_cast<float>(waveform));
    lfo.SetParameterValue(LFO::kSmooth, 0.0f);
}

TEST(MainLFOTest, DeclaresTwentyOneParametersWithItsDefaults)
{
    // A fixed seed, because seed 0 would draw from the clock and make the random shapes differ
    // between runs.
    LFO lfo("LFO", 1);
    ASSERT_EQ(lfo.params.size(), 21u);
    char text[64] = {};
    dsp::NameBuffer name{sizeof(text), text};
    lfo.GetParameterName(LFO::kSnHRatio, name);
    EXPECT_STREQ(text, "LFO_SnHRatio");
    EXPECT_EQ(lfo.GetParameterValue(IGenerator::kMode), 1.0f) << "restarted by the gate";
    EXPECT_FLOAT_EQ(lfo.GetParameterValue(LFO::kSmooth), 0.0002f);
    EXPECT_EQ(lfo.GetParameterValue(LFO::kStereoSpread), 180.0f);
    EXPECT_FLOAT_EQ(lfo.GetParameterValue(LFO::kSnHRatio), 1.0f);
    EXPECT_EQ(lfo.GetParameterValue(LFO::kAmp), 1.0f);
}

TEST(MainLFOTest, ShapesAtTheirKeyPhases)
{
    struct Case
    {
        int32_t waveform;
        size_t sample;
        float value;
        float tolerance;
    };
    // At 1 Hz the sample index is the phase times 48000: 12000 is a quarter of the cycle, 24000
    // the half and 47999 the last step before the wrap. The skewed sine gives about 0.993 at the
    // quarter, within its tolerance of 0.02.
    const Case cases[] = {
        // Skewed sine: zero at the start, peak a little past 1 before a quarter.
        {LFO::kSkewedSine, 0, 0.0f, 1e-5f},
        {LFO::kSkewedSine, 12000, 0.98f, 0.02f},
        {LFO::kSineTriangle, 12000, 1.0f, 1e-3f},
        {LFO::kSineTriangle, 36000, -1.0f, 1e-3f},
        // Rounded saw: from 1 falling to -1.
        {LFO::kRoundedSaw, 0, 1.0f, 1e-5f},
        {LFO::kRoundedSaw, 24000, 0.0f, 1e-3f},
        {LFO::kRoundedSaw, 47999, -1.0f, 1e-3f},
        // Logarithmic ramp from -1 to exactly 1.
        {LFO::kLogRamp, 0, -1.0f, 1e-6f},
        {LFO::kLogRamp, 47999, 1.0f, 1e-3f},
        // Drooping square: about 1.12 at each half's start, 1 at its end.
        {LFO::kDroopSquare, 0, 1.1217f, 1e-3f},
        {LFO::kDroopSquare, 23999, 1.0f, 1e-3f},
        {LFO::kDroopSquare, 24001, -1.1217f, 1e-3f},
        {LFO::kDroopSquare, 47999, -1.0f, 1e-3f},
    };
    for (const Case& c : cases)
    {
        LFO lfo("LFO", 1);
        ConfigureMainLfo(lfo, c.waveform);
        LFORig rig(lfo, kRate, kBlock);
        rig.Run(48000 / kBlock);
        EXPECT_NEAR(rig.recorded[0][c.sample], c.value, c.tolerance)
            << "waveform " << c.waveform << " sample " << c.sample;
    }
}

TEST(MainLFOTest, RangesStayWithinTheShapesBounds)
{
    // The loop stops before the drooping square, whose plateaus start at about 1.12 and would
    // break the bound. The tolerance leaves room for the skewed sine's peak of about 1.004.
    for (int32_t waveform = LFO::kSkewedSine; waveform <= LFO::kLogRamp; ++waveform)
    {
        LFO lfo("LFO", 1);
        ConfigureMainLfo(lfo, waveform);
        LFORig rig(lfo, kRate, kBlock);
        rig.Run(48000 / kBlock);
        const auto [low, high] = std::minmax_element(rig.recorded[0].begin(), rig.recorded[0].end());
        EXPECT_NEAR(*low, -1.0f, 0.02f) << waveform;
        EXPECT_NEAR(*high, 1.0f, 0.02f) << waveform;
    }
}

TEST(MainLFOTest, SpreadOf180PutsTheSecondChannelHalfACycleBehind)
{
    for (int32_t waveform = LFO::kSkewedSine; waveform <= LFO::kDroopSquare; ++waveform)
    {
        LFO lfo("LFO", 1);
        ConfigureMainLfo(lfo, waveform, 2.0f);
        lfo.SetParameter(LFO::kStereo, 1.0f);
        LFORig rig(lfo, kRate, kBlock);
        rig.Run(48000 / kBlock);
        // At 2 Hz a cycle is 24000 samples, so half a cycle is 12000. Starting there keeps i -
        // 12000 from going below zero.
        for (size_t i = 12000; i < 36000; i += 1009)
            EXPECT_NEAR(rig.recorded[1][i], rig.recorded[0][i - 12000], 1e-4f) << waveform << " at " << i;
    }
}

TEST(MainLFOTest, GlideWithRatioOneTakesAWholeCycleAndZeroJumps)
{
    struct Case
    {
        float ratio;
        bool jumps;
    };
    for (const Case c : {Case{1.0f, false}, Case{0.0f, true}})
    {
        LFO lfo("LFO", 1);
        ConfigureMainLfo(lfo, LFO::kGlide, 4.0f);
        lfo.SetParameterValue(LFO::kSnHRatio, c.ratio);
        LFORig rig(lfo, kRate, kBlock);
        rig.Run(48000 / kBlock);
        const auto& out = rig.recorded[0];
        // At a cycle start the output leaves its old value for the new target.
        const float target = lfo.glideTarget;
        // At 4 Hz a cycle is 12000 samples, so the last of the four cycles starts at 36000 and
        // glideTarget still holds the value drawn there.
        const size_t lastStart = 36000;
        if (c.jumps)
        {
            // With a ratio of 0 the target is reached in the step that draws it, so the first and
            // last values of the cycle are equal.
            EXPECT_EQ(out[lastStart], out[47999]) << "held like a plain sample and hold";
            EXPECT_FLOAT_EQ(out[47999], target);
        }
        else
        {
            const float from = out[lastStart - 1];
            // One cycle is five time constants: after half of it 1 - e^-2.5 of the way.
            const float halfWay = (out[lastStart + 6000] - from) / (target - from);
            EXPECT_NEAR(halfWay, 1.0f - std::exp(-2.5f), 0.01f);
            // After the whole cycle e^-5, about 0.7 percent of the distance, is left, which fits
            // the 1 percent allowed.
            EXPECT_NEAR(out[47999], target, 0.01f * std::abs(target - from) + 1e-4f);
        }
    }
}

TEST(MainLFOTest, SampleAndHoldStereoAtHalfCycleOffset)
{
    // Spread 180 degrees gives s' = 0.5: one channel takes the other's value
    // half a cycle after it was drawn. At one step per block the low spread
    // puts the drawn values on output 1.
    LFO lfo("LFO", 1);
    ConfigureMainLfo(lfo, LFO::kSampleAndHold, 4.0f);
    // One value per block makes a cycle at 4 Hz 250 recorded values long, and half a cycle 125.
    lfo.SetParameter(IGenerator::kControlRate, 1.0f);
    lfo.SetParameter(LFO::kStereo, 1.0f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Run(1000);
    const auto& delayed = rig.recorded[0];
    const auto& drawn = rig.recorded[1];
    for (size_t cycle = 1; cycle < 4; ++cycle)
    {
        const size_t start = cycle * 250;
        EXPECT_NE(drawn[start], drawn[start - 1]) << "a new value at the cycle start, cycle " << cycle;
        // Ten steps into a cycle the delayed channel still holds the value of the cycle before. At
        // step 130, past the half at 125, it has taken the value drawn at this cycle's start.
        EXPECT_EQ(delayed[start + 10], drawn[start - 10]) << cycle;
        EXPECT_EQ(delayed[start + 130], drawn[start + 10]) << cycle;
    }

    // At 360 degrees both channels draw together.
    lfo.SetParameterValue(LFO::kStereoSpread, 360.0f);
    // The recording grows, so these 500 blocks land at indices 1000 to 1499.
    rig.Run(500);
    for (size_t i = 1000; i < 1500; i += 50)
        EXPECT_EQ(rig.recorded[0][i], rig.recorded[1][i]) << i;
}

TEST(MainLFOTest, LowSpreadSwapsTheFirstValuesOfTheSampleAndHold)
{
    LFO lfo("LFO", 1);
    ConfigureMainLfo(lfo, LFO::kSampleAndHold, 4.0f);
    lfo.SetParameter(IGenerator::kControlRate, 1.0f);
    lfo.SetParameter(LFO::kStereo, 1.0f);
    // 200 degrees is (200 - 180) / 360 = 0.056 of the range, below the 0.5 under which the first
    // values are swapped. The swap touches only the outputs, so snhValue keeps the unswapped order
    // to compare with.
    lfo.SetParameterValue(LFO::kStereoSpread, 200.0f);
    LFORig unswapped(lfo, kRate, kBlock);
    unswapped.Run(1);
    const float left = lfo.snhValue[0];
    const float right = lfo.snhValue[1];
    EXPECT_EQ(unswapped.recorded[0][0], right);
    EXPECT_EQ(unswapped.recorded[1][0], left);
}

TEST(MainLFOTest, SelectingSampleAndHoldRestartsAndTheSquareIsNeverSmoothed)
{
    LFO lfo("LFO", 1);
    ConfigureMainLfo(lfo, LFO::kSkewedSine);
    lfo.SetParameterValue(LFO::kSmooth, 0.05f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Run(100);
    lfo.SetParameterValue(LFO::kWaveform, static_cast<float>(LFO::kDroopSquare));
    rig.Run(1000);
    EXPECT_TRUE(lfo.smoothOn) << "selecting the square leaves the smoothing as it was";
    EXPECT_NEAR(lfo.smoothers[0].smoothingTime, 0.05, 1e-8);
    const auto& out = rig.recorded[0];
    // The phase ran on from sample 0: the square falls at sample 24000.
    EXPECT_GT(out[23999], 0.99f);
    // With 0.05 s of smoothing the output could not cross from above 0.99 to below -0.99 in a
    // single step.
    EXPECT_LT(out[24000], -0.99f) << "the square jumps";

    lfo.SetParameterValue(LFO::kWaveform, static_cast<float>(LFO::kSampleAndHold));
    rig.Run(1);
    EXPECT_EQ(lfo.phaseBuffer[0], 0.0f) << "a restart puts the phase back on its start";
}

TEST(MainLFOTest, KeyRetriggerRestartsThePhase)
{
    LFO lfo("LFO", 1);
    ConfigureMainLfo(lfo, LFO::kRoundedSaw);
    LFORig rig(lfo, kRate, kBlock);
    // After 300 blocks the phase is near 0.3, where the saw is about 0.57, so a first value of 1
    // can only come from the restart.
    rig.Run(300);
    lfo.ResetState();
    rig.recorded[0].clear();
    rig.Run(1);
    EXPECT_NEAR(rig.recorded[0][0], 1.0f, 1e-5f);
}

TEST(MainLFOTest, FadeInAndAmpInput)
{
    LFO plain("LFO", 1);
    // At 0.5 Hz the square's first fall is a full second away, so the 960 samples of this test
    // stay on one plateau and the two recordings differ only by fade and amplitude.
    ConfigureMainLfo(plain, LFO::kDroopSquare, 0.5f);
    LFORig reference(plain, kRate, kBlock);
    reference.Run(20);

    LFO lfo("LFO", 1);
    ConfigureMainLfo(lfo, LFO::kDroopSquare, 0.5f);
    lfo.SetParameterValue(LFO::kFade, 0.01f);
    lfo.SetParameter(LFO::kAmp, 0.5f);
    LFORig rig(lfo, kRate, kBlock);
    rig.Modulate(1, 0.25f);
    rig.Run(20);
    const auto& out = rig.recorded[0];
    EXPECT_LT(out[0], 0.01f);
    // Sample 240 is halfway through the 480 samples of the fade, so the output must still be below
    // its final scale of 0.75.
    EXPECT_LT(out[240], 0.75f * reference.recorded[0][240]) << "still fading in";
    // Past the 10 ms fade only the amplitude of 0.5 + 0.25 remains.
    EXPECT_NEAR(out[900], 0.75f * reference.recorded[0][900], 1e-4f);
}

} // namespace
} // namespace Brenvik::Processor
