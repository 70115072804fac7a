/*
 * Moves parameter values between a preset's two maps, floats in paramValues and raw bytes in
 * paramTexts, and the slots held by the controller. Both maps are keyed by a name that includes
 * the slot, and the type of a descriptor's default value decides which map a parameter uses. The
 * instrument sitting in a controller slot, not the preset, picks the descriptors, so slots must be
 * filled before ids are listed or values converted. Values saved by older versions are rewritten
 * inside the preset first; applying then reads them as current normalised values. Capturing goes
 * the other way and drops entries that should not be stored.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/Version.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/VersionnedPresetConverter.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

const std::vector<std::string>& NamesOf(const ItemList* list)
{
    // Static because the function returns a reference: a null list needs an empty vector that
    // outlives the call.
    static const std::vector<std::string> none;
    return list != nullptr ? list->mNames : none;
}

// The version a preset's slot was saved with, on its first three numbers.
Version GetSavedVersion(const JuceBrenvikLib::PresetData& preset, uint32_t slot)
{
    // Slot 0 is the preset itself and slot n is children[n - 1]. A slot beyond the children leaves
    // the text empty, and that is what gets parsed.
    std::string text;
    if (slot == 0)
        text = preset.id.instrumentVersion;
    else if (slot <= preset.children.size())
        text = preset.children[slot - 1].instrumentVersion;
    size_t dots = 0;
    const auto third =
        std::find_if(text.begin(), text.end(), [&](char c) { return c == '.' && ++dots == 3; });
    text.erase(third, text.end());
    return ParseVersion(text);
}

// An entry applies from its own version onwards, the equal version included. Several entries can
// therefore match one preset, and the callers let the last match win.
bool Matches(const VersionedParamEntry& entry, const Version& saved)
{
    return Version{entry.mMajor, entry.mMinor, entry.mBugfix} <= saved;
}

// Carries a list choice over by item name, since an item's position can differ between versions.
// The old list turns the stored number into a name, and the newest list turns that name back into
// a number. The caller must have checked that mVersionedEntries isn't empty, because back() is
// used here.
void ConvertListValue(JuceBrenvikLib::PresetData& preset, const ParamDescriptor& descriptor, float& stored,
                      const Version& saved)
{
    std::string item;
    // No break on a match: later entries overwrite earlier ones, so the entries must be ordered
    // from oldest to newest for the right list to win.
    for (const VersionedParamEntry& entry : descriptor.mVersionedEntries)
    {
        const std::vector<std::string>& names = NamesOf(entry.mItemList);
        // A version without items names no item.
        if (!Matches(entry, saved) || names.empty())
            continue;
        const auto n = static_cast<int32_t>(names.size());
        // Splits 0..1 into n equal steps. With four names 0.5 gives index 2, while 1.0 gives 4,
        // one past the end, which the clamp below brings back to 3.
        const auto index = static_cast<int32_t>(std::trunc(static_cast<float>(n) * stored));
        item = names[static_cast<size_t>(std::clamp(index, 0, n - 1))];
    }
    const std::vector<std::string>& last = NamesOf(descriptor.mVersionedEntries.back().mItemList);
    // Searches from the back, so of two items with the same name the later one is taken.
    const auto found = std::find(last.rbegin(), last.rend(), item);
    if (found == last.rend())
    {
        BRENVIK_LOG("preset", kLogError, "This preset [", preset.id.name, "] Had value [", item,
                    "] for parameter [", descriptor.mName, "] which does not exist anymore.");
        // The item is gone from the newest list, so the parameter falls back to its default
        // instead of landing on an unrelated item.
        stored = descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f;
        return;
    }
    // Turns the reverse iterator into a forward index. In a list of four, a hit on index 2 lies
    // three steps from rend(), and 3 - 1 = 2.
    const auto k = static_cast<float>(std::distance(found, last.rend()) - 1);
    // Spreads the items over 0..1 with the last one at exactly 1: index 3 of 5 becomes 3 / 4 =
    // 0.75. A list with one item would divide by zero, so it gets 0.
    const size_t count = NamesOf(descriptor.mItemList).size();
    stored = count > 1 ? k / static_cast<float>(count - 1) : 0.0f;
}

// Keeps the plain value the user heard when a range changes, not the normalised number. With
// linear mappings, 0.5 in an old range of 0 to 10 is 5, which becomes 0.25 in a new range of 0 to
// 20.
void ConvertContinuousValue(const JuceBrenvikLib::PresetData& preset, const ParamDescriptor& descriptor,
                            float& stored, const Version& saved)
{
    bool matched = false;
    float plain = 0.0f;
    for (const VersionedParamEntry& entry : descriptor.mVersionedEntries)
    {
        if (!Matches(entry, saved))
            continue;
        matched = true;
        // Computed afresh from the untouched stored value for each match, so conversions don't
        // pile up and the last matching mapping decides.
        plain = entry.mMapping.ToPlain(stored);
    }
    // The preset is older than every entry, so no mapping is known to fit and the stored value
    // stays as it is.
    if (!matched)
    {
        BRENVIK_LOG("preset", kLogError, "Preset [", preset.id.name, "] was saved with version '",
                    saved.major, '.', saved.minor, '.', saved.patch,
                    "', which is not found in versionned descriptor for param ", descriptor.mName);
        return;
    }
    const MappingTools::PotardMapping& last = descriptor.mVersionedEntries.back().mMapping;
    // A mapping may run downwards with min above max, but std::clamp needs its bounds in order,
    // hence the min and max around them.
    plain = std::clamp(plain, std::min(last.min, last.max), std::max(last.min, last.max));
    stored = last.ToNormalized(plain);
}

} // namespace

// A descriptor needs every bit of mParamFilter, so a filter of 0 lets everything through.
// Parameters that reset on load pass whatever the filter, otherwise a filtered load would never
// reset them.
bool PresetParamWrapper::Passes(const ParamDescriptor& descriptor) const
{
    return descriptor.HasStorageFlag(kResetOnPresetLoad) ||
           (descriptor.mStorageFlags.to_ullong() & mParamFilter) == mParamFilter;
}

// Here slot 0 means every slot that holds an instrument, slot 0 among them. Any other slot is
// returned unchecked, so callers must still test its instrument id.
std::vector<uint32_t> PresetParamWrapper::GetSlots(uint32_t slot) const
{
    if (slot != 0)
        return {slot};
    std::vector<uint32_t> slots;
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
    {
        if (mController != nullptr && mController->GetParameters().GetSlotInstrumentId(k) != 0)
            slots.push_back(k);
    }
    return slots;
}

std::vector<uint32_t> PresetParamWrapper::GetParameterIds(uint32_t slot, int32_t /*tableSet*/) const
{
    return ListParameterIds(slot, [this](const ParamDescriptor& descriptor) { return Passes(descriptor); });
}

