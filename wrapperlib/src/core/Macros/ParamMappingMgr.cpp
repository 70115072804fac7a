/*
 * Answers which parameter a mapping source drives and which sources drive a target, and takes a
 * slot's mappings apart again. Forward lookups find the source in a slot state, take its family by
 * name, pick the n-th position with that source and read the destination out of the holder
 * parameter there. The reverse lookup scans the families' destinationIds instead, so those lists
 * have to stay in step with the holder values. Its entries are the input of the value arithmetic,
 * which turns source, amount and curve into a contribution. Clearing runs inside a PublishScope,
 * whose end hands the audio side a new snapshot.
 */
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/MappingSnapshot.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using MappingDetail::kDefaultFamily;
using MappingDetail::kHardwareFamily;

constexpr size_t kBaseValueReserve = 100;

// An empty list means the family lacks this kind of parameter and gives -1. A list that has
// entries but is too short for index throws std::out_of_range.
template <typename List> int32_t ElementOr(const List& list, size_t index)
{
    return list.empty() ? -1 : list.at(index);
}

// Removes the first base value of id.
void EraseBaseValue(ParamMappingMgr::BaseValueList& list, int32_t id)
{
    // Slot states keep ids signed, base values keep them unsigned, hence the cast.
    const auto found =
        std::find_if(list.begin(), list.end(),
                     [id](const auto& entry) { return entry.first == static_cast<uint32_t>(id); });
    if (found != list.end())
        list.erase(found);
}

} // namespace

ParamMappingMgr::ParamMappingMgr(IGuiParamManager& params) : mParams(params)
{
    mBaseValues.reserve(kBaseValueReserve);
}

void ParamMappingMgr::StopListening(int32_t id)
{
    UnregisterListener(static_cast<uint32_t>(id), this);
}

