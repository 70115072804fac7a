/*
 * Keeps the text, colours and icons of a two-line display in plain fields and turns them into a
 * single DRV3 message when the screen is drawn. XML attributes fill the fields first; slots,
 * browser signals and controller events change them later and then ask for a redraw through
 * Display or UpdateScreenContent. DisplayImpl is where the message format is chosen, from the
 * icons and valueScreen. The browsing screen derives its fields from the displayed preset each
 * time it refreshes, while the parameter screen checks indexes and leaves the storage of controls
 * and values to its subclasses.
 */
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3Screen2L.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

using JuceBrenvikLib::e_void_int;
using JuceBrenvikLib::e_void_int_int;
using JuceBrenvikLib::e_void_string_int;
using JuceBrenvikLib::e_void_string_int_int;

namespace
{

// A missing text attribute gives an empty line, and text with line breaks is cut to its first
// line.
void ReadLine(const XmlNode& node, SysexShared& shared, const char* textName, const char* colourName,
              DRV3Line& line)
{
    line.text =
        DRV3Screen2L::FirstLine(XMLUtils::GetAttributeWithConstants(shared, textName, "", &node, nullptr));
    const XmlAttribute* colour = XMLUtils::GetAttribute(colourName, &node, nullptr);
    // Presence is kept apart from the value because an absent colour is stored as 0, which is also
    // a possible ARGB value.
    line.hasColour = colour != nullptr;
    line.colour =
        colour != nullptr ? JuceBrenvikLib::AColour::GetColourFromAttribute(colour, shared).getARGB() : 0;
}

} // namespace

DRV3Screen2L::DRV3Screen2L(const std::string& screenName, OutputHWManager& hw)
    : SysexScreen(screenName, hw), hardware(hw)
{
    // The function type and the e_void_ tag describe the same argument list, so they have to
    // change together.
    RegisterSlot<void(const std::string&, int)>("SetLineText", e_void_string_int,
                                                [this](const std::string& value, int line)
                                                { SetLineText(value, line); });
    RegisterSlot<void(int)>("DisplaySplitShortcut", e_void_int,
                            [this](int pressed) { DisplaySplitShortcut(pressed); });
}

std::optional<uint16_t> DRV3Screen2L::IconByName(std::string_view iconName)
{
    if (iconName == "settings")
        return 66;
    if (iconName == "delete")
        return 70;
    if (iconName == "edit")
        return 77;
    // An unknown or absent name yields no icon rather than an error, so DisplayImpl falls back to
    // a format with fewer icons.
    return std::nullopt;
}

void DRV3Screen2L::ReadTwoLineAttributes(const XmlNode& node, SysexShared& shared)
{
    ReadLine(node, shared, "text-l1", "color-l1", line1);
    ReadLine(node, shared, "text-l2", "color-l2", line2);
    leftIcon = IconByName(XMLUtils::GetAttributeWithConstants(shared, "icon-left", "", &node, nullptr));
    rightIcon = IconByName(XMLUtils::GetAttributeWithConstants(shared, "icon-right", "", &node, nullptr));
}

void DRV3Screen2L::timerCallback(int timerId)
{
    // Other ids belong to the base class, whose own timers would go unserved if they ended here.
    if (timerId != kSplitHintTimer)
        return SysexComponent::timerCallback(timerId);
    // The timer repeats until stopped. Stopping it before the refresh makes it fire once per
    // release, even if the refresh throws.
    stopTimer(kSplitHintTimer);
    // Nothing may escape into the toolkit's timer loop.
    try
    {
        // splitShortcut was already cleared on release, so a subclass that recomputes its lines
        // now replaces the hint.
        UpdateScreenContent(true);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("controllers", kLogError, name, ": split hint refresh failed: ", error.what());
    }
}

void DRV3Screen2L::DisplayImpl()
{
    // The left icon decides: both icons give the two-icon message, the left one alone the
    // single-icon message, and a right one alone is ignored. valueScreen counts only when there is
    // no left icon. The two-icon message takes one byte per icon, hence the masks, whereas the
    // single-icon message gets the full 16-bit number.
    if (leftIcon && rightIcon)
        SendToParent(DRV3::TwoIconScreenMsg(line1, line2, static_cast<uint8_t>(*leftIcon & 0xFFu),
                                            static_cast<uint8_t>(*rightIcon & 0xFFu),
                                            static_cast<uint8_t>(selectedIcon)));
    else if (leftIcon)
        SendToParent(DRV3::IconScreenMsg(line1, line2, *leftIcon));
    else if (valueScreen)
        SendToParent(DRV3::ValueScreenMsg(line1, line2));
    else
        SendToParent(DRV3::TwoLineMsg(line1, line2));
}

