#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/fx/delay/Delay.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using testing::EffectRig;
using testing::FillInputs;
using testing::Impulse;
using testing::ScopedFlushDenormals;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Wide-open filters, the given time, feedback and wet.
void OpenDelay(Delay& delay, float timeMs, float feedback, float wet)
{
    delay.SetParameterValue(Delay::kDelayTimeMs, timeMs);
    delay.SetParameterValue(Delay::kFeedback, feedback);
    delay.SetParameterValue(Delay::kWet, wet);
    delay.SetParameter(Delay::kHPFreq, 0.0f);
    delay.SetParameter(Delay::kLPFreq, 1.0f);
}

// A Hann-windowed 1 kHz burst of 10 ms: its band passes both filters.
std::vector<float> Burst(size_t length)
{
    std::vector<float> out(length, 0.0f);
    for (size_t i = 0; i < 480; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / 480.0);
        out[i] = static_cast<float>(window * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
    }
    return out;
}

struct Echo
{
    size_t lag = 0;
    double gain = 0.0;
};

// The lag in [from, to] where the output best matches the burst, and the
// burst's gain there.
Echo FindEcho(const std::vector<float>& out, const std::vector<float>& burst, size_t from, size_t to)
{
    double energy = 0.0;
    for (size_t i = 0; i < 480; ++i)
        energy += burst[i] * burst[i];
    Echo best;
    double bestScore = -1.0;
    for (size_t lag = from; lag <= to; ++lag)
    {
        double score = 0.0;
        for (size_t i = 0; i < 480 && lag + i < out.size(); ++i)
            score += out[lag + i] * burst[i];
        if (score > bestScore)
        {
            bestScore = score;
            best = {lag, score / energy};
        }
    }
    return best;
}

TEST(DelayTest, EchoesAtTheTimeWithFeedbackLevels)
{
    ScopedFlushDenormals flush;
    Delay delay("Delay");
    OpenDelay(delay, 250.0f, 0.5f, 1.0f);
    delay.SetSampleRate(kRate, kBlock);
    EffectRig rig(10, 2, kBlock);
    const std::vector<float> burst = Burst(30000);
    const auto out = rig.Render(delay, burst, &burst);

    // Wet 1 leaves no dry signal.
    EXPECT_LT(testing::Rms(out[0], 0, 11900), 1e-6);
    const Echo first = FindEcho(out[0], burst, 11950, 12050);
    const Echo second = FindEcho(out[0], burst, 23950, 24050);
    EXPECT_EQ(first.lag, 12000u);
    EXPECT_EQ(second.lag, 24000u);
    EXPECT_NEAR(first.gain, 1.0, 0.03);
    EXPECT_NEAR(second.gain / first.gain, 0.5, 0.02);
    EXPECT_EQ(FindEcho(out[1], burst, 11950, 12050).lag, 12000u);
}

