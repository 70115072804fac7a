/*
 * Tests three value smoothers: a slew limiter with a largest step per tick, a one-pole low-pass,
 * and a low-pass that follows a linear ramp. A smoother gets its settings through public fields,
 * turns them into coefficients, takes a target and is then advanced by Next or ProcessBlock. The
 * first three tests compare with numbers worked out by hand; the last runs copies of one state
 * through both ways of advancing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/SmootherSRL.h"

namespace Brenvik::dsp
{
namespace
{

// UpdateCoefficients comes last because the step size derives from both fields; changing a field
// afterwards needs another call.
SmootherSRL MakeSlewLimiter(float rampTime, float sampleRate)
{
    SmootherSRL smoother;
    smoother.rampTime = rampTime;
    smoother.sampleRate = sampleRate;
    smoother.UpdateCoefficients();
    return smoother;
}

SmootherInterpLPF MakeInterpolating(double smoothingTime, double sampleRate, uint32_t steps)
{
    SmootherInterpLPF smoother;
    smoother.smoothingTime = smoothingTime;
    smoother.sampleRate = sampleRate;
    smoother.interpSteps = steps;
    // Must stay the reciprocal of interpSteps, since both are set by hand here. steps has to be at
    // least 1: a zero would make this infinite.
    smoother.inverseInterpSteps = 1.0 / steps;
    smoother.UpdateCoefficients();
    smoother.SetValue(0.0f);
    return smoother;
}

TEST(SmootherTest, SlewLimiterStepsAndBlockFill)
{
    SmootherSRL smoother = MakeSlewLimiter(0.05f, 48000.0f);
    // 0.05 s at 48000 Hz is 2400 ticks for a change of 1, so one tick may move by 1/2400.
    EXPECT_FLOAT_EQ(smoother.maxStep, 1.0f / 2400.0f);

    smoother.SetTarget(1.0f);
    int ticks = 0;
    // The bound turns a smoother that fails to arrive into a failed check instead of an endless
    // loop.
    while (smoother.current != smoother.target && ticks < 10000)
    {
        smoother.Next();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 2400, 1);

    smoother.SetValue(0.0f);
    // 0.001 is 2.4 steps of 1/2400: two full steps give 0.000417 and 0.000833, and the third is
    // cut short to land on the target exactly.
    smoother.SetTarget(0.001f);
    float out[8];
    smoother.ProcessBlock(out, 8);
    EXPECT_NEAR(out[0], 0.000417f, 1e-6f);
    EXPECT_NEAR(out[1], 0.000833f, 1e-6f);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(out[i], 0.001f) << i;

    // Without coefficients it holds; with a zero ramp time it jumps.
    SmootherSRL fresh;
    fresh.SetTarget(1.0f);
    EXPECT_EQ(fresh.Next(), 0.0f);
    SmootherSRL instant = MakeSlewLimiter(0.0f, 48000.0f);
    instant.SetTarget(0.5f);
    EXPECT_EQ(instant.Next(), 0.5f);
}

TEST(SmootherTest, LowPassFollowsWithinItsTimeAndSnaps)
{
    SmootherLPF smoother;
    smoother.smoothingTime = 0.005;
    smoother.sampleRate = 48000.0;
    smoother.UpdateCoefficients();
    // 5 ms at 48000 Hz is 240 ticks, and the remaining distance shrinks by the factor exp(-5/240)
    // per tick. After 240 ticks exp(-5), about 0.0067, is left.
    EXPECT_NEAR(smoother.Pole(), std::exp(-5.0 / 240.0), 1e-15);
    EXPECT_NEAR(smoother.pole4, std::pow(smoother.Pole(), 4), 1e-15);

    smoother.SetTarget(1.0f);
    for (int i = 0; i < 240; ++i)
        smoother.Next();
    EXPECT_NEAR(1.0 - smoother.current, std::exp(-5.0), 1e-9);
    // A geometric decay closes in on the target step by step; the snap makes exact equality come
    // within the bound.
    for (int i = 0; i < 10000 && smoother.current != smoother.target; ++i)
        smoother.Next();
    EXPECT_EQ(smoother.current, 1.0);

    // Setting the same target again keeps the snap threshold.
    smoother.snapThreshold = 0.5;
    smoother.SetTarget(1.0f);
    EXPECT_EQ(smoother.snapThreshold, 0.5);
    smoother.SetTarget(2.0f);
    EXPECT_DOUBLE_EQ(smoother.snapThreshold, 2e-12);

    // Without coefficients the first tick lands on the target.
    SmootherLPF fresh;
    fresh.SetTarget(0.25f);
    EXPECT_EQ(fresh.Next(), 0.25f);
}

TEST(SmootherTest, InterpolatingSmootherReachesTheRampEndAtTheBlockEnd)
{
    SmootherInterpLPF smoother = MakeInterpolating(0.005, 48000.0, 48);
    smoother.SetTarget(1.0f);
    std::vector<float> out(48);
    smoother.ProcessBlock(out.data(), 48);
    EXPECT_DOUBLE_EQ(smoother.rampValue, 1.0);
    // After 48 ticks the counter stands at 47, one below the ramp length.
    EXPECT_EQ(smoother.interpCounter, 47u);
    EXPECT_LT(out[47], 1.0f) << "the low-pass still lags";
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_GT(out[i], out[i - 1]);
}

enum class Kind
{
    SlewLimiter,
    Interpolating,
};

struct BlockCase
{
    const char* label;
    Kind kind;
    float start;
    float target;
    uint32_t steps;     // interpolating: ramp length; slew limiter: unused
    uint32_t warmTicks; // Next calls between SetTarget and the comparison
    uint32_t count;
};

// ProcessBlock(n) must leave a smoother where n calls of Next leave it.
TEST(SmootherTest, BlockFillMatchesSingleSteps)
{
    // The slew rows use 0.01 s at 44100 Hz, 441 ticks per unit. A rise of 0.01 takes 4.41 steps
    // and ends on the fifth sample; a rise of 1 outlasts 64 samples. Falling from 0.5 to 0.49,
    // three warm ticks leave about 0.0032, so the fill arrives on its second sample.
    const BlockCase cases[] = {
        {"slew rising inside the block", Kind::SlewLimiter, 0.0f, 0.01f, 0, 0, 64},
        {"slew rising past the block", Kind::SlewLimiter, 0.0f, 1.0f, 0, 0, 64},
        {"slew falling inside the block", Kind::SlewLimiter, 0.5f, 0.49f, 0, 3, 32},
        {"slew falling past the block", Kind::SlewLimiter, 1.0f, -1.0f, 0, 0, 16},
        {"slew idle", Kind::SlewLimiter, 0.3f, 0.3f, 0, 0, 8},
        {"low-pass only", Kind::Interpolating, 0.0f, 1.0f, 1, 0, 64},
        {"low-pass snapping", Kind::Interpolating, 0.0f, 1.0f, 1, 4000, 64},
        {"ramp of one block", Kind::Interpolating, 0.0f, 1.0f, 48, 0, 48},
        {"ramp ending inside the block", Kind::Interpolating, 1.0f, -0.5f, 20, 0, 48},
        {"ramp started by single steps", Kind::Interpolating, 0.0f, 1.0f, 48, 10, 48},
        {"ramp longer than the block", Kind::Interpolating, 0.2f, 0.8f, 200, 0, 48},
        {"interpolating idle", Kind::Interpolating, 0.6f, 0.6f, 48, 0, 16},
    };
    for (const BlockCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<float> block(c.count);
        if (c.kind == Kind::SlewLimiter)
        {
            SmootherSRL stepped = MakeSlewLimiter(0.01f, 44100.0f);
            stepped.SetValue(c.start);
            stepped.SetTarget(c.target);
            for (uint32_t i = 0; i < c.warmTicks; ++i)
                stepped.Next();
            // Copied after the warm ticks, so the block fill and the single steps start from one
            // state.
            SmootherSRL filled = stepped;
            filled.ProcessBlock(block.data(), c.count);
            for (uint32_t i = 0; i < c.count; ++i)
                EXPECT_NEAR(block[i], stepped.Next(), 1e-6f) << i;
            EXPECT_NEAR(filled.current, stepped.current, 1e-6f);
            // Arrival is compared exactly, since a fill that stopped just short would pass the
            // near check.
            EXPECT_EQ(filled.current == filled.target, stepped.current == stepped.target);
        }
        else
        {
            SmootherInterpLPF stepped = MakeInterpolating(0.005, 44100.0, c.steps);
            stepped.SetValue(c.start);
            stepped.SetTarget(c.target);
            for (uint32_t i = 0; i < c.warmTicks; ++i)
                stepped.Next();
            SmootherInterpLPF filled = stepped;
            SmootherInterpLPF skipped = stepped;
            filled.ProcessBlock(block.data(), c.count);
            // Skipping a block is the settled fill without its writes, and
            // anything else leaves the smoother untouched.
            if (skipped.SkipSettledBlock(c.count))
            {
                for (uint32_t i = 0; i < c.count; ++i)
                    EXPECT_EQ(block[i], static_cast<float>(skipped.target)) << i;
                EXPECT_EQ(skipped.interpCounter, filled.interpCounter);
                EXPECT_EQ(skipped.current, filled.current);
                EXPECT_EQ(skipped.rampValue, filled.rampValue);
            }
            else
            {
                // A smoother at rest must accept the skip, so a refusal is valid only when start
                // and target differ.
                EXPECT_NE(c.start, c.target);
                // stepped has not advanced yet and still shows the state skipped was copied from;
                // its single steps must stay below this check.
                EXPECT_EQ(skipped.interpCounter, stepped.interpCounter);
                EXPECT_EQ(skipped.current, stepped.current);
            }
            for (uint32_t i = 0; i < c.count; ++i)
                EXPECT_NEAR(block[i], stepped.Next(), 1e-6f) << i;
            EXPECT_NEAR(filled.current, stepped.current, 1e-9);
            EXPECT_NEAR(filled.rampValue, stepped.rampValue, 1e-9);
            EXPECT_EQ(filled.interpCounter, stepped.interpCounter);
            EXPECT_EQ(filled.current == filled.target, stepped.current == stepped.target);
        }
    }
}

} // namespace
} // namespace Brenvik::dsp
