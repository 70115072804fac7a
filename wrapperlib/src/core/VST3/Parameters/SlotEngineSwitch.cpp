/*
 * Replaces the engines of slots while audio runs and hides value changes behind fades. The message
 * thread posts a request in a slot's atomic words and waits with a time limit; the audio thread
 * serves it block by block. In mEngineSwapState 1 is asked, 2 under way, 3 finished, and 0 idle
 * again once FinishEngineSwaps has emptied the outgoing holder. mProcessingState goes from 1
 * through 2 to 3, which means silent, and back to 0. Slot 0 takes the other managed slots along in
 * locks and sound changes.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineParts.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineSwitchHost.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotEngineSwitch.h"

namespace Brenvik::WrapperLib
{

namespace
{

using Ts = EngineTransitionState;

// A null manager counts as no slots, so loops over this count do nothing without one; the cap
// keeps indices inside the per-slot arrays.
size_t ManagedSlotCount(const PlugInsManager* manager)
{
    return manager == nullptr ? 0 : std::min<size_t>(manager->GetSlotCount(), InternalParamIds::kSlotCount);
}

} // namespace

PlugInsManager* SlotEngineSwitch::Manager() const
{
    return mLinks.mEngine.GetPlugInsManager();
}

ProcessDataManager* SlotEngineSwitch::ProcessData() const
{
    return mLinks.mEngine.GetProcessDataManager();
}

// Answers true too when there is no manager or the slot lies past the managed count, so that
// outside processing the ids are still recorded.
bool SlotEngineSwitch::HasIncomingEngine(uint32_t slot)
{
    if (Manager() == nullptr || slot >= ManagedSlotCount(Manager()) ||
        !Manager()->ExchangeSlot(slot).IsEmpty())
        return true;
    // Switching to an empty holder would leave the slot without an engine.
    BRENVIK_LOG("audio_engine", kLogNotice, "No engine prepared for slot ", slot, ": its engine stays");
    return false;
}

// Before processing has started the exchange is made on the calling thread; afterwards it is only
// asked for, and the call blocks until the audio thread has taken it or the wait runs out.
void SlotEngineSwitch::SwapSlotEngine(uint32_t slot, int32_t engineId, int32_t part)
{
    if (slot >= InternalParamIds::kSlotCount || !GetSlot(slot, part == 1).mUsesEngineCache)
        return;
    ControllerSlot& record = mSlots[slot];
    if (mProcessingStarted.load(std::memory_order_acquire) == 0)
    {
        if (!HasIncomingEngine(slot))
            return;
        // No block runs: the switch is made here. The active hold flag is not
        // raised, as nothing would lower it and the slot would stay silent.
        if (Manager() != nullptr)
            Manager()->SwapInIncoming(slot);
        record.mPreviousEngineId.store(record.mCurrentEngineId.load());
        record.mCurrentEngineId.store(engineId);
        return;
    }
    if (mBeforeSwap)
        mBeforeSwap(slot);
    if (!HasIncomingEngine(slot))
        return;
    // The id goes in before the state word: the audio thread reads it after seeing the 1, and the
    // release on that exchange makes the id visible with it.
    record.mRequestedEngineId.store(engineId);
    record.mEngineSwapState.exchange(1, std::memory_order_acq_rel);
    WaitForEngineSwaps();
}

// The live path posts all requests and then waits once, so one time limit covers them together. A
// slot without a prepared engine is passed over while the others still change.
void SlotEngineSwitch::SwapEnginesForAllSlots(const std::array<int32_t, 3>& engineIds, int32_t part)
{
    const bool live = part == 1;
    if (mProcessingStarted.load(std::memory_order_acquire) == 0)
    {
        for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
        {
            if (!GetSlot(k, live).mUsesEngineCache || !HasIncomingEngine(k))
                continue;
            if (Manager() != nullptr)
                Manager()->SwapInIncoming(k);
            mSlots[k].mPreviousEngineId.store(mSlots[k].mCurrentEngineId.load());
            mSlots[k].mCurrentEngineId.store(engineIds[k]);
        }
        return;
    }
    bool requested = false;
    // All hooks finish before the first of these requests is posted, so the audio thread cannot
    // serve one while a hook for another slot still runs.
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
        if (GetSlot(k, live).mUsesEngineCache)
            if (mBeforeSwap)
                mBeforeSwap(k);
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
    {
        if (!GetSlot(k, live).mUsesEngineCache || !HasIncomingEngine(k))
            continue;
        mSlots[k].mRequestedEngineId.store(engineIds[k]);
        mSlots[k].mEngineSwapState.exchange(1, std::memory_order_acq_rel);
        requested = true;
    }
    if (requested)
        WaitForEngineSwaps();
}

// Waits for the requests to leave 1, not for the fades to end. After a timeout the word stays at
// 1, so a later block can still take it, and FinishEngineSwaps reports it as pending, which leaves
// the timer running.
void SlotEngineSwitch::WaitForEngineSwaps()
{
    mLinks.mHost.StartEngineSwapTimer();
    const auto anyRequested = [this]
    {
        return std::any_of(mSlots.begin(), mSlots.end(),
                           [](const ControllerSlot& slot)
                           { return slot.mEngineSwapState.load(std::memory_order_acquire) == 1; });
    };
    const auto deadline = std::chrono::steady_clock::now() + mEngineSwapWait;
    while (anyRequested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (anyRequested())
        BRENVIK_LOG("internal", kLogError, "Timeout before end of engine swap");
    if (!FinishEngineSwaps())
        mLinks.mHost.StopEngineSwapTimer();
}

// Returns true while a slot is asked or under way. The outgoing holder is emptied only at 3, since
// at 2 its engine may still be fading. With words 3, 2 and 0 the first slot is cleared and set to
// 0, and the second makes the answer true.
bool SlotEngineSwitch::FinishEngineSwaps()
{
    bool pending = false;
    const size_t count = ManagedSlotCount(Manager());
    for (size_t k = 0; k < count; ++k)
    {
        const int32_t state = mSlots[k].mEngineSwapState.load(std::memory_order_acquire);
        if (state == 3)
        {
            Manager()->ClearTransitionSlot(k);
            mSlots[k].mEngineSwapState.exchange(0, std::memory_order_acq_rel);
        }
        else if (state != 0)
        {
            pending = true;
        }
    }
    return pending;
}

// The audio thread's side of a request; the manager must exist. Each early return leaves unserved
// words at 1, so the next block meets the same requests again.
void SlotEngineSwitch::ServeEngineSwaps()
{
    EngineTransitionState& ts = mTransition;
    ts.hostKind = mLinks.mHost.GetHostApplication();
    ts.workerEnabled = mLinks.mMultiCore.load(std::memory_order_acquire);
    ts.waitForLoading = Manager()->GetCacheFlag() ? 1 : 0;
    ts.swappedThisBlock = {};
    const int32_t kind = Manager()->GetTransitionKind();
    const size_t count = ManagedSlotCount(Manager());
    if (kind == 0)
    {
        ts.policy = 0;
        // Without a transition kind no fade is left to run: a cached engine
        // is switched with this block (1 goes straight to 3, which also ends
        // the message thread's wait) and the message thread retires the
        // replaced one.
        for (size_t k = 0; k < count; ++k)
        {
            ControllerSlot& record = mSlots[k];
            if (record.mEngineSwapState.load(std::memory_order_acquire) != 1)
                continue;
            mEngineActive.store(1, std::memory_order_release);
            // A slot the message thread holds is tried again next block.
            if (!Manager()->SwapInIncomingFromAudio(k))
                continue;
            record.mPreviousEngineId.store(record.mCurrentEngineId.load());
            record.mCurrentEngineId.store(record.mRequestedEngineId.load());
            ts.swappedThisBlock[k] = 1;
            // Stored last: a message thread that reads 3 also sees the new ids.
            record.mEngineSwapState.store(3, std::memory_order_release);
        }
        return;
    }
    // "auto" keeps the last resolved kind until a request resolves it.
    if (kind != 3)
        ts.policy = kind;

    for (size_t i = 0; i < count; ++i)
    {
        if (mSlots[i].mEngineSwapState.load(std::memory_order_acquire) != 1)
            continue;
        ts.fadeRequest = 0;
        mEngineActive.store(1, std::memory_order_release);

        // A change already playing both engines is hurried to its end; the
        // request waits for it.
        const auto running = std::find(ts.phase.begin(), ts.phase.begin() + static_cast<ptrdiff_t>(count), 2);
        if (running != ts.phase.begin() + static_cast<ptrdiff_t>(count))
        {
            const auto j = static_cast<size_t>(running - ts.phase.begin());
            if (ts.fadeKind[j] != 1)
            {
                mSlots[j].mProcessingState.store(2, std::memory_order_release);
                // A slow fade already under way goes on from its gain: back
                // at 1.0 the outgoing engine would jump up before it fades.
                if (ts.fadeKind[j] != 2)
                    ts.fadeGain[j] = 1.0f;
                ts.fadeKind[j] = 1;
            }
            return;
        }

        if (!SwitchRequestedSlots(i))
            return;

        // Resolved after the exchange, so the new ids count. Previous ids 5, 0, 7 with current 5,
        // 6, 7 give 1, as one of the two sets has no zero; with current 5, 0, 7 the result is 2.
        // Records past the managed slots are tested too.
        if (kind == 3)
        {
            const auto allSet = [this](auto member)
            {
                return std::all_of(mSlots.begin(), mSlots.end(),
                                   [member](const ControllerSlot& slot)
                                   { return (slot.*member).load() != 0; });
            };
            ts.policy =
                allSet(&ControllerSlot::mPreviousEngineId) || allSet(&ControllerSlot::mCurrentEngineId) ? 1
                                                                                                        : 2;
        }

        // A request on slot 0 marks every managed slot as under way, whether it asked or not, so
        // those taken along are not served twice; one on slot 2 marks slot 2 alone.
        for (size_t s = 0; s < count; ++s)
        {
            if (i != 0 && s != i)
                continue;
            mSlots[s].mEngineSwapState.store(2, std::memory_order_release);
            ts.phase[s] = 1;
        }

        if (ts.policy == 2 && ProcessData() != nullptr)
        {
            const ProcessDataManager::HeldNotes& held = ProcessData()->GetHeldNotes(0);
            ts.heldNotes = held.mNotes;
            ts.heldNoteCount = static_cast<int32_t>(held.mCount);
        }
    }
}

bool SlotEngineSwitch::SwitchRequestedSlots(size_t slot)
{
    EngineTransitionState& ts = mTransition;
    const size_t count = ManagedSlotCount(Manager());
    std::array<bool, InternalParamIds::kSlotCount> targets{};
    // With words 1, 1, 0 a request on slot 0 takes slots 0 and 1; a request on slot 1 takes slot 1
    // alone.
    for (size_t s = 0; s < count; ++s)
        targets[s] =
            s == slot || (slot == 0 && mSlots[s].mEngineSwapState.load(std::memory_order_acquire) == 1);

    // Every engine of the request is exchanged, or none: a slot the message
    // thread holds (it writes the engine's parameters) leaves the whole
    // request for the next block.
    for (size_t s = 0; s < count; ++s)
    {
        if (!targets[s] || Manager()->TryLockActiveSlotFromAudio(s))
            continue;
        for (size_t t = 0; t < s; ++t)
            if (targets[t])
                Manager()->UnlockActiveSlot(t);
        return false;
    }
    // The asked slot's phase decides for all targets. From steady, the sounding engine moves to
    // the outgoing holder before the new one moves in; the reverse order would send the new engine
    // out. In phase 1, previous 4, current 7 and request 9 become 4 and 9: engine 7 lands in the
    // incoming holder and the outgoing one is kept.
    const bool fromSteady = ts.phase[slot] == 0;
    for (size_t s = 0; s < count; ++s)
    {
        if (!targets[s])
            continue;
        ControllerSlot& record = mSlots[s];
        // The active hold flag is not raised, as nothing would lower it and
        // the slot would stay silent.
        if (fromSteady && Manager()->ExchangeActiveAndOutgoingFromAudio(s))
        {
            record.mPreviousEngineId.store(record.mCurrentEngineId.load());
            ts.swappedThisBlock[s] = 1;
        }
        // Without the outgoing step the replaced engine lands in the
        // incoming holder, which the message thread retires.
        Manager()->ExchangeActiveAndIncoming(s);
        record.mCurrentEngineId.store(record.mRequestedEngineId.load());
        Manager()->UnlockActiveSlot(s);
    }
    return true;
}

// Translates each slot's mProcessingState into the fade kind that AdvanceSlotFades steps. A kind
// set by the mixer must pass through AdvanceSlotFades first, which raises the word to 2; with the
// word at 0 this method would drop the kind or turn it into a fade-in.
void SlotEngineSwitch::StartSlotFades()
{
    EngineTransitionState& ts = mTransition;
    const size_t count = ManagedSlotCount(Manager());
    for (size_t s = 0; s < count; ++s)
    {
        std::atomic<int32_t>& fadeState = mSlots[s].mProcessingState;
        int32_t expected = 1;
        if (fadeState.load(std::memory_order_acquire) == 1)
        {
            if (ts.policy != 0 && ts.phase[s] == 1)
            {
                // A change has started on the slot: the prepared engine is
                // exchanged instead of fading (slot 0 takes the others along).
                const size_t last = (count > 1 && s == 0) ? count : s + 1;
                for (size_t t = s; t < last; ++t)
                {
                    if (!Manager()->TryLockActiveSlotFromAudio(t))
                        continue;
                    Manager()->ExchangeActiveAndIncoming(t);
                    Manager()->UnlockActiveSlot(t);
                    mSlots[t].mProcessingState.store(0, std::memory_order_release);
                }
            }
            else
            {
                fadeState.compare_exchange_strong(expected, 2, std::memory_order_acq_rel);
            }
        }
        const int32_t state = fadeState.load(std::memory_order_acquire);
        if (state == 2 && (ts.fadeKind[s] == Ts::kFadeNone || ts.fadeKind[s] == Ts::kFadeIn))
        {
            ts.fadeRequest = 0;
            // A fade-in turns back from where it is.
            if (ts.fadeKind[s] == Ts::kFadeNone)
                ts.fadeGain[s] = 1.0f;
            ts.fadeKind[s] = Ts::kFadeFast;
        }
        else if (state == 0)
        {
            // The slot's own engine, faded out for new values, comes back.
            const bool comesBack = ts.phase[s] == Ts::kPhaseSteady &&
                                   (ts.fadeKind[s] == Ts::kFadeFast || ts.fadeKind[s] == Ts::kFadeIn);
            // Worked out before the kind changes, so the flag lasts for one call: a fast fade at
            // gain 0 gives 1 and becomes a fade-in, and the next call finds the fade-in and gives
            // 0.
            ts.fadeInFromSilence[s] =
                comesBack && ts.fadeKind[s] == Ts::kFadeFast && ts.fadeGain[s] <= 0.0f ? 1 : 0;
            ts.fadeKind[s] = comesBack ? Ts::kFadeIn : Ts::kFadeNone;
        }
    }
}

// Steps each fade-out by one block and, at silence, ends the engine change behind it.
// ReleaseFadedSlotValues runs last, so a slot that falls silent here can have its held values
// released in the same block.
void SlotEngineSwitch::AdvanceSlotFades(int32_t numSamples)
{
    EngineTransitionState& ts = mTransition;
    const size_t count = ManagedSlotCount(Manager());
    for (size_t s = 0; s < count; ++s)
    {
        std::atomic<int32_t>& fadeState = mSlots[s].mProcessingState;
        int32_t state = fadeState.load(std::memory_order_acquire);
        // A fade the mixer started (first note, released notes).
        if (state != 2 && ts.fadeKind[s] != Ts::kFadeNone && ts.fadeKind[s] != Ts::kFadeIn &&
            fadeState.compare_exchange_strong(state, 2))
            state = 2;
        if (state != 2)
            continue;
        const float step = ts.fadeKind[s] == 1 ? ts.fastStep : ts.slowStep;
        // The clamp makes the exact comparison with 0 valid. With a step of 0.001 and 256 samples
        // the gain goes 1.0, 0.744, 0.488, 0.232, 0, so the fade ends in the fourth block.
        ts.fadeGain[s] = std::max(0.0f, ts.fadeGain[s] - step * static_cast<float>(numSamples));
        if (ts.fadeGain[s] != 0.0f)
            continue;
        int32_t fading = 2;
        fadeState.compare_exchange_strong(fading, 3, std::memory_order_acq_rel);
        // Under policy 0 no engine change hangs on this fade. The kind is kept, since
        // StartSlotFades needs it to recognise a slot coming back from silence.
        if (ts.policy == 0)
            continue;
        if (s == 0)
        {
            const int32_t waiting = mSlots[0].mEngineSwapState.load(std::memory_order_acquire);
            if (PlugInHandler* active = Manager()->ActiveSlot(0).handler.get())
                active->OnTransitionEnd(true);
            if (PlugInHandler* outgoing = Manager()->TransitionSlot(0).handler.get())
                outgoing->OnTransitionEnd(false);
            ts.transitionEnded = 1;
            ts.phase = {};
            ts.fadeKind = {};
            // The new request on slot 0 will mark all managed slots again, so their words are not
            // reported as finished here.
            if (waiting == 1)
                continue;
            // A request that came in meanwhile is left for the next block.
            for (size_t t = 0; t < count; ++t)
            {
                int32_t swapState = mSlots[t].mEngineSwapState.load(std::memory_order_acquire);
                // The exchange fails if the message thread has posted a 1 since the read, so that
                // request survives.
                if (swapState != 1)
                    mSlots[t].mEngineSwapState.compare_exchange_strong(swapState, 3,
                                                                       std::memory_order_acq_rel);
            }
        }
        else
        {
            ts.phase[s] = 0;
            ts.fadeKind[s] = 0;
            int32_t swapState = mSlots[s].mEngineSwapState.load(std::memory_order_acquire);
            if (swapState != 1 && mSlots[0].mEngineSwapState.load(std::memory_order_acquire) != 1)
                mSlots[s].mEngineSwapState.compare_exchange_strong(swapState, 3, std::memory_order_acq_rel);
        }
    }
    ReleaseFadedSlotValues(numSamples);
}

// Steps the fade-ins and hands over values held by a sound change. With a step of 0.001 and 256
// samples a fade-in goes 0, 0.256, 0.512, 0.768, 1.0, and then its kind returns to none.
void SlotEngineSwitch::ReleaseFadedSlotValues(int32_t numSamples)
{
    EngineTransitionState& ts = mTransition;
    const size_t count = ManagedSlotCount(Manager());
    for (size_t s = 0; s < count; ++s)
    {
        if (ts.fadeKind[s] == Ts::kFadeIn)
        {
            ts.fadeGain[s] = std::min(1.0f, ts.fadeGain[s] + ts.fastStep * static_cast<float>(numSamples));
            if (ts.fadeGain[s] >= 1.0f)
                ts.fadeKind[s] = Ts::kFadeNone;
        }
        ProcessDataManager* processData = ProcessData();
        if (processData == nullptr || !processData->IsSlotValuesReleaseRequested(static_cast<uint32_t>(s)))
            continue;
        std::atomic<int32_t>& fadeState = mSlots[s].mProcessingState;
        // At 0 nothing is fading out, so the values can go at once and the word stays. The step
        // from 3 to 0 fails if EndSoundChange has asked for a new fade in between, and that 1 is
        // kept.
        int32_t state = fadeState.load(std::memory_order_acquire);
        // Not yet silent; or held again by a newer change.
        if (state == 1 || state == 2 || !processData->ReleaseSlotValues(static_cast<uint32_t>(s)))
            continue;
        // The next block takes them all and starts the fade-in.
        if (state == 3)
            fadeState.compare_exchange_strong(state, 0, std::memory_order_acq_rel);
    }
}

// With three managed slots, 0 gives 0, 1, 2; 2 gives only 2; 3 gives nothing.
std::vector<size_t> SlotEngineSwitch::SlotsOf(uint32_t slot) const
{
    const size_t count = ManagedSlotCount(Manager());
    std::vector<size_t> slots;
    if (slot < count)
        slots.push_back(slot);
    if (slot == 0)
        for (size_t k = 1; k < count; ++k)
            slots.push_back(k);
    return slots;
}

// Holds the slots' values until the matching EndSoundChange. Depth is counted per slot: after
// calls for 0 and then 2, slot 2 stands at 2, and ending 2 leaves its values held until 0 ends as
// well.
void SlotEngineSwitch::BeginSoundChange(uint32_t slot)
{
    for (const size_t k : SlotsOf(slot))
    {
        if (mSoundChangeDepth[k]++ > 0)
            continue;
        // Decided at the outermost call and remembered, so EndSoundChange acts only on values held
        // here, even if processing starts in between.
        mSoundChangeHolds[k] = ProcessData() != nullptr && mProcessing.load(std::memory_order_acquire) != 0;
        if (!mSoundChangeHolds[k])
            continue;
        const auto queue = static_cast<uint32_t>(k);
        ProcessDataManager& processData = *ProcessData();
        // The change before still fades out for its values: held again now,
        // they would wait for this change too, and the slot would stay
        // silent for as long as it lasts (a whole load on a busy machine).
        // Its engine takes them first, a few blocks on (at most the swap
        // wait).
        if (processData.IsSlotValuesReleaseRequested(queue))
        {
            const uint32_t sent = processData.ChangesSent(queue);
            // The request must be gone and all changes sent so far taken. The signed difference
            // survives a wrap: 2 sent and 4294967295 taken is 3, still waiting; 2 or 3 taken gives
            // 0 or -1, done.
            const auto released = [&]
            {
                return !processData.IsSlotValuesReleaseRequested(queue) &&
                       static_cast<int32_t>(sent - processData.ChangesTaken(queue)) <= 0;
            };
            const auto processing = [this] { return mProcessing.load(std::memory_order_acquire) != 0; };
            const auto deadline = std::chrono::steady_clock::now() + mEngineSwapWait;
            while (!released() && processing() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!released() && processing())
                BRENVIK_LOG("audio_engine", kLogWarning, "The values of slot ", k,
                            " still waited for their fade when the next change began");
        }
        processData.HoldSlotValues(queue);
    }
}

// Only the outermost end acts; a call without a matching begin changes nothing. While audio runs
// it asks for a fade-out, and the audio thread releases the values once the slot is silent.
void SlotEngineSwitch::EndSoundChange(uint32_t slot)
{
    for (const size_t k : SlotsOf(slot))
    {
        if (mSoundChangeDepth[k] == 0 || --mSoundChangeDepth[k] > 0 ||
            !std::exchange(mSoundChangeHolds[k], false) || ProcessData() == nullptr)
            continue;
        const auto queue = static_cast<uint32_t>(k);
        // Stopped meanwhile: no block would fade, the values go as they are.
        if (mProcessing.load(std::memory_order_acquire) == 0)
        {
            ProcessData()->OpenSlotValues(queue);
            continue;
        }
        std::atomic<int32_t>& fadeState = mSlots[k].mProcessingState;
        int32_t state = fadeState.load(std::memory_order_acquire);
        // Only 0 and 3 may become 1. At 1 or 2 a fade already asked for or running serves this
        // release too; a failed exchange reloads the word for the next test.
        while ((state == 0 || state == 3) &&
               !fadeState.compare_exchange_weak(state, 1, std::memory_order_acq_rel))
        {
        }
        // Asked after the fade: the audio thread sees the request with it.
        ProcessData()->RequestSlotValuesRelease(queue);
    }
}

bool SlotEngineSwitch::HoldsSlotValues(uint32_t slot) const
{
    return ProcessData() != nullptr && ProcessData()->AreSlotValuesHeld(slot);
}

// True when no further block is needed to complete a change. The kind check also catches a
// fade-in, which runs while mProcessingState is 0.
bool SlotEngineSwitch::IsAtRest() const
{
    if (mTransition.fadeRequest != 0 || mTransition.startCrossfade != 0)
        return false;
    for (size_t k = 0; k < mTransition.phase.size(); ++k)
    {
        if (mTransition.phase[k] != EngineTransitionState::kPhaseSteady ||
            mTransition.fadeKind[k] != EngineTransitionState::kFadeNone)
            return false;
    }
    // 1 asked, 2 under way; a fade that ended (3) or a swap the message
    // thread finishes (3) needs no block.
    const auto open = [](const std::atomic<int32_t>& word)
    {
        const int32_t state = word.load(std::memory_order_acquire);
        return state == 1 || state == 2;
    };
    return std::none_of(mSlots.begin(), mSlots.end(),
                        [&](const ControllerSlot& slot) {
                            return open(slot.mProcessingState) || open(slot.mEngineSwapState) ||
                                   open(slot.mEngineRequest);
                        });
}

bool SlotEngineSwitch::SwapsEnginesOnLoad() const
{
    return ManagedSlotCount(Manager()) > 0 && mSlots[0].mUsesEngineCache;
}

// The first test guards the second: it is true only with at least one managed slot, so the manager
// is not null there.
bool SlotEngineSwitch::AsksEngineOnLoad() const
{
    return SwapsEnginesOnLoad() && Manager()->GetCacheFlag();
}

// Blocks until AnswerEngineRequests, on the audio thread, reports the slot as no longer loading,
// or the wait runs out; the caller is not told which. Before processing has started it does not
// wait.
void SlotEngineSwitch::RequestSlotEngine(uint32_t slot)
{
    if (slot >= InternalParamIds::kSlotCount)
        return;
    std::atomic<int32_t>& request = mSlots[slot].mEngineRequest;
    int32_t idle = 0;
    request.compare_exchange_strong(idle, 1, std::memory_order_acq_rel);
    if (mProcessingStarted.load(std::memory_order_acquire) != 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + kEngineRequestWait;
        const auto pending = [&request]
        {
            const int32_t word = request.load(std::memory_order_acquire);
            return word == 1 || word == 2;
        };
        while (pending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (pending())
            BRENVIK_LOG("audio_engine", kLogWarning, "The engine of slot ", slot,
                        " did not say it was ready for the preset");
    }
    // Lowered after a timeout too, or IsAtRest would go on answering false. A late answer cannot
    // raise it again, as the audio thread's exchange expects the 1 or 2 it read.
    request.store(0, std::memory_order_release);
}

void SlotEngineSwitch::SettleEngineSwaps()
{
    if (Manager() != nullptr && !FinishEngineSwaps())
        mLinks.mHost.StopEngineSwapTimer();
}

// Moves a request to 2 while the slot is loading and to 0 once it is not; when nothing is loading,
// 1 goes straight to 0. Idle words stay untouched.
void SlotEngineSwitch::AnswerEngineRequests()
{
    const size_t count = ManagedSlotCount(Manager());
    for (size_t k = 0; k < count; ++k)
    {
        std::atomic<int32_t>& request = mSlots[k].mEngineRequest;
        int32_t word = request.load(std::memory_order_acquire);
        if (word == 1 || word == 2)
            request.compare_exchange_strong(word, mTransition.slotLoading[k] != 0 ? 2 : 0,
                                            std::memory_order_acq_rel);
    }
}

// After a switch the incoming holder may contain the replaced engine, which is retired here and
// not in the audio block.
void SlotEngineSwitch::ApplyPendingEngineSwaps()
{
    if (Manager() != nullptr)
        Manager()->RetireIncomingEngines();
}

// An empty answer keeps the last value; ServeEngineSwaps picks the switch up at its next call.
void SlotEngineSwitch::RefreshMultiCore()
{
    if (const std::optional<bool> on = mLinks.mHost.ReadMultiCoreSwitch())
        mLinks.mMultiCore.store(*on ? 1 : 0, std::memory_order_release);
}

// Locks nest per slot: the first takes the slot, the last unlock gives it back. A refused lock
// still counts in the depth, so the caller must unlock after a timeout too; slots that were
// obtained stay held meanwhile.
bool SlotEngineSwitch::LockSlotProcessing(bool lock, uint32_t slot)
{
    if (!lock && slot == 0)
        RefreshMultiCore();
    if (mLinks.mEngine.GetPlugInsMixer() == nullptr || Manager() == nullptr)
        return true;
    bool ok = true;
    for (const size_t k : SlotsOf(slot))
    {
        if (lock)
        {
            if (mSlotLockDepth[k]++ > 0)
            {
                ok = ok && mSlotLockHeld[k];
                continue;
            }
            mSlotLockHeld[k] = Manager()->TryLockActiveSlotFor(k, kSlotLockWait);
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
            // A slot whose lock timed out is only counted down, as there is no lock of its own to
            // give back.
            if (--mSlotLockDepth[k] == 0 && mSlotLockHeld[k])
            {
                Manager()->UnlockActiveSlot(k);
                mSlotLockHeld[k] = false;
            }
        }
    }
    return ok;
}

// The slot must be a valid index and the manager present. If the lock cannot be had in time the
// work is not run, and only the log says so.
void SlotEngineSwitch::WithActiveSlotLocked(uint32_t slot, const std::function<void()>& work)
{
    // A preset load may already hold the slot through LockSlotProcessing.
    if (mSlotLockDepth[slot] > 0 && mSlotLockHeld[slot])
    {
        work();
        return;
    }
    if (!Manager()->TryLockActiveSlotFor(slot, kSlotLockWait))
    {
        BRENVIK_LOG("internal", kLogError, "Timeout before slot lock ", slot);
        return;
    }
    try
    {
        work();
    }
    catch (...)
    {
        Manager()->UnlockActiveSlot(slot);
        throw;
    }
    Manager()->UnlockActiveSlot(slot);
}

void SlotEngineSwitch::StopTransitions()
{
    // Cleared first, so that a BeginSoundChange still waiting gives up and a later EndSoundChange
    // opens its values directly instead of asking for a fade.
    mProcessing.store(0, std::memory_order_release);
    mTransition.phase = {};
    mTransition.fadeKind = {};
    mTransition.fadeGain = {1.0f, 1.0f, 1.0f};
    mTransition.fadeInFromSilence = {};
    mTransition.fadeRequest = 0;
    const size_t count = Manager() != nullptr ? Manager()->GetSlotCount() : 0;
    for (size_t k = 0; k < count && k < mSlots.size(); ++k)
    {
        mSlots[k].mProcessingState.store(0, std::memory_order_release);
        // 3 and not 0: it ends a wait in WaitForEngineSwaps and makes FinishEngineSwaps empty the
        // outgoing holder.
        mSlots[k].mEngineSwapState.store(3, std::memory_order_release);
        // Held values wait for no fade now.
        if (ProcessData() != nullptr)
            ProcessData()->OpenSlotValues(static_cast<uint32_t>(k));
    }
}

} // namespace Brenvik::WrapperLib
