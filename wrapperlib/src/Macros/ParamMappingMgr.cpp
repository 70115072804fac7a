/*
 * Answers which targets a source drives and which mappings drive a target, and computes the values
 * that follow when a source changes. Both directions read mSlotStates: sources tells how often and
 * through which family a source is mapped, and each family entry holds parallel lists in which one
 * index describes one mapping. GetMappedTarget goes from source to target, GetMappingsForParam
 * scans the families the other way, and ComputeMappedValues joins the two recursively, using the
 * caller's caches, base list and output. New mappings are only queued here, with a flag raised for
 * whoever carries them out.
 */
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include <algorithm>
#include <cstring>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/IParamManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

// As a destSlot this says the held number is already a full parameter id, so ReadDestination adds
// no slot offset.
constexpr int32_t kAnySlot = -2;
constexpr size_t kBaseValueReserve = 100;

// An empty list means the family has no parameter of that kind and gives -1. A list that is not
// empty must reach the index.
template <typename List> int32_t ElementOr(const List& list, size_t index)
{
    return list.empty() ? -1 : list.at(index);
}

// Splits 0..1 into count equal parts. With count 4, 0.5 gives 2 and 0.75 gives 3; 1.0 gives 4,
// which is cut to 3. The outer max keeps the result at 0 even for a count of 0.
int32_t ItemIndex(float value, int32_t count)
{
    const auto index = static_cast<int32_t>(value * static_cast<float>(count));
    return std::max(0, std::min(count - 1, index));
}

// An instrument without descriptors counts as not mappable, which ends the chain in
// ComputeMappedValues.
bool IsMappable(uint32_t id, int32_t instrument)
{
    const ParameterDescriptors* descriptors = ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
    if (descriptors == nullptr)
        return false;
    return descriptors->GetDescriptor(GetInSlotIndex(id)).mMappingFlags.test(0);
}

} // namespace

ParamMappingMgr::ParamMappingMgr(IParamManager& params) : mParams(params)
{
    mBaseValues.reserve(kBaseValueReserve);
}

const ParamInterface& ParamMappingMgr::GetParam(uint32_t id) const
{
    return mParams.GetConstParamInterface(id);
}

// The id must name a parameter: -1 is not filtered here, so callers check optional ids first.
float ParamMappingMgr::Value(int32_t id) const
{
    const ParamValue& value = mParams.GetConstParamInterface(static_cast<uint32_t>(id)).GetValue();
    return value.GetFloat();
}

// The holder parameter keeps the destination as a float or as raw bytes; data shorter than four
// bytes leaves -1. The number is normally relative to a slot: a held 5 with offset 2 becomes 5 + 2
// * kParamIdsPerSlot. The offset is the definition's destSlot, or the family's slot where that is
// -1 or there is no definition.
int32_t ParamMappingMgr::ReadDestination(const SourceInfo& info, int32_t familySlot, int32_t holderId) const
{
    const ParamValue& held = mParams.GetConstParamInterface(static_cast<uint32_t>(holderId)).GetValue();
    int32_t destination = -1;
    if (held.IsFloat())
        destination = static_cast<int32_t>(held.GetFloat());
    else if (held.GetDataSize() >= sizeof(int32_t))
        std::memcpy(&destination, held.GetData(), sizeof(destination));
    // Must come before the offset is added, or "no destination" would turn into an id of some
    // slot.
    if (destination == -1)
        return -1;
    int32_t offset = info.mappedParamDef != nullptr ? info.mappedParamDef->destSlot : -1;
    if (offset == -1)
        offset = familySlot;
    if (offset != kAnySlot)
        destination += offset * static_cast<int32_t>(kParamIdsPerSlot);
    return destination;
}

// Finds the n-th place, from 0, where the family lists this source: with sourceIds 7, 9, 7 and
// source 7, n = 1 picks position 2. A source with a negative slot is looked up in the working
// slot. On false, out is untouched or -1.
bool ParamMappingMgr::GetMappedTarget(uint32_t sourceId, const SourceInfo& info, int32_t& out, uint64_t n) const
{
    if (n >= info.nbMapping || info.mappedParamDef == nullptr)
        return false;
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
        if (seen++ == n)
        {
            out = ReadDestination(info, familySlot, entry.holderParamIds.at(p));
            return out != -1;
        }
    }
    return false;
}

