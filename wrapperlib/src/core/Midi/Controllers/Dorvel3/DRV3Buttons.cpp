/*
 * Turns button state into the byte messages that draw or blank a display button, and ties some
 * buttons to a parameter. Attributes choose style, icons and flags during the build, and
 * DisplayImpl later combines them with the toggled state into one message for the parent. A
 * controlled button adds a loop: turns, long presses and toggles write the parameter, and
 * OnParamChanged carries its value back into the second line or the on/off state. The loop ends
 * where the parameter already agrees with the toggle or the value text is unchanged. Attributes
 * must be set before OnBuildComplete, which formats the first value text with the unit flag.
 */
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Buttons.h"

#include <array>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Text layout off/on, icon layout off/on, by style.
constexpr std::array<std::array<uint8_t, 4>, 6> kDisplayCodes{{
    {1, 1, 10, 12},
    {4, 6, 4, 6},
    {2, 3, 2, 3},
    {5, 7, 5, 7},
    {5, 6, 5, 6},
    {3, 3, 11, 11},
}};

// Ids start at 1 while indexes start at 0: index 2 draws with id 3, and index 7 with id 8.
uint8_t MessageId(uint64_t index)
{
    return static_cast<uint8_t>((index % 256) + 1);
}

} // namespace

int32_t DRV3SysexButton::StyleFromKeyword(std::string_view keyword)
{
    static constexpr std::array<std::pair<std::string_view, int32_t>, 5> kStyles{
        {{"folded", 1}, {"active", 2}, {"active-tab", 3}, {"active-folded", 4}, {"on", 5}}};
    for (const auto& [word, code] : kStyles)
    {
        if (word == keyword)
            return code;
    }
    return 0;
}

uint8_t DRV3SysexButton::DisplayCode(int32_t buttonStyle, bool on, bool iconLayout)
{
    // A style outside the table uses row 0, so the lookup stays in bounds. The column is 2 for the
    // icon layout plus 1 for on: style 1, on, in the text layout reads row 1, column 1, which is
    // 6.
    const size_t row = buttonStyle >= 0 && buttonStyle < static_cast<int32_t>(kDisplayCodes.size())
                           ? static_cast<size_t>(buttonStyle)
                           : 0;
    return kDisplayCodes[row][(iconLayout ? 2 : 0) + (on ? 1 : 0)];
}

std::optional<uint8_t> DRV3SysexButton::IconFromKeyword(std::string_view keyword)
{
    static constexpr std::array<std::pair<std::string_view, uint8_t>, 8> kIcons{{{"arrow-top", 1},
                                                                                 {"arrow-bottom", 2},
                                                                                 {"validate", 15},
                                                                                 {"delete", 16},
                                                                                 {"favorite-empty", 17},
                                                                                 {"favorite-filled", 18},
                                                                                 {"search", 22},
                                                                                 {"edit", 24}}};
    for (const auto& [word, id] : kIcons)
    {
        if (word == keyword)
            return id;
    }
    return std::nullopt;
}

DRV3SysexButton::DRV3SysexButton(std::string_view buttonName) : SysexButton(buttonName, std::nullopt)
{
    // The blanking message holds field 0 alone, with display code 0. The refresh timer is stopped
    // after it, so that a pending refresh can't draw the hidden button again. The slot captures
    // this, and mHidden cuts the connection when the button is destroyed.
    mHidden = hiddenSignal.connect(
        [this]
        {
            if (!active || !index)
                return;
            SendToParent(DRV3Message(MessageId(*index)).Set(0, DRV3Value::Byte(0)).Encode());
            stopTimer(kRefreshTimer);
        });
}

DRV3SysexButton::~DRV3SysexButton() = default;

void DRV3SysexButton::CheckIndex() const
{
    if (index && *index > 7)
        BRENVIK_LOG(
            "midi", kLogError,
            "Condition failed  => [DRV3SysexButton] Index assignment must be within 1..8 (inclusive)\n"
            "in file : ",
            __FILE__, ":", __LINE__, "\n(title=", name, ")");
}

void DRV3SysexButton::OnBuildComplete(SysexShared& shared)
{
    SysexButton::OnBuildComplete(shared);
    CheckIndex();
}

