/*
 * Carries the controller-bound side of the preset manager: it writes preset state into controller
 * parameters, wraps the base class's set, save and convert calls, reads hardware banks and turns
 * parameter values into text. Parameter ids are looked up anew at each call, and without a
 * controller or a matching parameter a write does nothing. Both conversions between single and
 * multi are refused during a load, and an edit reported through OnParamEdited passes the same
 * check. Setting a preset ends by refreshing the mode parameter, which is read back from the
 * current preset, so the base call has to come first.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareBankReader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kRoleParam11 = 11;
constexpr int32_t kPresetModeIndex = 5;
constexpr int32_t kMapControllerTabIndex = 13;
constexpr int32_t kUrlAudioStreamerPlayIndex = 56;

// An empty id, or an id with no parameter behind it, is skipped, so callers can pass a lookup
// result on without checking it.
void SetIfPresent(BaseController* controller, std::optional<uint32_t> id, float value)
{
    if (controller != nullptr && id && controller->GetParameters().GetParameter(*id) != nullptr)
        controller->SetParamValueFromSource(ParamSource::kController, *id, ParamValue(value));
}

const ParamDescriptor* FindDescriptor(int32_t instrumentId, const std::string& name)
{
    // The sign is tested before the cast: an instrument id of -1 would otherwise be looked up as
    // 4294967295.
    const ParameterDescriptors* descriptors =
        instrumentId > 0 ? ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId))
                         : nullptr;
    if (descriptors == nullptr)
        return nullptr;
    const std::optional<uint32_t> index = descriptors->FindParamIndex(name);
    return index ? &descriptors->GetDescriptor(*index) : nullptr;
}

} // namespace

void PresetManager::SetControlParameterA(float value)
{
    if (mController != nullptr)
        SetIfPresent(mController, mController->GetParameters().GetReservedInternalParamId(kRoleParam11, 0),
                     value);
}

void PresetManager::SetControlParameterC(float value)
{
    if (mController != nullptr)
        SetIfPresent(mController, mController->GetParameters().GetInternalParamId(kMapControllerTabIndex, 0),
                     value);
}

float PresetManager::GetControlParameterC()
{
    if (mController == nullptr)
        return 0.0f;
    const std::optional<uint32_t> id =
        mController->GetParameters().GetInternalParamId(kMapControllerTabIndex, 0);
    const BaseParameter* parameter = id ? mController->GetParameters().GetParameter(*id) : nullptr;
    // A missing controller, a missing parameter and a value that is not a float all read as 0, so
    // a caller cannot tell them from a stored 0.
    return parameter != nullptr && parameter->GetValue().IsFloat() ? parameter->GetValue().GetFloat() : 0.0f;
}

void PresetManager::ResetControlParameterD()
{
    if (mController != nullptr)
        SetIfPresent(mController,
                     mController->GetParameters().GetInternalParamId(kUrlAudioStreamerPlayIndex, 0), 0.0f);
}

void PresetManager::UpdatePresetModeParameter(int32_t child)
{
    if (mController == nullptr || child < 0)
        return;
    // Child 0 is the preset itself and children count from 1, so child 2 reads children[1]. A
    // child past the end keeps the preset's own mode.
    int32_t mode = currentPreset.id.mode;
    if (child > 0 && static_cast<size_t>(child) <= currentPreset.children.size())
        mode = currentPreset.children[static_cast<size_t>(child - 1)].mode;
    SetIfPresent(mController, mController->GetParameters().GetInternalParamId(kPresetModeIndex, child),
                 mode == 1 ? 1.0f : 0.0f);
}

void PresetManager::SetCurrentPreset(const JuceBrenvikLib::PresetData& preset, const std::string& path,
                                     uint32_t child)
{
    // Runs while currentPreset is still the outgoing preset.
    ChargePresetUsage();
    IPresetManager::SetCurrentPreset(preset, path, child);
    uint32_t slot = child;
    // A preset of mode 0 set at child 0 of a multi-slot instrument refreshes the mode parameter of
    // slot 1, from children[0] if there is one. Only the parameter's slot moves; the base class
    // was given the child unchanged.
    if (JuceBrenvikLib::IsMultiSlotInstrument(currentPreset.id.instrumentId) && slot == 0 &&
        currentPreset.id.mode == 0)
        slot = 1;
    UpdatePresetModeParameter(static_cast<int32_t>(slot));
}

bool PresetManager::SavePreset(const JuceBrenvikLib::PresetData& preset, uint32_t slot, bool viewFlag)
{
    // The two fields are emptied in a copy, for the preset and its children, so the base class
    // saves without them while the caller's preset keeps them.
    JuceBrenvikLib::PresetData copy = preset;
    const auto clear = [](JuceBrenvikLib::PresetDataId& id)
    {
        id.variationList.clear();
        id.extraText.clear();
    };
    clear(copy.id);
    for (JuceBrenvikLib::PresetDataId& child : copy.children)
        clear(child);
    return IPresetManager::SavePreset(copy, slot, viewFlag);
}

bool PresetManager::ConvertSingleOnSlot1ToMulti()
{
    // Either sign of a load is enough to refuse: the manager's own state or a loader that is still
    // at work. The loader may not exist yet.
    if (IsPresetLoading() || (mLoader != nullptr && mLoader->IsLoading()))
    {
        BRENVIK_LOG("preset", kLogWarning, "Cannot convert to multi during a preset load");
        return false;
    }
    return IPresetManager::ConvertSingleOnSlot1ToMulti();
}

bool PresetManager::CanImportHardwareBank(const std::string& path) const
{
    // Asks only whether a reader can be made for the path; the reader is dropped again and
    // ImportHardwareBank makes its own.
    return mController != nullptr && mController->MakeHardwareBankReader(path) != nullptr;
}

bool PresetManager::ImportHardwareBank(const std::string& path,
                                       std::vector<JuceBrenvikLib::PresetData>& presets,
                                       const std::string& bankName)
{
    const std::unique_ptr<HardwareBankReader> reader =
        mController != nullptr ? mController->MakeHardwareBankReader(path) : nullptr;
    if (reader == nullptr)
        return false;
    // The presets go to the database first and are then appended, so entries already in the
    // caller's list stay. True means that a reader was found, even if the bank held no presets.
    std::vector<JuceBrenvikLib::PresetData> read = ReadHardwareBank(*reader, path, bankName);
    AddPresetsToDataBase(read, false);
    presets.insert(presets.end(), read.begin(), read.end());
    return true;
}

// Only an edit outside the slots (slot 0) of a player preset in mode 0 leads to the conversion;
// other edits return at once.
void PresetManager::OnParamEdited(uint32_t id)
{
    if (currentPreset.id.instrumentId != JuceBrenvikLib::kPresetPlayerInstrument ||
        currentPreset.id.mode != 0 || GetSlotOfParamId(id) != 0)
        return;
    // No descriptor exempts a parameter from the conversion; without the
    // player's descriptors the edit is told of and converts all the same.
    const auto player = static_cast<uint32_t>(JuceBrenvikLib::kPresetPlayerInstrument);
    if (ParameterDescriptors::GetVstParamCount(player) +
            ParameterDescriptors::GetInternalParamCount(player) ==
        0)
        BRENVIK_LOG("internal", kLogError, "out of range param id ", id, ". Deduced slot id :", 0);
    ConvertSingleOnSlot1ToMulti();
}

bool PresetManager::TurnMultiToSingle(int32_t removedSlot)
{
    if (IsPresetLoading() || (mLoader != nullptr && mLoader->IsLoading()))
    {
        BRENVIK_LOG("preset", kLogWarning, "Cannot come back to single during a preset load");
        return false;
    }
    return IPresetManager::TurnMultiToSingle(removedSlot);
}

std::pair<std::string, std::string> PresetManager::FormatParameterValue(int32_t instrumentId,
                                                                        const std::string& name, float value,
                                                                        const Version& version)
{
    const ParamDescriptor* descriptor = mController != nullptr ? FindDescriptor(instrumentId, name) : nullptr;
    if (descriptor == nullptr)
    {
        // The largest float takes 39 digits, a point and six decimals, so 64 characters hold it
        // with sign and terminator. A value of 0.5 reads "0.500000".
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        return {name, text};
    }
    // Entries run from the oldest version; one without items names none.
    const ItemList* items = descriptor->mItemList;
    // Later matches overwrite earlier ones. With entries for 1.0, 1.5 and 2.0, version 1.7 ends up
    // with the list of 1.5; with no match the descriptor's own list stays.
    for (const VersionedParamEntry& entry : descriptor->mVersionedEntries)
        if (Version{entry.mMajor, entry.mMinor, entry.mBugfix} <= version && entry.mItemList != nullptr &&
            !entry.mItemList->mNames.empty())
            items = entry.mItemList;
    if (descriptor->mIsDiscrete || (items != nullptr && !items->mNames.empty()))
    {
        if (items == nullptr || items->mNames.empty())
            return {descriptor->mDisplayName, {}};
        const auto count = static_cast<int32_t>(items->mNames.size());
        // With 4 items, 0.5 gives index 2, and 1.0 gives 4, which the clamp brings back to 3. The
        // check for empty names above keeps the upper bound at 0 or more.
        const int32_t index =
            std::clamp(static_cast<int32_t>(static_cast<float>(count) * value), 0, count - 1);
        return {descriptor->mDisplayName, items->mNames[static_cast<size_t>(index)]};
    }
    std::ostringstream text;
    text << descriptor->mMapping.ToPlain(value);
    return {descriptor->mDisplayName, text.str()};
}

std::string PresetManager::FormatParameterName(int32_t instrumentId, const std::string& name)
{
    const ParamDescriptor* descriptor = FindDescriptor(instrumentId, name);
    // An unknown parameter and one with an empty display name both fall back to the name passed
    // in.
    return descriptor != nullptr && !descriptor->mDisplayName.empty() ? descriptor->mDisplayName : name;
}

} // namespace Brenvik::WrapperLib