// The first slot that knows the source decides, even if its n-th mapping has no destination; later
// slots are then not asked.
bool ParamMappingMgr::GetMappedParamIdAt(uint32_t sourceId, int32_t& out, uint64_t n) const
{
    if (mWorkingSlot >= kSlotCount)
        return false;
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        const auto found = mSlotStates[s].sources.find(sourceId);
        if (found != mSlotStates[s].sources.end())
            return GetMappedTarget(sourceId, found->second, out, n);
    }
    return false;
}

// Answers only for a source with a single mapping. An entry with two or more is passed over and
// the search goes on, while one with none ends it with false.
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

int32_t ParamMappingMgr::FindMappedParamByName(const std::string& family, uint32_t slot, int32_t index) const
{
    if (slot >= kSlotCount || index < 0)
        return -1;
    const auto& families = mSlotStates[slot].families;
    const auto found = families.find(family);
    if (found == families.end() || static_cast<size_t>(index) >= found->second.holderParamIds.size())
        return -1;
    // The destination is read by position, whatever source is entered there, and is -1 if the
    // holder is empty.
    return ReadDestination(SourceInfo{}, static_cast<int32_t>(slot),
                           found->second.holderParamIds[static_cast<size_t>(index)]);
}

// A source with several mappings gives false, as GetMappedParamId does not answer for it.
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
    return mParams.GetParamDescriptorById(static_cast<uint32_t>(target)).mMappingCount > 1;
}

// Here id is the driven parameter and source receives the first source found for it. A target with
// named items counts as stepped and leaves source untouched.
bool ParamMappingMgr::MappedTargetIsContinuous(uint32_t id, int32_t& source) const
{
    TargetMappingList mappings;
    GetMappingsForParam(id, mappings);
    if (mappings.count == 0)
        return false;
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(id);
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

void ParamMappingMgr::SetAssignModeParam(bool on)
{
    // Set before the writer runs, so code called from it already sees the new mode.
    mAssignModeOn = on;
    if (mAssignModeWriter)
        mAssignModeWriter(on);
}

void ParamMappingMgr::AssignMainParameter(uint32_t id)
{
    // An invalid id keeps the main parameter chosen before.
    if (id == kInvalidParamId)
        return;
    mMainParamId = static_cast<int32_t>(id);
}

void ParamMappingMgr::AddMappingTarget(uint32_t id)
{
    if (mMainParamId == -1)
        return;
    // The request goes in before the release store, so a thread that sees the flag through an
    // acquire load also sees the entry. Without a main parameter there is nothing to map from and
    // the call does nothing.
    mRequestedTargets.emplace_back(mMainParamId, id);
    mMappingChanged.store(true, std::memory_order_release);
}

// Appends to out without clearing it, so callers pass an empty list. Mappings come in slot order,
// and all lists of an entry are read at the same index j.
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
                // Entries of kind 2 count only while their source belongs to the current slot.
                // That source is looked up in slot 0 whichever slot holds the entry, and a
                // negative slot in its record means the entry's own.
                if (entry.kind == 2)
                {
                    const auto& sources = mSlotStates[0].sources;
                    const auto found = sources.find(static_cast<uint32_t>(source));
                    if (found == sources.end())
                        continue;
                    const int32_t sourceSlot = found->second.slot < 0 ? static_cast<int32_t>(s) : found->second.slot;
                    if (sourceSlot != static_cast<int32_t>(mCurrentSlot))
                        continue;
                }
                if (source == -1)
                    continue;
                TargetMapping mapping;
                mapping.sourceId = source;
                mapping.baseValueParamId = ElementOr(entry.baseValueParamIds, j);
                mapping.totalValueParamId = ElementOr(entry.totalValueParamIds, j);
                mapping.minValueParamId = ElementOr(entry.minValueParamIds, j);
                mapping.maxValueParamId = ElementOr(entry.maxValueParamIds, j);
                mapping.amountParamId = ElementOr(entry.amountParamIds, j);
                if (!entry.envelopes.empty())
                    mapping.envelope = entry.envelopes.at(j);
                out.Add(mapping);
            }
        }
    }
}

