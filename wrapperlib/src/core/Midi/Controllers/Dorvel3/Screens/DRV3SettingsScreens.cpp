/*
 * Shows keyboard settings, preset editing and popups as two-line messages on the controller's
 * display. The two control screens keep, for each control, the number of its active parameter and
 * a value text, where parameter 0 stands for none. UpdateScreenContent turns that state into
 * either a value over its name or a heading with an icon, then asks for a display. A popup works
 * from events instead: HandleEvent stores the fields, DisplayPopup allows one showing, and
 * DisplayImpl builds the message for its event type.
 */
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3SettingsScreens.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "basictools/MidiNoteNames.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr uint16_t kSettingsIcon = 66;
constexpr uint16_t kEditIcon = 77;

// The parameter state of a control screen: the value over the parameter.
void ShowParameter(DRV3ParamControlScreen& screen, const std::string& valueText, std::string_view paramName)
{
    // Both helpers write the same four fields, so nothing of the other state stays behind. Here
    // the heading's icon must go.
    screen.leftIcon.reset();
    screen.line1 = {DRV3Screen2L::FirstLine(valueText), 0, false};
    screen.line2 = {DRV3Screen2L::FirstLine(paramName), screen.defaultLine2.colour,
                    screen.defaultLine2.hasColour};
    screen.valueScreen = true;
}

// The heading state: the icon and title over the second line.
void ShowHeading(DRV3ParamControlScreen& screen, uint16_t icon, std::string_view title,
                 const std::string& second)
{
    screen.leftIcon = icon;
    screen.line1 = {std::string(title), screen.defaultLine1.colour, screen.defaultLine1.hasColour};
    screen.line2 = {DRV3Screen2L::FirstLine(second), 0, false};
    screen.valueScreen = false;
}

} // namespace

// ---- Keyboard settings ----

DRV3KeyboardSettingsScreen::DRV3KeyboardSettingsScreen(const std::string& screenName, OutputHWManager& hw)
    : DRV3ParamControlScreen(screenName, hw)
{
    backReturns = false;
}

void DRV3KeyboardSettingsScreen::SelectControl(size_t control)
{
    // A control out of range is ignored, which keeps mActiveControl usable as an index into both
    // arrays.
    if (control < 2)
        mActiveControl = static_cast<uint32_t>(control);
}

int32_t DRV3KeyboardSettingsScreen::GetActiveParam(size_t control) const
{
    // 5 is one past the last parameter number, so it can be mistaken neither for a real parameter
    // nor for 0, the heading.
    return control > 1 ? 5 : mActiveParam[control];
}

void DRV3KeyboardSettingsScreen::SelectParam(size_t control, size_t param)
{
    // 0 is accepted too and brings the heading back. Only the number is stored; the lines change
    // at the next UpdateScreenContent.
    if (control < 2 && param <= 4)
        mActiveParam[control] = static_cast<int32_t>(param);
}

bool DRV3KeyboardSettingsScreen::HasNoActiveParam(size_t control) const
{
    // An unknown control also gives false, so false alone does not prove that a parameter is
    // active.
    return control <= 1 && mActiveParam[control] == 0;
}

std::string DRV3KeyboardSettingsScreen::GetControlValueText(size_t control) const
{
    return control > 1 ? std::string() : mValueText[control];
}

std::string_view DRV3KeyboardSettingsScreen::GetParamName(size_t, int32_t param) const
{
    static constexpr std::array<std::string_view, 5> kNames{"", "LOW KEY", "HIGH KEY", "TRANSPOSE", "OCTAVE"};
    // The range is checked before the cast, because a negative number would become a huge index.
    // Parameter 3 gives "TRANSPOSE"; 0, 5 and -1 give an empty name.
    return param >= 1 && param <= 4 ? kNames[static_cast<size_t>(param)] : std::string_view();
}

void DRV3KeyboardSettingsScreen::SetControlValueText(size_t control, const std::string& valueText)
{
    // Returning on an unchanged text keeps repeated values from sending the same message again.
    if (control > 1 || valueText == mValueText[control])
        return;
    mValueText[control] = valueText;
    if (control == mActiveControl)
        line1.text = FirstLine(valueText);
    Display(false);
}

