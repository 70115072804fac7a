/*
 * Checks the painting of sliders by reading back pixels, and checks cursor places and hit tests by
 * direct calls. Each test sets the value of parameter p1, builds a slider from a line of XML and
 * paints it to an image where pixels matter. Rows and columns are compared as "first-last" runs,
 * both ends included, and two tests also compare the whole picture with an approved one.
 */
#include <gtest/gtest.h>

#include <string>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ImageSliderTesting::NearColour;
using ImageSliderTesting::PaintImageSlider;
using SliderTesting::PaintedRows;

// Both colours are opaque and far apart, so a painted pixel can be told to be bar or background.
const juce::Colour kSliderDrawingFg(0xff20c040u);
const juce::Colour kSliderDrawingBg(0xff203080u);

// The columns of row whose pixel is colour, as "first-last" runs.
std::string SliderDrawingColumns(const juce::Image& image, int row, juce::Colour colour)
{
    std::string runs;
    int start = -1;
    // Runs one step past the last column. That step never counts as a hit, so it closes a run that
    // reaches the right edge. The width test stands first and keeps getPixelAt inside the image.
    for (int x = 0; x <= image.getWidth(); ++x)
    {
        const bool hit = x < image.getWidth() && NearColour(image.getPixelAt(x, row), colour);
        if (hit && start < 0)
            start = x;
        if (!hit && start >= 0)
        {
            runs += (runs.empty() ? "" : ",") + std::to_string(start) + "-" + std::to_string(x - 1);
            start = -1;
        }
    }
    return runs;
}

class SliderDrawingTest : public SimpleSliderTesting::SimpleSliderFixture
{
protected:
    // The colours are set after building, on the finished slider. Without withBackground the
    // background keeps what the build gave it.
    std::unique_ptr<Slider> Coloured(const std::string& xml, int width, int height, bool withBackground)
    {
        auto slider = Build(xml, width, height);
        slider->GetForeground().SetColour(kSliderDrawingFg);
        if (withBackground)
            slider->GetBackground().SetColour(kSliderDrawingBg);
        return slider;
    }
};

TEST_F(SliderDrawingTest, WithoutAPictureABarRunsFromTheOrigin)
{
    model.params[1].value = 0.75f;
    const auto fromMiddle = Coloured("<knob param='p1' origin='0.5'/>", 20, 100, false);
    const juce::Image middle = PaintImageSlider(*fromMiddle);
    EXPECT_TRUE(testing::MatchesApprovedPicture(middle, "slider_bar_from_origin"));
    // Rows count from the top: 0.75 lies at row 25 and the origin 0.5 at row 50, which is the
    // first row left out.
    EXPECT_EQ(PaintedRows(middle, 10, kSliderDrawingFg.getARGB()), "25-49");

    model.params[1].value = 0.3f;
    const auto fromBottom = Coloured("<knob param='p1'/>", 20, 100, false);
    // With no origin attribute the bar stands on the bottom edge: 0.3 of 100 rows are the last 30.
    EXPECT_EQ(PaintedRows(PaintImageSlider(*fromBottom), 10, kSliderDrawingFg.getARGB()), "70-99");
}

TEST_F(SliderDrawingTest, InnerWidthNarrowsTheBarAroundTheCentre)
{
    model.params[1].value = 0.5f;
    const auto bar = Coloured("<fader param='p1' style='kVerticalBar' inner-width='0.5'/>", 40, 100, true);
    const juce::Image image = PaintImageSlider(*bar);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "slider_inner_width"));
    // At a value of 0.5 row 75 lies in the filled half and row 25 in the empty one. Both must show
    // the same 20 of 40 columns, so the background is narrowed like the bar.
    EXPECT_EQ(SliderDrawingColumns(image, 75, kSliderDrawingFg), "10-29");
    EXPECT_EQ(SliderDrawingColumns(image, 25, kSliderDrawingBg), "10-29");
    EXPECT_EQ(PaintedRows(image, 20, kSliderDrawingFg.getARGB()), "50-99");

    const auto across = Coloured("<fader param='p1' style='kHorizontalBar' origin='0.25'/>", 100, 20, true);
    // A value of 0.5 and an origin of 0.25 over 100 columns leave 25 to 49.
    EXPECT_EQ(SliderDrawingColumns(PaintImageSlider(*across), 10, kSliderDrawingFg), "25-49");
}