bool ParamMappingMgr::ClearSlotMappings(uint32_t slot, bool resetSlot0Macros)
{
    // Runs while the record still has its contents, and before the range check, so it is called
    // for a slot out of range too.
    OnSlotMappingsClearing(slot);
    if (slot >= kSlotCount)
        return true;
    // Holds publication back until the function returns, so the snapshot is built after all the
    // steps below. Inside another scope the outer one publishes instead.
    const PublishScope publish(*this);
    SlotMappingState& record = mSlotStates[slot];
    // Listened parameters lose their base value along with the listener; the holders in the next
    // loop lose just the listener.
    for (const int32_t id : record.listenedParamIds)
    {
        StopListening(id);
        EraseBaseValue(mBaseValues, id);
    }
    for (const auto& [id, holder] : record.holderParams)
        StopListening(id);
    // The record's sources, selectors, slot number and instrument stay. A lookup that leads to
    // this record's families then fails in GetMappedTarget, because the family is gone.
    record.holderParams.clear();
    record.listenedParamIds.clear();
    record.families.clear();
    record.macroParamIds.clear();
    record.macroNameParamIds.clear();
    record.macroNames.clear();

    const auto slotOf = [](int32_t id, uint32_t& out)
    { return ParameterDescriptors::GetSlotIdFromParamId(kSlotCount, static_cast<uint32_t>(id), out); };
    // The cleared record has no families left, so this pass works on the other live records, whose
    // holders may still point into the slot.
    for (uint32_t h = 0; h < kSlotCount; ++h)
    {
        SlotMappingState& live = mSlotStates[h];
        for (auto& [name, entry] : live.families)
        {
            for (size_t i = 0; i < entry.holderParamIds.size(); ++i)
            {
                const int32_t holder = entry.holderParamIds[i];
                // The parameter's value decides here, not the cached destinationIds entry.
                const int32_t destination = MappingDetail::ReadHolderValue(
                    mParams.GetConstParamInterface(static_cast<uint32_t>(holder)).GetValue());
                if (destination == -1)
                    continue;
                bool macroLink = false;
                // Goes by the record's own number, not by h: that number is 3 until InitMapping
                // has run, so no link counts as a macro link before then.
                if (resetSlot0Macros && live.slot == 0 && i < entry.sourceIds.size())
                {
                    const ParamDescriptor& source =
                        mParams.GetParamDescriptorById(static_cast<uint32_t>(entry.sourceIds[i]));
                    // A mappable source with two or more mappings is taken for a macro. Its link
                    // is cut whatever slot the destination lies in.
                    macroLink = source.HasMappingRole(MappingRole::kMappable) && source.mMappingCount > 1;
                }
                uint32_t destinationSlot = 0;
                // Any other link is cut when its destination belongs to the cleared slot; an id
                // for which no slot is found leaves the link alone.
                const bool sameSlot =
                    !macroLink && slotOf(destination, destinationSlot) && destinationSlot == slot;
                if (!macroLink && !sameSlot)
                    continue;
                mMappingChanged.exchange(true);
                // Has to come before the base value is recorded below: GetMappingsForParam goes by
                // this list and would still report the cut link. The list may be shorter than the
                // holders.
                if (i < entry.destinationIds.size())
                    entry.destinationIds[i] = -1;
                mParams.SetParamValueFromSource(ParamSource::kController, static_cast<uint32_t>(holder),
                                                MappingDetail::HolderValue(-1));
                if (macroLink)
                {
                    // The former destination keeps the value the macro gave it,
                    // less what its other mappings still add.
                    const float value = mParams.GetConstParamInterface(static_cast<uint32_t>(destination))
                                            .GetValue()
                                            .GetFloat();
                    SetMappedParamBaseValue(ParamSource::kController, static_cast<uint32_t>(destination),
                                            ParamValue(value));
                }
            }
        }
    }

    // Other records can listen to parameters of the cleared slot as well, for instance as
    // destinations just unlinked. Here the slot of the parameter decides, not the record it is
    // listed in.
    for (uint32_t h = 0; h < kSlotCount; ++h)
    {
        std::set<int32_t>& listened = mSlotStates[h].listenedParamIds;
        for (auto it = listened.begin(); it != listened.end();)
        {
            uint32_t idSlot = 0;
            if (slotOf(*it, idSlot) && idSlot == slot)
            {
                StopListening(*it);
                EraseBaseValue(mBaseValues, *it);
                // Erasing invalidates the iterator, so the loop goes on from the one erase
                // returns.
                it = listened.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    return true;
}

void ParamMappingMgr::DetachFromParameters()
{
    // The first call empties slot 0's families, so slot 0's holders keep their stored
    // destinations. Clearing slot 1 can still write -1 to a holder of record 2 that points into
    // slot 1; the last call finds no families left.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ClearSlotMappings(slot, false);
    mParams.RemoveReservedInternalListener(kReservedMidiAssign, 0, this);
    mParams.RemoveReservedInternalListener(kReservedMidiControllerName, 0, this);
    for (const int32_t index : {kInternalMapAssignModeOn, kInternalMapControllerTab, kInternalMacroEdited,
                                kInternalCurrentMapAssignTarget})
        mParams.RemoveInternalListener(index, 0, this);
    if (const std::optional<uint32_t> first = mParams.GetInternalParamId(kInternalControllerTabSelect1, 0))
    {
        // The three tab parameters have consecutive ids: first, first + 1 and first + 2.
        for (uint32_t k = 0; k < 3; ++k)
            StopListening(static_cast<int32_t>(*first + k));
    }
    mPresetManager = nullptr;
}

std::vector<ParamMappingMgr::MappedTarget> ParamMappingMgr::CollectMappedTargets() const
{
    std::vector<MappedTarget> targets;
    if (mWorkingSlot >= kSlotCount)
        return targets;
    for (const auto& [name, entry] : mSlotStates[mWorkingSlot].families)
    {
        if (name == kDefaultFamily)
            continue;
        if (name == kHardwareFamily)
        {
            // For sources 7, 7, 7, 9 the run is 0, 1, 2, 0; for -1, -1 it is 0, 0.
            int32_t run = 0;
            for (size_t i = 0; i < entry.sourceIds.size(); ++i)
            {
                const int32_t source = entry.sourceIds[i];
                // Consecutive equal sources number their targets; -1 starts over.
                run = (i > 0 && source != -1 && source == entry.sourceIds[i - 1]) ? run + 1 : 0;
                int32_t target = -1;
                GetMappedParamId(static_cast<uint32_t>(source), target);
                // Follows one more hop, from the target to what it drives itself. GetMappedParamId
                // passes over sources with two or more mappings, so such a target leaves second at
                // -1.
                int32_t second = -1;
                if (target != -1 && !GetMappedParamId(static_cast<uint32_t>(target), second))
                    second = -1;
                targets.push_back({source, target, target != -1 ? second : -1, run});
            }
            continue;
        }
        // Unassigned holders are listed too, with target -1, so index equals the position in the
        // family.
        for (size_t i = 0; i < entry.sourceIds.size(); ++i)
        {
            const int32_t holder = entry.holderParamIds.at(i);
            const int32_t target = MappingDetail::ReadHolderValue(
                mParams.GetConstParamInterface(static_cast<uint32_t>(holder)).GetValue());
            targets.push_back({entry.sourceIds.at(i), target, -1, static_cast<int32_t>(i)});
        }
    }
    return targets;
}

const ParamInterface& ParamMappingMgr::GetParam(uint32_t id) const
{
    return mParams.GetConstParamInterface(id);
}

float ParamMappingMgr::Value(int32_t id) const
{
    const ParamValue& value = mParams.GetConstParamInterface(static_cast<uint32_t>(id)).GetValue();
    return value.GetFloat();
}

// Turns a held value into a full parameter id. With a held value of 15, a definition whose
// destSlot is 2 gives 15 + 2 * kParamIdsPerSlot; a destSlot of -1 takes the family's slot instead,
// so slot 0 leaves 15 as it is.
int32_t ParamMappingMgr::ReadDestination(const SourceInfo& info, int32_t familySlot, int32_t holderId) const
{
    const ParamValue& held = mParams.GetConstParamInterface(static_cast<uint32_t>(holderId)).GetValue();
    int32_t destination = MappingDetail::ReadHolderValue(held);
    // Must be tested before the offset is added, or "none" would turn into the id just below a
    // slot's range.
    if (destination == -1)
        return -1;
    int32_t offset = info.mappedParamDef != nullptr ? info.mappedParamDef->destSlot : -1;
    if (offset == -1)
        offset = familySlot;
    // With kAnySlot the held value already is a whole id.
    if (offset != kAnySlot)
        destination += offset * static_cast<int32_t>(kParamIdsPerSlot);
    return destination;
}

// Finds the n-th mapping of a source within its family. An unassigned holder sets out to -1 and
// returns false; the other failures leave out untouched, so callers set it beforehand.
bool ParamMappingMgr::GetMappedTarget(uint32_t sourceId, const SourceInfo& info, int32_t& out,
                                      uint64_t n) const
{
    if (n >= info.nbMapping || info.mappedParamDef == nullptr)
        return false;
    // A source without a slot of its own follows the working slot, so the same source can lead to
    // different destinations as that slot changes.
    const int32_t familySlot = info.slot < 0 ? static_cast<int32_t>(mWorkingSlot) : info.slot;
    if (familySlot < 0 || familySlot >= static_cast<int32_t>(kSlotCount))
        return false;
    const auto& families = mSlotStates[static_cast<size_t>(familySlot)].families;
    const auto family = families.find(info.mappedParamDef->name);
    if (family == families.end() || family->second.sourceIds.empty())
        return false;
    const MappingEntry& entry = family->second;
    uint64_t seen = 0;
    for (size_t p = 0; p < entry.sourceIds.size(); ++p)
    {
        if (entry.sourceIds[p] != static_cast<int32_t>(sourceId))
            continue;
        // Counts occurrences of the source, not positions. With sources 5, 8, 5 and n = 1,
        // position 0 raises seen to 1, position 1 is skipped and position 2 matches.
        if (seen++ == n)
        {
            out = ReadDestination(info, familySlot, entry.holderParamIds.at(p));
            return out != -1;
        }
    }
    return false;
}

bool ParamMappingMgr::GetMappedParamIdAt(uint32_t sourceId, int32_t& out, uint64_t n) const
{
    if (mWorkingSlot >= kSlotCount)
        return false;
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        const auto found = mSlotStates[s].sources.find(sourceId);
        // The first state that knows the source settles the answer, even when its holder is empty.
        // The family is then looked up by the slot in SourceInfo, not by s.
        if (found != mSlotStates[s].sources.end())
            return GetMappedTarget(sourceId, found->second, out, n);
    }
    return false;
}

// Differs from GetMappedParamIdAt in passing over sources with several mappings and searching on.
// A count of 0 gets through the test but fails in GetMappedTarget, as n = 0 is not below it.
bool ParamMappingMgr::GetMappedParamId(uint32_t sourceId, int32_t& out) const
{
    if (mWorkingSlot >= kSlotCount)
        return false;
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        const auto found = mSlotStates[s].sources.find(sourceId);
        // A macro of one slot may be a single mapping of a later one.
        if (found != mSlotStates[s].sources.end() && found->second.nbMapping < 2)
            return GetMappedTarget(sourceId, found->second, out, 0);
    }
    return false;
}

int32_t ParamMappingMgr::FindMappedParamByName(const std::string& sourceName, uint32_t slot,
                                               int32_t index) const
{
    // A negative index has to be refused here, since the cast further down would make it a huge
    // position.
    if (sourceName.empty() || index < 0)
        return -1;
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        int32_t source = MappingDetail::FindSourceByName(mSlotStates[s], sourceName, slot);
        // The working slot is tried within the same state before the next state is looked at. Once
        // a source is found, its result is final, -1 included.
        if (source == -1)
            source = MappingDetail::FindSourceByName(mSlotStates[s], sourceName, mWorkingSlot);
        if (source == -1)
            continue;
        int32_t target = -1;
        return GetMappedParamIdAt(static_cast<uint32_t>(source), target, static_cast<uint64_t>(index))
                   ? target
                   : -1;
    }
    return -1;
}

