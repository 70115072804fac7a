/*
 * Builds and looks up the parameter tables of each instrument. While loading, AddParamDescriptor
 * claims the name, appends the descriptor to the VST or internal table and files its index in the
 * lists that its flags call for. Later lookups split an in-slot index into table and position.
 * InstrumentParamDescArray owns one such set per instrument and publishes its lookup index
 * atomically, so that readers need no lock; the static functions and InstrumentParamDescProxy go
 * through it. The tables themselves are not locked, so they must be complete before other threads
 * read them.
 */
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

// The counts only save reallocations and set no limit. Both tables share one name map, hence the
// sum.
void ParameterDescriptors::ReserveDescriptors(size_t vstCount, size_t internalCount)
{
    mVstParamDescriptors.reserve(vstCount);
    mInternalParamDescriptors.reserve(internalCount);
    mNameMap.reserve(vstCount + internalCount);
}

// GetDescriptor uses the index as a position in the table, so descriptors must be added in index
// order: the fourth internal one needs position 3 with bit 31 set. Nothing here checks this.
void ParameterDescriptors::AddParamDescriptor(Table table, ParamDescriptor descriptor, uint32_t inSlotIndex)
{
    std::vector<ParamDescriptor>& target =
        table == Table::kVst ? mVstParamDescriptors : mInternalParamDescriptors;
    // Room first, so that once the name is taken the append cannot fail.
    if (target.size() == target.capacity())
        target.reserve(std::max<size_t>(16, target.capacity() * 2));
    AddParamName(descriptor.mName, inSlotIndex);
    target.push_back(std::move(descriptor));
    // The descriptor parameter has been moved from, so the stored one is passed on.
    FileInIndexLists(table, target.back(), inSlotIndex);
}

// VST and internal parameters share one set of names, so a name used in one table is refused in
// the other. A refused name leaves the first entry as it was.
void ParameterDescriptors::AddParamName(const std::string& name, uint32_t inSlotIndex)
{
    if (!mNameMap.emplace(name, inSlotIndex).second)
        BRENVIK_THROW(name + ": duplicate parameter name.");
}

// Sorts a new parameter into the lists by its flags as they are now. Each list keeps the order of
// addition, and later flag changes do not move a parameter.
void ParameterDescriptors::FileInIndexLists(Table table, const ParamDescriptor& descriptor,
                                            uint32_t inSlotIndex)
{
    if (descriptor.HasAnyMappingRole())
        mMacroMappingParams.push_back(inSlotIndex);
    if (descriptor.HasStorageFlag(kSavedInPreferences))
        mPreferenceParams.push_back(inSlotIndex);
    // A parameter outside presets is filed as state-only if the host state keeps it, and as
    // unsaved if nothing resets it on a preset load either. One that is reset but not kept in the
    // state enters neither list.
    if (!descriptor.HasStorageFlag(kSavedInPreset))
    {
        if (descriptor.HasStorageFlag(kSavedInState))
            mStateOnlyParams.push_back(inSlotIndex);
        else if (!descriptor.HasStorageFlag(kResetOnPresetLoad))
            mUnsavedParams.push_back(inSlotIndex);
    }
    if (descriptor.HasStorageFlag(kOptimizedLoad))
        mOptimizedLoadParams.push_back(inSlotIndex);
    if (!descriptor.mVersionedEntries.empty())
        mVersionedParams.push_back(inSlotIndex);

    if (descriptor.mTransmission != kNotTransmitted)
    {
        if (descriptor.mIsEngineListener)
            mEngineListenerParams.push_back(inSlotIndex);
        // VST parameters form one group whatever their value type; internal ones are split by
        // whether the default value is a float or data.
        EngineParamLists& group = table == Table::kVst                 ? mVstEngineParams
                                  : descriptor.mDefaultValue.IsFloat() ? mInternalFloatEngineParams
                                                                       : mInternalDataEngineParams;
        const bool samplePath = descriptor.HasStorageFlag(kAudioSamplePath);
        const bool ignoredOnLoad = descriptor.HasStorageFlag(kIgnoredOnLoad);
        // A sample path enters both lists even without save flags or when ignored on load. Other
        // parameters need the matching save flag and must not be ignored on load: one with only
        // kSavedInState goes to mState alone.
        if (samplePath || !ignoredOnLoad)
        {
            // The engine lists hold positions without the table bit, unlike the other lists:
            // in-slot index 0x80000005 is stored as 5.
            const uint32_t tableIndex = GetTableIndex(inSlotIndex);
            if (samplePath || descriptor.HasStorageFlag(kSavedInState))
                group.mState.push_back(tableIndex);
            if (samplePath || (!ignoredOnLoad && descriptor.HasStorageFlag(kSavedInPreset)))
                group.mPreset.push_back(tableIndex);
        }
    }
    if (descriptor.mIsStream)
        mStreamParams.insert(inSlotIndex);
}