// Ignores mParamFilter, unlike GetParameterIds. With controlsOnly the result is narrowed further
// to names that IsHardwareControlParam accepts.
std::vector<uint32_t> PresetParamWrapper::GetMidiAssignableParameterIds(uint32_t slot,
                                                                        bool controlsOnly) const
{
    return ListParameterIds(
        slot,
        [controlsOnly](const ParamDescriptor& descriptor)
        {
            // One shared bit with the filter is enough here, whereas Passes demands all of its
            // bits.
            const bool assignable = (descriptor.mStorageFlags.to_ullong() & kMidiAssignableFilter) != 0 ||
                                    descriptor.HasStorageFlag(kResetOnPresetLoad);
            // The parameters through which the host hands over controllers
            // and program changes carry MIDI in: a controller learned for one
            // would stand for another controller, no sound's parameter.
            const bool carriesMidi = (descriptor.mVstFlags & (kVstMidiCCHelper | kVstProgramChange)) != 0;
            return assignable && !carriesMidi && (!controlsOnly || IsHardwareControlParam(descriptor.mName));
        });
}

// Lists ids slot by slot, internal parameters before VST ones. Slots without an instrument or
// without known descriptors are skipped, and a missing controller gives an empty list.
std::vector<uint32_t>
PresetParamWrapper::ListParameterIds(uint32_t slot,
                                     const std::function<bool(const ParamDescriptor&)>& takes) const
{
    std::vector<uint32_t> ids;
    if (mController == nullptr)
        return ids;
    for (const uint32_t k : GetSlots(slot))
    {
        const int32_t instrument = mController->GetParameters().GetSlotInstrumentId(k);
        if (instrument == 0)
            continue;
        const ParameterDescriptors* descriptors =
            ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
        if (descriptors == nullptr)
            continue;
        const std::vector<ParamDescriptor>& internal = descriptors->GetInternalParamDescriptors();
        const std::vector<ParamDescriptor>& vst = descriptors->GetVstParamDescriptors();
        ids.reserve(ids.size() + internal.size() + vst.size());
        for (uint32_t index = 0; index < internal.size(); ++index)
        {
            // The id is built from the position in the table, so a rejected entry leaves a gap
            // instead of shifting later ids. Both tables count from 0, and kInternalParamFlag
            // keeps their ids apart.
            if (takes(internal[index]))
                ids.push_back(MakeParamId(k, kInternalParamFlag | index));
        }
        for (uint32_t index = 0; index < vst.size(); ++index)
        {
            if (takes(vst[index]))
                ids.push_back(MakeParamId(k, index));
        }
    }
    return ids;
}

