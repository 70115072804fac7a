/*
 * Drives managers built from view XML and checks how amount changes reach source labels and
 * signals, how source elements fill the manager's tables, and how group membership decides which
 * widgets a slot or signal touches. BuildGrid declares the full grid on top of BuildManager; the
 * tests on tables and groups give BuildManager their own children. Each test asserts the build
 * result before it uses Manager(). Amount ids run as first + source + 3 * destination, and 0.5 is
 * the neutral amount that means "not assigned".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManager.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::kCurDest;
using testing::kFirstAmount;

// These two must equal the colours written as text in the attributes of the tests below, as
// nothing ties them together.
constexpr uint32_t kAssigned = 0xFF00C000u;
constexpr uint32_t kDefault = 0xFF303030u;

// The routing callbacks of a manager built from view XML.
class ModulationManagerRoutingTest : public ::testing::Test, public testing::ModulationGridFixture
{
protected:
    // Only the three parameters given here are declared, which is enough for a manager without
    // activations or sidechains.
    std::string BuildManager(const std::string& attributes, const std::string& children)
    {
        return Build(GridComponents(), "<modulationmanager title='mm' " + attributes +
                                           "><multiple_params param='A100' title='first-amount'/>"
                                           "<multiple_params param='CurSrc' title='current-mod-src'/>"
                                           "<multiple_params param='CurDest' title='current-mod-dest'/>" +
                                           children + "</modulationmanager>");
    }
    std::string BuildGrid(const std::string& attributes, const std::string& extra = "")
    {
        // The three sources and two destinations match the value counts of the selection
        // parameters; other counts would make the build fail. The amount attributes tie k0 to k2
        // to their sources, so turning a knob reaches the manager.
        return BuildManager(attributes, "<src title='s0' amount='k0'/><src title='s1' amount='k1'/>"
                                        "<src title='s2' amount='k2'/><dest title='t0' select='sel0'/>"
                                        "<dest title='t1' select='sel1'/>" +
                                            extra);
    }
    ModulationManager& Manager()
    {
        return dynamic_cast<ModulationManager&>(*builder->GetShared().mActions.at("mm"));
    }
    // A source's title button shows whether the source is assigned by the
    // colour of its text.
    juce::Colour Label(const std::string& button)
    {
        // The class name has to be qualified because the grid fixture has a member named Button,
        // which would be found first here.
        return dynamic_cast<JuceBrenvikLib::Button&>(Widget(button)).GetTextColour();
    }
};

TEST_F(ModulationManagerRoutingTest, AmountChangesColourTheSourceAndTellTheCurrentDestination)
{
    ASSERT_EQ(
        BuildGrid(
            "signal-assigned-to-dst='1' src-color-assigned='0xFF00C000' src-color-default='0xFF303030'"),
        "");
    // With destination 1 current, only the ids first + 3 to first + 5 concern the destination that
    // the signal reports on.
    model.ChangeFromHost(kCurDest, DestValue(1));
    std::vector<std::string> sent;
    SignalInfo info;
    ASSERT_TRUE(Manager().GetSignal("SrcAssignedToCurrentDst", info));
    // The signal passes the state first and the source second, so "1,1" reads as source 1 assigned
    // and "0,2" as source 2 unassigned.
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.object)
        ->connect([&](int on, int s) { sent.push_back(std::to_string(on) + "," + std::to_string(s)); });

    // first + 3: source 1 on destination 1.
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 3 + 1), 0.7f);
    EXPECT_EQ(Label("s1"), juce::Colour(kAssigned));
    EXPECT_EQ(Label("s0"), juce::Colour(kDefault));
    EXPECT_EQ(sent, (std::vector<std::string>{"1,1"}));
    // Back at the neutral 0.5 the route counts as removed, so the label returns to the default
    // colour and a 0 is sent.
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 3 + 1), 0.5f);
    EXPECT_EQ(Label("s1"), juce::Colour(kDefault));
    EXPECT_EQ(sent.back(), "0,1");

    // Another destination recolours without telling; the last pair of the
    // block is still in it, the one after is not.
    sent.clear();
    // Offset 2 is source 2 on destination 0. The colour follows the amount on any destination, the
    // signal only the current one.
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 2), 0.9f);
    EXPECT_EQ(Label("s2"), juce::Colour(kAssigned));
    EXPECT_TRUE(sent.empty());
    // Offset 5 is 2 + 3 * 1, the last of the 3 * 2 = 6 ids. Offset 6 below is one past the end and
    // must change nothing.
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 5), 0.5f);
    EXPECT_EQ(sent, (std::vector<std::string>{"0,2"}));
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 6), 0.9f);
    EXPECT_EQ(sent.size(), 1u);

    // A knob of the grid drives the slot through its own signal.
    model.ChangeFromHost(kCurDest, DestValue(0));
    // The destination was switched to 0 first so that k0 is bound to the id passed here, first +
    // 0.
    dynamic_cast<ISlider&>(Widget("k0"))
        .SetParamValue(static_cast<int32_t>(kFirstAmount), MappingTools::PotardMapping(), false, 0.8f);
    EXPECT_EQ(Label("s0"), juce::Colour(kAssigned));
}

TEST_F(ModulationManagerRoutingTest, SourceColoursAreLeftAloneUnlessDeclared)
{
    ASSERT_EQ(BuildGrid(""), "");
    // Taken before any amount changes, so it holds the colour that the view itself gives the
    // label.
    const juce::Colour before = Label("s1");
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 1), 0.7f);
    EXPECT_EQ(Label("s1"), before);

    // One colour declared: the undeclared one gives the label back the
    // colour of its view, never a transparent one.
    ASSERT_EQ(BuildGrid("src-color-assigned='0xFF00C000'"), "");
    // If the view already used the assigned colour, the checks that follow would pass without any
    // recolouring.
    ASSERT_NE(before, juce::Colour(kAssigned));
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 1), 0.7f);
    EXPECT_EQ(Label("s1"), juce::Colour(kAssigned));
    testing::CallSlot(Manager(), "SrcAmountChanged", static_cast<int>(kFirstAmount + 1), 0.5f);
    EXPECT_EQ(Label("s1"), before);
}

TEST_F(ModulationManagerRoutingTest, ChildrenFillTheSourceTables)
{
    ASSERT_EQ(BuildManager("", "<src title='s0' only-assign-to-groups='1,2'/><src amount='k1' "
                               "only-assign-to-groups='x'/><src title='s2' only-assign-to-groups=''/>"
                               "<dest title='t0'/><dest title='t1'/><unknown/>"),
              "");
    const ModulationManager& manager = Manager();
    EXPECT_EQ(manager.srcCount, 3u);
    // A source without title still takes its index.
    ASSERT_EQ(manager.srcAmounts.size(), 1u);
    // The row stores its source index because rows and indices differ: this is row 0 of the table
    // but source 1, since s0 declares no amount.
    EXPECT_EQ(manager.srcAmounts[0].src, 1u);
    ASSERT_EQ(manager.srcGroupFilters.size(), 2u);
    EXPECT_EQ(manager.srcGroupFilters[0].groups, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(manager.srcGroupFilters[1].src, 1u);
    // Text that is not a number, here x, is read as group 0 and not refused.
    EXPECT_EQ(manager.srcGroupFilters[1].groups, (std::vector<int32_t>{0}));
}

TEST_F(ModulationManagerRoutingTest, GroupMembershipFollowsDeclarations)
{
    // s0 is named twice, group 0 is listed twice: s0 toggles twice (and so
    // stays shown), s1 once.
    ASSERT_EQ(BuildManager("",
                           "<src title='s0,s0'/><src title='s1'/><src title='s2' group='3'/>"
                           "<dest title='t0'/><dest title='t1'/>"
                           "<slot title='Flip' transfer-to-group='0,0' slot='OpenOrCloseVoid' type='void'/>"
                           "<signal title='Any' from-group='0' signal='ToggleStateChanged' type='int' "
                           "combine='Or'/>"
                           "<signal title='Any' from-group='3' signal='ToggleStateChanged' type='int' "
                           "combine='Or'/>"),
              "");
    // Toggling only proves something from a known state, so all three start visible.
    for (const char* name : {"s0", "s1", "s2"})
        Widget(name).setVisible(true);
    testing::CallSlot(Manager(), "Flip");
    EXPECT_TRUE(Widget("s0").isVisible());
    // Group 0 is named twice in the slot but handled once: a second toggle would have left s1
    // visible. Naming a widget twice within its source does count twice, as s0 shows.
    EXPECT_FALSE(Widget("s1").isVisible());
    EXPECT_TRUE(Widget("s2").isVisible());

    // Two elements of one title feed one signal.
    std::vector<int> any;
    SignalInfo info;
    ASSERT_TRUE(Manager().GetSignal("Any", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int v) { any.push_back(v); });
    // The signal's title can also be called like a slot. The value then goes to the listeners
    // unchanged, 5 and not the 0 or 1 of a combination.
    testing::CallSlot(Manager(), "Any", 5);
    EXPECT_EQ(any, (std::vector<int>{5}));
    // s2 is in group 3, fed by the second element, while the listener was connected once under the
    // shared title.
    dynamic_cast<JuceBrenvikLib::Button&>(Widget("s2")).SetToggleState(true);
    // How many announcements one toggle causes is left open; only the last value is fixed.
    ASSERT_GE(any.size(), 2u);
    EXPECT_EQ(any.back(), 1);

    // A combined signal without members cannot be made.
    EXPECT_NE(BuildManager("", "<src title='s0'/><src/><src/><dest title='t0'/><dest title='t1'/>"
                               "<signal title='None' from-group='9' signal='ToggleStateChanged' type='int' "
                               "combine='And'/>"),
              "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
