/*
 * Checks the two-strip slider by its pixels, its hit area and its build errors. The fixture writes
 * a small and a large strip, each in a single colour, so a scan of the middle row shows which
 * picture was drawn and how wide. Pointer events are sent straight to the slider, which is painted
 * again after entering to see the swap.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/HoverableSlider.h"

#include <gtest/gtest.h>

#include <string>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ImageSliderTesting::NearColour;
using ImageSliderTesting::PaintImageSlider;

const juce::Colour kHoverableNormal(0xffc04020u);
const juce::Colour kHoverableHover(0xff2040c0u);

class HoverableSliderTest : public SimpleSliderTesting::SimpleSliderFixture
{
protected:
    HoverableSliderTest()
    {
        WriteStrip("small_4.png", 4, 60, 60, [](int) { return kHoverableNormal; });
        WriteStrip("large_4.png", 4, 80, 80, [](int) { return kHoverableHover; });
    }

    // The columns of the middle row in colour, as "first-last".
    static std::string MiddleRun(const juce::Image& image, juce::Colour colour)
    {
        // Both ends stay at -1 when no pixel matches, which gives "-1--1" and so cannot pass for a
        // real run. Gaps inside the run go unnoticed.
        int first = -1;
        int last = -1;
        const int row = image.getHeight() / 2;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (!NearColour(image.getPixelAt(x, row), colour))
                continue;
            first = first < 0 ? x : first;
            last = x;
        }
        return std::to_string(first) + "-" + std::to_string(last);
    }
};

// The 60 px frame is drawn at 60/80 of an 80 px slider, with 10 px free on each side: columns 10
// to 69.
TEST_F(HoverableSliderTest, TheNormalPictureShrinksByTheWidthRatio)
{
    const auto slider =
        Build<HoverableSlider>("<hoverable_knob param='p1' image='small_4.png' hover-image='large_4.png'/>");
    ASSERT_EQ(slider->getWidth(), 80);
    const juce::Image normal = PaintImageSlider(*slider);
    EXPECT_TRUE(testing::MatchesApprovedPicture(normal, "hoverable_slider_normal"));
    EXPECT_EQ(MiddleRun(normal, kHoverableNormal), "10-69");

    slider->mouseEnter(Event(*slider, 40, 40, {}, {40, 40}));
    EXPECT_EQ(slider->GetCurrentImageKey(), "hover-image");
    const juce::Image hovered = PaintImageSlider(*slider);
    EXPECT_TRUE(testing::MatchesApprovedPicture(hovered, "hoverable_slider_hovered"));
    // The hover picture has no margin, so its colour must reach both edges.
    EXPECT_EQ(MiddleRun(hovered, kHoverableHover), "0-79");
    slider->mouseExit(Event(*slider, 90, 40, {}, {40, 40}));
    EXPECT_EQ(slider->GetCurrentImageKey(), "image");
}

// The slider is 80 px wide with its centre at 40. With 0.25 the squared limit is 400: x = 59 gives
// 19 * 19 = 361 and hits, x = 60 gives exactly 400 and misses.
TEST_F(HoverableSliderTest, HitsOnlyInsideTheRadius)
{
    const struct
    {
        const char* radius;
        float kept;
        int insideX;
        int outsideX;
    } cases[] = {
        {"0.25", 0.25f, 59, 60},
        {"0", 1.0f, 79, 80},
        {"-2", 1.0f, 79, 80},
    };
    // The rows with "0" and "-2" must keep the default of 1, whose limit of 1600 lets 79 in and
    // keeps 80 out.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radius);
        const auto slider = Build<HoverableSlider>(
            std::string(
                "<hoverable_knob param='p1' image='small_4.png' hover-image='large_4.png' hit-radius='") +
            c.radius + "'/>");
        EXPECT_EQ(slider->GetHitRadius(), c.kept);
        EXPECT_TRUE(slider->hitTest(c.insideX, 40));
        EXPECT_FALSE(slider->hitTest(c.outsideX, 40));
    }
}

// A missing attribute and a strip that cannot be found fail with different messages, and the
// second names the strip at fault, whichever of the two it is.
TEST_F(HoverableSliderTest, BothPicturesAreRequired)
{
    EXPECT_NE(BuildError<HoverableSlider>("<hoverable_knob param='p1' image='small_4.png'/>")
                  .find("Attribute (hover-image) required not defined"),
              std::string::npos);
    EXPECT_NE(BuildError<HoverableSlider>(
                  "<hoverable_knob param='p1' image='small_4.png' hover-image='lost_4.png'/>")
                  .find("Can't find image strip lost_4.png for slider s"),
              std::string::npos);
    EXPECT_NE(BuildError<HoverableSlider>(
                  "<hoverable_knob param='p1' image='lost_4.png' hover-image='large_4.png'/>")
                  .find("Can't find image strip lost_4.png for slider s"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
