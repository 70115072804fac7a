/*
 * Exercises the drawable from its plain defaults up to painted pixels. Geometry tests set a
 * reference rectangle first, since outlines and border paths are worked out from it, and then
 * compare exact rectangles or path elements. XML tests read one node several times under different
 * prefixes and check that a state drawable falls back to its parent for what it does not name.
 * Painting tests go through Render into an image and probe single pixels, so they cover paint
 * order and inheritance together.
 */
#include "ADrawable.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace testing;

// Counts notifications and ignores which drawable sent them. Tests compare the count before and
// after a call, so earlier setup calls may notify without disturbing the result.
struct ChangeCounter : IDrawable::RepaintHandler
{
    void DrawableChanged(IDrawable&) override { ++changes; }
    int changes = 0;
};

// Runs the whole Paint sequence into an image of the given size. The drawable is not resized to
// fit, so its bounds must be set beforehand to match.
juce::Image PaintDrawable(ADrawable& drawable, int width, int height)
{
    return Render(width, height, [&](juce::Graphics& g) { drawable.Paint(g); });
}

// With no parent and nothing set, each getter has to fall back to a fixed value. Text display and
// the border sides default to on while the border itself is off, so enabling the border is enough
// to get it on four sides.
TEST(ADrawableTest, DefaultsWithoutParent)
{
    ADrawable drawable;
    EXPECT_EQ(drawable.GetCornerSize(), 0.0f);
    EXPECT_EQ(drawable.GetCorners(), ADrawable::kNoSide);
    EXPECT_FALSE(drawable.GetBorderEnabled());
    EXPECT_TRUE(drawable.GetTextDisplay());
    EXPECT_EQ(drawable.GetBorderStyle(), ADrawable::kAllSides);
    EXPECT_EQ(drawable.GetText(), "");
    EXPECT_EQ(drawable.GetTextColour(), juce::Colour());
}

// The steps build on one drawable, so each expectation depends on the settings left by the steps
// before it.
TEST(ADrawableTest, OutlineFollowsOffsetCornersAndBorder)
{
    ADrawable drawable;
    drawable.SetReferenceBounds({0, 0, 100, 40});
    drawable.SetBorderOffset(2);
    ComponentShape shape = drawable.GetOutline();
    EXPECT_EQ(shape.kind, ComponentShape::Kind::Rectangle);
    EXPECT_EQ(shape.bounds, juce::Rectangle<float>(2, 2, 96, 36));

    // An offset beyond half the width leaves no width rather than a negative one.
    drawable.SetBorderOffset(60);
    // 100 - 2 * 60 would be -20, which is clamped to 0.
    EXPECT_EQ(drawable.GetOutline().bounds.getWidth(), 0.0f);

    // Corners without a size stay square.
    drawable.SetBorderOffset(1);
    drawable.SetCorners(ADrawable::kAllSides);
    EXPECT_EQ(drawable.GetOutline().kind, ComponentShape::Kind::Rectangle);

    // A visible border widens the corner radius: 8 - 1 + 2.
    drawable.SetCornerSize(8);
    drawable.SetBorderEnabled(true);
    drawable.GetBorder().SetThickness(2);
    drawable.GetBorder().SetColour(juce::Colours::white);
    // The path itself is moved in by the offset of 1, giving 98 by 38, while the shape's bounds
    // stay the drawable's full rectangle. Code that reads bounds from a rounded outline must not
    // expect the offset in them.
    shape = drawable.GetOutline();
    juce::Path expected;
    expected.addRoundedRectangle(1.0f, 1.0f, 98.0f, 38.0f, 9.0f);
    EXPECT_EQ(shape.kind, ComponentShape::Kind::Path);
    EXPECT_EQ(shape.path.toString(), expected.toString());
    EXPECT_EQ(shape.bounds, juce::Rectangle<float>(0, 0, 100, 40));

    // The inner outline of a plain rectangle is moved in by the thickness.
    drawable.SetCornerSize(0);
    // Offset 1 plus thickness 2 puts the edge at 3 on each side: 100 - 6 = 94 and 40 - 6 = 34.
    EXPECT_EQ(drawable.GetInnerOutline().bounds, juce::Rectangle<float>(3, 3, 94, 34));
    // Too thin a border counts as 0.1.
    drawable.GetBorder().SetThickness(0.05f);
    // The raised thickness is added to the offset that is still set: 1 + 0.1 = 1.1.
    EXPECT_FLOAT_EQ(drawable.GetInnerOutline().bounds.getX(), 1.1f);

    // A rounded outline away from the origin is inset by the thickness on
    // every side.
    drawable.GetBorder().SetThickness(2);
    drawable.SetBorderOffset(0);
    drawable.SetCornerSize(8);
    // A position other than the origin shows whether the inset is applied about the rectangle
    // itself. Shrinking the path about the origin would shift it instead. Here x runs from 10 + 2
    // = 12 to 90 - 2 = 88, and y from 12 to 30 - 2 = 28.
    drawable.SetBounds({10, 10, 80, 20});
    shape = drawable.GetInnerOutline();
    ASSERT_EQ(shape.kind, ComponentShape::Kind::Path);
    EXPECT_NEAR(shape.bounds.getX(), 12.0f, 1e-4f);
    EXPECT_NEAR(shape.bounds.getY(), 12.0f, 1e-4f);
    EXPECT_NEAR(shape.bounds.getRight(), 88.0f, 1e-4f);
    EXPECT_NEAR(shape.bounds.getBottom(), 28.0f, 1e-4f);
}

