/*
 * Tests the reverb through its public interface, mostly by rendering seeded noise, an impulse or
 * silence through an EffectRig with the module's 11 inputs and 2 outputs. Expected values come
 * from the mixing formula, from a second render with other settings, or from the parameter
 * defaults. Setting the sample rate comes before rendering, since it sizes the buffers that
 * Process works in.
 */
#include "engine/fx/reverb/Reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::EffectRig;
using testing::ParameterName;
using testing::UniformNoise;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// The fixed seeds let a test rebuild the same left channel with UniformNoise(length, 0.5f, 1) and
// compare against it. Different seeds keep the two sides distinct.
std::vector<std::vector<float>> RenderStereo(Reverb& reverb, EffectRig& rig, size_t length)
{
    const auto left = UniformNoise(length, 0.5f, 1);
    const auto right = UniformNoise(length, 0.5f, 2);
    return rig.Render(reverb, left, &right);
}

TEST(ReverbTest, IndexLayoutPutsTheCoreFirst)
{
    Reverb reverb;
    // 13 core parameters at 0 to 12, then the reverb's own five at 13 to 17. Index 18 is one past
    // the end and yields an empty name.
    EXPECT_EQ(reverb.GetParameterCount(), 18u);
    EXPECT_EQ(ParameterName(reverb, 0), "Dattorro_Predelay");
    EXPECT_EQ(ParameterName(reverb, 10), "Dattorro_E_Size");
    EXPECT_EQ(ParameterName(reverb, 12), "Dattorro_Freeze");
    EXPECT_EQ(ParameterName(reverb, 13), "Dattorro_LPBandWith") << "the core's InterpType has no index here";
    EXPECT_EQ(ParameterName(reverb, 17), "Dattorro_MSMix");
    EXPECT_EQ(ParameterName(reverb, 18), "");

    // Defaults: about 30 Hz to 20 kHz, equal-power mix, full width, 0 dB.
    EXPECT_NEAR(reverb.extraParams[0].GetValue(), 19900.0f, 100.0f);
    EXPECT_NEAR(reverb.extraParams[1].GetValue(), 30.0f, 0.1f);
    EXPECT_FLOAT_EQ(reverb.GetParameter(Reverb::kWet), 0.5f);
    EXPECT_EQ(reverb.extraParams[3].GetValue(), 0.0f);
    EXPECT_EQ(reverb.extraParams[4].GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(reverb.Core().GetParameterValue(DattorroCore::kDecay), 0.4625f);
}

TEST(ReverbTest, MixIsAnEqualPowerCrossfadeOfTheDryInputAndTheScaledTail)
{
    struct Case
    {
        float wet;
        float msMix;
    };
    // The parameters are set before the first block, so the smoothers have to start on them. A
    // ramp at the start would break the comparisons from sample 0.
    auto render = [](Case c)
    {
        Reverb reverb;
        reverb.SetParameter(Reverb::kWet, c.wet);
        reverb.SetParameterValue(Reverb::kMSMix, c.msMix);
        reverb.SetSampleRate(kRate, kBlock);
        EffectRig rig(11, 2, kBlock);
        return RenderStereo(reverb, rig, 9600);
    };
    const auto left = UniformNoise(9600, 0.5f, 1);
    const auto dry = render({0.0f, 0.5f});
    // Exact equality is possible because angle 0 gives a cosine of exactly 1 and a sine of exactly
    // 0, and 0 dB gives a gain of 1.
    EXPECT_EQ(dry[0], left) << "the dry path is the unfiltered input";

    const auto wet = render({1.0f, 0.5f});
    // The core gets the same input at every mix setting, so the fully wet render supplies the
    // scaled tail. At pi/4 sine and cosine are both 0.7071, which gives the factor for the sum.
    const auto half = render({0.5f, 0.5f});
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR(half[0][i], 0.70710677f * (left[i] + wet[0][i]), 1e-5f) << i;

    // Zero width sends the sum of the core's outputs to both sides (the dry
    // input still leaks in at cos(pi/2) in single precision, -147 dB).
    const auto narrow = render({1.0f, 0.0f});
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR(narrow[0][i], narrow[1][i], 1e-7f) << i;
    // At full width nothing is cross-fed, so the two sides must differ.
    EXPECT_NE(wet[0], wet[1]);
}

TEST(ReverbTest, OutputGainReachesItsLevelWithinAFewBlocks)
{
    Reverb reverb;
    reverb.SetParameter(Reverb::kWet, 0.0f);
    reverb.SetSampleRate(kRate, kBlock);
    EffectRig rig(11, 2, kBlock);
    // -20 dB is a factor of 10^(-20/20) = 0.1. With the mix fully dry, the output is just the
    // input times the gain.
    reverb.SetParameterValue(Reverb::kOutputGain, -20.0f);
    const auto in = UniformNoise(10 * kBlock, 0.5f, 1);
    const auto out = rig.Render(reverb, in, &in);
    EXPECT_NEAR(reverb.Gain(), 0.1f, 1e-3f);
    // The first five blocks are left out because the gain may still be moving there.
    for (size_t i = 5 * kBlock; i < in.size(); ++i)
        ASSERT_NEAR(out[1][i], 0.1f * in[i], 1e-4f) << i;

    // The tolerance is tighter than after the render: OnReset computes the gain from the parameter
    // itself, not from a smoothed value.
    reverb.Reset(false);
    EXPECT_NEAR(reverb.Gain(), 0.1f, 1e-6f) << "a reset snaps the gain";
}

TEST(ReverbTest, ModulatedBandEdgeIsRecomputedOnceMoreAfterItStops)
{
    Reverb reverb;
    reverb.SetSampleRate(kRate, kBlock);
    EffectRig rig(11, 2, kBlock);
    // Each render lasts one block, so the frequency read afterwards belongs to exactly that block.
    RenderStereo(reverb, rig, kBlock);
    const float plain = reverb.LowPassFrequency();
    EXPECT_NEAR(plain, 19900.0f, 100.0f);

    rig.SetModulation(3, -0.5f);
    RenderStereo(reverb, rig, kBlock);
    const float modulated = reverb.LowPassFrequency();
    EXPECT_LT(modulated, 2000.0f);

    // Now the input is inactive and no parameter has changed, so only the flag kept from the
    // previous block triggers the recomputation. Without it the modulated edge would stay in
    // force.
    rig.SetActive(3, false);
    RenderStereo(reverb, rig, kBlock);
    EXPECT_EQ(reverb.LowPassFrequency(), plain);
}

TEST(ReverbTest, RunsAtLowAndUnknownRates)
{
    // At 32 kHz the top band edge lies past the Nyquist frequency; at rate 0
    // everything runs at the core's reference rate.
    for (float rate : {0.0f, 22050.0f, 32000.0f})
    {
        Reverb reverb;
        // Fully wet, so that the checks below measure the tail and not the dry impulse.
        reverb.SetParameter(Reverb::kWet, 1.0f);
        reverb.SetSampleRate(rate, kBlock);
        EffectRig rig(11, 2, kBlock);
        const auto out = rig.Render(reverb, testing::Impulse(48000, 0, 1.0f));
        double peak = 0.0;
        for (float x : out[0])
        {
            // An unstable filter would show up here as infinity or NaN.
            ASSERT_TRUE(std::isfinite(x)) << rate;
            peak = std::max(peak, static_cast<double>(std::abs(x)));
        }
        EXPECT_LT(peak, 1.0) << rate;
        // The tail must die away: the last 4800 samples have to be below a tenth of the first 4800
        // in RMS level.
        EXPECT_LT(testing::Rms(out[0], 43200, 48000), 0.1 * testing::Rms(out[0], 0, 4800)) << rate;
        if (rate == 0.0f)
        {
            EXPECT_EQ(reverb.Core().WorkingRate(), 29761.0f);
        }
    }
}

TEST(ReverbTest, ShortBlocksLeaveTheOutputsButRunTheCore)
{
    Reverb reverb;
    reverb.SetSampleRate(kRate, kBlock);
    EffectRig rig(11, 2, kBlock);
    // Two frames are fewer than one group of four, so the mixing loop does not run. The value 3
    // marks the output to show it was left alone.
    rig.context.frameCount = 2;
    std::fill(rig.outputPointers[0], rig.outputPointers[0] + kBlock, 3.0f);
    rig.inputPointers[0][0] = 1.0f;
    ProcessSubModule(reverb, rig.context);
    EXPECT_EQ(rig.outputPointers[0][0], 3.0f);
    EXPECT_EQ(rig.outputPointers[0][1], 3.0f);

    rig.context.frameCount = kBlock;
    const std::vector<float> silence(4800, 0.0f);
    // The input is silent from here on, so any sound must come from the impulse held in the
    // filters and the core.
    const auto tail = rig.Render(reverb, silence, &silence);
    EXPECT_GT(testing::Rms(tail[0], 0, 4800), 0.0) << "the two-frame impulse reached the core";
}

TEST(ReverbTest, ResetDiscardsTheTail)
{
    Reverb reverb;
    reverb.SetSampleRate(kRate, kBlock);
    EffectRig rig(11, 2, kBlock);
    RenderStereo(reverb, rig, 9600);
    reverb.Reset(false);
    const std::vector<float> silence(4800, 0.0f);
    // The comparison is exact: anything left in a filter state or in the core would show up as a
    // nonzero sample.
    EXPECT_EQ(rig.Render(reverb, silence, &silence)[0], silence);
}

} // namespace
} // namespace Brenvik::dsp
