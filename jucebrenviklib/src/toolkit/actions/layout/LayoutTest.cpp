/*
 * Builds small widget trees and layout actions from XML text and checks the bounds that the layout
 * gives its items. LayoutRow and LayoutItems write the XML for the simple rows; the other tests
 * spell theirs out. Build turns view and actions into live objects and returns an error text,
 * empty on success. The tests then resize, hide or delete widgets, call slots or click, and read
 * the outcome back through Placed and Widget. The titles in the XML and the names used in the
 * lookups have to stay in step.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/Layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::CallSlot;

// A layout component L of width w holding the children a, b, c of the given
// widths, 40 high.
std::string LayoutRow(int width, const std::vector<int>& widths, const std::string& extra = {})
{
    // Every child starts at x 0, so an x other than 0 in a result comes from the layout and not
    // from the view.
    std::string xml =
        "<smartcomponent title=\"L\" x=\"0\" y=\"0\" w=\"" + std::to_string(width) + "\" h=\"40\">";
    // Three names, so widths may hold at most three entries.
    const char* names[] = {"a", "b", "c"};
    for (size_t i = 0; i < widths.size(); ++i)
        xml += std::string("<smartcomponent title=\"") + names[i] + "\" x=\"0\" y=\"0\" w=\"" +
               std::to_string(widths[i]) + "\" h=\"40\"/>";
    return xml + extra + "</smartcomponent>";
}

// Item elements for a, b and c in that order. The attributes go to a alone, which lets a case
// limit one item and watch how the other two make up for it.
std::string LayoutItems(const std::string& attributesOfA = {})
{
    return "<smartcomponent title=\"a\" " + attributesOfA +
           "/><smartcomponent title=\"b\"/><smartcomponent title=\"c\"/>";
}

class LayoutTest : public testing::GroupActionFixture
{
protected:
    // "x:width" of a, b and c.
    std::string Placed()
    {
        // Hidden items are listed too, with whatever bounds they have at that moment.
        std::string placed;
        for (const char* name : {"a", "b", "c"})
        {
            const SmartComponent& item = Widget(name);
            placed += (placed.empty() ? "" : " ") + std::to_string(item.getX()) + ":" +
                      std::to_string(item.getWidth());
        }
        return placed;
    }
    // Finds the action by its title, so a test that calls this has to declare its layout as "lay".
    Layout& L() { return Get<Layout>("lay"); }
    using SmartComponent = DeclarativeUI::SmartComponent;
};

TEST_F(LayoutTest, FlexibleItemsShareTheLengthAndFillItExactly)
{
    // The declared widths act as weights: 10, 20 and 30 add up to 60, so a length of 120 doubles
    // each of them to 20, 40 and 60. With 31 the item ends fall at 10.33, 20.67 and 31, which
    // round to 10, 21 and 31 and give the widths 10, 11 and 10.
    const struct
    {
        int width;
        std::vector<int> widths;
        // Attributes of item a. With a minimum of 50, a takes 30 more than its share of 20, and b
        // pays for it: the end of b stays at 60, so b gets 10 and c keeps 60. With a maximum of 5,
        // b grows to 55 in the same way.
        std::string itemA;
        std::string placed;
    } cases[] = {
        {120, {10, 20, 30}, "", "0:20 20:40 60:60"},
        // The rounding carry: 10.33 each.
        {31, {10, 10, 10}, "", "0:10 10:11 21:10"},
        // A minimum: the others follow the carry.
        {120, {10, 20, 30}, R"(min-length="50")", "0:50 50:10 60:60"},
        {120, {10, 20, 30}, R"(max-length="5")", "0:5 5:55 60:60"},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Build(LayoutRow(c.width, c.widths),
                        R"(<layout title="lay" component="L" horizontal="1" fixed-width="true">)" +
                            LayoutItems(c.itemA) + "</layout>"),
                  "");
        EXPECT_EQ(Placed(), c.placed) << c.itemA;
        // The fixed width holds: the items fill L, and L is not fitted to them.
        EXPECT_EQ(Widget("L").getWidth(), c.width);
        EXPECT_EQ(Widget("a").getHeight(), 40);
    }
}

TEST_F(LayoutTest, AResizedItemTakesFromTheOthersInAFixedLayout)
{
    ASSERT_EQ(Build(LayoutRow(300, {100, 100, 100}),
                    R"(<layout title="lay" component="L" horizontal="1" fixed-width="1">)" + LayoutItems() +
                        "</layout>"),
              "");
    // The new width of a is kept and the other two share the rest: 300 - 160 = 140, which is 70
    // each since they were equally long before.
    Widget("a").setSize(160, 40);
    EXPECT_EQ(Placed(), "0:160 160:70 230:70");
    // The stored length has to follow as well as the bounds, as later layouts start from it.
    EXPECT_FLOAT_EQ(L().GetItems()[1].length, 70.0f);
    // Never more than the whole length less one pixel.
    Widget("a").setSize(400, 40);
    // 400 would leave nothing for b and c, so a is cut back to 300 - 1 = 299 while L keeps its
    // 300.
    EXPECT_EQ(Widget("a").getWidth(), 299);
    EXPECT_EQ(Widget("L").getWidth(), 300);
}

TEST_F(LayoutTest, HiddenItemsTakeNoLengthAndTheComponentFollowsItsItems)
{
    ASSERT_EQ(Build(LayoutRow(300, {10, 20, 30}),
                    R"(<layout title="lay" component="L" horizontal="1">)" + LayoutItems() + "</layout>"),
              "");
    // Without a fixed width L is as long as its items.
    EXPECT_EQ(Widget("L").getWidth(), 60);
    // The items keep their declared widths here, as there is no fixed length to fill: L shrinks
    // from 300 to 10 + 20 + 30 = 60 instead.
    EXPECT_EQ(Placed(), "0:10 10:20 30:30");
    Widget("b").setVisible(false);
    // b keeps its old bounds while hidden, so b and c both report x 10. Only c has moved, into the
    // place that b gave up.
    EXPECT_EQ(Placed(), "0:10 10:20 10:30");
    EXPECT_EQ(Widget("L").getWidth(), 40);
    Widget("b").setVisible(true);
    // The hidden item has not lost its length of 20, so showing it again restores the earlier row
    // exactly.
    EXPECT_EQ(Placed(), "0:10 10:20 30:30");

    // A resized item moves the next ones.
    Widget("a").setSize(25, 40);
    // b and c move by the 15 pixels that a gained and keep their own widths, unlike in the fixed
    // layout, where they would shrink.
    EXPECT_EQ(Placed(), "0:25 25:20 45:30");

    Widget("a").setVisible(false);
    Widget("b").setVisible(false);
    Widget("c").setVisible(false);
    // With no item shown the sum of the lengths is 0, yet the reported width is 1.
    EXPECT_EQ(L().GetLayoutWidth(), 1);
}

TEST_F(LayoutTest, FlexibleLengthsBecomeSharesWhileFixedItemsTakeEverything)
{
    // f is fixed and as long as L itself, so 100 - 100 = 0 pixels remain for a and b. Their widths
    // of 10 and 30 must survive as proportions, or there would be nothing to share out once L
    // grows.
    ASSERT_EQ(Build(LayoutRow(100, {10, 30}, R"(<smartcomponent title="f" x="0" y="0" w="100" h="40"/>)"),
                    R"(<layout title="lay" component="L" horizontal="1" fixed-width="1">
                         <smartcomponent title="f" fixed-length="1"/><smartcomponent title="a"/>
                         <smartcomponent title="b"/></layout>)"),
              "");
    // The two lengths are now fractions that add up to 1 and no longer pixels.
    EXPECT_FLOAT_EQ(L().GetItems()[1].length + L().GetItems()[2].length, 1.0f);
    Widget("L").setSize(300, 40);
    // Resizing L from outside moves the fixed width along with it.
    EXPECT_EQ(L().GetFixedWidth(), 300);
    EXPECT_EQ(Widget("f").getBounds(), juce::Rectangle<int>(0, 0, 100, 40));
    // Of the 300 pixels f keeps 100, and the other 200 are split 10 to 30: a quarter, 50, for a
    // and three quarters, 150, for b.
    EXPECT_EQ(Widget("a").getBounds(), juce::Rectangle<int>(100, 0, 50, 40));
    EXPECT_EQ(Widget("b").getBounds(), juce::Rectangle<int>(150, 0, 150, 40));
}

// The layout is a column here, as "horizontal" is left out: y and height take the part that x and
// width have in the row tests.
TEST_F(LayoutTest, ATabbedGroupPageChangeLaysOutOnce)
{
    const std::string column = R"(<smartcomponent title="L" x="0" y="0" w="80" h="200">
        <smartcomponent title="hdr" x="0" y="0" w="80" h="10"/>
        <smartcomponent title="a" x="0" y="0" w="80" h="30"/><smartcomponent title="b" x="0" y="0" w="80" h="50"/>
        </smartcomponent><button title="ta" x="100" y="0" w="20" h="20"/><button title="tb" x="100" y="30" w="20" h="20"/>)";
    ASSERT_EQ(Build(column, R"(<tabbed_group title="G"><controller control="ta" component="a"/>
                                 <controller control="tb" component="b"/></tabbed_group>
                               <layout title="lay" component="L" tabbed-group="G">
                                 <smartcomponent title="hdr"/><smartcomponent title="a"/><smartcomponent title="b"/>
                               </layout>)"),
              "");
    EXPECT_EQ(Widget("a").getY(), 10);
    // b belongs to the page not shown. It is placed where the next item would start, at 10 + 30 =
    // 40, but adds nothing to the height of L.
    EXPECT_EQ(Widget("b").getY(), 40);
    EXPECT_EQ(Widget("L").getHeight(), 40);

    CallSlot(Get<TabbedGroup>("G"), "SetActive", 1);
    EXPECT_EQ(Widget("b").getY(), 10);
    // The header and the new page: 10 + 50. The 30 of a no longer counts.
    EXPECT_EQ(Widget("L").getHeight(), 60);
    // Any index lays the whole layout out again, a bad one too.
    Widget("hdr").setBounds(0, 0, 80, 20);
    // The group has two pages, so 7 names none of them. b still ends up below the header, which is
    // now 20 high.
    CallSlot(L(), "resize-end", 7);
    EXPECT_EQ(Widget("b").getY(), 20);
}

TEST_F(LayoutTest, TheRowShowsItsPagesEdgeToEdge)
{
    // A row of a red box, a page (green or blue) and a grey box; two tab
    // buttons choose the page.
    const std::string view = R"(<smartcomponent title="L" x="0" y="0" w="120" h="30">
        <smartcomponent title="a" x="0" y="0" w="20" h="30" bg-color="#C03030"/>
        <smartcomponent title="p0" x="0" y="0" w="40" h="30" bg-color="#30C030"/>
        <smartcomponent title="p1" x="0" y="0" w="60" h="30" bg-color="#3030C0"/>
        <smartcomponent title="c" x="0" y="0" w="20" h="30" bg-color="#808080"/></smartcomponent>
        <button title="t0" x="0" y="40" w="20" h="20"/><button title="t1" x="30" y="40" w="20" h="20"/>)";
    // The tab buttons lie outside L, so they are neither laid out nor part of its snapshot.
    ASSERT_EQ(Build(view, R"(<tabbed_group title="G"><controller control="t0" component="p0"/>
                               <controller control="t1" component="p1"/></tabbed_group>
                             <layout title="lay" component="L" horizontal="1" tabbed-group="G">
                               <smartcomponent title="a"/><smartcomponent title="p0"/>
                               <smartcomponent title="p1"/><smartcomponent title="c"/></layout>)"),
              "");
    // The colour of L's pixel column x, as 0xRRGGBB.
    const auto columns = [this](std::initializer_list<int> xs)
    {
        SmartComponent& row = Widget("L");
        // Drawing the widget itself shows gaps or overlaps between items that comparing single
        // bounds could miss.
        const juce::Image image = row.createComponentSnapshot(row.getLocalBounds());
        std::vector<juce::uint32> colours;
        for (int x : xs)
            colours.push_back(image.getPixelAt(x, 15).getARGB() & 0xFFFFFFu);
        // The image is returned along with the colours so that the test can save the very picture
        // it has checked.
        return std::make_pair(image, colours);
    };
    EXPECT_EQ(Widget("L").getWidth(), 80);
    // The row is 20 + 40 + 20 = 80 wide. Column 10 lies in a, 30 and 59 in the page, 59 being its
    // last column, and 70 in c.
    auto [first, firstColours] = columns({10, 30, 59, 70});
    EXPECT_EQ(firstColours, (std::vector<juce::uint32>{0xC03030, 0x30C030, 0x30C030, 0x808080}));
    testing::SaveSnapshot(first, "layout_page0");

    // Goes through the tab button and not the slot, so the whole way from a click to the new
    // layout is covered.
    Click("t1");
    EXPECT_EQ(Widget("L").getWidth(), 100);
    // The second page is 60 wide and covers columns 20 to 79, so 79 is its last column and 90 lies
    // in c.
    auto [second, secondColours] = columns({10, 30, 79, 90});
    EXPECT_EQ(secondColours, (std::vector<juce::uint32>{0xC03030, 0x3030C0, 0x3030C0, 0x808080}));
    testing::SaveSnapshot(second, "layout_page1");
}

TEST_F(LayoutTest, BadDeclarationsStopTheBuild)
{
    const std::string start = R"(<layout title="lay" component="L" horizontal="1">)";
    const struct
    {
        std::string actions;
        // A fragment that must occur somewhere in the error text, so a case may give just the
        // telling part of a message.
        std::string error;
    } cases[] = {
        {start + "<foo/></layout>", "[LAYOUT] Unknown node foo"},
        {start + R"(<smartcomponent/></layout>)", "Attribute (title) required not defined"},
        {start + R"(<smartcomponent title="zz"/></layout>)",
         "The layout child component zz has not been found. Must be a DIRECT child of layout component L"},
        {R"(<layout title="lay" component="nothing"/>)", "The layout component nothing has not been found."},
        {R"(<layout title="lay" component="L" tabbed-group="nothing"/>)",
         "The layout component nothing has not been found."},
        {R"(<layout title="lay" component="L"><smartcomponent title="a" fixed-width="1"/></layout>)",
         "Can't have items with fixed-width in a vertical layout."},
        {start + R"(<smartcomponent title="a" fixed-height="1"/></layout>)",
         "Can't have items with fixed-height in an horizontal layout."},
        {R"(<layout title="lay" component="L"><smartcomponent title="a" min-width="1"/></layout>)",
         "Can't have items with min-width in a vertical layout."},
        {start + R"(<smartcomponent title="a" min-height="1"/></layout>)",
         "Can't have items with min-height in an horizontal layout."},
        {start + R"(<smartcomponent title="a" keep-ratio="1" min-length="1"/></layout>)",
         R"(Layout item  a: can't have both "keep-ratio" and ("fixed-length" or "min-length"))"},
        {start + R"(<smartcomponent title="a" keep-ratio="1" fixed-length="1"/></layout>)",
         "can't have both"},
        {R"(<layout title="lay" component="L" listen-comps="yes"/>)",
         "Invalid argument for attribute listen-comps"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Build(LayoutRow(120, {10, 20, 30}), c.actions).find(c.error), std::string::npos)
            << c.actions;
    // The counterpart to the failing cases: a minimum of 0 counts as no minimum and may stand
    // beside "keep-ratio", and a "group" element is accepted where "foo" is not.
    EXPECT_EQ(Build(LayoutRow(120, {10, 20, 30}),
                    start + R"(<smartcomponent title="a" keep-ratio="1" min-length="0"/><group/></layout>)"),
              "");
}

TEST_F(LayoutTest, AnIgnoredOrEmptiedLayoutDoesNothing)
{
    hosted = true;
    ASSERT_EQ(Build(LayoutRow(120, {10, 20, 30}),
                    R"(<layout title="lay" component="L" horizontal="1" ignore-if-hosted="1">
                         <smartcomponent title="zz"/></layout>)"),
              "");
    // The layout exists but has no component. Its unknown child "zz" raised no error, so the items
    // of a switched-off layout are not looked up.
    EXPECT_EQ(L().GetLayoutComponent(), nullptr);
    CallSlot(L(), "resizelayout");
    // Each item still has the x 0 of the view: the slot call placed nothing.
    EXPECT_EQ(Placed(), "0:10 0:20 0:30");

    hosted = false;
    ASSERT_EQ(Build(LayoutRow(120, {10, 20, 30}),
                    R"(<layout title="lay" component="L" horizontal="1">)" + LayoutItems() + "</layout>"),
              "");
    Widget("L").DeleteChild(&Widget("c"));
    // Losing one item empties the whole list; the layout does not carry on with a and b.
    EXPECT_TRUE(L().GetItems().empty());
    Widget("a").setSize(70, 40);
    CallSlot(L(), "resizelayout");
    // b stays where the first layout put it, although a is now 70 wide and the slot asked for a
    // new layout.
    EXPECT_EQ(Widget("b").getX(), 10);

    // The layout component itself may go first.
    ASSERT_EQ(Build(LayoutRow(120, {10, 20, 30}),
                    R"(<layout title="lay" component="L" horizontal="1">)" + LayoutItems() + "</layout>"),
              "");
    root.DeleteChild(&Widget("L"));
    EXPECT_EQ(L().GetLayoutComponent(), nullptr);
    // The action outlives its component, so a slot call must still cope with the null left behind.
    CallSlot(L(), "resizelayout");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