TEST(ADrawableTest, BorderPathOnChosenSides)
{
    ADrawable drawable;
    drawable.SetReferenceBounds({0, 0, 100, 20});
    drawable.GetBorder().SetThickness(2);

    // Top only reaches both outer edges, since left and right are absent.
    drawable.SetBorderStyle(ADrawable::kTop);
    ComponentShape shape = drawable.GetBorderPath();
    // The line lies at y = 1 and has no height of its own; the stroke adds that when painted.
    EXPECT_EQ(shape.path.getBounds(), juce::Rectangle<float>(0, 1, 100, 0));

    // Left and right: two separate lines of full outer height.
    drawable.SetBorderStyle(ADrawable::kLeft | ADrawable::kRight);
    shape = drawable.GetBorderPath();
    EXPECT_EQ(shape.path.getBounds(), juce::Rectangle<float>(1, 0, 98, 20));
    // The bounds would be the same for a closed rectangle's outer lines, so the number of started
    // sub-paths is what proves that the two sides are not joined.
    int subPaths = 0;
    for (juce::Path::Iterator it(shape.path); it.next();)
        subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    EXPECT_EQ(subPaths, 2);

    // Top and right with rounded corners: one sub-path turning the top-right
    // corner; the square-ended ends still stop short of the unpainted arcs.
    drawable.SetBorderStyle(ADrawable::kTop | ADrawable::kRight);
    drawable.SetCorners(ADrawable::kAllSides);
    drawable.SetCornerSize(6);
    shape = drawable.GetBorderPath();
    subPaths = 0;
    for (juce::Path::Iterator it(shape.path); it.next();)
        subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    EXPECT_EQ(subPaths, 1);
    // The line starts at x = 1 + 6 = 7, after the top-left arc, and runs to x = 99. It then goes
    // down to y = 19 - 6 = 13, before the bottom-right arc, so the bounds are 92 wide and 12 high.
    EXPECT_EQ(shape.path.getBounds(), juce::Rectangle<float>(7, 1, 92, 12));
}

