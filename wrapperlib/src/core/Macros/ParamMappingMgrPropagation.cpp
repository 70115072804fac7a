/*
 * Carries edits of parameters, macros and mapping settings through to the mapped targets, and
 * publishes the mappings as a snapshot for the audio side. The change handlers find the target,
 * keep its unmodulated value in mBaseValues and end in PropagateMappedValue, which adds the
 * contributions of its mappings, limits the total to 0 to 1 and can pass the change on to further
 * targets. Chains stop at kMaxChainDepth. A SnapshotReader must be alive for as long as its
 * snapshot is used, because PublishSnapshot frees replaced ones when it counts no reader.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/MappingSnapshot.h"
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

// Looks up the parameter's role within the given instrument. An instrument without descriptors has
// no mappable parameters.
bool IsSlotMappable(uint32_t id, int32_t instrument)
{
    const ParameterDescriptors* descriptors =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
    if (descriptors == nullptr)
        return false;
    return descriptors->GetDescriptor(GetInSlotIndex(id)).HasMappingRole(MappingRole::kMappable);
}

// Undoable edits come from the host and the editor's gestures.
bool IsUndoableSource(ParamSource source)
{
    // This test and the next rely on the order of the ParamSource enumerators, so a new one must
    // be placed on the proper side of kCompleteEdit.
    return source > ParamSource::kCompleteEdit || source == ParamSource::kMidiLearned;
}

bool IsRecomputationSource(ParamSource source)
{
    return source >= ParamSource::kSilent && source <= ParamSource::kCompleteEdit;
}

} // namespace

// Defined here, where MappingSnapshot is a complete type, as deleting one through a unique_ptr
// requires.
ParamMappingMgr::~ParamMappingMgr() = default;

void ParamMappingMgr::SwapStagingState(uint32_t slot)
{
    // The staging state of a slot lies kSlotCount places after the live one. The former live state
    // moves to staging, and a bad slot throws before anything is exchanged.
    std::swap(mSlotStates.at(slot), mSlotStates.at(slot + kSlotCount));
    // The snapshot is built from the live states, so it has to follow the exchange.
    PublishSnapshot();
}

ParamMappingMgr::SnapshotReader::SnapshotReader(const ParamMappingMgr& manager) noexcept : mManager(manager)
{
    // Counted before the load: a publisher that then sees no reader knows
    // that nobody still holds what it replaced.
    mManager.mSnapshotReaders.fetch_add(1);
    // Reader and publisher use the default, sequentially consistent order: the reader counts
    // itself and then loads, the publisher stores and then reads the count. At least one of them
    // therefore sees the other; a weaker order would lose that.
    mSnapshot = mManager.mPublished.load();
}

ParamMappingMgr::SnapshotReader::~SnapshotReader()
{
    // From here on the next publication may free the snapshot, so no pointer into it may outlive
    // the reader.
    mManager.mSnapshotReaders.fetch_sub(1);
}

// Copies the depth and the active points of one mapping out of the parameters. A mapping without a
// source or an amount gives a default curve.
MappingCurve ParamMappingMgr::ReadCurve(const TargetMapping& mapping) const
{
    MappingCurve curve;
    if (mapping.sourceId == -1 || mapping.amountParamId == -1)
        return curve;
    try
    {
        const ParamValue& amount = GetParam(static_cast<uint32_t>(mapping.amountParamId)).GetValue();
        // The amount is stored as 0 to 1 and stands for a depth of -1 to 1: 0.75 gives 0.5, and
        // 0.5 gives no effect. An amount that is not a float gives -1.
        curve.depth = amount.IsFloat() ? 2.0f * amount.GetFloat() - 1.0f : -1.0f;
        const auto read = [this](int32_t id) { return Value(id); };
        const int32_t active = MappingDetail::ActiveSegments(mapping.envelope, read);
        // Two active segments need three points. Without an active segment the curve has no points
        // at all.
        curve.points = active > 0 ? static_cast<uint32_t>(active) + 1 : 0;
        for (uint32_t k = 0; k < curve.points; ++k)
        {
            curve.x[k] = Value(mapping.envelope.positionParamIds.items[k]);
            curve.y[k] = Value(mapping.envelope.levelParamIds.items[k]);
        }
        // Called after the points are in place, since it takes no arguments and works from the
        // curve itself.
        curve.Index();
    }
    catch (const std::out_of_range& error)
    {
        // A mapping parameter the controller does not know adds nothing.
        BRENVIK_LOG_AT("parameters", kLogError, "mapping of ", mapping.sourceId, ": ", error.what());
        // Drops whatever was filled in before the exception, so that no partial curve is returned.
        curve = MappingCurve{};
    }
    return curve;
}

// Flattens the live slot states into arrays: each source has a range in chainTargets, whose
// entries index targets, and each target has a run of records with their curves.
std::unique_ptr<MappingSnapshot> ParamMappingMgr::BuildSnapshot() const
{
    auto snapshot = std::make_unique<MappingSnapshot>();
    // Returns the target's position in the snapshot and adds it on first use, so a target reached
    // from several sources is stored once.
    const auto targetIndex = [&](uint32_t target) -> uint32_t
    {
        const auto found = snapshot->targetIndexes.find(target);
        if (found != snapshot->targetIndexes.end())
            return found->second;
        TargetMappingList mappings;
        try
        {
            GetMappingsForParam(target, mappings);
        }
        catch (const std::exception& error)
        {
            // The records that fitted still drive the target.
            BRENVIK_LOG_AT("parameters", kLogError, "mappings of ", target, ": ", error.what());
        }
        MappingSnapshot::Target entry;
        entry.id = target;
        // Taken before the records are appended, so the target owns the run from firstRecord up to
        // firstRecord + recordCount.
        entry.firstRecord = static_cast<uint32_t>(snapshot->records.size());
        entry.recordCount = static_cast<uint32_t>(mappings.count);
        snapshot->records.insert(snapshot->records.end(), mappings.begin(), mappings.end());
        // One curve is added for each record, in the same order, so a single index serves both
        // arrays.
        for (const TargetMapping& mapping : mappings)
            snapshot->curves.push_back(ReadCurve(mapping));
        const uint32_t slot = GetSlotOfParamId(target);
        // An id outside the slots keeps the entry's default flags.
        if (slot < kSlotCount)
        {
            entry.mappable = IsSlotMappable(target, mSlotStates[slot].instrumentId);
            try
            {
                const ParamInterface& param = mParams.GetConstParamInterface(target);
                entry.twoState = param.IsDiscrete() && param.GetItemCount() == 2;
            }
            catch (const std::out_of_range&)
            {
                // A target the controller does not know reads as continuous.
            }
        }
        const auto index = static_cast<uint32_t>(snapshot->targets.size());
        snapshot->targets.push_back(entry);
        snapshot->targetIndexes[target] = index;
        return index;
    };

    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        for (const auto& [source, info] : mSlotStates[s].sources)
        {
            // Creates the range if the source is new. The reference stays good during the loop
            // because targetIndex does not touch chains.
            MappingSnapshot::Range& range = snapshot->chains[source];
            // The limit applies to the range, which a source present in several slots shares, so
            // it counts across those slots.
            for (uint64_t j = 0; j < info.nbMapping && range.count < kMaxChainDepth; ++j)
            {
                int32_t destination = -1;
                if (!GetMappedTarget(source, info, destination, j))
                    continue;
                const uint32_t index = targetIndex(static_cast<uint32_t>(destination));
                // A source's targets sit together: a later slot's share moves
                // them to the end.
                if (range.count == 0)
                    range.first = static_cast<uint32_t>(snapshot->chainTargets.size());
                else if (range.first + range.count != snapshot->chainTargets.size())
                {
                    // Suppose a source has two targets at 0 and 1 while the array has grown to
                    // five entries. They are copied to 5 and 6, first becomes 5, and the new
                    // target follows at 7. The old entries stay behind, outside this range. The
                    // copy is needed because inserting a vector's own elements into itself is not
                    // allowed.
                    const std::vector<uint32_t> earlier(snapshot->chainTargets.begin() + range.first,
                                                        snapshot->chainTargets.begin() + range.first +
                                                            range.count);
                    range.first = static_cast<uint32_t>(snapshot->chainTargets.size());
                    snapshot->chainTargets.insert(snapshot->chainTargets.end(), earlier.begin(),
                                                  earlier.end());
                }
                snapshot->chainTargets.push_back(index);
                ++range.count;
            }
            // Removes the empty range that the lookup above created for a source without targets.
            if (range.count == 0)
                snapshot->chains.erase(source);
        }
    }
    snapshot->baseValues = mBaseValues;
    // Runs when the tables and base values are complete.
    snapshot->Resolve();
    return snapshot;
}

// Replaces the snapshot the audio side reads. The lists of current and retired snapshots are
// changed without a lock, so two publications must not overlap.
void ParamMappingMgr::PublishSnapshot()
{
    std::unique_ptr<MappingSnapshot> next;
    try
    {
        next = BuildSnapshot();
    }
    catch (const std::exception& error)
    {
        // The audio side keeps the previous mappings.
        BRENVIK_LOG_AT("parameters", kLogError, "mapping snapshot not built: ", error.what());
        return;
    }
    // The new snapshot has to be visible before the readers are counted. In the reverse order a
    // reader could arrive after the count and still load the old one, which is then freed.
    mPublished.store(next.get());
    // A reader may still hold the replaced snapshot, so it is set aside rather than deleted.
    if (mCurrentSnapshot != nullptr)
        mRetiredSnapshots.push_back(std::move(mCurrentSnapshot));
    mCurrentSnapshot = std::move(next);
    // With a reader present the retired snapshots stay, and a later publication tries again.
    if (mSnapshotReaders.load() == 0)
        mRetiredSnapshots.clear();
}

// Recomputes one target from its base value and the contributions of its mappings. depth is the
// number of links already followed.
void ParamMappingMgr::PropagateMappedValue(ParamSource source, uint32_t targetId, const ParamValue& baseValue,
                                           uint32_t depth)
{
    if (targetId == kInvalidParamId)
        return;
    // Mappings can form a loop, and this limit is what ends the recursion then.
    if (depth >= kMaxChainDepth)
    {
        BRENVIK_LOG_AT("parameters", kLogError, "mapping chain too long at ", targetId);
        return;
    }
    const PublishScope publish(*this);
    mSlotStateChanged = true;
    TargetMappingList mappings;
    GetMappingsForParam(targetId, mappings);
    const ParamInterface& target = mParams.GetConstParamInterface(targetId);
    float sum = 0.0f;
    for (const TargetMapping& mapping : mappings)
        sum += ComputeMappingContribution(mapping, target);
    const float base = baseValue.GetFloat();
    // With a base of 0.8 and contributions of 0.3 and -0.05 the sum is 1.05, which is held to 1.
    const ParamValue total(std::max(std::min(base + sum, 1.0f), 0.0f));
    // The base is kept without the contributions. Storing the total instead would add them again
    // at the next recomputation.
    SetBaseValue(targetId, mBaseValues, base);
    UpdateLinkedParams(mappings, targetId, baseValue, total);
    UpdateRangeParams(mappings, targetId, baseValue, total);

    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(targetId);
    // Sources between kSilent and kCompleteEdit update the base, linked and range parameters, but
    // do not write the target itself.
    if (!IsRecomputationSource(source))
    {
        // Ids below kParamIdsPerSlot lie in slot 0; these are the ones reported to the preset
        // manager and wrapped in an edit.
        const bool plain = targetId < kParamIdsPerSlot;
        // If a gesture is already open, its owner ends it, so no second one is begun around this
        // value.
        const bool gesture = mParams.GetEditedParamId() != -1;
        if (plain && !gesture)
            mParams.BeginEdit(ParamSource::kMacroEdit, targetId);
        if (plain && mPresetManager != nullptr)
            mPresetManager->NotifyParamModified(targetId);
        mParams.SetParamValueFromSource(ParamSource::kMappedTarget, targetId, total);
        if (plain && !gesture)
        {
            mParams.EndEdit(ParamSource::kMacroEdit, targetId);
            return;
        }
    }
    // Outside slot 0, a target with several mappings acts as a macro of its own, so its targets
    // are recomputed in turn.
    if (GetSlotOfParamId(targetId) != 0 && descriptor.mMappingCount >= 2)
    {
        for (uint64_t i = 0; i < descriptor.mMappingCount; ++i)
        {
            int32_t next = -1;
            if (!GetMappedParamIdAt(targetId, next, i))
                continue;
            const auto nextId = static_cast<uint32_t>(next);
            // A target without a base value yet takes its current value as the base.
            const float nextBase = GetOrAddBaseValue(nextId, mBaseValues, Value(next));
            PropagateMappedValue(ParamSource::kController, nextId, ParamValue(nextBase), depth + 1);
        }
    }
}

// Stores the macro's value and recomputes its targets from their own bases.
void ParamMappingMgr::OnMacroValueChanged(ParamSource /*source*/, uint32_t id, const ParamValue& value)
{
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(id);
    // A parameter with exactly one mapping forwards its value instead, which OnMappedParamChanged
    // takes care of.
    if (descriptor.mMappingCount == 1)
        return;
    const PublishScope publish(*this);
    // Stored before the loop, because the contributions are computed without the macro's value
    // being passed along.
    mParams.SetParamValueFromSource(ParamSource::kMapping, id, value);
    for (uint64_t i = 0; i < descriptor.mMappingCount; ++i)
    {
        int32_t target = -1;
        if (!GetMappedParamIdAt(id, target, i))
            continue;
        const auto targetId = static_cast<uint32_t>(target);
        const float base = GetOrAddBaseValue(targetId, mBaseValues, Value(target));
        PropagateMappedValue(ParamSource::kController, targetId, ParamValue(base));
    }
}