// Returns references to the member lists, not copies, so the result must not outlive this object.
ParameterDescriptors::SendLists ParameterDescriptors::GetSendLists(SendListSet set) const
{
    if (set == SendListSet::kPreset)
        return {mInternalFloatEngineParams.mPreset, mInternalDataEngineParams.mPreset,
                mVstEngineParams.mPreset};
    return {mInternalFloatEngineParams.mState, mInternalDataEngineParams.mState, mVstEngineParams.mState};
}

// The pool keeps ownership. Growing it moves the pointers but not the lists, so the returned
// address stays valid as long as this object lives.
ItemList* ParameterDescriptors::AddItemList()
{
    mItemListPool.push_back(std::make_unique<ItemList>());
    return mItemListPool.back().get();
}

// An existing mapping is never replaced; a second one under the same name throws.
void ParameterDescriptors::AddCustomMapping(const std::string& name,
                                            const MappingTools::PotardMapping& mapping)
{
    if (!mCustomMappings.emplace(name, mapping).second)
        BRENVIK_THROW("Custom mapping '" + name + "' already defined");
}

void ParameterDescriptors::AddCustomMappingTable(const std::string& name, std::vector<float> values)
{
    auto table = std::make_unique<MappingTools::TablePotardMapping>(std::move(values));
    // The mapping refers to the table by address, which stays the same when the unique_ptr moves
    // into the pool.
    MappingTools::PotardMapping mapping(*table);
    mapping.min = table->GetMinValue();
    mapping.max = table->GetMaxValue();
    // Room first, so that once the name is taken the table is kept.
    mMappingTablePool.reserve(mMappingTablePool.size() + 1);
    // A name already taken throws here, and the new table is then destroyed with no registered
    // mapping pointing to it.
    AddCustomMapping(name, mapping);
    mMappingTablePool.push_back(std::move(table));
}

// Null when the name is unknown. The pointer leads into the hash map, so adding another mapping
// may invalidate it.
const MappingTools::PotardMapping* ParameterDescriptors::FindCustomMapping(const std::string& name) const
{
    const auto found = mCustomMappings.find(name);
    return found != mCustomMappings.end() ? &found->second : nullptr;
}

// The internal count comes first here, the reverse of ReserveDescriptors; both are plain integers,
// so a swap would compile.
void ParameterDescriptors::SetLoaderParamCounts(uint32_t internalCount, uint32_t vstCount)
{
    mLoaderInternalParamCount = internalCount;
    mLoaderVstParamCount = vstCount;
}

// With 3 internal descriptors, 0x80000003 asks for position 3, which logs an error and gives the
// default descriptor. The returned reference holds only until the table grows.
const ParamDescriptor& ParameterDescriptors::GetDescriptor(uint32_t inSlotIndex) const
{
    const uint32_t index = GetTableIndex(inSlotIndex);
    if (IsInternalParamId(inSlotIndex))
    {
        if (index < mInternalParamDescriptors.size())
            return mInternalParamDescriptors[index];
        const uint32_t param_idx = index;
        BRENVIK_LOG("internal", kLogError, "out of range internal param idx", "\n[LOG] ## ", "param_idx",
                    " = ", param_idx, "\n[LOG] ## ", "mInternalParamDescriptors.size()", " = ",
                    static_cast<uint64_t>(mInternalParamDescriptors.size()));
        return mDefaultDescriptor;
    }
    if (index < mVstParamDescriptors.size())
        return mVstParamDescriptors[index];
    const uint32_t inId = inSlotIndex;
    BRENVIK_LOG("internal", kLogError, "out of range vst param id", "\n[LOG] ## ", "inId", " = ", inId,
                "\n[LOG] ## ", "mVstParamDescriptors.size()", " = ",
                static_cast<uint64_t>(mVstParamDescriptors.size()));
    return mDefaultDescriptor;
}

