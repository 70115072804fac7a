#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/fx/chorus/Chorus.h"
#include "engine/fx/chorus/Flanger.h"
#include "engine/fx/common/EffectTestRig.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::EffectRig;
using testing::FillInputs;
using testing::Impulse;
using testing::SameOutputBits;
using testing::ScopedFlushDenormals;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;
constexpr float kHalfPower = 0.70710677f;

// A still chorus: 5 ms (240 samples) per voice, no sweep.
void StillChorus(Chorus& chorus, float dryWet, float voices)
{
    chorus.SetParameterValue(Chorus::kDryWet, dryWet);
    chorus.SetParameterValue(Chorus::kDepth, 0.0f);
    chorus.SetParameterValue(Chorus::kVoices, voices);
    chorus.SetParameter(Chorus::kStereoMode, 1.0f);
}

// Noise kept below a few kilohertz, where a fractional read delays every
// frequency alike.
std::vector<float> Noise(size_t length)
{
    std::vector<float> out(length);
    uint32_t state = 22222;
    float smooth = 0.0f;
    for (float& v : out)
    {
        state = state * 1664525u + 1013904223u;
        smooth += 0.3f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f - smooth);
        v = smooth;
    }
    return out;
}

// The lag in [from, to] at which window [at, at + 480) of out best matches
// the input.
int BestLag(const std::vector<float>& out, const std::vector<float>& in, size_t at, int from, int to)
{
    int best = from;
    double bestScore = -1e30;
    for (int lag = from; lag <= to; ++lag)
    {
        double score = 0.0;
        for (size_t i = at; i < at + 480; ++i)
            score += out[i] * in[i - lag];
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST(ChorusTest, DryWetIsAnEqualPowerMix)
{
    const struct
    {
        float dryWet;
        float voices;
        float dry;
        float wetPerVoice;
    } cases[] = {
        {0.0f, 1, 1.0f, 0.0f},
        {0.5f, 1, kHalfPower, kHalfPower},
        {1.0f, 1, 0.0f, 1.0f},
        {0.5f, 3, kHalfPower, kHalfPower / std::sqrt(3.0f)},
        {1.0f, 3, 0.0f, 1.0f / std::sqrt(3.0f)},
    };
    for (const auto& c : cases)
    {
        Chorus chorus("Chorus");
        StillChorus(chorus, c.dryWet, c.voices);
        chorus.SetSampleRate(kRate, kBlock);
        EffectRig rig(5, 2, kBlock);
        const std::vector<float> in = Impulse(960);
        const auto out = rig.Render(chorus, in, &in);
        EXPECT_NEAR(out[0][0], c.dry, 1e-6f) << c.dryWet << " " << c.voices;
        // The voices sit 5 ms apart on top of the 5 ms delay.
        for (int v = 0; v < static_cast<int>(c.voices); ++v)
            EXPECT_NEAR(out[0][240 * (v + 1)], c.wetPerVoice, 1e-4f) << c.dryWet << " voice " << v;
        EXPECT_EQ(out[0], out[1]);
    }

    // Dry/wet 0 passes the input through untouched.
    Chorus chorus("Chorus");
    StillChorus(chorus, 0.0f, 1);
    chorus.SetParameterValue(Chorus::kDepth, 2.0f);
    chorus.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    const std::vector<float> noise = Noise(4800);
    const auto out = rig.Render(chorus, noise, &noise);
    EXPECT_EQ(out[0], noise);
    EXPECT_EQ(out[1], noise);
}

TEST(ChorusTest, LfoSweepsTheDelayAroundItsCentre)
{
    ScopedFlushDenormals flush;
    Chorus chorus("Chorus");
    chorus.SetParameterValue(Chorus::kDryWet, 1.0f);
    chorus.SetParameterValue(Chorus::kDelay, 5.0f);
    chorus.SetParameterValue(Chorus::kDepth, 2.0f);
    chorus.SetParameterValue(Chorus::kFreq, 1.0f);
    chorus.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    const std::vector<float> noise = Noise(48000);
    const auto out = rig.Render(chorus, noise, &noise);
    // 240 samples +- 96 on a 1 Hz sine that starts at phase 0.
    const struct
    {
        size_t at;
        int lag;
    } cases[] = {{11760, 336}, {23760, 240}, {35760, 144}};
    for (const auto& c : cases)
        EXPECT_NEAR(BestLag(out[0], noise, c.at, 100, 400), c.lag, 3) << c.at;
}

TEST(ChorusTest, MonoFeedsTheSumToBothOutputs)
{
    Chorus chorus("Chorus");
    StillChorus(chorus, 0.5f, 1);
    chorus.SetParameter(Chorus::kStereoMode, 0.0f);
    chorus.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    const std::vector<float> left = Impulse(480);
    const std::vector<float> right(480, 0.0f);
    const auto out = rig.Render(chorus, left, &right);
    EXPECT_NEAR(out[0][0], 0.5f * kHalfPower, 1e-6f);
    EXPECT_NEAR(out[0][240], 0.5f * kHalfPower, 1e-4f);
    EXPECT_EQ(out[0], out[1]);

    // Stereo keeps the channels apart.
    Chorus stereo("Chorus");
    StillChorus(stereo, 0.5f, 1);
    stereo.SetSampleRate(kRate, kBlock);
    EffectRig rig2(5, 2, kBlock);
    const auto split = rig2.Render(stereo, left, &right);
    EXPECT_NEAR(split[0][240], kHalfPower, 1e-4f);
    EXPECT_EQ(split[1][240], 0.0f);
}

TEST(ChorusTest, FeedbackPolarity)
{
    for (float polarity : {0.0f, 1.0f})
    {
        Chorus chorus("Chorus");
        StillChorus(chorus, 1.0f, 1);
        chorus.SetParameterValue(Chorus::kFeedback, 0.5f);
        chorus.SetParameter(Chorus::kFBPolarity, polarity);
        chorus.SetSampleRate(kRate, kBlock);
        EffectRig rig(5, 2, kBlock);
        const std::vector<float> in = Impulse(960);
        const auto out = rig.Render(chorus, in, &in);
        // Polarity 0 subtracts the voice from the line input.
        EXPECT_NEAR(out[0][240], 1.0f, 1e-4f);
        EXPECT_NEAR(out[0][480], polarity == 0.0f ? -0.5f : 0.5f, 1e-4f);
        EXPECT_NEAR(out[0][720], 0.25f, 3e-4f);
    }
}

TEST(ChorusTest, ResetSilencesLinesThatWereWrittenThrough)
{
    Chorus chorus("Chorus");
    StillChorus(chorus, 1.0f, 3);
    chorus.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    const std::vector<float> noise = Noise(static_cast<size_t>(kRate));
    rig.Render(chorus, noise, &noise);
    chorus.Reset(false);
    const std::vector<float> silence(4800, 0.0f);
    const auto out = rig.Render(chorus, silence, &silence);
    EXPECT_EQ(out[0], silence);
    EXPECT_EQ(out[1], silence);
}

TEST(ChorusTest, LowPassInTheVoices)
{
    Chorus chorus("Chorus");
    StillChorus(chorus, 1.0f, 1);
    chorus.SetParameter(Chorus::kLPFOn, 1.0f);
    chorus.SetParameterValue(Chorus::kLPFfc, 1000.0f);
    chorus.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    const std::vector<float> low = testing::Sine(100.0f, kRate, 9600);
    const std::vector<float> high = testing::Sine(10000.0f, kRate, 9600);
    const double lowLevel =
        testing::ToneAmplitude(rig.Render(chorus, low, &low)[0], 100.0, kRate, 4800, 9600);
    chorus.Reset(true);
    const double highLevel =
        testing::ToneAmplitude(rig.Render(chorus, high, &high)[0], 10000.0, kRate, 4800, 9600);
    EXPECT_NEAR(lowLevel, 1.0, 0.01);
    EXPECT_LT(testing::Decibels(highLevel), -19.0);
}

// A chorus that holds silence (its lines, all-pass reads and filters at +0)
// and meets silence takes the same silent block again without running its
// voices; a twin that is never let skip gives the same bits through bursts
// after modulations of the mix and the feedback, a change of delay and a
// reset.
TEST(ChorusTest, HeldSilenceIsTheSameBlockAgain)
{
    ScopedFlushDenormals flush;
    const struct
    {
        const char* name;
        float stereo;
        float voices;
        float feedback;
        float polarity;
        float filters;
    } cases[] = {
        {"stereo, three voices, feedback and filters", 1.0f, 3.0f, 0.6f, 0.0f, 1.0f},
        {"mono, one voice, inverted feedback", 0.0f, 1.0f, 0.5f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Chorus resting("");
        Chorus busy("");
        for (Chorus* chorus : {&resting, &busy})
        {
            chorus->SetParameter(Chorus::kStereoMode, c.stereo);
            chorus->SetParameterValue(Chorus::kVoices, c.voices);
            chorus->SetParameterValue(Chorus::kFeedback, c.feedback);
            chorus->SetParameter(Chorus::kFBPolarity, c.polarity);
            chorus->SetParameter(Chorus::kLPFOn, c.filters);
            chorus->SetParameter(Chorus::kHPFOn, c.filters);
            chorus->SetSampleRate(kRate, kBlock);
        }
        EffectRig restingRig(5, 2, kBlock);
        EffectRig busyRig(5, 2, kBlock);
        const std::vector<float> burst = Noise(kBlock * 20);
        const auto run = [&](uint32_t blocks, bool withBurst)
        {
            for (uint32_t b = 0; b < blocks; ++b)
            {
                const auto x = [&](uint32_t ch, uint32_t i)
                { return withBurst && b < 20 ? burst[b * kBlock + i] * (ch == 0 ? 1.0f : -0.5f) : 0.0f; };
                FillInputs(restingRig, 2, kBlock, x);
                FillInputs(busyRig, 2, kBlock, x);
                busy.silentFixedPoint = false;
                ProcessSubModule(resting, restingRig.context);
                ProcessSubModule(busy, busyRig.context);
                ASSERT_TRUE(SameOutputBits(restingRig, busyRig, 2, kBlock)) << "block " << b;
            }
        };
        run(3000, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "a fresh chorus";
        // Modulation moves the smoothers while the input stays silent.
        for (EffectRig* rig : {&restingRig, &busyRig})
            rig->SetModulation(2, 0.2f);
        run(1, false);
        EXPECT_FALSE(resting.silentFixedPoint) << "the mix glides";
        run(3, false);
        run(100, true);
        for (EffectRig* rig : {&restingRig, &busyRig})
            rig->SetModulation(4, 0.3f);
        run(3000, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "the echoes died away";
        for (EffectRig* rig : {&restingRig, &busyRig})
            rig->SetModulation(4, 0.0f);
        run(2, false);
        run(100, true);
        for (Chorus* chorus : {&resting, &busy})
            chorus->SetParameterValue(Chorus::kDelay, 12.0f);
        run(1, false);
        EXPECT_FALSE(resting.silentFixedPoint) << "the delay glides";
        run(3000, false);
        for (Chorus* chorus : {&resting, &busy})
            chorus->Reset(false);
        run(3000, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "after a reset";
        run(100, true);
    }
}

TEST(FlangerTest, OwnParametersAtZeroMakeATwoSampleComb)
{
    Flanger flanger;
    // Filters out of the way to see the comb itself.
    flanger.SetParameter(Chorus::kLPFOn, 0.0f);
    flanger.SetParameter(Chorus::kHPFOn, 0.0f);
    flanger.SetParameter(Chorus::kStereoMode, 1.0f);
    flanger.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    // The chorus glides from its own 5 ms to the flanger's delay first.
    rig.Render(flanger, std::vector<float>(48000, 0.0f));
    const std::vector<float> in = Impulse(480);
    const auto out = rig.Render(flanger, in, &in);
    EXPECT_NEAR(out[0][0], kHalfPower, 1e-6f);
    EXPECT_NEAR(out[0][2], kHalfPower, 1e-6f);
    for (size_t i = 3; i < out[0].size(); ++i)
        EXPECT_EQ(out[0][i], 0.0f) << i;
    EXPECT_EQ(out[0][1], 0.0f);
}

TEST(FlangerTest, DrivesTheChorusAndStartsWithFiltersOn)
{
    Flanger flanger;
    Chorus& chorus = flanger.GetChorus();
    EXPECT_EQ(chorus.params[Chorus::kDelay].maxValue, 30.0f);
    EXPECT_EQ(chorus.params[Chorus::kFeedback].minValue, -1.0f);
    EXPECT_EQ(chorus.params[Chorus::kVoices].stepCount, 8.0f);
    EXPECT_EQ(chorus.GetParameterValue(Chorus::kDryWet), 0.5f);

    flanger.SetParameterValue(Flanger::kMinDelay, 1.0f);
    flanger.SetParameterValue(Flanger::kDepthFlanger, 2.0f);
    flanger.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    rig.Render(flanger, std::vector<float>(kBlock));
    EXPECT_EQ(chorus.GetParameterValue(Chorus::kDelay), 3.0f);
    EXPECT_EQ(chorus.GetParameterValue(Chorus::kDepth), 2.0f);
    EXPECT_TRUE(chorus.lpfOn);
    EXPECT_TRUE(chorus.hpfOn);
    // The lines hold 30 + 10 ms (rounded up) and a margin of 5.
    EXPECT_NEAR(chorus.lines[0][0].Size(), 1920 + 5, 1);
    EXPECT_NEAR(chorus.lines[1][2].Size(), 1920 + 5 + 480, 1);

    char text[64];
    NameBuffer name{sizeof text, text};
    flanger.GetParameterName(1, name);
    EXPECT_STREQ(text, "Flanger_Chorus_Delay");
}

TEST(FlangerTest, VoicesBeyondThreeRunTheThreeVoices)
{
    Flanger flanger;
    flanger.SetParameter(Chorus::kLPFOn, 0.0f);
    flanger.SetParameter(Chorus::kHPFOn, 0.0f);
    flanger.SetParameter(Chorus::kStereoMode, 1.0f);
    flanger.SetParameterValue(Chorus::kVoices, 8.0f);
    flanger.SetSampleRate(kRate, kBlock);
    EffectRig rig(5, 2, kBlock);
    rig.Render(flanger, std::vector<float>(48000, 0.0f));
    const std::vector<float> in = Impulse(960);
    const auto out = rig.Render(flanger, in, &in);
    EXPECT_EQ(flanger.GetChorus().voiceCount, 3u);
    EXPECT_NEAR(out[0][0], kHalfPower, 1e-6f);
    for (size_t at : {2u, 242u, 482u})
        EXPECT_NEAR(out[0][at], kHalfPower / std::sqrt(3.0f), 1e-6f) << at;
}

} // namespace
} // namespace Brenvik::dsp