// Letters add up as bits: tl is 1 + 4 = 5 and tbr is 1 + 2 + 8 = 11. Case is ignored, and a makes
// the set complete whatever stands beside it.
TEST(ADrawableTest, SidesFromText)
{
    const struct
    {
        const char* text;
        size_t letters;
        ADrawable::Sides sides;
    } cases[] = {
        {"1", 2, 15}, {"2", 2, 0}, {"0tl", 2, 0}, {"tl", 2, 5}, {"TL", 2, 5}, {"at", 2, 15}, {"tbr", 3, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ADrawable::GetSidesFromAttribute(c.text, "W", c.letters), c.sides) << c.text;

    // Each letter here is valid, so the length limit alone causes the error. The limit is 2 for
    // corners and 3 for a border style, as the last table row shows.
    EXPECT_EQ(ErrorOf([] { ADrawable::GetSidesFromAttribute("tbl", "W", 2); }),
              "Bad corner flag for drawable W: \"tbl\".");
    EXPECT_EQ(ErrorOf([] { ADrawable::GetSidesFromAttribute("tblr", "W", 3); }),
              "Bad corner flag for drawable W: \"tblr\".");
    // One letter is within the limit, so this reaches the check of the letter itself, which has
    // its own message.
    EXPECT_EQ(ErrorOf([] { ADrawable::GetSidesFromAttribute("x", "W", 2); }),
              "Unknown Corner flag 'x' for drawable W: \"x\".");
}

// Two drawables read the same node, one without a prefix and one with hover-, and the second is
// linked to the first. The hover drawable is painted without copying anything, so what it lacks
// must be resolved through the parent.
TEST(ADrawableTest, ReadsStatesFromViewXml)
{
    const Xml xml(R"(<root>
        <w rounded-corners-size="4" bg-color="#FFFF0000" border-thickness="2" border-color="#FF00FF00"
           hover-bg-color="#FF0000FF"/>
        <off border-thickness="2" border="false"/>
        <bad hover-rounded-corners="q"/>
        <plain/>
      </root>)");
    const TestConstants constants;
    ADrawable base("W");
    ADrawable hover;
    hover.SetParent(&base);
    base.SetReferenceBounds({0, 0, 40, 20});
    base.InitFromXML(xml.Node("w"), nullptr, constants, "", false);
    hover.InitFromXML(xml.Node("w"), nullptr, constants, "hover-", false);

    // A size alone rounds every corner; a thickness alone turns the border on.
    EXPECT_EQ(base.GetCorners(), ADrawable::kAllSides);
    EXPECT_TRUE(base.GetBorderEnabled());

    // The hover state changes only the background.
    const juce::Image normal = PaintDrawable(base, 40, 20);
    const juce::Image hovered = PaintDrawable(hover, 40, 20);
    SaveSnapshot(normal, "adrawable_normal");
    SaveSnapshot(hovered, "adrawable_hover");
    // The centre pixel lies inside the border and shows the background. Row 0 is covered by the 2
    // pixel border, which the hover drawable takes from its parent.
    EXPECT_EQ(normal.getPixelAt(20, 10), juce::Colours::red);
    EXPECT_EQ(hovered.getPixelAt(20, 10), juce::Colours::blue);
    EXPECT_EQ(normal.getPixelAt(20, 0), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(hovered.getPixelAt(20, 0), juce::Colour(0xFF00FF00u));
    // The rounded corner leaves the very corner pixel empty.
    EXPECT_EQ(normal.getPixelAt(0, 0).getAlpha(), 0);

    // Reading again without the attributes lets the values be inherited again.
    ADrawable again;
    // Both reads go to the same drawable. The second must clear the size of 4 from the first,
    // otherwise a reload would keep values that the view no longer names.
    again.InitFromXML(xml.Node("w"), nullptr, constants, "", false);
    again.InitFromXML(xml.Node("plain"), nullptr, constants, "", false);
    EXPECT_EQ(again.GetCornerSize(), 0.0f);

    ADrawable off;
    off.InitFromXML(xml.Node("off"), nullptr, constants, "", false);
    // An explicit border="false" wins over the thickness, which would otherwise turn the border
    // on.
    EXPECT_FALSE(off.GetBorderEnabled());

    // State drawables are unnamed.
    ADrawable unnamed;
    // The empty name leaves the gap before the colon in the message. The error also shows that the
    // prefixed attribute goes through the same parser as the plain one.
    EXPECT_EQ(ErrorOf([&] { unnamed.InitFromXML(xml.Node("bad"), nullptr, constants, "hover-", false); }),
              "Unknown Corner flag 'q' for drawable : \"q\".");
}

// These attributes carry no prefix, so a state read must leave them alone and the base read must
// take them.
TEST(ADrawableTest, OlderVocabularyOnlyForTheBase)
{
    const Xml xml(
        R"(<root><w fontsize="12" uppercase="1" underline="0" text="ab" gradient-color="0,FF000000;1,FFFFFFFF"
        border-style="tbr" text-display="false"/></root>)");
    const TestConstants constants;
    FixedScale scale(1.5f);
    ADrawable base("W");
    base.SetScaleSource(&scale);
    ADrawable hover;
    hover.SetParent(&base);
    hover.InitFromXML(xml.Node("w"), nullptr, constants, "hover-", false);
    // The hover read comes first, while the base is still untouched. A state that took the
    // unprefixed attributes, or wrote them through to its parent, would show up here.
    EXPECT_EQ(base.GetTextPart().GetTextCase(), TextDrawable::kAsWritten);

    base.InitFromXML(xml.Node("w"), nullptr, constants, "", false);
    // The size reads back as written under a scale of 1.5, neither multiplied to 18 nor divided to
    // 8.
    EXPECT_FLOAT_EQ(base.GetTextPart().GetFontSize(), 12.0f);
    EXPECT_EQ(base.GetTextPart().GetTextCase(), TextDrawable::kUpperCase);
    // The upper case setting does not alter the stored text, which is still returned as written.
    EXPECT_EQ(base.GetText(), "ab");
    // Stops are separated by semicolons, each a position and a colour, so the text gives two.
    EXPECT_EQ(base.GetBackground().GetGradient().stops.size(), 2u);
    EXPECT_EQ(base.GetBorderStyle(), ADrawable::kTop | ADrawable::kBottom | ADrawable::kRight);
    EXPECT_FALSE(base.GetTextDisplay());
    // The hover state inherits all of it.
    EXPECT_EQ(hover.GetText(), "ab");
    EXPECT_FALSE(hover.GetTextDisplay());

    // A fitted text takes its line limit as an integer, within an int's range.
    const Xml fitted(R"(<root><ok text-fitted="1" fitted-max-lines="3.7"/>
        <big text-fitted="1" fitted-max-lines="2147483648"/></root>)");
    ADrawable lines("L");
    lines.InitFromXML(fitted.Node("ok"), nullptr, constants, "", /*withBounds=*/false);
    // The fraction is cut off, not rounded: 3.7 becomes 3. The second node holds 2147483648, one
    // more than an int can hold, and is refused instead of wrapping to a negative limit.
    EXPECT_EQ(lines.GetTextPart().GetFittedMaxLines(), 3);
    EXPECT_EQ(
        ErrorOf([&] { lines.InitFromXML(fitted.Node("big"), nullptr, constants, "", /*withBounds=*/false); }),
        "attribute fitted-max-lines too big: 2147483648 (max 2147483647)");
}

// Covers access through the attributes map, where a value is set and read by its attribute name on
// a drawable passed in, next to the direct setters.
TEST(ADrawableTest, TextSettersAndAttributesByName)
{
    FixedScale scale(2.0f);
    ChangeCounter counter;
    ADrawable drawable("W");
    drawable.SetScaleSource(&scale);
    drawable.SetRepaintHandler(&counter);
    drawable.SetReferenceBounds({0, 0, 100, 40});

    // The parts take the drawable's rectangle as their reference.
    EXPECT_EQ(drawable.GetTextPart().GetBounds(), juce::Rectangle<float>(0, 0, 100, 40));
    drawable.SetTextWidth(-5);
    // A negative width is held at 0, so the text rectangle cannot turn inside out.
    EXPECT_EQ(drawable.GetTextPart().GetBounds().getWidth(), 0.0f);

    const DeclarativeUI::AttributesMap& map = drawable.GetAttributesMap();
    // The map's setter and getter agree with GetCornerSize under a scale of 2: 8 goes in and 8
    // comes out by both routes.
    map.GetEntry("rounded-corners-size").setter(drawable, 8.0f);
    EXPECT_EQ(drawable.GetCornerSize(), 8.0f);
    EXPECT_EQ(static_cast<float>(map.GetEntry("rounded-corners-size").getter(drawable)), 8.0f);
    EXPECT_EQ(static_cast<bool>(map.GetEntry("text-display").getter(drawable)), true);
    EXPECT_EQ(static_cast<uint32_t>(map.GetEntry("border-style").getter(drawable)), 15u);
    EXPECT_EQ(static_cast<std::string>(map.GetEntry("title").getter(drawable)), "W");

    // Corners read from their letters, as view files write them; the border
    // style has no letters.
    const DeclarativeUI::AttributesMap::Parser& corners = map.GetEntry("rounded-corners").parser;
    // The assertion ends the test here if there is no parser, before the next line would call it.
    ASSERT_TRUE(corners);
    // The parser only turns the text into a value; the setter stores it. The name passed in serves
    // the error message.
    map.GetEntry("rounded-corners").setter(drawable, corners("tl", "W"));
    EXPECT_EQ(drawable.GetCorners(), 5u);
    EXPECT_EQ(ErrorOf([&] { corners("tbl", "W"); }), "Bad corner flag for drawable W: \"tbl\".");
    EXPECT_FALSE(map.GetEntry("border-style").parser);

    // An equal font is not a change; its size still is.
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::plain);
    // The first call may notify, so the count is taken after it. Repeating the font adds nothing,
    // and asking for its height of 20 as the text size adds exactly one notification.
    drawable.SetFont(font, false);
    const int before = counter.changes;
    drawable.SetFont(font, false);
    EXPECT_EQ(counter.changes, before);
    drawable.SetFont(font, true);
    EXPECT_EQ(counter.changes, before + 1);
}

TEST(ADrawableTest, FillAndStrokeInCallerColours)
{
    ADrawable drawable;
    drawable.SetReferenceBounds({0, 0, 20, 20});
    // A default juce::Colour is fully transparent, so the fill leaves the image empty.
    const juce::Image none =
        Render(20, 20, [&](juce::Graphics& g) { drawable.FillShape(g, juce::Colour()); });
    EXPECT_EQ(none.getPixelAt(10, 10).getAlpha(), 0);
    const juce::Image filled =
        Render(20, 20, [&](juce::Graphics& g) { drawable.FillShape(g, juce::Colours::red); });
    EXPECT_EQ(filled.getPixelAt(10, 10), juce::Colours::red);

    // An empty rectangle strokes the drawable's own border path.
    const juce::Image stroked =
        Render(20, 20, [&](juce::Graphics& g) { drawable.StrokeShape(g, juce::Colours::blue, {}, 2.0f); });
    // The line runs at y = 1 and a thickness of 2 covers rows 0 and 1. The centre stays empty,
    // since the shape is stroked and not filled. The thickness is the caller's; the drawable's
    // border has none set here.
    EXPECT_EQ(stroked.getPixelAt(10, 0), juce::Colours::blue);
    EXPECT_EQ(stroked.getPixelAt(10, 10).getAlpha(), 0);
}

TEST(ADrawableTest, TextFollowsTheDrawablePosition)
{
    ADrawable drawable;
    drawable.SetReferenceBounds({0, 0, 60, 30});
    drawable.SetBounds({10, 5, 20, 20});
    // With a transparent background and no border turned on, a pixel with any alpha can only come
    // from the text.
    drawable.GetBackground().SetColour(juce::Colours::transparentBlack);
    drawable.SetText("I");
    drawable.SetTextColour(juce::Colours::white);
    drawable.GetTextPart().SetFontSize(20);
    const juce::Image image = PaintDrawable(drawable, 60, 30);
    SaveSnapshot(image, "adrawable_text");
    // Finds the smallest box around the painted pixels by growing it one pixel at a time. If
    // nothing was painted the box stays empty at 0, 0, so the checks below also fail for a blank
    // image.
    const juce::Rectangle<int> painted = image.getBounds().getIntersection(
        [&]
        {
            juce::Rectangle<int> box;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt(x, y).getAlpha() > 0)
                        box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({x, y, 1, 1});
            return box;
        }());
    // Laid out in the drawable's own rectangle, shifted by its position.
    EXPECT_GE(painted.getX(), 10);
    EXPECT_GE(painted.getY(), 5);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