void DRV3Screen2L::SetLineText(const std::string& value, int line)
{
    // The index wraps at 256: 256 becomes 0 and writes the first line, while -1 becomes 255 and is
    // logged.
    const auto index = static_cast<uint8_t>(line);
    if (index == 0)
        line1.text = FirstLine(value);
    else if (index == 1)
        line2.text = FirstLine(value);
    else
        BRENVIK_LOG("controllers", kLogError,
                    "Cannot change line text at index=", static_cast<uint32_t>(index), " on DRV3Screen2L ",
                    name);
    Display(true);
}

void DRV3Screen2L::DisplaySplitShortcut(int pressed)
{
    // A press within the delay must cancel the pending refresh, and a repeated release must not
    // wait for it.
    if (isTimerRunning(kSplitHintTimer))
        stopTimer(kSplitHintTimer);
    // The previous state is read before it is overwritten, because only a release that follows a
    // press is delayed. Press, release, release gives: hint drawn, timer started, then timer
    // stopped and content refreshed at once.
    const bool wasHeld = splitShortcut;
    splitShortcut = pressed > 0;
    if (pressed <= 0 && wasHeld)
        startTimer(kSplitHintTimer, kSplitHintMs);
    else
        UpdateScreenContent(true);
}

DRV3BrowsePresetsScreen::DRV3BrowsePresetsScreen(const std::string& screenName, OutputHWManager& hw)
    : DRV3Screen2L(screenName, hw)
{
    RegisterSlot<void(int)>("SetSelectedIcon", e_void_int,
                            [this](int icon)
                            {
                                // Values outside 0 to 2 select 0 instead of keeping the former
                                // choice, so 3 after 2 gives 0.
                                selectedIcon = icon >= 0 && icon <= 2 ? static_cast<uint16_t>(icon) : 0;
                                Display(false);
                            });
    // The handlers capture this. The scoped connections are members, so they disconnect when the
    // screen is destroyed, before its base part goes.
    mPresetChanged = browser->presetChanged.connect(
        [this]
        {
            RefreshContent();
            Display(false);
        });
    // An edit can only add the asterisk to the name, so the icons and the second line are left as
    // they are.
    mPresetModified = browser->presetModified.connect(
        [this]
        {
            RefreshPresetName();
            Display(false);
        });
}

DRV3BrowsePresetsScreen::~DRV3BrowsePresetsScreen() = default;

void DRV3BrowsePresetsScreen::ReadTwoLineAttributes(const XmlNode& node, SysexShared& shared)
{
    DRV3Screen2L::ReadTwoLineAttributes(node, shared);
    const XmlAttribute* hotswap = XMLUtils::GetAttribute("is-hotswap-slot", &node, nullptr);
    // Without the attribute the screen is an ordinary browsing screen; the null test must come
    // first because the value is read from the attribute.
    hotswapSlot =
        hotswap != nullptr && XMLUtils::StringToBoolWithConstants(ValueOf(hotswap), "is-hotswap-slot",
                                                                  NameOf(&node), shared.mNumericConstants);
}

bool DRV3BrowsePresetsScreen::HandleEvent(const ControllerEvent& event)
{
    if (browser == nullptr)
        return false;
    if (event.kind == ControllerEvent::kEncoderTurn)
    {
        hardware.StepBrowsedPreset(event.number, false);
        return true;
    }
    if (event.kind != ControllerEvent::kEncoderClick)
        return false;
    // The push is taken without acting, so one click confirms once, on release.
    if (event.pressed)
        return true;
    // A part's slot validates the browsed preset at once; otherwise it loads
    // once the cursor rests.
    if (hotswapSlot)
        hardware.LoadBrowsedPreset(false);
    else
        hardware.StepBrowsedPreset(0, true);
    return true;
}

void DRV3BrowsePresetsScreen::UpdateScreenContent(bool display)
{
    if (browser == nullptr)
        return;
    RefreshContent();
    if (display)
        Display(false);
}

void DRV3BrowsePresetsScreen::RefreshPresetName()
{
    const std::string& shown = hardware.GetDisplayedPreset().id.name;
    // This is a copy, so the asterisk added below never reaches the preset's own name.
    std::string presetName = shown.empty() ? "Browse to load" : shown;
    // The modified state belongs to the loaded preset. While another one is merely browsed, its
    // name must not carry the mark.
    if (!hardware.IsBrowsedPresetNotLoaded() && hardware.IsPresetModified())
        presetName += "*";
    line1.text = FirstLine(presetName);
}

