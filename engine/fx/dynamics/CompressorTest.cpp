/*
 * Checks the compressor by rendering known signals through an eight-input, two-output rig and
 * comparing the result with values worked out from the gain formula. Most level checks hold a
 * constant input and look at the last frame, when the smoothing has settled. The look-ahead and
 * dry-mix tests instead compare frame by frame, because timing is what they prove. Settings are
 * made before SetSampleRate, so that a render starts from them and not from a glide.
 */
#include "engine/fx/dynamics/Compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::EffectRig;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Full wet, unity output, hard knee; the rest as the caller sets it before
// the rate is given (so every value is in force without a glide).
void Configure(Compressor& fx, float thresholdDb, float ratio)
{
    fx.SetParameter(Compressor::kWet, 1.0f);
    // Has to be set, because OutputGain starts at -36 dB and would scale the expected levels.
    fx.SetParameterValue(Compressor::kOutputGain, 0.0f);
    fx.SetParameterValue(Compressor::kThreshold, thresholdDb);
    fx.SetParameterValue(Compressor::kRatio, ratio);
}

std::vector<float> Constant(float value, size_t length = 9600)
{
    // The default 9600 frames are 200 ms at the 48 kHz implied by the look-ahead tests, where 10
    // ms is 480 frames.
    return std::vector<float>(length, value);
}

TEST(CompressorTest, DeclaresItsParametersAfterTheInterfaceSwitch)
{
    Compressor fx;
    ASSERT_EQ(fx.GetParameterCount(), Compressor::kParameterCount);
    const char* names[] = {"ConfOnlyComputeGain",
                           "Wet",
                           "InGainCompensated",
                           "InputGain",
                           "OutputGain",
                           "Attack",
                           "Release",
                           "Threshold",
                           "Ratio",
                           "RatioInfinite",
                           "KneeWidth",
                           "Makeup",
                           "StereoMode",
                           "OutGainReduction",
                           "LevelMeasureSmoothAR",
                           "LevelMeasureAtMs",
                           "LevelMeasureReMs",
                           "LookaheadEnable",
                           "LookaheadTimeMs",
                           "ConfStereo",
                           "SideChain",
                           "GRLimitEnable",
                           "GRLimit"};
    // Walking by index ties the enum, the record order and the names together: a record inserted
    // in the wrong place shifts the names after it. The prefix is the default module name.
    for (uint32_t i = 0; i < Compressor::kParameterCount; ++i)
    {
        char text[64] = {};
        NameBuffer buffer{sizeof text, text};
        fx.GetParameterName(i, buffer);
        EXPECT_EQ(std::string(text), std::string("Compressor_") + names[i]);
    }
    struct Default
    {
        uint32_t index;
        float value;
    };
    // OutputGain and Attack show the low end of their ranges, as the constructor does not set
    // them. The others hold values it sets.
    for (const Default d :
         {Default{Compressor::kConfOnlyComputeGain, 1.0f}, Default{Compressor::kOutputGain, -36.0f},
          Default{Compressor::kInputGain, 0.0f}, Default{Compressor::kAttack, 0.01f},
          Default{Compressor::kLevelMeasureAtMs, 0.1f}, Default{Compressor::kLevelMeasureReMs, 1.0f},
          Default{Compressor::kConfStereo, 1.0f}, Default{Compressor::kGRLimit, -140.0f}})
        EXPECT_FLOAT_EQ(fx.extraParams[d.index].GetValue(), d.value) << names[d.index];
}

TEST(CompressorTest, StaticCurveSettlesOnTheComputedGain)
{
    struct Case
    {
        const char* what;
        float level;
        float threshold;
        float ratio;
        float knee;
        bool infinite;
        float limit; // 0: no limit
        float expected;
    };
    // Level 1 is 0 dBFS, 20 dB over the threshold, so ratio 4 gives -15 dB, a gain of 0.1778. The
    // infinite ratio gives -20 dB, or 0.1. At the knee centre the gain is -0.9375 dB, or 0.8977,
    // while 20 dB above the threshold is past the 5 dB half-width, so the hard-knee result
    // returns. The limit stops the -15 dB at -6 dB, or 0.5012.
    const Case cases[] = {
        {"ratio 4", 1.0f, -20.0f, 4.0f, 0.0f, false, 0.0f, 0.17782794f},
        {"ratio 1 leaves the level", 1.0f, -20.0f, 1.0f, 0.0f, false, 0.0f, 1.0f},
        {"below threshold", 0.05f, -20.0f, 4.0f, 0.0f, false, 0.0f, 0.05f},
        {"limiter", 1.0f, -20.0f, 4.0f, 0.0f, true, 0.0f, 0.1f},
        {"soft knee centre", 0.1f, -20.0f, 4.0f, 10.0f, false, 0.0f, 0.1f * 0.8976871f},
        {"soft knee above it", 1.0f, -20.0f, 4.0f, 10.0f, false, 0.0f, 0.17782794f},
        {"reduction limit", 1.0f, -20.0f, 4.0f, 0.0f, false, -6.0f, 0.50118723f},
    };
    for (const Case& c : cases)
    {
        Compressor fx;
        Configure(fx, c.threshold, c.ratio);
        fx.SetParameterValue(Compressor::kKneeWidth, c.knee);
        fx.SetParameter(Compressor::kRatioInfinite, c.infinite ? 1.0f : 0.0f);
        if (c.limit != 0.0f)
        {
            fx.SetParameter(Compressor::kGRLimitEnable, 1.0f);
            fx.SetParameterValue(Compressor::kGRLimit, c.limit);
        }
        fx.SetSampleRate(kRate, kBlock);
        EffectRig rig(8, 2, kBlock);
        const auto in = Constant(c.level);
        const auto out = rig.Render(fx, in, &in);
        EXPECT_NEAR(out[0].back(), c.expected, 1e-4f) << c.what;
        // Both channels carry the same signal through the same arithmetic, so their results can be
        // compared exactly although each has its own detector.
        EXPECT_EQ(out[1].back(), out[0].back()) << c.what;
    }
}