const ParamDescriptor&
ParameterDescriptors::GetDescriptorForBrenvikMandatoryParameter(uint32_t inSlotIndex) const
{
    const std::vector<ParamDescriptor>& table =
        IsInternalParamId(inSlotIndex) ? mInternalParamDescriptors : mVstParamDescriptors;
    const uint32_t index = GetTableIndex(inSlotIndex);
    // Unlike GetDescriptor, this does not fall back to the default descriptor, so a caller cannot
    // mistake it for the parameter it needs.
    if (index >= table.size())
        throw CException("GetDescriptorForBrenvikMandatoryParameter",
                         "wrapperlib/src/model/Params/ParameterDescriptors", __LINE__);
    return table[index];
}

// Returns null without logging when out of range, leaving the callers to report failure. Adding a
// descriptor may invalidate the pointer.
ParamDescriptor* ParameterDescriptors::FindMutableDescriptor(uint32_t inSlotIndex)
{
    std::vector<ParamDescriptor>& table =
        IsInternalParamId(inSlotIndex) ? mInternalParamDescriptors : mVstParamDescriptors;
    const uint32_t index = GetTableIndex(inSlotIndex);
    return index < table.size() ? &table[index] : nullptr;
}

bool ParameterDescriptors::ForceStorageFlags(uint32_t inSlotIndex, uint64_t setMask, uint64_t clearMask)
{
    ParamDescriptor* descriptor = FindMutableDescriptor(inSlotIndex);
    if (descriptor == nullptr)
        return false;
    // Clearing comes before setting, so a bit in both masks ends up set: flags 0110 with clear
    // mask 0010 and set mask 0001 become 0101.
    descriptor->mStorageFlags = (descriptor->mStorageFlags.to_ullong() & ~clearMask) | setMask;
    return true;
}

bool ParameterDescriptors::SetInvertedLink(uint32_t inSlotIndex, uint32_t masterId)
{
    ParamDescriptor* descriptor = FindMutableDescriptor(inSlotIndex);
    if (descriptor == nullptr)
        return false;
    // The cast keeps the bits, so a master identifier with bit 31 set is held as a negative
    // number. Whether the master exists is not checked here.
    descriptor->mInvertedLink.Set(static_cast<int32_t>(masterId));
    return true;
}

std::optional<uint32_t> ParameterDescriptors::FindParamIndex(std::string_view name) const
{
    // The map is keyed by std::string, so a temporary is built for the lookup and a long name may
    // allocate. The name must match in full; no slot prefix is removed.
    const auto found = mNameMap.find(std::string(name));
    if (found == mNameMap.end())
        return std::nullopt;
    return found->second;
}

// --- process-wide table ---------------------------------------------------

ParameterDescriptors& InstrumentParamDescArray::GetOrCreate(uint32_t instrument)
{
    // An instrument already present is found without taking the lock.
    if (ParameterDescriptors* found = Find(instrument))
        return *found;
    const std::lock_guard<std::mutex> lock(mAddMutex);
    // Another thread may have added it meanwhile.
    if (ParameterDescriptors* found = Find(instrument))
        return *found;
    // Relaxed order is enough, as the index is only stored under the mutex held here.
    const Index* current = mIndex.load(std::memory_order_relaxed);
    // The published index may be in use by readers, so the addition goes into a copy. Adding three
    // instruments leaves three indexes, with 1, 2 and 3 entries.
    auto next = current != nullptr ? std::make_unique<Index>(*current) : std::make_unique<Index>();
    auto added = std::make_unique<ParameterDescriptors>();
    next->emplace(instrument, added.get());
    // Whatever throws does so before anything changes.
    mDescriptors.reserve(mDescriptors.size() + 1);
    mIndexes.reserve(mIndexes.size() + 1);
    ParameterDescriptors& descriptors = *mDescriptors.emplace_back(std::move(added));
    // The release store pairs with the acquire load in Find: a thread that sees the new pointer
    // also sees the finished map and the new descriptor set. It has to come last, once both are
    // owned by the vectors.
    mIndex.store(mIndexes.emplace_back(std::move(next)).get(), std::memory_order_release);
    return descriptors;
}

