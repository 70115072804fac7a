#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/EngineTransitionState.h"
#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::WrapperLib
{

class IEngineParts;
class IEngineSwitchHost;
class PlugInsManager;
class ProcessDataManager;

// The engines of the processor slots as presets switch them: the swap
// requests the message thread raises and the audio thread serves, the
// fades between outgoing and incoming engines, the engine requests of
// loads and the slot locks that keep the audio thread off an engine the
// message thread writes.
class SlotEngineSwitch
{
public:
    using Slots = std::array<ControllerSlot, InternalParamIds::kSlotCount>;
    // What the switch works on: the slot records of both sets, the engine
    // host's parts and the controller's cached "MultiCore" switch.
    struct Links
    {
        Slots& mSlots;
        Slots& mLiveSlots;
        IEngineParts& mEngine;
        IEngineSwitchHost& mHost;
        std::atomic<uint8_t>& mMultiCore;
    };
    explicit SlotEngineSwitch(Links links) : mLinks(std::move(links)) {}

    static constexpr std::chrono::milliseconds kEngineSwapWait{500};
    static constexpr std::chrono::milliseconds kSlotLockWait{500};
    static constexpr std::chrono::milliseconds kEngineRequestWait{100};

    // Engine swaps, message thread. part 1 reads the live set's
    // usesEngineCache flags; the swap states and engine ids are always the
    // main set's. Waits at most the swap wait for the audio thread; a late
    // swap is finished by the engine-swap timer.
    void SwapSlotEngine(uint32_t slot, int32_t engineId, int32_t part);
    void SwapEnginesForAllSlots(const std::array<int32_t, 3>& engineIds, int32_t part);
    // Retires every engine left in the manager's incoming holders.
    void ApplyPendingEngineSwaps();
    // Retires the engines of finished swaps; true while one is still open.
    bool FinishEngineSwaps();
    // Retires the engines of finished swaps and stops the engine-swap timer
    // when no swap is left open.
    void SettleEngineSwaps();
    // Takes or releases the active lock of slot (0: of every slot). Nested
    // takes are counted and only the outermost release frees the lock; a
    // take that waits longer than kSlotLockWait is logged and holds nothing.
    // False when some lock could not be taken (or was not held).
    bool LockSlotProcessing(bool lock, uint32_t slot);
    // The cached "MultiCore" switch follows slot 0's parameter, as a release
    // of slot 0's lock does.
    void RefreshMultiCore();
    // Runs work while the audio thread leaves the slot's active engine
    // alone: under the lock a preset load already holds, else under the
    // slot's lock taken for at most kSlotLockWait (skipped, logged, when it
    // cannot be).
    void WithActiveSlotLocked(uint32_t slot, const std::function<void()>& work);
    // The engine side of a preset load. Loads switch engines while the host
    // holds engine slots and slot 0's engine goes through the engine cache;
    // with the cache's wait for loading engines they first ask the slot's
    // engine whether it is ready.
    bool SwapsEnginesOnLoad() const;
    bool AsksEngineOnLoad() const;
    // Raises the slot's engine request, waits while the audio thread says
    // the engine loads (at most kEngineRequestWait), then lowers it. Any
    // thread; without processing nobody answers and nothing waits.
    void RequestSlotEngine(uint32_t slot);
    // A change of the whole sound (a preset, a state, the other of an A/B
    // pair), message thread; slot 0 means every slot. While changes are
    // open the values sent to the slots' engines are held back; when the
    // outermost ends, each slot fades out (5 ms), takes every held value
    // with its next block and fades in, all on the audio thread, which
    // never waits for the message thread. Without blocks to fade (no
    // processing, or stopped) the values go at once.
    void BeginSoundChange(uint32_t slot);
    void EndSoundChange(uint32_t slot);
    // Any thread: values of the slot are held back or wait for their fade.
    bool HoldsSlotValues(uint32_t slot) const;
    // Audio thread: no engine swap, fade, engine change or preset's engine
    // request is open, so that a block without input changes nothing.
    bool IsAtRest() const;
    // Bit 0 of the engine-activity flag: the last block rendered audio, or
    // a swap is being served.
    bool IsEngineBusy() const { return (mEngineActive.load(std::memory_order_acquire) & 1) != 0; }
    // Called before a swap request is raised, with the slot (message thread).
    void SetBeforeSwapHook(std::function<void(uint32_t)> hook) { mBeforeSwap = std::move(hook); }

    // Audio thread, around the mixer's block of process: the swap requests
    // served, the fades chosen by the transition kind and their progression
    // over numSamples, then the engine requests of loads answered. rendered
    // is what the mixer said of the block.
    void ServeEngineSwaps();
    void StartSlotFades();
    void AdvanceSlotFades(int32_t numSamples);
    void AnswerEngineRequests();
    void SetEngineActive(bool rendered) { mEngineActive.store(rendered ? 1 : 0, std::memory_order_release); }
    // Audio thread: process ran; from then on swaps wait for a block.
    void MarkProcessingStarted()
    {
        mProcessingStarted.store(1, std::memory_order_release);
        mProcessing.store(1, std::memory_order_release);
    }
    bool IsProcessingStarted() const { return mProcessingStarted.load(std::memory_order_acquire) != 0; }
    // setActive(false): no fade runs on, and a swap a request still waits
    // for ends.
    void StopTransitions();
    EngineTransitionState& GetTransitionState() { return mTransition; }

    // Tests that run an audio thread lengthen the swap wait, so that a slow
    // machine is not taken for a host that stopped processing.
    std::chrono::milliseconds mEngineSwapWait = kEngineSwapWait;
    // Message thread only; public for the tests of nesting.
    std::array<int32_t, InternalParamIds::kSlotCount> mSlotLockDepth{};
    std::array<bool, InternalParamIds::kSlotCount> mSlotLockHeld{};
    std::atomic<uint8_t> mProcessingStarted{0};
    // Message thread: open sound changes, and whether the outermost holds
    // the slot's values back.
    std::array<int32_t, InternalParamIds::kSlotCount> mSoundChangeDepth{};
    std::array<bool, InternalParamIds::kSlotCount> mSoundChangeHolds{};

private:
    // Audio thread: switches the slots of the request of slot; false when
    // a slot's engine is held by the message thread (tried next block).
    bool SwitchRequestedSlots(size_t slot);
    void WaitForEngineSwaps();
    // Whether the slot's incoming holder has an engine to switch to (true
    // for a slot the host does not manage); logs when it has none.
    bool HasIncomingEngine(uint32_t slot);
    // The slots a request of slot covers: slot 0 stands for every slot.
    std::vector<size_t> SlotsOf(uint32_t slot) const;
    // Audio thread, after a block: the fade-ins go on, and slots that faded
    // out for held values let them go.
    void ReleaseFadedSlotValues(int32_t numSamples);
    PlugInsManager* Manager() const;
    ProcessDataManager* ProcessData() const;
    ControllerSlot& GetSlot(uint32_t slot, bool live)
    {
        return live ? mLinks.mLiveSlots.at(slot) : mLinks.mSlots.at(slot);
    }

    Links mLinks;
    Slots& mSlots = mLinks.mSlots;
    EngineTransitionState mTransition;
    std::atomic<uint8_t> mEngineActive{0};
    // Set by every block, cleared by setActive(false).
    std::atomic<uint8_t> mProcessing{0};
    std::function<void(uint32_t)> mBeforeSwap;
};

} // namespace Brenvik::WrapperLib