// Returns the source's value, shaped by the envelope and scaled by the signed amount. Without
// envelope points the value passes unshaped.
float ParamMappingMgr::ComputeMappingContribution(const TargetMapping& mapping, const ParamInterface& target) const
{
    if (mapping.sourceId == -1 || mapping.amountParamId == -1)
        return 0.0f;
    const ParamValue& amountValue =
        mParams.GetConstParamInterface(static_cast<uint32_t>(mapping.amountParamId)).GetValue();
    // GetFloat logs a data value.
    const float amountFloat = amountValue.GetFloat();
    // The amount parameter runs over 0..1 with its neutral point in the middle: 0.5 gives 0, 0.75
    // gives 0.5 and 0 gives -1.
    const float amount = amountValue.IsFloat() ? 2.0f * amountFloat - 1.0f : -1.0f;
    // A sourceValue of -1 means that no table supplied one, so the parameter itself is read.
    const float x = mapping.sourceValue == -1.0f ? Value(mapping.sourceId) : mapping.sourceValue;
    const bool twoState = target.IsDiscrete() && target.GetItemCount() == 2;
    float y = x;
    const MappingEnvelope& envelope = mapping.envelope;
    const auto n = static_cast<int32_t>(envelope.positionParamIds.count & 0xFFFFFFFFu);
    if (n > 0)
    {
        const float steps = Value(envelope.stepsParamId);
        // k counts segments and is at most n - 1, so the read at i + 1 stays within the n points.
        // With n = 4 and a steps value of 0.5, k is 2 and points 0 to 2 are used.
        const int32_t k = ItemIndex(steps, n);
        for (int32_t i = 0; i < k; ++i)
        {
            const auto at = static_cast<size_t>(i);
            const float x0 = Value(envelope.positionParamIds.items.at(at));
            const float x1 = Value(envelope.positionParamIds.items.at(at + 1));
            const float y0 = Value(envelope.levelParamIds.items.at(at));
            const float y1 = Value(envelope.levelParamIds.items.at(at + 1));
            // Without this skip, a segment of no width at position 1 would still replace y with
            // its end level when x is 1.
            if (x0 == x1)
                continue;
            // Each segment includes its start and excludes its end, so at a shared position the
            // later one answers. The branch below lets x = 1 reach the end of a segment that
            // closes at 1. The loop runs on after a match, so the last matching segment wins.
            if (x0 <= x && x < x1)
                y = twoState ? y0 : (x - x0) * (y1 - y0) / (x1 - x0) + y0;
            else if (x == 1.0f && x1 == 1.0f)
                y = y1;
        }
    }
    return y * amount;
}

// Replaces or appends, which keeps one pair per id; GetOrAddBaseValue relies on finding the newest
// base in the first match.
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

// A stored base wins over the value passed in, so a target met again in the same walk keeps its
// first base.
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

void ParamMappingMgr::UpdateBaseValues(BaseValueList& out) const
{
    const size_t n = mBaseValues.size();
    // Indexing up to the size taken at the start leaves out entries added meanwhile; if the list
    // has become shorter, the copy stops before reading past its end. What was copied until then
    // stays in out.
    for (size_t a = 0; a < n; ++a)
    {
        const size_t now = mBaseValues.size();
        if (now != n)
        {
            BRENVIK_LOG("parameters", kLogError, "Base Value size change during the process. Previous size was:'",
                        static_cast<uint64_t>(n), "', new size is:'", static_cast<uint64_t>(now), "'");
            if (now < n)
                return;
        }
        out.push_back(mBaseValues[a]);
    }
}