TEST(CompressorTest, MeterReportsTheReduction)
{
    Compressor fx;
    Configure(fx, -20.0f, 4.0f);
    fx.SetSampleRate(kRate, kBlock);
    EffectRig rig(8, 2, kBlock);
    const auto in = Constant(1.0f);
    rig.Render(fx, in, &in);
    // The steady reduction is 20 * 0.75 = 15 dB, which the meter's cubic maps to 0.4196.
    EXPECT_NEAR(fx.GetParameter(Compressor::kOutGainReduction), 0.4196f, 1e-3f);

    fx.Reset(false);
    EXPECT_EQ(fx.GetParameter(Compressor::kOutGainReduction), 0.0f);

    EXPECT_EQ(Compressor::gainReductionMeter(0.0f), 0.0f);
    // The cubic slightly exceeds 1 at 60 dB, so exact equality depends on the clamp.
    EXPECT_EQ(Compressor::gainReductionMeter(60.0f), 1.0f);
    EXPECT_LT(Compressor::gainReductionMeter(30.0f), 1.0f);
}

TEST(CompressorTest, LookaheadDelaysByItsLengthAndRampsTheGainBeforeThePeak)
{
    Compressor fx;
    Configure(fx, -20.0f, 4.0f);
    fx.SetParameter(Compressor::kLookaheadEnable, 1.0f);
    fx.SetParameterValue(Compressor::kLookaheadTimeMs, 10.0f);
    fx.SetSampleRate(kRate, kBlock);
    EffectRig rig(8, 2, kBlock);

    // A quiet level that is not compressed, then a step to full scale.
    const size_t step = 4800;
    std::vector<float> in(9600, 0.001f);
    std::fill(in.begin() + step, in.end(), 1.0f);
    const auto out = rig.Render(fx, in, &in)[0];
    // 10 ms is the longest setting, so this also shows that the delay lines hold it without the
    // clamp cutting it short.
    ASSERT_EQ(fx.lookaheadSamples, 480);

    // Frame 479 would need the input one frame before the start; frame 480 is the first to carry
    // input frame 0.
    EXPECT_EQ(out[479], 0.0f) << "the delayed audio starts silent";
    EXPECT_FLOAT_EQ(out[480], 0.001f);
    // The detector sees the step in this frame, but the gain applied is still the one from 480
    // frames earlier, which is 1.
    EXPECT_FLOAT_EQ(out[step], 0.001f);
    // Gain falls linearly over the 480 frames before the step arrives.
    const float target = out[step + 480];
    EXPECT_NEAR(target, 0.17782794f, 5e-3f) << "the attack has nearly settled";
    for (size_t k = 1; k < 480; ++k)
    {
        // The delayed audio is still the quiet 0.001 throughout these frames, so dividing by it
        // recovers the applied gain. Halfway, at k = 240, it should be midway between 1 and the
        // target.
        const float gain = out[step + k] / 0.001f;
        EXPECT_NEAR(gain, 1.0f + (target - 1.0f) * k / 480.0f, 2e-3f) << k;
    }
    // From here the audio is at full scale, so a gain that rose again would show at once as a
    // sample above the target.
    for (size_t i = step + 480; i < out.size(); ++i)
        ASSERT_LE(out[i], target) << "no overshoot after the peak arrives " << i;
}

TEST(CompressorTest, DryMixIsTheDelayedInput)
{
    Compressor fx;
    // A low threshold and a high ratio make the reduction large, so wet signal leaking into the
    // mix would be plain to see.
    Configure(fx, -40.0f, 10.0f);
    fx.SetParameter(Compressor::kWet, 0.0f);
    fx.SetParameter(Compressor::kLookaheadEnable, 1.0f);
    fx.SetParameterValue(Compressor::kLookaheadTimeMs, 2.0f);
    fx.SetSampleRate(kRate, kBlock);
    EffectRig rig(8, 2, kBlock);
    const auto in = testing::Sine(1000.0f, kRate, 4800, 0.9f);
    const auto out = rig.Render(fx, in, &in);
    const size_t delay = static_cast<size_t>(fx.lookaheadSamples);
    // 2 ms at 48 kHz is 96 frames.
    ASSERT_EQ(delay, 96u);
    for (size_t i = delay; i < in.size(); ++i)
        ASSERT_EQ(out[0][i], in[i - delay]) << i;
}

