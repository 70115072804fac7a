/*
 * Checks a tabbed group tied to a discrete parameter, from both directions: values that come in
 * through the model and page changes that go out as edit gestures. A test builds labels, buttons
 * and one group from XML with Build, which returns the error text or an empty string. It then
 * clicks, calls slots or changes the parameter, and compares the visible labels with the recorded
 * model calls. TakeCalls and TakeSignals hand over what was recorded since the last take, so their
 * place between steps decides what a later comparison sees.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroupControlled.h"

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

constexpr const char* kControlledPages = R"(
    <button title="b0" x="0" y="0" w="40" h="20"/><button title="b1" x="40" y="0" w="40" h="20"/>
    <button title="b2" x="80" y="0" w="40" h="20"/>
    <label title="p0" x="0" y="30" w="100" h="50"/><label title="p1" x="0" y="30" w="100" h="50"/>
    <label title="p2" x="0" y="30" w="100" h="50"/>)";

// The attributes land in the opening tag, while the parameter name goes into a default child
// placed before the controllers, because the group takes its parameter from its first default
// child.
std::string ControlledGroup(const std::string& param, const std::string& attributes = {})
{
    return "<tabbed_group title=\"G\" " + attributes + R"(><default param=")" + param +
           R"("/><controller control="b0" component="p0"/>
              <controller control="b1" component="p1"/><controller control="b2" component="p2"/></tabbed_group>)";
}

class TabbedGroupControlledTest : public testing::GroupActionFixture
{
protected:
    // One digit per label in page order, so "010" means that page 1 alone is showing.
    std::string Shown()
    {
        std::string shown;
        for (const char* name : {"p0", "p1", "p2"})
            shown += Visible(name) ? '1' : '0';
        return shown;
    }
    TabbedGroupControlled& G() { return Get<TabbedGroupControlled>("G"); }
};

TEST_F(TabbedGroupControlledTest, PagesFollowTheParameterAndButtonsWriteIt)
{
    // Set before Build, so the first page has to come from the parameter: with three items, 0.5 is
    // item 1, not the page 0 an unbound group would start on.
    model.params[10].value = 0.5f;
    ASSERT_EQ(Build(kControlledPages, ControlledGroup("Page3")), "");
    EXPECT_EQ(Shown(), "010");

    model.ChangeFromHost(10, 1.0f);
    EXPECT_EQ(Shown(), "001");
    model.ChangeFromHost(10, 0.0f);
    EXPECT_EQ(Shown(), "100");

    // The value written is the page divided by the last item index: page 2 gives 2 / 2 = 1, page 1
    // gives 1 / 2 = 0.5 and page 0 gives 0.
    const struct
    {
        const char* button;
        const char* set;
        const char* shown;
    } clicks[] = {{"b2", "set 10=1 n", "001"}, {"b1", "set 10=0.5 n", "010"}, {"b0", "set 10=0 n", "100"}};
    // Drops whatever the build and the host changes recorded, so the first click is compared with
    // its own gesture only.
    TakeCalls();
    for (const auto& click : clicks)
    {
        Click(click.button);
        EXPECT_EQ(TakeCalls(), (Log{"begin 10", click.set, "end 10"})) << click.button;
        EXPECT_EQ(Shown(), click.shown);
    }
}

TEST_F(TabbedGroupControlledTest, SlotsWriteThePageAndAnnounceIt)
{
    ASSERT_EQ(Build(kControlledPages, ControlledGroup("Page3")), "");
    Record(G(), {"SwitchVisible"});
    TakeCalls();

    // Already on page 0: nothing at all.
    CallSlot(G(), "ActivateParameter", 0);
    // Writing the current page again would open a needless edit gesture in the host, hence no call
    // and no signal.
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(TakeSignals().empty());

    // The write shows the page, then the slot shows it again.
    CallSlot(G(), "ActivateParameter", 2);
    EXPECT_EQ(TakeCalls(), (Log{"begin 10", "set 10=1 n", "end 10"}));
    EXPECT_EQ(TakeSignals(), (Log{"SwitchVisible(2)", "SwitchVisible(2)"}));
    EXPECT_EQ(Shown(), "001");

    CallSlot(G(), "ActivateParameterIdx_1");
    EXPECT_EQ(Shown(), "010");
    // ResetParameter goes to the parameter's default, and 1 is the last of three items, so page 2
    // is expected.
    model.params[10].defaultValue = 1.0f;
    CallSlot(G(), "ResetParameter");
    EXPECT_EQ(Shown(), "001");
    // Assigned straight to the field instead of through ChangeFromHost, so the page change checked
    // next is the work of RefreshParameter.
    model.params[10].value = 0.0f;
    CallSlot(G(), "RefreshParameter");
    EXPECT_EQ(Shown(), "100");

    // A page neither the parameter nor the group has is refused unwritten.
    TakeCalls();
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    CallSlot(G(), "ActivateParameter", 3);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(log.Matching("Page 3 not valid").size(), 1u);
}

TEST_F(TabbedGroupControlledTest, NoChangeAfterInitStopsFollowingOnceLoaded)
{
    model.params[10].value = 1.0f;
    ASSERT_EQ(Build(kControlledPages, ControlledGroup("Page3", R"(no-change-after-init="1")")), "");
    // Followed while the view was built.
    EXPECT_EQ(Shown(), "001");
    // From here on a host change must leave page 2 showing, yet the group's own button below still
    // writes the parameter and switches the page.
    model.ChangeFromHost(10, 0.0f);
    EXPECT_EQ(Shown(), "001");
    TakeCalls();
    Click("b1");
    EXPECT_EQ(TakeCalls(), (Log{"begin 10", "set 10=0.5 n", "end 10"}));
    EXPECT_EQ(Shown(), "010");
}

TEST_F(TabbedGroupControlledTest, OnePageFollowsATwoItemParameter)
{
    // A lone page uses the parameter as a switch: item 0 shows component_off, here p1, and item 1
    // shows component, here p0. No second button is needed.
    ASSERT_EQ(Build(kControlledPages, R"(<tabbed_group title="G"><default param="Toggle"/>
                                 <controller control="b0" component="p0" component_off="p1"/></tabbed_group>)",
                    2),
              "");
    EXPECT_FALSE(Visible("p0"));
    EXPECT_TRUE(Visible("p1"));
    TakeCalls();
    Click("b0");
    EXPECT_EQ(TakeCalls(), (Log{"begin 11", "set 11=1 n", "end 11"}));
    EXPECT_TRUE(Visible("p0"));
    EXPECT_FALSE(Visible("p1"));
    model.ChangeFromHost(11, 0.0f);
    EXPECT_FALSE(Visible("p0"));
    EXPECT_TRUE(Visible("p1"));
}

TEST_F(TabbedGroupControlledTest, ItemCountsAreCheckedWhenBuildingStrictly)
{
    // The first case has two pages for three items. The second has one page, which counts as two
    // elements, on and off, so three items are again too many.
    const struct
    {
        std::string actions;
        std::string error;
    } cases[] = {
        {R"(<tabbed_group title="G"><default param="Page3"/><controller control="b0" component="p0"/>
              <controller control="b1" component="p1"/></tabbed_group>)",
         "There is not as many parameter id as buttons in the tabbed group 'G'. comp: 2 param: 3"},
        {R"(<tabbed_group title="G"><default param="Page3"/><controller control="b0" component="p0"/>
             </tabbed_group>)",
         "Parameter used for tabbed group 'G' with 2 elements should have 2 items instead of 3"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(kControlledPages, c.actions, 2);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Three pages for three items pass the same strict build, which shows that the errors above
    // come from the counts and not from strictness itself.
    EXPECT_EQ(Build(kControlledPages, ControlledGroup("Page3"), 2), "");
}

TEST_F(TabbedGroupControlledTest, ParameterItemsBeyondThePagesAreIgnored)
{
    // Without the strict check a four-item parameter drives three pages.
    ASSERT_EQ(Build(kControlledPages, ControlledGroup("Page4")), "");
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    // With four items the value 1 is item 3, while the pages end at index 2, so page 0 stays and
    // one error is logged.
    model.ChangeFromHost(13, 1.0f);
    EXPECT_EQ(Shown(), "100");
    EXPECT_EQ(log.Matching("parameter item 3 has no page").size(), 1u);

    // A one-item parameter: every page writes 0.
    ASSERT_EQ(Build(kControlledPages, ControlledGroup("Single")), "");
    TakeCalls();
    Click("b2");
    EXPECT_EQ(TakeCalls(), (Log{"begin 12", "set 12=0 n", "end 12"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
