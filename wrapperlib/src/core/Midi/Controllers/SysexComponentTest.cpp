/*
 * Checks the display, visibility, colour and event rules of SysexComponent on small trees built by
 * hand. Subclasses count sends and record signals or questions, so each test can compare exact
 * sequences. Slots are fetched by their registered names and called as a connected signal would
 * call them. Tests about the refresh period either pump the real message loop until the timer has
 * fired or stop the timer by hand, which makes the next Display send at once instead of only
 * marking itself pending.
 */
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"

namespace juce
{
// Declared here so that PumpUntil can dispatch one message at a time. With true it returns instead
// of blocking when nothing is waiting, which lets the caller look at its deadline again.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

using Brenvik::WrapperLib::SysexComponent;
using namespace std::chrono_literals;

// Counts its sends and the visibility signals it emits.
class CountingScreenComponent : public SysexComponent
{
public:
    // The connections are made in the constructor, before a test can change anything, so events
    // holds the signals from the first change on, in the order they were emitted.
    explicit CountingScreenComponent(std::string_view name) : SysexComponent(name)
    {
        shownSignal.connect([this] { events.push_back("Shown"); });
        hiddenSignal.connect([this] { events.push_back("Hidden"); });
        visibilityChangedSignal.connect([this](int shown)
                                        { events.push_back("VisibilityChanged " + std::to_string(shown)); });
    }
    void DisplayImpl() override { ++sends; }

    int sends = 0;
    std::vector<std::string> events;
};

// any_cast demands the exact function type that was registered and throws on another one. SetText,
// for example, needs void(const std::string&), and void(std::string) would not do.
template <typename Sig> std::function<Sig> SlotOf(SysexComponent& component, const std::string& name)
{
    Brenvik::JuceBrenvikLib::SignalInfo info;
    EXPECT_TRUE(component.GetSlot(name, info)) << name;
    return boost::any_cast<std::function<Sig>>(info.object);
}

// Pumps the message loop until condition holds; false after the bound.
bool PumpUntil(const std::function<bool()>& condition)
{
    // A steady clock keeps the bound right when the system time is changed. The deadline is looked
    // at between messages, so a single long callback can overrun it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        juce::dispatchNextMessageOnSystemQueue(true);
    }
    return true;
}

class SysexComponentTest : public ::testing::Test
{
protected:
    // The timers need a running JUCE message manager. As a fixture member it exists before the
    // test body creates a component and goes after the last local one is destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SysexComponentTest, StartsVisibleInactiveWithoutColourAndRegistersItsSignalsAndSlots)
{
    SysexComponent component("Screen");
    EXPECT_EQ(component.name, "Screen");
    EXPECT_TRUE(component.text.empty());
    EXPECT_FALSE(component.colour.has_value());
    EXPECT_TRUE(component.visible);
    EXPECT_FALSE(component.active);
    EXPECT_TRUE(component.ShouldDisplayChildren());
    EXPECT_EQ(component.parent, nullptr);
    EXPECT_FALSE(component.refreshPending);
    for (const char* signal : {"Shown", "Hidden", "VisibilityChanged"})
        EXPECT_EQ(component.mSignals.count(signal), 1U) << signal;
    for (const char* slot : {"SetText", "SetColor", "ResetColor", "ShowComponent", "HideComponent"})
        EXPECT_EQ(component.mSlots.count(slot), 1U) << slot;
}

TEST_F(SysexComponentTest, HidingTwiceEmitsOnceAndAnyNonZeroValueShows)
{
    CountingScreenComponent component("Screen");
    component.Activate();
    const auto hide = SlotOf<void(int)>(component, "HideComponent");
    const auto show = SlotOf<void(int)>(component, "ShowComponent");

    hide(1);
    // SetVisible returns early here because visible is already false, so the expected events hold
    // one pair, not two.
    hide(1);
    EXPECT_FALSE(component.visible);
    EXPECT_EQ(component.events, (std::vector<std::string>{"VisibilityChanged 0", "Hidden"}));

    component.events.clear();
    show(5);
    EXPECT_TRUE(component.visible);
    EXPECT_EQ(component.events, (std::vector<std::string>{"VisibilityChanged 1", "Shown"}));
    // Hiding sent nothing, since Display found the component not visible. The single send comes
    // from show(5), which finds no timer running.
    EXPECT_EQ(component.sends, 1);

    component.events.clear();
    // A zero asks HideComponent to show. The component is shown already, so neither a signal nor a
    // send follows.
    hide(0);
    EXPECT_TRUE(component.visible);
    EXPECT_TRUE(component.events.empty());
}

TEST_F(SysexComponentTest, InactiveComponentChangesVisibilityWithoutSignals)
{
    CountingScreenComponent component("Screen");
    // Activate was not called, so the flag changes but OnVisibilityChanged returns before emitting
    // or displaying.
    SlotOf<void(int)>(component, "HideComponent")(1);
    EXPECT_FALSE(component.visible);
    EXPECT_TRUE(component.events.empty());
    EXPECT_EQ(component.sends, 0);
}

TEST_F(SysexComponentTest, HidingAParentTellsChildrenTheirEffectiveVisibility)
{
    CountingScreenComponent root("Root");
    auto& child = static_cast<CountingScreenComponent&>(
        root.AddChild(std::make_unique<CountingScreenComponent>("Child")));
    root.Activate();
    child.Activate();
    EXPECT_EQ(child.parent, &root);

    root.SetVisible(false);
    // Only the parent's flag was changed. The child keeps its own, so it becomes visible again
    // together with the parent, yet it is told 0 now because its effective visibility counts.
    EXPECT_TRUE(child.visible);
    EXPECT_FALSE(child.IsEffectivelyVisible());
    EXPECT_EQ(child.events, (std::vector<std::string>{"VisibilityChanged 0", "Hidden"}));
    EXPECT_EQ(child.sends, 0);
}

TEST_F(SysexComponentTest, ColourSlotsSetParseAndClear)
{
    CountingScreenComponent component("Label");
    component.Activate();
    const auto setColour = SlotOf<void(const std::string&)>(component, "SetColor");

    setColour("FF102030");
    ASSERT_TRUE(component.colour.has_value());
    EXPECT_EQ(*component.colour, 0xFF102030U);
    EXPECT_EQ(component.sends, 1);

    try
    {
        setColour("not a colour");
        ADD_FAILURE() << "a malformed colour was accepted";
    }
    catch (const Brenvik::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("Attribute color malformed not a colour"), std::string::npos)
            << error.what();
    }
    // The failed parse threw before the assignment, so the colour set earlier is still there.
    EXPECT_EQ(*component.colour, 0xFF102030U);

