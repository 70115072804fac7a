/*
 * Keeps the on-screen selectors in step with the mappings. Selectors are recorded in slot 0, under
 * the id of the parameter they name, and a refresh finds the list of a source and pushes text,
 * defined state and macro state to its selectors. RefreshMappedParamLabels does this for one
 * source; the full refresh and the refresh after an edit are built on it. Whether a holder points
 * anywhere is read from its parameter value, where -1 means nowhere. The lists hold plain
 * pointers, so a selector has to be unrecorded before it is destroyed.
 */
#include <algorithm>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

bool IsMacro(const ParamDescriptor& descriptor)
{
    return descriptor.mMappingCount > 1;
}

} // namespace

std::optional<uint32_t> ParamMappingMgr::FindMainParamId(const std::string& name) const
{
    // A negative instrument id means slot 0 has no table to search. Callers rely on this: once an
    // id comes back, the instrument id can be cast to unsigned.
    const int32_t instrument = mSlotStates[0].instrumentId;
    if (instrument < 0)
        return std::nullopt;
    const std::optional<uint32_t> index =
        ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), name);
    if (!index)
        return std::nullopt;
    return MakeParamId(0, *index);
}

namespace
{

// The selector's parameter; a name the main slot does not know is logged.
std::optional<uint32_t> SelectorParamId(const ParamMappingMgr& manager, const IParamSelectorView& selector)
{
    const std::optional<uint32_t> id = manager.FindMainParamId(selector.GetSelectedParamName());
    if (!id)
        BRENVIK_LOG("parameters", kLogError,
                    "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ",
                    selector.GetSelectedParamName());
    return id;
}

} // namespace

void ParamMappingMgr::RecordParamSelector(IParamSelectorView& selector)
{
    const std::optional<uint32_t> id = SelectorParamId(*this, selector);
    if (!id)
        return;
    // Only lists that already exist are filled. A parameter without one is passed over silently,
    // and a selector recorded twice is listed, and refreshed, twice.
    auto& selectors = mSlotStates[0].paramSelectors;
    const auto found = selectors.find(static_cast<int32_t>(*id));
    if (found != selectors.end())
        found->second.push_back(&selector);
}

void ParamMappingMgr::UnrecordParamSelector(IParamSelectorView& selector)
{
    // Called just for the log entry it writes when the name is unknown; the removal below does not
    // depend on the id.
    SelectorParamId(*this, selector);
    // Whatever its name resolves to now, the selector is left in no list.
    for (SlotMappingState& state : mSlotStates)
    {
        for (auto& [source, list] : state.paramSelectors)
            list.erase(std::remove(list.begin(), list.end(), &selector), list.end());
    }
}

// Shows the target of one mapping on the selectors of its source. A destinationId of -1 leaves the
// label empty, which blanks the text and marks the selector undefined. A source that has no slot,
// no source entry or no selector list ends the call without any change.
void ParamMappingMgr::RefreshMappedParamLabels(int32_t sourceId, int32_t destinationId, int32_t mappingIndex)
{
    if (sourceId == -1)
        return;
    const auto source = static_cast<uint32_t>(sourceId);
    uint32_t slot = 0;
    if (!ParameterDescriptors::GetSlotIdFromParamId(kSlotCount, source, slot))
        return;
    SlotMappingState& state = mSlotStates[slot];
    const auto info = state.sources.find(source);
    if (info == state.sources.end())
        return;

    std::string label;
    std::string prefix;
    uint32_t destinationSlot = 0;
    if (destinationId != -1 && ParameterDescriptors::GetSlotIdFromParamId(
                                   kSlotCount, static_cast<uint32_t>(destinationId), destinationSlot))
    {
        if (info->second.mappedParamDef != nullptr)
            prefix = info->second.mappedParamDef->slotPrefixes[destinationSlot];
        BuildMappedParamName(static_cast<uint32_t>(destinationId), label, prefix);
    }

    const uint64_t nbMapping = info->second.nbMapping;
    // The assigned state sent at the end of the loop concerns the destination when there is one,
    // otherwise the source itself.
    const uint32_t macroId = destinationId != -1 ? static_cast<uint32_t>(destinationId) : source;
    const ParamDescriptor& macro = mParams.GetParamDescriptorById(macroId);
    const auto found = state.paramSelectors.find(sourceId);
    if (found == state.paramSelectors.end())
        return;
    // Copied: a signal's slot may build or destroy selectors.
    const std::vector<IParamSelectorView*> selectors = found->second;
    for (IParamSelectorView* selector : selectors)
    {
        if (selector == nullptr)
            continue;
        const int32_t m = selector->GetMappingIndex();
        // An index of -1 stands for the source as a whole. With nbMapping 4 and mappingIndex 2, a
        // selector with index 2 shows the target, one with -1 shows the macro's name and one with
        // 1 keeps its text. With nbMapping 1, a selector with -1 shows the target, whichever
        // mappingIndex is given.
        if (m != mappingIndex && (m != -1 || nbMapping == 0))
        {
            // Another mapping of the source: not this selector's.
        }
        else if (m == -1 && nbMapping > 1)
        {
            // A macro's own selector shows the macro's name, also when the
            // name itself is refreshed.
            std::string name;
            // The name comes from the working slot, which need not be the slot of the source.
            // macroParamIds and macroNames run in parallel, so the position found in the first
            // picks the name in the second; a miss leaves the name empty for the fallback below.
            if (mWorkingSlot < kSlotCount)
            {
                const SlotMappingState& working = mSlotStates[mWorkingSlot];
                const auto at =
                    std::find(working.macroParamIds.begin(), working.macroParamIds.end(), sourceId);
                const auto position = static_cast<size_t>(at - working.macroParamIds.begin());
                if (at != working.macroParamIds.end() && position < working.macroNames.size())
                    name = working.macroNames[position];
            }
            if (name.empty())
            {
                const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(source);
                name = descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
            }
            selector->ShowText(name);
            selector->RepaintView();
        }
        else
        {
            selector->ShowText(selector->ShowsPrefix() && !label.empty() ? prefix + label : label);
            selector->RepaintView();
            selector->SetDefined(!label.empty());
            selector->SendParamDefined(selector->IsDefined() ? 1 : 0);
        }
        // Reached also by selectors whose text was left alone above, so a change in one mapping
        // updates the macro state of every selector of the source.
        if (IsMacro(macro))
            UpdateMacroAssignedState(*selector, macro);
    }
}

