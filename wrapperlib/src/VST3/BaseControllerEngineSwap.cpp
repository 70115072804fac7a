/*
 * Exchanges the engines of slots while audio may be running, and holds the slot locks and the task
 * queue of the controller. During processing a swap is a handshake over one atomic state per slot:
 * the requester sets 1, the audio side swaps and sets 3, and the requester clears the old engine
 * and returns the state to 0. When no processing runs, the caller swaps directly. Slot locks are
 * counted, so they can be nested, and queued tasks run in order, outside the queue's mutex.
 */
#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Gives the slots that exist in both the manager and the controller's arrays. A missing manager
// gives 0, which is why loops over this count can use the manager without testing it.
size_t ManagedSlotCount(const PlugInsManager* manager)
{
    return manager == nullptr ? 0 : std::min<size_t>(manager->GetSlotCount(), InternalParamIds::kSlotCount);
}

} // namespace

void BaseController::SwapSlotEngine(uint32_t slot, int32_t engineId, int32_t part)
{
    // The range test comes first because the slot is used as an index right after. Slots that do
    // not use the engine cache are left alone.
    if (slot >= InternalParamIds::kSlotCount || !GetSlot(slot, part == 1).mUsesEngineCache)
        return;
    ControllerSlot& record = mSlots[slot];
    if (mProcessingStarted.load(std::memory_order_acquire) == 0)
    {
        // No block runs: the switch is made here. The active hold flag is not
        // raised, as nothing would lower it and the slot would stay silent.
        if (mPlugInsManager != nullptr)
            mPlugInsManager->SwapInIncoming(slot);
        // The current id has to be saved before it is overwritten: going from engine 5 to engine 7
        // leaves 5 as previous and 7 as current.
        record.mPreviousEngineId.store(record.mCurrentEngineId.load());
        record.mCurrentEngineId.store(engineId);
        return;
    }
    OnBeforeSlotEngineSwap(slot);
    // The id is stored before the state becomes 1. The audio side reads the id after it has seen
    // the 1, so it cannot pick up the id of an earlier request.
    record.mRequestedEngineId.store(engineId);
    record.mEngineSwapState.exchange(1, std::memory_order_acq_rel);
    WaitForEngineSwaps();
}

void BaseController::SwapEnginesForAllSlots(const std::array<int32_t, 3>& engineIds, int32_t part)
{
    const bool live = part == 1;
    if (mProcessingStarted.load(std::memory_order_acquire) == 0)
    {
        for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
        {
            if (!GetSlot(k, live).mUsesEngineCache)
                continue;
            if (mPlugInsManager != nullptr)
                mPlugInsManager->SwapInIncoming(k);
            mSlots[k].mPreviousEngineId.store(mSlots[k].mCurrentEngineId.load());
            mSlots[k].mCurrentEngineId.store(engineIds[k]);
        }
        return;
    }
    bool requested = false;
    // A pass of its own: each slot is prepared before the first request is raised, so the audio
    // side cannot swap one slot while another still waits for its preparation.
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
        if (GetSlot(k, live).mUsesEngineCache)
            OnBeforeSlotEngineSwap(k);
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
    {
        if (!GetSlot(k, live).mUsesEngineCache)
            continue;
        mSlots[k].mRequestedEngineId.store(engineIds[k]);
        mSlots[k].mEngineSwapState.exchange(1, std::memory_order_acq_rel);
        requested = true;
    }
    if (requested)
        WaitForEngineSwaps();
}