std::string DRV3SysexButton::GetLine(bool first) const
{
    if (!first)
        return {};
    // Without an active text the normal one stays while the button is on; the colour in
    // DisplayImpl has no such fallback.
    return toggled && !textActive.empty() ? textActive : text;
}

void DRV3SysexButton::DisplayImpl()
{
    if (!index)
        return;
    const std::optional<uint32_t> shownColour = toggled ? colourActive : colour;
    const std::optional<uint8_t> shownIcon = toggled ? iconActive : icon;
    DRV3Message message(MessageId(*index));
    // The layout depends on the normal icon alone, so toggling never switches it. A button with
    // only an active icon stays in the text layout and adds field 3 while it is on.
    const bool iconLayout = icon.has_value();
    message.Set(0, DRV3Value::Byte(DisplayCode(style, toggled, iconLayout)));
    message.Set(2, DRV3Value::Byte(shownColour ? 1 : 0));
    if (shownIcon)
        message.Set(3, DRV3Value::Byte(*shownIcon));
    if (shownColour)
        message.Set(4, DRV3Value::Colour(*shownColour));
    // Each line is cut to 10 bytes: "ABCDEFGHIJKL" is sent as "ABCDEFGHIJ".
    const std::string first = GetLine(true).substr(0, 10);
    const std::string second = GetLine(false).substr(0, 10);
    if (!iconLayout)
    {
        // Field 1 counts the lines that have text, from 0 to 2. Both texts are sent even when
        // empty, whereas the icon layout leaves out fields 1, 5 and 6 altogether.
        message.Set(
            1, DRV3Value::Byte(static_cast<uint8_t>((first.empty() ? 0 : 1) + (second.empty() ? 0 : 1))));
        message.Set(5, DRV3Value::Text(first));
        message.Set(6, DRV3Value::Text(second));
    }
    SendToParent(message.Encode());
}

void DRV3SysexButton::SetAttributes(const XmlNode& node, SysexShared& shared)
{
    SysexButton::SetAttributes(node, shared);
    style = StyleFromKeyword(XMLUtils::GetAttributeWithConstants(shared, "style", "", &node, nullptr));
    icon = IconFromKeyword(XMLUtils::GetAttributeWithConstants(shared, "icon", "", &node, nullptr));
    iconActive =
        IconFromKeyword(XMLUtils::GetAttributeWithConstants(shared, "icon-active", "", &node, nullptr));
    // The active icon falls back to the normal one, but not the other way round: "icon-active"
    // alone leaves icon empty, which keeps the text layout.
    if (!iconActive)
        iconActive = icon;
}

DRV3SysexButtonControlled::DRV3SysexButtonControlled(std::string_view buttonName, uint32_t id,
                                                     BaseController& owner)
    : DRV3SysexButton(buttonName), controller(owner), paramId(id)
{
    // This runs before the listener is registered, so a button that fails here leaves no entry
    // behind.
    if (paramId == kNoParam)
        throw CException("DRV3SysexButtonControlled - Unknown parameter for comp " + name,
                         "DRV3SysexButtonControlled", __LINE__);
    // Throws for an identifier the controller does not know.
    controller.GetParameters().RegisterParamListener(paramId, this);
    RegisterSignal("SendParamValueAndIndex", JuceBrenvikLib::e_void_string_int, &sendParamValueAndIndex);
    RegisterSignal("ResetControl", JuceBrenvikLib::e_void_void, &resetControl);
    // A value button that is shown while on announces its value again, so listeners get the
    // current text without waiting for a change.
    mShown = shownSignal.connect(
        [this]
        {
            if (!paramControlState && toggled)
                AnnounceValue();
        });
}

// The listener base leaves the parameter's registry.
DRV3SysexButtonControlled::~DRV3SysexButtonControlled()
{
    sendParamValueAndIndex.disconnect_all_slots();
    resetControl.disconnect_all_slots();
}

void DRV3SysexButtonControlled::AnnounceValue()
{
    // Both a place and a text are needed, so listeners never receive an empty value. The mask
    // keeps the low 32 bits of the index before it is narrowed to int.
    if (index && !valueText.empty())
        sendParamValueAndIndex(valueText, static_cast<int>(*index & 0xFFFFFFFFu));
}