void ParamMappingMgr::RefreshAllMappings(bool ignoreSlotParams)
{
    // The flag stays set after this call. While it is true OnMacroNameChanged returns at once, so
    // the name pass below has an effect only when false was passed.
    mIgnoreSlotParams = ignoreSlotParams;
    for (const MappedTarget& target : CollectMappedTargets())
        RefreshMappedParamLabels(target.sourceId, target.targetId, target.index);
    if (mCurrentSlot >= kSlotCount)
        return;
    // A copy, so the loop does not depend on the slot's own list staying unchanged while names are
    // being refreshed.
    const std::vector<int32_t> names = mSlotStates[mCurrentSlot].macroNameParamIds;
    for (const int32_t id : names)
    {
        if (id != -1)
            OnMacroNameChanged(static_cast<uint32_t>(id));
    }
}

// Tells the selector whether at least one of the macro's holders points somewhere. Only slot 0 is
// searched for the first holder, and nothing is sent when its name or the descriptor table cannot
// be found.
void ParamMappingMgr::UpdateMacroAssignedState(IParamSelectorView& selector, const ParamDescriptor& macro)
{
    const std::optional<uint32_t> first = FindMainParamId(macro.mMappingParamName);
    if (!first)
        return;
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(mSlotStates[0].instrumentId));
    if (tables == nullptr)
        return;
    // The holders follow each other in the macro's table; the table's end
    // ends them.
    const bool internal = (*first & kInternalParamFlag) != 0;
    const size_t tableSize =
        internal ? tables->GetInternalParamDescriptors().size() : tables->GetVstParamDescriptors().size();
    // Internal parameters have a table of their own, so the flag is removed to get the position in
    // it. With 4 mappings, a first index of 10 and a table of 12 entries, only holders 10 and 11
    // are read.
    const uint32_t index = *first & ~kInternalParamFlag;
    bool assigned = false;
    for (uint64_t k = 0; k < macro.mMappingCount && index + k < tableSize && !assigned; ++k)
        assigned = MappingDetail::ReadHolderValue(
                       mParams.GetConstParamInterface(*first + static_cast<uint32_t>(k)).GetValue()) != -1;
    selector.SendAssociatedMacroDefined(assigned ? 1 : 0);
}

void ParamMappingMgr::RefreshAfterMappingEdit(uint32_t sourceId, int32_t destinationId, int32_t position)
{
    RefreshMappedParamLabels(static_cast<int32_t>(sourceId), destinationId, position);
    // An edited source may itself be the target of another one, whose label then needs the new
    // state too. Only the first such source is refreshed.
    for (const MappedTarget& target : CollectMappedTargets())
    {
        if (target.targetId == static_cast<int32_t>(sourceId))
        {
            RefreshMappedParamLabels(target.sourceId, static_cast<int32_t>(sourceId), position);
            break;
        }
    }
    if (mMacroContentPanel != nullptr)
        mMacroContentPanel->RefreshDestinations();
}

void ParamMappingMgr::OnSlotMappingsClearing(uint32_t slot)
{
    // Told before the range check, so the panel also hears of a slot number that has no selector
    // lists.
    if (mMacroContentPanel != nullptr)
        mMacroContentPanel->OnSlotCleared(slot);
    if (slot >= kSlotCount)
        return;
    for (auto& [source, selectors] : mSlotStates[slot].paramSelectors)
    {
        for (IParamSelectorView* selector : selectors)
        {
            if (selector == nullptr)
                continue;
            selector->ShowText("");
            selector->RepaintView();
        }
    }
}

// Asks the holders' current parameter values, not the destination ids stored in the entry. An
// entry without holders gives false.
bool ParamMappingMgr::MacroHasDestination(const MappingEntry& entry) const
{
    return std::any_of(
        entry.holderParamIds.begin(), entry.holderParamIds.end(),
        [this](int32_t holder)
        {
            return MappingDetail::ReadHolderValue(
                       mParams.GetConstParamInterface(static_cast<uint32_t>(holder)).GetValue()) != -1;
        });
}

} // namespace Brenvik::WrapperLib
