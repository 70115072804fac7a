#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/IAccessibilityLayer.h"
#include "jucebrenviklib/src/toolkit/dialogs/IAccessibilityLayersManager.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using Journal = std::vector<std::string>;

// Writes every callback it hears into a journal shared with the signals.
class Recorder : public ISmartComponentListener
{
public:
    Recorder(std::string name, Journal& journal) : ISmartComponentListener(std::move(name)), mJournal(journal)
    {
    }

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { Note("click"); }
    void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) override { Note("double"); }
    void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) override { Note("enter"); }
    void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) override { Note("exit"); }
    void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) override { Note("down"); }
    void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) override { Note("up"); }
    void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) override { Note("drag"); }
    void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) override { Note("move"); }
    void onSmartComponentReturnKeyPressed(SmartComponent*) override { Note("return"); }
    bool onSmartComponentEscapeKeyPressed(SmartComponent*) override
    {
        Note("escape");
        return handleKeys;
    }
    bool onSmartComponentUpDownKeyPressed(SmartComponent*, bool up) override
    {
        Note(up ? "arrow up" : "arrow down");
        return handleKeys;
    }
    void onSmartComponentResized(SmartComponent*) override { Note("resized"); }
    void onSmartComponentMoved(SmartComponent*) override { Note("moved"); }
    bool onSmartComponentVisibilityChanging(SmartComponent*, bool visible) override
    {
        Note(std::string("changing ") + (visible ? "1" : "0"));
        return allowVisibility;
    }
    void onSmartComponentShowingChanged(SmartComponent*, bool showing) override
    {
        Note(std::string("showing ") + (showing ? "1" : "0"));
    }
    void onSmartComponentDeleted(SmartComponent* component) override
    {
        Note("deleted " + component->getName().toStdString());
    }

    bool allowVisibility = true;
    bool handleKeys = false;

private:
    void Note(const std::string& what) { mJournal.push_back(mListenerName + ":" + what); }
    Journal& mJournal;
};

class EventsWidget : public SmartComponent
{
public:
    explicit EventsWidget(const std::string& name) : SmartComponent(name) {}

    void MoveKeyboardFocusTo(SmartComponent& target) override { focusTarget = &target; }
    SmartComponent* focusTarget = nullptr;
};

class FakeLayersManager : public IAccessibilityLayersManager
{
public:
    SmartComponent* GetFirstOrLastComponent(bool first) override { return first ? firstComponent : nullptr; }
    std::string GetShortcutText(int keyCode, const juce::ModifierKeys& modifiers) override
    {
        return (modifiers.isCommandDown() ? "cmd+" : "") + std::to_string(keyCode);
    }
    SmartComponent* FindShortcutComponent(const std::string& shortcut) override
    {
        return shortcut == shortcutText ? shortcutTarget : nullptr;
    }

    SmartComponent* firstComponent = nullptr;
    std::string shortcutText;
    SmartComponent* shortcutTarget = nullptr;
};

class FakeLayer : public IAccessibilityLayer
{
public:
    SmartComponent* GetNextFocusableItem(bool forward) override { return forward ? next : previous; }
    IAccessibilityLayersManager* GetLayersManager() const override { return manager; }

    SmartComponent* next = nullptr;
    SmartComponent* previous = nullptr;
    IAccessibilityLayersManager* manager = nullptr;
};

// Connects the named built-in signal to the journal.
void Watch(SmartComponent& component, const std::string& name, Journal& journal)
{
    SignalInfo info;
    ASSERT_TRUE(component.GetSignal(name, info)) << name;
    switch (info.type)
    {
    case e_void_void:
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)
            ->connect([&journal, name] { journal.push_back(name); });
        break;
    case e_void_int:
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([&journal, name](int value)
                      { journal.push_back(name + "(" + std::to_string(value) + ")"); });
        break;
    case e_void_string:
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([&journal, name](const std::string& value)
                      { journal.push_back(name + "(" + value + ")"); });
        break;
    default:
        FAIL() << name;
    }
}

