/*
 * Builds the mapping tables of a slot from its instrument's parameter descriptors, and serves the
 * macros on top of them: names, the edited macro, assignment and generation. InitializeSlot writes
 * to the staging half of mSlotStates, at slot + kSlotCount, while the other methods read the live
 * half. In a family, position k of each per-holder list belongs to holder k, with -1 for none, and
 * much of the code depends on that alignment. mCurrentSlot and mWorkingSlot act as hidden inputs:
 * GenerateMacro switches them around its calls to GetHardwareMappedTarget and
 * AssignParamToEditedMacro, then puts them back.
 */
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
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

using MappingDetail::kDefaultFamily;
using MappingDetail::kHardwareFamily;

constexpr int32_t kBuiltInFamilyKind = 3;
// Slot 0 without an instrument maps as the product's own instrument.
constexpr int32_t kMainSlotInstrument = 51;

// The number that ends a text, when it has one that fits.
std::optional<int64_t> HolderTrailingNumber(const std::string& text)
{
    // Text made only of digits comes back whole from StripTrailingDigits, so "42" has no number
    // here while "Dest12" gives 12. Eighteen digits always fit in int64_t; more could make stoll
    // throw.
    const std::string stem = StripTrailingDigits(text);
    if (stem.size() == text.size() || text.size() - stem.size() > 18)
        return std::nullopt;
    return std::stoll(text.substr(stem.size()));
}

template <typename List> void ResizeIdsWithNone(List& list, size_t size)
{
    // A plain resize would fill with 0, which reads as a parameter id. A list longer than size is
    // cut.
    list.resize(size, -1);
}

} // namespace

std::string StripTrailingDigits(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9')
        --end;
    // Text of digits alone is kept whole, so a non-empty name never turns into an empty family
    // name: "Dest12" gives "Dest", "42" stays "42".
    return end == 0 ? text : text.substr(0, end);
}

namespace
{

// The macro of a source table that owns a holder name, or -1.
int32_t FindSourceOfHolder(const std::unordered_map<uint32_t, ParamMappingMgr::SourceInfo>& sources,
                           const std::string& holderName, uint32_t slot)
{
    const std::string holderStem = StripTrailingDigits(holderName);
    // A name without a number counts as number 0.
    const int64_t holderNumber = HolderTrailingNumber(holderName).value_or(0);
    for (const auto& [id, info] : sources)
    {
        // A negative slot marks a source that serves every slot.
        if (info.slot >= 0 && info.slot != static_cast<int32_t>(slot))
            continue;
        if (info.mappingParam == holderName)
            return static_cast<int32_t>(id);
        if (info.nbMapping <= 1 || StripTrailingDigits(info.mappingParam) != holderStem)
            continue;
        // A macro names only its first holder and owns the nbMapping numbers from there on. With
        // first holder "Dest4" and nbMapping 4, "Dest6" has offset 2 and belongs to it, while
        // "Dest8" has offset 4 and does not. The map has no fixed order, so a unique answer needs
        // ranges that do not overlap.
        const int64_t offset = holderNumber - HolderTrailingNumber(info.mappingParam).value_or(0);
        if (offset >= 0 && static_cast<uint64_t>(offset) < info.nbMapping)
            return static_cast<int32_t>(id);
    }
    return -1;
}

// Sorts envelope parameters into envelopes purely by the order in which they arrive: one steps
// parameter, then stepCount positions, then stepCount levels. The first parameter of the entry
// fixes the step count for all its envelopes.
void AttachEnvelopeParam(ParamMappingMgr::MappingEntry& entry, uint32_t id, const ParamDescriptor& descriptor)
{
    if (entry.envelopes.empty())
    {
        entry.envelopeStepCount = MappingDetail::ItemCount(descriptor);
        entry.envelopes.emplace_back().stepCount = entry.envelopeStepCount;
    }
    else
    {
        const ParamMappingMgr::MappingEnvelope& last = entry.envelopes.back();
        // An envelope is full after 2 * stepCount + 1 parameters. With 3 steps that is 1 + 3 + 3 =
        // 7, so the eighth parameter opens the next envelope and becomes its steps parameter.
        if (static_cast<uint64_t>(last.filled) == 2 * last.stepCount + 1)
            entry.envelopes.emplace_back().stepCount = entry.envelopeStepCount;
    }
    // Looked up after the possible emplace_back, which may add an envelope and move the earlier
    // ones.
    ParamMappingMgr::MappingEnvelope& envelope = entry.envelopes.back();
    ++envelope.filled;
    const auto paramId = static_cast<int32_t>(id);
    if (envelope.stepsParamId == -1)
        envelope.stepsParamId = paramId;
    else if (envelope.positionParamIds.count < envelope.stepCount)
        envelope.positionParamIds.Add(paramId);
    else if (envelope.levelParamIds.count < envelope.stepCount)
        envelope.levelParamIds.Add(paramId);
}

} // namespace

