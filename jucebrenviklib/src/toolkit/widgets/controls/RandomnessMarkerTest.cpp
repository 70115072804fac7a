/*
 * Paints one marker of 100 by 80 pixels in several states and counts the painted pixels in the
 * areas around its central circle. The state builds up from step to step: the amounts start at
 * zero, then the horizontal one passes the circle, then both do.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/RandomnessMarker.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::CountOpaque;
using EnvelopeTesting::Paint;

TEST(RandomnessMarkerTest, DrawsFadingWedgesOnlyOnAxesBeyondTheCentralArea)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RandomnessMarker marker("m");
    marker.setSize(100, 80);
    marker.SetColour(juce::Colour(0xFFFFA000u));
    marker.SetMinimumSize(20);
    bool self = true;
    bool children = true;
    marker.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
    // Both amounts are still zero, so DrawBackground returns before painting.
    EXPECT_EQ(CountOpaque(Paint(marker), marker.getLocalBounds()), 0);

    // The central circle spans x 40 to 60 and y 30 to 50, and these four areas border it without
    // overlapping it.
    const juce::Rectangle<int> above(40, 0, 20, 30);
    const juce::Rectangle<int> below(40, 50, 20, 30);
    const juce::Rectangle<int> left(0, 30, 40, 20);
    const juce::Rectangle<int> right(60, 30, 40, 20);
    // 0.2 of 80 pixels is below the 20-pixel centre: nothing vertical.
    marker.SetVerticalAmount(0.2f);
    // 0.8 of 100 pixels is 80, so the side wedges end at x = 10 and x = 90.
    marker.SetHorizontalAmount(0.8f);
    juce::Image image = Paint(marker);
    EXPECT_EQ(CountOpaque(image, above) + CountOpaque(image, below), 0);
    EXPECT_GT(CountOpaque(image, left), 20);
    EXPECT_GT(CountOpaque(image, right), 20);

    // 0.9 of 80 pixels is 72, now well beyond the 20-pixel centre.
    marker.SetVerticalAmount(0.9f);
    marker.SetHighlighted(true);
    image = Paint(marker);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "RandomnessMarker"));
    EXPECT_GT(CountOpaque(image, above), 20);
    EXPECT_EQ(CountOpaque(image, above), CountOpaque(image, below));
    // Strongest at the centre (half alpha when highlighted), fading out.
    EXPECT_GT(image.getPixelAt(50, 28).getAlpha(), image.getPixelAt(50, 10).getAlpha());
    // 0.5 times 255 is 127.5, which lround turns into 128.
    EXPECT_LE(image.getPixelAt(50, 28).getAlpha(), 128);
    // Nothing inside the central area.
    EXPECT_EQ(image.getPixelAt(50, 36).getAlpha(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
