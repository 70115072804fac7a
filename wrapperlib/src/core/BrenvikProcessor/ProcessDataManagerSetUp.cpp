/*
 * Fills the engine's block buffer from a host process call: audio pointers, parameter changes and
 * MIDI. SetUpBrenvikProcessData clears the counts and binds audio, then SetUpParams takes the
 * edits queued by other threads before it walks the host's automation. Each host point is resolved
 * through RPN assembly, MIDI learn and parameter links, and ends as an entry in pd.paramChanges,
 * with the changes of mapped parameters beside it. The value tables mirror what was sent, so
 * relative controllers and mapping sums start from current values. SetUpMidi is a separate step
 * that appends to pd.midiEvents, so it has to run after the counts were cleared.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManagerShared.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/core/Macros/MappingSnapshot.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using namespace Steinberg;
using JuceBrenvikLib::MidiAssignmentConfig;
using JuceBrenvikLib::MidiAssignmentInfo;
using JuceBrenvikLib::MidiConfigManager;

// The engine host's own pick-up table of the MIDI configuration.
constexpr int32_t kAudioTakeoverTable = 1;
// The one instrument id for which MirrorParamValue spreads a slot 0 parameter into the tables of
// the other slots.
constexpr int32_t kInstrumentWithSlotMacros = 60;
// Lower bound for that spreading. A parameter with a single mapping is followed by the earlier
// branches of MirrorParamValue.
constexpr uint32_t kFollowUpMinMappingCount = 5;

// A parameter's points within one block, copied from a host queue or made
// up by the plug-in; fixed storage, points past it are dropped.
class BlockPointQueue final : public Vst::IParamValueQueue
{
public:
    // Also the size of the RPN point array in SetUpHostParams, which holds the points of all
    // controllers together.
    static constexpr int32 kCapacity = 64;

    explicit BlockPointQueue(Vst::ParamID id) : mId(id) {}
    Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    int32 PLUGIN_API getPointCount() override { return mCount; }
    // An index out of range leaves offset and value untouched, so callers have to test the result
    // before they use either.
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= mCount)
            return kResultFalse;
        offset = mPoints[static_cast<size_t>(index)].first;
        value = mPoints[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    // Points are stored in the order of the calls and are not sorted by offset. When the queue is
    // full, index keeps its old value and the point is lost.
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override
    {
        if (mCount == kCapacity)
            return kResultFalse;
        index = mCount;
        mPoints[static_cast<size_t>(mCount++)] = {offset, value};
        return kResultOk;
    }
    // Offers no interface at all, not even the base one, so this object can only be used through
    // the pointer handed over directly.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The counts are constant because instances live on the stack of SetUpHostParams. Nobody may
    // keep a pointer past the call it was passed to.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    Vst::ParamID mId;
    int32 mCount = 0;
    std::array<std::pair<int32, Vst::ParamValue>, kCapacity> mPoints{};
};

// One point of an RPN or NRPN controller within a block.
struct RpnPoint
{
    int32 offset = 0;
    // From RpnRank; orders points that share a sample offset.
    int32_t rank = 0;
    int32_t controller = 0;
    int32_t channel = 0;
    Vst::ParamValue value = 0.0;
    // Index of the host queue the point came from. Together with the point index below it lets the
    // second pass in SetUpHostParams find the same host point again.
    int32 queue = 0;
    int32 point = 0;
    // Set once this point finished a whole RPN or NRPN message. Such a point is left out when its
    // queue is later handled as an ordinary controller.
    bool completes = false;
};

// At one sample offset the parameter number comes before its data.
int32_t RpnRank(int32_t controller)
{
    // Controllers 99 and 101 carry the upper half of the parameter number, 98 and 100 the lower
    // half, and the rest count as data. Points for 6, 100 and 101 at one offset are therefore fed
    // as 101, 100, 6.
    return controller == 99 || controller == 101 ? 0 : controller == 98 || controller == 100 ? 1 : 2;
}

// The range covers note off and note on for all sixteen channels, including a note on with
// velocity 0.
bool IsNoteMessage(const Processor::MidiEvent& event)
{
    return event.data[0] >= 0x80 && event.data[0] <= 0x9F;
}

// By MIDI convention a note on with velocity 0 is a release, so 0x90 60 0 gives false here and
// RouteMidiEvent clears the held note.
bool IsNoteOn(const Processor::MidiEvent& event)
{
    return (event.data[0] & 0xF0) == 0x90 && event.data[2] > 0;
}

// The data bytes are masked, not clamped: 130 becomes 2. The mask keeps the top bit clear, which
// in MIDI would mark a status byte.
Processor::MidiEvent MakeEvent(uint8_t status, int32_t data1, int32_t data2, int32_t offset)
{
    Processor::MidiEvent event;
    event.data[0] = status;
    event.data[1] = static_cast<uint8_t>(data1 & 0x7F);
    event.data[2] = static_cast<uint8_t>(data2 & 0x7F);
    event.length = 3;
    SetMidiEventOffset(event, offset);
    return event;
}

// A host event as the engine's MIDI message, false for the kinds the engine
// takes otherwise or not at all. An offset before the block is its start, and
// a value that is not a number is held in range before it becomes a byte.
bool EngineEventOf(const Vst::Event& hostEvent, Processor::MidiEvent& event, int32_t& channel)
{
    const int32_t offset = std::max(hostEvent.sampleOffset, 0);
    // Shared by the three event kinds that become a message. It also hands out the host's channel
    // in full, which the callers compare with the selected channel, while the status byte takes
    // only its low four bits.
    const auto take = [&](uint8_t kind, int32_t eventChannel, int32_t pitch, float value, const char* what)
    {
        channel = eventChannel;
        // NaN is tested first because clamp would let it through and its conversion to an integer
        // is undefined. The product is truncated: a velocity of 0.5 gives 63.5 and so the byte 63.
        const int32_t byte =
            std::isnan(value) ? 0 : static_cast<int32_t>(std::clamp(value, 0.0f, 1.0f) * 127.0f);
        BRENVIK_RT_LOG("midi", kLogNotice, "SteinbergToBrenvikMIDIPacket", __LINE__, what, pitch, " vel ",
                       byte);
        event = MakeEvent(static_cast<uint8_t>(kind | (channel & 0x0F)), pitch, byte, offset);
        return true;
    };
    switch (hostEvent.type)
    {
    case Vst::Event::kNoteOnEvent:
        return take(0x90, hostEvent.noteOn.channel, hostEvent.noteOn.pitch, hostEvent.noteOn.velocity,
                    " send note ON ");
    case Vst::Event::kNoteOffEvent:
        return take(0x80, hostEvent.noteOff.channel, hostEvent.noteOff.pitch, hostEvent.noteOff.velocity,
                    " send note OFF ");
    case Vst::Event::kPolyPressureEvent:
        return take(0xA0, hostEvent.polyPressure.channel, hostEvent.polyPressure.pitch,
                    hostEvent.polyPressure.pressure, " send PolyPressure ");
    case Vst::Event::kDataEvent:
    {
        // An event without bytes is treated as if it began with 0xF0, so it ends in the Sysex
        // branch and no null pointer is read.
        const uint8_t first =
            hostEvent.data.size > 0 && hostEvent.data.bytes != nullptr ? hostEvent.data.bytes[0] : 0xF0;
        const uint8_t kind = first & 0xF0;
        if (kind == 0xA0)
            BRENVIK_RT_LOG("midi", kLogNotice, "Receive Polyphonic aftertouch event : ignored");
        else if (kind == 0xB0)
            BRENVIK_RT_LOG("midi", kLogNotice, "Receive CC event : ignored");
        else if (kind == 0xC0)
            BRENVIK_RT_LOG("midi", kLogNotice,
                           "Receive Program change event : already processed in processor");
        else if (kind == 0xD0)
            BRENVIK_RT_LOG("midi", kLogNotice, "Receive Channel Aftertouch event : ignored");
        else if (kind == 0xE0)
            BRENVIK_RT_LOG("midi", kLogNotice, "Receive Pitchbend event : ignored");
        else if (first >= 0xF0)
            BRENVIK_RT_LOG("midi", kLogNotice, "Receive Sysex Data : ignored");
        else
            BRENVIK_RT_LOG("midi", kLogNotice, "SteinbergToBrenvikMIDIPacket", __LINE__,
                           "send data event not implemented");
        // None of the data events reaches the engine through this path; the branches above differ
        // only in what they log.
        return false;
    }
    default:
        BRENVIK_RT_LOG("midi", kLogInfo, "This case is not handled here, steinberg event type is ",
                       hostEvent.type);
        return false;
    }
}

// The count is limited to the capacity before the subtraction, since an unsigned difference below
// zero would turn into a huge amount of room.
uint32_t FreeParams(const ProcessDataWithBuffers& pd)
{
    return ProcessDataWithBuffers::kParamCapacity -
           std::min(pd.paramChangeCount, ProcessDataWithBuffers::kParamCapacity);
}

// A full list is left unchanged and reported by false. Some callers ignore the result because they
// made sure of the room beforehand through FreeParams.
bool AppendChange(ProcessDataWithBuffers& pd, int32_t id, int32_t offset, float value)
{
    if (pd.paramChangeCount >= ProcessDataWithBuffers::kParamCapacity)
        return false;
    pd.paramChanges[pd.paramChangeCount++] = Processor::ParamChange{id, offset, value};
    return true;
}

// The two audio channel counts of a processor: main input and side chain.
struct InputLayout
{
    uint32_t inputs = 0;
    uint32_t side = 0;
    // True when the side chain is read from host bus 0. Otherwise it comes from bus 1, behind the
    // main input.
    bool sideFromFirstBus = false;
};

} // namespace

// Returned by reference wherever a lookup fails, so callers need no null test. The static storage
// keeps the reference valid after the call.
const ParamDescriptor& ProcessDataManagerShared::DefaultDescriptor()
{
    static const ParamDescriptor descriptor;
    return descriptor;
}

// Only the index within the slot is looked up, so ids that differ just in their slot share one
// descriptor per instrument. An instrument without a table yields the default descriptor.
const ParamDescriptor& ProcessDataManagerShared::FindDescriptor(int32_t instrument, uint32_t paramId)
{
    const ParameterDescriptors* descriptors =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
    if (descriptors == nullptr)
        return DefaultDescriptor();
    return descriptors->GetDescriptor(GetInSlotIndex(paramId));
}

// Passing null only detaches the pointer: the ids cached below stay as they were, and the block
// functions have to check mOwner themselves.
void ProcessDataManager::SetOwner(IProcessDataOwner* owner)
{
    mOwner = owner;
    if (owner == nullptr)
        return;
    mSetUpDone.exchange(1, std::memory_order_acq_rel);
    // If the id is missing, SelectedMidiChannel returns 0, which lets the events of every channel
    // through.
    mMidiChannelParam = owner->GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
    if (!mMidiChannelParam)
        BRENVIK_LOG_AT("internal", kLogError, "Couldn't find \"MIDI Channel\" reserved param.");
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
        mNoteParamBase[slot] =
            owner->GetInternalParamId(InternalParamIds::kKeyboardNote1, static_cast<int32_t>(slot));
    // Resolved by name once here, so that SetUpHostParam only has to compare numbers for each
    // point. Either id may be absent, and its check is then skipped.
    mAllSoundsOffId = ParameterDescriptors::FindParamIdByName(ControllerDescriptors::kProductInstrumentId,
                                                              "VST3_CtrlAllSoundsOff");
    mAllNotesOffId = ParameterDescriptors::FindParamIdByName(ControllerDescriptors::kProductInstrumentId,
                                                             "VST3_CtrlAllNotesOff");
    // Reserved up front so that copying the base values during a block needs no allocation as long
    // as they fit this capacity.
    mBaseValueCopy.reserve(kScratchCapacity);
}

// The result speaks for the host parameters alone: false means at least one could not be resolved
// or sent, while the others were still handled. Being called before setup, or with a slot out of
// range, is logged and does not stop the block. With withParams false the queues are not touched
// and keep their contents for a later call.
bool ProcessDataManager::SetUpBrenvikProcessData(Vst::ProcessData& vstData, ProcessDataWithBuffers& pd,
                                                 uint32_t slot, PlugInHandler& handler, bool withParams)
{
    if (!IsSetUp())
        BRENVIK_RT_LOG_AT("message", kLogError, "you need to call setup first");
    if (slot >= kQueueSlotCount)
        BRENVIK_RT_LOG_AT(
            "process", kLogError,
            "This function be called from the audio thread, OR the audio thread ID is wrong which means "
            "another functions has been called from the wrong thread");
    // Only the counts are reset, the entries keep old data. Everything below appends at these
    // counts, so the reset has to come first.
    pd.midiEventCount = 0;
    pd.midiOutCount = 0;
    pd.paramChangeCount = 0;
    pd.outParamChangeCount = 0;
    pd.DataOut().count = 0;
    pd.DataOut().items = nullptr;
    pd.DataIn().count = 0;

    SetUpAudio(vstData, pd, handler);
    const bool result = withParams ? SetUpParams(vstData.inputParameterChanges, pd, slot, handler) : true;

    pd.midiOutCount = 0;
    if (pd.midiOutPortCount > ProcessDataWithBuffers::kSlotMidiListCount)
        BRENVIK_RT_LOG_AT("midi", kLogError, "The engine requires ", pd.midiOutPortCount,
                          " slot midi outputs, but ProcessDataWithBuffers supports a maximum of ",
                          ProcessDataWithBuffers::kSlotMidiListCount);
    // A port count above the supported number is cut down here, so the loop stays within the lists
    // that exist.
    const uint32_t lists = std::min(pd.midiOutPortCount, ProcessDataWithBuffers::kSlotMidiListCount);
    for (uint32_t i = 0; i < lists; ++i)
        pd.SlotMidiList(i).count = 0;
    return result;
}

// Stores the host's own channel pointers without copying any samples, so pd is valid only for the
// duration of the host's process call.
void ProcessDataManager::SetUpAudio(Vst::ProcessData& vstData, ProcessDataWithBuffers& pd,
                                    PlugInHandler& handler)
{
    // A negative number is raised to 0 before the cast, as -1 would otherwise become 4294967295
    // frames.
    pd.frameCount = static_cast<uint32_t>(std::max(vstData.numSamples, 0));
    const bool hasOutputBus = vstData.numOutputs > 0 && vstData.outputs != nullptr;
    pd.outputCount = hasOutputBus ? static_cast<uint32_t>(std::max(vstData.outputs[0].numChannels, 0)) : 0;

    const bool hasInputBus = vstData.numInputs > 0 && vstData.inputs != nullptr;
    InputLayout layout;
    // Reads the counts that pd arrived with, so this must stay ahead of the assignments that
    // overwrite them below. A pd with side inputs but no main inputs takes the host's first bus as
    // its side chain.
    if (pd.sideInputCount != 0 && pd.inputCount == 0)
    {
        layout.sideFromFirstBus = true;
        layout.side = hasInputBus ? static_cast<uint32_t>(std::max(vstData.inputs[0].numChannels, 0)) : 0;
    }
    else if (hasInputBus && handler.GetInfo().mVersion != 0)
    {
        // Bus 0 is the main input here, and the side chain exists only if the host supplies a
        // second bus.
        layout.inputs = static_cast<uint32_t>(std::max(vstData.inputs[0].numChannels, 0));
        if (vstData.numInputs > 1)
            layout.side = static_cast<uint32_t>(std::max(vstData.inputs[1].numChannels, 0));
    }
    pd.inputCount = layout.inputs;
    pd.sideInputCount = layout.side;

    if (!hasOutputBus)
    {
        BRENVIK_RT_LOG_AT("process", kLogInfo, "no output bus ...");
    }
    else
    {
        if (pd.inputCount == 0)
            pd.inputs = nullptr;
        else if (pd.inputCount <= 2)
        {
            float** channels = vstData.inputs[0].channelBuffers32;
            // A bus can announce channels and still bring no buffers. The count is then set to 0
            // along with the pointer, so that the two agree.
            if (channels == nullptr || channels[0] == nullptr)
            {
                pd.inputCount = 0;
                pd.inputs = nullptr;
            }
            else
                pd.inputs = channels;
        }
        else
            BRENVIK_RT_LOG_AT("process", kLogInfo, "nb of channels not supported: ", pd.inputCount);

        if (pd.outputCount == 1 || pd.outputCount == 2)
            pd.outputs = vstData.outputs[0].channelBuffers32;
        else
            BRENVIK_RT_LOG_AT("process", kLogInfo, "nb of channels not supported: ", pd.outputCount);

        if (pd.sideInputCount == 0)
            pd.sideInputs = nullptr;
        else if (pd.sideInputCount <= 2)
        {
            // Bus 1 is known to exist at this point: a side count without sideFromFirstBus is only
            // set after numInputs was found greater than 1.
            const Vst::AudioBusBuffers& bus = vstData.inputs[layout.sideFromFirstBus ? 0 : 1];
            if (bus.numChannels == 0 || bus.channelBuffers32 == nullptr || bus.channelBuffers32[0] == nullptr)
            {
                pd.sideInputCount = 0;
                pd.sideInputs = nullptr;
            }
            else
                pd.sideInputs = bus.channelBuffers32;
        }
        else
            BRENVIK_RT_LOG_AT("process", kLogInfo, "nb of aux channels not supported: ", pd.sideInputCount);
    }

    // The pointer is refreshed only for a count above zero, so readers have to go by the count.
    pd.auxOutputCount = handler.GetFeedbackCount();
    if (pd.auxOutputCount != 0)
        pd.auxOutputs = handler.GetFeedbackBuffers();
}

// The slot being processed takes its instrument from the handler that runs it, and other slots ask
// the owner. Without an owner they fall back to instrument 0. An id whose slot is out of range
// gets the default descriptor, so the result can be used without a null test.
const ParamDescriptor& ProcessDataManager::FindSlotDescriptor(uint32_t paramId, uint32_t slot,
                                                              const PlugInHandler& handler)
{
    const uint32_t targetSlot = GetSlotOfParamId(paramId);
    const uint32_t slotCount = mOwner != nullptr ? mOwner->GetProcessorSlotCount() : kProcessorSlotCount;
    if (targetSlot >= slotCount || targetSlot >= kProcessorSlotCount)
    {
        BRENVIK_RT_LOG_AT("internal", kLogError, "out of range param id ", paramId,
                          ". Deduced slot id :", targetSlot);
        return ProcessDataManagerShared::DefaultDescriptor();
    }
    const int32_t instrument = targetSlot == slot  ? handler.GetInstrumentIndex()
                               : mOwner != nullptr ? mOwner->GetSlotInstrumentId(targetSlot)
                                                   : 0;
    return ProcessDataManagerShared::FindDescriptor(instrument, paramId);
}

// Writes up to two entries, the parameter itself and a copy under its pre-processor index. That is
// why the callers ask for two free places before they take a change off a queue. If the handler
// cannot build a packet, nothing is written and the result is false.
bool ProcessDataManager::AppendUiChange(ProcessDataWithBuffers& pd, const ParamDescriptor& descriptor,
                                        PlugInHandler& handler, float value, int32_t offset)
{
    Processor::ParamChange change;
    if (!handler.CreateParameterPacket(descriptor, change, value))
        return false;
    AppendChange(pd, change.id, offset, change.value);
    if (descriptor.mPreProcessorParamIndex)
        AppendChange(pd, static_cast<int32_t>(*descriptor.mPreProcessorParamIndex), offset, change.value);
    return true;
}

// Entries are appended in a fixed order: edits from the UI, host changes that had to wait, changes
// forwarded by other slots, and finally the host's changes for this block. False can only come
// from that last step.
bool ProcessDataManager::SetUpParams(Vst::IParameterChanges* changes, ProcessDataWithBuffers& pd,
                                     uint32_t slot, PlugInHandler& handler)
{
    // A slot beyond the queues shares the last one, which keeps the index valid after the error
    // logged by the caller.
    const uint32_t queueSlot = std::min(slot, kQueueSlotCount - 1);
    SlotQueues& queues = mQueues[queueSlot];
    // Read before the queues: every change counted here is in them by now.
    const uint32_t sent = mChangesSent[queueSlot].load(std::memory_order_acquire);

    // While values are held, messages and UI edits stay in their queues, and the host's changes
    // for this block are moved to mDeferredHostChanges at the end.
    const bool held = AreSlotValuesHeld(queueSlot);
    DataPacketList& dataIn = pd.DataIn();
    if (!held && dataIn.count <= ProcessDataWithBuffers::kDataPacketCapacity - 1)
    {
        // Every payload taken here must find room in the release queue after
        // the block; what does not stays queued for a later block.
        const size_t releaseRoom = decltype(queues.mReleaseQueue)::kCapacity - queues.mReleaseQueue.Size();
        const auto limit =
            static_cast<uint32_t>(std::min<size_t>(ProcessDataWithBuffers::kDataPacketCapacity, releaseRoom));
        DataMessage message;
        // The limit is tested before Pop. In the other order a message would be taken off the
        // queue and then find no place in the list.
        while (dataIn.count < limit && queues.mMessageInputQueue.Pop(message))
        {
            Processor::OutputPacket& packet = dataIn.items[dataIn.count++];
            packet.id = message.mProcessorParamId;
            packet.size = message.mSize;
            packet.data = message.mPayload;
            DataPacketArenaFlag(packet) = 0;
        }
    }

    UiParamChange uiChange;
    // Pop comes last in the condition for the same reason: an edit is removed only when both of
    // its possible entries fit.
    while (!held && FreeParams(pd) >= 2 && queues.mParamInputQueue.Pop(uiChange))
    {
        // The edit was made for another instrument than the one now in this slot, so its id could
        // mean a different parameter here. It is dropped, not put back.
        if (uiChange.mInstrumentId != handler.GetInstrumentIndex())
        {
            BRENVIK_RT_LOG_AT("message", kLogError,
                              " GUI pushed an internal parameter for the wrong instrument");
            continue;
        }
        const auto id = static_cast<uint32_t>(uiChange.mParamId);
        AppendUiChange(pd, FindSlotDescriptor(id, slot, handler), handler, uiChange.mValue, 0);
    }
    // Reported only when both queues are empty. If 7 changes had been sent at the start and an
    // eighth arrives after this test, 7 is stored, and the eighth is not reported as taken too
    // early.
    if (queues.mParamInputQueue.IsEmpty() && queues.mMessageInputQueue.IsEmpty())
        mChangesTaken[queueSlot].store(sent, std::memory_order_release);
    // Placed before the host's own changes, so that a value from an earlier block cannot overwrite
    // one from the current block.
    if (!held)
        ReplayDeferredHostChanges(pd, queueSlot);
    // Forwarded changes wait while UI edits are still queued, because those edits would otherwise
    // be applied after them in a later block. Unlike UI edits, they keep their own sample offset.
    if (queues.mParamInputQueue.IsEmpty())
    {
        ForwardedParamChange forwarded;
        while (FreeParams(pd) >= 2 && queues.mForwardedParamQueue.Pop(forwarded))
        {
            const auto id = static_cast<uint32_t>(forwarded.mParamId);
            AppendUiChange(pd, FindSlotDescriptor(id, slot, handler), handler, forwarded.mValue,
                           forwarded.mSampleOffset);
        }
    }

    // The mappings reach this thread as published snapshots; the flag only
    // tells that one changed.
    ParamMappingMgr* mapping = mOwner != nullptr ? mOwner->GetParamMappingMgr() : nullptr;
    // The plain load comes first so that a block without news does not write to the shared flag.
    if (mapping != nullptr && mapping->mMappingChanged.load(std::memory_order_acquire))
        mapping->mMappingChanged.exchange(false, std::memory_order_acq_rel);

    // Echoes are only compared for slot 0 in SetUpHostParam, so only that slot collects them.
    if (slot == 0)
    {
        LearnedEcho echo;
        while (mLearnedEchoQueue.Pop(echo))
        {
            // A rising number gives each note its age. TakeLearnedEcho relies on a real note being
            // above 0, since 0 means no match there.
            echo.mOrder = ++mLearnedEchoOrder;
            // The oldest note gives way: a host that never echoes leaves
            // nothing behind for long.
            LearnedEcho* oldest = &mLearnedEchoes[0];
            // A free entry, marked by id -1, is taken at once and ends the search. Only a full
            // array gives up the entry with the lowest order.
            for (LearnedEcho& kept : mLearnedEchoes)
            {
                if (kept.mParamId == -1 || kept.mOrder < oldest->mOrder)
                    oldest = &kept;
                if (kept.mParamId == -1)
                    break;
            }
            *oldest = echo;
        }
    }

    if (changes == nullptr)
        return true;
    // Marks where the host's entries begin, so that only those are deferred and the changes from
    // the queues above still go out.
    const uint32_t firstHostChange = pd.paramChangeCount;
    const bool result = SetUpHostParams(*changes, pd, slot, handler);
    // New changes also wait while older ones are left over from a replay that ran out of room.
    // Sent directly, they would overtake the older values.
    if (held || !mDeferredHostChanges[queueSlot].empty())
        DeferHostChanges(pd, queueSlot, firstHostChange);
    return result;
}

// Moves the entries from first onwards into the waiting list and closes the gap. With first at 3,
// three changes and room for two, changes 3 and 4 wait, change 5 slides down to index 3 and the
// count becomes 4.
void ProcessDataManager::DeferHostChanges(ProcessDataWithBuffers& pd, uint32_t queueSlot, uint32_t first)
{
    std::vector<Processor::ParamChange>& deferred = mDeferredHostChanges[queueSlot];
    uint32_t kept = first;
    for (uint32_t k = first; k < pd.paramChangeCount; ++k)
    {
        // Comparing with the capacity keeps push_back from allocating during the block.
        if (deferred.size() < deferred.capacity())
        {
            deferred.push_back(pd.paramChanges[k]);
            // The old offset belonged to this block, so the change is applied at the very start of
            // the block that replays it.
            deferred.back().sampleOffset = 0;
        }
        else
        {
            // No room to wait: the change goes now.
            BRENVIK_RT_LOG_AT("process", kLogWarning, "a host change could not wait for the new sound");
            pd.paramChanges[kept++] = pd.paramChanges[k];
        }
    }
    pd.paramChangeCount = kept;
}

// Stops at the first change that finds no room and removes only those that were written. What
// remains keeps its order and is tried again in a later block.
void ProcessDataManager::ReplayDeferredHostChanges(ProcessDataWithBuffers& pd, uint32_t queueSlot)
{
    std::vector<Processor::ParamChange>& deferred = mDeferredHostChanges[queueSlot];
    size_t taken = 0;
    while (taken < deferred.size() &&
           AppendChange(pd, deferred[taken].id, deferred[taken].sampleOffset, deferred[taken].value))
        ++taken;
    deferred.erase(deferred.begin(), deferred.begin() + static_cast<ptrdiff_t>(taken));
}

// Translates a helper parameter id back to its controller and channel, or gives nothing if the id
// is not an RPN controller of slot 0. The helpers lie channel after channel: first + 2 *
// kControllersPerChannel + 6 is controller 6 on channel 2, counted from 0. The channel argument is
// written only on success.
std::optional<int32_t> ProcessDataManager::RpnControllerOf(uint32_t paramId, uint32_t slot,
                                                           const PlugInHandler& handler,
                                                           int32_t& channel) const
{
    if (slot != 0 || !IsSetUp() || IsInternalParamId(paramId))
        return std::nullopt;
    const ParameterDescriptors* descriptors =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(handler.GetInstrumentIndex()));
    if (descriptors == nullptr || descriptors->GetFirstMIDIHelper() == ParameterDescriptors::kUnsetMidiHelper)
        return std::nullopt;
    const uint32_t first = MakeParamId(slot, descriptors->GetFirstMIDIHelper());
    // The lower bound is tested first, so that the unsigned subtraction that follows cannot wrap
    // around.
    if (paramId < first || paramId >= first + kMidiProxyCount)
        return std::nullopt;
    const uint32_t index = paramId - first;
    const auto controller = static_cast<int32_t>(index % kControllersPerChannel);
    if (!IsRpnController(controller))
        return std::nullopt;
    channel = static_cast<int32_t>(index / kControllersPerChannel);
    return controller;
}

// Works in two passes. The first gathers RPN and NRPN points from all queues, feeds them in time
// order and sends each finished message to its assigned parameter. The second handles every queue
// as ordinary automation, minus the points that finished a message. Without a MIDI configuration,
// or while a preset loads, the first pass is skipped.
bool ProcessDataManager::SetUpHostParams(Vst::IParameterChanges& changes, ProcessDataWithBuffers& pd,
                                         uint32_t slot, PlugInHandler& handler)
{
    const int32_t count = changes.getParameterCount();
    MidiConfigManager* midiConfig = mOwner != nullptr ? mOwner->GetMidiConfigManager() : nullptr;
    // Fixed storage avoids an allocation. Points beyond its size are not assembled, but the second
    // pass still handles them as plain controller values.
    std::array<RpnPoint, BlockPointQueue::kCapacity> rpn;
    size_t rpnCount = 0;
    if (midiConfig != nullptr && !mOwner->IsPresetLoading())
    {
        // A message is spread over several controllers and the host delivers one queue per
        // controller. The points therefore have to be merged by time before the number and its
        // data can be matched.
        for (int32_t i = 0; i < count; ++i)
        {
            Vst::IParamValueQueue* queue = changes.getParameterData(i);
            int32_t channel = 0;
            const std::optional<int32_t> controller =
                queue != nullptr ? RpnControllerOf(queue->getParameterId(), slot, handler, channel)
                                 : std::nullopt;
            if (!controller)
                continue;
            for (int32 k = 0; k < queue->getPointCount() && rpnCount < rpn.size(); ++k)
            {
                RpnPoint point{0, RpnRank(*controller), *controller, channel, 0.0, i, k, false};
                if (queue->getPoint(k, point.offset, point.value) != kResultOk || std::isnan(point.value))
                    continue;
                point.value = std::clamp(point.value, 0.0, 1.0);
                // Kept in order of offset, then rank, then arrival.
                size_t at = rpnCount++;
                // An insertion sort that moves only strictly later entries, so points equal in
                // offset and rank stay in the order of arrival.
                for (; at > 0 && (rpn[at - 1].offset > point.offset ||
                                  (rpn[at - 1].offset == point.offset && rpn[at - 1].rank > point.rank));
                     --at)
                    rpn[at] = rpn[at - 1];
                rpn[at] = point;
            }
        }
    }

    bool result = true;
    // The owner may be used here because points are gathered only when it supplied a MIDI
    // configuration.
    const int32_t format = rpnCount > 0 ? mOwner->GetRpnFormat() : MidiRPN::kUnsigned;
    for (size_t n = 0; n < rpnCount; ++n)
    {
        RpnPoint& point = rpn[n];
        // Restores the 7-bit controller value by rounding, not truncating, so that a host value
        // lying a little under 64/127 still gives 64.
        const auto byte = static_cast<uint8_t>(std::clamp(std::lround(point.value * 127.0), 0L, 127L));
        const std::optional<RpnMessage> message = mAudioRpn.Feed(point.controller, byte, point.channel);
        if (!message)
            continue;
        // Set before the assignment is looked up: a finished message is used up even when no
        // parameter is assigned to it.
        point.completes = true;
        const int32_t target =
            midiConfig->GetPublishedRpnAssignment(message->mNumber, message->mChannel, message->mIsNrpn);
        if (target == -1)
            continue;
        const auto id = static_cast<uint32_t>(target);
        const std::optional<float> value =
            RpnValueToNormalized(FindSlotDescriptor(id, slot, handler), message->mValue, format);
        if (!value)
            continue;
        // Wrapping the value in a queue with one point sends it through the same checks, links and
        // mappings as host automation of the target. It carries the target's own id and an already
        // normalised value.
        BlockPointQueue change(id);
        int32 index = 0;
        change.addPoint(point.offset, *value, index);
        if (!SetUpHostParam(change, pd, slot, handler))
            result = false;
    }

    for (int32_t i = 0; i < count; ++i)
    {
        Vst::IParamValueQueue* queue = changes.getParameterData(i);
        if (queue == nullptr || queue->getPointCount() <= 0)
            continue;
        // Most queues contain no finishing point and are passed on as they are. Only the others
        // have to be rebuilt below.
        const bool consumed =
            std::any_of(rpn.begin(), rpn.begin() + static_cast<std::ptrdiff_t>(rpnCount),
                        [&](const RpnPoint& point) { return point.completes && point.queue == i; });
        if (!consumed)
        {
            if (!SetUpHostParam(*queue, pd, slot, handler))
                result = false;
            continue;
        }
        // The controller's other points still reach its learned assignment.
        BlockPointQueue rest(queue->getParameterId());
        // If the middle one of three points finished a message, the rebuilt queue holds the first
        // and the third with their original offsets. A queue left empty by this is not passed on.
        for (int32 k = 0; k < queue->getPointCount(); ++k)
        {
            const bool completes =
                std::any_of(rpn.begin(), rpn.begin() + static_cast<std::ptrdiff_t>(rpnCount),
                            [&](const RpnPoint& point)
                            { return point.completes && point.queue == i && point.point == k; });
            int32 offset = 0;
            Vst::ParamValue value = 0.0;
            int32 index = 0;
            if (!completes && queue->getPoint(k, offset, value) == kResultOk)
                rest.addPoint(offset, value, index);
        }
        if (rest.getPointCount() > 0 && !SetUpHostParam(rest, pd, slot, handler))
            result = false;
    }
    return result;
}

// Settles the real target and its descriptor first, then converts, sends and mirrors each point,
// and finally reports the last played value. True also covers parameters that are skipped on
// purpose, such as an unassigned controller or one that belongs to another processor. False means
// an unknown id or a parameter without an engine index.
bool ProcessDataManager::SetUpHostParam(Vst::IParamValueQueue& queue, ProcessDataWithBuffers& pd,
                                        uint32_t slot, PlugInHandler& handler)
{
    const auto changedId = static_cast<uint32_t>(queue.getParameterId());
    uint32_t target = changedId;

    // Host MIDI controllers arrive as helper parameters; MIDI learn names
    // the real one.
    bool fromMidi = false;
    int32_t cc = 0;
    int32_t channel = 0;
    MidiAssignmentInfo assignment;
    MidiConfigManager* midiConfig = mOwner != nullptr ? mOwner->GetMidiConfigManager() : nullptr;
    if (IsSetUp() && !IsInternalParamId(changedId))
    {
        const uint32_t firstHelper =
            ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(handler.GetInstrumentIndex())) !=
                    nullptr
                ? ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(handler.GetInstrumentIndex()))
                      ->GetFirstMIDIHelper()
                : ParameterDescriptors::kUnsetMidiHelper;
        if (firstHelper != ParameterDescriptors::kUnsetMidiHelper)
        {
            const uint32_t first = MakeParamId(slot, firstHelper);
            // Ids outside this range are ordinary parameters and keep target and fromMidi as
            // initialised.
            if (changedId >= first && changedId < first + kMidiProxyCount)
            {
                const uint32_t index = changedId - first;
                channel = static_cast<int32_t>(index / kControllersPerChannel);
                cc = static_cast<int32_t>(index % kControllersPerChannel);
                if (midiConfig != nullptr)
                    assignment = midiConfig->GetPublishedAssignment(cc, channel);
                // Can only be true with a MIDI configuration, which comes from the owner. The
                // later use of mOwner depends on that, since it is evaluated only for a learned
                // controller.
                const bool learned = midiConfig != nullptr && assignment.found && assignment.paramId != -1;
                // A learned assignment takes precedence over the built-in meaning of a
                // sound-ending controller. The built-in one applies to slot 0 only.
                const std::optional<uint32_t> ending =
                    slot == 0 && !learned ? SoundEndingParam(cc) : std::nullopt;
                if (ending)
                {
                    // fromMidi stays false on this path, so the value is not scaled to an
                    // assignment range. A loading preset does not block it either.
                    target = *ending;
                }
                else
                {
                    // A controller nobody assigned is no error. Learned ones are ignored while a
                    // preset loads.
                    if (!learned || mOwner->IsPresetLoading())
                        return true;
                    // When rendering offline the hook and scale pick-up modes are switched off, so
                    // the controller's value applies from its first point. Only the local copy of
                    // the assignment is changed.
                    if (pd.Header().offline != 0 && (assignment.takeover == JuceBrenvikLib::kTakeoverHook ||
                                                     assignment.takeover == JuceBrenvikLib::kTakeoverScale))
                        assignment.takeover = JuceBrenvikLib::kTakeoverNone;
                    fromMidi = true;
                    target = static_cast<uint32_t>(assignment.paramId);
                }
            }
        }
    }

    const ParamDescriptor& descriptor = FindSlotDescriptor(target, slot, handler);
    if (descriptor.mName.empty())
    {
        BRENVIK_RT_LOG_AT("process", kLogError, "error paramid unknown");
        return false;
    }
    // An untransmitted parameter is not rejected in general, because its value may still reach the
    // engine over its links in AddParameterPacketOnOutputQueue.
    if (descriptor.mTransmission == kNotTransmitted)
    {
        if (slot != 0 && descriptor.mProcessorIndex == -1)
            return true;
    }
    else
    {
        const uint32_t slotCount = mOwner != nullptr ? mOwner->GetProcessorSlotCount() : kProcessorSlotCount;
        if (slot >= slotCount)
        {
            BRENVIK_RT_LOG_AT("process", kLogError, "invalid processor slot id");
            if (descriptor.mProcessorIndex != -1)
                return true;
        }
        else if (descriptor.mProcessorIndex != mOwner->GetSlotProcessorKind(slot))
            return true;
        // A transmitted parameter needs an engine index to be addressed by. Untransmitted ones
        // skip this test.
        if (descriptor.mEngineParamIndex == -1)
        {
            BRENVIK_RT_LOG_AT("process", kLogError, "can't forward parameter ", descriptor.mName,
                              " as it was not connected to a processor param");
            return false;
        }
    }

    ParamMappingMgr* mapping = mOwner != nullptr ? mOwner->GetParamMappingMgr() : nullptr;
    // A parameter normally has to be an assignable source to move others. A value from a learned
    // controller moves the dependents of any mappable target.
    const bool withDependents = mapping != nullptr && descriptor.HasMappingRole(MappingRole::kMappable) &&
                                (descriptor.HasMappingRole(MappingRole::kMapAssignable) || fromMidi);
    const int32_t points = queue.getPointCount();
    // The room of the dependents' changes, once the first point knows them.
    DependentRoom room;
    // Stays empty when every point was dropped, in which case nothing is reported to the
    // controller.
    std::optional<float> played;
    for (int32_t k = 0; k < points; ++k)
    {
        int32_t offset = 0;
        Vst::ParamValue pointValue = 0.0;
        if (queue.getPoint(k, offset, pointValue) != kResultOk)
        {
            BRENVIK_RT_LOG_AT("process", kLogError, "error when reading event");
            continue;
        }
        // What the engine, the controller and a saved state take is a
        // normalised value: a point that is no number is dropped.
        if (std::isnan(pointValue))
            continue;
        pointValue = std::clamp(pointValue, 0.0, 1.0);
        float value = static_cast<float>(pointValue);
        // The host is handing back a learned value that was noted earlier, so playing it again
        // would apply it twice. The comparison is made on the clamped float, and values straight
        // from a controller are exempt.
        if (!fromMidi && slot == 0 && TakeLearnedEcho(target, value))
            continue;
        if (fromMidi)
        {
            // The range may be negative. From 0.2 to 0.8 a value of 0.5 gives 0.5; from 0.8 down
            // to 0.2 a value of 0.25 gives 0.65.
            const float range = assignment.max - assignment.min;
            const float scaled = assignment.min + value * range;
            value = scaled;
            if (assignment.takeover == JuceBrenvikLib::kTakeoverLegacyRelative)
                midiConfig->ApplyTakeover(kAudioTakeoverTable, cc, channel, assignment.takeover, value,
                                          scaled);
            if (assignment.relative)
            {
                // The controller's centre, 64/127, means no movement. One step above it, 65/127,
                // adds range / 127 to the current value. Because each point is mirrored below, a
                // second point in the same block continues from the first one's result.
                const float current = ReadTableValue(target);
                // A range edited upside down still clamps within its bounds.
                value = std::clamp((static_cast<float>(pointValue) - 64.0f / 127.0f) * range + current,
                                   std::min(assignment.min, assignment.max),
                                   std::max(assignment.min, assignment.max));
            }
            else if (assignment.takeover != JuceBrenvikLib::kTakeoverLegacyRelative)
            {
                float current = ReadTableValue(target);
                // False means the controller has not picked up the parameter yet. The point is
                // then dropped entirely: nothing is sent, mirrored or reported.
                if (!midiConfig->ApplyTakeover(kAudioTakeoverTable, cc, channel, assignment.takeover, current,
                                               scaled))
                    continue;
                value = current;
            }
        }

        // A point on either of these becomes a 1 followed by a 0 at the same offset, whatever
        // value the host sent. The 0 takes the normal path below, so the tables end at 0 as well.
        if (slot == 0 && ((mAllNotesOffId && target == *mAllNotesOffId) ||
                          (mAllSoundsOffId && target == *mAllSoundsOffId)))
        {
            AddParameterPacketOnOutputQueue(pd, target, offset, slot, handler, 1.0f);
            value = 0.0f;
            // The engine lets go of every key: so do the notes a change of
            // engine would hand over.
            mHeldNotes[0] = HeldNotes{};
        }
        // A parameter marked as not routed is sent from slot 0 only. The table is written under
        // the same condition, so it does not record a value that was held back here.
        if (!descriptor.mNoRouting || slot == 0 || descriptor.mTransmission == kNotTransmitted)
        {
            AddParameterPacketOnOutputQueue(pd, target, offset, slot, handler, value);
            MirrorParamValue(target, value, true);
        }
        // Comes after the mirroring, so the mapping computation finds the new source value in the
        // tables.
        if (withDependents)
            AddDependentChanges(*mapping, pd, target, offset, value, slot, handler, k, points, room,
                                descriptor);
        played = value;
    }
    // One report per queue, with the last value played: the controller needs the final position,
    // not each step within the block.
    if (played)
        ReportPlayedHostValue(target, slot, *played, fromMidi);
    return true;
}

void ProcessDataManager::ReportPlayedHostValue(uint32_t paramId, uint32_t slot, float value, bool learned)
{
    // A host may play its automation through the blocks alone and tell the
    // controller late or never: the knob follows what plays, as the engine's
    // own reports do, and a later edit of the controller's wins over it.
    const uint32_t queueSlot = std::min(slot, kQueueSlotCount - 1);
    // A full queue drops the report; the block that plays the next point
    // reports again.
    EngineReportStamp stamp = ReportStamp(queueSlot);
    // The two marks let the receiver tell this report from one that the engine produced itself.
    stamp.hostValue = true;
    stamp.learned = learned;
    (void)mQueues[queueSlot].mParamOutputQueue.Push({static_cast<int32_t>(paramId), 0, value, stamp});
}

// Finds the newest note with this parameter and exactly this value, then clears it and the older
// ones of the same parameter. With 0.2, 0.3 and 0.4 noted in that order, an echo of 0.3 clears the
// first two and keeps 0.4. A host that skips intermediate values thus leaves no old notes behind.
// Without a match nothing is cleared and the value counts as new automation.
bool ProcessDataManager::TakeLearnedEcho(uint32_t paramId, float value)
{
    const auto id = static_cast<int32_t>(paramId);
    uint32_t matched = 0;
    for (const LearnedEcho& echo : mLearnedEchoes)
    {
        if (echo.mParamId == id && echo.mValue == value)
            matched = std::max(matched, echo.mOrder);
    }
    if (matched == 0)
        return false;
    for (LearnedEcho& echo : mLearnedEchoes)
    {
        if (echo.mParamId == id && echo.mOrder <= matched)
            echo = LearnedEcho{};
    }
    return true;
}

// An id outside the slots or the table reads as 0, which a caller cannot tell from a stored 0.
float ProcessDataManager::ReadTableValue(uint32_t paramId) const
{
    const uint32_t slot = GetSlotOfParamId(paramId);
    if (slot >= kProcessorSlotCount)
        return 0.0f;
    const ValueTables& tables = mValueTables[slot];
    const std::vector<float>& values =
        IsInternalParamId(paramId) ? tables.mInternalValues : tables.mVstValues;
    const uint32_t index = GetTableIndex(GetInSlotIndex(paramId));
    return index < values.size() ? values[index] : 0.0f;
}

// Does not enlarge the table; an id outside it is refused with false. MirrorParamValue uses that
// result to stop.
bool ProcessDataManager::WriteTableValue(uint32_t paramId, float value)
{
    const uint32_t slot = GetSlotOfParamId(paramId);
    if (slot >= kProcessorSlotCount)
        return false;
    ValueTables& tables = mValueTables[slot];
    std::vector<float>& values = IsInternalParamId(paramId) ? tables.mInternalValues : tables.mVstValues;
    const uint32_t index = GetTableIndex(GetInSlotIndex(paramId));
    if (index >= values.size())
        return false;
    values[index] = value;
    return true;
}

// Holds pointers to the live tables, not copies, so later calls of WriteTableValue show through
// it.
ParamMappingMgr::ValueTable ProcessDataManager::MappingValueTable() const
{
    ParamMappingMgr::ValueTable table;
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
        table[slot] = {&mValueTables[slot].mVstValues, &mValueTables[slot].mInternalValues};
    return table;
}

// Leaves the computed pairs of id and value in mDependentScratch, which the next call overwrites.
// Before any snapshot is published the list is empty and the result still true, as a parameter
// without dependents is normal.
bool ProcessDataManager::ComputeDependents(ParamMappingMgr& mapping, uint32_t paramId, float value)
{
    mDependentScratch.clear();
    mBaseValueCopy.clear();
    const ParamMappingMgr::SnapshotReader snapshot(mapping);
    if (!snapshot)
        return true;
    snapshot->CopyBaseValues(mBaseValueCopy);
    if (!snapshot->ComputeMappedValues(paramId, value, MappingValueTable(), mDependentScratch,
                                       mBaseValueCopy))
    {
        // Too many dependents for the block's lists, or too deep a chain.
        BRENVIK_RT_LOG_AT("process", kLogError, "mapping of param ", paramId, " cut short");
        // A list that was cut short is thrown away whole, so that no partial set of dependents is
        // sent.
        mDependentScratch.clear();
        return false;
    }
    return true;
}

// Writes the value and, with followUp, carries it on to mapped parameters in the tables only; no
// engine change is made here. The three cases below exclude each other, and the first that fits
// ends the work. An id without a table entry, or a missing snapshot, ends it early.
void ProcessDataManager::MirrorParamValue(uint32_t paramId, float value, bool followUp)
{
    if (!WriteTableValue(paramId, value) || !followUp || mOwner == nullptr)
        return;
    ParamMappingMgr* mapping = mOwner->GetParamMappingMgr();
    if (mapping == nullptr)
        return;
    const uint32_t slot = GetSlotOfParamId(paramId);
    const ParamMappingMgr::SnapshotReader snapshot(*mapping);
    if (!snapshot)
        return;

    // Keeps an exception from a lookup or mapping from leaving the audio callback. Values written
    // up to that point remain.
    try
    {
        const ParamDescriptor& controllerDescriptor = mOwner->GetParamDescriptorById(paramId);
        uint32_t target = 0;
        if (controllerDescriptor.HasMappingRole(MappingRole::kMappable) &&
            controllerDescriptor.mMappingCount == 1 && controllerDescriptor.mMappedSlot == -1 &&
            snapshot->FirstTarget(paramId, target))
        {
            // With a single mapping the target takes the value unchanged and is followed in turn,
            // so a chain from A over B to C updates all three.
            MirrorParamValue(target, value, true);
            return;
        }
        const ParamDescriptor& slotDescriptor =
            ProcessDataManagerShared::FindDescriptor(mOwner->GetSlotInstrumentId(slot), paramId);
        if (slotDescriptor.HasMappingRole(MappingRole::kMappable) && slotDescriptor.mMappingCount == 1 &&
            snapshot->FirstTarget(paramId, target) && GetSlotOfParamId(target) < kProcessorSlotCount)
        {
            // Here the target gets the value plus the contributions of its mappings, held within 0
            // to 1: 0.7 plus a sum of 0.5 is stored as 1.0. The target is not followed any
            // further.
            const float sum = snapshot->SumContributions(target, MappingValueTable());
            WriteTableValue(target, std::clamp(value + sum, 0.0f, 1.0f));
            return;
        }
        if (slot == 0 && slotDescriptor.HasMappingRole(MappingRole::kMappable) &&
            slotDescriptor.mMappingCount >= kFollowUpMinMappingCount &&
            mOwner->GetSlotInstrumentId(0) == kInstrumentWithSlotMacros)
        {
            mFollowUpScratch.clear();
            mBaseValueCopy.clear();
            snapshot->CopyBaseValues(mBaseValueCopy);
            snapshot->ComputeMappedValues(paramId, value, MappingValueTable(), mFollowUpScratch,
                                          mBaseValueCopy);
            for (const auto& [id, mappedValue] : mFollowUpScratch)
            {
                const uint32_t targetSlot = GetSlotOfParamId(id);
                // Targets in slot 0 are left out, as this branch only brings the other slots'
                // tables up to date.
                if (targetSlot < 1 || targetSlot >= kProcessorSlotCount)
                    continue;
                const ParamDescriptor& target =
                    ProcessDataManagerShared::FindDescriptor(mOwner->GetSlotInstrumentId(targetSlot), id);
                // Targets with fewer than two mappings are not written by this branch.
                if (target.HasMappingRole(MappingRole::kMappable) && target.mMappingCount >= 2)
                    WriteTableValue(id, mappedValue);
            }
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_RT_LOG_AT("process", kLogError, "mapping of param ", paramId, " failed: ", error.what());
    }
}

// Reserves a block of entries on first use, with one run of length points for each dependent. With
// 3 points, 2 dependents and a start of 10, the runs are 10 to 12 and 13 to 15, and point 1 of the
// second dependent goes to 14. Room carries the layout from one point of the queue to the next, so
// it must be fresh for each queue.
void ProcessDataManager::AddDependentChanges(ParamMappingMgr& mapping, ProcessDataWithBuffers& pd,
                                             uint32_t paramId, int32_t offset, float value, uint32_t slot,
                                             PlugInHandler& handler, int32_t point, int32_t points,
                                             DependentRoom& room, const ParamDescriptor& descriptor)
{
    // Once the room was refused, the remaining points do not try again, which also limits the
    // error to one message per queue.
    if (room.refused)
        return;
    if (!ComputeDependents(mapping, paramId, value))
        return;
    // Only this slot's dependents that reach the engine or pass a link.
    uint32_t kept = 0;
    // Filters the list in place. The write position never passes the read position, so no entry is
    // overwritten before it was looked at.
    for (const auto& [id, dependentValue] : mDependentScratch)
    {
        if (GetSlotOfParamId(id) != slot)
            continue;
        const ParamDescriptor& dependent = FindSlotDescriptor(id, slot, handler);
        if (dependent.mTransmission == kNotTransmitted && dependent.mInvertedLink == -1)
            continue;
        mDependentScratch[kept++] = {id, dependentValue};
    }
    mDependentScratch.resize(kept);

    if (!room.reserved)
    {
        // Calculated in 64 bits so that a large product cannot wrap and pass the test against the
        // free room.
        const uint64_t needed = static_cast<uint64_t>(points) * kept;
        if (needed > FreeParams(pd))
        {
            room.refused = true;
            BRENVIK_RT_LOG_AT("process", kLogError,
                              "too many param messages in input, overflow, mappable param ", descriptor.mName,
                              " ignored");
            return;
        }
        room.reserved = true;
        room.start = pd.paramChangeCount;
        room.dependents = kept;
        // The count moves past the whole block at once. The source parameter's own packets for
        // later points are therefore appended behind it and do not disturb the runs.
        pd.paramChangeCount += static_cast<uint32_t>(needed);
    }

    // A later point may yield another number of dependents than the first one did. Only as many as
    // have a reserved run are written.
    const uint32_t dependents = std::min(kept, room.dependents);
    for (uint32_t d = 0; d < dependents; ++d)
    {
        uint32_t id = mDependentScratch[d].first;
        float dependentValue = mDependentScratch[d].second;
        const ParamDescriptor* dependent = &FindSlotDescriptor(id, slot, handler);
        if (dependent->mTransmission == kNotTransmitted)
        {
            // The engine does not know this parameter, so its linked counterpart is sent with the
            // inverted value: 0.3 becomes 0.7. The filter above made sure that the link exists.
            // Only one link is followed here, and the table entry written is that of the
            // counterpart.
            id = static_cast<uint32_t>(dependent->mInvertedLink);
            dependentValue = 1.0f - dependentValue;
            dependent = &FindSlotDescriptor(id, slot, handler);
        }
        WriteTableValue(id, dependentValue);
        Processor::ParamChange change;
        // If the handler cannot build a packet, the value goes out unconverted under the
        // descriptor's engine index, so the reserved place is still filled.
        if (!handler.CreateParameterPacket(*dependent, change, dependentValue))
            change = Processor::ParamChange{dependent->mEngineParamIndex, offset, dependentValue};
        change.sampleOffset = offset;
        // Entries of later points are written ahead too, so that a point
        // skipped afterwards repeats the last value instead of leaving a hole.
        const uint32_t run = room.start + d * static_cast<uint32_t>(points);
        for (int32_t k = point; k < points; ++k)
            pd.paramChanges[run + static_cast<uint32_t>(k)] = change;
    }
}

// A value has three possible ends: an entry in this block for a parameter of the same slot, the
// forwarding queue of another slot, or a report to the controller when the links lead to nothing
// that is sent. Nothing happens before setup.
void ProcessDataManager::AddParameterPacketOnOutputQueue(ProcessDataWithBuffers& pd, uint32_t paramId,
                                                         int32_t offset, uint32_t slot,
                                                         PlugInHandler& handler, float value)
{
    if (!IsSetUp())
        return;
    const ParamDescriptor* descriptor = &FindSlotDescriptor(paramId, slot, handler);
    uint32_t target = paramId;
    // Parameters that are not sent pass their value along their links.
    for (uint32_t hops = 0; descriptor->mTransmission == kNotTransmitted; ++hops)
    {
        // Each link inverts the value, so 0.3 arrives as 0.7 after one hop and as 0.3 after two.
        // The hop limit ends the loop even if links form a circle.
        if (descriptor->mInvertedLink == -1 || hops >= kMaxLinkHops)
        {
            // Without this mark the value is dropped silently, since no engine parameter stands at
            // the end of the chain.
            if (!descriptor->mReportsChainEnd)
                return;
            const uint32_t queueSlot = std::min(slot, kQueueSlotCount - 1);
            if (!mQueues[queueSlot].mParamOutputQueue.Push(
                    {static_cast<int32_t>(target), 0, value, ReportStamp(queueSlot)}))
                BRENVIK_RT_LOG_AT("parameters", kLogError,
                                  "No more space available in the parameter output queue");
            return;
        }
        target = static_cast<uint32_t>(descriptor->mInvertedLink);
        value = 1.0f - value;
        descriptor = &FindSlotDescriptor(target, slot, handler);
    }

    const uint32_t targetSlot = GetSlotOfParamId(target);
    if (targetSlot == slot)
    {
        Processor::ParamChange change;
        if (!handler.CreateParameterPacket(*descriptor, change, value))
        {
            BRENVIK_RT_LOG_AT("parameters", kLogError,
                              "Failed to CreateParameterPacket for param : ", descriptor->mName);
            return;
        }
        // The pre-processor copy is tried only after the main entry found room, so it cannot go
        // out alone.
        if (!AppendChange(pd, change.id, offset, change.value) ||
            (descriptor->mPreProcessorParamIndex &&
             !AppendChange(pd, static_cast<int32_t>(*descriptor->mPreProcessorParamIndex), offset,
                           change.value)))
            BRENVIK_RT_LOG_AT("process", kLogError, "too many param messages in input, overflow, param ",
                              descriptor->mName, " ignored");
        return;
    }
    // The plain normalised value is passed on, not a packet, because the other slot builds the
    // packet with its own handler in SetUpParams. The sample offset is kept.
    if (targetSlot < kQueueSlotCount)
        mQueues[targetSlot].mForwardedParamQueue.Push(
            ForwardedParamChange{static_cast<int32_t>(target), value, offset});
}

// Passes one message through the gate that guards a change of sound. Holding stores everything for
// later, Armed stores the first note on and switches to Holding, and Releasing lets only note offs
// through. The state belongs to the caller and may change here, which affects the events that
// follow in the same block.
void ProcessDataManager::RouteMidiEvent(const Processor::MidiEvent& event, ProcessDataWithBuffers& pd,
                                        uint32_t slot, int32_t& midiState, bool holdingAllowed)
{
    const uint32_t queueSlot = std::min(slot, kQueueSlotCount - 1);
    // Comes before the note tracking, so a stored note is counted once, when it is replayed. Its
    // offset is set to 0 because the original position belongs to a block that will be over by
    // then.
    if (holdingAllowed && midiState == kMidiGateHolding)
    {
        Processor::MidiEvent held = event;
        SetMidiEventOffset(held, 0);
        mQueues[queueSlot].mHeldBackMidiQueue.Push(held);
        return;
    }
    if (IsNoteMessage(event))
    {
        HeldNotes& held = mHeldNotes[queueSlot];
        const uint8_t note = event.data[1] & 0x7F;
        if (IsNoteOn(event))
        {
            // The count must equal the number of set bits, so a repeated note on is not counted
            // twice and a release without a note is ignored. The channel plays no part: pitch 60
            // on two channels shares one bit.
            if (!held.mNotes.test(note))
            {
                held.mNotes.set(note);
                ++held.mCount;
            }
        }
        else if (held.mNotes.test(note))
        {
            held.mNotes.reset(note);
            --held.mCount;
        }
    }
    else if (!FilterMidiMessage(event))
        return;

    // Slots other than 0 that hold instrument 0 take no MIDI under transition policy 0. The held
    // notes were already updated above.
    if (slot != 0 && mOwner != nullptr && mOwner->GetSlotInstrumentId(slot) == 0 &&
        mOwner->GetTransitionPolicy() == 0)
        return;

    // An armed gate stops only note ons, so releases and controllers still reach the sound that is
    // playing.
    const bool blockedByRelease = midiState == kMidiGateReleasing && !IsNoteOffEvent(event);
    const bool blockedByArm = midiState == kMidiGateArmed && IsNoteOn(event);
    if (!blockedByRelease && !blockedByArm && pd.midiEventCount < ProcessDataWithBuffers::kMidiCapacity)
        pd.midiEvents[pd.midiEventCount++] = event;

    // This note on was kept out of the block just above and becomes the first stored event. From
    // here on the gate is holding, so what follows is queued behind it in order.
    if (holdingAllowed && midiState == kMidiGateArmed && IsNoteOn(event))
    {
        Processor::MidiEvent held = event;
        SetMidiEventOffset(held, 0);
        mQueues[queueSlot].mHeldBackMidiQueue.Push(held);
        midiState = kMidiGateHolding;
    }
}

// Takes stored events first, then those from the UI, then the host's, which keeps older events
// ahead of newer ones. The channel selection applies to host events only.
void ProcessDataManager::SetUpMidi(Vst::ProcessData& vstData, ProcessDataWithBuffers& pd, uint32_t slot,
                                   PlugInHandler& /*handler*/, int32_t& midiState)
{
    const uint32_t queueSlot = std::min(slot, kQueueSlotCount - 1);
    SlotQueues& queues = mQueues[queueSlot];
    Processor::MidiEvent event;
    // Replayed events that the gate holds again go back to the queue's end,
    // so each is looked at once per block.
    size_t heldCount = queues.mHeldBackMidiQueue.Size();
    while (midiState != kMidiGateHolding && heldCount-- > 0 && queues.mHeldBackMidiQueue.Pop(event))
        RouteMidiEvent(event, pd, slot, midiState, true);
    OnMidiInput();
    // UI events can stay in their own queue while the gate holds. Host events are gone after this
    // call, so the loop below continues and RouteMidiEvent stores them.
    while (midiState != kMidiGateHolding && queues.mUiMidiQueue.Pop(event))
        RouteMidiEvent(event, pd, slot, midiState, true);

    Vst::IEventList* events = vstData.inputEvents;
    if (events == nullptr)
        return;
    const int32_t count = events->getEventCount();
    // Based on the entries that the stored and UI events already occupy. If the host sends more
    // than fits, its earliest events are taken and the rest ignored.
    const int32_t free = std::max(0, static_cast<int32_t>(ProcessDataWithBuffers::kMidiCapacity) -
                                         static_cast<int32_t>(pd.midiEventCount));
    int32_t taken = count;
    if (count > free)
    {
        BRENVIK_RT_LOG_AT("process", kLogError,
                          "too many midi messages in input, overflow, some message are ignored");
        taken = free;
    }
    const int32_t selected = SelectedMidiChannel();
    for (int32_t i = 0; i < taken; ++i)
    {
        Vst::Event hostEvent{};
        if (events->getEvent(i, hostEvent) != kResultOk)
        {
            BRENVIK_RT_LOG_AT("process", kLogError, "error when reading event");
            continue;
        }
        int32_t channel = 0;
        // Runs before the channel filter, so the resolver also sees events that are discarded
        // afterwards.
        mHostNoteIds[queueSlot].Resolve(hostEvent);
        if (!EngineEventOf(hostEvent, event, channel))
            continue;
        BRENVIK_RT_LOG("midi", kLogInfo, "Note on channel ", channel, " - selected channel = ", selected);
        // The host counts channels from 0 while the selection counts from 1, with 0 standing for
        // all channels. Selection 3 therefore lets host channel 2 through.
        if (selected == 0 || selected == channel + 1)
            RouteMidiEvent(event, pd, slot, midiState, true);
    }
}