void ParamMappingMgr::OnMappedParamChanged(ParamSource source, uint32_t id, const ParamValue& value,
                                           uint32_t depth)
{
    if (depth >= kMaxChainDepth)
    {
        BRENVIK_LOG_AT("parameters", kLogError, "mapping chain too long at ", id);
        return;
    }
    const ParamDescriptor& own = mParams.GetParamDescriptorById(id);
    // A forwarding parameter is mappable, belongs to no mapped slot and has one mapping: its value
    // goes straight to the target.
    const bool forwarding =
        own.HasMappingRole(MappingRole::kMappable) && own.mMappedSlot == -1 && own.mMappingCount == 1;
    // Read before any edit begins here, so that it tells of a gesture opened by someone else.
    const int32_t gesture = mParams.GetEditedParamId();
    int32_t mapped = -1;
    // Just the first mapping is followed, and without it there is nothing to do.
    if (!GetMappedParamIdAt(id, mapped, 0))
        return;
    const PublishScope publish(*this);
    const auto target = static_cast<uint32_t>(mapped);
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(target);
    const bool undoable = IsUndoableSource(source);
    const auto record = [&](uint32_t recorded, bool flag)
    {
        if (undoable)
            mParams.RecordParameterUndoableChange(source, recorded, value, flag);
    };

    // A target that is not mappable ends the chain, so the value is applied to it and no history
    // or host steps follow below.
    if (!descriptor.HasMappingRole(MappingRole::kMappable))
    {
        if (!forwarding)
        {
            // The value is also this parameter's own base, from which later recomputations of it
            // start.
            SetBaseValue(id, mBaseValues, value.GetFloat());
            PropagateMappedValue(ParamSource::kMapping, target, value);
            ApplyInstrumentLinks(ParamSource::kMapping, target);
        }
        else
        {
            record(target, false);
            // Edits from the host or a learned MIDI control go on as controller changes, others as
            // macro edits.
            PropagateMappedValue(source == ParamSource::kHost || source == ParamSource::kMidiLearned
                                     ? ParamSource::kController
                                     : ParamSource::kMacroEdit,
                                 target, value);
            ApplyInstrumentLinks(ParamSource::kController, target);
        }
        return;
    }
    if (descriptor.mMappingCount == 1)
    {
        record(target, false);
        // The target forwards as well, so the value moves one link further before this target is
        // written below.
        OnMappedParamChanged(source, target, value, depth + 1);
    }
    else
    {
        // Here the changed parameter itself is recorded, with the flag set, and not the target as
        // in the forwarding branches.
        record(id, true);
        SetBaseValue(target, mBaseValues, value.GetFloat());
        PropagateMappedValue(ParamSource::kMapping, target, value);
        // Reads the target again after the propagation, so its own targets get the limited total
        // and not the raw input.
        OnMacroValueChanged(source, target, mParams.GetConstParamInterface(target).GetValue());
    }
    // A whole gesture in one call reaches the host too, though not its history.
    if (!undoable && source != ParamSource::kCompleteEdit)
        return;
    // An edit is opened around the write if no gesture was open at the start; a learned MIDI
    // control never opens one.
    const bool begin = forwarding && source != ParamSource::kMidiLearned && gesture == -1;
    if (begin)
        mParams.BeginEdit(ParamSource::kMacroEdit, target);
    if (forwarding && mPresetManager != nullptr)
        mPresetManager->NotifyParamModified(target);
    const ParamSource code =
        source == ParamSource::kMidiLearned ? ParamSource::kMapping : ParamSource::kMappedTarget;
    // A target that forwards takes the raw value. Another takes the value it now has, which
    // includes the contributions of its mappings.
    if (descriptor.mMappingCount == 1)
        mParams.SetParamValueFromSource(code, target, value);
    else
        mParams.SetParamValueFromSource(code, target,
                                        ParamValue(mParams.GetConstParamInterface(target).GetValue()));
    if (begin)
        mParams.EndEdit(ParamSource::kMacroEdit, target);
}