// The new value itself enters through direct links only; other mappings read their source from the
// table or the parameter. Both caches are filled on first use and then trusted as they are, so
// they must start empty again once mappings have changed.
void ParamMappingMgr::ComputeMappedValues(uint32_t sourceId, const ParamValue& newValue, const ValueTable& table,
                                          ValuePairs& output, BaseValueList& baseCopy, MappingCache& mappingCache,
                                          ChainCache& chainCache) const
{
    ChainList& chain = chainCache[sourceId];
    // A count of 0 means not collected yet. Targets are gathered from every slot that knows the
    // source, and mappings without a destination are left out.
    if (chain.count == 0)
    {
        for (uint32_t s = 0; s < kSlotCount; ++s)
        {
            const auto found = mSlotStates[s].sources.find(sourceId);
            if (found == mSlotStates[s].sources.end() || found->second.nbMapping == 0)
                continue;
            const SourceInfo& info = found->second;
            for (uint64_t j = 0; j < info.nbMapping; ++j)
            {
                int32_t destination = -1;
                if (GetMappedTarget(sourceId, info, destination, j))
                    chain.Add(static_cast<uint32_t>(destination));
            }
        }
        if (chain.count == 0)
            return;
    }

    // The chain may be rehashed away by the recursion below.
    const ChainList targets = chain;
    for (const uint32_t target : targets)
    {
        // This reference into the cache is last used before the recursion at the end of the loop,
        // which may insert entries and move the others.
        TargetMappingList& mappings = mappingCache[target];
        if (mappings.count == 0)
            GetMappingsForParam(target, mappings);
        // The first slot's values tell whether the caller brought a table. If so, the cached
        // mappings get fresh source values on each pass; otherwise their sourceValue stays as it
        // is.
        if (table[0].vstValues != nullptr && !table[0].vstValues->empty())
        {
            for (TargetMapping& mapping : mappings)
            {
                const auto id = static_cast<uint32_t>(mapping.sourceId);
                const uint32_t slot = GetSlotOfParamId(id);
                if (mapping.sourceId == -1 || slot >= kSlotCount)
                    continue;
                const std::vector<float>* values =
                    IsInternalParamId(id) ? table[slot].internalValues : table[slot].vstValues;
                const uint32_t index = GetTableIndex(GetInSlotIndex(id));
                if (values != nullptr && index < values->size())
                    mapping.sourceValue = (*values)[index];
            }
        }
        const float v = newValue.GetFloat();

        const TargetMapping* first = nullptr;
        for (const TargetMapping& mapping : mappings)
        {
            if (mapping.sourceId == static_cast<int32_t>(sourceId))
            {
                first = &mapping;
                break;
            }
        }
        float base = 0.0f;
        // With no mapping from this source the target's own value is the base. A direct link
        // overwrites any stored base with the new value, and other mappings start from their
        // minimum parameter unless a base is already stored.
        if (first == nullptr)
            base = GetOrAddBaseValue(target, baseCopy, Value(static_cast<int32_t>(target)));
        else if (first->amountParamId == -1)
        {
            SetBaseValue(target, baseCopy, v);
            base = v;
        }
        else
            base = GetOrAddBaseValue(target, baseCopy, Value(first->minValueParamId));

        float sum = 0.0f;
        if (target != kInvalidParamId)
        {
            const ParamInterface& targetParam = mParams.GetConstParamInterface(target);
            for (const TargetMapping& mapping : mappings)
                sum += ComputeMappingContribution(mapping, targetParam);
        }
        // With base 0.3, a source at 0.8 without an envelope and an amount parameter at 0.75, the
        // contribution is 0.8 * 0.5 = 0.4 and the total 0.7. Sums outside 0..1 are cut only here,
        // after all contributions.
        const float total = std::max(std::min(base + sum, 1.0f), 0.0f);
        output.emplace_back(target, total);
        // Direct links get the base back, so a linked source shows the target's value without the
        // other mappings' share.
        for (const TargetMapping& mapping : mappings)
        {
            if (mapping.sourceId != -1 && mapping.amountParamId == -1)
                output.emplace_back(static_cast<uint32_t>(mapping.sourceId), base);
        }
        // The total becomes the new value of the target as a source. The recursion ends at targets
        // that are not mappable or lie outside the slots, so the mappings must not form a loop.
        const uint32_t targetSlot = GetSlotOfParamId(target);
        if (targetSlot < kSlotCount && IsMappable(target, mSlotStates[targetSlot].instrumentId))
            ComputeMappedValues(target, ParamValue(total), table, output, baseCopy, mappingCache, chainCache);
    }
}

} // namespace Brenvik::WrapperLib
