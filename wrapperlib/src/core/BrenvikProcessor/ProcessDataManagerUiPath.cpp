/*
 * Carries parameter values between the controller on the message thread and the engine, through
 * queues kept per slot. On the way down a change is queued while the host processes audio and is
 * otherwise applied straight to the slot's handler; both routes end in CountSent, whose count the
 * report stamps rely on. On the way up the timer empties the output queues, drops reports whose
 * stamp is no longer current and hands the rest to the controller. The timer also frees the
 * payloads that came back and sets its own next period from the work it found.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/IEngineHostController.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamValue.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Value source of the engine in the controller's SetParamValueFromSource.
// Items taken per slot and kind in one tick of the timer.
constexpr size_t kMaxItemsPerTick = 514;
// Compared with the id after kInternalParamFlag is masked off, so an internal id is judged by its
// slot part alone.
constexpr uint32_t kFirstUndefinedSlotId = 4000000;

// Copies bytes instead of casting, since data need not be aligned for a float. Null gives 0, and a
// size under 4 fills the leading bytes and leaves the others zero.
float ReadFloat(const void* data, uint64_t size)
{
    float value = 0.0f;
    if (data != nullptr)
        std::memcpy(&value, data, std::min<uint64_t>(size, sizeof(value)));
    return value;
}

} // namespace

// False means the queue did not take the echo; nothing here retries or logs it.
bool ProcessDataManager::NoteLearnedEcho(uint32_t paramId, float value)
{
    LearnedEcho echo;
    echo.mParamId = static_cast<int32_t>(paramId);
    echo.mValue = value;
    return mLearnedEchoQueue.Push(echo);
}

// Checks the id, the descriptor and the size before it touches a queue or the engine. True means
// the change was queued, applied or deliberately accepted without effect; false means it went
// nowhere, and the caller still owns data in both cases.
bool ProcessDataManager::PushParamDataToProcessorFromUIThread(uint32_t paramId, const void* data,
                                                              uint64_t size)
{
    if (!IsSetUp())
        BRENVIK_LOG_AT("message", kLogError, "you need to call setup first to use the base processor ptr");
    IEngineHostController* host = GetEngineHost();
    if (host == nullptr)
    {
        BRENVIK_LOG_AT("message", kLogError, "no controller to deliver param ", paramId);
        return false;
    }

    // Filled by GetSlotIdFromParamId; every queue, handler and counter below is picked with it, so
    // the range check has to come first.
    uint32_t slot = 0;
    if (!ParameterDescriptors::GetSlotIdFromParamId(kProcessorSlotCount, paramId, slot))
    {
        const uint32_t slot_id = slot;
        BRENVIK_LOG_AT("internal", kLogError, "out of range param id ", "\n[LOG] ## ", "slot_id", " = ",
                       slot_id);
        return false;
    }

    const ParamDescriptor& descriptor = host->GetParamDescriptorById(paramId);
    // The lookup returns a reference and so cannot answer null; an empty name is the sign that the
    // id has no descriptor.
    const std::string& name = descriptor.mName;
    if (name.empty())
    {
        BRENVIK_LOG_AT("internal", kLogError,
                       "message could not be delivered because descriptor does not exist for param ",
                       paramId);
        return false;
    }

    if (descriptor.mTransmission == kNotTransmitted)
    {
        // Empty when the slot has no keyboard range. With a base, ids from base up to but not
        // including base + kNoteCount are its notes, so base + 60 is note 60.
        const std::optional<uint32_t> base = mNoteParamBase[slot];
        if (base && paramId >= *base && paramId < *base + kNoteCount)
        {
            // The on-screen keyboard: a note for the engine's MIDI input.
            const auto velocity = static_cast<int32_t>(ReadFloat(data, size) * 127.0f);
            // The velocity is cut, not rounded: 1.0 gives 127 and a note-on, while 0.005 gives
            // 0.635, hence 0 and a note-off.
            Processor::MidiEvent event;
            event.data[0] = (velocity & 0xFF) != 0 ? 0x90 : 0x80;
            event.data[1] = static_cast<uint8_t>(paramId - *base);
            event.data[2] = static_cast<uint8_t>(velocity & 127);
            // Slot 0 stands for all slots here: its keyboard plays into every MIDI queue, the
            // others only into their own.
            if (slot == 0)
            {
                for (uint32_t target = 0; target < kQueueSlotCount; ++target)
                    mQueues[target].mUiMidiQueue.Push(event);
            }
            else
            {
                mQueues[slot].mUiMidiQueue.Push(event);
            }
            return true;
        }
        BRENVIK_LOG_AT("internal", kLogInfo, "this message is not handled yet for param ", name);
        return true;
    }

    // An upper bound, not an exact match: with a default of 8 bytes, 8 or fewer pass and 9 are
    // refused. Variable-size parameters skip the test.
    if (!descriptor.HasStorageFlag(kVariableSizeData) && size > descriptor.mDefaultValue.GetDataSize())
    {
        BRENVIK_LOG_AT("internal", kLogError, "message and data size are not coherent for param ", name);
        return false;
    }
    if ((paramId & ~kInternalParamFlag) >= kFirstUndefinedSlotId)
    {
        BRENVIK_LOG_AT("process", kLogError, "Slot id not defined ", paramId);
        return false;
    }

    // Read once, so that the mixer check and the choice of route below agree even if the host
    // starts or stops meanwhile.
    const bool processing = host->IsAudioProcessingRunning();
    // Only the direct route needs the mixer; a queued change waits for a block to take it.
    if (!processing && mMixer == nullptr)
    {
        BRENVIK_LOG_AT("message", kLogError, "no engine to deliver param ", name);
        return false;
    }

    if (descriptor.mDefaultValue.IsFloat())
    {
        const float value = ReadFloat(data, size);
        if (processing)
        {
            // The slot's instrument id at the time of the push travels with the value.
            const UiParamChange change{host->GetSlotInstrumentId(slot), static_cast<int32_t>(paramId), value};
            if (mQueues[slot].mParamInputQueue.Push(change))
                return CountSent(slot);
            BRENVIK_LOG_AT("message", kLogError, " Push failed in mParamInputQueue for param ", name);
            return false;
        }
        // The mixer turns the controller's value into a packet first, and it is packet.value, not
        // the raw value, that the handler gets.
        Processor::ParamChange packet;
        if (!mMixer->CreateSlotParameterPacket(slot, descriptor, packet, value))
        {
            BRENVIK_LOG_AT("message", kLogError, " CreateParamPacket failed for param ", name);
            return false;
        }
        PlugInHandler* handler = mMixer->GetSlotHandler(slot);
        // The order of the conditions matters: CountSent runs last, so a change the handler
        // refused is not counted as sent.
        return handler != nullptr && handler->SetParameter(descriptor, packet.value) && CountSent(slot);
    }

    BRENVIK_LOG_AT("parameters", kLogInfo, "Controller::pushToProcessQueue Data (", name, ")");
    if (!processing)
    {
        PlugInHandler* handler = mMixer->GetSlotHandler(slot);
        // The handler takes the length by pointer, so it needs a variable of its own.
        auto length = static_cast<uint32_t>(size);
        return handler != nullptr &&
               handler->SetParameterString(static_cast<uint32_t>(descriptor.mEngineParamIndex), data,
                                           &length) &&
               CountSent(slot);
    }
    // The caller's buffer may be gone before a block reads the message, so the queue gets a heap
    // copy. Once pushed, the copy belongs to the receiving side; the timer frees what comes back
    // through mReleaseQueue.
    uint8_t* copy = AllocateHeapPayload(size);
    if (size > 0 && data != nullptr)
        std::memcpy(copy, data, size);
    BRENVIK_LOG_AT("message", kLogDebug, " Push on message queue ", name, " : data ", size, " bytes");
    if (mQueues[slot].mMessageInputQueue.Push({descriptor.mEngineParamIndex, size, copy}))
        return CountSent(slot);
    BRENVIK_LOG_AT("message", kLogError, " Push failed in mMessageInputQueue for param ", name);
    // Nobody else will ever see the copy.
    FreeHeapPayload(copy);
    return false;
}

// Pairs the blocks begun with the controller's changes taken for this slot. Without a mixer no
// block can have begun, hence 0.
EngineReportStamp ProcessDataManager::ReportStamp(uint32_t slot) const
{
    return {mMixer != nullptr ? mMixer->BlocksBegun() : 0u, ChangesTaken(slot)};
}

// Returns true in every case, so that a successful push can end in "return CountSent(slot)" and
// the direct routes can chain it with &&.
bool ProcessDataManager::CountSent(uint32_t slot)
{
    // Released after the push, so a block that sees the count sees the change.
    mChangesSent[slot].fetch_add(1, std::memory_order_release);
    return true;
}

// Hands at most limit reports to the host and tells whether one other than loadParam came. A
// report that is dropped as outdated still uses up the limit and still counts as work.
bool ProcessDataManager::TakeReportedChanges(uint32_t slot, IEngineHostController& host, size_t limit,
                                             uint32_t loadParam)
{
    // Read before the queue is found empty: a block stamps its reports once
    // it began and took the controller's changes, so those pushed after are
    // stamped so or later.
    const EngineReportStamp settled = ReportStamp(slot);
    bool busy = false;
    // Set only when a Pop fails, not when the limit ends the loop. With 1000 reports and a limit
    // of 514, the first call leaves it false; the second takes 486, finds the queue empty and may
    // tell the host so.
    bool emptied = false;
    size_t changes = 0;
    ReportedChange change;
    while (changes < limit)
    {
        if (!mQueues[slot].mParamOutputQueue.Pop(change))
        {
            emptied = true;
            break;
        }
        ++changes;
        busy = busy || static_cast<uint32_t>(change.id) != loadParam;
        // Without setup one report is taken and dropped per call.
        if (!IsSetUp())
            break;
        // Comes before the currency check, so the host learns of a played value even when the
        // report itself is outdated.
        if (change.stamp.hostValue)
            host.NoteHostValuePlayed(static_cast<uint32_t>(change.id), change.value, change.stamp.learned);
        if (!host.IsEngineReportCurrent(static_cast<uint32_t>(change.id), change.stamp))
            continue;
        host.SetParamValueFromSource(ParamSource::kEngine, static_cast<uint32_t>(change.id),
                                     ParamValue(change.value));
    }
    if (emptied)
        host.NoteReportsTaken(slot, settled);
    return busy;
}

// SIZE_MAX lifts the limit, so a slot that is set up is emptied in one call. The unset load id
// makes no difference, as the busy answer is not used.
void ProcessDataManager::TakeAllReportedChanges()
{
    IEngineHostController* host = GetEngineHost();
    if (host == nullptr)
        return;
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
    {
        TakeReportedChanges(slot, *host, SIZE_MAX, PlugInsMixer::kUnsetParamId);
        ClearOutputOverflow(slot);
    }
}

// One tick: log lines, scopes, finished loads, then each slot's queues, then the host's own
// pending work. A failure inside a slot ends that slot's turn only.
void ProcessDataManager::timerCallback()
{
    // Nothing may escape into the toolkit's timer loop.
    try
    {
        // The lines the audio thread queued since the last tick.
        bool busy = DrainRealtimeLog() > 0;
        // The engine played: a scope resting on its output looks again, and
        // the drain keeps its pace, since any block may leave a musician's
        // note or an engine value for the editor. It rests only while the
        // host processes nothing.
        const bool played = mBlocksSinceDrain.exchange(0, std::memory_order_relaxed) > 0;
        if (played)
            for (const auto& readers : mOutputHistories)
                for (const std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>& history : readers)
                    busy = history->WakeRestingReader() || busy;
        // However the tick ends, the next one comes at the pace its work asks.
        struct Pace
        {
            ProcessDataManager& manager;
            // A reference, because work found further down must still count when the destructor
            // runs. That happens on every way out of the try block, the early return and
            // exceptions included.
            bool& busy;
            bool played;
            ~Pace()
            {
                int period = manager.mDrainBackoff.AfterTick(busy || played);
                // The ticks at the resting pace.
                int& silent = manager.mTicksWithoutBlocks;
                // Counts consecutive ticks slower than kDrainPeriodMs and goes back to 0 at full
                // pace. The cap keeps the count from growing without end while the host stays
                // stopped.
                silent = period == kDrainPeriodMs ? 0 : std::min(silent + 1, kStoppedHostDrainTicks);
                if (period == kIdleDrainPeriodMs && silent >= kStoppedHostDrainTicks)
                    period = kStoppedHostDrainPeriodMs;
                // Starting a running timer begins its wait anew, so it is done only for a new
                // period. A stopped timer reports 0 and is therefore started.
                if (period != manager.getTimerInterval())
                    manager.startTimer(period);
            }
        } pace{*this, busy, played};
        const bool setUp = IsSetUp();
        if (!setUp)
            BRENVIK_LOG_AT("message", kLogError, "you need to call setup first");
        BRENVIK_LOG_AT("message", kLogDebug, "run ProcessDataManager::timerCallback");
        // Engines that finished loading on the audio thread report it here.
        // The load report comes twice a second whether or not anything
        // plays: alone it keeps no pace.
        uint32_t loadParam = PlugInsMixer::kUnsetParamId;
        {
            // Guards the mixer pointer during the two calls; the lock is gone before the
            // controller is called below.
            const std::lock_guard<std::mutex> lock(mMixerMutex);
            if (mMixer != nullptr)
            {
                mMixer->GetManager().ReportFinishedLoads();
                loadParam = mMixer->GetCpuParamId();
            }
        }
        IEngineHostController* host = GetEngineHost();
        // The slot queues stay untouched until a host is there to take their content.
        if (host == nullptr)
            return;

        for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
        {
            try
            {
                SlotQueues& queues = mQueues[slot];
                RingArena& arena = *mArenas[slot];

                DataMessage released;
                // Has no limit per tick, unlike the outputs below.
                while (queues.mReleaseQueue.Pop(released))
                {
                    busy = true;
                    FreeHeapPayload(released.mPayload);
                }

                size_t messages = 0;
                Processor::OutputPacket packet;
                // The limit is tested before Pop, so a message beyond it stays queued for the next
                // tick and is not lost.
                while (messages < kMaxItemsPerTick && queues.mMessageOutputQueue.Pop(packet))
                {
                    ++messages;
                    const bool inArena = DataPacketArenaFlag(packet) != 0;
                    // The arena is a ring and gives memory back from its oldest end, so payloads
                    // must be released in the order they were allocated.
                    if (inArena && packet.data != arena.GetOldestPosition())
                        throw std::logic_error("forgot to free");
                    ParamValue value;
                    // Has to happen while the payload is still held; packet.data must not be read
                    // after the release below.
                    if (setUp)
                        value.SetData(packet.data, packet.size);
                    // Released before the controller runs, so that a throwing
                    // listener cannot leave the arena stuck.
                    if (inArena)
                        arena.Release(packet.data, packet.size);
                    else
                        FreeHeapPayload(packet.data);
                    // The payload is released even without setup, but only one message per slot is
                    // taken in such a tick.
                    if (!setUp)
                        break;
                    host->SetParamValueFromSource(ParamSource::kEngine, static_cast<uint32_t>(packet.id),
                                                  value);
                }
                if (messages >= 513)
                    BRENVIK_LOG_BARE("message", kLogError, "Condition failed  => ", "nb_messages_max >= 0",
                                     "\nin file : ", GetFileNameFromPath(__FILE__, "/", 1), ":", __LINE__,
                                     "\n", "too many messages pushed on mMessageOutputQueue by audioengine");

                busy = busy || messages > 0;
                // The call stands left of || so that it runs even when busy is already true;
                // swapped, a slot with messages would never have its changes drained.
                busy = TakeReportedChanges(slot, *host, kMaxItemsPerTick, loadParam) || busy;
                ClearOutputOverflow(slot);
            }
            catch (...)
            {
                BRENVIK_LOG_AT("message", kLogError,
                               "ProcessDataManager::timerCallback working quit unexpectedly");
            }
        }
        if (setUp)
        {
            // Once per tick, after all slots have delivered their reports.
            host->ResendCachedParamValues();
            busy = host->ApplyAudioThreadFlags() || busy;
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("message", kLogError, "timer failed: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG_AT("message", kLogError, "timer failed");
    }
}

} // namespace Brenvik::WrapperLib