// Every read, write and erase of the preset's maps must use this key. Without the slot in it, two
// slots with the same instrument would overwrite each other's values.
std::string PresetParamWrapper::GetParamKey(const ParamDescriptor& descriptor, uint32_t slot)
{
    return ParameterDescriptors::MakeSlotParamName(slot, descriptor.mName);
}

// Works out what a load should set. An empty optional means "leave the parameter alone" and is
// returned only for an optimised float that already has the value; a key absent from the preset
// yields the default.
std::optional<ParamValue> PresetParamWrapper::GetPresetValue(const JuceBrenvikLib::PresetData& preset,
                                                             const std::string& key,
                                                             const ParamDescriptor& descriptor,
                                                             const ParamValue* current) const
{
    const ParamValue& fallback = descriptor.mDefaultValue;
    const bool reset = descriptor.HasStorageFlag(kResetOnPresetLoad);
    // An unchanged value is not set again.
    const bool optimized = descriptor.HasStorageFlag(kOptimizedLoad) && current != nullptr;
    if (fallback.IsFloat())
    {
        // Comes before the comparison with the current value, so a reset is returned even when
        // nothing would change.
        if (reset)
            return ParamValue(descriptor.mResetValue);
        const auto found = preset.paramValues.find(key);
        const float value = found != preset.paramValues.end()
                                ? KeepNormalised(found->second, fallback.GetFloat())
                                : fallback.GetFloat();
        if (optimized && current->EqualsFloat(value))
            return std::nullopt;
        return ParamValue(value);
    }
    const auto found = preset.paramTexts.find(key);
    if (reset || found == preset.paramTexts.end())
        return fallback;
    const std::string& text = found->second;
    const uint64_t size = fallback.GetDataSize();
    // Only reports the mismatch; FitDataText does the fitting. Data that is too long ranks as an
    // error because its tail is lost, while short data is merely padded.
    if (!text.empty() && text.size() != size && !descriptor.HasStorageFlag(kVariableSizeData))
    {
        const bool longer = text.size() > size;
        BRENVIK_LOG("preset", longer ? kLogError : kLogWarning,
                    longer ? "Data size too big for parameter " : "Unexpected data size for parameter ", key,
                    " in preset: ", preset.id.name, ", in bank: ", preset.id.pack, ", expected:", size,
                    ", received: ", text.size());
    }
    const std::string fitted = FitDataText(descriptor, text);
    ParamValue data;
    data.SetData(fitted.data(), fitted.size());
    return data;
}

// Fixed-size data is cut or zero-padded to the default's size: with 16 expected, 20 bytes lose 4
// and 12 gain 4 zeros. Variable-size data keeps its length unless it is empty, in which case it
// too becomes zeros of the default's size.
std::string PresetParamWrapper::FitDataText(const ParamDescriptor& descriptor, std::string text)
{
    const uint64_t size = descriptor.mDefaultValue.GetDataSize();
    if (text.empty() || !descriptor.HasStorageFlag(kVariableSizeData))
        text.resize(static_cast<size_t>(size), '\0');
    return text;
}

void PresetParamWrapper::ConvertVersionedValue(JuceBrenvikLib::PresetData& preset,
                                               const ParamDescriptor& descriptor, const std::string& key,
                                               uint32_t slot)
{
    const auto found = preset.paramValues.find(key);
    if (found == preset.paramValues.end() || descriptor.mVersionedEntries.empty())
        return;
    // A reference into the map, so the converters below change the preset in place.
    float& stored = found->second;
    if (descriptor.HasStorageFlag(kResetOnPresetLoad))
        stored = descriptor.mResetValue;
    const Version saved = GetSavedVersion(preset, slot);
    if (descriptor.mIsDiscrete || !NamesOf(descriptor.mItemList).empty())
        ConvertListValue(preset, descriptor, stored, saved);
    else
        ConvertContinuousValue(preset, descriptor, stored, saved);
}

