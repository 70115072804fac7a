/*
 * Builds, binds and empties the per-slot queues, arenas, value tables and editor rings through
 * which the audio and message threads exchange data. The constructor allocates them, SetUp stores
 * the controller, and only then can OnSlotEngineChanged fill a slot's tables from it. Queue
 * entries carry ownership of their payloads: heap ones are deleted by whoever pops them, arena
 * ones are released in the order they were queued. FlushSlot applies both rules to one slot, and
 * the destructor runs it on each slot once the timer has stopped.
 */
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/IEngineHostController.h"
#include "wrapperlib/src/core/BrenvikProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr uint32_t kProductInstrumentId = ControllerDescriptors::kProductInstrumentId;

// Pops entry by entry because each message owns a heap copy; flushing the ring would drop the
// pointers and leak them. Popping makes the caller the ring's consumer, so no other thread may pop
// meanwhile.
template <typename Ring> void FreeQueuedPayloads(Ring& ring)
{
    ProcessDataManager::DataMessage message;
    while (ring.Pop(message))
        ProcessDataManager::FreeHeapPayload(message.mPayload);
}

} // namespace

// The queues default-initialized: their item bytes stay untouched until used.
ProcessDataManager::ProcessDataManager() : mQueues(new SlotQueues[kQueueSlotCount])
{
    // GetArena dereferences these pointers without a test, so each slot index needs its arena from
    // the start.
    for (std::unique_ptr<RingArena>& arena : mArenas)
        arena = std::make_unique<RingArena>();
    for (auto& readers : mOutputHistories)
        for (std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>& history : readers)
            history = std::make_shared<JuceBrenvikLib::AudioHistoryBuffer>();
    // Up to 100 pairs then fit without an allocation during the mapping work.
    mDependentScratch.reserve(kScratchCapacity);
    mFollowUpScratch.reserve(kScratchCapacity);
    // A few blocks of dense automation; more goes at once, logged.
    for (std::vector<Processor::ParamChange>& deferred : mDeferredHostChanges)
        deferred.reserve(kDeferredHostChangeCapacity);
    // The drain runs through JUCE's message loop; without one it never fires.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer(kDrainPeriodMs);
}

bool ProcessDataManager::HasPendingInput() const
{
    // Runs over all four queue slots, not just the three processor slots. The output and release
    // queues are left out because they lead to the message thread, not to an engine.
    for (uint32_t slot = 0; slot < kQueueSlotCount; ++slot)
    {
        const SlotQueues& queues = mQueues[slot];
        if (!queues.mMessageInputQueue.IsEmpty() || !queues.mParamInputQueue.IsEmpty() ||
            !queues.mForwardedParamQueue.IsEmpty() || !queues.mUiMidiQueue.IsEmpty() ||
            !queues.mHeldBackMidiQueue.IsEmpty() || AreSlotValuesHeld(slot) ||
            !mDeferredHostChanges[slot].empty())
            return true;
    }
    return false;
}

ProcessDataManager::~ProcessDataManager()
{
    TraceScopeIn("exit", "ProcessDataManager", __LINE__, "~ProcessDataManager");
    // Comes before the flush because the timer callback takes entries from the same output queues,
    // and these allow a single consumer.
    stopTimer();
    // No block runs any more: what the audio thread queued goes out now.
    DrainRealtimeLog();
    for (uint32_t slot = 0; slot < kQueueSlotCount; ++slot)
    {
        // An exception that left the destructor would end the process. Catching it per slot also
        // lets the remaining slots still be flushed.
        try
        {
            FlushSlot(slot, true);
        }
        catch (const std::exception& error)
        {
            // Payloads left behind go with the arena; the heap ones are freed.
            BRENVIK_LOG_AT("internal", kLogError, "flush of slot ", slot, " failed: ", error.what());
            SlotQueues& queues = mQueues[slot];
            Processor::OutputPacket packet;
            while (queues.mMessageOutputQueue.Pop(packet))
            {
                // A flag of 0 marks a heap payload; arena bytes were not made by new[] and must
                // not reach delete[].
                if (DataPacketArenaFlag(packet) == 0)
                    FreeHeapPayload(packet.data);
            }
            FreeQueuedPayloads(queues.mMessageInputQueue);
            FreeQueuedPayloads(queues.mReleaseQueue);
        }
    }
    TraceScopeOut("exit", "ProcessDataManager", __LINE__, "~ProcessDataManager");
}

