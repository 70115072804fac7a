/*
 * Copies parameter values out of the slots' engines into per-slot lists kept in two sets.
 * ReadBackSlot fills mReadBackA under the slot's read-back lock, and SwapReadBackBuffers exchanges
 * the sets and hands out mReadBackB. BuildReadBackLists has to fill both sets for a slot first,
 * since the other methods only walk the items listed there. ReadEngineOutputs asks the engine
 * directly and uses mReadBackB merely as the list of what to ask for.
 */
#include <algorithm>
#include <thread>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The smallest buffer of a data value read back.
constexpr size_t kInlineDataSize = 16;

void ReadItem(PlugInHandler& handler, ReadBackItem& item)
{
    if (!item.isData)
    {
        float value = 0.0f;
        if (handler.GetParameter(item.engineId, &value))
        {
            item.value = value;
            item.size = sizeof(float);
        }
        return;
    }
    // The call gets the buffer's full length through size, and item.size takes what it leaves
    // there. A failed read keeps the item's earlier size.
    auto size = static_cast<uint32_t>(item.data.size());
    if (handler.GetParameterString(item.engineId, item.data.data(), &size))
        item.size = size;
}

} // namespace

// Takes the locks one after another and waits on each, so a caller that already holds one of them
// would never return. Zero means free; value is the mark left in the word while it is held.
void PlugInsManager::LockAllReadBack(uint32_t value)
{
    for (std::atomic<uint32_t>& lock : mReadBackLocks)
    {
        uint32_t expected = 0;
        while (!lock.compare_exchange_weak(expected, value, std::memory_order_acquire))
        {
            // A failed exchange writes the holder's value into expected. Without this reset the
            // next try would match that value and take a lock that is still held.
            expected = 0;
            std::this_thread::yield();
        }
    }
}

void PlugInsManager::UnlockAllReadBack()
{
    for (std::atomic<uint32_t>& lock : mReadBackLocks)
        lock.store(0, std::memory_order_release);
}

// Does nothing while the slot's lists already belong to the record's processor kind, so the values
// read so far survive a repeated call.
void PlugInsManager::BuildReadBackLists(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot)
{
    if (slot >= mReadBackB.size() || mReadBackB[slot].processorKind == record.processorId)
        return;
    SlotReadBackLists lists;
    lists.processorKind = record.processorId;
    for (uint32_t index : registry.GetEngineListenerParams())
    {
        const ParamDescriptor& descriptor = registry.GetDescriptor(index);
        if (descriptor.mProcessorParamName.empty() || descriptor.mEngineParamIndex <= 0)
            continue;
        ReadBackItem item;
        // Each slot has its own range of ids: index 5 is id 5 in slot 0 and kParamIdsPerSlot + 5
        // in slot 1.
        item.paramId = slot * kParamIdsPerSlot + index;
        item.engineId = static_cast<uint32_t>(descriptor.mEngineParamIndex);
        item.isData = !descriptor.mDefaultValue.IsFloat();
        if (record.handler != nullptr)
        {
            if (descriptor.mTransmission == kToPreProcessor)
                item.valueCount = record.handler->GetPreProcessorValueCount(item.engineId);
            else if (!record.handler->AllContinuous())
            {
                const PlugInHandler::ParamInfoMap& infos =
                    record.handler->GetParamInfos(descriptor.mTransmission);
                const auto found = infos.find(item.engineId);
                item.valueCount = found != infos.end() ? static_cast<int32_t>(found->second.flags) : 0;
            }
        }
        // The buffer never has fewer than 16 bytes: a default of 4 bytes gets 16, one of 40 bytes
        // gets 40.
        if (item.isData)
            item.data.resize(std::max<size_t>(kInlineDataSize, descriptor.mDefaultValue.GetDataSize()));
        else
            item.value = descriptor.mDefaultValue.GetFloat();
        // Parameters kept in state, preset or preferences are read every time.
        if ((descriptor.mStorageFlags.to_ullong() & 0x7u) != 0)
            lists.always.push_back(std::move(item));
        else
            lists.onRequest.push_back(std::move(item));
    }
    // Built outside the locks; only the exchange is made under them.
    SlotReadBackLists copy = lists;
    LockAllReadBack(1);
    mReadBackA[slot] = std::move(lists);
    mReadBackB[slot] = std::move(copy);
    UnlockAllReadBack();
}

// Tries the read-back lock once and returns false when it is taken; the mixer then leaves the slot
// marked as due. The active slot's lock is not taken here: the mixer calls this while its lane
// still holds it.
bool PlugInsManager::ReadBackSlot(size_t slot, EngineReportStamp stamp)
{
    if (slot >= mActiveSlots.size() || mActiveSlots[slot].handler == nullptr)
        return false;
    uint32_t expected = 0;
    if (!mReadBackLocks[slot].compare_exchange_strong(expected, 1, std::memory_order_acquire))
        return false;
    // The copies are exchanged only under every read-back lock.
    if (slot >= mReadBackA.size())
    {
        mReadBackLocks[slot].store(0, std::memory_order_release);
        return false;
    }
    PlugInHandler& handler = *mActiveSlots[slot].handler;
    for (ReadBackItem& item : mReadBackA[slot].always)
        ReadItem(handler, item);
    if (mOwner != nullptr && mOwner->WantsOnRequestReadBack(static_cast<uint32_t>(slot)))
    {
        for (ReadBackItem& item : mReadBackA[slot].onRequest)
            ReadItem(handler, item);
    }
    mReadBackA[slot].stamp = stamp;
    // Set before the slot's lock is released, so a swap that takes all the locks afterwards cannot
    // clear the mark of a fill it has not seen.
    mReadBackReady.store(true, std::memory_order_release);
    mReadBackLocks[slot].store(0, std::memory_order_release);
    return true;
}

std::vector<ReadBackItem> PlugInsManager::ReadEngineOutputs(uint32_t slot)
{
    std::vector<ReadBackItem> outputs;
    if (slot >= mActiveSlots.size() || mActiveSlots[slot].handler == nullptr || slot >= mReadBackB.size())
        return outputs;
    PlugInHandler& handler = *mActiveSlots[slot].handler;
    for (const ReadBackItem& listed : mReadBackB[slot].onRequest)
    {
        if (listed.isData)
            continue;
        ReadBackItem item = listed;
        // The listed size may stem from an earlier read. Starting from zero, a size other than
        // zero proves that this read succeeded.
        item.size = 0;
        ReadItem(handler, item);
        if (item.size != 0)
            outputs.push_back(std::move(item));
    }
    return outputs;
}

// Without a new fill the same set is returned again. The reference stays valid, but a later call
// may exchange the contents behind it.
const std::vector<SlotReadBackLists>& PlugInsManager::SwapReadBackBuffers()
{
    if (mReadBackReady.load(std::memory_order_acquire))
    {
        LockAllReadBack(2);
        std::swap(mReadBackA, mReadBackB);
        mReadBackReady.store(false, std::memory_order_relaxed);
        UnlockAllReadBack();
    }
    return mReadBackB;
}

} // namespace Brenvik::WrapperLib
