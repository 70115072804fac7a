/*
 * Lets a slot switch processors without building a new plug-in engine each time. A slot request is
 * met by the engine already there, then by a cached one, then by a new one; an engine pushed out
 * of a slot is cached or retired according to its kind's limits and the total capacity. Slots and
 * cache share that capacity. InitEngineCache trims the cache first, then creates engines on a
 * thread pool and adds the finished ones from the calling thread.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"

namespace Brenvik::WrapperLib
{

// Spans the cache and all three slot lists, so minReady and maxCount apply to engines in use as
// well as idle ones.
size_t PlugInsManager::CountEngines(int32_t processorId) const
{
    size_t count = mCache.Count(processorId);
    for (const std::vector<SlotEngine>* slots : {&mActiveSlots, &mTransitionSlots, &mExchangeSlots})
        count += static_cast<size_t>(std::count_if(slots->begin(), slots->end(),
                                                   [processorId](const SlotEngine& r)
                                                   { return !r.IsEmpty() && r.processorId == processorId; }));
    return count;
}

// A negative id matches every kind, which is how InitEngineCache totals the active slots.
// Transition and exchange slots are left out.
size_t PlugInsManager::CountActiveEngines(int32_t processorId) const
{
    return static_cast<size_t>(std::count_if(mActiveSlots.begin(), mActiveSlots.end(),
                                             [processorId](const SlotEngine& r) {
                                                 return !r.IsEmpty() &&
                                                        (processorId < 0 || r.processorId == processorId);
                                             }));
}

size_t PlugInsManager::CountSlotEngines() const
{
    size_t count = 0;
    for (const std::vector<SlotEngine>* slots : {&mActiveSlots, &mTransitionSlots, &mExchangeSlots})
        count += static_cast<size_t>(
            std::count_if(slots->begin(), slots->end(), [](const SlotEngine& r) { return !r.IsEmpty(); }));
    return count;
}

// The first descriptor flagged main wins. If none is, the fallback's id is returned and
// AddToCacheOrDestroy gives that kind the main kind's privileges.
int32_t PlugInsManager::MainProcessorId() const
{
    for (const ProcessorDescriptor& desc : mDescriptors->GetDescriptors())
        if (desc.isMain)
            return desc.processorId;
    BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: main processor not found.");
    return mDescriptors->GetFallback().processorId;
}

bool PlugInsManager::PutProcessorInstanceInSlot(SlotEngine& record, int32_t processorId,
                                                int32_t instrumentIndex)
{
    CTiming timing("timing", kLogNotice,
                   "PutProcessorInstanceInSlot " +
                       JuceBrenvikLib::GetInstrumentName(instrumentIndex, /*withVersion=*/false));
    if (mOwner == nullptr)
        return false;
    if (!record.IsEmpty())
    {
        if (record.processorId == processorId)
            return SetUpPluginSlot(record);
        // The engine has to leave its slot before AddToCacheOrDestroy counts engines, or it would
        // count against its own limit.
        SlotEngine outgoing(std::move(record));
        AddToCacheOrDestroy(outgoing);
    }
    if (processorId == -1)
    {
        record.processorId = -1;
        return true;
    }
    const auto cached = mCache.FindFirst(processorId);
    if (cached != mCache.end())
    {
        // The engine is moved out before Erase, which would otherwise remove it along with its
        // entry.
        record = std::move(cached->engine);
        mCache.Erase(cached);
        record.handler->NotifyLeaveCache();
        return SetUpPluginSlot(record);
    }
    // The result of EvictOne is ignored: when no kind can spare an engine, creation goes ahead and
    // the total passes mCapacity.
    if (CountSlotEngines() + mCache.Size() >= mCapacity)
        EvictOne();
    return CreateEngineInSlot(record, processorId, instrumentIndex,
                              instrumentIndex == kSpecialInitInstrumentIndex);
}

bool PlugInsManager::PutProcessorInstanceInActiveSlot(size_t slot, int32_t processorId,
                                                      int32_t instrumentIndex)
{
    if (slot >= mActiveSlots.size())
        return false;
    // The lock is held for the whole swap, including any engine creation.
    LockActiveSlot(slot);
    const bool result = PutProcessorInstanceInSlot(mActiveSlots[slot], processorId, instrumentIndex);
    UnlockActiveSlot(slot);
    return result;
}

bool PlugInsManager::AddToCacheOrDestroy(SlotEngine& record)
{
    CTiming timing("timing", kLogNotice,
                   std::string("AddToCacheOrDestroy ") +
                       (record.handler ? record.handler->GetName() : "Unknown"));
    if (record.IsEmpty())
        return false;
    const size_t total = CountSlotEngines() + mCache.Size();
    const bool isMain = record.processorId == MainProcessorId();
    // With maxCount 2, one other engine of the kind lets this one in and two others do not. The
    // main kind skips both this limit and the zero-capacity test.
    if (!isMain &&
        (mCapacity == 0 || CountEngines(record.processorId) >= mCacheConfig[record.processorId].maxCount))
    {
        mCache.Collector().Retire(std::move(record));
        return false;
    }
    // With capacity 4, a total of 3 leaves room, while at 4 a cached engine has to go first.
    // Eviction is tried for the main kind too, but its engine is kept even if that fails.
    bool keep = total < mCapacity;
    if (!keep)
        keep = EvictOne() || isMain;
    if (!keep)
    {
        mCache.Collector().Retire(std::move(record));
        return false;
    }
    record.handler->NotifyEnterCache();
    mCache.Add(std::move(record));
    return true;
}