void DRV3KeyboardSettingsScreen::UpdateScreenContent(bool display)
{
    if (mActiveControl > 1)
        return;
    // The cast gives null for no browser or one of another kind, and the screen then words its
    // heading as for a single part.
    const auto* drv3 = dynamic_cast<const DRV3Browser*>(browser);
    const bool twoParts = drv3 != nullptr && drv3->IsTwoPartPreset();
    const int32_t param = mActiveParam[mActiveControl];
    if (param != 0)
    {
        ShowParameter(*this, mValueText[mActiveControl], GetParamName(mActiveControl, param));
    }
    else
    {
        // The split hint wins over the part text, and the part text over the general one. Parts
        // are shown counting from 1, so control 1 of a two-part preset reads "EDITING PART 2".
        std::string second = "EDITING PRESET";
        if (splitShortcut)
            second = "PRESS A KEY TO SET SPLIT POINT";
        else if (twoParts)
            second = "EDITING PART " + std::to_string(mActiveControl + 1);
        ShowHeading(*this, kSettingsIcon, "KEYBOARD SETTINGS", second);
    }
    // Without display the lines are still brought up to date, but no showing is asked for.
    if (display)
        Display(false);
}

// ---- Edit preset ----

void DRV3EditPresetScreen::SelectControl(size_t control)
{
    if (control <= 2)
        mActiveControl = static_cast<int32_t>(control);
}

int32_t DRV3EditPresetScreen::GetActiveParam(size_t control) const
{
    return control > 2 ? 5 : mActiveParam[control];
}

void DRV3EditPresetScreen::SelectParam(size_t control, size_t param)
{
    // These counts, 3 and 5, guard the array accesses here, so a change to GetControlCount needs
    // the same change to the size of both arrays.
    if (control < GetControlCount() && param < GetParamCount())
        mActiveParam[control] = static_cast<int32_t>(param);
}

bool DRV3EditPresetScreen::HasNoActiveParam(size_t control) const
{
    return control < GetControlCount() && mActiveParam[control] == 0;
}

std::string DRV3EditPresetScreen::GetControlValueText(size_t control) const
{
    return control < GetControlCount() ? mValueText[control] : std::string();
}

std::string_view DRV3EditPresetScreen::GetParamName(size_t control, int32_t param) const
{
    // Control 2 is the master and has its own names: parameter 2 is "VOLUME" for a part but "MID"
    // for the master. Parameters 3 and 4 of a part can be selected but have an empty name.
    static constexpr std::array<std::string_view, 5> kPartNames{"", "PAN", "VOLUME", "", ""};
    static constexpr std::array<std::string_view, 5> kMasterNames{"", "BASS", "MID", "TREBLE", "VOLUME"};
    if (param < 1 || param > 4 || control > 2)
        return {};
    return control == 2 ? kMasterNames[static_cast<size_t>(param)] : kPartNames[static_cast<size_t>(param)];
}

void DRV3EditPresetScreen::SetControlValueText(size_t control, const std::string& valueText)
{
    if (control > 2 || valueText == mValueText[control])
        return;
    mValueText[control] = valueText;
    if (static_cast<int32_t>(control) == mActiveControl)
        line1.text = FirstLine(valueText);
    Display(false);
}

void DRV3EditPresetScreen::UpdateScreenContent(bool display)
{
    // The active control is signed here, so the lower bound is checked as well before it becomes
    // an index.
    if (mActiveControl < 0 || mActiveControl > 2)
        return;
    const auto control = static_cast<size_t>(mActiveControl);
    const int32_t param = mActiveParam[control];
    if (param != 0)
        ShowParameter(*this, mValueText[control], GetParamName(control, param));
    else
        ShowHeading(*this, kEditIcon, "EDIT PRESET",
                    control == 2 ? std::string("EDITING MASTER")
                                 : "EDITING PART " + std::to_string(control + 1));
    if (display)
        Display(false);
}

// ---- Popups ----

DRV3Popup::DRV3Popup(const std::string& screenName, OutputHWManager& hw) : DRV3Screen2L(screenName, hw)
{
    // Together these flags keep the popup silent until DisplayPopup raises displayOnce; an
    // ordinary Display(false) sends nothing.
    displayOnDemand = true;
    displayOnce = false;
    RegisterSlot<void(const std::string&)>("SetParamValueColor", JuceBrenvikLib::e_void_string,
                                           [this](const std::string& text) { SetParamValueColour(text); });
    RegisterSlot<void()>("DisplayPopup", JuceBrenvikLib::e_void_void, [this] { DisplayPopup(); });
    const auto* drv3 = dynamic_cast<const DRV3Browser*>(browser);
    // The colour of slot 0 is read once, at construction. Afterwards SetParamValueColour replaces
    // it.
    paramValueColour = drv3 != nullptr ? drv3->GetSlotColor(0) : 0;
}

DRV3Popup::~DRV3Popup() = default;

