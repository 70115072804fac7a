/*
 * Checks how a drawable resolves its rectangle, inherits and scales properties, reports changes
 * and reads its position from XML, then how a component shape is judged as set and turned into a
 * path. The drawable tests work on a minimal concrete subclass; parents are linked with SetParent
 * and the getters are read after each step. The statements of a test build on the state left by
 * the ones before, so their order matters. Most expected values are compared exactly, and many
 * follow from a reference of 200 by 100, so a changed reference changes them all.
 */
#include "IDrawable.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/ComponentShape.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Rect = juce::Rectangle<float>;

// A drawable with one plain and one scaled property.
class TestDrawable : public IDrawable
{
public:
    void Paint(juce::Graphics&) override {}
    // Only the rectangle is read, and only when withBounds is true; colour and thickness are set
    // through their setters alone.
    void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                     std::string_view prefix, bool withBounds) override
    {
        if (withBounds)
            InitBoundsFromXML(node, styleNode, context, prefix);
    }

    juce::Colour GetColour() const
    {
        // The accessor casts down without a check, so it may only be applied to a TestDrawable.
        // That holds here because the tests link no other type as a parent. It returns a
        // reference, which spares a copy of the optional.
        return Resolve(
            [](const IDrawable& d) -> const auto& { return static_cast<const TestDrawable&>(d).mColour; },
            juce::Colour());
    }
    void SetColour(juce::Colour colour) { SetProperty(mColour, colour); }
    float GetThickness() const
    {
        // The last argument is the thickness reported when neither the drawable nor a parent has
        // one.
        return ResolveScaled(
            [](const IDrawable& d) -> const auto& { return static_cast<const TestDrawable&>(d).mThickness; },
            1.0f);
    }
    void SetThickness(float pixels) { SetScaledProperty(mThickness, pixels); }
    // Returns the stored value before inheritance and scale, which lets the scaling test see the
    // design units.
    std::optional<float> GetOwnThickness() const { return mThickness; }

private:
    std::optional<juce::Colour> mColour;
    std::optional<float> mThickness;
};

// Keeps the changed drawables in call order with repeats, so a test can check who reported, how
// often and in which order. The pointers are not owned.
struct RecordingHandler : IDrawable::RepaintHandler
{
    void DrawableChanged(IDrawable& drawable) override { changed.push_back(&drawable); }
    std::vector<IDrawable*> changed;
};

using testing::FixedScale;
using testing::TestConstants;

