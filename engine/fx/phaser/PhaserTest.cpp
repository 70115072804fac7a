/*
 * Checks the phaser by rendering steady signals through an EffectRig, or by running single blocks
 * and reading its coefficients, against figures worked out by hand. Each test builds its own
 * phaser, and those that process audio choose its settings before SetSampleRate. Between them they
 * cover the dry path, the notch, the level under feedback, the stereo LFO sweep and the order of
 * the parameters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/fx/phaser/Phaser.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::Decibels;
using testing::EffectRig;
using testing::ScopedFlushDenormals;
using testing::Sine;
using testing::ToneAmplitude;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Output over input level of a steady sine, after one second of settling.
double ToneGain(Phaser& phaser, float frequency)
{
    EffectRig rig(6, 2, kBlock);
    const std::vector<float> in = Sine(frequency, kRate, 96000);
    const auto out = rig.Render(phaser, in, &in);
    // Both levels come from the second half of the render, which keeps the start-up transient out,
    // and the ratio removes the sine's own amplitude. Only the left channel counts.
    return ToneAmplitude(out[0], frequency, kRate, 48000, 96000) /
           ToneAmplitude(in, frequency, kRate, 48000, 96000);
}

// The break frequency behind a stage coefficient.
double BreakFrequency(double a)
{
    // Solves a = (1 - w / 2fs) / (1 + w / 2fs) for w and turns it into Hz: a = 0 gives kRate / pi,
    // and a closer to 1 a lower break. The result is the frequency before the bilinear transform
    // shifts it.
    return 2.0 * kRate * (1.0 - a) / (1.0 + a) / (2.0 * M_PI);
}

TEST(PhaserTest, GainZeroPassesTheInput)
{
    Phaser phaser;
    phaser.SetParameterValue(Phaser::kFreq, 1000.0f);
    // Feedback is on to show that the loop stays out of the output while the gain is zero.
    phaser.SetParameterValue(Phaser::kFeedback, 0.5f);
    phaser.SetSampleRate(kRate, kBlock);
    EffectRig rig(6, 2, kBlock);
    const std::vector<float> in = Sine(440.0f, kRate, 4800);
    const auto out = rig.Render(phaser, in, &in);
    for (size_t i = 0; i < out[0].size(); ++i)
    {
        // The tolerance is relative; the tiny constant keeps it above zero where the input sample
        // is zero.
        ASSERT_NEAR(out[0][i], in[i], 1e-6f * std::abs(in[i]) + 1e-30f) << i;
        ASSERT_NEAR(out[1][i], in[i], 1e-6f * std::abs(in[i]) + 1e-30f) << i;
    }
}

TEST(PhaserTest, TwoPolesNotchAtTheBreakFrequency)
{
    ScopedFlushDenormals flush;
    // The bilinear transform puts 1 kHz at 998.58 Hz; there the phased path is
    // -1.05925 times the input: (1 - 1.05925) / 2 is 30.6 dB down.
    const struct
    {
        float frequency;
        double gainDb;
        double tolerance;
    } cases[] = {{998.58f, -30.57, 0.3}, {100.0f, 0.0, 0.5}, {10000.0f, 0.0, 0.5}};
    // Far from the break the two stages turn the phase by nearly 0 or 360 degrees, so the paths
    // add up to at most (1 + 1.05925) / 2, or 0.25 dB, which the 0.5 dB tolerance covers. The pole
    // count stays at its default of two.
    for (const auto& c : cases)
    {
        Phaser phaser;
        phaser.SetParameterValue(Phaser::kGain, 1.0f);
        phaser.SetParameterValue(Phaser::kFreq, 1000.0f);
        phaser.SetSampleRate(kRate, kBlock);
        EXPECT_NEAR(Decibels(ToneGain(phaser, c.frequency)), c.gainDb, c.tolerance) << c.frequency;
    }
}

TEST(PhaserTest, FeedbackCompensationAtDc)
{
    ScopedFlushDenormals flush;
    // At DC every stage passes unchanged, so the loop gives x / (1 - fb) and
    // the output is (1 + compensation / (1 - fb)) / 2.
    const struct
    {
        // 0.255 lies halfway between two neighbouring compensation values, so its row expects
        // linear interpolation: 1.03912 - 0.00132 = 1.0378.
        float feedback;
        double compensation;
    } cases[] = {
        {0.0f, 1.05925}, {0.5f, 0.97499}, {0.255f, 1.03912 - 0.5 * (1.03912 - 1.03648)}, {0.99f, 0.2873}};
    for (const auto& c : cases)
    {
        Phaser phaser;
        phaser.SetParameterValue(Phaser::kGain, 1.0f);
        phaser.SetParameterValue(Phaser::kFeedback, c.feedback);
        phaser.SetParameterValue(Phaser::kNPoles, 4.0f);
        // A high break frequency keeps the loop delay short, so it settles fast.
        phaser.SetParameterValue(Phaser::kFreq, 15000.0f);
        phaser.SetSampleRate(kRate, kBlock);
        EffectRig rig(6, 2, kBlock);
        const auto out = rig.Render(phaser, std::vector<float>(96000, 0.01f));
        // For a feedback of 0.5 this is 0.01 * (1 + 0.97499 / 0.5) / 2 = 0.01475.
        const double expected = 0.01 * (1.0 + c.compensation / (1.0 - c.feedback)) / 2.0;
        EXPECT_NEAR(out[0].back(), expected, expected * 1e-3) << c.feedback;
    }
}

TEST(PhaserTest, LfoSweepsTheChannelsApart)
{
    Phaser phaser;
    phaser.SetParameterValue(Phaser::kGain, 1.0f);
    // SetParameter takes the normalized knob position, SetParameterValue the value in the
    // parameter's own unit.
    phaser.SetParameter(Phaser::kFreq, 0.5f);
    phaser.SetParameterValue(Phaser::kLFOAmount, 0.4f);
    phaser.SetParameterValue(Phaser::kStereo, 180.0f);
    phaser.SetParameterValue(LFO::kRateUnSynced, 2.0f);
    phaser.SetSampleRate(kRate, kBlock);
    EffectRig rig(6, 2, kBlock);
    ModuleParam& freq = phaser.Own(Phaser::kFreq);
    double lowest = 1.0;
    double highest = 0.0;
    for (int block = 0; block < 1000; ++block)
    {
        ProcessSubModule(phaser, rig.context);
        const double left =
            freq.ToNormalized(static_cast<float>(BreakFrequency(phaser.leftCoefficient.target)));
        const double right =
            freq.ToNormalized(static_cast<float>(BreakFrequency(phaser.rightCoefficient.target)));
        // Opposite sweeps around the knob position.
        ASSERT_NEAR(left + right, 1.0, 1e-3) << block;
        lowest = std::min(lowest, left);
        highest = std::max(highest, left);
    }
    // An amount of 0.4 spans 0.4 of the knob's travel, 0.2 to each side of 0.5.
    EXPECT_NEAR(lowest, 0.3, 2e-3);
    EXPECT_NEAR(highest, 0.7, 2e-3);

    // Without the LFO both channels settle on the knob's coefficient.
    phaser.SetParameterValue(Phaser::kLFOAmount, 0.0f);
    for (int block = 0; block < 100; ++block)
        ProcessSubModule(phaser, rig.context);
    // The comparison is exact, so the ramp must land on the static coefficient within the 100
    // blocks, not just approach it.
    EXPECT_EQ(phaser.leftCoefficient.current, phaser.staticCoefficient);
    EXPECT_EQ(phaser.rightCoefficient.current, phaser.staticCoefficient);
    EXPECT_NEAR(BreakFrequency(phaser.staticCoefficient), freq.ToValue(0.5f), 0.5);
}

TEST(PhaserTest, LfoWithControlRateOffStaysInItsBuffers)
{
    Phaser phaser;
    phaser.SetParameterValue(Phaser::kLFOAmount, 0.4f);
    phaser.SetParameter(LFO::kControlRate, 0.0f); // from outside, through the LFO's index
    phaser.SetSampleRate(kRate, kBlock);
    EffectRig rig(6, 2, kBlock);
    for (int block = 0; block < 10; ++block)
        EXPECT_TRUE(ProcessSubModule(phaser, rig.context));
    // The setting made through the phaser has reached its LFO and survived the processing.
    EXPECT_FALSE(phaser.GetLFO().controlRate);
}

TEST(PhaserTest, ParameterLayout)
{
    Phaser phaser;
    char text[64];
    const struct
    {
        // Indices 0 to 24 belong to the LFO and 25 to 31 to the phaser itself, so rows 24 and 25
        // pin the border between them.
        uint32_t index;
        const char* name;
    } cases[] = {{2, "Phaser_LFO_RateUnSynced"},
                 {24, "Phaser_LFO_CurrentValueLFeedback"},
                 {25, "Phaser_Gain"},
                 {31, "Phaser_LFOWaveform"}};
    for (const auto& c : cases)
    {
        NameBuffer name{sizeof text, text};
        phaser.GetParameterName(c.index, name);
        EXPECT_STREQ(text, c.name);
    }
    EXPECT_EQ(phaser.GetParameterCount(), 32u);
    EXPECT_EQ(phaser.GetLFO().params[LFO::kRateUnSynced].maxValue, 10.0f);
    EXPECT_EQ(phaser.Own(Phaser::kNPoles).GetValue(), 2.0f);
    EXPECT_EQ(phaser.Own(Phaser::kFreq).GetValue(), 30.0f);
}

} // namespace
} // namespace Brenvik::dsp