bool ParamMappingMgr::MappedTargetHasSteps(uint32_t id) const
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= kSlotCount)
    {
        BRENVIK_LOG("internal", kLogError, "out of range slot id ", slot);
        return false;
    }
    int32_t target = -1;
    if (!GetMappedParamId(id, target) || target == -1)
        return false;
    // The number of mappings the target itself can drive decides; the steps of its value play no
    // part.
    return mParams.GetParamDescriptorById(static_cast<uint32_t>(target)).mMappingCount > 1;
}

bool ParamMappingMgr::MappedTargetIsContinuous(uint32_t id, int32_t& source) const
{
    TargetMappingList mappings;
    GetMappingsForParam(id, mappings);
    if (mappings.count == 0)
        return false;
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(id);
    // A parameter with named items counts as discrete. This return and the one above leave source
    // unwritten.
    if (descriptor.mItemList != nullptr && !descriptor.mItemList->mNames.empty())
        return false;
    source = mappings.items[0].sourceId;
    return source != -1;
}

bool ParamMappingMgr::HasMappingFromSource(uint32_t sourceId) const
{
    int32_t target = -1;
    return GetMappedParamIdAt(sourceId, target, 0);
}

// Copies one position of the parallel lists. sourceValue keeps its default of -1, which makes
// ComputeMappingContribution read the source's present value.
void MappingDetail::FillTargetMapping(const ParamMappingMgr::MappingEntry& entry, size_t position,
                                      ParamMappingMgr::TargetMapping& mapping)
{
    mapping.sourceId = entry.sourceIds.at(position);
    mapping.baseValueParamId = ElementOr(entry.baseValueParamIds, position);
    mapping.totalValueParamId = ElementOr(entry.totalValueParamIds, position);
    mapping.minValueParamId = ElementOr(entry.minValueParamIds, position);
    mapping.maxValueParamId = ElementOr(entry.maxValueParamIds, position);
    mapping.amountParamId = ElementOr(entry.amountParamIds, position);
    mapping.envelope =
        entry.envelopes.empty() ? ParamMappingMgr::MappingEnvelope{} : entry.envelopes.at(position);
}

