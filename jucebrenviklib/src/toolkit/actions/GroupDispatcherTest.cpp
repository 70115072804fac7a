/*
 * Builds a small view from XML and drives a GroupDispatcher through its slots and its click
 * callback, then checks three outcomes: the parameter values in the fake model, the borders drawn
 * on the labels, and the signals emitted. Group numbers are stored as normalised values: with five
 * choices, group g is g / 4, so 0.25 is group 1 and 0.5 is group 2. Each test builds its own
 * dispatcher first, because the slots, signals and items all belong to the built object.
 */
#include "jucebrenviklib/src/toolkit/actions/GroupDispatcher.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Items n1 (label a, G1), n2 (labels b and c, G2) and n3 (label a again,
// G3); G1 to G3 hold no group and groups 1 to 4.
class GroupDispatcherTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    GroupDispatcherTest()
    {
        model.writable = true;
        const std::vector<std::string> groups{"None", "1", "2", "3", "4"};
        model.parameters[20] = {"G1", 0.0f, groups, {}};
        model.parameters[21] = {"G2", 0.0f, groups, {}};
        model.parameters[22] = {"G3", 0.0f, groups, {}};
        // Six choices instead of five, used solely by the test of refused declarations.
        model.parameters[23] = {"Six", 0.0f, {"0", "1", "2", "3", "4", "5"}, {}};
    }

    // Returns the build's error text, empty on success, so callers compare it with "" or search
    // it. The labels go in the first part of the view, and the dispatcher refers to them by title.
    std::string BuildDispatcher(const std::string& nodes = kNodes)
    {
        return Build(
            R"(<label title="a" x="0" y="0" w="20" h="20"/><label title="b" x="30" y="0" w="20" h="20"/>
                        <label title="c" x="60" y="0" w="20" h="20"/>)",
            "<group_dispatcher title=\"d\">" + nodes + "</group_dispatcher>");
    }
    GroupDispatcher& Dispatcher() { return Get<GroupDispatcher>("d"); }

    // Calls the listener method directly with a made-up event, so a click arrives whether or not
    // the widget is enabled or intercepts the mouse.
    void Click(const std::string& name)
    {
        DeclarativeUI::SmartComponent& target = Widget(name);
        Dispatcher().onSmartComponentClicked(&target, SliderTesting::SliderTestEvent(target, 5, 5, {}, 1));
    }
    // Needs a built dispatcher, and records only what is emitted after the call. Tests that set up
    // the model first and call this later therefore start with an empty list.
    void RecordSignals()
    {
        SignalInfo info;
        ASSERT_TRUE(Dispatcher().GetSignal("GroupChanged", info));
        boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.object)
            ->connect(
                [this](int item, int group) {
                    emitted.push_back("GroupChanged(" + std::to_string(item) + "," + std::to_string(group) +
                                      ")");
                });
        // The name is a std::string that the lambda copies, so each connection keeps its own
        // prefix after the loop has moved on.
        for (const std::string name : {"SelectGroup", "GroupIsEmpty", "GroupIsNonEmpty"})
        {
            ASSERT_TRUE(Dispatcher().GetSignal(name, info));
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
                ->connect([this, name](int v) { emitted.push_back(name + "(" + std::to_string(v) + ")"); });
        }
    }
    // Colour and dash length are returned together so that one comparison covers both.
    std::pair<uint32_t, float> Border(const std::string& name)
    {
        const StrokeDrawable& border = Widget(name).GetBorder();
        return {border.GetColour().getARGB(), border.GetDashLength()};
    }
    float Value(uint32_t id) { return model.parameters.at(id).value; }

    static constexpr const char* kNodes = R"(<node name="n1" param="G1"><component name="a"/></node>
        <node name="n2" param="G2"><component name="b"/><component name="c"/></node>
        <node name="n3" param="G3"><component name="a"/></node>)";
    std::vector<std::string> emitted;
};

// Follows n1 into group 2 and out again, with n2 joining in between, to show that a click toggles
// membership of the current group.
TEST_F(GroupDispatcherTest, ClicksMoveAnItemIntoTheCurrentGroupAndOut)
{
    ASSERT_EQ(BuildDispatcher(), "");
    RecordSignals();
    testing::CallSlot(Dispatcher(), "CurrentGroupNumberChanged", 2);

    // a belongs to n1 and n3: only the first item moves.
    Click("a");
    // Group 2 of the five choices is 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(Value(20), 0.5f);
    EXPECT_FLOAT_EQ(Value(22), 0.0f);
    EXPECT_EQ(Border("a"), std::make_pair(0xFFEC9CF9u, -1.0f));
    // The item's own change comes first, then one report for each of groups 1 to 4 in order; group
    // 0 gets no report.
    EXPECT_EQ(emitted, (std::vector<std::string>{"GroupChanged(0,2)", "GroupIsEmpty(1)", "GroupIsNonEmpty(2)",
                                                 "GroupIsEmpty(3)", "GroupIsEmpty(4)"}));

    // An item of another group joins the current one.
    model.Set(21, 0.75f);
    // The value was changed in the model and not by a click, yet the border already shows the
    // colour of group 3 (0.75 = 3 / 4).
    EXPECT_EQ(Border("c"), std::make_pair(0xFF46C6F5u, -1.0f));
    Click("c");
    EXPECT_FLOAT_EQ(Value(21), 0.5f);

    // In the current group: out again, with the grey dashed border.
    emitted.clear();
    Click("a");
    EXPECT_FLOAT_EQ(Value(20), 0.0f);
    EXPECT_EQ(Border("a"), std::make_pair(0xFF5E5E62u, 2.0f));
    EXPECT_EQ(emitted.front(), "GroupChanged(0,0)");
    // Entry 0 is the change and entry 1 reports group 1, so entry 2 is the report for group 2.
    EXPECT_EQ(emitted.at(2), "GroupIsNonEmpty(2)") << "n2 is still in group 2";

    // With current group 0 every click clears.
    testing::CallSlot(Dispatcher(), "CurrentGroupNumberChanged", 0);
    Click("b");
    EXPECT_FLOAT_EQ(Value(21), 0.0f);
}