class SmartComponentEventsTest : public ::testing::Test
{
protected:
    juce::MouseEvent Event(SmartComponent& component, float x, float y)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, {}, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, &component, &component, juce::Time(), {x, y}, juce::Time(),
                                1, false);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SmartComponentEventsTest, ListenersHearInPointerOrderOnceEach)
{
    Journal journal;
    // Two listeners in one array: the first has the lower address.
    std::vector<std::unique_ptr<Recorder>> listeners;
    listeners.push_back(std::make_unique<Recorder>("low", journal));
    listeners.push_back(std::make_unique<Recorder>("high", journal));
    if (listeners[0].get() > listeners[1].get())
        std::swap(listeners[0], listeners[1]);
    listeners[0]->SetListenerName("low");
    listeners[1]->SetListenerName("high");

    EventsWidget widget("w");
    widget.AddListener(listeners[1].get());
    widget.AddListener(listeners[0].get());
    widget.AddListener(listeners[0].get());
    widget.setBounds(0, 0, 10, 10);
    EXPECT_EQ(journal, (Journal{"low:resized", "high:resized"}));

    // Removed on either side, the link goes on both.
    widget.RemoveListener(listeners[0].get());
    EXPECT_TRUE(listeners[0]->GetListenedComponents().empty());
    listeners[1].reset();
    EXPECT_TRUE(widget.GetListeners().empty());

    // A component that dies tells its listeners and leaves them.
    Recorder survivor("survivor", journal);
    journal.clear();
    {
        EventsWidget doomed("doomed");
        doomed.AddListener(&survivor);
    }
    EXPECT_EQ(journal, (Journal{"survivor:deleted doomed"}));
    EXPECT_TRUE(survivor.GetListenedComponents().empty());
}

TEST_F(SmartComponentEventsTest, MouseSignalsComeFirstAndDisabledComponentsKeepListenersOut)
{
    struct Case
    {
        bool enabled;
        bool reactWhenDisabled;
        bool clickOnMouseDown;
        Journal expected;
    };
    const Case cases[] = {
        {true, false, false,
         Journal{"MouseHover(1)", "l:enter", "MouseDown(w)", "MouseDownVoid", "MouseClick(1)", "l:down",
                 "l:drag", "ComponentDraggedY(6)", "MouseUpVoid", "MouseClick(0)", "l:click", "l:up",
                 "l:move", "MouseDoubleClickVoid", "l:double", "MouseHover(0)", "l:exit"}},
        {true, false, true,
         Journal{"MouseHover(1)", "l:enter", "MouseDown(w)", "MouseDownVoid", "MouseClick(1)", "l:click",
                 "l:down", "l:drag", "ComponentDraggedY(6)", "MouseUpVoid", "MouseClick(0)", "l:up", "l:move",
                 "MouseDoubleClickVoid", "l:double", "MouseHover(0)", "l:exit"}},
        // Signals still fire; down, up, click, move and drag do not reach
        // listeners; enter, exit and double click do.
        {false, false, false,
         Journal{"MouseHover(1)", "l:enter", "MouseDown(w)", "MouseDownVoid", "MouseClick(1)",
                 "ComponentDraggedY(6)", "MouseUpVoid", "MouseClick(0)", "MouseDoubleClickVoid", "l:double",
                 "MouseHover(0)", "l:exit"}},
        {false, true, false,
         Journal{"MouseHover(1)", "l:enter", "MouseDown(w)", "MouseDownVoid", "MouseClick(1)", "l:down",
                 "l:drag", "ComponentDraggedY(6)", "MouseUpVoid", "MouseClick(0)", "l:click", "l:up",
                 "l:move", "MouseDoubleClickVoid", "l:double", "MouseHover(0)", "l:exit"}},
    };
    for (const Case& c : cases)
    {
        Journal journal;
        Recorder listener("l", journal);
        EventsWidget widget("w");
        widget.setBounds(0, 0, 100, 20);
        widget.setEnabled(c.enabled);
        widget.SetReactToMouseWhenDisabled(c.reactWhenDisabled);
        widget.SetClickOnMouseDown(c.clickOnMouseDown);
        for (const char* name : {"MouseHover", "MouseDown", "MouseDownVoid", "MouseClick",
                                 "ComponentDraggedY", "MouseUpVoid", "MouseDoubleClickVoid"})
            Watch(widget, name, journal);
        widget.AddListener(&listener);
        journal.clear();

        Brenvik::testing::LogCapture log({"gui_event"});
        const juce::MouseEvent e = Event(widget, 5.0f, 6.0f);
        widget.mouseEnter(e);
        widget.mouseDown(e);
        widget.mouseDrag(e);
        widget.mouseUp(e);
        widget.mouseMove(e);
        widget.mouseDoubleClick(e);
        widget.mouseExit(e);
        EXPECT_EQ(journal, c.expected) << c.enabled << c.reactWhenDisabled << c.clickOnMouseDown;
        // Every event is logged, gate or not.
        EXPECT_EQ(log.Matching("on component w").size(), 7u);
        EXPECT_EQ(log.Matching("Double Click Component w (x:5,y:6)(w:100,h:20) on component w").size(), 1u);
    }
}

