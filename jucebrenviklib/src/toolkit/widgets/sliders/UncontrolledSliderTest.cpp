/*
 * Checks dragging, bar geometry and paint order through a concrete slider whose callback appends
 * each value to a list. Drags call the mouse handlers directly with made-up events, so no real
 * pointer is involved. Painting is checked by rendering the slider to an image and reading its
 * pixels, where the red bar colour stands out from the transparent rest.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/UncontrolledSlider.h"

#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/DispersionSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class UncontrolledSliderTest : public ::testing::Test
{
protected:
    UncontrolledSliderTest()
    {
        parent.setBounds(0, 0, 200, 200);
        parent.addAndMakeVisible(slider);
        slider.setBounds(10, 10, 20, 100);
        slider.SetBarColour(juce::Colour(0xFFFF0000u));
    }

    juce::MouseEvent At(int y)
    {
        return SliderTesting::SliderTestEvent(slider, 5.0f, static_cast<float>(y), {}, 0);
    }

    // Press at y0, drag through ys, release at the last.
    void Drag(int y0, const std::vector<int>& ys)
    {
        slider.mouseDown(At(y0));
        for (const int y : ys)
            slider.mouseDrag(At(y));
        // With no moves the release falls on the press point, as back() may not be called on an
        // empty vector.
        slider.mouseUp(At(ys.empty() ? y0 : ys.back()));
    }

    // At scale 1 an image pixel matches a component pixel, so the tests can use slider coordinates
    // to look up colours.
    juce::Image Snapshot() { return slider.createComponentSnapshot(slider.getLocalBounds(), true, 1.0f); }

    // Declared first, so that the toolkit is up before the components are made and is shut down
    // after they are gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    std::vector<float> applied;
    juce::Component parent;
    DispersionSlider slider{"dispersion", [this](float value) { applied.push_back(value); }};
};

TEST_F(UncontrolledSliderTest, VerticalDragsMoveTheValueWithinItsRange)
{
    slider.SetValue(0.2f);
    applied.clear();
    // The first move is 20 pixels up, 0.2 to 0.4, and the second 30 more, to 0.7. The press and
    // the release apply no value, hence two entries.
    Drag(60, {40, 10});
    EXPECT_NEAR(slider.GetValue(), 0.7f, 1e-6f);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_NEAR(applied.front(), 0.4f, 1e-6f);
    // Further up stops at the top of the range.
    Drag(60, {-40});
    EXPECT_EQ(slider.GetValue(), 1.0f);
    // 240 pixels down ask for 1 - 2.4, which the clamp turns into exactly 0.
    Drag(60, {300});
    EXPECT_EQ(slider.GetValue(), 0.0f);

    // Drags without a press, or after the release, change nothing.
    applied.clear();
    slider.mouseDrag(At(0));
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(slider.IsDragging());

    slider.SetBipolar(true);
    slider.SetValue(0.0f);
    // The two moves of 50 pixels take 0 to -0.5 and then -1. The drag after it starts at the lower
    // end and must stay there.
    Drag(0, {50, 100});
    EXPECT_NEAR(slider.GetValue(), -1.0f, 1e-6f);
    Drag(0, {100});
    EXPECT_EQ(slider.GetValue(), -1.0f);
}

TEST_F(UncontrolledSliderTest, BarGrowsFromItsOrigin)
{
    struct Case
    {
        int32_t vertical;
        bool bipolar;
        float value;
        juce::Rectangle<float> bar; // in a 20 x 100 (vertical) or 100 x 20 slider
    };
    // A bipolar 0 still has a position: an empty bar at the middle, y 50 with height 0.
    const Case cases[] = {
        {1, false, 0.25f, {0.0f, 75.0f, 20.0f, 25.0f}}, {1, true, 0.5f, {0.0f, 25.0f, 20.0f, 25.0f}},
        {1, true, -0.5f, {0.0f, 50.0f, 20.0f, 25.0f}},  {1, true, 0.0f, {0.0f, 50.0f, 20.0f, 0.0f}},
        {0, false, 0.25f, {0.0f, 0.0f, 25.0f, 20.0f}},  {0, true, 0.5f, {50.0f, 0.0f, 25.0f, 20.0f}},
        {0, true, -1.0f, {0.0f, 0.0f, 50.0f, 20.0f}},
    };
    for (const Case& c : cases)
    {
        slider.SetVertical(c.vertical);
        slider.SetBipolar(c.bipolar);
        if (c.vertical != 0)
            slider.setSize(20, 100);
        else
            slider.setSize(100, 20);
        slider.SetValue(c.value);
        const juce::Rectangle<float> bar = slider.GetBarBounds(c.value, static_cast<float>(slider.getWidth()),
                                                               static_cast<float>(slider.getHeight()));
        EXPECT_EQ(bar, c.bar) << c.vertical << " " << c.bipolar << " " << c.value;

        // Painted: red inside the bar, nothing outside it.
        const juce::Image image = Snapshot();
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
            {
                // Pixel centres avoid doubt at the edges: the expected bars end on whole pixels,
                // so a centre is clearly inside or outside. Every third pixel in each direction is
                // sampled.
                const juce::Point<float> centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const juce::uint32 expected = c.bar.contains(centre) ? 0xFFFF0000u : 0u;
                ASSERT_EQ(image.getPixelAt(x, y).getARGB(), expected)
                    << c.vertical << " " << c.bipolar << " " << c.value << " at " << x << "," << y;
            }
    }

    // The bipolar bar below the middle, looked at once.
    slider.SetVertical(1);
    slider.SetBipolar(true);
    slider.setSize(20, 100);
    // The bar runs from y 50 to y 80, as 0.6 of the lower 50 pixels is 30. At scale 3 the picture
    // is 60 by 300 pixels.
    slider.SetValue(-0.6f);
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(
        slider.createComponentSnapshot(slider.getLocalBounds(), true, 3.0f), "bipolar"));
}

TEST_F(UncontrolledSliderTest, ADisabledSliderDrawsItsBorderOverTheBar)
{
    slider.SetValue(1.0f);
    // The slider's own look and its disabled look get the same border, so both passes below can
    // expect the same colours.
    for (ADrawable* look : {static_cast<ADrawable*>(&slider), &slider.GetDisableDrawable()})
    {
        look->SetBorderEnabled(true);
        look->GetBorder().SetColour(juce::Colour(0xFF00FF00u));
        look->GetBorder().SetThickness(2.0f);
    }
    for (const bool enabled : {true, false})
    {
        slider.setEnabled(enabled);
        const juce::Image image = Snapshot();
        // At value 1 the bar fills the whole slider, so a green pixel at x 0 shows that the border
        // was painted after it. X 10 lies well inside the 2 pixel border and stays red.
        EXPECT_EQ(image.getPixelAt(0, 50).getARGB(), 0xFF00FF00u) << enabled;
        EXPECT_EQ(image.getPixelAt(10, 50).getARGB(), 0xFFFF0000u) << enabled;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