void BaseController::WaitForEngineSwaps()
{
    if (mMessageListener != nullptr)
        mMessageListener->startTimer(kEngineSwapTimer, 10);
    const auto anyRequested = [this] {
        return std::any_of(mSlots.begin(), mSlots.end(), [](const ControllerSlot& slot) {
            return slot.mEngineSwapState.load(std::memory_order_acquire) == 1;
        });
    };
    const auto deadline = std::chrono::system_clock::now() + kEngineSwapWait;
    // Blocks the caller in steps of 1 ms until no slot is left at 1 or the time is up. If audio
    // stops calling in, the wait still ends at the deadline.
    while (anyRequested() && std::chrono::system_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (anyRequested())
        BRENVIK_LOG("internal", kLogError, "Timeout before end of engine swap");
    // Slots that reached 3 during the wait are finished here. If one is still open after a
    // timeout, the timer keeps running; otherwise it has nothing left to do and is stopped.
    if (!FinishEngineSwaps() && mMessageListener != nullptr)
        mMessageListener->stopTimer(kEngineSwapTimer);
}

bool BaseController::FinishEngineSwaps()
{
    bool pending = false;
    const size_t count = ManagedSlotCount(mPlugInsManager.get());
    for (size_t k = 0; k < count; ++k)
    {
        const int32_t state = mSlots[k].mEngineSwapState.load(std::memory_order_acquire);
        if (state == 3)
        {
            // Cleared while the state is still 3. Once it reads 0, the slot has nothing left in
            // transition and can take a new request.
            mPlugInsManager->ClearTransitionSlot(k);
            mSlots[k].mEngineSwapState.exchange(0, std::memory_order_acq_rel);
        }
        else if (state != 0)
        {
            pending = true;
        }
    }
    return pending;
}

void BaseController::ServeEngineSwaps()
{
    const size_t count = ManagedSlotCount(mPlugInsManager.get());
    for (size_t k = 0; k < count; ++k)
    {
        ControllerSlot& record = mSlots[k];
        // State 3 is passed over as well: such a slot has been swapped and waits for
        // FinishEngineSwaps.
        if (record.mEngineSwapState.load(std::memory_order_acquire) != 1)
            continue;
        mEngineActive.store(1, std::memory_order_release);
        // A slot the message thread holds is tried again next block.
        if (!mPlugInsManager->SwapInIncomingFromAudio(k))
            continue;
        // Both ids are written before the release store of 3 below, so a thread that sees the 3
        // also sees the new ids.
        record.mPreviousEngineId.store(record.mCurrentEngineId.load());
        record.mCurrentEngineId.store(record.mRequestedEngineId.load());
        OnSlotEngineSwapped(static_cast<uint32_t>(k));
        // A cached engine is ready: no fade is left to run, so the swap is
        // done with this block (1 goes straight to 3, which also ends the
        // message thread's wait) and the message thread retires the old one.
        record.mEngineSwapState.store(3, std::memory_order_release);
    }
}

void BaseController::ApplyPendingEngineSwaps()
{
    if (mPlugInsManager != nullptr)
        mPlugInsManager->RetireIncomingEngines();
}

// Slot 0 stands for all managed slots, any other number for that slot alone: with three slots, 0
// covers 0, 1 and 2, while 2 covers just 2. A number past the count selects nothing and gives
// true. The result is false as soon as one selected slot could not be locked, or was unlocked
// without a lock.
bool BaseController::LockSlotProcessing(bool lock, uint32_t slot)
{
    // Unlocking slot 0 also refreshes the multi-core switch, before anything is released. The
    // parameter is looked up by name, and a value above 0.5 counts as on.
    if (!lock && slot == 0)
    {
        const auto& names = InternalParamIds::GetInternalNames();
        const auto found = std::find(names.begin(), names.end(), "MultiCore");
        if (found != names.end())
        {
            const std::optional<uint32_t> id = GetInternalParamId(static_cast<int32_t>(found - names.begin()), 0);
            if (id && GetParameter(*id) != nullptr)
                mMultiCore.store(GetParamFloatValue(*id) > 0.5f ? 1 : 0, std::memory_order_release);
        }
    }
    if (mPlugInsMixer == nullptr || mPlugInsManager == nullptr)
        return true;
    const size_t count = ManagedSlotCount(mPlugInsManager.get());
    std::vector<size_t> slots;
    if (slot < count)
        slots.push_back(slot);
    if (slot == 0)
        for (size_t k = 1; k < count; ++k)
            slots.push_back(k);
    bool ok = true;
    for (size_t k : slots)
    {
        if (lock)
        {
            // A nested call just raises the depth and reports how the outermost lock went, so the
            // slot is not locked twice.
            if (mSlotLockDepth[k]++ > 0)
            {
                ok = ok && mSlotLockHeld[k];
                continue;
            }
            // A timeout still leaves the depth at 1, so a call that returned false needs its
            // unlock too. The held flag records whether there is a lock to give back. Lock, lock,
            // unlock, unlock takes the depth through 1, 2, 1, 0 and releases at the last step.
            mSlotLockHeld[k] = mPlugInsManager->TryLockActiveSlotFor(k, kSlotLockWait);
            if (!mSlotLockHeld[k])
            {
                BRENVIK_LOG("internal", kLogError, "Timeout before slot lock ", k);
                ok = false;
            }
        }
        else
        {
            if (mSlotLockDepth[k] == 0)
            {
                ok = false;
                continue;
            }
            if (--mSlotLockDepth[k] == 0 && mSlotLockHeld[k])
            {
                mPlugInsManager->UnlockActiveSlot(k);
                mSlotLockHeld[k] = false;
            }
        }
    }
    return ok;
}

void BaseController::PushMidiTask(MidiTask task)
{
    const std::lock_guard<std::mutex> guard(mMidiTasksMutex);
    mMidiTasks.push_back(std::move(task));
}

size_t BaseController::GetMidiTaskCount()
{
    const std::lock_guard<std::mutex> guard(mMidiTasksMutex);
    return mMidiTasks.size();
}

void BaseController::RunMidiTasks()
{
    for (;;)
    {
        MidiTask task;
        {
            // The mutex covers taking a task but not running it, so a task can push another one
            // without blocking itself. That one runs in this same loop.
            const std::lock_guard<std::mutex> guard(mMidiTasksMutex);
            if (mMidiTasks.empty())
                return;
            // Off the queue first: a task that throws is not run again.
            task = std::move(mMidiTasks.front());
            mMidiTasks.pop_front();
        }
        try
        {
            if (task)
                task(*this);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("internal", kLogError, "Controller task failed: ", error.what());
        }
        catch (...)
        {
            BRENVIK_LOG("internal", kLogError, "Controller task failed");
        }
    }
}

void BaseController::DisplayMissingFilePopup()
{
    // Queued instead of called, so it runs with the next RunMidiTasks. If the browser controller
    // does not exist by then, the exception ends in the log there.
    PushMidiTask([](BaseController& controller) { controller.ShowMissingFilesPopup(); });
}

void BaseController::ShowMissingFilesPopup()
{
    if (mPresetManager == nullptr || mPresetManager->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // The browser controller has no browser view yet, and without one the
    // notice is not shown.
}

} // namespace Brenvik::WrapperLib