// Run this once per loaded preset. The saved version isn't updated here, so a second pass would
// take converted values for old ones and convert them again.
void PresetParamWrapper::ConvertVersionedParams(JuceBrenvikLib::PresetData& preset, uint32_t slot) const
{
    if (mController == nullptr)
        return;
    for (const uint32_t k : GetSlots(slot))
    {
        const int32_t instrument = mController->GetParameters().GetSlotInstrumentId(k);
        const ParameterDescriptors* descriptors =
            instrument != 0 ? ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument))
                            : nullptr;
        if (descriptors == nullptr)
            continue;
        for (const uint32_t index : descriptors->GetVersionedParams())
        {
            const ParamDescriptor& descriptor = descriptors->GetDescriptor(index);
            ConvertVersionedValue(preset, descriptor, GetParamKey(descriptor, k), k);
        }
    }
}

// Slot 0 means the main slot alone here, not all slots as in GetSlots. Slot n needs children[n -
// 1] to exist. Returns 0 without running the converter when a precondition fails.
uint32_t PresetParamWrapper::RunPresetConverter(JuceBrenvikLib::PresetData& preset, uint32_t slot) const
{
    if (mController == nullptr || (slot != 0 && slot > preset.children.size()))
        return 0;
    // A slot without a known instrument has nothing to convert to.
    const int32_t instrument = mController->GetParameters().GetSlotInstrumentId(slot);
    if (instrument <= 0 ||
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument)) == nullptr)
        return 0;
    return RunVersionedConverter(mController->GetVersionedPresetConverter(), preset, slot,
                                 &mController->mDescriptors, static_cast<uint32_t>(instrument));
}

void PresetParamWrapper::StoreValue(JuceBrenvikLib::PresetData& preset, const std::string& key,
                                    const ParamDescriptor& descriptor, const ParamValue& value,
                                    bool userChangedMacro)
{
    // An optimised save can leave out a default value without loss, because GetPresetValue returns
    // the default for a missing key.
    const bool unstored = descriptor.HasStorageFlag(kResetOnPresetLoad) ||
                          (descriptor.HasStorageFlag(kSavedInPresetOnMacroChange) && !userChangedMacro) ||
                          (descriptor.HasStorageFlag(kOptimizedSave) && value == descriptor.mDefaultValue);
    if (value.IsFloat())
    {
        // Erases instead of just skipping, so a value stored earlier under this key can't survive
        // the capture and come back on load.
        if (unstored)
            preset.paramValues.erase(key);
        else
            preset.paramValues[key] = value.GetFloat();
        return;
    }
    if (unstored)
    {
        preset.paramTexts.erase(key);
        return;
    }
    // The explicit length keeps zero bytes inside the data. Building a string from a null pointer
    // isn't allowed, so missing data is stored as an empty text.
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
    preset.paramTexts[key] =
        bytes != nullptr ? std::string(bytes, static_cast<size_t>(value.GetDataSize())) : std::string();
}

// Handles exactly the given slot, so 0 cleans the main slot only. A filter of 0 excludes nothing,
// which makes the early return equivalent to a full pass.
void PresetParamWrapper::RemoveFilteredOutParams(JuceBrenvikLib::PresetData& preset, uint32_t slot) const
{
    if (mParamFilter == 0 || mController == nullptr)
        return;
    const int32_t instrument = mController->GetParameters().GetSlotInstrumentId(slot);
    const ParameterDescriptors* descriptors =
        instrument != 0 ? ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument)) : nullptr;
    if (descriptors == nullptr)
        return;
    // Each slot's entries under its own key: a part's filtered-out entries
    // never take the main slot's.
    const auto remove = [&](const std::vector<ParamDescriptor>& table)
    {
        for (const ParamDescriptor& descriptor : table)
        {
            // Unlike in Passes, the reset flag earns no exemption: such an entry is erased too,
            // and a load still resets the parameter because it doesn't read the entry.
            if ((descriptor.mStorageFlags.to_ullong() & mParamFilter) == mParamFilter)
                continue;
            if (descriptor.mDefaultValue.IsFloat())
                preset.paramValues.erase(GetParamKey(descriptor, slot));
            else
                preset.paramTexts.erase(GetParamKey(descriptor, slot));
        }
    };
    remove(descriptors->GetInternalParamDescriptors());
    remove(descriptors->GetVstParamDescriptors());
}