int32_t ProcessDataManager::SelectedMidiChannel() const
{
    if (!mMidiChannelParam || mOwner == nullptr)
        return 0;
    // The normalised value is spread over 0 to 16 and truncated, so 0.5 selects channel 8 and 1.0
    // channel 16. Values below 0 count as 0.
    return static_cast<int32_t>(std::max(0.0f, mOwner->GetParamFloatValue(*mMidiChannelParam)) * 16.0f);
}

// Keeps a block's host events for later without touching pd or the gate. It resolves, converts and
// filters them as SetUpMidi does, but leaves held notes alone, because RouteMidiEvent tracks them
// when the events are replayed.
void ProcessDataManager::HoldHostEvents(Vst::IEventList& events, uint32_t slot)
{
    const uint32_t queueSlot = std::min(slot, kQueueSlotCount - 1);
    SlotQueues& queues = mQueues[queueSlot];
    const int32_t selected = SelectedMidiChannel();
    const int32_t count = events.getEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Vst::Event hostEvent{};
        Processor::MidiEvent event;
        int32_t channel = 0;
        if (events.getEvent(i, hostEvent) != kResultOk)
            continue;
        mHostNoteIds[queueSlot].Resolve(hostEvent);
        if (!EngineEventOf(hostEvent, event, channel) || (selected != 0 && selected != channel + 1))
            continue;
        // The events are replayed in another block, so they all move to its start and keep only
        // their order.
        SetMidiEventOffset(event, 0);
        // A full queue loses the event, and the loop goes on with the next one.
        if (!queues.mHeldBackMidiQueue.Push(event))
            BRENVIK_RT_LOG_AT("midi", kLogError, "no room to keep a MIDI event for the next block");
    }
}

} // namespace Brenvik::WrapperLib
