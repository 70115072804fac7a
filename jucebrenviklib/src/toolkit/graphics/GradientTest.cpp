/*
 * Checks the path from gradient text and view XML to painted colours: parsing of stops and
 * directions, reading of prefixed attributes, writing back and comparing, then the conversion to a
 * toolkit gradient for a rectangle. Parsing tests compare whole error messages, so a reworded
 * message must change here too. The conversion tests look at end points and colours, and the
 * angular one also at rendered pixels. Each test builds its own constants and gradients, so none
 * depends on another having run.
 */
#include "Gradient.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace testing;

// Expected when every entry parses but the first position is not 0 or the last is not 1.
const char* const kMalformed =
    "gradient-color attribute malformed. You must define at least 2 positions & colors. "
    "First position must be 0.0 and last one must be 1.0.";
// Expected when an entry is not a position and colour pair. An empty entry counts as one, so a
// trailing or doubled semicolon is an error too.
const char* const kBadSyntax =
    "Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\"";

TEST(GradientTest, ColourStops)
{
    // HALF and accent are known only through this object; the checks at the end of the test pass a
    // null context instead.
    TestConstants constants;
    constants.numbers["HALF"] = 0.5;
    constants.colours["accent"] = juce::Colour(0xFF112233u);

    struct Case
    {
        const char* text;
        std::vector<GradientStop> stops;
    };
    // The end positions are judged after evaluation: 1-1 gives 0 and 2/2 gives 1, so the last case
    // keeps the rule that stops run from 0 to 1.
    const Case cases[] = {
        {"", {}},
        // One colour alone is one stop at the end.
        {"FF0000FF", {{1.0f, juce::Colour(0xFF0000FFu)}}},
        {"0,FF000000;1,FFFFFFFF", {{0.0f, juce::Colour(0xFF000000u)}, {1.0f, juce::Colour(0xFFFFFFFFu)}}},
        {"0,FF000000;0.5,FF808080;1,FFFFFFFF",
         {{0.0f, juce::Colour(0xFF000000u)},
          {0.5f, juce::Colour(0xFF808080u)},
          {1.0f, juce::Colour(0xFFFFFFFFu)}}},
        // Positions are expressions; colours may be constants.
        {"1-1,FF000000;HALF,accent;2/2,FFFFFFFF",
         {{0.0f, juce::Colour(0xFF000000u)},
          {0.5f, juce::Colour(0xFF112233u)},
          {1.0f, juce::Colour(0xFFFFFFFFu)}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<GradientStop> stops = Gradient::ParseColours(c.text, &constants);
        // An assertion that ends the test, because the loop below uses the same index for both
        // vectors.
        ASSERT_EQ(stops.size(), c.stops.size()) << c.text;
        for (size_t i = 0; i < stops.size(); ++i)
        {
            // Exact comparison works since 0, 0.5 and 1 have exact float values.
            EXPECT_EQ(stops[i].position, c.stops[i].position) << c.text;
            EXPECT_EQ(stops[i].colour, c.stops[i].colour) << c.text;
        }
    }

    const struct
    {
        const char* text;
        const char* error;
    } errors[] = {
        {"0.1,FF000000;1,FFFFFFFF", kMalformed},
        {"0,FF000000;0.5,FFFFFFFF", kMalformed},
        {"0,FF000000;", kBadSyntax},
        {"0;1,FFFFFFFF", kBadSyntax},
        {"0,FF000000;;1,FFFFFFFF", kBadSyntax},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ErrorOf([&] { Gradient::ParseColours(e.text, &constants); }), e.error) << e.text;
    // Without a context neither constants nor named colours are known.
    EXPECT_NE(ErrorOf([] { Gradient::ParseColours("0,FF000000;HALF,FF000000;1,FF000000", nullptr); }),
              kNothingThrown);
    // Text without a comma or semicolon is taken as one colour, so the failure is a colour error
    // and not the syntax error of a stop list.
    EXPECT_EQ(ErrorOf([] { Gradient::ParseColours("accent", nullptr); }), "Attribute color malformed accent");
}

TEST(GradientTest, Directions)
{
    using P = juce::Point<float>;
    // The pair is start, then end. Since y grows downwards, "up" starts at y 1 and ends at y 0.
    EXPECT_EQ(Gradient::ParseDirection("up", "c"), std::make_pair(P(0, 1), P(0, 0)));
    EXPECT_EQ(Gradient::ParseDirection("down", "c"), std::make_pair(P(0, 0), P(0, 1)));
    EXPECT_EQ(Gradient::ParseDirection("left", "c"), std::make_pair(P(1, 0), P(0, 0)));
    EXPECT_EQ(Gradient::ParseDirection("right", "c"), std::make_pair(P(0, 0), P(1, 0)));
    EXPECT_EQ(Gradient::ParseDirection("0,0,1,1", "c"), std::make_pair(P(0, 0), P(1, 1)));
    // Blanks around the commas are accepted and each part is evaluated alone: 1/2 is 0.5, 1-0.25
    // is 0.75 and 2*0.5 is 1.
    EXPECT_EQ(Gradient::ParseDirection("1/2, 0 ,1-0.25,2*0.5", "c"), std::make_pair(P(0.5f, 0), P(0.75f, 1)));
    EXPECT_EQ(ErrorOf([] { Gradient::ParseDirection("0,0,1", "knob"); }),
              "[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component knob");
    // Keywords are matched with their case. "Down" is none of them, so it is read as coordinates
    // and fails for want of four.
    EXPECT_EQ(ErrorOf([] { Gradient::ParseDirection("Down", "knob"); }),
              "[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component knob");
}

TEST(GradientTest, ReadFromXml)
{
    TestConstants constants;
    constants.strings["DIR"] = "right";
    constants.numbers["REACH"] = 0.5;
    // Each child is one case, fetched by its element name. DIR is a string constant, written as
    // ${DIR}, while the numeric REACH stands as a bare name in an expression.
    const Xml xml(R"(<root>
        <all bg-gradient-color="0,FF000000;1,FFFFFFFF" bg-gradient-size="REACH" bg-mirror-gradient="true"
             bg-gradient-direction="${DIR}" bg-gradient-type="angular"/>
        <old bg-radial-gradient="true"/>
        <oldoff bg-radial-gradient="false" bg-gradient-type=""/>
        <none bg-color="red"/>
        <typed bg-gradient-type="radial" bg-radial-gradient="false"/>
        <capital bg-gradient-type="Radial"/>
        <styled predefined-style="s"/>
        <s bg-gradient-size="2"/>
    </root>)");
    // Starts from a new default gradient on every call, so an attribute the node lacks shows its
    // default and nothing carries over between cases. The element name also serves as the
    // component name.
    const auto read = [&](const char* name, const XmlNode* style = nullptr)
    {
        Gradient gradient;
        Gradient::InitFromXML(gradient, xml.Node(name), style, constants, name, "bg-");
        return gradient;
    };

    const Gradient all = read("all");
    EXPECT_EQ(all.stops.size(), 2u);
    EXPECT_EQ(all.size, 0.5f);
    EXPECT_TRUE(all.mirror);
    EXPECT_EQ(all.end, juce::Point<float>(1, 0));
    EXPECT_EQ(all.kind, Gradient::Kind::Angular);

    EXPECT_EQ(read("old").kind, Gradient::Kind::Radial);
    // An empty type text does not raise the unknown type error; the kind stays linear.
    EXPECT_EQ(read("oldoff").kind, Gradient::Kind::Linear);
    // The type attribute wins over the radial switch when both are given: "radial" holds although
    // the switch says false.
    EXPECT_EQ(read("typed").kind, Gradient::Kind::Radial);
    EXPECT_TRUE(read("none") == Gradient());
    // The node itself has no gradient attribute, so the size of 2 can only come from the style
    // node passed beside it.
    EXPECT_EQ(read("styled", xml.Node("s")).size, 2.0f);
    EXPECT_EQ(ErrorOf([&] { read("capital"); }),
              "Unknown gradient-type value. Authorized values are: linear, radial & angular.");

    EXPECT_TRUE(Gradient::HasAttributes(xml.Node("old"), nullptr, "bg-"));
    EXPECT_FALSE(Gradient::HasAttributes(xml.Node("none"), nullptr, "bg-"));
    // The same node fails under another prefix, which keeps the gradients of one element apart.
    EXPECT_FALSE(Gradient::HasAttributes(xml.Node("old"), nullptr, "fg-"));
    EXPECT_TRUE(Gradient::HasAttributes(xml.Node("none"), xml.Node("s"), "bg-"));
}

TEST(GradientTest, TextAndComparison)
{
    // Positions are written with six decimals and colours as eight hexadecimal digits, alpha
    // first.
    EXPECT_EQ(Gradient::ColoursToString(Gradient::ParseColours("0,FF000000;1,FFFFFFFF", nullptr)),
              "0.000000,FF000000;1.000000,FFFFFFFF");
    // A single stop is written as its colour alone, so its position is lost: 0.3 here would be
    // read back as 1.
    EXPECT_EQ(Gradient::ColoursToString({{0.3f, juce::Colour(0x80FF0000u)}}), "80FF0000");
    EXPECT_EQ(Gradient::ColoursToString({}), "");

    Gradient a;
    Gradient b;
    EXPECT_FALSE(a != b);
    // A single stop's position is never used.
    a.stops = {{0.2f, juce::Colour(0xFF000000u)}};
    b.stops = {{0.7f, juce::Colour(0xFF000000u)}};
    EXPECT_FALSE(a != b);
    // One step in the blue channel is enough to make a difference.
    b.stops[0].colour = juce::Colour(0xFF000001u);
    EXPECT_TRUE(a != b);
    // No stops against two is a difference too.
    a.stops.clear();
    b.stops = Gradient::ParseColours("0,FF000000;1,FFFFFFFF", nullptr);
    EXPECT_TRUE(a != b);
    // Asked both ways round, since the side with fewer stops may be either one.
    EXPECT_TRUE(b != a);
    a = b;
    // With two stops the positions do count. Copying b first leaves this as the one difference.
    a.stops[1].position = 0.999f;
    EXPECT_TRUE(a != b);
    a = b;
    a.kind = Gradient::Kind::Radial;
    EXPECT_TRUE(a != b);
}

TEST(GradientTest, ColourGradientForARectangle)
{
    // No stops: a shading of the base colour.
    const juce::Colour base = juce::Colour::fromHSV(0.5f, 0.5f, 0.6f, 1.0f);
    GradientFill fill = Gradient::ToColourGradient(Gradient(), 10, 20, 100, 50, base);
    ASSERT_EQ(fill.colours.getNumColours(), 2);
    // The base brightness is 0.6; the shading runs from 0.6 * 0.9 = 0.54 to 0.6 * 1.1 = 0.66.
    EXPECT_NEAR(fill.colours.getColour(0).getBrightness(), 0.54f, 0.01f);
    EXPECT_NEAR(fill.colours.getColour(1).getBrightness(), 0.66f, 0.01f);
    EXPECT_EQ(fill.colours.point1, juce::Point<float>(10, 20));
    // The default direction runs down the left edge of the rectangle, from y 20 to 20 + 50 = 70.
    EXPECT_EQ(fill.colours.point2, juce::Point<float>(10, 70));
    EXPECT_FALSE(fill.colours.isRadial);

    // One stop: from the base colour to it.
    Gradient one;
    one.stops = {{0.4f, juce::Colours::blue}};
    one.size = 0.5f;
    one.kind = Gradient::Kind::Radial;
    fill = Gradient::ToColourGradient(one, 0, 0, 100, 100, juce::Colours::red);
    EXPECT_EQ(fill.colours.getColour(0), juce::Colours::red);
    EXPECT_EQ(fill.colours.getColour(1), juce::Colours::blue);
    EXPECT_TRUE(fill.colours.isRadial);
    // Half the reach: from halfway to the end point.
    EXPECT_EQ(fill.colours.point1, juce::Point<float>(0, 50));

    // Mirrored: reflected about the start point, blue red blue.
    Gradient mirrored;
    mirrored.stops = {{0.0f, juce::Colours::red}, {1.0f, juce::Colours::blue}};
    mirrored.mirror = true;
    mirrored.start = {0.5f, 0.5f};
    mirrored.end = {0.5f, 1.0f};
    fill = Gradient::ToColourGradient(mirrored, 0, 0, 100, 100, juce::Colours::white);
    // The direction covers (50, 50) to (50, 100). Reflecting the end about the start gives y 2 *
    // 50 - 100 = 0, which becomes the first point, and red moves to the middle.
    EXPECT_EQ(fill.colours.point1, juce::Point<float>(50, 0));
    EXPECT_EQ(fill.colours.point2, juce::Point<float>(50, 100));
    EXPECT_EQ(fill.colours.getColourAtPosition(0.0), juce::Colours::blue);
    EXPECT_EQ(fill.colours.getColourAtPosition(0.5), juce::Colours::red);
    EXPECT_EQ(fill.colours.getColourAtPosition(1.0), juce::Colours::blue);
}

TEST(GradientTest, AngularSweepsClockwiseFromTheSecondPoint)
{
    Gradient angular;
    angular.kind = Gradient::Kind::Angular;
    // The centre of the sweep is (50, 50) and the second point lies straight above it, so position
    // 0 points up.
    angular.start = {0.5f, 0.5f};
    angular.end = {0.5f, 0.0f};
    angular.stops = {{0.0f, juce::Colours::red}, {1.0f, juce::Colours::blue}};
    const GradientFill fill = Gradient::ToColourGradient(angular, 0, 0, 100, 100, juce::Colours::white);

    EXPECT_NEAR(fill.PositionAt({50, 10}), 0.0f, 1e-5f);
    // Each quarter turn clockwise adds 0.25: right of the centre is 0.25, below 0.5 and left 0.75.
    EXPECT_NEAR(fill.PositionAt({90, 50}), 0.25f, 1e-5f);
    EXPECT_NEAR(fill.PositionAt({50, 90}), 0.5f, 1e-5f);
    EXPECT_NEAR(fill.PositionAt({10, 50}), 0.75f, 1e-5f);

    const juce::Image image = Render(100, 100,
                                     [&](juce::Graphics& g)
                                     {
                                         fill.Apply(g, {0, 0, 100, 100});
                                         g.fillRect(0, 0, 100, 100);
                                     });
    SaveSnapshot(image, "gradient_angular");
    // Red just clockwise of straight up, the midpoint colour below.
    const juce::Colour above = image.getPixelAt(51, 10);
    // The pixel lies just right of the seam where blue meets red. Its centre is about 2 degrees
    // into the sweep, under 1 percent of the way to blue.
    EXPECT_GT(above.getRed(), 240);
    EXPECT_LT(above.getBlue(), 15);
    const juce::Colour below = image.getPixelAt(50, 90);
    // Half a turn from the start mixes red and blue equally, about 128 of 255 each.
    EXPECT_NEAR(below.getRed(), 128, 4);
    EXPECT_NEAR(below.getBlue(), 128, 4);
    // And blue just before coming round again.
    EXPECT_GT(image.getPixelAt(48, 10).getBlue(), 240);

    // A huge shape renders only the visible part of its colours.
    const GradientFill huge = Gradient::ToColourGradient(angular, 0, 0, 200000, 200000, juce::Colours::white);
    // The centre is at (100000, 100000), so this corner lies 315 degrees into the sweep: position
    // 0.875, a blue of about 223.
    const juce::Image corner = Render(20, 20,
                                      [&](juce::Graphics& g)
                                      {
                                          huge.Apply(g, {0, 0, 200000, 200000});
                                          g.fillRect(0, 0, 200000, 200000);
                                      });
    // Up and to the left of the centre: towards the end of the sweep.
    EXPECT_GT(corner.getPixelAt(10, 10).getBlue(), 150);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