// Returns the id of a source by its name, or -1. The slot is that of the caller, not of the state
// searched: a source tied to another slot is passed over even when its name matches.
int32_t MappingDetail::FindSourceByName(const ParamMappingMgr::SlotMappingState& state,
                                        const std::string& name, uint32_t slot)
{
    for (const auto& [id, info] : state.sources)
    {
        if ((info.slot < 0 || info.slot == static_cast<int32_t>(slot)) && info.name == name)
            return static_cast<int32_t>(id);
    }
    return -1;
}

// Fills the staging state of a slot by one walk over the instrument's parameters. It returns false
// for a slot out of range or when the macro check of a part fails; in the latter case the tables
// are still built. A family that a non-empty configuration does not know throws, as does an uneven
// count of amounts and envelopes.
bool ParamMappingMgr::InitializeSlot(uint32_t slot, int32_t instrumentId)
{
    const CTiming timing("timing", kLogInfo, "ParamMappingMgr::InitializeSlot");
    if (slot >= kSlotCount)
        return false;
    const int32_t effective = slot == 0 && instrumentId == 0 ? kMainSlotInstrument : instrumentId;
    // Stays set after the call, so later lookups that go through the working slot use the slot
    // initialized last.
    mWorkingSlot = slot;
    SlotMappingState& staging = mSlotStates[slot + kSlotCount];
    staging.families.clear();
    // Only a part gets here, since slot 0 has just been given an instrument. It is left without
    // families, and that counts as success.
    if (effective == 0)
    {
        staging.instrumentId = 0;
        return true;
    }

    bool result = true;
    // Done before the walk below, which looks up the owners of holders and role parameters in
    // staging.sources.
    if (slot != 0)
    {
        const ParamInterface* macroEdited = mParams.GetConstInternalParamInterface(kInternalMacroEdited, 0);
        const uint64_t expected = macroEdited != nullptr ? macroEdited->GetItemCount() : 0;
        result = ValidateMacroParams(staging, slot, effective, expected);
        InitMappableParameters(staging, slot, effective, mConfig.GetMappedParamDefs());
    }

    // Family name to kind and slot offset, for this call. Without any
    // configuration (no mapping file, or one that was dropped) a holder
    // names no family: the macros have no destinations.
    std::map<std::string, std::pair<int32_t, int32_t>> resolved;
    const auto resolve = [&](const std::string& family) -> std::optional<std::pair<int32_t, int32_t>>
    {
        if (family == kDefaultFamily || family == kHardwareFamily)
            return std::pair<int32_t, int32_t>{kBuiltInFamilyKind, 0};
        if (const auto cached = resolved.find(family); cached != resolved.end())
            return cached->second;
        for (const MappedParamDef& definition : mConfig.GetMappedParamDefs())
        {
            if (definition.name != family)
                continue;
            // A destSlot of -1 means the slot being built: for slot 2 the offset is 2, while a
            // destSlot of 0 always gives 0. The first definition with the name wins.
            const int32_t offset =
                definition.destSlot == -1 ? static_cast<int32_t>(slot) : definition.destSlot;
            return resolved[family] = {definition.kind, offset};
        }
        if (mConfig.GetMappedParamDefs().empty())
            return std::nullopt;
        BRENVIK_THROW("Can't find mapping family " + family);
    };
    // The owning macro: this slot's sources first, then the other live slots.
    const auto findSource = [&](const auto& find) -> int32_t
    {
        // The live state of this same slot is left out of the search, because staging is what is
        // being built for it.
        int32_t found = find(staging);
        for (uint32_t other = 0; other < kSlotCount && found == -1; ++other)
        {
            if (other != slot)
                found = find(mSlotStates[other]);
        }
        return found;
    };

    MappingDetail::ForEachInstrumentParam(
        instrumentId,
        [&](uint32_t index, const ParamDescriptor& descriptor)
        {
            const auto id = static_cast<uint32_t>(MappingDetail::SlotParamId(slot, index));
            if (descriptor.HasMappingRole(MappingRole::kMappingParam))
            {
                const std::string familyName = StripTrailingDigits(descriptor.mName);
                const auto family = resolve(familyName);
                if (!family)
                    return;
                const auto [kind, offset] = *family;
                MappingEntry& entry = staging.families[familyName];
                // Added before the HolderRef below is made, which takes size() - 1 as this
                // holder's position.
                entry.holderParamIds.push_back(static_cast<int32_t>(id));
                entry.kind = kind;
                // Holders of the two built-in families get neither a listener nor a holderParams
                // entry.
                if (kind != kBuiltInFamilyKind)
                {
                    mParams.RegisterParamListener(id, this);
                    staging.holderParams.try_emplace(
                        static_cast<int32_t>(id),
                        HolderRef{familyName, entry.holderParamIds.size() - 1, slot, offset});
                }
                // Added even when no owner is found, as -1, so that sourceIds keeps the same
                // positions as holderParamIds.
                entry.sourceIds.push_back(
                    findSource([&](const SlotMappingState& state)
                               { return FindSourceOfHolder(state.sources, descriptor.mName, slot); }));
                return;
            }
            if ((descriptor.mMappingFlags.to_ullong() & 0x1F8u) == 0)
                return;
            const int32_t source = findSource(
                [&](const SlotMappingState& state)
                { return MappingDetail::FindSourceByName(state, descriptor.mMappableParamName, slot); });
            // A macro known only to another slot names no family here.
            const auto info = staging.sources.find(static_cast<uint32_t>(source));
            if (source == -1 || info == staging.sources.end() || info->second.mappedParamDef == nullptr)
                return;
            const std::string& familyName = info->second.mappedParamDef->name;
            const auto family = resolve(familyName);
            if (!family)
                return;
            MappingEntry& entry = staging.families[familyName];
            entry.kind = family->first;
            const auto paramId = static_cast<int32_t>(id);
            // Each list grows in table order, which ties the first amount to the first holder, the
            // second to the second and so on. Whatever passes the mask above and has none of the
            // roles tested here is filed as a maximum.
            if (descriptor.HasMappingRole(MappingRole::kAmount))
                entry.amountParamIds.push_back(paramId);
            else if (descriptor.HasMappingRole(MappingRole::kEnvelopeAmount))
                AttachEnvelopeParam(entry, id, descriptor);
            else if (descriptor.HasMappingRole(MappingRole::kBaseValue))
                entry.baseValueParamIds.push_back(paramId);
            else if (descriptor.HasMappingRole(MappingRole::kTotalValue))
                entry.totalValueParamIds.push_back(paramId);
            else if (descriptor.HasMappingRole(MappingRole::kMinimum))
                entry.minValueParamIds.push_back(paramId);
            else
                entry.maxValueParamIds.push_back(paramId);
        });

    // Read from the live state of slot 0, so slot 0 has to be in place before a part is
    // initialized; otherwise the lists copied here are empty.
    if (slot != 0)
    {
        // The parts' hardware mappings show slot 0's totals and ranges.
        const MappingEntry& main = mSlotStates[0].families[kHardwareFamily];
        MappingEntry& part = staging.families[kHardwareFamily];
        part.totalValueParamIds = main.totalValueParamIds;
        part.minValueParamIds = main.minValueParamIds;
        part.maxValueParamIds = main.maxValueParamIds;
    }

    for (auto& [name, entry] : staging.families)
    {
        // Compared before the lists are padded, since afterwards both have the length of the
        // holder list and a mismatch could no longer be seen.
        if (entry.amountParamIds.size() != entry.envelopes.size())
            BRENVIK_THROW("Inconsistency between macro amount and envelopes size");
        const size_t holders = entry.holderParamIds.size();
        ResizeIdsWithNone(entry.amountParamIds, holders);
        ResizeIdsWithNone(entry.destinationIds, holders);
        entry.envelopes.resize(holders);
        ResizeIdsWithNone(entry.baseValueParamIds, holders);
        ResizeIdsWithNone(entry.totalValueParamIds, holders);
    }
    staging.instrumentId = effective;
    return result;
}