TEST(DelayTest, WetSplitsDryAndEchoLevels)
{
    const struct
    {
        float wet;
        float dry;
        float echo;
    } cases[] = {
        {0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 0.5f}, {0.5f, 1.0f, 1.0f}, {0.75f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        Delay delay("Delay");
        OpenDelay(delay, 10.0f, 0.0f, c.wet);
        delay.SetSampleRate(kRate, kBlock);
        EffectRig rig(10, 2, kBlock);
        const std::vector<float> burst = Burst(2400);
        const auto out = rig.Render(delay, burst, &burst);
        EXPECT_NEAR(FindEcho(out[0], burst, 0, 0).gain, c.dry, 1e-5) << c.wet;
        EXPECT_NEAR(FindEcho(out[0], burst, 480, 480).gain, c.echo, 0.03) << c.wet;
        if (c.wet == 0.0f)
        {
            EXPECT_EQ(out[0], std::vector<float>(burst.begin(), burst.begin() + out[0].size()));
        }
    }
}

TEST(DelayTest, SyncedTimesAndTheirFallback)
{
    const struct
    {
        float index;
        float type;
        float tempo;
        float samples;
    } cases[] = {
        {5, 0, 120, 96000},  // one bar at 120 bpm: 2 s
        {8, 0, 120, 96000},  // 8 bars is 16 s; 2 bars is 4 s, not below it: 1 bar
        {3, 2, 120, 36000},  // dotted quarter bar: 0.75 s
        {4, 1, 120, 32000},  // triplet half bar: 0.667 s
        {8, 1, 120, 128000}, // triplet fallback: 2 bars x 160 / 120 = 2.667 s
        {0, 0, 60, 6000},    // 1/32 bar at 60 bpm: 0.125 s
    };
    for (const auto& c : cases)
    {
        Delay delay("Delay");
        delay.SetParameterValue(Delay::kMidiSync, 1.0f);
        delay.SetParameterValue(Delay::kRateSyncedType, c.type);
        delay.SetParameterValue(Delay::kDelayTimeSynced, c.index);
        delay.SetSampleRate(kRate, kBlock);
        EffectRig rig(10, 2, kBlock, c.tempo);
        rig.Render(delay, std::vector<float>(kBlock));
        EXPECT_NEAR(delay.SyncedDelaySamples(static_cast<int32_t>(c.index)), c.samples, 0.5f) << c.index;
        EXPECT_NEAR(delay.delaySmoother.current, c.samples, 0.5) << c.index;
    }
}

TEST(DelayTest, SyncedEchoAtTheFallbackLength)
{
    ScopedFlushDenormals flush;
    Delay delay("Delay");
    OpenDelay(delay, 2.0f, 0.0f, 1.0f);
    delay.SetParameterValue(Delay::kMidiSync, 1.0f);
    delay.SetParameterValue(Delay::kDelayTimeSynced, 8.0f);
    delay.SetSampleRate(kRate, kBlock);
    EffectRig rig(10, 2, kBlock, 120.0f);
    const std::vector<float> burst = Burst(97920);
    const auto out = rig.Render(delay, burst, &burst);
    EXPECT_EQ(FindEcho(out[0], burst, 95950, 96050).lag, 96000u);
}

TEST(DelayTest, TimeIsClampedToTheLineRange)
{
    const struct
    {
        float ms;
        double samples;
    } cases[] = {{0.5f, 96.0}, {250.0f, 12000.0}, {9000.0f, 192000.0}};
    for (const auto& c : cases)
    {
        Delay delay("Delay");
        delay.SetParameterValue(Delay::kDelayTimeMs, c.ms);
        delay.SetSampleRate(kRate, kBlock);
        EffectRig rig(10, 2, kBlock);
        rig.Render(delay, std::vector<float>(kBlock));
        EXPECT_NEAR(delay.delaySmoother.current, c.samples, 0.01) << c.ms;
    }
}

TEST(DelayTest, PingPongAlternatesBetweenChannels)
{
    ScopedFlushDenormals flush;
    Delay delay("Delay");
    OpenDelay(delay, 10.0f, 0.5f, 1.0f);
    delay.SetParameterValue(Delay::kStereoMode, 1.0f);
    delay.SetParameterValue(Delay::kStereoWidthPP, 1.0f);
    delay.SetSampleRate(kRate, kBlock);
    EffectRig rig(10, 2, kBlock);
    const std::vector<float> burst = Burst(4800);
    const std::vector<float> silence(burst.size(), 0.0f);
    const auto out = rig.Render(delay, burst, &silence);

    // The mono sum goes left after D, right after 2D, left again after 3D
    // with the feedback applied once.
    const Echo left1 = FindEcho(out[0], burst, 470, 490);
    const Echo right1 = FindEcho(out[1], burst, 950, 970);
    const Echo left2 = FindEcho(out[0], burst, 1430, 1450);
    EXPECT_EQ(left1.lag, 480u);
    EXPECT_EQ(right1.lag, 960u);
    EXPECT_EQ(left2.lag, 1440u);
    EXPECT_NEAR(left1.gain, 0.5, 0.02);
    EXPECT_NEAR(right1.gain, 0.5, 0.02);
    EXPECT_NEAR(left2.gain, 0.25, 0.02);
    EXPECT_NEAR(FindEcho(out[1], burst, 480, 480).gain, 0.0, 1e-6);

    // Width 0 puts the average of both paths on both outputs.
    Delay centred("Delay");
    OpenDelay(centred, 10.0f, 0.0f, 1.0f);
    centred.SetParameterValue(Delay::kStereoMode, 1.0f);
    centred.SetSampleRate(kRate, kBlock);
    EffectRig rig2(10, 2, kBlock);
    const auto mixed = rig2.Render(centred, burst, &silence);
    EXPECT_EQ(mixed[0], mixed[1]);
    EXPECT_NEAR(FindEcho(mixed[0], burst, 480, 480).gain, 0.25, 0.02);
    EXPECT_NEAR(FindEcho(mixed[0], burst, 960, 960).gain, 0.25, 0.02);
}

TEST(DelayTest, StereoWidthStretchesTheRightEcho)
{
    ScopedFlushDenormals flush;
    Delay delay("Delay");
    OpenDelay(delay, 10.0f, 0.0f, 1.0f);
    delay.SetParameterValue(Delay::kStereoWidth, 0.2f);
    delay.SetSampleRate(kRate, kBlock);
    EffectRig rig(10, 2, kBlock);
    const std::vector<float> burst = Burst(2400);
    const auto out = rig.Render(delay, burst, &burst);
    EXPECT_EQ(FindEcho(out[0], burst, 400, 700).lag, 480u);
    EXPECT_EQ(FindEcho(out[1], burst, 400, 700).lag, 576u);
}

TEST(DelayTest, MissingRightInputFeedsNothingBack)
{
    ScopedFlushDenormals flush;
    const std::vector<float> burst = Burst(4800);
    // Stereo: the right output stays silent and the left echo repeats.
    // Ping-pong: the left line takes half the mono sum, but the unread right
    // line returns nothing, so the echo comes once, shared by both outputs.
    const struct
    {
        float mode;
        double leftFirst, leftSecond, right;
    } cases[] = {{0.0f, 1.0, 0.5, 0.0}, {1.0f, 0.25, 0.0, 0.25}};
    for (const auto& c : cases)
    {
        Delay delay("Delay");
        OpenDelay(delay, 10.0f, 0.5f, 0.5f);
        delay.SetParameterValue(Delay::kStereoMode, c.mode);
        delay.SetSampleRate(kRate, kBlock);
        EffectRig rig(10, 2, kBlock);
        rig.Disconnect(1);
        const auto out = rig.Render(delay, burst);
        EXPECT_NEAR(FindEcho(out[0], burst, 480, 480).gain, c.leftFirst, 0.03) << c.mode;
        EXPECT_NEAR(FindEcho(out[0], burst, 960, 960).gain, c.leftSecond, 0.03) << c.mode;
        EXPECT_NEAR(FindEcho(out[1], burst, 480, 480).gain, c.right, 0.03) << c.mode;
        EXPECT_NEAR(FindEcho(out[1], burst, 960, 960).gain, 0.0, 0.03) << c.mode;
    }
}

// A delay that holds silence (its lines and filters at +0, as after a reset)
// and meets silence takes the same silent block again without work; one that
// meets -0 instead, never silence to it, gives the same values through a time
// change, modulations, a burst and a reset. (Echoes that have died away
// leave the filters a cycle of the smallest floats: that is not silence.)
TEST(DelayTest, HeldSilenceIsTheSameBlockAgain)
{
    ScopedFlushDenormals flush;
    for (const float pingPong : {0.0f, 1.0f})
    {
        SCOPED_TRACE(pingPong != 0.0f ? "ping-pong" : "stereo");
        Delay resting("");
        Delay busy("");
        for (Delay* delay : {&resting, &busy})
        {
            OpenDelay(*delay, 300.0f, 0.4f, 0.5f);
            delay->SetParameter(Delay::kStereoMode, pingPong);
            delay->SetSampleRate(kRate, kBlock);
        }
        EffectRig restingRig(10, 2, kBlock);
        EffectRig busyRig(10, 2, kBlock);
        const std::vector<float> burst = Burst(kBlock * 20);
        const auto run = [&](uint32_t blocks, bool withBurst)
        {
            for (uint32_t b = 0; b < blocks; ++b)
            {
                const auto x = [&](uint32_t, uint32_t i)
                { return withBurst && b < 20 ? burst[b * kBlock + i] : 0.0f; };
                FillInputs(restingRig, 2, kBlock, x);
                FillInputs(busyRig, 2, kBlock,
                           [&](uint32_t c, uint32_t i)
                           {
                               const float v = x(c, i);
                               return v == 0.0f ? -0.0f : v;
                           });
                ProcessSubModule(resting, restingRig.context);
                ProcessSubModule(busy, busyRig.context);
                ASSERT_TRUE(SameOutputs(restingRig, busyRig, 2, kBlock));
            }
        };
        run(50, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "a fresh delay";
        for (Delay* delay : {&resting, &busy})
            delay->SetParameterValue(Delay::kDelayTimeMs, 120.0f);
        run(1, false);
        EXPECT_FALSE(resting.silentFixedPoint) << "the time glides";
        // Its smoother snaps to the new time after about a second.
        run(1500, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "the time has settled";
        restingRig.SetModulation(7, 0.3f);
        busyRig.SetModulation(7, 0.3f);
        run(1500, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "the width has settled";
        restingRig.SetModulation(3, 0.1f);
        busyRig.SetModulation(3, 0.1f);
        run(1500, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "the modulated time has settled";
        run(200, true);
        EXPECT_FALSE(resting.silentFixedPoint) << "echoes";
        for (Delay* delay : {&resting, &busy})
            delay->Reset(false);
        run(1500, false);
        EXPECT_TRUE(resting.silentFixedPoint) << "after a reset";
        run(200, true);
    }
}

TEST(DelayTest, EmptyBlocksAndUnsizedLinesAreHarmless)
{
    Delay unsized("Delay");
    EffectRig rig(10, 2, kBlock);
    ProcessSubModule(unsized, rig.context); // never given a rate
    Delay empty("Delay");
    empty.SetSampleRate(kRate, 0);
    rig.context.frameCount = 0;
    EXPECT_TRUE(ProcessSubModule(empty, rig.context));
}

} // namespace
} // namespace Brenvik::dsp