TEST_F(SliderDrawingTest, FaderCursorTravelsWithCroppingAndShift)
{
    folder.Write("cursor.png",
                 ImageSliderTesting::StripPng(
                     40, 20, [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); }));
    // The 40 by 20 cursor fills the width of the vertical faders, so it has 80 rows of travel.
    // Cropping by 10 at each end stretches that to -10 .. 90. A shift of 10 makes the cursor 10
    // narrower and puts it fully right at v = 1.
    const struct
    {
        const char* xml;
        int width;
        int height;
        float v;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {"<fader param='p1' image='cursor.png' style='kVerticalFader'/>", 40, 100, 0.5f, {0, 40, 40, 20}},
        {"<fader param='p1' image='cursor.png' style='kVerticalFader' cropping-min='10' cropping-max='10'/>",
         40,
         100,
         1.0f,
         {0, -10, 40, 20}},
        {"<fader param='p1' image='cursor.png' style='kVerticalFader' cropping-min='10' cropping-max='10'/>",
         40,
         100,
         0.0f,
         {0, 90, 40, 20}},
        {"<fader param='p1' image='cursor.png' style='kVerticalFader' shift-px='10'/>",
         40,
         100,
         1.0f,
         {10, 0, 30, 20}},
        {"<fader param='p1' image='cursor.png' style='kHorizontalFader'/>", 100, 10, 0.5f, {40, 0, 20, 10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto fader = Build(c.xml, c.width, c.height);
        // The position is passed in directly, so the value of the parameter plays no part in these
        // cases.
        EXPECT_EQ(fader->GetFaderCursorBounds(40, 20, c.v), c.bounds);
    }
}

TEST_F(SliderDrawingTest, StripFrameIsDrawnAndTransparentPixelsLetClicksThrough)
{
    WriteStrip("knob_31.png", 31, 8, 8);
    WriteStrip("clear_4.png", 4, 8, 8, [](int) { return juce::Colours::transparentBlack; });
    model.params[1].value = 0.5f;
    const auto knob = Build("<knob param='p1' image='knob_31.png'/>", 16, 16);
    // At 0.5 the middle frame is due, which is number 16 of 31 when counting from 1.
    EXPECT_TRUE(
        NearColour(PaintImageSlider(*knob).getPixelAt(8, 8), ImageSliderTesting::StripFrameColour(16)));
    EXPECT_TRUE(knob->hitTest(8, 8));

    // All three pictures are fully transparent. The bar style is still hit, because hitTest
    // answers for it before it looks at a pixel.
    const struct
    {
        const char* xml;
        bool hit;
    } cases[] = {
        {"<knob param='p1' image='clear_4.png'/>", false},
        {"<fader param='p1' image='clear_4.png' style='kVerticalFader'/>", false},
        {"<fader param='p1' image='clear_4.png' style='kVerticalBar'/>", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(Build(c.xml, 16, 16)->hitTest(8, 8), c.hit);
    }
}

TEST_F(SliderDrawingTest, GhostShowsOnlyWhereItDiffersFromTheValue)
{
    model.params[1].value = 0.3f;
    const auto bar = Coloured("<fader param='p1' style='kVerticalBar' show-ghost='1'/>", 10, 100, false);
    // Must stay the same expression as in Slider::GetGhostBarColour, or no pixel would match.
    const juce::uint32 ghost = kSliderDrawingFg.withAlpha(juce::uint8(0x80)).contrasting(0.1f).getARGB();
    bar->SetGhostValue(0.6f);
    // The value fills rows 70 to 99, and the ghost at 0.6 begins at row 40, so it shows in the 30
    // rows between.
    EXPECT_EQ(PaintedRows(PaintImageSlider(*bar), 5, ghost), "40-69");
    bar->SetGhostValue(0.3f);
    EXPECT_EQ(PaintedRows(PaintImageSlider(*bar), 5, ghost), "");
    // A negative ghost value means that there is no ghost.
    bar->SetGhostValue(-1.0f);
    EXPECT_EQ(PaintedRows(PaintImageSlider(*bar), 5, ghost), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