uint8_t* ProcessDataManager::AllocateHeapPayload(uint64_t size)
{
    // The bytes are uninitialised, so the caller fills them. Even a size of 0 gives a pointer that
    // has to be freed.
    return new uint8_t[size];
}

void ProcessDataManager::FreeHeapPayload(const void* payload)
{
    // Matches the new[] above; a null payload, as in a default-made message, is accepted.
    delete[] static_cast<const uint8_t*>(payload);
}

void ProcessDataManager::SetUp(IEngineHostController* controller, PlugInsMixer* mixer)
{
    if (controller == nullptr)
        return;
    // SetOwner also marks the set-up done; only a second controller call is
    // the fault reported here.
    if (mController != nullptr)
        BRENVIK_LOG_AT("internal", kLogError,
                       "second call to this function processDataManager::SetUp should not happen");
    // A second call is only logged: its controller and mixer still replace the earlier ones.
    mController = controller;
    mSetUpDone.exchange(1, std::memory_order_acq_rel);
    mMidiChannelParam = controller->GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
    if (!mMidiChannelParam)
        BRENVIK_LOG_AT("internal", kLogError, "Couldn't find \"MIDI Channel\" reserved param.");
    mNoteParamBase[0] = controller->GetInternalParamId(InternalParamIds::kKeyboardNote1, 0);
    const std::lock_guard<std::mutex> lock(mMixerMutex);
    mMixer = mixer;
}

void ProcessDataManager::DetachMixer(const PlugInsMixer* mixer)
{
    const std::lock_guard<std::mutex> lock(mMixerMutex);
    // The comparison keeps a mixer that goes late from detaching the one that has since taken its
    // place.
    if (mMixer == mixer)
        mMixer = nullptr;
}

void ProcessDataManager::OnSlotEngineChanged(uint32_t slot)
{
    // A controller told of notes in the second mode would keep the notes of
    // the old engine sounding.
    OutputMidiManager* output = mOwner != nullptr ? mOwner->GetOutputMidiManager() : nullptr;
    if (slot == 0 && output != nullptr && output->IsEnabled() && output->GetProtocolMode() == 2)
        output->SendAllNotesOffOnAudioMidiOutputQueue();

    // Slot 3 has queues but no value table, so it ends here.
    if (mController == nullptr || slot >= kProcessorSlotCount)
        return;
    const int32_t instrument = mController->GetSlotInstrumentId(slot);
    // Without an instrument the slot keeps its previous tables and ids.
    if (instrument == 0)
        return;

    ValueTables& tables = mValueTables[slot];
    // Sizes the table for the new instrument and clears it, so no value of the old one survives.
    tables.mVstValues.assign(ParameterDescriptors::GetVstParamCount(static_cast<uint32_t>(instrument)), 0.0f);
    tables.mInternalValues.assign(
        ParameterDescriptors::GetInternalParamCount(static_cast<uint32_t>(instrument)), 0.0f);
    for (uint32_t k = 0; k < tables.mVstValues.size(); ++k)
        tables.mVstValues[k] = mController->GetParamFloatValue(MakeParamId(slot, k));
    for (uint32_t k = 0; k < tables.mInternalValues.size(); ++k)
    {
        // Preset so that a call that writes neither leaves the table entry at 0; the call's own
        // result is not looked at.
        uint64_t size = 0;
        const void* data = nullptr;
        mController->GetInternalParamRaw(kInternalParamFlag | MakeParamId(slot, k), size, data);
        // Only values of exactly four bytes are taken as floats, so a parameter with 8 or 20 bytes
        // of data stays 0 in the table. The copy by memcpy asks no alignment of the raw pointer.
        if (size == sizeof(float) && data != nullptr)
            std::memcpy(&tables.mInternalValues[k], data, sizeof(float));
    }

    // The controller-message parameters belong to the product's instrument,
    // whatever the slot holds.
    mAllSoundsOffId = ParameterDescriptors::FindParamIdByName(kProductInstrumentId, "VST3_CtrlAllSoundsOff");
    mAllNotesOffId = ParameterDescriptors::FindParamIdByName(kProductInstrumentId, "VST3_CtrlAllNotesOff");
    mNoteParamBase[slot] =
        mController->GetInternalParamId(InternalParamIds::kKeyboardNote1, static_cast<int32_t>(slot));
}