// Scans from the front of the cache and drops the first engine whose kind can spare it. Slot
// engines count: with minReady 1, one in a slot and one cached give 2 > 1, so the cached one can
// go.
bool PlugInsManager::EvictOne()
{
    for (auto entry = mCache.begin(); entry != mCache.end(); ++entry)
    {
        const int32_t kind = entry->processorId;
        if (CountEngines(kind) > mCacheConfig[kind].minReady)
        {
            mCache.Erase(entry);
            return true;
        }
    }
    return false;
}

void PlugInsManager::ClearTransitionSlot(size_t slot)
{
    if (slot >= mTransitionSlots.size())
        return;
    LockTransitionSlot(slot);
    if (!mTransitionSlots[slot].IsEmpty())
    {
        SlotEngine outgoing(std::move(mTransitionSlots[slot]));
        AddToCacheOrDestroy(outgoing);
    }
    UnlockTransitionSlot(slot);
}

namespace
{

// The first element of the library's path, from the root down to the file
// name, that names an instrument.
int32_t InstrumentIndexOfLibrary(const std::string& libraryPath)
{
    for (const std::filesystem::path& element : std::filesystem::path(libraryPath))
    {
        const int32_t id = JuceBrenvikLib::GetInstrumentIdFromName(element.string());
        if (id != 0)
            return id;
    }
    return 0;
}

} // namespace

// Runs on a pool thread and reports failure only through the log; InitEngineCache detects it
// afterwards from the state of the record.
void PlugInsManager::CreateCacheEngineJob(SlotEngine& record, int32_t processorId)
{
    const ProcessorDescriptor& desc = mDescriptors->GetDescriptor(processorId);
    const int32_t instrumentIndex =
        desc.isMain ? kMainInstrumentIndex : InstrumentIndexOfLibrary(desc.libraryPath);
    if (!CreateEngineInSlot(record, processorId, instrumentIndex, false))
        BRENVIK_LOG("init", kLogError, "Failed to create processor for ", desc.instanceName);
}

void PlugInsManager::InitEngineCache()
{
    if (mCapacity == 0)
    {
        mCache.DestroyAll();
        return;
    }
    for (auto& [kind, limits] : mCacheConfig)
    {
        limits.minReady = std::min(limits.minReady, limits.maxCount);
        // Only cached engines can be dropped here, so the loop breaks off when the active slots
        // alone exceed maxCount.
        while (CountActiveEngines(kind) + mCache.Count(kind) > limits.maxCount)
        {
            const auto first = mCache.FindFirst(kind);
            if (first == mCache.end())
                break;
            mCache.Erase(first);
        }
    }
    while (!mCache.IsEmpty() && mCapacity < mCache.Size() + CountActiveEngines(-1))
        mCache.Erase(mCache.begin());

    BRENVIK_LOG("init", kLogNotice, "Initializing audio engine cache...");
    // Jobs hold raw pointers to the records, so each sits behind a unique_ptr to keep its address
    // while the vector grows. The vector is declared outside the block to outlive the pool.
    std::vector<std::unique_ptr<SlotEngine>> records;
    {
        EngineThreadPool pool(kCachePoolThreads);
        const size_t used = CountActiveEngines(-1) + mCache.Size();
        for (auto& [kind, limits] : mCacheConfig)
        {
            limits.minReady = std::min(limits.minReady, limits.maxCount);
            // Sizes are unsigned, so the comparison keeps the subtraction from wrapping. Queued
            // records take up room too: capacity 4 with one engine used and one queued leaves 2.
            const size_t room = mCapacity > used + records.size() ? mCapacity - used - records.size() : 0;
            const size_t have = CountEngines(kind);
            const size_t missing = limits.minReady > have ? limits.minReady - have : 0;
            const size_t count = std::min(room, missing);
            for (size_t i = 0; i < count; ++i)
            {
                records.push_back(std::make_unique<SlotEngine>());
                SlotEngine* record = records.back().get();
                const int32_t id = kind;
                pool.Post([this, record, id] { CreateCacheEngineJob(*record, id); });
            }
        }
        CTiming timing("timing", kLogNotice,
                       "Create " + std::to_string(records.size()) + " engines in cache");
        // The records may be read only once every job has finished writing to them.
        pool.Join();
    }
    // A failed creation may leave an uninitialised handler: never cache it.
    for (std::unique_ptr<SlotEngine>& record : records)
        if (!record->IsEmpty() && record->handler->IsInitialized())
        {
            record->handler->NotifyEnterCache();
            mCache.Add(std::move(*record));
        }
}

} // namespace Brenvik::WrapperLib
