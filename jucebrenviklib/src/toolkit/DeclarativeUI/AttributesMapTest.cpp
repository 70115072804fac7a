/*
 * Exercises the attribute maps through which a holder's members and methods are read, written and
 * copied by name. The small holder classes at the top each build one static map, and the tests
 * look up an entry there and pass an object to its getter or setter. Values cross that boundary as
 * AttributeValue, so much of the checking concerns which conversions are accepted, when text is
 * referenced instead of copied, and what a refused write leaves behind. CopyAttributesFrom is
 * tested on top of the same entries, first with plain holders. The later tests repeat the exercise
 * on SmartComponent, inside a fixture that keeps the JUCE toolkit running for each of them.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"

#include <functional>
#include <stdexcept>
#include <typeinfo>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/testing/AllocationCounter.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// These tags tell WrapGetter and WrapSetter what they are given: kMethod goes with pointers to
// juce::Component methods, kOwn with lambdas that take the holder as their first argument.
constexpr member_function_pointer_tag kMethod;
constexpr classic_function_tag kOwn;

// The look of a part of a widget, as a drawable publishes it.
class Look : public AttributesHolder
{
public:
    // The map is a function-local static, built on the first call and shared by the objects of the
    // class. It describes members by pointer and holds no object, so a reference taken from a
    // temporary Look() stays valid after the temporary is gone.
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map =
            AttributesMap("look")
                .DefReadWrite("thickness", &Look::thickness, 1.0f)
                .DefReadWrite("style", &Look::style, "solid")
                .DefReadWrite("colour", &Look::colour, juce::Colour(0xFF000000u));
        return map;
    }

    float thickness = 1.0f;
    std::string style = "solid";
    juce::Colour colour{0xFF000000u};
};

// A look whose class serves "thickness" itself, doubled.
class ThickLook : public Look
{
public:
    // Starts from the entries of Look and replaces only "thickness"; "style" and "colour" are
    // inherited. The stored member stays at half the published value: 1.5 is read as 3.0, and
    // writing 5.0 stores 2.5. The default 2.0 is the doubled 1.0 of the member.
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map =
            AttributesMap("thicklook", Look::GetAttributesMap())
                .DefAccessors("thickness",
                              WrapGetter([](const ThickLook& l) { return l.thickness * 2.0f; }, kOwn),
                              WrapSetter([](ThickLook& l, float t) { l.thickness = t / 2.0f; }, kOwn), 2.0f);
        return map;
    }
};

// A widget-like holder with two looks under prefixes.
class Panel : public AttributesHolder
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        // Both prefixes are defined from the map of a plain Look, although the second member is a
        // ThickLook. Names and types come from that map, while reads and writes go through the map
        // of the member itself.
        static const AttributesMap map = AttributesMap("panel")
                                             .DefReadWrite("count", &Panel::count, 0)
                                             .DefSubMap("hover-", &Panel::hover, Look().GetAttributesMap())
                                             .DefSubMap("thick-", &Panel::thick, Look().GetAttributesMap());
        return map;
    }

    int count = 0;
    Look hover;
    ThickLook thick;
};

// Counts the writes of "a"; "title" is never copied, "k" is constant.
class Counter : public AttributesHolder
{
public:
    // The accessors of "a" go through lambdas so that a write can be counted, while "b" is bound
    // straight to its member. The getter of "title" spells out its reference return type, since a
    // lambda would otherwise return a copy of the string.
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map =
            AttributesMap("counter")
                .DefAccessors("a", WrapGetter([](const Counter& c) { return c.a; }, kOwn),
                              WrapSetter(
                                  [](Counter& c, int value)
                                  {
                                      c.a = value;
                                      // Counts calls, not changes: writing an equal value would
                                      // still raise it. That is how a test can tell a skipped copy
                                      // from a repeated one.
                                      ++c.writes;
                                  },
                                  kOwn),
                              0)
                .DefReadWrite("b", &Counter::b, 0)
                .DefAccessors(
                    "title", WrapGetter([](const Counter& c) -> const std::string& { return c.title; }, kOwn),
                    WrapSetter([](Counter& c, const std::string& t) { c.title = t; }, kOwn), "",
                    AttributesMap::NotCopied)
                .DefConstant("k", 42);
        return map;
    }

    int a = 0;
    int b = 0;
    std::string title;
    int writes = 0;
};

// Shares "b" with Counter; its "a" is of another type.
class Other : public AttributesHolder
{
public:
    // Against Counter, "a" has the same name but holds text instead of an int, "b" matches in name
    // and type, and "c" has no counterpart. The members start with distinct values so that a wrong
    // copy shows.
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = AttributesMap("other")
                                             .DefReadWrite("a", &Other::a, "")
                                             .DefReadWrite("b", &Other::b, 0)
                                             .DefReadWrite("c", &Other::c, 0);
        return map;
    }

    std::string a = "text";
    int b = 7;
    int c = 9;
};

// The underlying types differ on purpose in signedness: values of Shape travel as signed, those of
// Mode as unsigned.
enum class Shape : int
{
    Linear,
    Log,
};
enum class Mode : uint8_t
{
    Off,
    On,
};

// Takes the context as a second string and puts it in front of the error message, so that the
// message tells which widget held the bad text. Unknown text throws; there is no fallback shape.
Shape ParseShape(const std::string& text, const std::string& context)
{
    if (text == "linear")
        return Shape::Linear;
    if (text == "log")
        return Shape::Log;
    BRENVIK_THROW(context + ": Fader shape " + text + " doesn't exist.");
}

// Takes the text alone and does not fail: whatever is not exactly "on" gives Off.
Mode ParseMode(const std::string& text)
{
    return text == "on" ? Mode::On : Mode::Off;
}

// The trait decides at compile time whether a parser is called with the context too, so both
// signatures are pinned here.
static_assert(use_two_strings<decltype(&ParseShape)>::value);
static_assert(!use_two_strings<decltype(&ParseMode)>::value);

TEST(AttributesMapTest, LookupByName)
{
    const AttributesMap& map = Look().GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "look");
    EXPECT_EQ(map.Size(), 3u);
    // A view into a longer text finds its name.
    EXPECT_NE(map.FindEntry(std::string_view("styleX", 5)), nullptr);
    // Names are matched with their case, and a miss gives a null pointer, whereas GetEntry throws
    // for it.
    EXPECT_EQ(map.FindEntry("Style"), nullptr);
    try
    {
        map.GetEntry("nope");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "attribute nope not found.");
    }
}

// Animations and slots read attributes by name while the editor runs.
TEST(AttributesMapTest, ReadingByNameDoesNotAllocate)
{
    // Names longer than a short-string buffer, so that a key built for the
    // lookup would show.
    AttributesMap map("long");
    // Defining the sub-map also builds the static map of Look, before counting starts. Built
    // inside the counted stretch, its own allocations would be charged to the lookup.
    map.DefSubMap("pressed-and-hovered-", &Panel::hover, Look().GetAttributesMap());
    Panel panel;
    Brenvik::testing::StartCountingAllocations();
    const AttributeValue style = map.GetEntry("pressed-and-hovered-style").getter(panel);
    map.GetEntry("pressed-and-hovered-thickness").setter(panel, 1.0);
    // Counting stops before the checks, so that whatever the test macros allocate is left out.
    const long allocations = Brenvik::testing::StopCountingAllocations();
    EXPECT_EQ(allocations, 0);
    // The count alone would not reveal a copy, because "solid" may fit a string's internal buffer.
    // Comparing addresses proves that the value refers to the member.
    EXPECT_EQ(&static_cast<const std::string&>(style), &panel.hover.style);
}

TEST(AttributesMapTest, ADerivedMapReplacesWhatItDefinesAgain)
{
    const AttributesMap& base = Look().GetAttributesMap();
    // The new map begins with the three entries of base. Defining "style" again replaces one of
    // them, so the size stays 3 and base keeps its own version.
    AttributesMap derived("derived", base);
    derived.DefConstant("style", "fixed");

    EXPECT_EQ(derived.GetTag(), "derived");
    EXPECT_EQ(derived.Size(), 3u);
    EXPECT_EQ(derived.GetEntry("style").flags, AttributesMap::ReadOnly | AttributesMap::NotCopied);
    EXPECT_EQ(base.GetEntry("style").flags, AttributesMap::None);
    Look look;
    EXPECT_EQ(static_cast<const std::string&>(derived.GetEntry("style").getter(look)), "fixed");
    EXPECT_EQ(static_cast<const std::string&>(base.GetEntry("style").getter(look)), "solid");
}

TEST(AttributesMapTest, ReadWriteEntriesFollowTheirMember)
{
    const AttributesMap& map = Look().GetAttributesMap();
    const AttributesMap::Entry& thickness = map.GetEntry("thickness");
    const AttributesMap::Entry& style = map.GetEntry("style");
    const AttributesMap::Entry& colour = map.GetEntry("colour");
    EXPECT_EQ(thickness.type, AttributeType::Float);
    EXPECT_EQ(thickness.defaultValue.GetIndex(), AttributeValue::kFloating);
    EXPECT_EQ(style.type, AttributeType::String);
    // The default is text owned by the entry, unlike a value read from a holder, which refers to
    // the member.
    EXPECT_EQ(style.defaultValue.GetIndex(), AttributeValue::kOwnedString);
    EXPECT_EQ(colour.type, AttributeType::Colour);

    Look look;
    // A string member is read in place.
    EXPECT_EQ(&static_cast<const std::string&>(style.getter(look)), &look.style);

    thickness.setter(look, 3);
    EXPECT_EQ(look.thickness, 3.0f);
    style.setter(look, "dashed");
    EXPECT_EQ(look.style, "dashed");

    // A refused conversion leaves the member as it was.
    EXPECT_THROW(thickness.setter(look, "thick"), std::invalid_argument);
    // The value is a valid double but lies above the largest float, about 3.4e38, so it is refused
    // instead of becoming infinity.
    EXPECT_THROW(thickness.setter(look, 1.0e39), std::out_of_range);
    EXPECT_THROW(colour.setter(look, 5), std::invalid_argument);
    EXPECT_EQ(look.thickness, 3.0f);
    EXPECT_EQ(look.colour, juce::Colour(0xFF000000u));
}

TEST(AttributesMapTest, ParsersTakeTheContextWhenTheyAskForIt)
{
    struct Fader : AttributesHolder
    {
        // The map under test is a local one whose entries reach the members by pointer. If an
        // entry asked the holder for its map, this exception would fail the test.
        const AttributesMap& GetAttributesMap() const override { throw std::logic_error("unused"); }
        Shape shape = Shape::Linear;
        Mode mode = Mode::Off;
        int plain = 0;
    };
    AttributesMap map("fader");
    map.DefReadWrite("shape", &Fader::shape, 0, ParseShape)
        .DefReadWrite("mode", &Fader::mode, 0u, ParseMode)
        .DefReadWrite("plain", &Fader::plain, 0);

    const AttributesMap::Entry& shape = map.GetEntry("shape");
    EXPECT_EQ(shape.type, AttributeType::Int);
    // The parser returns the enumerator as a number, not as a Shape: "log" gives Log, the second
    // enumerator, hence 1.
    const AttributeValue log = shape.parser("log", "knob1");
    EXPECT_EQ(log.GetIndex(), AttributeValue::kSigned);
    EXPECT_EQ(static_cast<int>(log), 1);
    try
    {
        shape.parser("cubic", "knob1");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const CException& error)
    {
        // Searching backwards from position 0 can only match at the start, so this checks the
        // beginning of the message and tolerates text after it.
        EXPECT_EQ(std::string(error.what()).rfind("knob1: Fader shape cubic doesn't exist.", 0), 0u);
    }

    // ParseMode has no second parameter, so the context given here is dropped.
    const AttributeValue on = map.GetEntry("mode").parser("on", "ignored");
    EXPECT_EQ(on.GetIndex(), AttributeValue::kUnsigned);
    EXPECT_EQ(static_cast<unsigned>(on), 1u);

    Fader fader;
    map.GetEntry("shape").setter(fader, log);
    EXPECT_EQ(fader.shape, Shape::Log);
    // An entry defined without a parser holds an empty function, and calling it throws. Code that
    // parses must know that the entry has one.
    EXPECT_THROW(map.GetEntry("plain").parser("1", ""), std::bad_function_call);
}

TEST(AttributesMapTest, SubMapsServeAMemberThroughItsOwnMap)
{
    Panel panel;
    const AttributesMap& map = panel.GetAttributesMap();
    // One "count" plus three names under each of the two prefixes makes 7.
    EXPECT_EQ(map.Size(), 7u);
    const AttributesMap::Entry& hoverStyle = map.GetEntry("hover-style");
    EXPECT_EQ(hoverStyle.type, AttributeType::String);
    EXPECT_EQ(static_cast<const std::string&>(hoverStyle.defaultValue), "solid");

    panel.hover.style = "dotted";
    EXPECT_EQ(&static_cast<const std::string&>(hoverStyle.getter(panel)), &panel.hover.style);
    map.GetEntry("hover-thickness").setter(panel, 4.0);
    EXPECT_EQ(panel.hover.thickness, 4.0f);

    // Defined from the plain look's map, served by the member's own entry.
    panel.thick.thickness = 1.5f;
    // The member holds 1.5 and the result is 3.0, so the getter of ThickLook answered, not the one
    // of Look that the entry was defined from.
    EXPECT_EQ(static_cast<double>(map.GetEntry("thick-thickness").getter(panel)), 3.0);
    map.GetEntry("thick-thickness").setter(panel, 5.0);
    EXPECT_EQ(panel.thick.thickness, 2.5f);

    // A name that the member's map lacks fails at the access.
    AttributesMap extra("extra");
    extra.DefConstant("glow", 1);
    AttributesMap wider("wider");
    // Defining the entry succeeds although Look has no "glow": the name is not checked against the
    // member's map at this point.
    wider.DefSubMap("hover-", &Panel::hover, extra);
    try
    {
        wider.GetEntry("hover-glow").getter(panel);
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::out_of_range& error)
    {
        // The message names "glow" without the prefix, because the failing lookup is the one in
        // the member's map.
        EXPECT_STREQ(error.what(), "attribute glow not found.");
    }
    // The write fails as well. It does not reach the constant in extra, whose setter would ignore
    // it quietly.
    EXPECT_THROW(wider.GetEntry("hover-glow").setter(panel, 2), std::out_of_range);
}

TEST(AttributesMapTest, ConstantsReadTheSameEverywhereAndNeverChange)
{
    AttributesMap map("constants");
    {
        // The string dies at the end of this block, before the first read, so an entry that kept
        // the reference would be left dangling.
        const std::string text = "fixed";
        map.DefConstant("name", AttributeValue::Reference(text));
    }
    // The map keeps its own copy of a referenced text.
    Look look;
    Panel panel;
    const AttributesMap::Entry& name = map.GetEntry("name");
    EXPECT_EQ(name.type, AttributeType::String);
    EXPECT_EQ(static_cast<const std::string&>(name.getter(look)), "fixed");
    // The same entry serves a Look and a Panel, two unrelated classes, since a constant needs
    // nothing from its holder.
    EXPECT_EQ(static_cast<const std::string&>(name.getter(panel)), "fixed");
    // Writing to a constant is ignored without an exception, so a caller gets no sign that nothing
    // changed.
    name.setter(look, "other");
    EXPECT_EQ(static_cast<const std::string&>(name.getter(look)), "fixed");

    Counter a;
    Counter b;
    a.CopyAttributesFrom(b);
    EXPECT_EQ(static_cast<int>(a.GetAttributesMap().GetEntry("k").getter(a)), 42);
}

TEST(AttributesMapTest, CopyWritesOnlyWhatDiffersAndMayBeCopied)
{
    Counter target;
    target.title = "target";
    Counter source;
    source.a = 5;
    source.b = 6;
    source.title = "source";

    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.a, 5);
    EXPECT_EQ(target.b, 6);
    EXPECT_EQ(target.title, "target");
    // One write, for "a" going from 0 to 5. The second copy finds 5 on both sides and leaves the
    // count at 1.
    EXPECT_EQ(target.writes, 1);
    // Equal values are not written again.
    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.writes, 1);

    // Between classes, only the names both have with the same type.
    Other other;
    // Only "b" qualifies and becomes 7. "a" is an int here and text there, so it is skipped
    // without an error, as is "c", which Counter lacks.
    target.CopyAttributesFrom(other);
    EXPECT_EQ(target.b, 7);
    EXPECT_EQ(target.a, 5);
    other.CopyAttributesFrom(target);
    EXPECT_EQ(other.a, "text");
    EXPECT_EQ(other.c, 9);
}

TEST(AttributesMapTest, AccessorsOfAnotherClassRefuseTheHolder)
{
    // The attribute type follows from the int that getX returns. Wrapping needs no holder, so a
    // mismatch can only come out when the getter is used.
    const AttributesMap::TypedGetter x = WrapGetter(&juce::Component::getX, kMethod);
    EXPECT_EQ(x.type, AttributeType::Int);
    Look look;
    // A Look is an AttributesHolder but not a juce::Component, so the cast of the holder fails
    // before the method could be called on a foreign object.
    EXPECT_THROW(x.getter(look), std::bad_cast);
    const AttributesMap::Setter opaque = WrapSetter(&juce::Component::setOpaque, kMethod);
    EXPECT_THROW(opaque(look, true), std::bad_cast);
}

// A widget with a look member of its own, counting its repaint requests.
class MapProbe : public SmartComponent
{
public:
    MapProbe() : SmartComponent("probe") {}

    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = AttributesMap("probe", SmartComponent::GetAttributesMap())
                                             .DefReadWrite("thickness", &MapProbe::thickness, 1.0f);
        return map;
    }
    // Being asked for the paint bounds serves as the sign of a repaint request. The method is
    // const, hence the mutable counter. The area reaches 4 pixels beyond each side: bounds of 10,
    // 10, 20, 20 give 6, 6, 28, 28.
    juce::Rectangle<int> GetPaintBounds() const override
    {
        ++paintBoundsQueries;
        return getBounds().expanded(4);
    }

    float thickness = 1.0f;
    mutable int paintBoundsQueries = 0;
};

class SmartComponentAttributesTest : public ::testing::Test
{
protected:
    // The components' fonts fill the registry the plug-in's process-wide
    // look takes with it; none runs here, so it goes before the toolkit.
    ~SmartComponentAttributesTest() override { AFont::DestroyInstance(); }

    // The result may refer to a string inside the component, as for "url", so it must not be used
    // after the component is gone or that string has changed. An unknown name throws.
    AttributeValue Get(const SmartComponent& c, std::string_view name)
    {
        return c.GetAttributesMap().GetEntry(name).getter(c);
    }
    void Set(SmartComponent& c, std::string_view name, const AttributeValue& value)
    {
        c.GetAttributesMap().GetEntry(name).setter(c, value);
    }

    // Created before the test body runs and destroyed after the destructor's body, so the toolkit
    // outlives both the components of a test and the clean-up of the fonts.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SmartComponentAttributesTest, AMemberWriteRepaintsOnlyOnAChange)
{
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 100, 100);
    MapProbe probe;
    probe.setBounds(10, 10, 20, 20);
    parent.addAndMakeVisible(probe);
    // Placing and showing the probe may already have asked for its paint bounds, so the counter
    // starts afresh here.
    probe.paintBoundsQueries = 0;

    // Equal to the current 1.0f, so the write must cause no repaint; the 2 below differs and
    // causes exactly one.
    Set(probe, "thickness", 1.0);
    EXPECT_EQ(probe.paintBoundsQueries, 0);
    Set(probe, "thickness", 2);
    EXPECT_EQ(probe.thickness, 2.0f);
    EXPECT_EQ(probe.paintBoundsQueries, 1);
    // The inherited attributes are there too.
    EXPECT_EQ(static_cast<int>(Get(probe, "x")), 10);
}

TEST_F(SmartComponentAttributesTest, PositionAndSizeKeepTheOtherBounds)
{
    SmartComponent c("c");
    c.setBounds(1, 2, 30, 40);
    Set(c, "x", 5);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 2, 30, 40));
    Set(c, "y", 6);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 6, 30, 40));
    // A fractional size is cut, not rounded: 7.9 becomes 7.
    Set(c, "w", 7.9);
    Set(c, "h", uint64_t{8});
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 6, 7, 8));
    EXPECT_EQ(static_cast<int>(Get(c, "h")), 8);

    EXPECT_THROW(Set(c, "w", "wide"), std::invalid_argument);
    // Two to the power of 40 is far above the int maximum of 2147483647. It is refused instead of
    // wrapped, and the bounds stay as they were.
    EXPECT_THROW(Set(c, "x", int64_t{1} << 40), std::out_of_range);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 6, 7, 8));
}

TEST_F(SmartComponentAttributesTest, ResizeModeQueriesAndSetters)
{
    SmartComponent c("c");
    struct Step
    {
        const char* name;
        bool value;
        PositionMode expected;
    };
    // The steps build on each other, so their order matters. Writing true selects a mode. In these
    // steps, false on either scale switch leaves the mode alone, whereas false on "is-resizing"
    // turns the relative mode into the fixed one.
    const Step steps[] = {
        {"using-scale", true, kPositionScaled},
        {"using-scale", false, kPositionScaled},
        {"using-desktop-scale", true, kPositionDesktopScaled},
        {"using-desktop-scale", false, kPositionDesktopScaled},
        {"is-resizing", true, kPositionRelative},
        {"using-scale", false, kPositionRelative},
        {"is-resizing", false, kPositionFixed},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.name) + (step.value ? " true" : " false"));
        Set(c, step.name, step.value);
        EXPECT_EQ(c.GetPositionMode(), step.expected);
        // The three queries are derived from the single position mode, so at most one of them is
        // true, and in the fixed mode none is.
        EXPECT_EQ(static_cast<bool>(Get(c, "is-resizing")), step.expected == kPositionRelative);
        EXPECT_EQ(static_cast<bool>(Get(c, "using-scale")), step.expected == kPositionScaled);
        EXPECT_EQ(static_cast<bool>(Get(c, "using-desktop-scale")), step.expected == kPositionDesktopScaled);
    }
    // The view file sets the mode: the set-attribute slots refuse it, and a
    // copy of the widget takes it.
    for (const char* name : {"is-resizing", "using-scale", "using-desktop-scale"})
    {
        const AttributesMap::Entry& entry = c.GetAttributesMap().GetEntry(name);
        // ReadOnly is a mark for callers to respect, not a lock: the steps above wrote through
        // these same setters. NotCopied is absent, which lets a copy carry the mode over.
        EXPECT_EQ(entry.flags, AttributesMap::ReadOnly) << name;
        EXPECT_FALSE(static_cast<bool>(entry.defaultValue)) << name;
    }
}

TEST_F(SmartComponentAttributesTest, StateSwitchesOfTheComponent)
{
    SmartComponent parent("parent");
    SmartComponent child("child");
    parent.addAndMakeVisible(child);

    // "hide" reads the component's own flag; "disable" also its ancestors.
    parent.setVisible(false);
    // The child cannot be seen while its parent is hidden, yet its own flag still says visible.
    EXPECT_FALSE(static_cast<bool>(Get(child, "hide")));
    Set(child, "hide", true);
    EXPECT_FALSE(child.isVisible());
    EXPECT_TRUE(static_cast<bool>(Get(child, "hide")));
    Set(child, "hide", false);
    EXPECT_TRUE(child.isVisible());

    parent.setEnabled(false);
    // The child itself was not disabled; the answer comes from the parent. The parent is enabled
    // again next, so that the following checks depend on the child's flag alone.
    EXPECT_TRUE(static_cast<bool>(Get(child, "disable")));
    parent.setEnabled(true);
    Set(child, "disable", true);
    EXPECT_FALSE(child.isEnabled());
    Set(child, "disable", false);
    EXPECT_TRUE(child.isEnabled());

    // The two mouse-click switches are set apart.
    Set(child, "intercept-mouse", false);
    Set(child, "allow-click-on-children", true);
    // Both variables start as the opposite of what is expected, so a call that failed to fill them
    // would be noticed.
    bool self = true;
    bool children = false;
    child.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    Set(child, "allow-click-on-children", false);
    child.getInterceptsMouseClicks(self, children);
    // Still false: switching the children off must not touch the component's own setting.
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_FALSE(static_cast<bool>(Get(child, "intercept-mouse")));

    Set(child, "is-opaque", true);
    EXPECT_TRUE(child.isOpaque());
    Set(child, "bring-to-front-on-click", true);
    EXPECT_TRUE(child.isBroughtToFrontOnMouseClick());
}

TEST_F(SmartComponentAttributesTest, TitleUrlAndImages)
{
    SmartComponent c("first");
    EXPECT_EQ(static_cast<const std::string&>(Get(c, "title")), "first");
    Set(c, "title", "h\xC3\xA9");
    // Attribute text is UTF-8. The three bytes written must arrive as two characters, not as one
    // character per byte.
    EXPECT_EQ(c.getName(), juce::String::fromUTF8("h\xC3\xA9"));

    Set(c, "url", "https://example.org");
    // Equal addresses show that the URL is handed out by reference, without a copy.
    EXPECT_EQ(&static_cast<const std::string&>(Get(c, "url")), &c.GetUrl());
    EXPECT_EQ(c.GetUrl(), "https://example.org");

    const AttributesMap::Entry& image = c.GetAttributesMap().GetEntry("bg-image-hover");
    EXPECT_EQ(image.flags, AttributesMap::Image);
    EXPECT_EQ(static_cast<const std::string&>(image.getter(c)), "");
    image.setter(c, SmartComponent::kNoImage);
    EXPECT_EQ(static_cast<const std::string&>(image.getter(c)), SmartComponent::kNoImage);
    // An empty path changes nothing.
    image.setter(c, "");
    EXPECT_EQ(static_cast<const std::string&>(image.getter(c)), SmartComponent::kNoImage);
    // The plain background has its own path, which writing the hover image leaves untouched.
    EXPECT_EQ(static_cast<const std::string&>(Get(c, "bg-image")), "");
}

TEST_F(SmartComponentAttributesTest, CopyingALookKeepsTheTitle)
{
    SmartComponent source("source");
    source.setBounds(3, 4, 50, 60);
    source.SetUrl("https://example.org/u");
    source.SetPositionMode(kPositionScaled);
    source.setEnabled(false);
    MapProbe target;
    target.setBounds(0, 0, 1, 1);

    // Different classes: every name of the target that the source shares.
    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(3, 4, 50, 60));
    EXPECT_EQ(target.GetUrl(), "https://example.org/u");
    // The mode is copied although its switches are marked ReadOnly: that mark does not hold back a
    // copy.
    EXPECT_EQ(target.GetPositionMode(), kPositionScaled);
    EXPECT_FALSE(target.isEnabled());
    EXPECT_EQ(target.getName(), "probe");

    SmartComponent same("same");
    // The same rules hold between two objects of one class: bounds and mode are taken over, while
    // the title stays.
    same.CopyAttributesFrom(source);
    EXPECT_EQ(same.getBounds(), juce::Rectangle<int>(3, 4, 50, 60));
    EXPECT_EQ(same.GetPositionMode(), kPositionScaled);
    EXPECT_EQ(same.getName(), "same");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