void DRV3BrowsePresetsScreen::RefreshContent()
{
    RefreshPresetName();
    const auto [first, second] = GetDisplayedInstruments();
    // A negative instrument would turn into a huge size_t, so it is clamped to 0 first.
    leftIcon = DRV3::InstrumentIcon(static_cast<size_t>(std::max(first, 0)));
    rightIcon = DRV3::InstrumentIcon(static_cast<size_t>(std::max(second, 0)));
    // Repeating the left icon makes DisplayImpl choose the two-icon message for a slot. If the
    // left one is empty too, both stay empty.
    if (hotswapSlot && !rightIcon)
        rightIcon = leftIcon;
    // A slot keeps the second line declared in the XML and never shows the split hint.
    if (hotswapSlot)
        return;
    if (splitShortcut)
    {
        line2.text = "PRESS A KEY TO SET SPLIT POINT";
        return;
    }
    const JuceBrenvikLib::PresetDataId& id = hardware.GetDisplayedPreset().id;
    // The subtype wins when there is one: "Pad" with "Warm" shows "Warm", "Keys" without a subtype
    // shows "Keys".
    line2.text = FirstLine(id.subtype.empty() ? id.type : id.subtype);
}

std::pair<int32_t, int32_t> DRV3BrowsePresetsScreen::GetDisplayedInstruments() const
{
    return browser->GetDisplayedInstruments();
}

DRV3ParamControlScreen::DRV3ParamControlScreen(const std::string& screenName, OutputHWManager& hw)
    : DRV3Screen2L(screenName, hw)
{
    RegisterSlot<void(int)>("SetActiveControl", e_void_int,
                            [this](int control) { SetActiveControl(control); });
    RegisterSlot<void(int, int)>("SetControlActiveParam", e_void_int_int,
                                 [this](int control, int param) { SetControlActiveParam(control, param); });
    RegisterSlot<void(const std::string&, int, int)>("SetParamValue", e_void_string_int_int,
                                                     [this](const std::string& value, int control, int param)
                                                     { SetParamValue(value, control, param); });
}

void DRV3ParamControlScreen::OnBuildComplete(SysexShared& shared)
{
    DRV3Screen2L::OnBuildComplete(shared);
    // Only the colours are kept and the text is left empty, so the line attributes must have been
    // read before this runs.
    defaultLine1 = {{}, line1.colour, line1.hasColour};
    defaultLine2 = {{}, line2.colour, line2.hasColour};
}

bool DRV3ParamControlScreen::HandleEvent(const ControllerEvent& event)
{
    const int32_t active = GetActiveControl();
    // A negative control means none is active; testing it first keeps it from being converted to
    // an index. With an active parameter the encoder event falls through and is reported as
    // unhandled.
    if (active >= 0 && HasNoActiveParam(static_cast<size_t>(active)) &&
        (event.kind == ControllerEvent::kEncoderTurn || event.kind == ControllerEvent::kEncoderClick))
        return true;
    if (event.kind == ControllerEvent::kBackButton && event.pressed && backReturns)
    {
        if (browser == nullptr)
            return false;
        browser->EnterBrowsingPresetsState();
        return true;
    }
    return false;
}

void DRV3ParamControlScreen::SetActiveControl(int control)
{
    const auto index = static_cast<size_t>(static_cast<uint32_t>(control));
    if (control < 0 || index >= GetControlCount())
    {
        BRENVIK_LOG("controllers", kLogError, "[SYXML] DRV3 Param Control Screen ", name,
                    " - Trying to update the active control with a non existing value ", control);
        return;
    }
    SelectControl(index);
    UpdateScreenContent(true);
}

void DRV3ParamControlScreen::SetControlActiveParam(int control, int param)
{
    // The count includes the no-parameter value, so 0 is accepted and clears the choice; with a
    // count of 3 the valid values are 0 to 2. A rejected call changes nothing and skips the
    // refresh.
    if (control < 0 || param < 0 || static_cast<size_t>(control) >= GetControlCount() ||
        static_cast<size_t>(param) >= GetParamCount())
    {
        BRENVIK_LOG("controllers", kLogError, "[SYXML] DRV3 Param Control Screen ", name,
                    " - Trying to set an active parameter that does not exists ", param, " for control ",
                    control);
        return;
    }
    SelectParam(static_cast<size_t>(control), static_cast<size_t>(param));
    UpdateScreenContent(true);
}

void DRV3ParamControlScreen::SetParamValue(const std::string& value, int control, int param)
{
    if (control < 0 || static_cast<size_t>(control) >= GetControlCount())
        return;
    // Values for parameters other than the active one are dropped: with active parameter 2, only
    // param 1 matches.
    if (param + 1 == GetActiveParam(static_cast<size_t>(control)))
        SetControlValueText(static_cast<size_t>(control), value);
}

} // namespace Brenvik::WrapperLib
