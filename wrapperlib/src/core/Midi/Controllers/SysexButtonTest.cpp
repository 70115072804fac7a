/*
 * Feeds button events, slot calls and XML attributes to a SysexButton that stands alone, without a
 * screen tree or MIDI port. RecordedButton writes its signals and draws into one log, so a test
 * can compare their exact order through Take. Timers are stopped or fired by hand instead of
 * waited for, which keeps the short press, long press and redraw cases independent of real time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <juce_events/juce_events.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLParse.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"

namespace Brenvik::WrapperLib
{
namespace
{

// A button that records its signals and displays in order.
class RecordedButton : public SysexButton
{
public:
    // The default index equals the default number in Press, so a plain Press addresses this
    // button; other numbers or no index test the mismatch.
    explicit RecordedButton(std::optional<uint64_t> buttonIndex = 3) : SysexButton("Button", buttonIndex)
    {
        active = true;
        // The handlers capture this, so the button must stay where it was constructed for as long
        // as it emits.
        toggleOn.connect([this] { log.push_back("On"); });
        toggleOff.connect([this] { log.push_back("Off"); });
        toggleStatus.connect([this](int on) { log.push_back("Status " + std::to_string(on)); });
        buttonPressed.connect([this](int down) { log.push_back("Pressed " + std::to_string(down)); });
        buttonLongPressed.connect([this] { log.push_back("Long"); });
    }
    void DisplayImpl() override { log.push_back("draw"); }
    // Every draw at once: the refresh period is not what these tests look at.
    bool Press(bool down, int32_t number = 3)
    {
        // A draw requested while this timer runs is held back as pending. Stopping it lets the
        // first draw of an event through, though a second draw within the same event still has to
        // wait.
        stopTimer(kRefreshTimer);
        ControllerEvent event;
        event.kind = ControllerEvent::kButton;
        event.number = number;
        event.pressed = down;
        return HandleEvent(event);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;
};

// Sig must be the exact type stored for the slot, since any_cast does not convert between function
// types and throws on a mismatch.
template <typename Sig> std::function<Sig> ButtonSlot(SysexComponent& component, const std::string& name)
{
    JuceBrenvikLib::SignalInfo info;
    EXPECT_TRUE(component.GetSlot(name, info)) << name;
    return boost::any_cast<std::function<Sig>>(info.object);
}

class SysexButtonTest : public ::testing::Test
{
protected:
    // Sets up JUCE's message manager, which its timers need. As a fixture member it outlives the
    // buttons that are local to a test body.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SysexButtonTest, ReleasesToggleOrPulseAndOtherButtonsAreIgnored)
{
    RecordedButton button;
    EXPECT_FALSE(button.ShouldDisplayChildren());
    EXPECT_TRUE(button.Press(true));
    EXPECT_TRUE(button.isTimerRunning(SysexButton::kLongPressTimer));
    EXPECT_TRUE(button.Press(false));
    EXPECT_FALSE(button.isTimerRunning(SysexButton::kLongPressTimer)) << "a short press stops the timer";
    // The toggle happens on release, not on press, and its signals and draw come before "Pressed
    // 0".
    EXPECT_EQ(button.Take(), (std::vector<std::string>{"Pressed 1", "Status 1", "On", "draw", "Pressed 0"}));
    EXPECT_TRUE(button.toggled);

    button.monostable = true;
    // The button is still on from the first press, so this release merely switches it off; the
    // on-and-off pulse is seen only when it starts from off.
    button.Press(true);
    button.Press(false);
    EXPECT_EQ(button.Take(), (std::vector<std::string>{"Pressed 1", "Status 0", "Off", "draw", "Pressed 0"}));
    // A release with no press before it still pulses, which is why the expected log has no
    // "Pressed 1".
    button.Press(false);
    // The second draw of the pulse waits for the refresh period.
    EXPECT_EQ(button.Take(),
              (std::vector<std::string>{"Status 1", "On", "draw", "Status 0", "Off", "Pressed 0"}));
    EXPECT_TRUE(button.refreshPending);

    // Carries the matching number 3 but another kind, so the button must check the kind as well as
    // the number.
    ControllerEvent back;
    back.kind = ControllerEvent::kBackButton;
    back.number = 3;
    EXPECT_FALSE(button.HandleEvent(back));
    EXPECT_FALSE(button.Press(true, 4));
    // The index is unsigned and the event number signed, so a negative number must be refused and
    // not match after conversion. Likewise a missing index must not count as 0.
    EXPECT_FALSE(button.Press(true, -1));
    RecordedButton unnumbered(std::nullopt);
    EXPECT_FALSE(unnumbered.Press(true, 0));
    EXPECT_TRUE(unnumbered.Take().empty());

    // "Press" works without an index: (0, 1) on an off button does nothing,
    // (5, 0) switches it on silently.
    const auto press = ButtonSlot<void(int, int)>(unnumbered, "Press");
    press(0, 1);
    EXPECT_TRUE(unnumbered.Take().empty());
    press(5, 0);
    EXPECT_TRUE(unnumbered.toggled);
    EXPECT_EQ(unnumbered.Take(), std::vector<std::string>{"draw"});
    // With the refresh timer stopped, an unwanted draw would show up at once instead of being held
    // back, so the empty log is real proof.
    unnumbered.stopTimer(SysexComponent::kRefreshTimer);
    unnumbered.SetToggle(true, true);
    EXPECT_TRUE(unnumbered.Take().empty()) << "the same state again";
}

TEST_F(SysexButtonTest, ALongPressIsReportedWhileHeldAndMayKeepTheReleaseFromToggling)
{
    for (const bool actionOnLongPress : {false, true})
    {
        RecordedButton button;
        button.actionOnLongPress = actionOnLongPress;
        button.Press(true);
        ASSERT_TRUE(button.isTimerRunning(SysexButton::kLongPressTimer));
        // Fires the long press by hand; the callback also stops its timer, so holding on reports
        // it once.
        button.timerCallback(SysexButton::kLongPressTimer);
        EXPECT_FALSE(button.isTimerRunning(SysexButton::kLongPressTimer));
        EXPECT_TRUE(button.longPressFired);
        button.Press(false);
        EXPECT_FALSE(button.longPressFired);
        const std::vector<std::string> expected =
            actionOnLongPress
                ? std::vector<std::string>{"Pressed 1", "Long", "Pressed 0"}
                : std::vector<std::string>{"Pressed 1", "Long", "Status 1", "On", "draw", "Pressed 0"};
        EXPECT_EQ(button.Take(), expected) << actionOnLongPress;
        // The next short press toggles again.
        button.Press(true);
        button.Press(false);
        // Without the flag the long press already switched the button on, so the short press
        // switches it off: false. With the flag the long press left it off, so the short press
        // switches it on: true.
        EXPECT_EQ(button.toggled, actionOnLongPress);
    }
}

TEST_F(SysexButtonTest, AttributesAndActiveSlots)
{
    SysexShared shared;
    // Lets the attribute value "ON" be evaluated as a number, just as the index "2 + 5" is
    // evaluated to 7.
    shared.mNumericConstants["ON"] = 1.0;
    std::string text =
        R"(<drv3_button index="2 + 5" text-active="Active" color-active="#FF102030" monostable="ON"/><drv3_button color="#FF000000" action-on-long-press="true"/><drv3_button monostable="maybe"/>)";
    XmlDocument document;
    ParseXmlText(document, text, false, "buttons");
    const XmlNode* first = document.first_node();
    RecordedButton button(std::nullopt);
    button.SetAttributes(*first, shared);
    EXPECT_EQ(button.index, std::optional<uint64_t>(7));
    EXPECT_EQ(button.textActive, "Active");
    EXPECT_EQ(button.colourActive, std::optional<uint32_t>(0xFF102030u));
    EXPECT_TRUE(button.monostable);
    EXPECT_FALSE(button.actionOnLongPress);

    // Absent attributes keep the index and flags; "color" is no active colour.
    RecordedButton second(9);
    second.SetAttributes(*first->next_sibling(), shared);
    EXPECT_EQ(second.index, std::optional<uint64_t>(9));
    EXPECT_TRUE(second.textActive.empty());
    EXPECT_FALSE(second.colourActive.has_value());
    EXPECT_TRUE(second.actionOnLongPress);
    EXPECT_THROW(second.SetAttributes(*first->next_sibling()->next_sibling(), shared), CException);

    ButtonSlot<void(const std::string&)>(button, "SetColorActive")("");
    EXPECT_FALSE(button.colourActive.has_value());
    EXPECT_THROW(ButtonSlot<void(const std::string&)>(button, "SetColorActive")("#zz"), CException);
    EXPECT_TRUE(button.Take().empty()) << "the active colour draws nothing";
    // The button is off, yet changing its active text still requests a draw, unlike the active
    // colour above.
    ButtonSlot<void(const std::string&)>(button, "SetTextActive")("On air");
    EXPECT_EQ(button.textActive, "On air");
    EXPECT_EQ(button.Take(), std::vector<std::string>{"draw"});
}

} // namespace
} // namespace Brenvik::WrapperLib
