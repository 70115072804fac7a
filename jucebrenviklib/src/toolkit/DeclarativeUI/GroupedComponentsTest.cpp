/*
 * Drives the grouped components with synthetic mouse and drag events and checks the signals they
 * send, their order and the overlay's pixels. All work on components is handed to the message
 * thread through CallSync. Mouse reports are asynchronous, so the first test needs separate calls
 * to let the posted update run, while drag signals come at once and fit in a single call.
 * GroupSignalLog collects both kinds as lines of text, which makes a missing, extra or misplaced
 * signal visible in one comparison.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using WrapperLib::MessageThread;

// The group with its listener reachable, as the toolkit would call it.
class TestMouseGroup : public SmartComponentMouseGroup
{
public:
    TestMouseGroup() : SmartComponentMouseGroup("group") {}
    juce::MouseListener& Listener() { return GetGroupMouseListener(); }
};

// Records what the group's signals say, in order.
struct GroupSignalLog
{
    std::vector<std::string> lines;

    // Connects to the signals by name. The two void names are treated alike, so their order in the
    // call does not matter. The slots keep a pointer to this log, which must stay in place while
    // the source can still emit. A failed assertion leaves only this method, not the test.
    void Watch(Signals& source, const std::string& voidName, const std::string& enterName,
               const std::string& intName)
    {
        for (const std::string& name : {voidName, enterName})
        {
            SignalInfo info;
            ASSERT_TRUE(source.GetSignal(name, info)) << name;
            // The cast throws unless the stored pointer has exactly this signal type, so a wrong
            // signature fails the test as well.
            boost::any_cast<boost::signals2::signal<void()>*>(info.object)
                ->connect([this, name] { lines.push_back(name); });
        }
        SignalInfo info;
        ASSERT_TRUE(source.GetSignal(intName, info));
        EXPECT_EQ(source.GetSignalType(intName), e_void_int);
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([this, intName](int value)
                      { lines.push_back(intName + "(" + std::to_string(value) + ")"); });
    }
};

// Builds an event at (1, 1) with no click and no drag, with target as both the receiving and the
// originating component.
juce::MouseEvent MakeGroupTestEvent(juce::Component& target)
{
    const juce::Point<float> at(1.0f, 1.0f);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &target, &target, juce::Time::getCurrentTime(), at,
                            juce::Time::getCurrentTime(), 0, false);
}

class GroupedComponentsTest : public ::testing::Test
{
protected:
    MessageThread::ScopedUser mUser;
};

TEST_F(GroupedComponentsTest, MouseGroupReportsEnteringAndLeavingTheWholeGroupOnce)
{
    // Held outside the calls because the group has to live through several of them.
    std::unique_ptr<TestMouseGroup> group;
    SmartComponent* child = nullptr;
    GroupSignalLog log;
    MessageThread::CallSync(
        [&]
        {
            group = std::make_unique<TestMouseGroup>();
            group->setBounds(0, 0, 100, 100);
            child = new SmartComponent("child");
            child->setBounds(10, 10, 20, 20);
            group->addAndMakeVisible(child);
            group->RegisterChild(child);
            // The log is connected before InitAfterAllGUILoaded, or the initial
            // MouseIsOverGroup(0) would be missed.
            log.Watch(*group, "MouseEnterVoid", "MouseExitVoid", "MouseIsOverGroup");
            // Once the whole view is built the group says it is not hovered.
            SShared shared;
            group->InitAfterAllGUILoaded(shared);
        });
    // Events passed in one step arrive before the update runs and count as one change; separate
    // steps are reported separately.
    const auto step = [&](std::function<void()> events)
    {
        MessageThread::CallSync(events);
        // The posted update runs before this call.
        MessageThread::CallSync([] {});
    };
    juce::MouseListener& listener = group->Listener();
    step([&] { listener.mouseEnter(MakeGroupTestEvent(*group)); });
    // Onto a child and back: the group is still hovered.
    step(
        [&]
        {
            // The state goes false and then true before the update looks at it, and equals the
            // reported true, so this step adds no line.
            listener.mouseExit(MakeGroupTestEvent(*group));
            listener.mouseEnter(MakeGroupTestEvent(*child));
        });
    step(
        [&]
        {
            listener.mouseExit(MakeGroupTestEvent(*child));
            listener.mouseEnter(MakeGroupTestEvent(*group));
        });
    // No enter follows this exit, so the group is really left and says so.
    step([&] { listener.mouseExit(MakeGroupTestEvent(*group)); });
    // In and out before the loop runs: nothing.
    step(
        [&]
        {
            listener.mouseEnter(MakeGroupTestEvent(*group));
            listener.mouseExit(MakeGroupTestEvent(*group));
        });
    // Five lines for all the steps: the initial 0, one pair for entering and one for leaving. The
    // moves to and from the child and the quick in and out leave no trace.
    const std::vector<std::string> expected{"MouseIsOverGroup(0)", "MouseEnterVoid", "MouseIsOverGroup(1)",
                                            "MouseExitVoid", "MouseIsOverGroup(0)"};
    EXPECT_EQ(log.lines, expected);

    // Disabled, the group keeps its state but says nothing.
    log.lines.clear();
    MessageThread::CallSync(
        [&]
        {
            SignalInfo info;
            ASSERT_TRUE(group->GetSlot("DisableMouseEvents", info));
            boost::any_cast<std::function<void(int)>>(info.object)(1);
        });
    // The group records that it is inside although nothing is sent, which the exit further down
    // depends on.
    step([&] { listener.mouseEnter(MakeGroupTestEvent(*group)); });
    EXPECT_TRUE(log.lines.empty());
    MessageThread::CallSync(
        [&]
        {
            SignalInfo info;
            ASSERT_TRUE(group->GetSlot("DisableMouseEvents", info));
            boost::any_cast<std::function<void(int)>>(info.object)(0);
        });
    step([&] { listener.mouseExit(MakeGroupTestEvent(*group)); });
    // Enabling does not send the missed enter afterwards. The exit is reported because the group
    // had gone inside while silent.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"MouseExitVoid", "MouseIsOverGroup(0)"}));

    // A pending update dies with the group.
    MessageThread::CallSync(
        [&]
        {
            // Both happen in one call, so the loop has no chance to run the update before the
            // group is gone. The listener reference is dangling from here on and is not used
            // again.
            listener.mouseEnter(MakeGroupTestEvent(*group));
            group.reset();
        });
    // Gives an update that survived the group the opportunity to run and fail the test.
    MessageThread::CallSync([] {});
}

TEST_F(GroupedComponentsTest, DropGroupCountsEnterOnceAndOnlyAnExitAtTheOrigin)
{
    MessageThread::CallSync(
        [&]
        {
            DropComponentMouseGroup group("drop");
            GroupSignalLog log;
            log.Watch(group, "ItemDragEnterVoid", "ItemDragExitVoid", "ItemDragIsOverGroup");
            SShared shared;
            group.InitAfterAllGUILoaded(shared);
            using Details = juce::DragAndDropTarget::SourceDetails;
            // The two differ only in position, which is what decides whether an exit counts.
            const Details atOrigin({}, nullptr, {0, 0});
            const Details elsewhere({}, nullptr, {4, 2});
            EXPECT_TRUE(group.isInterestedInDragSource(atOrigin));
            // Nothing was entered yet, so even an exit at the origin is silent.
            group.itemDragExit(atOrigin);
            group.itemDragEnter(elsewhere);
            // The second enter adds no line, and the drop after it changes neither the state nor
            // the log.
            group.itemDragEnter(elsewhere);
            group.itemDropped(elsewhere);
            EXPECT_TRUE(group.IsDragOver());
            // An exit at (4, 2) is not counted; the next one, at the origin, is.
            group.itemDragExit(elsewhere);
            EXPECT_TRUE(group.IsDragOver());
            group.itemDragExit(atOrigin);
            EXPECT_FALSE(group.IsDragOver());
            const std::vector<std::string> expected{"ItemDragIsOverGroup(0)", "ItemDragEnterVoid",
                                                    "ItemDragIsOverGroup(1)", "ItemDragExitVoid",
                                                    "ItemDragIsOverGroup(0)"};
            EXPECT_EQ(log.lines, expected);
        });
}

TEST_F(GroupedComponentsTest, OverlayFillHidesTheChildrenButNotTheHighlight)
{
    MessageThread::CallSync(
        [&]
        {
            std::unique_ptr<SmartComponent> over(CreateGroupedComponent("smartcomponentover", "veil"));
            ASSERT_NE(dynamic_cast<SmartComponentOver*>(over.get()), nullptr);
            over->setBounds(0, 0, 60, 40);
            // The fill is fully opaque, so any red of the child showing through would change the
            // pixel read below.
            over->GetBackground().SetColour(juce::Colour(0xff208040u));
            auto* child = new SmartComponent("child");
            child->GetBackground().SetColour(juce::Colours::red);
            child->setBounds(10, 10, 20, 20);
            over->addAndMakeVisible(child);
            over->RegisterChild(child);
            const juce::Image veiled = over->createComponentSnapshot(over->getLocalBounds(), true, 1.0f);
            // The child covers 10 to 29 in both directions, so (20, 20) lies on it; finding the
            // fill there proves the background was painted after the child.
            EXPECT_EQ(veiled.getPixelAt(20, 20).getARGB(), 0xff208040u);
            over->SetHighlighted(true);
            const juce::Image highlighted = over->createComponentSnapshot(over->getLocalBounds(), true, 1.0f);
            // The highlight stroke lies on the fill at the edge.
            EXPECT_EQ(highlighted.getPixelAt(0, 20).getARGB(), 0xffff0000u);
            EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(highlighted, "over"));

            // The factory knows the three names, and no other.
            std::unique_ptr<SmartComponent> group(CreateGroupedComponent("smartcomponentmousegroup", "g"));
            std::unique_ptr<SmartComponent> drop(CreateGroupedComponent("dropcomponentmousegroup", "d"));
            EXPECT_NE(dynamic_cast<SmartComponentMouseGroup*>(group.get()), nullptr);
            EXPECT_NE(dynamic_cast<DropComponentMouseGroup*>(drop.get()), nullptr);
            EXPECT_EQ(group->getName(), "g");
            // Even the tag of the plain component gives null, as this factory covers only the
            // grouped and overlay kinds.
            EXPECT_EQ(CreateGroupedComponent("smartcomponent", "x"), nullptr);
        });
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
