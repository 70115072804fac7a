/*
 * Renders drawables into small images and reads single pixels back, to check how colour, bounds,
 * outline and gradient resolve between a drawable and its parent. The hover drawables set few
 * values of their own, so what they paint shows what they inherit. The XML test reads two nodes
 * into one object, which shows what a second read resets.
 */
#include "FilledDrawable.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace testing;

juce::Image Paint(FilledDrawable& drawable, int width = 40, int height = 40)
{
    return Render(width, height, [&](juce::Graphics& g) { drawable.Paint(g); });
}

TEST(FilledDrawableTest, ColourOrNothing)
{
    FilledDrawable fill;
    fill.SetReferenceBounds({0, 0, 40, 40});
    // No colour anywhere: transparent black, nothing painted.
    EXPECT_EQ(fill.GetColour(), juce::Colour());
    EXPECT_EQ(Paint(fill).getPixelAt(20, 20), juce::Colour());

    fill.SetColour(juce::Colours::red);
    fill.SetBounds({10, 0, 20, 40});
    const juce::Image image = Paint(fill);
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(5, 20).getAlpha(), 0);

    // A rectangle without width paints nothing.
    fill.SetBounds({10, 0, 0, 40});
    EXPECT_EQ(Paint(fill).getPixelAt(10, 20).getAlpha(), 0);

    // An ellipse outline along the chain replaces the rectangle.
    FilledDrawable hover;
    // hover has no colour of its own and paints fill's red.
    hover.SetParent(&fill);
    ComponentShape ellipse;
    ellipse.kind = ComponentShape::Kind::Ellipse;
    ellipse.bounds = {0, 0, 40, 40};
    fill.SetOutline(ellipse);
    // fill's own bounds have no width by now, so the red here proves that the outline brings its
    // own bounds. Pixel (1, 1) lies inside the 40 by 40 box but about 26 from its centre, outside
    // the radius of 20.
    const juce::Image round = Paint(hover);
    EXPECT_EQ(round.getPixelAt(20, 20), juce::Colours::red);
    EXPECT_EQ(round.getPixelAt(1, 1).getAlpha(), 0);
}

TEST(FilledDrawableTest, GradientWithoutStopsShadesTheColour)
{
    FilledDrawable base;
    base.SetReferenceBounds({0, 0, 40, 100});
    base.SetColour(juce::Colour::fromHSV(0.0f, 1.0f, 0.5f, 1.0f));
    // The hover state names only the gradient; the colour is its parent's.
    FilledDrawable hover;
    hover.SetParent(&base);
    hover.SetUseGradient(true);
    const juce::Image image = Paint(hover, 40, 100);
    SaveSnapshot(image, "fill_shading");
    // Brightness 0.5 is shaded from 0.5 * 0.9 = 0.45 at the top to 0.5 * 1.1 = 0.55 at the bottom.
    // The tolerance covers pixel centres and 8-bit rounding.
    EXPECT_NEAR(image.getPixelAt(20, 0).getBrightness(), 0.45f, 0.01f);
    EXPECT_NEAR(image.getPixelAt(20, 99).getBrightness(), 0.55f, 0.01f);
    // The parent did not ask for a gradient, so it stays flat.
    EXPECT_EQ(Paint(base, 40, 100).getPixelAt(20, 0), base.GetColour());
}

TEST(FilledDrawableTest, ReadingXmlAgainClearsWhatItDoesNotName)
{
    TestConstants constants;
    const Xml xml(R"(<root>
        <a bg-color="#00FF00" bg-gradient="1" bg-gradient-color="0,FF0000FF;1,FFFF0000" bg-x="10"/>
        <b bg-x="5"/>
    </root>)");
    FilledDrawable base;
    base.SetColour(juce::Colours::red);
    FilledDrawable hover;
    hover.SetParent(&base);
    hover.SetReferenceBounds({0, 0, 100, 40});
    hover.InitFromXML(xml.Node("a"), nullptr, constants, "bg-", true);
    EXPECT_EQ(hover.GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_TRUE(hover.GetUseGradient());
    EXPECT_EQ(hover.GetGradient().stops.size(), 2u);
    // Only x is given: 10 of the 100 wide reference is cut off on the left, which leaves a width
    // of 90.
    EXPECT_EQ(hover.GetBounds(), juce::Rectangle<float>(10, 0, 90, 40));

    // Node b names neither colour nor gradient, so the values from node a must go and red shows
    // through from the parent again.
    hover.InitFromXML(xml.Node("b"), nullptr, constants, "bg-", false);
    EXPECT_EQ(hover.GetColour(), juce::Colours::red);
    EXPECT_FALSE(hover.GetUseGradient());
    EXPECT_TRUE(hover.GetGradient().stops.empty());
    // Bounds are read only when asked for.
    EXPECT_EQ(hover.GetBounds(), juce::Rectangle<float>(10, 0, 90, 40));

    // EditGradient starts from the inherited gradient and keeps it.
    base.EditGradient().stops = {{1.0f, juce::Colours::blue}};
    hover.EditGradient().kind = Gradient::Kind::Radial;
    // The one stop was copied from the parent, while the radial kind set on the copy must not
    // reach back to it.
    EXPECT_EQ(hover.GetGradient().stops.size(), 1u);
    EXPECT_EQ(base.GetGradient().kind, Gradient::Kind::Linear);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