    // With the timer still running, a display would only become pending and sends would stay at 1
    // either way. Stopping it makes the count below prove that clearing the colour displays
    // nothing.
    component.stopTimer(SysexComponent::kRefreshTimer);
    setColour("");
    EXPECT_FALSE(component.colour.has_value());
    EXPECT_EQ(component.sends, 1);

    setColour("FF000000");
    SlotOf<void()>(component, "ResetColor")();
    EXPECT_FALSE(component.colour.has_value());
}

TEST_F(SysexComponentTest, TwoDisplaysWithinTheRefreshPeriodSendTheSecondAtTheTimer)
{
    CountingScreenComponent component("Label");
    component.Activate();
    SlotOf<void(const std::string&)>(component, "SetText")("first");
    // The first text was sent at once and started the 66 ms timer, so this one only sets
    // refreshPending. The text itself is stored immediately and is what the timed send finds.
    SlotOf<void(const std::string&)>(component, "SetText")("second");
    EXPECT_EQ(component.text, "second");
    EXPECT_EQ(component.sends, 1);
    EXPECT_TRUE(component.refreshPending);

    ASSERT_TRUE(PumpUntil([&] { return component.sends == 2; })) << "the refresh timer never sent";
    EXPECT_FALSE(component.refreshPending);
    ASSERT_TRUE(PumpUntil([&] { return !component.isTimerRunning(SysexComponent::kRefreshTimer); }))
        << "the refresh timer kept running";
    // The timed send does not start another period: two texts give two sends in all.
    EXPECT_EQ(component.sends, 2);
}

TEST_F(SysexComponentTest, AFailingTimedDisplayIsLoggedAndStopsTheTimer)
{
    struct Failing : SysexComponent
    {
        using SysexComponent::SysexComponent;
        void DisplayImpl() override
        {
            // The first send comes straight from Display, where an exception would reach the
            // caller. Failing on the second puts the throw inside timerCallback, which catches it.
            if (++sends == 2)
                throw std::runtime_error("port gone");
        }
        int sends = 0;
    } component("Label");
    component.Activate();
    Brenvik::testing::LogCapture log({"controllers"}, Brenvik::kLogError);
    component.Display(false);
    // Finds the timer started by the first call and leaves the failing send to it.
    component.Display(false);
    ASSERT_TRUE(PumpUntil([&] { return !component.isTimerRunning(SysexComponent::kRefreshTimer); }))
        << "the refresh timer kept running";
    EXPECT_EQ(component.sends, 2);
    // The flag was cleared before the send was tried, so the failed send is not repeated.
    EXPECT_FALSE(component.refreshPending);
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged = logged || line.find("Label: display failed: port gone") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SysexComponentTest, DisplayRules)
{
    // Hidden ancestors, inactive components and on-demand ones without a
    // request send nothing; a child of a parent that keeps its children is
    // still not displayed by the parent.
    CountingScreenComponent root("Root");
    auto& child = static_cast<CountingScreenComponent&>(
        root.AddChild(std::make_unique<CountingScreenComponent>("Child")));
    root.Activate();

    root.Display(true);
    EXPECT_EQ(root.sends, 1);
    EXPECT_EQ(child.sends, 0) << "an inactive child was sent";

    child.Activate();
    // Stopping the timer before each step keeps the root from merely marking itself pending. The
    // root is therefore sent by all three recursive displays made while it is visible, which gives
    // the count of 3 at the end.
    root.stopTimer(SysexComponent::kRefreshTimer);
    root.displayChildren = false;
    root.Display(true);
    EXPECT_EQ(child.sends, 0) << "a parent that keeps its children displayed them";

    root.displayChildren = true;
    child.displayOnDemand = true;
    root.stopTimer(SysexComponent::kRefreshTimer);
    root.Display(true);
    // The child is active and visible by now; only the missing displayOnce request holds it back.
    EXPECT_EQ(child.sends, 0);
    child.displayOnce = true;
    child.Display(false);
    EXPECT_EQ(child.sends, 1);
    EXPECT_FALSE(child.displayOnce);
    // An on-demand send starts no refresh period, so a further request would not have to wait.
    EXPECT_FALSE(child.isTimerRunning(SysexComponent::kRefreshTimer));

    root.stopTimer(SysexComponent::kRefreshTimer);
    root.visible = false;
    // Gives the child a valid request, so that the hidden root is the only thing left to stop it.
    child.displayOnce = true;
    root.Display(true);
    EXPECT_EQ(root.sends, 3);
    EXPECT_EQ(child.sends, 1) << "a child of a hidden parent was sent";
}