TEST(CompressorTest, StereoModesChooseTheDetector)
{
    struct Case
    {
        const char* what;
        float stereoMode;
        float confStereo;
        float expectedRight;
    };
    // Left at 0 dBFS, right at -30 dBFS, threshold -20 dB, ratio 4.
    const Case cases[] = {
        {"independent: right is below threshold", 0.0f, 1.0f, 0.031622777f},
        {"linked: the left detector reduces the right", 1.0f, 1.0f, 0.031622777f * 0.17782794f},
        {"mono: the left result on both outputs", 0.0f, 0.0f, 0.17782794f},
    };
    for (const Case& c : cases)
    {
        Compressor fx;
        Configure(fx, -20.0f, 4.0f);
        fx.SetParameter(Compressor::kStereoMode, c.stereoMode);
        fx.SetParameter(Compressor::kConfStereo, c.confStereo);
        fx.SetSampleRate(kRate, kBlock);
        EffectRig rig(8, 2, kBlock);
        const auto left = Constant(1.0f);
        const auto right = Constant(0.031622777f);
        const auto out = rig.Render(fx, left, &right);
        EXPECT_NEAR(out[0].back(), 0.17782794f, 1e-4f) << c.what;
        // The tolerance is tighter than for the left because two of the expected values are about
        // 0.03 and 0.006.
        EXPECT_NEAR(out[1].back(), c.expectedRight, 1e-5f) << c.what;
    }
}

TEST(CompressorTest, SideChainDrivesTheDetector)
{
    Compressor fx;
    Configure(fx, -20.0f, 4.0f);
    fx.SetParameter(Compressor::kSideChain, 1.0f);
    fx.SetSampleRate(kRate, kBlock);
    EffectRig rig(8, 2, kBlock);
    // The key is at 0 dBFS while the audio, at -40 dB, lies under the threshold. A reduction of 15
    // dB can therefore come only from the side chain.
    std::fill(rig.inputPointers[6], rig.inputPointers[6] + kBlock, 1.0f);
    const auto in = Constant(0.01f);
    const auto out = rig.Render(fx, in, &in);
    EXPECT_NEAR(out[0].back(), 0.01f * 0.17782794f, 1e-6f);

    // An unconnected side chain reads as silence.
    rig.Disconnect(6);
    rig.Disconnect(7);
    // The detector now gets 0, which the level floor turns into -140 dB, so the audio returns to
    // its own level. It does not fall back to detecting the audio input.
    EXPECT_NEAR(rig.Render(fx, in, &in)[0].back(), 0.01f, 1e-6f);
}

TEST(CompressorTest, ConnectionsFireWithTheSampleRateInTheFirstBlock)
{
    Compressor fx;
    fx.SetParameterValue(Compressor::kAttack, 5.0f);
    fx.SetSampleRate(kRate, kBlock);
    EffectRig rig(8, 2, kBlock);
    // One block is enough, since the connected setters run before the first block is processed.
    rig.Render(fx, Constant(0.0f, kBlock));
    using DynamicsTools::SmootherAR;
    // The sample rate was 0 when the constructor made the connections, so matching coefficients
    // show that it is read when they fire.
    EXPECT_FLOAT_EQ(fx.gainSmoother().attackCoefficient, SmootherAR::Coefficient(5.0f, kRate));
    // 0.1 ms and 1 ms are the values set in the constructor.
    EXPECT_FLOAT_EQ(fx.levelSmoother().attackCoefficient, SmootherAR::Coefficient(0.1f, kRate));
    EXPECT_FLOAT_EQ(fx.levelSmoother().releaseCoefficient, SmootherAR::Coefficient(1.0f, kRate));
    EXPECT_EQ(SmootherAR::Coefficient(0.0f, kRate), 1.0f);
    EXPECT_EQ(SmootherAR::Coefficient(-3.0f, kRate), 1.0f);
}

TEST(CompressorTest, FinishedAudioIsNeverMultipliedByTheInputAgain)
{
    Compressor fx;
    Configure(fx, -20.0f, 4.0f);
    fx.SetParameter(Compressor::kConfOnlyComputeGain, 0.0f);
    fx.SetSampleRate(kRate, kBlock);
    EffectRig rig(8, 2, kBlock);
    const auto in = Constant(0.5f);
    // An input of 0.5 is -6.02 dB, or 13.98 dB over the threshold, so the gain falls by 10.49 dB
    // to 0.299 and the output is 0.1495. Multiplying by the input once more would give about
    // 0.075.
    EXPECT_NEAR(rig.Render(fx, in, &in)[0].back(), 0.5f * std::pow(0.5f, -0.75f) * 0.17782794f, 1e-4f);
}

} // namespace
} // namespace Brenvik::dsp