TEST(IDrawableTest, RectanglesResolveAgainstTheReference)
{
    TestDrawable drawable;
    // Nothing anywhere: an empty rectangle at the origin.
    EXPECT_EQ(drawable.GetBounds(), Rect());

    // No rectangle of its own: the whole reference, whose position is not added.
    drawable.SetReferenceBounds({10, 10, 100, 50});
    EXPECT_EQ(drawable.GetBounds(), Rect(0, 0, 100, 50));

    drawable.SetBounds({50, 0, 50, 50});
    // Pixels divided by the reference size: 50/100, 0/50, 50/100 and 50/50.
    EXPECT_EQ(drawable.GetRelativeBounds(), Rect(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(drawable.GetBounds(), Rect(50, 0, 50, 50));

    // A new reference size moves the rectangle with it.
    drawable.SetReferenceBounds({0, 0, 200, 100});
    // The stored fractions are applied to the new size: 0.5 * 200 = 100 for x and width, 1 * 100 =
    // 100 for the height.
    EXPECT_EQ(drawable.GetBounds(), Rect(100, 0, 100, 100));
}

TEST(IDrawableTest, PixelRectangleBecomesRelativeOnceAReferenceIsUsable)
{
    TestDrawable drawable;
    drawable.SetBounds({10, 10, 0, 0});
    // With no reference there is nothing to fill up to, so the zero sizes come back as they were
    // given.
    EXPECT_EQ(drawable.GetBounds(), Rect(10, 10, 0, 0));

    // A reference without area keeps the rectangle in pixels.
    drawable.SetReferenceBounds({0, 0, 0, 100});
    // Zero sizes are filled from the reference even in pixels: the width takes its 0, the height
    // its 100.
    EXPECT_EQ(drawable.GetBounds(), Rect(10, 10, 0, 100));
    // No fraction could be derived, so the relative rectangle reads as the whole reference.
    EXPECT_EQ(drawable.GetRelativeBounds(), Rect(0, 0, 1, 1));

    // A usable one makes it relative; the zero width means the full width.
    TestDrawable other;
    other.SetBounds({10, 10, 0, 0});
    other.SetReferenceBounds({0, 0, 200, 100});
    // 10/200 and 10/100 for the position. The full width is not cut by the position, so the
    // rectangle runs to 210, past the reference.
    EXPECT_EQ(other.GetRelativeBounds(), Rect(0.05f, 0.1f, 1, 1));
    EXPECT_EQ(other.GetBounds(), Rect(10, 10, 200, 100));
}

TEST(IDrawableTest, ChildrenInheritReferenceAndRelativeButNotPixelRectangles)
{
    TestDrawable parent;
    TestDrawable child;
    TestDrawable grandChild;
    child.SetParent(&parent);
    grandChild.SetParent(&child);

    parent.SetReferenceBounds({0, 0, 200, 100});
    parent.SetBounds({0, 0, 100, 50});
    // The child has neither rectangle nor reference, so it takes the parent's fractions (0, 0,
    // 0.5, 0.5) of the parent's 200 by 100.
    EXPECT_EQ(child.GetBounds(), Rect(0, 0, 100, 50));

    // The child's rectangle is made relative to the parent's reference.
    child.SetBounds({20, 10, 40, 20});
    // 20/200, 10/100, 40/200 and 20/100. Measured against the parent's own 100 by 50 rectangle,
    // each would be twice as large.
    EXPECT_EQ(child.GetRelativeBounds(), Rect(0.1f, 0.1f, 0.2f, 0.2f));
    EXPECT_EQ(grandChild.GetBounds(), Rect(20, 10, 40, 20));

    // A reference without area on the way up is not skipped over.
    child.SetReferenceBounds({0, 0, 0, 0});
    // Must follow the empty reference: set in this order the rectangle stays in pixels.
    child.SetBounds({1, 2, 3, 4});
    EXPECT_EQ(child.GetBounds(), Rect(1, 2, 3, 4));
    // The search stops at the child's empty reference, and the child's pixel rectangle is not
    // passed down, which leaves nothing to size from.
    EXPECT_EQ(grandChild.GetBounds(), Rect(0, 0, 0, 0));
}

TEST(IDrawableTest, SettersNotifyTheNearestHandlerOnlyOnChange)
{
    RecordingHandler handler;
    TestDrawable parent;
    TestDrawable child;
    parent.SetRepaintHandler(&handler);
    child.SetParent(&parent);

    child.SetColour(juce::Colours::red);
    // A repeated value is no change, so it adds no entry to the expected list.
    child.SetColour(juce::Colours::red);
    // The same value as the parent's is still a change of the child's own.
    parent.SetColour(juce::Colours::blue);
    child.SetColour(juce::Colours::blue);
    EXPECT_EQ(handler.changed, (std::vector<IDrawable*>{&child, &parent, &child}));
    EXPECT_EQ(child.GetColour(), juce::Colours::blue);

    // Rectangles do not notify; a handler of the child's own comes first.
    child.SetBounds({1, 1, 1, 1});
    child.SetReferenceBounds({0, 0, 10, 10});
    RecordingHandler own;
    child.SetRepaintHandler(&own);
    child.SetColour(juce::Colours::green);
    // Still the three entries from before: neither the rectangle calls nor the green colour
    // reached the parent's handler.
    EXPECT_EQ(handler.changed.size(), 3u);
    EXPECT_EQ(own.changed, (std::vector<IDrawable*>{&child}));

    // Without any handler nothing is told.
    TestDrawable alone;
    alone.SetColour(juce::Colours::green);
    EXPECT_EQ(alone.GetColour(), juce::Colours::green);
}

TEST(IDrawableTest, ScaledLengthsAreKeptInDesignUnits)
{
    TestDrawable parent;
    TestDrawable child;
    child.SetParent(&parent);
    EXPECT_EQ(child.GetScaleFactor(), 1.0f);

    FixedScale twice(2.0f);
    parent.SetScaleSource(&twice);
    parent.SetThickness(8.0f);
    // Stored as 8 / 2 = 4 design units.
    EXPECT_EQ(parent.GetOwnThickness(), 4.0f);
    EXPECT_EQ(child.GetThickness(), 8.0f);

    // The holder's scale applies, not the reader's.
    FixedScale half(0.5f);
    child.SetScaleSource(&half);
    // The inherited 4 is multiplied by the parent's 2. The child's own 0.5 would have given 2.
    EXPECT_EQ(child.GetThickness(), 8.0f);
    child.SetThickness(3.0f);
    // The child now holds a value, so its own scale counts: 3 / 0.5 = 6 stored, and 6 * 0.5 = 3
    // read back.
    EXPECT_EQ(child.GetOwnThickness(), 6.0f);
    EXPECT_EQ(child.GetThickness(), 3.0f);
}

TEST(IDrawableTest, BoundsFromXml)
{
    TestConstants constants;
    constants.numbers["PAD"] = 4;
    // The parser works inside this buffer and its nodes point into it, so it has to be a writable
    // array that lives as long as the document is used.
    char text[] = R"(<root>
        <a x="10" y="20"/>
        <b w="PAD * 10" hover-x="5" hover-h="1"/>
        <c predefined-style="s"/>
        <s x="1" y="2" w="3" h="4"/>
        <d title="no position"/>
        <big x="1000000000000000000000 * 1000000000000000000000"/>
        <small y="-1000000000000000000000 * 1000000000000000000000"/>
        <bad x="3x"/>
    </root>)";
    XmlDocument document;
    document.parse<0>(text);
    const XmlNode* root = document.first_node();
    const XmlNode* style = root->first_node("s");

    // With PAD at 4, "PAD * 10" gives b a width of 40. Under the prefix hover- only the prefixed
    // attributes count: the width becomes 200 - 5 = 195 although a plain w is present.
    const struct
    {
        const char* node;
        const XmlNode* styleNode;
        const char* prefix;
        Rect expected;
    } cases[] = {
        // A missing w or h reaches the far edge of the reference.
        {"a", nullptr, "", {10, 20, 190, 80}},
        {"b", nullptr, "", {0, 0, 40, 100}},
        {"b", nullptr, "hover-", {5, 0, 195, 1}},
        {"c", style, "", {1, 2, 3, 4}},
        // No position attribute leaves the rectangle as it was.
        {"d", style, "hover-", {7, 7, 7, 7}},
    };
    for (const auto& c : cases)
    {
        TestDrawable drawable;
        drawable.SetReferenceBounds({0, 0, 200, 100});
        // A rectangle that no row produces by itself, so one left untouched can be told from one
        // reset to zero.
        drawable.SetBounds({7, 7, 7, 7});
        drawable.InitFromXML(root->first_node(c.node), c.styleNode, constants, c.prefix, true);
        EXPECT_EQ(drawable.GetBounds(), c.expected) << c.node << " " << c.prefix;
    }

    // Turns the exception into text. The fallback string makes a missing exception show up as a
    // failed comparison.
    const auto errorOf = [&](const char* node) -> std::string
    {
        TestDrawable drawable;
        try
        {
            drawable.InitBoundsFromXML(root->first_node(node), nullptr, constants, "");
        }
        catch (const CException& error)
        {
            return error.what();
        }
        return "(nothing thrown)";
    };
    // The product is 1e42, past the largest float of about 3.4e38, hence inf. The whole message is
    // compared, its source position included, so an edit that shifts the throw needs both strings
    // updated.
    EXPECT_EQ(
        errorOf("big"),
        "attribute x too big: inf (max 340282346638528859811704183484516925440.000000)(Utils/XMLUtils:525)");
    EXPECT_EQ(
        errorOf("small"),
        "attribute y too big: -inf (max 340282346638528859811704183484516925440.000000)(Utils/XMLUtils:525)");
    EXPECT_NE(errorOf("bad").find("Unknown character or missing operator"), std::string::npos);

    TestDrawable drawable;
    EXPECT_THROW(drawable.InitBoundsFromXML(nullptr, nullptr, constants, ""), CException);
}

TEST(IDrawableTest, TitleIsTheNameByAttribute)
{
    TestDrawable source;
    source.SetName("knob");
    TestDrawable target;
    // The map comes from target, yet its getter is applied to source below: an entry takes the
    // drawable as an argument and is not tied to one instance.
    const DeclarativeUI::AttributesMap& map = target.GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "drawable");
    // Read in place, not copied.
    EXPECT_EQ(&static_cast<const std::string&>(map.GetEntry("title").getter(source)), &source.GetName());
    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.GetName(), "knob");
}

