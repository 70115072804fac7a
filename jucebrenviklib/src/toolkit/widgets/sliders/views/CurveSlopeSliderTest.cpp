/*
 * Builds curve-slope sliders from XML, paints them into images and compares the pixels with a
 * quadratic curve evaluated separately in CurveTestSegment. The fixture gives each slider a pure
 * green text colour, by which the pixel helpers recognise the curve. The other tests cover the
 * attributes, dragging and the cursor.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/CurveSlopeSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr juce::uint32 kCurveTestGreen = 0xff00ff00u;

// The expected curve, given by the same three points that the slider hands to its path.
struct CurveTestSegment
{
    juce::Point<float> start;
    juce::Point<float> control;
    juce::Point<float> end;

    juce::Point<float> At(float t) const
    {
        // The weights of a quadratic Bezier curve, which sum to 1. For (26, 54), (26, 6), (74, 6)
        // the middle is (38, 18).
        const float u = 1.0f - t;
        return start * (u * u) + control * (2.0f * u * t) + end * (t * t);
    }
};

// The thresholds keep pixels mostly covered by the green stroke and drop its faint antialiased
// edge, a black background and an empty one.
bool CurveTestPainted(const juce::Image& image, int x, int y)
{
    const juce::Colour pixel = image.getPixelAt(x, y);
    return pixel.getAlpha() > 128 && pixel.getGreen() > 128 && pixel.getRed() < 64;
}

// Painted pixels farther than reach from the expected curve.
int CurveTestStrayPixels(const juce::Image& image, const CurveTestSegment& curve, float reach)
{
    int stray = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (!CurveTestPainted(image, x, y))
                continue;
            // Distances are taken from the pixel's centre, half a pixel in from its integer
            // corner.
            const juce::Point<float> centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            float nearest = std::numeric_limits<float>::max();
            // The curve is sampled at 201 points. In the 48 px square it is at most 96 px long, so
            // the samples lie less than half a pixel apart on average.
            for (int i = 0; i <= 200; ++i)
                nearest = std::min(nearest, centre.getDistanceFrom(curve.At(static_cast<float>(i) / 200.0f)));
            if (nearest > reach)
                ++stray;
        }
    return stray;
}

int CurveTestPaintedCount(const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += CurveTestPainted(image, x, y) ? 1 : 0;
    return count;
}

// Curve-slope sliders on parameter 3, built from one element, 100 x 60.
class CurveSlopeSliderTest : public ::testing::Test
{
protected:
    CurveSlopeSliderTest() { builder.model.params[3] = {"Slope", {}, 0.5f, 0.5f, 0, {}}; }

    // The value goes into the model before the build, so the slider starts out with it. Returns
    // null after recording a failure when the element yields another type; callers check for that
    // with ASSERT_NE, which cannot be used here because it needs a function returning void.
    std::unique_ptr<CurveSlopeSlider> Make(const std::string& attributes, float value = 0.5f)
    {
        builder.model.params[3].value = value;
        std::unique_ptr<ISlider> built =
            builder.Build("<curveslopeslider param=\"p3\" " + attributes + "/>", 100, 60);
        auto* slider = dynamic_cast<CurveSlopeSlider*>(built.get());
        EXPECT_NE(slider, nullptr) << attributes;
        if (slider == nullptr)
            return nullptr;
        // Given up only once the cast has succeeded: until then the base pointer still owns the
        // slider and frees it on the early return.
        built.release();
        // The curve is stroked in the text colour, so this is what makes it visible to the pixel
        // helpers.
        slider->SetTextColour(juce::Colour(kCurveTestGreen));
        return std::unique_ptr<CurveSlopeSlider>(slider);
    }
    static juce::Image Snapshot(CurveSlopeSlider& slider)
    {
        // Taken at scale 1, so image pixels match the component's coordinates.
        return slider.createComponentSnapshot(slider.getLocalBounds(), true, 1.0f);
    }

    // Declared before the builder, so JUCE is set up first and shut down only after the builder is
    // gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

// The middle point of each case is the control point, so it shows where the value bends the curve.
// For "2*8" the margin is worked out as 16, leaving 60 - 32 = 28 px from (36, 16).
TEST_F(CurveSlopeSliderTest, DrawsTheBendOfTheValue)
{
    // The defaults give a 48 px square at (26, 6) in 100 x 60.
    const struct
    {
        const char* attributes;
        float value;
        CurveTestSegment curve;
    } cases[] = {
        {"", 0.5f, {{26, 54}, {50, 30}, {74, 6}}},
        {"", 0.0f, {{26, 54}, {26, 6}, {74, 6}}},
        {"", 1.0f, {{26, 54}, {74, 54}, {74, 6}}},
        {R"(rising="false")", 0.0f, {{26, 6}, {26, 54}, {74, 54}}},
        {R"(rising="0")", 1.0f, {{26, 6}, {74, 6}, {74, 54}}},
        {R"(rising="false")", 0.5f, {{26, 6}, {50, 30}, {74, 54}}},
        // "reverse" always follows "rising".
        {R"(rising="false" reverse="1")", 0.0f, {{26, 6}, {26, 54}, {74, 54}}},
        {R"(reverse="0")", 0.0f, {{26, 54}, {26, 6}, {74, 6}}},
        // A 28 px square drawn 2 px wide.
        {R"(margin="2*8" curve-size="2")", 0.5f, {{36, 44}, {50, 30}, {64, 16}}},
    };
    for (const auto& c : cases)
    {
        const auto slider = Make(c.attributes, c.value);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->IsValueReversed(), slider->IsRising()) << c.attributes;
        const juce::Image shot = Snapshot(*slider);
        // Checks both ways: nine points along the curve must be painted, then nothing painted may
        // lie far from it. The two end points are left out, as the stroke is cut off square there.
        for (int i = 1; i < 10; ++i)
        {
            const juce::Point<float> on = c.curve.At(static_cast<float>(i) / 10.0f);
            EXPECT_TRUE(CurveTestPainted(shot, static_cast<int>(on.x), static_cast<int>(on.y)))
                << c.attributes << " at " << c.value << ": " << on.x << "," << on.y;
        }
        // Half the 4 px stroke and a pixel's diagonal.
        EXPECT_EQ(CurveTestStrayPixels(shot, c.curve, 2.8f), 0) << c.attributes << " at " << c.value;
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(Snapshot(*Make("", 0.5f)), "rising_half"));
    EXPECT_TRUE(testing::MatchesApprovedPicture(Snapshot(*Make("", 0.1f)), "rising_low"));
    EXPECT_TRUE(testing::MatchesApprovedPicture(Snapshot(*Make(R"(rising="0")", 0.0f)), "falling_zero"));
}

TEST_F(CurveSlopeSliderTest, TheCurveNeedsATextColourAndLiesOverTheBackground)
{
    const auto slider = Make("");
    ASSERT_NE(slider, nullptr);
    slider->SetBackgroundColour(juce::Colours::black);
    juce::Image shot = Snapshot(*slider);
    // Outside the 48 px square, so only the background can show here.
    EXPECT_EQ(shot.getPixelAt(5, 5), juce::Colours::black);
    EXPECT_TRUE(CurveTestPainted(shot, 50, 30));

    // With a fully transparent text colour the stroke leaves no trace, and the centre shows the
    // black background again.
    slider->SetTextColour(juce::Colour(0x00000000u));
    shot = Snapshot(*slider);
    EXPECT_EQ(shot.getPixelAt(50, 30), juce::Colours::black);
    EXPECT_EQ(CurveTestPaintedCount(shot), 0);
}

TEST_F(CurveSlopeSliderTest, AnInfiniteSizeDrawsNothing)
{
    // The readers have no lower bound: -10^39 reads as minus infinity.
    const auto slider = Make(R"(margin="-1000000000000000000000000000000000000000")");
    ASSERT_NE(slider, nullptr);
    // Minus infinity as margin makes the square's side infinite, so the painting stops before it
    // builds a path, although the text colour is green.
    EXPECT_EQ(CurveTestPaintedCount(Snapshot(*slider)), 0);
}

TEST_F(CurveSlopeSliderTest, AttributesReadAndWrite)
{
    const auto slider = Make(R"(rising="1" margin="3" curve-size="1.5")");
    ASSERT_NE(slider, nullptr);
    const DeclarativeUI::AttributesMap& map = slider->GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "curveslopeslider");
    EXPECT_EQ(static_cast<float>(map.GetEntry("margin").getter(*slider)), 3.0f);
    EXPECT_EQ(static_cast<float>(map.GetEntry("curve-size").getter(*slider)), 1.5f);
    // The default in the map stays 6 although this slider was built with a margin of 3.
    EXPECT_EQ(static_cast<float>(map.GetEntry("margin").defaultValue), 6.0f);
    EXPECT_EQ(static_cast<float>(map.GetEntry("curve-size").defaultValue), 4.0f);
    EXPECT_TRUE(static_cast<bool>(map.GetEntry("rising").defaultValue));
    // Written later, "rising" leaves "reverse" as it was.
    map.GetEntry("rising").setter(*slider, false);
    EXPECT_FALSE(slider->IsRising());
    EXPECT_TRUE(slider->IsValueReversed());

    // 10^39 is above the largest float and is refused, while the same number with a minus sign is
    // accepted in the test above.
    const struct
    {
        const char* attributes;
        const char* error;
    } bad[] = {
        {R"(rising="up")", "rising"},
        {R"(margin="wide")", ""},
        {R"(curve-size="1000000000000000000000000000000000000000")", "curve-size too big"},
    };
    for (const auto& c : bad)
    {
        try
        {
            builder.Build(std::string("<curveslopeslider param=\"p3\" ") + c.attributes + "/>");
            // Reached only when the build did not throw.
            ADD_FAILURE() << c.attributes << " built";
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos)
                << c.attributes << ": " << error.what();
        }
    }
}

// Both directions start at 0.5 with a drag 20 px upward. The rising slider must end lower and the
// falling one higher, because only the rising one is reversed.
TEST_F(CurveSlopeSliderTest, UpwardDragsBendTheCurveUpward)
{
    for (const bool rising : {true, false})
    {
        const auto slider = Make(rising ? "" : R"(rising="0")");
        ASSERT_NE(slider, nullptr);
        const juce::Point<float> down(50.0f, 30.0f);
        const auto mods = juce::ModifierKeys::leftButtonModifier;
        // The three events carry the same press position, so the drag is measured from (50, 30).
        slider->mouseDown(SliderTesting::SliderTestEvent(*slider, 50, 30, mods, 1, down));
        slider->mouseDrag(SliderTesting::SliderTestEvent(*slider, 50, 10, mods, 2, down));
        slider->mouseUp(SliderTesting::SliderTestEvent(*slider, 50, 10, {}, 3, down));
        // Rising bends up toward the top-left corner (0), falling toward
        // the top-right one (1).
        const float value = builder.model.params[3].value;
        EXPECT_EQ(value < 0.5f, rising) << value;
        // Needed for the falling slider: a value that had not moved would satisfy the comparison
        // above.
        EXPECT_NE(value, 0.5f);
    }
}

TEST_F(CurveSlopeSliderTest, CursorFollowsEnablement)
{
    const auto slider = Make("");
    ASSERT_NE(slider, nullptr);
    // Called directly, as this is the step that sets the first cursor.
    slider->UpdateAfterChildrenLoading();
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
    slider->setEnabled(false);
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    slider->setEnabled(true);
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));

    // The flag is set while the slider is still enabled; disabling it then refreshes the cursor,
    // which must keep the resize shape this time.
    slider->SetReactToMouseWhenDisabled(true);
    slider->setEnabled(false);
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