ParameterDescriptors& InstrumentParamDescArray::At(uint32_t instrument) const
{
    ParameterDescriptors* found = Find(instrument);
    if (found == nullptr)
        throw std::out_of_range("unordered_map::at: key not found");
    return *found;
}

ParameterDescriptors* InstrumentParamDescArray::Find(uint32_t instrument) const
{
    // The pointer is loaded once, so the whole lookup works on one index even if another thread
    // publishes a newer one meanwhile.
    const Index* index = mIndex.load(std::memory_order_acquire);
    // Nothing has been published until the first instrument is added.
    if (index == nullptr)
        return nullptr;
    const auto found = index->find(instrument);
    return found != index->end() ? found->second : nullptr;
}

ParameterDescriptors& ParameterDescriptors::GetOrCreateDescriptors(uint32_t instrument)
{
    return InstrumentParamDescArray::GetInstance()->GetOrCreate(instrument);
}

ParameterDescriptors& ParameterDescriptors::GetDescriptors(uint32_t instrument)
{
    return InstrumentParamDescArray::GetInstance()->At(instrument);
}

ParameterDescriptors* ParameterDescriptors::FindDescriptors(uint32_t instrument)
{
    // Instrument 0 gives null even if a set was created for it; GetDescriptors makes no such
    // exception.
    if (instrument == 0)
        return nullptr;
    return InstrumentParamDescArray::GetInstance()->Find(instrument);
}

// An instrument without tables counts as 0, the same answer as for an empty table.
size_t ParameterDescriptors::GetVstParamCount(uint32_t instrument)
{
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    return descriptors != nullptr ? descriptors->mVstParamDescriptors.size() : 0;
}

size_t ParameterDescriptors::GetInternalParamCount(uint32_t instrument)
{
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    return descriptors != nullptr ? descriptors->mInternalParamDescriptors.size() : 0;
}

// --- proxy ------------------------------------------------------------------

InstrumentParamDescProxy::InstrumentParamDescProxy(uint32_t instrument) : mInstrument(instrument)
{
    // Only the creation matters, so the result is dropped. The set starts empty when the
    // instrument is new.
    ParameterDescriptors::GetOrCreateDescriptors(instrument);
}

const ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t inSlotIndex) const
{
    // The set is looked up on each call, and the proxy's own default descriptor is the answer if
    // there is none. The default returned is then a member of the proxy and lives only as long as
    // it does.
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(mInstrument);
    return descriptors != nullptr ? descriptors->GetDescriptor(inSlotIndex) : mDefaultDescriptor;
}

// Expects a position without the table bit. In a table of 10, position 9 gives false, while 10
// logs and gives true.
bool InstrumentParamDescProxy::IsIndexOutOfRange(uint32_t instrument, uint32_t tableIndex,
                                                 ParameterDescriptors::Table table)
{
    const ParameterDescriptors& descriptors = ParameterDescriptors::GetDescriptors(instrument);
    const bool vst = table == ParameterDescriptors::Table::kVst;
    const size_t size =
        vst ? descriptors.GetVstParamDescriptors().size() : descriptors.GetInternalParamDescriptors().size();
    if (tableIndex < size)
        return false;
    const uint32_t inSlotParamIdx = tableIndex;
    const uint32_t inInstrumentId = instrument;
    BRENVIK_LOG("parameters", kLogError,
                vst ? "InstrumentParamDescProxy: out of range vst param index "
                    : "InstrumentParamDescProxy: out of range internal param index ",
                "\n[LOG] ## ", "inSlotParamIdx", " = ", inSlotParamIdx, "\n[LOG] ## ", "inInstrumentId",
                " = ", inInstrumentId);
    return true;
}

} // namespace Brenvik::WrapperLib