// n1 and n2 start in group 2 and n3 in group 1, so clearing group 2 must leave n3 at 0.25.
TEST_F(GroupDispatcherTest, ClearingAGroupEmptiesItAndSelectsNone)
{
    ASSERT_EQ(BuildDispatcher(), "");
    model.Set(20, 0.5f);
    model.Set(21, 0.5f);
    model.Set(22, 0.25f);
    RecordSignals();
    testing::CallSlot(Dispatcher(), "CurrentGroupNumberChanged", 2);
    testing::CallSlot(Dispatcher(), "ClearGroup");
    EXPECT_FLOAT_EQ(Value(20), 0.0f);
    EXPECT_FLOAT_EQ(Value(21), 0.0f);
    EXPECT_FLOAT_EQ(Value(22), 0.25f);
    // Stops the test here if fewer than two signals came, since end() - 2 below would otherwise
    // point before the vector.
    ASSERT_GE(emitted.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(emitted.end() - 2, emitted.end()),
              (std::vector<std::string>{"GroupIsEmpty(2)", "SelectGroup(0)"}));

    // Refreshes: a bad item index says nothing; an empty dispatcher reports
    // every group empty.
    emitted.clear();
    // The valid item indexes are 0 to 2, so -1 and 3 lie just outside on either side.
    testing::CallSlot(Dispatcher(), "RefreshGroup", -1);
    testing::CallSlot(Dispatcher(), "RefreshGroup", 3);
    EXPECT_TRUE(emitted.empty());
    testing::CallSlot(Dispatcher(), "RefreshGroup", 2);
    EXPECT_EQ(emitted, (std::vector<std::string>{"GroupChanged(2,1)"}));
    // A group number no group has is logged, not thrown.
    testing::CallSlot(Dispatcher(), "ClearGroupInt", 7);
}

// A non-zero edit mode takes effect with the next change of group, while zero is applied at once.
TEST_F(GroupDispatcherTest, EditModeDecidesWhoTakesTheClicks)
{
    ASSERT_EQ(BuildDispatcher(), "");
    model.Set(21, 0.25f);
    testing::CallSlot(Dispatcher(), "EditModeChanged", 1);
    EXPECT_TRUE(Widget("a").isEnabled()) << "a non-zero value only stores the mode";
    testing::CallSlot(Dispatcher(), "CurrentGroupNumberChanged", 1);
    EXPECT_TRUE(Widget("a").isEnabled());
    // With edit mode on, an item in no group gets a white dashed border instead of the grey one,
    // while b shows its group's colour because n2 is in group 1.
    EXPECT_EQ(Border("a"), std::make_pair(0xFFFFFFFFu, 2.0f));
    EXPECT_EQ(Border("b"), std::make_pair(0xFF28C897u, -1.0f));
    bool self = false;
    bool children = false;
    Widget("a").getInterceptsMouseClicks(self, children);
    // While editing, the label takes the click itself and keeps it from its children; leaving edit
    // mode below reverses both flags.
    EXPECT_TRUE(self && !children);

    testing::CallSlot(Dispatcher(), "EditModeChanged", 0);
    EXPECT_FALSE(Widget("a").isEnabled());
    EXPECT_EQ(Border("a"), std::make_pair(0xFF5E5E62u, 2.0f));
    Widget("a").getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(!self && children);
}

TEST_F(GroupDispatcherTest, BadDeclarationsAreRefused)
{
    // Each pair holds the node XML and a part of the expected error. A component without a name is
    // reported with an empty name, hence the two spaces in the third message.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<node name="n1"><component name="a"/></node>)",
         "[Group Dispatcher] d : The node n1 does not have a parameter "},
        {R"(<node name="n1" param="G1"><component name="z"/></node>)",
         "[Group Dispatcher] d : Child component z of node n1 does not exist."},
        {R"(<node name="n1" param="G1"><component/></node>)",
         "[Group Dispatcher] d : Child component  of node n1 does not exist."},
        {R"(<node name="n1" param="Six"><component name="a"/></node>)",
         "has 6 values, at most 5 are allowed"},
    };
    for (const auto& [nodes, error] : cases)
        EXPECT_NE(BuildDispatcher(nodes).find(error), std::string::npos) << nodes;
    // A node without members is an item all the same.
    ASSERT_EQ(BuildDispatcher(R"(<node name="n1" param="G1"/>)"), "");
    // The item has no widget to click, but its parameter still counts as an item.
    EXPECT_EQ(Dispatcher().GetItems().size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