TEST(ComponentShapeTest, IsSetAndPaths)
{
    const auto shape = [](ComponentShape::Kind kind, Rect bounds)
    {
        ComponentShape result;
        result.kind = kind;
        result.bounds = bounds;
        return result;
    };
    EXPECT_FALSE(ComponentShape::IsSet(ComponentShape()));
    // A rectangle without width still counts as set when it has a height; an ellipse or a path
    // counts by its kind, even when empty.
    EXPECT_TRUE(ComponentShape::IsSet(shape(ComponentShape::Kind::Rectangle, {0, 0, 0, 1})));
    EXPECT_TRUE(ComponentShape::IsSet(shape(ComponentShape::Kind::Ellipse, {})));
    EXPECT_TRUE(ComponentShape::IsSet(shape(ComponentShape::Kind::Path, {})));

    // A negative width swaps the edges.
    const juce::Path rectangle =
        ComponentShape::ToPath(shape(ComponentShape::Kind::Rectangle, {10, 0, -4, 2}));
    // The edges are 10 and 10 - 4 = 6, so the left one becomes 6 and the width 4.
    EXPECT_EQ(rectangle.getBounds(), Rect(6, 0, 4, 2));
    EXPECT_TRUE(rectangle.contains(8, 1));

    // The ellipse's first control point lies 0.275 of the width right of its top.
    const juce::Path ellipse = ComponentShape::ToPath(shape(ComponentShape::Kind::Ellipse, {0, 0, 40, 20}));
    juce::Path::Iterator step(ellipse);
    ASSERT_TRUE(step.next());
    EXPECT_EQ(step.elementType, juce::Path::Iterator::startNewSubPath);
    // The outline starts at the top centre, 40 / 2 = 20.
    EXPECT_EQ(juce::Point<float>(step.x1, step.y1), juce::Point<float>(20, 0));
    ASSERT_TRUE(step.next());
    EXPECT_EQ(step.elementType, juce::Path::Iterator::cubicTo);
    // 20 + 0.275 * 40 = 31 for the first control point, and 10 - 0.275 * 20 = 4.5 for the height
    // of the second.
    EXPECT_FLOAT_EQ(step.x1, 31.0f);
    EXPECT_FLOAT_EQ(step.y2, 4.5f);

    ComponentShape triangle;
    triangle.kind = ComponentShape::Kind::Path;
    triangle.path.addTriangle(0, 0, 10, 0, 0, 10);
    // The path kind uses the stored path; bounds was never filled in here.
    EXPECT_EQ(ComponentShape::ToPath(triangle).getBounds(), Rect(0, 0, 10, 10));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