// Takes over a changed macro name parameter and passes the new name on to the selectors. Ids
// without the macro name role, or not listed in their slot, are ignored, as is every call while
// mIgnoreSlotParams is set.
void ParamMappingMgr::OnMacroNameChanged(uint32_t id)
{
    if (mIgnoreSlotParams || !mParams.GetParamDescriptorById(id).HasMappingRole(MappingRole::kMacroName))
        return;
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= kSlotCount)
        return;
    SlotMappingState& state = mSlotStates[slot];
    size_t position = 0;
    while (position < state.macroNameParamIds.size() &&
           state.macroNameParamIds[position] != static_cast<int32_t>(id))
        ++position;
    if (position == state.macroNameParamIds.size() || position >= state.macroNames.size())
        return;
    mSlotStateChanged = true;

    // Stored before the refreshes below, because RefreshMappedParamLabels takes a macro's name
    // from macroNames. The three lists share positions, so the index found among the name
    // parameters also picks the name and the macro.
    state.macroNames[position] = MappingDetail::ReadTextValue(mParams.GetConstParamInterface(id).GetValue());
    if (position >= state.macroParamIds.size())
        return;
    // The macro's selectors and host title, and those of what drives it and
    // of what forwards to that, show the new name.
    const int32_t macro = state.macroParamIds[position];
    // With no destination and index -1, this reaches the macro's own selectors, which then show
    // its name and not a target.
    RefreshMappedParamLabels(macro, -1, -1);
    UpdateMappedParamName(static_cast<uint32_t>(macro));
    TargetMappingList drivers;
    GetMappingsForParam(static_cast<uint32_t>(macro), drivers);
    for (const TargetMapping& driver : drivers)
    {
        RefreshMappedParamLabels(driver.sourceId, macro, -1);
        const std::vector<uint32_t> forwarding = GetParamsMappedTo(static_cast<uint32_t>(driver.sourceId));
        // Only the first parameter that forwards to the driver is refreshed.
        if (!forwarding.empty())
            RefreshMappedParamLabels(static_cast<int32_t>(forwarding.front()), driver.sourceId, -1);
    }
}