void ParamMappingMgr::OnMappingParamChanged(ParamSource source, uint32_t id, const ParamValue& /*value*/)
{
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(id);
    // Amounts and range bounds change what a target receives; a parameter in none of these four
    // roles needs no recomputation.
    if (!descriptor.HasMappingRole(MappingRole::kAmount) &&
        !descriptor.HasMappingRole(MappingRole::kEnvelopeAmount) &&
        !descriptor.HasMappingRole(MappingRole::kMinimum) &&
        !descriptor.HasMappingRole(MappingRole::kMaximum))
        return;
    // The audio side's copy of the curves follows every change of them.
    const PublishScope publish(*this);
    uint32_t slot = 0;
    if (!ParameterDescriptors::GetSlotIdFromParamId(kSlotCount, id, slot))
        return;
    int32_t owner = -1;
    // Finds the source that owns this setting by name, slot by slot until one matches. The
    // setting's own slot is tried first and the working slot second.
    for (uint32_t s = 0; s < kSlotCount && owner == -1; ++s)
    {
        owner = MappingDetail::FindSourceByName(mSlotStates[s], descriptor.mMappableParamName, slot);
        if (owner == -1)
            owner =
                MappingDetail::FindSourceByName(mSlotStates[s], descriptor.mMappableParamName, mWorkingSlot);
    }
    int32_t mapped = -1;
    // The mapping index selects which of the owner's targets the setting belongs to, and a
    // negative one selects none.
    if (owner == -1 || descriptor.mMappingIndex < 0 ||
        !GetMappedParamIdAt(static_cast<uint32_t>(owner), mapped,
                            static_cast<uint64_t>(descriptor.mMappingIndex)))
        return;
    const auto target = static_cast<uint32_t>(mapped);
    TargetMappingList mappings;
    GetMappingsForParam(target, mappings);
    const auto baseOfTarget = [&] { return GetOrAddBaseValue(target, mBaseValues, Value(mapped)); };
    for (const TargetMapping& mapping : mappings)
    {
        if (mapping.minValueParamId == -1 || mapping.maxValueParamId == -1)
        {
            PropagateMappedValue(source, static_cast<uint32_t>(mapping.sourceId), ParamValue(baseOfTarget()));
            return;
        }
        const ParamInterface& targetParam = mParams.GetConstParamInterface(target);
        // A target with two states always has the full range, so an edit of either bound is
        // undone. The comparison avoids writing a bound that is already right.
        if (targetParam.GetItemCount() == 2)
        {
            if (Value(mapping.minValueParamId) != 0.0f)
                WriteMappingParam(mapping.minValueParamId, 0.0f);
            if (Value(mapping.maxValueParamId) != 1.0f)
                WriteMappingParam(mapping.maxValueParamId, 1.0f);
        }
        // Read after the correction above, so the amount matches the bounds actually in force.
        const float low = Value(mapping.minValueParamId);
        const float high = Value(mapping.maxValueParamId);
        // The inverse of the depth in ReadCurve: bounds of 0.2 and 0.6 give 0.7, which reads back
        // as a depth of 0.4. An inverted range falls below 0.5.
        const float amount = (high - low) * 0.5f + 0.5f;
        if (descriptor.HasMappingRole(MappingRole::kMinimum) &&
            static_cast<int32_t>(id) == mapping.minValueParamId)
        {
            // The lower bound is where the target rests, so moving it also moves the base, and the
            // target is recomputed from there.
            WriteMappingParam(mapping.baseValueParamId, low);
            WriteMappingParam(mapping.amountParamId, amount);
            PropagateMappedValue(source, target, ParamValue(low));
            return;
        }
        // A change of the upper bound alters the depth alone. The base stays, and the call after
        // the loop recomputes the target.
        if (descriptor.HasMappingRole(MappingRole::kMaximum) &&
            static_cast<int32_t>(id) == mapping.maxValueParamId)
            WriteMappingParam(mapping.amountParamId, amount);
    }
    PropagateMappedValue(source, target, ParamValue(baseOfTarget()));
}