// Dereferences mController unchecked, so callers test it first. The live flag matters because the
// two sets may hold different instruments in the same slot.
const ParamDescriptor& PresetParamWrapper::DescriptorOf(uint32_t parameterId, bool live) const
{
    SlotParameters& parameters = mController->GetParameters();
    const uint32_t slot = GetSlotOfParamId(parameterId);
    if (slot >= InternalParamIds::kSlotCount)
        return parameters.GetParamDescriptor(parameterId, std::nullopt);
    return parameters.GetParamDescriptor(parameterId, parameters.GetSlot(slot, live).mInstrumentId);
}

void PresetParamWrapper::ApplyParameter(const JuceBrenvikLib::PresetData& preset, uint32_t parameterId,
                                        int32_t tableSet)
{
    if (mController == nullptr)
        return;
    const bool live = tableSet == kLiveTableSet;
    const ParamDescriptor& descriptor = DescriptorOf(parameterId, live);
    const uint32_t slot = GetSlotOfParamId(parameterId);
    // Must stay ahead of GetSlot below, which would otherwise be asked for a slot outside the
    // range.
    if (slot >= InternalParamIds::kSlotCount)
        return;
    SlotParameters& parameters = mController->GetParameters();
    SlotData slotData;
    slotData.mSlot = &parameters.GetSlot(slot, live);
    slotData.mVstParameters = &parameters.GetVstParameters(live);
    slotData.mListenerRegistry = &parameters.GetListenerRegistry();
    slotData.mSlotId = static_cast<int32_t>(slot);
    slotData.mLive = live;
    const BaseParameter* parameter = SlotParameters::LookUpParamEntry(parameterId, slotData);
    // No current value is passed during a live load, so the unchanged-value shortcut is off and
    // the value is set every time.
    std::optional<ParamValue> value =
        GetPresetValue(preset, GetParamKey(descriptor, slot), descriptor,
                       !live && parameter != nullptr ? &parameter->GetValue() : nullptr);
    if (!value)
        return;
    if (mChangeSource == ParamSource::kController)
        parameters.SetParamValueFromSource(ParamSource::kController, parameterId, *value);
    else
        SlotParameters::AssignParamValue(slotData, descriptor, mChangeSource, parameterId, *value);
}

void PresetParamWrapper::CaptureParameter(JuceBrenvikLib::PresetData& preset, uint32_t parameterId,
                                          int32_t /*tableSet*/)
{
    if (mController == nullptr)
        return;
    SlotParameters& parameters = mController->GetParameters();
    // On the loader's thread during a live load, the set that load fills.
    const bool live = parameters.UsesLiveParameterSet();
    const ParamDescriptor& descriptor = DescriptorOf(parameterId, live);
    const uint32_t slot = GetSlotOfParamId(parameterId);
    // An id with a slot out of range ends up as a null parameter, and the preset is left
    // untouched.
    const BaseParameter* parameter =
        slot < InternalParamIds::kSlotCount ? parameters.GetParameter(parameterId) : nullptr;
    if (parameter == nullptr)
        return;
    // Nothing tracks macro edits: such values are always kept, as the
    // state's and the preset's captures keep them.
    StoreValue(preset, GetParamKey(descriptor, slot), descriptor, parameter->GetValue(),
               /*userChangedMacro=*/true);
}

std::string PresetParamWrapper::GetParameterDisplayText(uint32_t parameterId, int32_t /*options*/) const
{
    return mController != nullptr ? mController->GetParamDescriptorById(parameterId).mDisplayName
                                  : std::string();
}

std::string PresetParamWrapper::GetParameterName(uint32_t parameterId, int32_t /*options*/) const
{
    return mController != nullptr ? mController->GetParamDescriptorById(parameterId).mName : std::string();
}

// Returns -1 when there is no controller.
int32_t PresetParamWrapper::GetParameterPart(uint32_t parameterId) const
{
    return mController != nullptr ? mController->GetParamDescriptorById(parameterId).mSingleId : -1;
}

// The product id is tested before the range check, so it gets the plugin version whatever its
// number. Ids that are not positive or have no descriptors give an empty string.
std::string PresetParamWrapper::GetInstrumentVersion(int32_t instrumentId) const
{
    if (instrumentId == static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId))
        return kPluginVersion;
    if (instrumentId <= 0)
        return {};
    const ParameterDescriptors* descriptors =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId));
    return descriptors != nullptr ? descriptors->GetInstrumentVersionGenerated() : std::string();
}

} // namespace Brenvik::WrapperLib