// Appends to out without emptying it. A match past the list's capacity of 36 throws
// std::length_error, and so does one more call on a list that is already full.
void ParamMappingMgr::GetMappingsForParam(uint32_t targetId, TargetMappingList& out) const
{
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        for (const auto& [name, entry] : mSlotStates[s].families)
        {
            for (size_t j = 0; j < entry.destinationIds.size(); ++j)
            {
                if (entry.destinationIds[j] != static_cast<int32_t>(targetId))
                    continue;
                const int32_t source = entry.sourceIds.at(j);
                // Families of kind 2 count just for the current slot. A source with slot -1 takes
                // the slot of the state it was found in: in state 1 it passes when mCurrentSlot is
                // 1. The source itself is looked up in state 0, and an unknown one is dropped.
                if (entry.kind == 2)
                {
                    const auto& sources = mSlotStates[0].sources;
                    const auto found = sources.find(static_cast<uint32_t>(source));
                    if (found == sources.end())
                        continue;
                    const int32_t sourceSlot =
                        found->second.slot < 0 ? static_cast<int32_t>(s) : found->second.slot;
                    if (sourceSlot != static_cast<int32_t>(mCurrentSlot))
                        continue;
                }
                if (source == -1)
                    continue;
                TargetMapping mapping;
                MappingDetail::FillTargetMapping(entry, j, mapping);
                out.Add(mapping);
            }
        }
    }
}

