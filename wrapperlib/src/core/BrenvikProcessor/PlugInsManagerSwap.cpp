/*
 * Moves engines between a slot's active, transition and exchange holders by swapping them, and
 * retires, times and resets the engines found there. A new engine waits in the exchange holder;
 * the swap makes it active and moves the playing one to the transition holder. What the transition
 * holder had ends up in the exchange holder, where RetireIncomingEngines collects it. A lock word
 * is 0 when free, 1 for the audio thread and 2 for the message thread.
 */
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"

namespace Brenvik::WrapperLib
{

// With A active, T in transition and N incoming, the first exchange gives T, A, N and the second
// N, A, T. In the reverse order N would land in the transition holder instead of the active one.
bool PlugInsManager::SwapInIncomingFromAudio(size_t slot)
{
    if (slot >= mActiveSlots.size() || !TryLockActiveSlotFromAudio(slot))
        return false;
    // Holders are exchanged, never destroyed, here: the message thread
    // retires what was replaced.
    ExchangeActiveAndOutgoingFromAudio(slot);
    ExchangeActiveAndIncoming(slot);
    UnlockActiveSlot(slot);
    return true;
}

// The caller must hold the active slot's lock, as only the transition lock is dealt with here.
bool PlugInsManager::ExchangeActiveAndOutgoingFromAudio(size_t slot)
{
    if (slot >= mActiveSlots.size())
        return false;
    std::atomic<uint32_t>& lock = mTransitionLocks[slot];
    // The audio thread may already hold this lock, for instance for a lane that plays the outgoing
    // engine. Trying again would fail, so the swap is made under the existing hold, which stays
    // with its owner.
    if (lock.load(std::memory_order_acquire) == 1)
    {
        std::swap(mActiveSlots[slot], mTransitionSlots[slot]);
        return true;
    }
    if (!TryLockTransitionSlotFromAudio(slot))
        return false;
    std::swap(mActiveSlots[slot], mTransitionSlots[slot]);
    UnlockTransitionSlot(slot);
    return true;
}

void PlugInsManager::ExchangeActiveAndIncoming(size_t slot)
{
    if (slot < mActiveSlots.size())
        std::swap(mActiveSlots[slot], mExchangeSlots[slot]);
}

// The same rotation as on the audio thread, but without any locking: the caller has to keep the
// audio thread away from the slot.
void PlugInsManager::SwapInIncoming(size_t slot)
{
    if (slot >= mActiveSlots.size())
        return;
    std::swap(mActiveSlots[slot], mTransitionSlots[slot]);
    std::swap(mActiveSlots[slot], mExchangeSlots[slot]);
}

void PlugInsManager::RetireIncomingEngines()
{
    for (size_t slot = 0; slot < mExchangeSlots.size(); ++slot)
    {
        // Word 2 is the message thread's own lock (a slot lock held around
        // this call): taking it again would never succeed.
        const bool ownLock = mActiveLocks[slot].load(std::memory_order_acquire) == 2;
        if (!ownLock)
            LockActiveSlot(slot);
        // Only the move happens under a lock taken here; caching or destroying the engine can take
        // longer and follows after the unlock.
        SlotEngine retired(std::move(mExchangeSlots[slot]));
        if (!ownLock)
            UnlockActiveSlot(slot);
        if (!retired.IsEmpty())
            AddToCacheOrDestroy(retired);
    }
}

void PlugInsManager::ReportFinishedLoads()
{
    // The flag is cleared before the scan, so a load that finishes during the scan sets it again
    // and is found by the next call.
    if (!mLoadFinished.exchange(false, std::memory_order_acq_rel))
        return;
    // The figures are taken under the lock and recorded after it, so the
    // audio thread never waits for the statistics' texts.
    std::vector<std::pair<std::string, int64_t>> finished;
    finished.reserve(mActiveSlots.size() * 3);
    for (size_t slot = 0; slot < mActiveSlots.size(); ++slot)
    {
        // The holders change hands on the audio thread only under the lock.
        const bool ownLock = mActiveLocks[slot].load(std::memory_order_acquire) == 2;
        if (!ownLock)
            LockActiveSlot(slot);
        for (SlotEngine* record : {&mActiveSlots[slot], &mTransitionSlots[slot], &mExchangeSlots[slot]})
        {
            if (record->handler == nullptr)
                continue;
            const int64_t milliseconds = record->handler->TakeFinishedLoadMilliseconds();
            if (milliseconds >= 0)
                finished.emplace_back(record->handler->GetName(), milliseconds);
        }
        if (!ownLock)
            UnlockActiveSlot(slot);
    }
    if (mStatistics == nullptr)
        return;
    for (const auto& [name, milliseconds] : finished)
        mStatistics->RecordDuration(name + ": async load duration", "ms", milliseconds);
}

bool PlugInsManager::TryLockActiveSlotFor(size_t slot, std::chrono::milliseconds timeout)
{
    if (slot >= mActiveSlots.size())
        return false;
    return TryLockFor(mActiveLocks[slot], mActiveRequests[slot], timeout);
}

// The lock is tried before the clock is looked at, so a timeout of zero still makes one attempt.
// The request is raised for the whole wait and withdrawn on both ways out; left at 1 it would keep
// asking for a lock nobody waits for.
bool PlugInsManager::TryLockFor(std::atomic<uint32_t>& lock, std::atomic<uint8_t>& request,
                                std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    request = 1;
    uint32_t expected = 0;
    while (!lock.compare_exchange_strong(expected, 2, std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            request = 0;
            return false;
        }
        expected = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    request = 0;
    return true;
}

void PlugInsManager::ResetEngines(std::chrono::milliseconds lockWait)
{
    const auto reset = [](SlotEngine& record)
    {
        // An engine that has not processed since its last set-up has no sound to clear, and
        // without a rate there is nothing to set up again.
        if (record.handler == nullptr || record.sampleRate == 0.0f || !record.handler->ProcessedSinceSetUp())
            return;
        // The engine's own set-up resets its whole tree: a rate given anew
        // is the reset its interface offers.
        float rate = record.sampleRate;
        if (!record.handler->SetUpProcessing(rate))
            BRENVIK_LOG("process", kLogError, "The engine ", record.handler->GetName(),
                        " could not be reset: it keeps its sound");
        record.handler->ClearBuffers();
    };
    // The locks are taken singly, each with its own wait. With three slots and a wait of 10 ms the
    // call can take about 3 * 2 * 10 = 60 ms.
    for (size_t slot = 0; slot < mActiveSlots.size(); ++slot)
    {
        if (TryLockFor(mActiveLocks[slot], mActiveRequests[slot], lockWait))
        {
            reset(mActiveSlots[slot]);
            UnlockActiveSlot(slot);
        }
        else
        {
            BRENVIK_LOG("process", kLogWarning, "Slot ", slot, " stayed busy: its engine keeps its sound");
        }
        if (TryLockFor(mTransitionLocks[slot], mTransitionRequests[slot], lockWait))
        {
            reset(mTransitionSlots[slot]);
            UnlockTransitionSlot(slot);
        }
    }
}

} // namespace Brenvik::WrapperLib
