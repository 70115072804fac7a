/*
 * Checks the stroke by painting it into small images and reading single pixels, and by asking
 * IsInvisible directly. PaintLine gives the thickness and dash cases a common horizontal line,
 * whose pixel rows and columns can be worked out by hand. The gradient case strokes an ellipse
 * instead.
 */
#include "StrokeDrawable.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace testing;

// The number of painted pixels in column x of image.
int PaintedRows(const juce::Image& image, int x)
{
    int count = 0;
    // Only pixels more than about half opaque count, so faint antialiased edges don't add rows.
    for (int y = 0; y < image.getHeight(); ++y)
        count += image.getPixelAt(x, y).getAlpha() > 128 ? 1 : 0;
    return count;
}

// A horizontal line through the middle of a 60 x 40 image.
juce::Image PaintLine(StrokeDrawable& stroke)
{
    juce::Path line;
    // y = 20 is the border between rows 19 and 20, so a stroke of even thickness fills whole rows:
    // 8 pixels cover rows 16 to 23.
    line.startNewSubPath(0, 20);
    line.lineTo(60, 20);
    ComponentShape shape;
    shape.kind = ComponentShape::Kind::Path;
    shape.path = line;
    // Given by hand, because the line has no height of its own and PaintInBounds draws nothing in
    // a box without height.
    shape.bounds = {0, 0, 60, 40};
    return Render(60, 40, [&](juce::Graphics& g) { stroke.PaintInBounds(g, shape); });
}

TEST(StrokeDrawableTest, ThicknessFollowsTheScale)
{
    TestConstants constants;
    const Xml xml(R"(<root><b border-thickness="4" border-color="#FFFFFF"/></root>)");
    // Declared before the stroke that is handed its address, so it is destroyed after it.
    FixedScale scale(2.0f);
    StrokeDrawable stroke;
    stroke.SetScaleSource(&scale);
    stroke.InitFromXML(xml.Node("b"), nullptr, constants, "border-", false);
    // Stored as written, drawn scaled.
    EXPECT_EQ(stroke.GetThickness(), 8.0f);
    EXPECT_EQ(PaintedRows(PaintLine(stroke), 30), 8);

    // A setter takes pixels.
    stroke.SetThickness(4.0f);
    EXPECT_EQ(stroke.GetThickness(), 4.0f);
    EXPECT_EQ(PaintedRows(PaintLine(stroke), 30), 4);

    // Too thin strokes are widened to a tenth of a pixel, none is drawn at 0.
    stroke.SetThickness(0.05f);
    const juce::Image thin = PaintLine(stroke);
    // The widened stroke of 0.1 straddles the two rows and covers about a twentieth of each, so
    // the test only asks for some alpha in their sum.
    EXPECT_GT(thin.getPixelAt(30, 19).getAlpha() + thin.getPixelAt(30, 20).getAlpha(), 0);
    stroke.SetThickness(0.0f);
    EXPECT_EQ(PaintLine(stroke).getPixelAt(30, 20).getAlpha(), 0);
    EXPECT_TRUE(stroke.IsInvisible());

    // The product, 1e42, exceeds the largest float of about 3.4e38, so it becomes infinity and
    // must be reported as an error.
    const Xml big(R"(<root><b border-thickness="1000000000000000000000 * 1000000000000000000000"/></root>)");
    EXPECT_EQ(ErrorOf([&] { stroke.InitFromXML(big.Node("b"), nullptr, constants, "border-", false); }),
              "attribute thickness too big: inf (max 340282346638528859811704183484516925440.000000)");
}

TEST(StrokeDrawableTest, TheNearestDashLengthDecides)
{
    StrokeDrawable border;
    border.SetColour(juce::Colours::white);
    border.SetThickness(2.0f);
    border.SetDashLength(5.0f);
    const juce::Image dashed = PaintLine(border);
    SaveSnapshot(dashed, "stroke_dashed");
    // With dashes of 5, column 2 lies in the first dash (0 to 5), column 7 in the gap (5 to 10)
    // and column 12 in the second dash (10 to 15).
    EXPECT_GT(dashed.getPixelAt(2, 20).getAlpha(), 128);
    EXPECT_EQ(dashed.getPixelAt(7, 20).getAlpha(), 0);
    EXPECT_GT(dashed.getPixelAt(12, 20).getAlpha(), 128);

    StrokeDrawable hover;
    hover.SetParent(&border);
    // An explicit 0 differs from an unset value: it stops the parent's 5 from being used, so
    // column 7 is painted. Thickness and colour are not set here and come from the parent.
    hover.SetDashLength(0.0f);
    EXPECT_GT(PaintLine(hover).getPixelAt(7, 20).getAlpha(), 128);
}

TEST(StrokeDrawableTest, Invisibility)
{
    // Each row changes one condition of the answer. A stop with alpha 1 of 255 is enough to count
    // as visible, since only an alpha of exactly 0 is transparent.
    const struct
    {
        float thickness;
        juce::uint32 colour;
        bool gradient;
        std::vector<GradientStop> stops;
        bool invisible;
    } cases[] = {
        {2, 0xFFFFFFFF, false, {}, false},
        {0, 0xFFFFFFFF, false, {}, true},
        {2, 0x00FFFFFF, false, {}, true},
        // A gradient without stops counts as invisible although it paints.
        {2, 0xFFFFFFFF, true, {}, true},
        {2, 0x00FFFFFF, true, {{0, juce::Colour(0x00000000u)}, {1, juce::Colour(0x01000000u)}}, false},
        // A single transparent stop shows the colour at the other end.
        {2, 0xFFFFFFFF, true, {{1, juce::Colour(0x00000000u)}}, false},
        {2, 0x00FFFFFF, true, {{1, juce::Colour(0x00000000u)}}, true},
    };
    for (const auto& c : cases)
    {
        StrokeDrawable stroke;
        stroke.SetThickness(c.thickness);
        stroke.SetColour(juce::Colour(c.colour));
        stroke.SetUseGradient(c.gradient);
        stroke.EditGradient().stops = c.stops;
        // The values are printed because the loop would otherwise not tell which row failed.
        EXPECT_EQ(stroke.IsInvisible(), c.invisible)
            << c.thickness << " " << c.colour << " " << c.stops.size();
    }
}

TEST(StrokeDrawableTest, AngularGradientBorder)
{
    StrokeDrawable border;
    border.SetThickness(6.0f);
    border.SetUseGradient(true);
    Gradient& gradient = border.EditGradient();
    gradient.kind = Gradient::Kind::Angular;
    // Both points are fractions of the bounds: the centre is (50, 50) in the image, and the end
    // straight above it sets where the sweep begins.
    gradient.start = {0.5f, 0.5f};
    gradient.end = {0.5f, 0.0f};
    gradient.stops = {{0.0f, juce::Colours::red}, {1.0f, juce::Colours::blue}};
    ComponentShape ring;
    ring.kind = ComponentShape::Kind::Ellipse;
    ring.bounds = {10, 10, 80, 80};
    const juce::Image image = Render(100, 100, [&](juce::Graphics& g) { border.PaintInBounds(g, ring); });
    SaveSnapshot(image, "stroke_angular_ring");
    // Just right of the top the sweep has barely begun, so it is still red; the bottom is half way
    // round, where blue has reached about 128.
    EXPECT_GT(image.getPixelAt(52, 10).getRed(), 230);
    EXPECT_NEAR(image.getPixelAt(50, 90).getBlue(), 128, 6);
    // The stroke is 6 wide around the ellipse's edge, so the middle must stay empty: the shape is
    // outlined, not filled.
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
