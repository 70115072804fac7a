// The third model's split and part shortcuts, and what the controller shows
// again after its screens were rebuilt.
#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{

// A float parameter's value; data is logged and counts as absent.
std::optional<float> FloatOf(const ParamValue& value)
{
    if (value.IsFloat())
        return value.GetFloat();
    BRENVIK_LOG("internal", kLogError, "GetFloat called on a ParamValue containing data.");
    return std::nullopt;
}

} // namespace

void OutputHWManager::SetSplitShortcut(bool pressed)
{
    if (const std::optional<uint32_t> id = FindInternal("SplitPointMode"))
        mController->SetParamValueFromSource(ParamSource::kController, *id,
                                             ParamValue(pressed ? 1.0f : 0.0f));
}

void OutputHWManager::SetPartShortcut(int32_t part, bool pressed)
{
    if (!IsDorvel3())
        return;
    if (const std::optional<uint32_t> id = FindInternal("ControlPartShortcuts"))
        mController->SetParamValueFromSource(ParamSource::kController, *id,
                                             ParamValue(pressed ? 1.0f : 0.0f));
    mPartShortcutHeld = pressed;
    if (part == 0 || part == 1)
        mShortcutPart = part;
    UpdatePartShortcutLeds();
}

void OutputHWManager::ShowPartTransposeOrOctave(int32_t part, const std::string& valueText, bool transpose,
                                                int32_t value)
{
    if (mScreenTree != nullptr)
    {
        // The tree shows the change on its own screens.
        (void)value;
        UpdatePartShortcutLeds();
        return;
    }
    SetHardwareDisplay("Part " + std::to_string(part) + (transpose ? " Transp" : " Oct") + ":\n" + valueText,
                       true);
}

void OutputHWManager::UpdatePartShortcutLeds()
{
    if (!IsDorvel3())
        return;
    const std::optional<uint32_t> id = FindInternal("ControlPartShortcuts");
    if (!id)
        return;
    const std::optional<float> held = FloatOf(mController->GetParameters().GetParamInterface(*id).GetValue());
    if (!held || *held <= 0.5f)
        return;
    const bool second = mShortcutPart != 0;
    const char* octave = second ? "Slot2_TransposeOctave" : "Slot1_TransposeOctave";
    const char* transpose = second ? "Slot2_Transpose" : "Slot1_Transpose";
    SetPartShortcutLed(octave, "HWOctaveMinusLEDColor");
    SetPartShortcutLed(octave, "HWOctavePlusLEDColor");
    SetPartShortcutLed(transpose, "HWTransposeMinusLEDColor");
    SetPartShortcutLed(transpose, "HWTransposePlusLEDColor");
}

void OutputHWManager::SetPartShortcutLed(std::string_view source, std::string_view led)
{
    const std::optional<uint32_t> ledId = FindInternal(led);
    if (!ledId)
        return;
    const bool up = led == "HWOctavePlusLEDColor" || led == "HWTransposePlusLEDColor";
    bool lit = false;
    if (const std::optional<uint32_t> sourceId = FindInternal(source))
    {
        const ItemList* items = mController->GetParamDescriptorById(*sourceId).mItemList;
        const std::vector<std::string> noItems;
        const std::vector<std::string>& names = items != nullptr ? items->mNames : noItems;
        const auto count = static_cast<int32_t>(names.size());
        const float value =
            FloatOf(mController->GetParameters().GetParamInterface(*sourceId).GetValue()).value_or(0.0f);
        int32_t current = 0;
        if (count > 0 && std::isfinite(value))
            current =
                std::clamp(static_cast<int32_t>(std::clamp(value * static_cast<float>(count), -1.0f, 1e6f)),
                           0, count - 1);
        const auto zero = std::find(names.begin(), names.end(), "0");
        if (zero != names.end())
        {
            const auto zeroIndex = static_cast<int32_t>(zero - names.begin());
            lit = up ? current > zeroIndex : current < zeroIndex;
        }
    }
    const uint32_t ledItems = mController->GetParameters().GetParamInterface(*ledId).GetItemCount();
    const float ledValue =
        ledItems > 0 ? static_cast<float>((lit ? 2 : 0) + mShortcutPart) / static_cast<float>(ledItems)
                     : 0.0f;
    mController->SetParamValueFromSource(ParamSource::kController, *ledId, ParamValue(ledValue));
}

void OutputHWManager::RefreshBrowserDisplay(bool force)
{
    RequireBrowser();
    // The controller browser of the screen tree redraws with the tree.
    (void)force;
    // No part is added through the controller: browsing is entered.
    DisplayCurrentPreset(true);
}

} // namespace Brenvik::WrapperLib