void ProcessDataManager::FlushSlot(uint32_t slot, bool all)
{
    if (slot >= kQueueSlotCount)
        return;
    SlotQueues& queues = mQueues[slot];
    FreeQueuedPayloads(queues.mMessageInputQueue);
    FreeQueuedPayloads(queues.mReleaseQueue);
    // These entries are plain values that own nothing, so they can be dropped without popping.
    queues.mParamInputQueue.Flush();
    queues.mForwardedParamQueue.Flush();
    if (all)
    {
        queues.mUiMidiQueue.Flush();
        queues.mHeldBackMidiQueue.Flush();
    }

    RingArena& arena = *mArenas[slot];
    Processor::OutputPacket packet;
    while (queues.mMessageOutputQueue.Pop(packet))
    {
        if (DataPacketArenaFlag(packet) == 0)
        {
            FreeHeapPayload(packet.data);
            continue;
        }
        // The arena gives memory back oldest first, and packets are popped in the order they were
        // queued. With payloads A, B and C, releasing A makes B the oldest just as B is popped. On
        // a mismatch the throw leaves the later packets and the parameter output queue as they
        // are.
        if (packet.data != arena.GetOldestPosition())
            throw std::logic_error("forgot to free");
        arena.Release(packet.data, packet.size);
    }
    queues.mParamOutputQueue.Flush();
}

void ProcessDataManager::ResizeFeedbackRings(uint32_t slot, size_t count)
{
    std::vector<std::shared_ptr<FeedbackRing>>& rings = mFeedbackRings.at(slot);
    // Growing adds null entries, which the loop fills. Shrinking drops only this manager's share,
    // so a reader that holds a ring keeps it alive.
    rings.resize(count);
    for (std::shared_ptr<FeedbackRing>& ring : rings)
    {
        if (ring == nullptr)
            ring = std::make_shared<FeedbackRing>();
        else
            ring->SetRate(0.0f);
    }
}

void ProcessDataManager::SetFeedbackRingsRate(float rate)
{
    mFeedbackRate = rate;
    for (std::vector<std::shared_ptr<FeedbackRing>>& rings : mFeedbackRings)
        for (std::shared_ptr<FeedbackRing>& ring : rings)
            if (ring != nullptr)
                ring->SetRate(rate);
    for (const auto& readers : mOutputHistories)
        for (const std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>& history : readers)
            history->SetRate(rate);
}

void ProcessDataManager::FitFeedbackRings(uint32_t slot, size_t count)
{
    ResizeFeedbackRings(slot, count);
    // The resize has just set the kept rings to rate 0, so they need the rate again as much as the
    // new ones. Going from 2 rings to 3 at 48000, the first two drop to 0 and return to 48000, and
    // the third gets it for the first time.
    for (std::shared_ptr<FeedbackRing>& ring : mFeedbackRings.at(slot))
        ring->SetRate(mFeedbackRate);
}

} // namespace Brenvik::WrapperLib