float ParamMappingMgr::ComputeMappingContribution(const TargetMapping& mapping,
                                                  const ParamInterface& target) const
{
    // A mapping without an amount parameter is a direct link and adds nothing here.
    if (mapping.sourceId == -1 || mapping.amountParamId == -1)
        return 0.0f;
    const ParamValue& amountValue =
        mParams.GetConstParamInterface(static_cast<uint32_t>(mapping.amountParamId)).GetValue();
    // GetFloat logs a data value.
    const float amountFloat = amountValue.GetFloat();
    // Spreads the amount from 0..1 to a depth of -1..1, so 0.5 is no effect. An amount of 0.75
    // gives depth 0.5, and a curve response of 0.8 then contributes 0.4; an amount of 0.25 gives
    // -0.4. A value that is no float counts as full negative depth.
    const float amount = amountValue.IsFloat() ? 2.0f * amountFloat - 1.0f : -1.0f;
    // A caller can supply the source value itself; exactly -1 means it did not.
    const float x = mapping.sourceValue == -1.0f ? Value(mapping.sourceId) : mapping.sourceValue;
    const bool twoState = target.IsDiscrete() && target.GetItemCount() == 2;
    const float y =
        MappingDetail::CurveResponse(mapping.envelope, x, twoState, [this](int32_t id) { return Value(id); });
    return y * amount;
}

// Replaces the value in place or appends a new pair, so an id keeps a single entry and
// EraseBaseValue, which removes one, is enough.
void ParamMappingMgr::SetBaseValue(uint32_t id, BaseValueList& list, float value)
{
    for (auto& pair : list)
    {
        if (pair.first == id)
        {
            pair.second = value;
            return;
        }
    }
    list.emplace_back(id, value);
}

float ParamMappingMgr::GetOrAddBaseValue(uint32_t id, BaseValueList& list, float value)
{
    for (const auto& pair : list)
    {
        if (pair.first == id)
            return pair.second;
    }
    list.emplace_back(id, value);
    return value;
}

// Appends the base values to out, which is not emptied first. The size at entry bounds the loop,
// so entries added meanwhile are logged but not copied.
void ParamMappingMgr::UpdateBaseValues(BaseValueList& out) const
{
    const size_t n = mBaseValues.size();
    for (size_t a = 0; a < n; ++a)
    {
        const size_t now = mBaseValues.size();
        if (now != n)
        {
            BRENVIK_LOG("parameters", kLogError,
                        "Base Value size change during the process. Previous size was:'",
                        static_cast<uint64_t>(n), "', new size is:'", static_cast<uint64_t>(now), "'");
            // With a shorter list, a could lie past its end. The copy stops here and out keeps
            // what it has received so far.
            if (now < n)
                return;
        }
        out.push_back(mBaseValues[a]);
    }
}

} // namespace Brenvik::WrapperLib