void DRV3SysexButtonControlled::OnBuildComplete(SysexShared& shared)
{
    DRV3SysexButton::OnBuildComplete(shared);
    // The text is assigned directly instead of through OnParamChanged, which would announce and
    // draw it.
    valueText = ParameterDescriptors::GetParamValueText(
        controller.GetParamDescriptorById(paramId),
        ParamValue(controller.GetParameters().GetParamFloatValue(paramId)), unit);
}

bool DRV3SysexButtonControlled::HandleEvent(const ControllerEvent& event)
{
    // The encoder belongs to the button only while it is visible, on and showing a value;
    // otherwise events go to the base handler. A click is taken whatever its pressed flag says, so
    // press and release each emit resetControl.
    if (IsEffectivelyVisible() && toggled && !paramControlState)
    {
        if (event.kind == ControllerEvent::kEncoderClick)
        {
            resetControl();
            return true;
        }
        if (event.kind == ControllerEvent::kEncoderTurn)
        {
            controller.GetGestures().IncrementParamValue(paramId, {event.number, event.fraction});
            return true;
        }
    }
    return SysexButton::HandleEvent(event);
}

void DRV3SysexButtonControlled::SetToggle(bool on, bool notify)
{
    // The base updates the toggle first, because the parameter write below can come back through
    // OnParamChanged into this method.
    SysexButton::SetToggle(on, notify);
    if (!paramControlState)
    {
        if (on)
            AnnounceValue();
        return;
    }
    // This check ends the round trip and protects values between the two ends. If the parameter
    // moves to 0.75, OnParamChanged calls SetToggle(true); 0.75 > 0.5 already means on, so 0.75
    // isn't overwritten with 1. Switching off then differs and writes 0. The notify flag plays no
    // part in the write.
    if ((controller.GetParameters().GetParamFloatValue(paramId) > 0.5f) == on)
        return;
    controller.SetParamValueFromSource(ParamSource::kController, paramId, ParamValue(on ? 1.0f : 0.0f));
}

void DRV3SysexButtonControlled::SetAttributes(const XmlNode& node, SysexShared& shared)
{
    DRV3SysexButton::SetAttributes(node, shared);
    for (const auto& [attribute, flag] :
         {std::pair<const char*, bool*>{"unit", &unit}, {"param-control-state", &paramControlState}})
    {
        // An absent attribute leaves its flag as it was, which is false on a new button.
        if (const XmlAttribute* value = XMLUtils::GetAttribute(attribute, &node, nullptr))
            *flag = XMLUtils::StringToBoolWithConstants(ValueOf(value), attribute, NameOf(&node),
                                                        shared.mNumericConstants);
    }
}

void DRV3SysexButtonControlled::OnLongPress()
{
    SysexButton::OnLongPress();
    // The default is written to the parameter only; the text or the toggle follows through
    // OnParamChanged.
    controller.SetParamValueFromSource(ParamSource::kController, paramId,
                                       controller.GetParamDescriptorById(paramId).mDefaultValue);
}

std::string DRV3SysexButtonControlled::GetLine(bool first) const
{
    if (first)
        return DRV3SysexButton::GetLine(true);
    // DisplayImpl picks this up as the second line, so a value button with a first text sends a
    // line count of 2, and a state button a count of 1.
    return paramControlState ? std::string() : valueText;
}

void DRV3SysexButtonControlled::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource)
{
    if (id != paramId)
        return;
    if (paramControlState)
    {
        // Data counts as off; reading it logs the error.
        const float number = value.GetFloat();
        // Exactly 0.5 counts as off, the same threshold as in SetToggle; the two have to agree or
        // the round trip would not settle.
        SetToggle(value.IsFloat() && number > 0.5f, true);
        return;
    }
    std::string shown =
        ParameterDescriptors::GetParamValueText(controller.GetParamDescriptorById(id), value, unit);
    // Values that format to the same text cause no announcement and no redraw.
    if (shown == valueText)
        return;
    // The new text is stored first, since both AnnounceValue and the redraw read valueText.
    valueText = std::move(shown);
    AnnounceValue();
    Display(false);
}

bool DRV3BackButton::HandleEvent(const ControllerEvent& event)
{
    // Other events are declined without asking the base handler, so an ordinary button press can't
    // toggle this one.
    if (event.kind != ControllerEvent::kBackButton)
        return false;
    SetToggle(event.pressed, true);
    return true;
}

} // namespace Brenvik::WrapperLib