TEST_F(SmartComponentEventsTest, MouseEventsAreDescribedWithTheirParent)
{
    EventsWidget parent("panel");
    parent.setBounds(0, 0, 300, 200);
    EventsWidget child("knob");
    child.setBounds(10, 10, 100, 20);
    EXPECT_EQ(child.DescribeMouseEvent(5, 6), "Component knob (x:5,y:6)(w:100,h:20)");
    parent.addAndMakeVisible(child);
    EXPECT_EQ(child.DescribeMouseEvent(5, 6),
              "Component knob (x:5,y:6)(w:100,h:20) Parent panel (w:300,h:200)");
}

TEST_F(SmartComponentEventsTest, VisibilityVetoStillAnnouncesTheRequestedState)
{
    Journal journal;
    Recorder yes("yes", journal);
    Recorder no("no", journal);
    no.allowVisibility = false;
    EventsWidget widget("w");
    EventsWidget* child = new EventsWidget("child");
    widget.addAndMakeVisible(child);
    widget.RegisterChild(child);
    for (const char* name : {"VisibilityChanged", "IsVisible", "IsNotVisible", "SwitchToVisible",
                             "SwitchToNotVisible", "IsShown"})
        Watch(widget, name, journal);
    widget.setVisible(true);
    widget.AddListener(&yes);
    widget.AddListener(&no);
    journal.clear();

    widget.setVisible(false);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_FALSE(widget.GetRequestedVisible());
    // Both listeners are asked, in pointer order.
    Journal asked{"yes:changing 0", "no:changing 0"};
    if (&no < &yes)
        std::swap(asked[0], asked[1]);
    Journal expected = asked;
    expected.insert(expected.end(), {"VisibilityChanged(0)", "IsNotVisible", "SwitchToNotVisible"});
    EXPECT_EQ(journal, expected);

    // Allowed: the showing state is passed down, then IsShown.
    widget.RemoveListener(&no);
    journal.clear();
    widget.setVisible(false);
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(journal, (Journal{"yes:changing 0", "yes:showing 0", "IsShown(0)", "VisibilityChanged(0)",
                                "IsNotVisible", "SwitchToNotVisible"}));

    // Opening twice: SwitchToVisible only the first time.
    journal.clear();
    widget.setVisible(true);
    widget.setVisible(true);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "SwitchToVisible"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "IsVisible"), 2);
}

TEST_F(SmartComponentEventsTest, EnablementAndMoves)
{
    Journal journal;
    Recorder listener("l", journal);
    EventsWidget parent("parent");
    EventsWidget child("child");
    parent.addAndMakeVisible(child);
    Watch(child, "EnablementChanged", journal);
    child.AddListener(&listener);
    parent.setEnabled(false);
    parent.setEnabled(true);
    child.setTopLeftPosition(3, 4);
    EXPECT_EQ(journal, (Journal{"EnablementChanged(0)", "EnablementChanged(1)", "l:moved"}));
}

