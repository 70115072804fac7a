#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"

namespace Brenvik::WrapperLib
{

class MidiControllerBrowser;
class OutputHWManager;

// A full screen of a controller display: the screen file asks it to
// recompute and send its content through three slots.
class SysexScreen : public SysexComponent
{
public:
    // Throws CException when the manager has no controller browser yet.
    SysexScreen(const std::string& name, const OutputHWManager& hw);

    // Recomputes what the screen shows; with display, also sends it.
    virtual void UpdateScreenContent(bool display) = 0;

    MidiControllerBrowser* const browser;
};

// A hardware button with an on/off state: it toggles (or pulses, when
// monostable) on the release of its button and reports 500 ms long presses.
// It draws nothing itself, and displaying it stops below it.
class SysexButton : public SysexComponent
{
public:
    static constexpr int kLongPressTimer = 1;
    static constexpr int kLongPressMs = 500;

    SysexButton(std::string_view name, std::optional<uint64_t> buttonIndex);
    ~SysexButton() override;

    void timerCallback(int timerId) override;
    // Button events of its own index only.
    bool HandleEvent(const ControllerEvent& event) override;

    // Nothing when the state does not change; signals only with notify.
    virtual void SetToggle(bool on, bool notify);
    // "index", "text-active", "color-active", "monostable" and
    // "action-on-long-press"; read before the common attributes.
    virtual void SetAttributes(const XmlNode& node, SysexShared& shared);
    virtual void OnLongPress();

    std::optional<uint64_t> index;
    std::string textActive;
    // ARGB.
    std::optional<uint32_t> colourActive;
    bool toggled = false;
    bool monostable = false;
    bool longPressFired = false;
    bool actionOnLongPress = false;

    boost::signals2::signal<void()> toggleOn;
    boost::signals2::signal<void()> toggleOff;
    boost::signals2::signal<void(int)> toggleStatus;
    boost::signals2::signal<void(int)> buttonPressed;
    boost::signals2::signal<void()> buttonLongPressed;
};

} // namespace Brenvik::WrapperLib