// The index counts from 0 and the shown number from 1: indexes 0 to 3 have fixed names, and index
// 4 gives "Macro 5".
std::string ParamMappingMgr::DefaultMacroName(uint64_t macroIndex)
{
    static constexpr const char* kNamed[] = {"Brightness", "Timbre", "Time", "Movement"};
    if (macroIndex < std::size(kNamed))
        return kNamed[macroIndex];
    return "Macro " + std::to_string(macroIndex + 1);
}

void ParamMappingMgr::SetEditedMacroIndex(int32_t index)
{
    const std::optional<uint32_t> id = mParams.GetInternalParamId(kInternalMacroEdited, 0);
    const ParamInterface* edited = mParams.GetConstInternalParamInterface(kInternalMacroEdited, 0);
    if (!id || edited == nullptr)
        return;
    const uint64_t count = edited->GetItemCount();
    // A macro the list does not hold would write a value past its range.
    if (index < 0 || (count > 0 && static_cast<uint64_t>(index) >= count))
        return;
    // The parameter takes a value from 0 to 1, spread evenly over its items: with 8 macros, index
    // 2 becomes 2 / 7, about 0.286. A list of one item or none would divide by zero or less, so it
    // gets 0.
    const float value = count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    mParams.SetParamValueFromSource(ParamSource::kMacroEdit, *id, ParamValue(value));
}

