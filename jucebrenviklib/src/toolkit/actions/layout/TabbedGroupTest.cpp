/*
 * Checks the tabbed group that has no parameter: which labels and buttons are on after each
 * activation, which signals are sent and in what order, and which declarations or indexes are
 * refused. Each test builds its group from XML, then drives it with clicks, mouse entry or slots
 * called by name. Results are read back as strings of digits, one for each label or button, so
 * that a whole state is compared at once. Signals are seen only after Record, and TakeSignals
 * empties the record.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Log = std::vector<std::string>;
using testing::CallSlot;

// Listed in the order in which one click is expected to send them. A test that records them all
// can therefore check the sequence as well as the presence of each.
const std::vector<std::string> kAllSignals = {"SwitchVisibleByClick", "SwitchVisible",
                                              "ChangeFinishedForComponent", "ChangeFinished"};

// Buttons b0..b2 over the labels p0..p2 and a label "shared".
constexpr const char* kTabPages = R"(
    <button title="b0" x="0" y="0" w="40" h="20"/><button title="b1" x="40" y="0" w="40" h="20"/>
    <button title="b2" x="80" y="0" w="40" h="20"/>
    <label title="p0" x="0" y="30" w="100" h="50"/><label title="p1" x="0" y="30" w="100" h="50"/>
    <label title="p2" x="0" y="30" w="100" h="50"/><label title="shared" x="0" y="90" w="100" h="20"/>)";

// The label "shared" belongs to pages 0 and 2, declared once in a comma list and once by repeating
// the component attribute, so both spellings are exercised. Extra children go after the
// controllers, which lets a default child refer to pages already declared.
std::string TabGroup(const std::string& attributes, const std::string& children = {})
{
    return "<tabbed_group title=\"G\" " + attributes +
           R"(><controller control="b0" component="p0,shared"/><controller control="b1" component="p1"/>
              <controller control="b2" component="p2" component="shared"/>)" +
           children + "</tabbed_group>";
}

class TabbedGroupTest : public testing::GroupActionFixture
{
protected:
    // Which of p0, p1, p2 and shared are visible, as "1010".
    std::string Shown()
    {
        std::string shown;
        for (const char* name : {"p0", "p1", "p2", "shared"})
            shown += Visible(name) ? '1' : '0';
        return shown;
    }
    // Reads the toggle state of the buttons, which is separate from page visibility: a page can be
    // shown while its button is off.
    std::string Buttons()
    {
        std::string on;
        for (const char* name : {"b0", "b1", "b2"})
            on += On(name) ? '1' : '0';
        return on;
    }
    TabbedGroup& G() { return Get<TabbedGroup>("G"); }
};

TEST_F(TabbedGroupTest, ClicksActivateOnePageAndAnnounceItInOrder)
{
    ASSERT_EQ(Build(kTabPages, TabGroup("")), "");
    // Page 0 from the start, silently; the last page to claim "shared" hid
    // it.
    EXPECT_EQ(Shown(), "1000");
    EXPECT_EQ(Buttons(), "100");
    // Recording starts after the build, so the lists below hold nothing from the initial
    // activation.
    Record(G(), kAllSignals);

    Click("b1");
    EXPECT_EQ(Shown(), "0100");
    EXPECT_EQ(Buttons(), "010");
    EXPECT_EQ(TakeSignals(), (Log{"SwitchVisibleByClick(1)", "SwitchVisible(1)",
                                  "ChangeFinishedForComponent(1)", "ChangeFinished()"}));

    // The active button toggled itself off: without an all-off page the
    // group turns it on again and announces the same page.
    Click("b1");
    EXPECT_EQ(Buttons(), "010");
    EXPECT_EQ(TakeSignals().front(), "SwitchVisibleByClick(1)");

    // A component of two pages stays when either is activated.
    Click("b2");
    EXPECT_EQ(Shown(), "0011");
    // Page 2 is left for page 0, and both own "shared": p2 goes, p0 comes and "shared" must
    // survive the hiding of the old page.
    CallSlot(G(), "SetActive", 0);
    EXPECT_EQ(Shown(), "1001");
    EXPECT_EQ(TakeSignals().back(), "ChangeFinished()");

    // "SetPrevious" goes back once.
    CallSlot(G(), "SetPrevious");
    EXPECT_EQ(Buttons(), "001");
    CallSlot(G(), "SetPrevious");
    EXPECT_EQ(Buttons(), "001");

    // The per-page slots, by index and by button name.
    CallSlot(G(), "SetActivePage_b1");
    EXPECT_EQ(Buttons(), "010");
    CallSlot(G(), "SetActivePage_0");
    EXPECT_EQ(Buttons(), "100");
    // Hides the button and the components of the active page without activating another, which
    // leaves no label at all: "shared" goes too, although page 2 also lists it.
    CallSlot(G(), "HidePage_0");
    EXPECT_FALSE(Visible("b0"));
    EXPECT_EQ(Shown(), "0000");
    // Shows the components of every page at once, whichever is active, and brings back the button
    // that HidePage took away.
    CallSlot(G(), "AllVisible");
    EXPECT_EQ(Shown(), "1111");
    EXPECT_TRUE(Visible("b0"));
}

TEST_F(TabbedGroupTest, AllOffPageTakesOverWhenTheActiveButtonGoesOff)
{
    ASSERT_EQ(Build(kTabPages, TabGroup(R"(all-off-idx="2")")), "");
    // Button b0 is on from the start, so this click turns it off. Page 2 takes over, and its
    // components p2 and "shared" give "0011".
    Click("b0");
    EXPECT_EQ(Buttons(), "001");
    EXPECT_EQ(Shown(), "0011");
    // The takeover counts as a normal page change, so page 0 is remembered as the previous page.
    CallSlot(G(), "SetPrevious");
    EXPECT_EQ(Buttons(), "100");
}

TEST_F(TabbedGroupTest, MouseEntrySelectsAndClicksAreIgnored)
{
    ASSERT_EQ(Build(kTabPages, TabGroup(R"(select-on-mouse-entry="true")")), "");
    // Entering the button is enough to select page 2, with no press.
    Widget("b2").mouseEnter(Event(Widget("b2")));
    EXPECT_EQ(Shown(), "0011");
    // The click toggles the button itself; the group does not answer it.
    Click("b1");
    EXPECT_EQ(Shown(), "0011");
}

TEST_F(TabbedGroupTest, CloseInsteadOfOpenAndBringToFrontChangeWhatActivationDoes)
{
    ASSERT_EQ(Build(kTabPages, TabGroup(R"(close-instead-of-open="1")")), "");
    // Activation now hides the page's components and shows those of the others. Page 0 is active,
    // so p0 is hidden, but "shared" is visible because page 2 owns it as well.
    EXPECT_EQ(Shown(), "0111");
    CallSlot(G(), "SetActive", 1);
    EXPECT_EQ(Shown(), "1011");
    EXPECT_EQ(Buttons(), "010");

    ASSERT_EQ(Build(kTabPages, TabGroup(R"(bring-to-front="true")")), "");
    // In this mode no page is hidden, and activation changes only the stacking order.
    EXPECT_EQ(Shown(), "1111");
    CallSlot(G(), "SetActive", 1);
    EXPECT_EQ(Shown(), "1111");
    // JUCE paints children in order, so the last child is the one on top.
    const int last = root.getNumChildComponents() - 1;
    EXPECT_EQ(root.getChildComponent(last), &Widget("p1"));
}

TEST_F(TabbedGroupTest, OnePageIsASwitchWithItsOffComponent)
{
    ASSERT_EQ(Build(kTabPages, R"(<tabbed_group title="G">
                                   <controller control="b0" component="p0" component_off="p1"/></tabbed_group>)"),
              "");
    Record(G(), kAllSignals);
    // With one page the index is read as a state, not as a position: 1 switches on although the
    // only page has index 0, while 0 and -5 both switch off.
    CallSlot(G(), "SetActive", 1);
    EXPECT_TRUE(Visible("p0"));
    EXPECT_FALSE(Visible("p1"));
    EXPECT_TRUE(On("b0"));
    for (int index : {0, -5})
    {
        CallSlot(G(), "SetActive", index);
        EXPECT_FALSE(Visible("p0"));
        EXPECT_TRUE(Visible("p1"));
        EXPECT_FALSE(On("b0"));
    }
    // The loop left b0 off, so this click turns it on. Together with the three slot calls it makes
    // the four ChangeFinished signals expected below, and none of the page signals is sent.
    Click("b0");
    EXPECT_TRUE(Visible("p0"));
    EXPECT_EQ(TakeSignals(),
              (Log{"ChangeFinished()", "ChangeFinished()", "ChangeFinished()", "ChangeFinished()"}));
}

TEST_F(TabbedGroupTest, DefaultChildChoosesTheFirstPage)
{
    // The default page can be given by index or by a component it owns: p1 belongs to page 1. With
    // set-active-on-show="false" the default index 2 is not applied during the build, so page 0
    // keeps its button on.
    ASSERT_EQ(Build(kTabPages, TabGroup("", R"(<default idx="2"/>)")), "");
    EXPECT_EQ(Buttons(), "001");
    ASSERT_EQ(Build(kTabPages, TabGroup("", R"(<default component="p1"/>)")), "");
    EXPECT_EQ(Shown(), "0100");
    ASSERT_EQ(Build(kTabPages, TabGroup(R"(set-active-on-show="false")", R"(<default idx="2"/>)")), "");
    EXPECT_EQ(Buttons(), "100");
}

TEST_F(TabbedGroupTest, BadDeclarationsStopTheBuild)
{
    // A default child with neither idx nor component counts as index -1 and is refused. An empty
    // name inside a list, as in "p1,,p2" or ",p1", is looked up like any other and fails as a
    // missing component.
    const struct
    {
        std::string actions;
        std::string error;
    } cases[] = {
        {TabGroup("", R"(<default idx="5"/>)"), "Idx 5 not valid for tabbed button group G"},
        {TabGroup("", R"(<default/>)"), "Idx -1 not valid for tabbed button group G"},
        {TabGroup(R"(bring-to-front="1" close-instead-of-open="true")"),
         "Attributes bring-to-front and close-instead-of-open are exclusives"},
        {TabGroup(R"(set-active-on-show="yes")"), "Invalid argument for attribute set-active-on-show"},
        {R"(<tabbed_group title="G"><controller control="p0" component="p1"/></tabbed_group>)",
         "Controller (p0) on group G should be a ButtonBase object (button, ibutton)"},
        {R"(<tabbed_group title="G"><controller control="b0" component="p1,nothing"/></tabbed_group>)",
         "[G] Mandatory component nothing not found."},
        {R"(<tabbed_group title="G"><controller control="b0" component="p1,,p2"/></tabbed_group>)",
         "[G] Mandatory component  not found."},
        {R"(<tabbed_group title="G"><controller control="b0" component=",p1"/></tabbed_group>)",
         "[G] Mandatory component  not found."},
        {R"(<tabbed_group title="G"><controller control="nothing"/></tabbed_group>)",
         "Widget (nothing) not found on node G"},
        {R"(<tabbed_group title="G"><controller control="b0" component="p0" component_off="p1"/>
              <controller control="b1" component="p2"/></tabbed_group>)",
         "Cannot add another connection when using a tabbed group controlled by one toggle for component G"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Build(kTabPages, c.actions).find(c.error), std::string::npos) << c.actions;

    // An empty value names no page.
    ASSERT_EQ(
        Build(kTabPages, R"(<tabbed_group title="G"><controller control="b0" component=""/></tabbed_group>)"),
        "");
    // The controller still makes a page, so its button works, but that page has nothing to show or
    // hide.
    ASSERT_EQ(G().GetPages().size(), 1u);
    EXPECT_TRUE(G().GetPages()[0].components.empty());
}

TEST_F(TabbedGroupTest, ControllersMayComeFromALoopWhoseVariableIsText)
{
    // FILL is also a predefined numeric constant: the loop must not publish
    // its variable as a number beside it.
    ASSERT_EQ(Build(kTabPages, R"(<tabbed_group title="G"><for src="FILL" from="0" to="2">
                  <controller control="b${FILL}" component="p${FILL}"/></for></tabbed_group>)"),
              "");
    // The loop includes its upper bound, so 0 to 2 gives three pages.
    ASSERT_EQ(G().GetPages().size(), 3u);
    Click("b2");
    // Only the first three digits matter here, since no page of this group owns "shared".
    EXPECT_EQ(Shown().substr(0, 3), "001");
}

TEST_F(TabbedGroupTest, BadIndexesAreLoggedOrRefusedWithoutChange)
{
    ASSERT_EQ(Build(kTabPages, TabGroup("")), "");
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    // Three slots, three indexes outside 0 to 2: each must leave page 0 showing and log its own
    // error.
    CallSlot(G(), "ShowPage", -1);
    CallSlot(G(), "HidePage", 99);
    CallSlot(G(), "SetActive", 7);
    EXPECT_EQ(Shown(), "1000");
    EXPECT_EQ(log.Matching("inIdx = -1").size(), 1u);
    // The text log readers look for, misspelling included.
    EXPECT_EQ(
        log.Matching("Inavlid index for TabbedGroup::HidePage \n[LOG] ## inIdx = 99\n[LOG] ## mName = G")
            .size(),
        1u);
    EXPECT_EQ(log.Matching("Idx 7 not valid").size(), 1u);

    CallSlot(G(), "HidePage", 1);
    EXPECT_FALSE(Visible("b1"));
    // ShowPage makes page 1 visible beside the active page 0 but does not activate it, so the
    // labels read "1100" while the buttons still read "100".
    CallSlot(G(), "ShowPage", 1);
    EXPECT_TRUE(Visible("b1"));
    EXPECT_EQ(Shown(), "1100");
    EXPECT_EQ(Buttons(), "100");
}

TEST_F(TabbedGroupTest, ADeletedComponentEmptiesTheGroup)
{
    ASSERT_EQ(Build(kTabPages, TabGroup("")), "");
    // Losing one component drops all the pages, not just the one that owned it, so no page keeps a
    // pointer to a deleted widget.
    root.DeleteChild(&Widget("p1"));
    EXPECT_TRUE(G().GetPages().empty());
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    // Index 1 was valid before the deletion and is now refused like any index outside the list.
    // The two slots after it must also cope with having no pages.
    CallSlot(G(), "SetActive", 1);
    CallSlot(G(), "SetPrevious");
    CallSlot(G(), "AllVisible");
    EXPECT_EQ(log.Matching("Idx 1 not valid").size(), 1u);
    // No longer listened to: clicks change nothing but the button.
    Click("b2");
    // Page 0 was active, so p2 was hidden. A group still listening would have shown it on this
    // click.
    EXPECT_EQ(Visible("p2"), false);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