TEST_F(SmartComponentEventsTest, KeysClickNotifyOrMoveTheFocus)
{
    Journal journal;
    Recorder listener("l", journal);
    EventsWidget widget("w");
    widget.AddListener(&listener);
    Watch(widget, "MouseClick", journal);

    // Return clicks.
    EXPECT_TRUE(widget.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(journal, (Journal{"MouseClick(1)", "l:down", "MouseClick(0)", "l:click", "l:up"}));
    journal.clear();
    widget.SetClickOnReturnKey(false);
    EXPECT_FALSE(widget.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(journal, (Journal{"l:return"}));

    // Arrows and Escape are used when a listener says so.
    journal.clear();
    EXPECT_FALSE(widget.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    listener.handleKeys = true;
    EXPECT_TRUE(widget.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(widget.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(widget.keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(journal, (Journal{"l:arrow up", "l:arrow down", "l:escape"}));

    // Tab walks the layer; at its end the manager's first component.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "Tab needs a showing component, in a window on an X display";
    EventsWidget first("first");
    EventsWidget next("next");
    EventsWidget shortcut("shortcut");
    FakeLayersManager manager;
    FakeLayer layer;
    layer.next = &next;
    widget.SetAccessibilityLayer(&layer);
    // Only a showing component that wants the keyboard takes the focus.
    SmartComponent window("window");
    window.setBounds(0, 0, 50, 50);
    window.addAndMakeVisible(next);
    next.setBounds(0, 0, 10, 10);
    next.setWantsKeyboardFocus(true);
    WrapperLib::InstallX11ErrorHandler();
    window.addToDesktop(0);
    window.setVisible(true);
    EXPECT_TRUE(widget.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_EQ(widget.focusTarget, &next);
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_FALSE(widget.keyPressed(shiftTab)) << "nothing before, no manager";
    layer.manager = &manager;
    manager.firstComponent = &first;
    EXPECT_TRUE(widget.keyPressed(shiftTab));
    EXPECT_EQ(widget.focusTarget, &first);

    // Shortcuts of the manager move the focus too.
    manager.shortcutText = "cmd+" + std::to_string('k');
    manager.shortcutTarget = &shortcut;
    EXPECT_TRUE(widget.keyPressed(juce::KeyPress('k', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(widget.focusTarget, &shortcut);
}

// A click that closes the widget: nothing runs on it afterwards.
class Closer : public ISmartComponentListener
{
public:
    explicit Closer(std::unique_ptr<EventsWidget>& owned) : mOwned(owned) {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { mOwned.reset(); }

private:
    std::unique_ptr<EventsWidget>& mOwned;
};

TEST_F(SmartComponentEventsTest, AWidgetClosedByItsListenerIsLeftAlone)
{
    Journal journal;
    auto widget = std::make_unique<EventsWidget>("w");
    Closer closer(widget);
    Recorder other("other", journal);
    widget->AddListener(&closer);
    widget->AddListener(&other);
    Watch(*widget, "MouseClick", journal);
    const juce::MouseEvent e = Event(*widget, 1.0f, 1.0f);
    widget->mouseUp(e);
    EXPECT_EQ(widget, nullptr);
    // The other listener hears of the click only if it comes first; then
    // only of the deletion.
    for (const std::string& line : journal)
        EXPECT_TRUE(line == "MouseClick(0)" || line == "other:click" || line == "other:deleted w") << line;
    EXPECT_EQ(journal.back(), "other:deleted w");
    EXPECT_TRUE(other.GetListenedComponents().empty());
}

// Exceptions from slots and listeners stay out of the toolkit.
TEST_F(SmartComponentEventsTest, AThrowingSlotIsLogged)
{
    EventsWidget widget("w");
    SignalInfo info;
    ASSERT_TRUE(widget.GetSignal("MouseDownVoid", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)
        ->connect([] { throw std::runtime_error("bad"); });
    Brenvik::testing::LogCapture log({"gui"});
    EXPECT_NO_THROW(widget.mouseDown(Event(widget, 0.0f, 0.0f)));
    EXPECT_EQ(log.Matching("[mouseDown] bad").size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