// Follows a slot 0 macro through the hardware mapping to the parameter it ends at in the working
// slot, or returns -1 when a link is missing. The caller has to set mWorkingSlot to the wanted
// part first.
int32_t ParamMappingMgr::GetHardwareMappedTarget(uint64_t macroIndex)
{
    const auto& main = mSlotStates[0].families;
    const auto hardware = main.find(kHardwareFamily);
    if (hardware == main.end() || hardware->second.holderParamIds.empty() ||
        macroIndex >= mSlotStates[0].macroParamIds.size() || mWorkingSlot >= kSlotCount)
        return -1;
    const int32_t macro = mSlotStates[0].macroParamIds[macroIndex];
    const std::vector<int32_t>& holders = hardware->second.holderParamIds;
    // The position found in slot 0 is used again in the working slot: if hardware holder 2 holds
    // the macro, the part's source at position 2 is followed to its control, and the control to
    // its target.
    size_t position = 0;
    while (position < holders.size() &&
           MappingDetail::ReadHolderValue(
               mParams.GetConstParamInterface(static_cast<uint32_t>(holders[position])).GetValue()) != macro)
        ++position;
    const auto& working = mSlotStates[mWorkingSlot].families;
    const auto part = working.find(kHardwareFamily);
    if (position == holders.size() || part == working.end() || position >= part->second.sourceIds.size())
        return -1;
    int32_t control = -1;
    if (!GetMappedParamId(static_cast<uint32_t>(part->second.sourceIds[position]), control) || control == -1)
        return -1;
    int32_t target = -1;
    return GetMappedParamId(static_cast<uint32_t>(control), target) ? target : -1;
}

// Gives the edited macro one more destination. A parameter it already holds is only selected
// again, so no destination is added twice; an invalid id, a macro without holders and a full macro
// change nothing.
void ParamMappingMgr::AssignParamToEditedMacro(uint32_t paramId)
{
    MappingEntry edited;
    if (paramId == kInvalidParamId || !GetEditedMacroEntry(edited))
        return;
    uint32_t slot = 0;
    // The slot stays 0 when the id belongs to none, so such a parameter counts as a main one and
    // is refused while a part is shown.
    ParameterDescriptors::GetSlotIdFromParamId(kSlotCount, paramId, slot);
    if (mCurrentSlot != 0 && slot == 0)
    {
        BRENVIK_LOG("macro", kLogWarning, "Cannot assign main parameter on a macro of a part.");
        return;
    }
    if (edited.holderParamIds.empty() || edited.sourceIds.empty())
        return;
    // Ends one past the last holder in use, so gaps are not filled: with holders 0 and 2 taken out
    // of 4, the new destination goes to 3, not to 1.
    size_t free = 0;
    for (size_t k = 0; k < edited.holderParamIds.size(); ++k)
    {
        const int32_t held = MappingDetail::ReadHolderValue(
            mParams.GetConstParamInterface(static_cast<uint32_t>(edited.holderParamIds[k])).GetValue());
        if (held == static_cast<int32_t>(paramId))
        {
            mAssign.SetAssignTargetParam(static_cast<int32_t>(paramId));
            if (mMacroContentPanel != nullptr)
                mMacroContentPanel->RefreshDestinations();
            return;
        }
        if (held != -1)
            free = k + 1;
    }
    // Every holder after the last one in use is free; a full macro takes no more.
    if (free == edited.holderParamIds.size())
        return;
    const int32_t macro = edited.sourceIds[0];
    mAssign.SetAssignTargetParamId(macro);
    SetMappedParameterModel(static_cast<uint32_t>(macro), paramId, static_cast<int32_t>(free));
    mAssign.SetAssignTargetParam(static_cast<int32_t>(paramId));
    if (mMacroContentPanel != nullptr)
    {
        mMacroContentPanel->QuitAssignMode();
        mMacroContentPanel->RefreshMacroRows();
    }
    if (mCurrentSlot >= kSlotCount)
        return;
    // The entry named edited is a local object, so the slot's own entry is looked up here to
    // update its stored destination. The value is read back from the holder after the mapping call
    // above.
    const int32_t index = EditedMacroIndex();
    MappingEntry* entry =
        index < 0 ? nullptr : FindMacroEntry(mSlotStates[mCurrentSlot], static_cast<uint64_t>(index));
    if (entry == nullptr || free >= entry->holderParamIds.size() || free >= entry->destinationIds.size())
        return;
    int32_t held = MappingDetail::ReadHolderValue(
        mParams.GetConstParamInterface(static_cast<uint32_t>(entry->holderParamIds[free])).GetValue());
    if (held != -1)
        held += static_cast<int32_t>(mCurrentSlot * kParamIdsPerSlot);
    entry->destinationIds[free] = held;
}