// Sets other parameters of the working slot that the instrument's links tie to this one.
void ParamMappingMgr::ApplyInstrumentLinks(ParamSource source, uint32_t id)
{
    if (source == ParamSource::kHost || source == ParamSource::kSilent ||
        source == ParamSource::kInstrumentChange || mWorkingSlot >= kSlotCount)
        return;
    const int32_t instrument = mSlotStates[mWorkingSlot].instrumentId;
    if (instrument < 0 || instrument >= static_cast<int32_t>(kMappingInstrumentCount))
        return;
    // Turns a name into a full id in the working slot; an empty or unknown name gives nothing.
    const auto resolve = [&](const std::string& name) -> std::optional<uint32_t>
    {
        if (name.empty())
            return std::nullopt;
        const std::optional<uint32_t> index =
            ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), name);
        if (!index)
            return std::nullopt;
        return MakeParamId(mWorkingSlot, *index);
    };
    const auto linkTo = [&](const std::string& name, float ifValue, float value)
    {
        const std::optional<uint32_t> linked = resolve(name);
        // An ifValue of -1 means no condition. Otherwise the linked parameter must hold exactly
        // that value for the link to apply.
        if (!linked || (ifValue != -1.0f && Value(static_cast<int32_t>(*linked)) != ifValue))
            return false;
        mParams.SetParamValueFromSource(ParamSource::kController, *linked, ParamValue(value));
        return true;
    };
    // mLinkSources lists the ids whose links are being applied right now. If setting a linked
    // parameter leads back here for one of them, the call stops, which ends a loop such as A to B
    // to A.
    if (std::find(mLinkSources.begin(), mLinkSources.end(), id) != mLinkSources.end() ||
        mLinkSources.size() >= kMaxChainDepth)
    {
        BRENVIK_LOG_AT("parameters", kLogError, "instrument links loop back to ", id);
        return;
    }
    mLinkSources.push_back(id);
    const struct Applied
    {
        std::vector<uint32_t>& sources;
        // Removes the id on leaving the method, also when an exception passes through; otherwise
        // its links would be refused from then on.
        ~Applied() { sources.pop_back(); }
    } applied{mLinkSources};
    for (const MappingLink& link :
         mConfig.GetInstrumentDefaultParams()[static_cast<size_t>(instrument)].links)
    {
        // An unresolved name compares unequal to any id, so such a link is skipped.
        if (resolve(link.name) != id)
            continue;
        // The second parameter follows only if the first was really set, so a failed condition on
        // the first blocks both.
        if (linkTo(link.linkedParam, link.linkedIfValue, link.linkedValue))
            linkTo(link.linkedParam2, link.linkedIfValue2, link.linkedValue2);
    }
}

} // namespace Brenvik::WrapperLib
