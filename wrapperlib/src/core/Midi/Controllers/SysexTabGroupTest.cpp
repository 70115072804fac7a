/*
 * Builds whole screens from short XML texts and checks how a tab group moves between its buttons'
 * pages. The rig's Build puts a fixed set of components together with the group under test; the
 * tests then call slots by name and compare the group's index, the lit buttons, the visible pages,
 * the signals and the log. The first test follows one group through a chain of switches, so each
 * step starts from the state the previous one left. The second covers the all-off state and
 * descriptions that must fail to build.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreenKinds.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexTabGroup.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::SlotOf;

// The rig with plain buttons for the tabs.
class TabRig : public testing::Drv3Rig
{
public:
    // Registers the tag before any Build, because the builder asks the screen kinds for a
    // component for each tag it meets.
    TabRig()
    {
        Run(
            [&]
            {
                Hw().GetSysexScreenKinds().RegisterComponent(
                    "tab_button",
                    [](const XmlNode& element, const std::string& name, SysexShared& shared)
                    {
                        auto button = std::make_unique<SysexButton>(name, std::nullopt);
                        // Runs before the builder has added the button to its parent or registered
                        // its name, so the button cannot be looked up yet.
                        button->SetAttributes(element, shared);
                        return button;
                    });
            });
    }
    // Only the group varies. "B 1" has a space to exercise slot naming, and "Plain" is there as a
    // component that is not a button.
    bool Build(const std::string& group)
    {
        return BuildScreens(R"(<drv3_browser title="Browser">
  <tab_button title="B0"/><tab_button title="B 1"/><tab_button title="B2"/><syxcomponent title="Plain"/>
  <syxcomponent title="P0"/><syxcomponent title="P1"/><syxcomponent title="Shared"/></drv3_browser>)",
                            group);
    }
    // Throws for an unknown name or another kind of action. The tree owns the group, so the
    // reference lasts only until the next build.
    SysexTabGroup& Group(const std::string& name)
    {
        return dynamic_cast<SysexTabGroup&>(*Hw().GetSysexScreenTree().Shared()->actions.at(name));
    }
    // Lists the names in a fixed order, not the order in which they were shown: P1 and Shared
    // visible gives "P1 Shared".
    std::string Shown()
    {
        std::string shown;
        for (const char* name : {"P0", "P1", "Shared"})
        {
            if (Find<SysexComponent>(name).visible)
                shown += std::string(shown.empty() ? "" : " ") + name;
        }
        return shown;
    }
    // One digit per button in tab order: "010" means that only "B 1" is toggled.
    std::string Lit()
    {
        std::string lit;
        for (const char* name : {"B0", "B 1", "B2"})
            lit += Find<SysexButton>(name).toggled ? '1' : '0';
        return lit;
    }
};

// Indexes count from zero, so the default is "B 1". Shared belongs to the first two tabs, B2 has
// no page, and the two unknown tags must not stop the build.
const char* const kPages = R"(<tab_group title="Pages"><default index="1"/>
  <controller control="B0" title="First Page"><component name="P0"/><component name="Shared"/></controller>
  <controller control="B 1"><component name="P1"/><component name="Shared"/><other/></controller>
  <controller control="B2"/><bogus/></tab_group>)";

TEST(SysexTabGroup, ButtonsSwitchPagesLikeTabs)
{
    TabRig rig;
    // Capturing starts before Build, since the unknown tag is reported while the group is being
    // built.
    Brenvik::testing::LogCapture log({"controllers"}, kLogNotice);
    ASSERT_TRUE(rig.Build(kPages));
    EXPECT_EQ(log.Matching(": Unknown tag bogus in tab_group Pages").size(), 1U);
    SysexTabGroup& group = rig.Group("Pages");
    EXPECT_EQ(group.Current(), 1U);
    EXPECT_EQ(rig.Lit(), "010");
    EXPECT_EQ(rig.Shown(), "P1 Shared");

    rig.Run(
        [&]
        {
            std::vector<std::string> events;
            // The handler copies its text, because the string passed in is a temporary that is
            // gone when the signal fires.
            const auto record = [&](const std::string& what)
            { return [&events, what] { events.push_back(what); }; };
            auto& b0 = rig.Find<SysexButton>("B0");
            auto& b1 = rig.Find<SysexButton>("B 1");
            b0.toggleStatus.connect([&](int on) { events.push_back("B0 status " + std::to_string(on)); });
            b0.toggleOn.connect(record("B0 on"));
            b1.toggleStatus.connect([&](int on) { events.push_back("B1 status " + std::to_string(on)); });
            b1.toggleOff.connect(record("B1 off"));
            rig.Find<SysexComponent>("P1").hiddenSignal.connect(record("P1 hidden"));
            rig.Find<SysexComponent>("P0").shownSignal.connect(record("P0 shown"));
            rig.Find<SysexComponent>("Shared").hiddenSignal.connect(record("Shared hidden"));
            JuceBrenvikLib::SignalInfo info;
            ASSERT_TRUE(group.GetSignal("Activated_0", info));
            // The cast has to name the exact pointer type of the signal, otherwise boost::any_cast
            // throws.
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
                ->connect([&](int on) { events.push_back("tab 0 " + std::to_string(on)); });
            ASSERT_TRUE(group.GetSignal("Activated_1", info));
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
                ->connect([&](int on) { events.push_back("tab 1 " + std::to_string(on)); });
            group.stateChanged.connect([&](int state)
                                       { events.push_back("state " + std::to_string(state)); });

            log.Clear();
            SlotOf<void()>(group, "Prev")();
            // The old tab is left completely before the new one is entered: button, page, then the
            // tab's own signal. The group's stateChanged comes last, and Shared's hidden signal
            // does not appear at all.
            EXPECT_EQ(events,
                      (std::vector<std::string>{"B1 status 0", "B1 off", "P1 hidden", "tab 1 0",
                                                "B0 status 1", "B0 on", "P0 shown", "tab 0 1", "state 0"}));
            EXPECT_EQ(rig.Shown(), "P0 Shared");
            EXPECT_EQ(rig.Lit(), "100");
            // Shared is on both pages, so the switch must leave it alone rather than hide and show
            // it again.
            EXPECT_TRUE(log.Matching("Activating Shared").empty());
            EXPECT_TRUE(log.Matching("Deactivating Shared").empty());
            EXPECT_EQ(log.Matching("Pages: Deactivating P1").size(), 1U);

            events.clear();
            SlotOf<void()>(group, "Prev")();
            EXPECT_TRUE(events.empty()) << "already the first";
            // From state 0 the three steps give 1, 2 and 2: the group stops at the last tab and
            // does not wrap around.
            SlotOf<void()>(group, "Next")();
            SlotOf<void()>(group, "Next")();
            SlotOf<void()>(group, "Next")();
            EXPECT_EQ(group.Current(), 2U);
            EXPECT_EQ(rig.Shown(), "") << "the last tab shows nothing of the others";
            // A title names the slot as written; without one the control's name is used, with "B
            // 1" becoming "B_1".
            SlotOf<void()>(group, "SetActive_First Page")();
            EXPECT_EQ(group.Current(), 0U);
            SlotOf<void()>(group, "SetActive_B_1")();
            EXPECT_EQ(group.Current(), 1U);
            SlotOf<void()>(group, "Reset")();
            // As an unsigned 64-bit index, -1 becomes 18446744073709551615, the number in the log.
            // 3 is one past the last tab. Neither may move the group.
            for (const int bad : {-1, 3})
            {
                SlotOf<void(int)>(group, "SetActive")(bad);
            }
            EXPECT_EQ(group.Current(), 1U);
            EXPECT_EQ(log.Matching("Pages - Trying to set a state that doesn't exists : 18446744073709551615")
                          .size(),
                      1U);
            EXPECT_EQ(log.Matching("Pages - Trying to set a state that doesn't exists : 3").size(), 1U);

            // The active tab's button pressed again stays on.
            SlotOf<void(int, int)>(b1, "Press")(0, 1);
            EXPECT_TRUE(b1.toggled);
            EXPECT_EQ(group.Current(), 1U);
            // Another tab's button switched on moves the group there.
            SlotOf<void(int, int)>(rig.Find<SysexButton>("B2"), "Press")(1, 1);
            EXPECT_EQ(group.Current(), 2U);
            EXPECT_EQ(rig.Lit(), "001");
        });
}

TEST(SysexTabGroup, AnAllOffStateAndTheBuildErrors)
{
    {
        TabRig rig;
        // This group has no default and names state 2 as the one to enter when the active button
        // is switched off.
        ASSERT_TRUE(rig.Build(R"(<tab_group title="T" all-off-idx="2"><controller control="B0"/>
  <controller control="B 1"><component name="P1"/></controller><controller control="B2"/></tab_group>)"));
        SysexTabGroup& group = rig.Group("T");
        EXPECT_EQ(group.Current(), 0U) << "no default child: the first";
        rig.Run(
            [&]
            {
                // The same press kept the tab active in the other test; here it moves the group
                // from 0 to 2, so B2 lights up.
                SlotOf<void(int, int)>(rig.Find<SysexButton>("B0"), "Press")(0, 1);
                EXPECT_EQ(group.Current(), 2U);
                EXPECT_EQ(rig.Lit(), "001");
            });
    }
    struct Case
    {
        std::string group;
        std::string error;
    };
    // Each group is broken in one way, so the expected text shows which check refused it.
    const std::vector<Case> cases{
        {R"(<tab_group title="T"><controller control="Nobody"/></tab_group>)",
         "[SYXML] Cannot find reference to component named Nobody in XML"},
        {R"(<tab_group title="T"><controller control="Plain"/></tab_group>)",
         "[SYXML] Cannot point non-button component 'Plain' to tab group 'T'"},
        {R"(<tab_group title="T"><controller control="B0"><component name="Ghost"/></controller></tab_group>)",
         "[SYXML] Cannot find component named Ghost in tab_group T"},
        {R"(<tab_group title="T"><controller/></tab_group>)", "Attribute (control) required not defined"},
        {R"(<tab_group title="T"><default/><controller control="B0"/></tab_group>)",
         "Attribute (index) required not defined"},
    };
    for (const Case& test : cases)
    {
        TabRig rig;
        EXPECT_FALSE(rig.Build(test.group)) << test.group;
        // Searches for a part of the message, since the tree puts its own prefix before the text
        // of the exception.
        EXPECT_NE(rig.Hw().GetSysexScreenTree().LastError().find(test.error), std::string::npos)
            << rig.Hw().GetSysexScreenTree().LastError();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
