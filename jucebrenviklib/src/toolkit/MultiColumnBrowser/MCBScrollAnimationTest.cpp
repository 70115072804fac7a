/*
 * Checks the slide with hand-made clock values, so no test waits for real time. The cases cover
 * the lookup of curves by name, a whole slide up to its end, a change of target on the way and a
 * zero duration.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBScrollAnimation.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// One millisecond in the nanoseconds the animation counts in.
constexpr int64_t kScrollMs = 1000000;

TEST(MCBScrollAnimationTest, CurvesComeFromTheirNames)
{
    EXPECT_EQ(MCBScrollAnimation(250, "InQuad").GetEasingType(), 1);
    EXPECT_EQ(MCBScrollAnimation(250, "OutCubic").GetEasingType(), 5);
    EXPECT_EQ(MCBScrollAnimation(250, "Bogus").GetEasingType(), 0);
}

TEST(MCBScrollAnimationTest, SlidesEaseAndEndAtTheTarget)
{
    MCBScrollAnimation animation(200, "InQuad");
    ASSERT_TRUE(animation.Start(1000 * kScrollMs, 0, -401));
    // A time before the start gives no frame but leaves the slide running.
    EXPECT_FALSE(animation.Tick(999 * kScrollMs).has_value());
    EXPECT_EQ(animation.Tick(1000 * kScrollMs)->position, 0);
    // InQuad at half time covers a quarter of the way.
    EXPECT_EQ(animation.Tick(1100 * kScrollMs)->position, -101);
    // 1200 ms is the end time itself and still counts as running; 1201 ms is the first tick past
    // it.
    EXPECT_FALSE(animation.Tick(1200 * kScrollMs)->finished);
    const auto last = animation.Tick(1201 * kScrollMs);
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(last->finished);
    EXPECT_EQ(last->position, -401);
    EXPECT_FALSE(animation.IsRunning());
    EXPECT_FALSE(animation.Tick(1300 * kScrollMs).has_value());
}

TEST(MCBScrollAnimationTest, ANewTargetKeepsTheFirstTimeSpan)
{
    MCBScrollAnimation animation(250, "Linear");
    animation.Start(0, 0, 999);
    // 100 of 250 ms on the way to 999 is 399.6, floored to 399.
    EXPECT_EQ(animation.Tick(100 * kScrollMs)->position, 399);
    animation.Start(100 * kScrollMs, 399, -501);
    // From the first start position towards the new target.
    EXPECT_EQ(animation.Tick(150 * kScrollMs)->position, -301);
    EXPECT_FALSE(animation.Tick(250 * kScrollMs)->finished);
    const auto end = animation.Tick(251 * kScrollMs);
    EXPECT_TRUE(end->finished);
    EXPECT_EQ(end->position, -501);
}

TEST(MCBScrollAnimationTest, NoDurationMovesAtOnce)
{
    MCBScrollAnimation animation(0, "InQuad");
    // A refused start leaves the object idle, so later ticks give nothing.
    EXPECT_FALSE(animation.Start(0, 0, 50));
    EXPECT_FALSE(animation.IsRunning());
    EXPECT_FALSE(animation.Tick(kScrollMs).has_value());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
