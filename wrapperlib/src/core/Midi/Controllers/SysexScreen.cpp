/*
 * Lets a screen file drive controller screens and hardware buttons by slot name, and turns raw
 * button events into toggle, press and long-press signals. A screen offers slots that lead to
 * Display or to its virtual content update. For a button, HandleEvent takes presses and releases,
 * runs the long-press timer and hands state changes to SetToggle, which the Press slot calls too.
 * timerCallback and HandleEvent share longPressFired: it is set when the hold time runs out, then
 * read and cleared by the button's next event.
 */
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"

#include <exception>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"

namespace Brenvik::WrapperLib
{

using JuceBrenvikLib::e_void_int;
using JuceBrenvikLib::e_void_int_int;
using JuceBrenvikLib::e_void_string;
using JuceBrenvikLib::e_void_void;

namespace
{

// Runs in the initializer list of SysexScreen, so a missing browser ends construction there, and a
// finished screen holds a non-null pointer.
MidiControllerBrowser* RequireBrowser(const OutputHWManager& hw)
{
    MidiControllerBrowser* browser = hw.GetControllerBrowser();
    if (browser == nullptr)
        BRENVIK_THROW("[SYXML] Controller browser not initialized ");
    return browser;
}

} // namespace

SysexScreen::SysexScreen(const std::string& screenName, const OutputHWManager& hw)
    : SysexComponent(screenName), browser(RequireBrowser(hw))
{
    RegisterSlot<void()>("DisplayScreen", e_void_void, [this] { Display(true); });
    // The lambda reaches the derived class's version when the slot is called. UpdateScreenContent
    // is pure virtual here, so the constructor itself must not call it.
    RegisterSlot<void()>("UpdateScreenContent", e_void_void, [this] { UpdateScreenContent(false); });
    RegisterSlot<void()>("UpdateScreenContentAndDisplay", e_void_void, [this] { UpdateScreenContent(true); });
}

SysexButton::SysexButton(std::string_view buttonName, std::optional<uint64_t> buttonIndex)
    : SysexComponent(buttonName), index(buttonIndex)
{
    displayChildren = false;
    RegisterSignal("ToggleOn", e_void_void, &toggleOn);
    RegisterSignal("ToggleOff", e_void_void, &toggleOff);
    RegisterSignal("ToggleStatus", e_void_int, &toggleStatus);
    RegisterSignal("ButtonPressed", e_void_int, &buttonPressed);
    RegisterSignal("ButtonLongPressed", e_void_void, &buttonLongPressed);
    // Values above 0 count as true: (1, 0) switches on silently, (0, 1) switches off and notifies.
    RegisterSlot<void(int, int)>("Press", e_void_int_int,
                                 [this](int on, int notify) { SetToggle(on > 0, notify > 0); });
    RegisterSlot<void(const std::string&)>("SetTextActive", e_void_string,
                                           [this](const std::string& value)
                                           {
                                               textActive = value;
                                               Display(true);
                                           });
    RegisterSlot<void(const std::string&)>(
        "SetColorActive", e_void_string,
        [this](const std::string& value)
        {
            if (value.empty())
                colourActive.reset();
            else
                colourActive = JuceBrenvikLib::AColour::GetColourFromHex(value).getARGB();
        });
}

SysexButton::~SysexButton()
{
    // Stopped before anything is torn down, so that a pending long press cannot fire on a
    // half-destroyed button.
    stopTimer(kLongPressTimer);
    toggleOn.disconnect_all_slots();
    toggleOff.disconnect_all_slots();
    toggleStatus.disconnect_all_slots();
    buttonPressed.disconnect_all_slots();
    buttonLongPressed.disconnect_all_slots();
}

void SysexButton::timerCallback(int timerId)
{
    if (timerId != kLongPressTimer)
    {
        SysexComponent::timerCallback(timerId);
        return;
    }
    // A timer left running would fire again after the next interval; stopping it gives one report
    // for each hold.
    stopTimer(kLongPressTimer);
    // Nothing may escape into the toolkit's timer loop.
    try
    {
        // Called before the signal, so that listeners already find longPressFired set. If it
        // throws, the signal is not sent.
        OnLongPress();
        buttonLongPressed();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("controllers", kLogError, name, ": long press failed: ", error.what());
    }
}

bool SysexButton::HandleEvent(const ControllerEvent& event)
{
    // Negative numbers are refused before the cast: -1 would turn into 18446744073709551615, a
    // value index may hold. A button without an index takes no events.
    if (event.kind != ControllerEvent::kButton || !index || event.number < 0 ||
        static_cast<uint64_t>(event.number) != *index)
        return false;
    // Must be read before longPressFired is cleared below. With action-on-long-press, a hold of
    // over 500 ms gives buttonPressed(1), the long press and buttonPressed(0), but no toggle;
    // without it the release toggles as well.
    const bool heldBack = longPressFired && actionOnLongPress;
    if (!event.pressed && !heldBack)
    {
        if (monostable)
        {
            // SetToggle ignores a state that does not change, so the pulse needs both calls:
            // starting from off, toggleStatus sends 1, then 0, and the button ends up off.
            SetToggle(true, true);
            SetToggle(false, true);
        }
        else
        {
            SetToggle(!toggled, true);
        }
    }
    buttonPressed(event.pressed ? 1 : 0);
    longPressFired = false;
    if (event.pressed)
        startTimer(kLongPressTimer, kLongPressMs);
    else if (isTimerRunning(kLongPressTimer))
        stopTimer(kLongPressTimer);
    return true;
}

void SysexButton::SetToggle(bool on, bool notify)
{
    if (toggled == on)
        return;
    // Stored before the signals go out, so a slot that calls SetToggle with the same state returns
    // at once, and one that reverses the state, as a tab group may, starts from the new value.
    // Display comes last and therefore draws the state that results.
    toggled = on;
    if (notify)
    {
        toggleStatus(on ? 1 : 0);
        if (on)
            toggleOn();
        else
            toggleOff();
    }
    BRENVIK_LOG("controllers", kLogInfo, "SysexButton ", name, on ? " on" : " off");
    Display(true);
}

void SysexButton::SetAttributes(const XmlNode& node, SysexShared& shared)
{
    // An empty result leaves the index given to the constructor in place.
    if (const std::optional<uint64_t> read = XMLUtils::GetAttributeWithMax<uint64_t>(
            "index", &node, nullptr, shared.mNumericConstants, UINT64_MAX))
        index = read;
    textActive = XMLUtils::GetAttributeWithConstants(shared, "text-active", "", &node, nullptr, text);
    const XmlAttribute* activeColour = XMLUtils::GetAttribute("color-active", &node, nullptr);
    if (activeColour != nullptr)
        colourActive = JuceBrenvikLib::AColour::GetColourFromAttribute(activeColour, shared).getARGB();
    else
        colourActive = colour;
    // A flag is written only when its attribute is present; otherwise it keeps the value it has.
    for (const auto& [attribute, flag] : {std::pair<const char*, bool*>{"monostable", &monostable},
                                          {"action-on-long-press", &actionOnLongPress}})
    {
        if (const XmlAttribute* value = XMLUtils::GetAttribute(attribute, &node, nullptr))
            *flag = XMLUtils::StringToBoolWithConstants(ValueOf(value), attribute, NameOf(&node),
                                                        shared.mNumericConstants);
    }
}

// Hook called by timerCallback. If an override leaves longPressFired unset, the following release
// toggles even with action-on-long-press.
void SysexButton::OnLongPress()
{
    longPressFired = true;
}

} // namespace Brenvik::WrapperLib
