/*
 * Checks how a base panel takes the size of the page showing plus fixed margins, for the plain
 * tabbed group and for the one driven by a parameter. The tests build a small view from XML,
 * change page by click, slot or host change, and read the bounds of the panel named "base". They
 * also resize the page components, delete the base while the group is alive, and try a page with
 * two components. Expected sizes are page size plus margin on the dimensions followed, and the
 * base's own size on the others.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/ResizableTabbedGroup.h"

#include <gtest/gtest.h>

#include <string>

#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::CallSlot;

// A base panel behind pages of 100 x 200 and 120 x 300, and a spare panel.
constexpr const char* kResizablePages = R"(
    <button title="b0" x="300" y="0" w="40" h="20"/><button title="b1" x="300" y="30" w="40" h="20"/>
    <button title="b2" x="300" y="60" w="40" h="20"/>
    <panel title="base" x="10" y="5" w="150" h="50" bg-color="ff303048"/>
    <panel title="p0" x="20" y="15" w="100" h="200" bg-color="ffd04040"/>
    <panel title="p1" x="20" y="15" w="120" h="300" bg-color="ff40b040"/>
    <panel title="off" x="20" y="15" w="60" h="40" bg-color="ff4060e0"/>)";

// The third default page has a button but no component, so showing it leaves the margins as the
// whole size of the base.
std::string ResizableGroup(const std::string& attributes, const std::string& pages =
                                                              R"(<controller control="b0" component="p0"/>
                                                                  <controller control="b1" component="p1"/>
                                                                  <controller control="b2"/>)")
{
    return "<resizable_tabbed_group title=\"G\" " + attributes + ">" + pages + "</resizable_tabbed_group>";
}

class ResizableTabbedGroupTest : public testing::GroupActionFixture
{
protected:
    // Room for the tallest page.
    ResizableTabbedGroupTest() { root.setBounds(0, 0, 400, 400); }
    ResizableTabbedGroup& G() { return Get<ResizableTabbedGroup>("G"); }
    juce::Rectangle<int> Base() { return Widget("base").getBounds(); }
};

TEST_F(ResizableTabbedGroupTest, TheBaseWrapsTheActivePage)
{
    // The page sizes are 100 x 200 and 120 x 300. With margins 10 and 20 and both dimensions
    // followed, page 0 gives 110 x 220, page 1 gives 130 x 320 and the empty page 10 x 20. With
    // resize-flags="1" the height stays at 50 throughout.
    const struct
    {
        const char* attributes;
        juce::Rectangle<int> page0;
        juce::Rectangle<int> page1;
        juce::Rectangle<int> empty;
    } cases[] = {
        // Only the height follows by default.
        {R"(base-component="base" base-h="20")", {10, 5, 150, 220}, {10, 5, 150, 320}, {10, 5, 150, 20}},
        {R"(base-component="base" base-w="5 * 2" base-h="20" resize-flags="3")",
         {10, 5, 110, 220},
         {10, 5, 130, 320},
         {10, 5, 10, 20}},
        {R"(base-component="base" base-w="10" resize-flags="1")",
         {10, 5, 110, 50},
         {10, 5, 130, 50},
         {10, 5, 10, 50}},
        // Without a base nothing is resized.
        {R"(base-component="nothere" base-h="20")", {10, 5, 150, 50}, {10, 5, 150, 50}, {10, 5, 150, 50}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Build(kResizablePages, ResizableGroup(c.attributes)), "");
        // Puts the base back to a known size after the build, so that a dimension the flags leave
        // out can be expected at 150 or 50.
        Widget("base").setBounds(10, 5, 150, 50);
        // Page 1 goes first so that the click on b0 afterwards is a real change of page.
        Click("b1");
        EXPECT_EQ(Base(), c.page1) << c.attributes;
        Click("b0");
        EXPECT_EQ(Base(), c.page0) << c.attributes;
        // The empty page is reached through the slot rather than a click, which covers the other
        // way into the group.
        CallSlot(G(), "SetActive", 2);
        EXPECT_EQ(Base(), c.empty) << c.attributes;
    }
}

TEST_F(ResizableTabbedGroupTest, TheBaseFollowsTheShowingPageAsItResizes)
{
    ASSERT_EQ(Build(kResizablePages, ResizableGroup(R"(base-component="base" base-h="20")")), "");
    Click("b1");
    // The margin is added to the new height at once, 250 + 20 = 270, without a change of page.
    Widget("p1").setSize(120, 250);
    EXPECT_EQ(Base().getHeight(), 270);
    // A hidden page's component changes nothing.
    Widget("p0").setSize(100, 100);
    EXPECT_EQ(Base().getHeight(), 270);
    // The spare panel is no page here.
    Widget("off").setVisible(false);
    testing::SaveSnapshot(root.createComponentSnapshot(root.getLocalBounds()), "page1");
}

TEST_F(ResizableTabbedGroupTest, ASinglePageWrapsItsOffComponentWhenOff)
{
    // A group of one page switches between its component and the off component. It starts on, so
    // the first click gives 60 + 4 by 40 + 4, and the second gives 100 + 4 by 200 + 4.
    ASSERT_EQ(Build(kResizablePages,
                    ResizableGroup(R"(base-component="base" base-w="4" base-h="4" resize-flags="3")",
                                   R"(<controller control="b0" component="p0" component_off="off"/>)")),
              "");
    Click("b0");
    EXPECT_EQ(Base(), juce::Rectangle<int>(10, 5, 64, 44));
    Click("b0");
    EXPECT_EQ(Base(), juce::Rectangle<int>(10, 5, 104, 204));
}

TEST_F(ResizableTabbedGroupTest, ADeletedBaseIsDroppedAndThePagesStay)
{
    // Set through the operation: listened to.
    ASSERT_EQ(Build(kResizablePages, ResizableGroup("")), "");
    // A width of 0 takes the base's current 150 as the margin, while 8 is used as given. Only the
    // height is followed by default, so page 1 makes it 300 + 8 = 308.
    G().SetBaseComponent(&Widget("base"), 0, 8);
    EXPECT_EQ(G().GetBaseWidth(), 150);
    EXPECT_EQ(G().GetBaseHeight(), 8);
    Click("b1");
    EXPECT_EQ(Base().getHeight(), 308);
    root.DeleteChild(&Widget("base"));
    EXPECT_EQ(G().GetBaseComponent(), nullptr);
    EXPECT_EQ(G().GetPages().size(), 3u);
    // Changing page after the deletion proves that the group no longer reaches for the old base.
    Click("b0");
    EXPECT_TRUE(Visible("p0"));

    // Named by the view: not listened to, still never used once gone.
    ASSERT_EQ(Build(kResizablePages, ResizableGroup(R"(base-component="off")")), "");
    // The panel "off" belongs to no page here, so its deletion concerns the base pointer alone.
    root.DeleteChild(&Widget("off"));
    EXPECT_EQ(G().GetBaseComponent(), nullptr);
    Click("b1");
    EXPECT_TRUE(Visible("p1"));
}

TEST_F(ResizableTabbedGroupTest, TheControlledFormFollowsItsParameter)
{
    ASSERT_EQ(Build(kResizablePages, ResizableGroup(R"(base-component="base" base-h="20")",
                                                    R"(<default param="Page3"/>
                                                       <controller control="b0" component="p0"/>
                                                       <controller control="b1" component="p1"/>
                                                       <controller control="b2"/>)")),
              "");
    // The same element name gives the controlled class here, because the first "default" child has
    // a "param".
    auto& group = Get<ResizableTabbedGroupControlled>("G");
    EXPECT_EQ(group.GetCurrentComponent(), &Widget("p0"));
    // The controlled form reads none of the resize attributes: its base is
    // set through the operation.
    EXPECT_EQ(group.GetBaseComponent(), nullptr);
    EXPECT_EQ(Base().getHeight(), 50);
    group.SetBaseComponent(&Widget("base"), 0, 20);
    // The three items of the parameter lie at 0, 0.5 and 1, so 0.5 shows page 1 and the base
    // becomes 300 + 20 = 320 high.
    model.ChangeFromHost(10, 0.5f);
    EXPECT_EQ(Base().getHeight(), 320);
    model.ChangeFromHost(10, 0.0f);
    EXPECT_EQ(Base().getHeight(), 220);
    // The empty page leaves only the margin of 20, and resizing p0, which is no longer showing,
    // must not bring its height back.
    Click("b2");
    EXPECT_EQ(Base().getHeight(), 20);
    Widget("p0").setSize(100, 100);
    EXPECT_EQ(Base().getHeight(), 20);
}

TEST_F(ResizableTabbedGroupTest, APageOfTwoComponentsIsRefused)
{
    // Build hands back the error text, empty on success, so the refusal is checked by its message
    // and the group name in it.
    const std::string error =
        Build(kResizablePages, ResizableGroup("", R"(<controller control="b0" component="p0,off"/>
                                                     <controller control="b1" component="p1"/>)"));
    EXPECT_NE(error.find("ResizableTabbedGroup can only deal with 1 component per controller. Name:G"),
              std::string::npos)
        << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