// Fills one macro of slot 0, or all of them, with the targets of the parts' hardware controls. An
// empty macro takes from part 1 and part 2 whatever the mode; a macro in use takes from part 1 in
// mode 1, from part 2 in mode 2, and is otherwise left as it is.
bool ParamMappingMgr::GenerateMacro(int32_t mode, uint64_t index, bool single)
{
    const uint32_t savedCurrent = mCurrentSlot;
    const uint32_t savedWorking = mWorkingSlot;
    // Each return after the two slots are changed has to call this. It covers just those two
    // members: the edited macro stays on the last one generated.
    const auto restore = [&]
    {
        mCurrentSlot = savedCurrent;
        mWorkingSlot = savedWorking;
    };
    mCurrentSlot = 0;
    mWorkingSlot = 0;
    const SlotMappingState& main = mSlotStates[0];
    const uint64_t count = main.macroParamIds.size();
    if (single && index >= count)
    {
        BRENVIK_LOG("common", kLogError, "Trying to generate macro at ", index);
        restore();
        return false;
    }
    const uint64_t first = single ? index : 0;
    const uint64_t last = single ? index + 1 : count;
    for (uint64_t i = first; i < last; ++i)
    {
        // Has to come first, because AssignParamToEditedMacro takes no macro index and works on
        // the edited macro.
        SetEditedMacroIndex(static_cast<int32_t>(i));
        const std::string name = DefaultMacroName(i);
        // Decided once, before any assignment, so the target gained from part 1 does not stop the
        // pass for part 2. A macro without an entry counts as empty.
        bool empty = true;
        if (const MappingEntry* entry = FindMacroEntry(main, i))
        {
            for (size_t k = 0; k < entry->holderParamIds.size() && empty; ++k)
                empty = MappingDetail::ReadHolderValue(
                            mParams.GetConstParamInterface(static_cast<uint32_t>(entry->holderParamIds[k]))
                                .GetValue()) == -1;
        }
        // A part's hardware control gives the macro its target.
        const auto assignFrom = [&](uint32_t part)
        {
            // Set only for the lookup, which reads the part from mWorkingSlot; the assignment
            // itself runs with slot 0 again.
            mWorkingSlot = part;
            const int32_t target = GetHardwareMappedTarget(i);
            mWorkingSlot = 0;
            AssignParamToEditedMacro(static_cast<uint32_t>(target));
        };
        if (empty || mode == 1)
        {
            assignFrom(1);
            // The first part's pass also names the macro: a macro that keeps
            // its destinations in mode 2 keeps its name too.
            if (i < main.macroNameParamIds.size() && main.macroNameParamIds[i] != -1)
                mParams.SetParamValueFromSource(ParamSource::kController,
                                                static_cast<uint32_t>(main.macroNameParamIds[i]),
                                                ParamValue(name));
        }
        if (empty || mode == 2)
            assignFrom(2);
    }
    restore();
    return true;
}

} // namespace Brenvik::WrapperLib
