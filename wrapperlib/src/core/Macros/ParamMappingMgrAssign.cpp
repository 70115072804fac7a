/*
 * Changes which destination parameters a mapping source drives. A change comes from the current
 * assign target, from a destination picked by name, from an id given directly, or from re-mapping
 * a macro whose ranges have gone out of bounds. Each of these routes ends in
 * SetMappedParameterModel, which takes the source, the destination (kInvalidParamId to clear) and
 * the position in the source's list. Name lookups run against a slot's instrument, so mSlotStates,
 * mCurrentSlot and mWorkingSlot must describe the right slot before the call.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The result has to be tested before slot is used, since FindSourceNamed indexes mSlotStates with
// it.
bool AssignSlotOf(uint32_t id, uint32_t& slot)
{
    return ParameterDescriptors::GetSlotIdFromParamId(ParamMappingMgr::kSlotCount, id, slot);
}

// A definition's destination slot, -1 (current) and -2 (any) taken as the
// source's own.
int32_t DestinationSlot(const MappedParamDef* definition, int32_t sourceSlot)
{
    // A missing definition counts as -1, so such a source maps within its own slot. For sourceSlot
    // 2, a destSlot of -1 gives 2 and a destSlot of 0 gives 0. The result is not range-checked
    // here; callers compare it with kSlotCount before indexing.
    const int32_t slot = definition != nullptr ? definition->destSlot : -1;
    return slot == -1 || slot == ParamMappingMgr::kAnySlot ? sourceSlot : slot;
}

} // namespace

std::optional<float> ParamMappingMgr::FloatOfKnownParam(int32_t id) const
{
    // Tested before the cast, which would turn -1 into 4294967295.
    if (id == -1)
        return std::nullopt;
    try
    {
        // GetFloat logs a data value and gives 0.
        return mParams.GetConstParamInterface(static_cast<uint32_t>(id)).GetValue().GetFloat();
    }
    catch (const std::out_of_range&)
    {
        // An id the model does not hold is an expected outcome, so callers get an empty value they
        // can tell apart from a real 0.
        return std::nullopt;
    }
}

// Writes id only when a source is found. The returned pointer refers to the entry inside the
// slot's sources, so it must not outlive that entry.
const ParamMappingMgr::SourceInfo* ParamMappingMgr::FindSourceNamed(const std::string& name,
                                                                    uint32_t& id) const
{
    // Selectors name their sources as the main slot's instrument does.
    const std::optional<uint32_t> index =
        ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(mSlotStates[0].instrumentId), name);
    uint32_t slot = 0;
    if (!index || !AssignSlotOf(*index, slot))
        return nullptr;
    // A parameter can exist in the instrument without being a source; such a name gives null just
    // as an unknown one does.
    const auto found = mSlotStates[slot].sources.find(*index);
    if (found == mSlotStates[slot].sources.end())
        return nullptr;
    id = *index;
    return &found->second;
}

void ParamMappingMgr::NotifyMappingChanged()
{
    if (mPresetManager != nullptr)
        mPresetManager->SetPresetModified();
}

void ParamMappingMgr::AssignParamToAssignTarget(uint32_t paramId)
{
    const int32_t source = mAssign.GetAssignTargetParamId();
    if (source == -1 || paramId == kInvalidParamId)
        return;
    // The forwarding list and the value are read before the mapping changes, so they describe the
    // state the user assigned from.
    const std::vector<uint32_t> forwarding = GetParamsMappedTo(static_cast<uint32_t>(source));
    const std::optional<float> value = FloatOfKnownParam(static_cast<int32_t>(paramId));
    SetMappedParameterModel(static_cast<uint32_t>(source), paramId, 0);
    mAssign.SetAssignTargetParam(static_cast<int32_t>(paramId));
    // The one parameter that forwards to the source now moves the new
    // destination from where it stands.
    if (forwarding.size() != 1)
        return;
    // Reached only with exactly one forwarding parameter. With none or several, the new mapping
    // stands and no value is written back.
    RefreshMappedParamLabels(static_cast<int32_t>(forwarding[0]), source, 0);
    if (value)
        SetMappedParamBaseValue(ParamSource::kMacroEdit, paramId, ParamValue(*value));
}

// True only when at least one entry was re-mapped. The current slot and the edited macro may have
// been switched even when the result is false.
bool ParamMappingMgr::RepairMacroMappings(uint32_t slot, int32_t macroIndex)
{
    if (slot >= kSlotCount || mSlotStates[slot].instrumentId == 0)
        return false;
    if (slot != mCurrentSlot)
    {
        // Both indexes move before the load, and the load comes before the lookup below, which
        // reads the state of this slot.
        mCurrentSlot = slot;
        mWorkingSlot = slot;
        LoadCurrentSlot(ParamSource::kController, false, false, false, slot);
    }
    SetEditedMacroIndex(macroIndex);
    const MappingEntry* found =
        macroIndex < 0 ? nullptr : FindMacroEntry(mSlotStates[slot], static_cast<uint64_t>(macroIndex));
    if (found == nullptr)
        return false;
    // Re-mapping rewrites the family: walk a copy.
    const MappingEntry entry = *found;
    bool changed = false;
    // The first source stands for the whole entry. Without one the loop is skipped and the call
    // reports no change.
    const int32_t macro = entry.sourceIds.empty() ? -1 : entry.sourceIds[0];
    for (size_t i = 0; macro != -1 && i < entry.holderParamIds.size(); ++i)
    {
        // Holders store ids relative to their slot. The -1 test must come before the slot offset
        // is added: in slot 1 an empty holder would otherwise become kParamIdsPerSlot - 1, which
        // looks like a real id.
        int32_t destination = MappingDetail::ReadHolderValue(
            mParams.GetConstParamInterface(static_cast<uint32_t>(entry.holderParamIds[i])).GetValue());
        if (destination == -1)
            continue;
        destination += static_cast<int32_t>(slot * kParamIdsPerSlot);
        const std::optional<float> before = FloatOfKnownParam(destination);
        // A range list shorter than the holder list gives an empty value, and the entry is then
        // left as it is.
        const std::optional<float> low =
            i < entry.minValueParamIds.size() ? FloatOfKnownParam(entry.minValueParamIds[i]) : std::nullopt;
        const std::optional<float> high =
            i < entry.maxValueParamIds.size() ? FloatOfKnownParam(entry.maxValueParamIds[i]) : std::nullopt;
        if (!before || !low || !high)
            continue;
        // NaN counts as out of range.
        if (!(*low >= 0.0f) || *high > 1.0f)
        {
            BRENVIK_LOG("gui", kLogWarning, "Unmap - remap parameter at idx ", static_cast<uint64_t>(i));
            // Clearing the position first makes the second call build the mapping afresh with a
            // new range instead of keeping the bad one. Both calls use i, so the destination keeps
            // its place in the list.
            SetMappedParameterModel(static_cast<uint32_t>(macro), kInvalidParamId, static_cast<int32_t>(i));
            SetMappedParameterModel(static_cast<uint32_t>(macro), static_cast<uint32_t>(destination),
                                    static_cast<int32_t>(i));
            changed = true;
        }
        // Re-mapping should leave the destination's value alone; a difference is only logged, not
        // undone.
        const std::optional<float> after = FloatOfKnownParam(destination);
        if (after && *after != *before)
            BRENVIK_LOG("gui", kLogError, "Invalid fix changing value from ", *before, " to ", *after);
    }
    if (!changed)
    {
        // Every preset load asks; a mapping with nothing to mend is the rule.
        BRENVIK_LOG("gui", kLogDebug, "No changes.");
        return false;
    }
    // The macro's present value is written again, so that its destinations are updated through the
    // rebuilt mapping.
    const float value = FloatOfKnownParam(macro).value_or(0.0f);
    BRENVIK_LOG("gui", kLogWarning, "Reset the macro value (to force update of slot 0 parameter) to ", value);
    SetMappedParamBaseValue(ParamSource::kMacroEdit, static_cast<uint32_t>(macro), ParamValue(value));
    return true;
}

std::vector<ParamMappingMgr::SelectableParam>
ParamMappingMgr::GetSelectableParams(const std::string& sourceName, bool withPrefix)
{
    std::vector<SelectableParam> result;
    if (mWorkingSlot >= kSlotCount)
        return result;
    uint32_t sourceId = 0;
    const SourceInfo* source = FindSourceNamed(sourceName, sourceId);
    if (source == nullptr || source->mappedParamDef == nullptr)
        return result;
    const SourceInfo& info = *source;
    const MappedParamDef& definition = *info.mappedParamDef;
    const uint32_t page = GetCurrentMappingPage(definition.kind);
    if (page >= definition.pages.size())
        return result;

    // A copy, because the slot's extra names are appended and the shared definition must stay
    // unchanged.
    MappingPage candidates = definition.pages[page];
    for (const std::string& name : mSlotStates[mWorkingSlot].families[definition.name].extraDestinationNames)
    {
        MappingDestination extra;
        extra.name = name;
        candidates.push_back(std::move(extra));
    }

    // A source with a negative slot belongs to no fixed slot and is treated as part of the working
    // slot.
    const int32_t ownSlot = info.slot >= 0 ? info.slot : static_cast<int32_t>(mWorkingSlot);
    const int32_t slot = DestinationSlot(&definition, ownSlot);
    if (slot < 0 || slot >= static_cast<int32_t>(kSlotCount))
        return result;
    const auto destinationSlot = static_cast<uint32_t>(slot);
    for (const MappingDestination& candidate : candidates)
    {
        if (!candidate.selectable || candidate.name == "-")
            continue;
        const std::optional<uint32_t> inSlot = ParameterDescriptors::FindParamIdByName(
            static_cast<uint32_t>(mSlotStates[destinationSlot].instrumentId), candidate.name);
        if (!inSlot)
            continue;
        const uint32_t destination = MakeParamId(destinationSlot, *inSlot);
        // For a forwarding parameter this is the title of what it finally drives; one that drives
        // nothing has no title and is dropped.
        const std::string shown = GetMappedParamDisplayName(destination, withPrefix);
        if (shown.empty())
            continue;
        const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(destination);
        int32_t mappedSlot = 0;
        if (descriptor.HasMappingRole(MappingRole::kMappable))
        {
            // Macros, and what leads to them, are not offered.
            uint32_t number = 0;
            if (GetMacroNumber(destination, number))
                continue;
            mappedSlot = descriptor.mMappedSlot;
        }
        // The plain candidate name is kept beside the shown text, because SelectParamForSource
        // looks destinations up by that name.
        result.push_back({mappedSlot, candidate.name,
                          (withPrefix ? definition.slotPrefixes[destinationSlot] : std::string()) + shown});
    }
    return result;
}

// The result tells whether destName was found, not whether a mapping exists afterwards: a
// forwarding destination that leads nowhere clears the position and still gives true.
bool ParamMappingMgr::SelectParamForSource(const std::string& sourceName, const std::string& destName,
                                           int32_t position, int32_t depth)
{
    // Ends assign mode before any lookup, so it is off even when the source is unknown.
    mAssign.SetAssignModeParam(false);
    uint32_t sourceId = 0;
    const SourceInfo* source = FindSourceNamed(sourceName, sourceId);
    if (source == nullptr)
        return false;
    const SourceInfo& info = *source;
    const int32_t ownSlot = info.slot >= 0 ? info.slot : static_cast<int32_t>(mWorkingSlot);
    const int32_t slot = DestinationSlot(info.mappedParamDef, ownSlot);

    std::optional<uint32_t> inSlot;
    if (slot >= 0 && slot < static_cast<int32_t>(kSlotCount))
        inSlot = ParameterDescriptors::FindParamIdByName(
            static_cast<uint32_t>(mSlotStates[static_cast<size_t>(slot)].instrumentId), destName);
    uint32_t destination = kInvalidParamId;
    if (inSlot)
    {
        // With Pad driving Pad2 and Pad2 driving Drive, picking Pad maps to Pad at depth 0, to
        // Pad2 at depth 1 and to Drive at depth 2.
        destination = MakeParamId(static_cast<uint32_t>(slot), *inSlot);
        // A forwarding destination hands the mapping on to what it drives.
        for (;
             depth > 0 && mParams.GetParamDescriptorById(destination).HasMappingRole(MappingRole::kMappable);
             --depth)
        {
            int32_t next = -1;
            if (!GetMappedParamId(destination, next) || next == -1)
            {
                destination = kInvalidParamId;
                break;
            }
            destination = static_cast<uint32_t>(next);
        }
    }

    if (mCurrentSlot < kSlotCount)
    {
        constexpr int32_t kReservedHardwareMappingChanged = 19;
        if (const std::optional<uint32_t> changed = mParams.GetReservedInternalParamId(
                kReservedHardwareMappingChanged, static_cast<int32_t>(mCurrentSlot)))
            mParams.SetParamValueFromSource(ParamSource::kMacroEdit, *changed, ParamValue(1.0f));
    }
    // Also runs for an unknown destination, whose kInvalidParamId clears the position.
    SetMappedParameterModel(sourceId, destination, position);
    NotifyMappingChanged();
    return inSlot.has_value();
}

// A destId of -1 removes the mapping at position; the preset is marked as modified either way.
void ParamMappingMgr::SetMappingAndNotify(uint32_t sourceId, int32_t destId, int32_t position)
{
    SetMappedParameterModel(sourceId, static_cast<uint32_t>(destId), position);
    NotifyMappingChanged();
}

} // namespace Brenvik::WrapperLib