TEST_F(SysexComponentTest, SendToParentReachesTheRoot)
{
    struct Root : SysexComponent
    {
        using SysexComponent::SysexComponent;
        void SendToParent(const std::string& payload) override { sent.push_back(payload); }
        std::vector<std::string> sent;
    } root("Root");
    SysexComponent& screen = root.AddChild(std::make_unique<SysexComponent>("Screen"));
    SysexComponent& button = screen.AddChild(std::make_unique<SysexComponent>("Button"));
    // Button and Screen use the base version, which passes the payload to the parent, so it climbs
    // two levels before the root's override keeps it.
    button.SendToParent("bytes");
    EXPECT_EQ(root.sent, (std::vector<std::string>{"bytes"}));
}

// Records every event it is asked about; handles the kinds it is told to.
class EventScreenComponent : public SysexComponent
{
public:
    EventScreenComponent(std::string_view name, std::vector<std::string>& asked, int32_t handledKind)
        : SysexComponent(name), mAsked(asked), mHandledKind(handledKind)
    {
        active = true;
    }
    bool HandleEvent(const Brenvik::WrapperLib::ControllerEvent& event) override
    {
        // Recorded before the answer is given, so the list also shows components that were asked
        // and declined.
        mAsked.push_back(name);
        return event.kind == mHandledKind;
    }

private:
    // One list shared by the whole tree, so the names appear in the order of asking. It must
    // outlive the components.
    std::vector<std::string>& mAsked;
    int32_t mHandledKind;
};

TEST_F(SysexComponentTest, EventsGoParentFirstPastHiddenAndInactiveComponentsUntilOneHandlesThem)
{
    using Brenvik::WrapperLib::ControllerEvent;
    std::vector<std::string> asked;
    EventScreenComponent root("Root", asked, 0);
    auto add = [&](SysexComponent& parent, const char* name, int32_t kind) -> SysexComponent&
    { return parent.AddChild(std::make_unique<EventScreenComponent>(name, asked, kind)); };
    SysexComponent& hidden = add(root, "Hidden", ControllerEvent::kButton);
    // It would handle a button event if asked, so its absence from the expected lists shows that
    // the whole hidden subtree is skipped.
    add(hidden, "UnderHidden", ControllerEvent::kButton);
    hidden.visible = false;
    SysexComponent& inactive = add(root, "Inactive", ControllerEvent::kButton);
    inactive.active = false;
    add(inactive, "UnderInactive", ControllerEvent::kEncoderTurn);
    add(root, "Last", ControllerEvent::kButton);

    struct Case
    {
        int32_t kind;
        bool handled;
        std::vector<std::string> asked;
    };
    // An encoder turn passes Root, skips Hidden and Inactive, and ends at UnderInactive, so Last
    // is not asked. A button event is declined by UnderInactive and handled by Last. The third
    // kind is declined by everyone asked, so the dispatch returns false.
    const Case cases[] = {
        {ControllerEvent::kEncoderTurn, true, {"Root", "UnderInactive"}},
        {ControllerEvent::kButton, true, {"Root", "UnderInactive", "Last"}},
        {ControllerEvent::kSoftConnect, false, {"Root", "UnderInactive", "Last"}},
    };
    for (const Case& test : cases)
    {
        asked.clear();
        ControllerEvent event;
        event.kind = test.kind;
        EXPECT_EQ(SysexComponent::DispatchEvent(root, event), test.handled) << test.kind;
        EXPECT_EQ(asked, test.asked) << test.kind;
    }

    asked.clear();
    ControllerEvent event;
    event.kind = ControllerEvent::kButton;
    // Dispatch starts below the hidden component here, so its own visible flag is true and only
    // the look at its ancestors stops the event.
    EXPECT_FALSE(SysexComponent::DispatchEvent(*hidden.children.front(), event));
    root.visible = false;
    EXPECT_FALSE(SysexComponent::DispatchEvent(root, event));
    EXPECT_TRUE(asked.empty());
}

} // namespace