void DRV3Popup::ReadPopupAttributes(const XmlNode& node, SysexShared& shared)
{
    ReadTwoLineAttributes(node, shared);
    // A text that matches none of the three names gives NoEvents. Such a popup takes no events and
    // is shown only through DisplayPopup.
    const std::string kind = XMLUtils::GetAttributeWithConstants(shared, "event-type", "", &node, nullptr);
    if (kind == "param-value")
        eventType = ParamValueEvent;
    else if (kind == "split-point")
        eventType = SplitPointEvent;
    else if (kind == "transpose-event")
        eventType = TransposeEvent;
    else
        eventType = NoEvents;
}

void DRV3Popup::SetParamValueColour(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look too large.
    errno = 0;
    // Base 16 also takes leading white space and a 0x prefix, so " 0x10" gives 0x10.
    const unsigned long long number = std::strtoull(begin, &end, 16);
    // strtoull takes a sign too: only digits count here.
    const size_t first = text.find_first_not_of(" \t\n\v\f\r");
    const bool signed_ = first != std::string::npos && (text[first] == '-' || text[first] == '+');
    // Refuses a text without digits ("green"), one with characters after the number ("12G"), one
    // too large for the type and one with a sign.
    if (end == begin || *end != '\0' || errno == ERANGE || signed_)
        paramValueColour = 0x00FFFFFFu;
    else
        paramValueColour = static_cast<uint32_t>(number & 0xFFFFFFFFull);
}

void DRV3Popup::DisplayPopup()
{
    // The flag has to be up before Display, or the request would be ignored like any other on this
    // screen.
    displayOnce = true;
    Display(true);
}

bool DRV3Popup::HandleEvent(const ControllerEvent& event)
{
    // Popup type and event kind must both match. The fields are stored first and shown after the
    // branches, since DisplayImpl reads them.
    if (eventType == TransposeEvent && event.kind == ControllerEvent::kPartValueShown)
    {
        part = event.number;
        partValueText = event.text;
        transpose = event.flag != 0;
        amount = event.amount;
    }
    else if (eventType == SplitPointEvent && event.kind == ControllerEvent::kSplitPoint)
    {
        // The number carries the key in its low byte and the on state above it: 60 | 256 is 316,
        // which gives key 60 and "ON", while plain 60 gives "OFF".
        splitKey = static_cast<uint8_t>(event.number & 0xFF);
        line2.text = (event.number & 0xFFFF) >= 256 ? "ON" : "OFF";
    }
    else if (eventType == ParamValueEvent && event.kind == ControllerEvent::kParameterShown)
    {
        valueNotKnob = event.pressed;
        valueName = event.name;
        valueText = event.text;
        // Clamped before narrowing: 300 becomes 127, where the bare cast would wrap it to 44.
        value = static_cast<uint8_t>(std::clamp(event.number, 0, 127));
    }
    else
    {
        // No field has been touched and nothing is shown, so the event is left for another
        // component.
        return false;
    }
    DisplayPopup();
    return true;
}

void DRV3Popup::DisplayImpl()
{
    switch (eventType)
    {
    case TransposeEvent:
    {
        const DRV3Line first{FirstLine("Part " + std::to_string(part) + (transpose ? " - Transp" : " - Oct")),
                             line1.colour, line1.hasColour};
        DRV3Line second{FirstLine(partValueText), line2.colour, line2.hasColour};
        if (const auto* drv3 = dynamic_cast<const DRV3Browser*>(browser))
        {
            second.colour = drv3->GetSlotColor(part);
            second.hasColour = true;
        }
        // The marker follows the sign of the amount: -3 gives 81, 0 gives 82 and 1 gives 83.
        const uint16_t marker = amount < 0 ? 81 : amount == 0 ? 82 : 83;
        SendToParent(DRV3::MarkedPopupMsg(first, second, marker));
        return;
    }
    case SplitPointEvent:
    {
        // line1.text is the fixed prefix. The key name is joined to a copy, so it does not pile up
        // over repeated events: "T" and key 60 give "T C3" each time.
        const DRV3Line first{FirstLine(line1.text + " " + MidiNoteName(splitKey)), line1.colour,
                             line1.hasColour};
        SendToParent(DRV3::PopupMsg(first, line2));
        return;
    }
    case ParamValueEvent:
    {
        DRV3ValuePopup popup;
        popup.first = valueText;
        popup.second = valueName;
        popup.value = value;
        popup.colour = paramValueColour;
        popup.hasColour = true;
        // Both messages carry the same fields and differ only in their id, which the event's
        // pressed flag has chosen.
        popup.id = valueNotKnob ? DRV3::kValuePopup2Msg : DRV3::kValuePopupMsg;
        SendToParent(DRV3::ValuePopupMsg(popup));
        return;
    }
    case NoEvents:
        SendToParent(DRV3::PopupMsg(line1, line2));
        return;
    }
}

} // namespace Brenvik::WrapperLib
