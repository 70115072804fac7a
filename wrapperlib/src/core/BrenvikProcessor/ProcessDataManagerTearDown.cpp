/*
 * Ends an audio block: what the engine produced is handed to the message thread's queues, to the
 * host and to the MIDI output thread. Engine ids are turned into the slot's parameter ids first,
 * and payloads are copied into memory that travels with the message. Editor data the engine has
 * finished with goes back through a release queue. Notes are gathered into one table per block, so
 * that a note is reported once, with its last state. The work runs on the audio thread, so full
 * queues lead to a log entry or a dropped item and not to waiting.
 */
#include <algorithm>
#include <cstring>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/BrenvikProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManagerShared.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using namespace Steinberg;

// Serves both as the control number of the event sent to the host and as the key that finds the
// instrument's aftertouch parameter.
constexpr int32_t kPolyPressureController = 131;
// Any channel, in the instrument's MIDI controller table.
constexpr uint32_t kAnyChannel = 17;
// VST 3 numbers channel pressure and pitch bend above the 128 MIDI controllers. The values don't
// fit a signed byte, hence the unsigned casts where they are used.
constexpr int16_t kChannelPressureController = 128;
constexpr int16_t kPitchBendController = 129;

// Drops the channel from a status byte: 0x92 becomes 0x90. System messages such as 0xF8 become
// 0xF0, which matches none of the kinds handled here.
uint8_t Kind(const Processor::MidiEvent& event)
{
    return event.data[0] & 0xF0;
}

int16_t Channel(const Processor::MidiEvent& event)
{
    return static_cast<int16_t>(event.data[0] & 0x0F);
}

// Gives null both without an owner and for an owner without MIDI output, so callers need a single
// test.
OutputMidiManager* OutputOf(IProcessDataOwner* owner)
{
    return owner != nullptr ? owner->GetOutputMidiManager() : nullptr;
}

} // namespace

// Gives false, with the block record left as it was, for a slot out of range or an instrument
// without descriptors. Without withOutputs, the engine's packets, changes and feedback are
// discarded, but editor data still goes back and MIDI still reaches the host.
bool ProcessDataManager::TearDownBrenvikProcessData(ProcessDataWithBuffers& pd, Vst::ProcessData& vstData,
                                                    uint32_t slot, PlugInHandler& handler, bool withOutputs)
{
    // Tells the drain that resting scopes may have something to show.
    mBlocksSinceDrain.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kQueueSlotCount)
    {
        BRENVIK_RT_LOG_AT("process", kLogError, "Wrong slot id in TearDownBrenvikProcessData: ", slot);
        return false;
    }
    const int32_t instrument = handler.GetInstrumentIndex();
    if (ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument)) == nullptr)
    {
        // The table's own texts: nothing is allocated on the audio thread.
        const bool listed = instrument >= 0 && instrument < JuceBrenvikLib::kInstrumentCount;
        // An instrument number outside the table uses entry 0 for the log, so the table isn't read
        // out of bounds.
        const JuceBrenvikLib::InstrumentEntry& entry =
            JuceBrenvikLib::kInstrumentTable[listed ? static_cast<size_t>(instrument) : 0];
        BRENVIK_RT_LOG_AT("process", kLogError,
                          "Wrong InstrumentId in TearDownBrenvikProcessData: ", entry.name, entry.suffix);
        return false;
    }

    if (withOutputs)
        PushEngineOutputs(pd, slot, handler);
    // Cleared only after the outputs were pushed, and cleared also when they weren't wanted, so
    // that the next block doesn't send them again.
    pd.DataOut().count = 0;
    pd.outParamChangeCount = 0;

    // Editor data goes back to the message thread, which frees it. The set-up
    // takes no more editor data than the release queue has room for.
    SlotQueues& queues = mQueues[slot];
    DataPacketList& dataIn = pd.DataIn();
    for (uint32_t i = 0; i < dataIn.count; ++i)
    {
        // Ownership of the payload passes to the message thread with this push. The cast takes
        // away the const the engine saw, as the receiver has to free the memory.
        const Processor::OutputPacket& packet = dataIn.items[i];
        if (!queues.mReleaseQueue.Push(
                DataMessage{packet.id, packet.size, static_cast<uint8_t*>(const_cast<void*>(packet.data))}))
            BRENVIK_RT_LOG_AT("process", kLogError, "release queue full, payload kept by the engine record");
    }
    dataIn.count = 0;

    if (withOutputs)
        CopyFeedback(pd, slot);
    if (vstData.outputEvents != nullptr && IsMidiOutEnabled())
        SendMidiToHost(pd, vstData);
    // Slot 0 reports its notes even when the engine's outputs aren't wanted; other slots report
    // only along with their outputs.
    if (withOutputs || slot == 0)
        ReportNotes(pd, slot, handler);

    // Comes last, so that one wake-up covers the feedback and the notes queued above. Without
    // pending output the thread is left asleep.
    OutputMidiManager* output = OutputOf(mOwner);
    if (output != nullptr && output->HasPendingOutput())
        output->WakeSendThread();
    return true;
}

// Handles data packets first and parameter changes second. An engine id unknown to the instrument
// is logged and skipped, and the rest of the list goes on.
void ProcessDataManager::PushEngineOutputs(ProcessDataWithBuffers& pd, uint32_t slot, PlugInHandler& handler)
{
    const int32_t instrument = handler.GetInstrumentIndex();
    SlotQueues& queues = mQueues[slot];
    RingArena& arena = *mArenas[slot];

    const DataPacketList& dataOut = pd.DataOut();
    uint32_t packets = dataOut.items != nullptr ? dataOut.count : 0;
    if (packets > decltype(queues.mMessageOutputQueue)::kCapacity)
    {
        BRENVIK_RT_LOG_AT("process", kLogError, "overflow too many output messages");
        packets = decltype(queues.mMessageOutputQueue)::kCapacity;
    }
    for (uint32_t i = 0; i < packets; ++i)
    {
        const Processor::OutputPacket& packet = dataOut.items[i];
        uint32_t paramId = kInvalidParamId;
        if (!ParameterDescriptors::GetParamIdFromEngineIndex(static_cast<uint32_t>(instrument), slot,
                                                             packet.id, paramId))
        {
            BRENVIK_RT_LOG_AT("parameters", kLogError,
                              "Audio Engine parameter not found on processor (ProcessorParamId =", packet.id,
                              ")");
            continue;
        }
        // Room is checked before memory is taken, so a message that doesn't fit costs neither
        // arena space nor a heap block.
        if (queues.mMessageOutputQueue.Size() >= decltype(queues.mMessageOutputQueue)::kCapacity)
            continue;
        Processor::OutputPacket message;
        message.id = static_cast<int32_t>(paramId);
        message.size = packet.size;
        // The arena is the normal place. A packet larger than it can give, or an arena that is
        // full, leaves the payload null and leads to the choice below.
        void* payload = packet.size <= RingArena::kMaxAllocation ? arena.Allocate(packet.size) : nullptr;
        if (payload != nullptr)
        {
            // The flag travels with the message, so that the receiver knows which of the two kinds
            // of memory to give back.
            DataPacketArenaFlag(message) = 1;
        }
        else
        {
            // Messages that may be lost are dropped here to spare the audio thread a heap
            // allocation; the others must arrive and pay for it.
            if (ProcessDataManagerShared::FindDescriptor(instrument, paramId).mCanLoseMessageFromProcessor)
                continue;
            payload = AllocateHeapPayload(packet.size);
            DataPacketArenaFlag(message) = 0;
        }
        // The standard library requires valid pointers for memcpy even when the size is 0, so
        // empty packets skip the copy.
        if (packet.size != 0 && packet.data != nullptr)
            std::memcpy(payload, packet.data, packet.size);
        message.data = payload;
        queues.mMessageOutputQueue.Push(message);
    }

    // While the slot is marked as overflowed, no parameter changes are queued. The data packets
    // above have a queue of their own and were still sent.
    if (HasOutputOverflow(slot))
        return;
    OutputMidiManager* output = OutputOf(mOwner);
    // The engine's count is capped at the size of the array, so a larger count can't lead the loop
    // past its end.
    const uint32_t changes = std::min(pd.outParamChangeCount, ProcessDataWithBuffers::kParamOutCapacity);
    for (uint32_t i = 0; i < changes; ++i)
    {
        const Processor::ParamChange& change = pd.outParamChanges[i];
        uint32_t paramId = kInvalidParamId;
        if (!ParameterDescriptors::GetParamIdFromEngineIndex(static_cast<uint32_t>(instrument), slot,
                                                             change.id, paramId))
        {
            BRENVIK_RT_LOG_AT("parameters", kLogError,
                              "Audio Engine parameter not found on processor (ProcessorParamId =", change.id,
                              ")");
            continue;
        }
        const ParamDescriptor& descriptor = ProcessDataManagerShared::FindDescriptor(instrument, paramId);
        // Stays 0 when no count is known: for an engine whose parameters are all continuous, or
        // for an id missing from the map. The scaling below then gets 0.
        int32_t valueCount = 0;
        const auto engineId = static_cast<uint32_t>(change.id);
        if (descriptor.mTransmission == kToPreProcessor)
            valueCount = handler.GetPreProcessorValueCount(engineId);
        else if (!handler.AllContinuous())
        {
            const PlugInHandler::ParamInfoMap& infos = handler.GetParamInfos(descriptor.mTransmission);
            const auto found = infos.find(engineId);
            valueCount = found != infos.end() ? found->second.flags : 0;
        }
        const float value = ScaleIProcessorValueToParam(descriptor, valueCount, change.value);
        if (!queues.mParamOutputQueue.Push(
                {static_cast<int32_t>(paramId), change.sampleOffset, value, ReportStamp(slot)}))
        {
            BRENVIK_RT_LOG_AT("parameters", kLogError,
                              "No more space available in the parameter output queue");
            // The first change that doesn't fit marks the slot and ends the loop, so the rest of
            // this block's changes are dropped, and later blocks stop at the check above for as
            // long as the mark stands.
            SetOutputOverflow(slot);
            return;
        }
        // A full MIDI output queue is only logged, unlike the full parameter queue: the loop goes
        // on, since the editor's report has already been queued.
        if (descriptor.mControllerFeedback && output != nullptr &&
            !output->AddParameterPacketOnAudioMidiOutputQueue(paramId, change.sampleOffset, value, 0))
            BRENVIK_RT_LOG_AT("parameters", kLogError,
                              "No more space available in the parameter outputqueue");
    }
}

// Copies the engine's auxiliary streams into the slot's rings, stream by stream, and the main
// output into the histories. With fewer rings than streams nothing is written, the histories
// included.
void ProcessDataManager::CopyFeedback(const ProcessDataWithBuffers& pd, uint32_t slot)
{
    std::vector<std::shared_ptr<FeedbackRing>>& rings = mFeedbackRings[slot];
    if (rings.size() < pd.auxOutputCount)
    {
        BRENVIK_RT_LOG_AT("param", kLogError, "Too many feedback streams in the engine");
        return;
    }
    for (uint32_t stream = 0; stream < pd.auxOutputCount; ++stream)
    {
        FeedbackRing* ring = rings[stream].get();
        if (ring == nullptr || pd.auxOutputs == nullptr || pd.auxOutputs[stream] == nullptr)
            continue;
        // A ring whose storage is being replaced for a new rate drops the block.
        ring->Write(pd.auxOutputs[stream], nullptr, pd.frameCount);
    }
    // The histories take a left and a right channel; a mono output passes null for the right one.
    if (pd.outputs != nullptr && pd.outputCount > 0 && pd.outputs[0] != nullptr)
        for (const std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>& history : mOutputHistories[slot])
            history->Write(pd.outputs[0], pd.outputCount > 1 ? pd.outputs[1] : nullptr, pd.frameCount);
}

// Translates the engine's raw MIDI bytes into host events and keeps their offsets within the
// block. The caller has made sure that the host supplied an event list.
void ProcessDataManager::SendMidiToHost(const ProcessDataWithBuffers& pd, Vst::ProcessData& vstData)
{
    OnMidiOutput();
    const uint32_t count =
        pd.midiOut != nullptr ? std::min(pd.midiOutCount, ProcessDataWithBuffers::kMidiCapacity) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Processor::MidiEvent& midi = pd.midiOut[i];
        Vst::Event event{};
        event.busIndex = 0;
        event.sampleOffset = GetMidiEventOffset(midi);
        const float velocity = static_cast<float>(midi.data[2]) / 127.0f;
        switch (Kind(midi))
        {
        case 0x90:
        case 0x80:
            // By the MIDI standard a note-on of velocity 0 ends the note: the bytes 0x92, 60, 0
            // are sent as a note-off for pitch 60 on channel 2, counted from 0.
            if (Kind(midi) == 0x90 && midi.data[2] > 0)
            {
                event.type = Vst::Event::kNoteOnEvent;
                event.noteOn.channel = Channel(midi);
                event.noteOn.pitch = midi.data[1];
                event.noteOn.velocity = velocity;
                // -1 is the VST 3 value for a note without an id; the note is then matched by
                // channel and pitch.
                event.noteOn.noteId = -1;
            }
            else
            {
                event.type = Vst::Event::kNoteOffEvent;
                event.noteOff.channel = Channel(midi);
                event.noteOff.pitch = midi.data[1];
                event.noteOff.velocity = velocity;
                event.noteOff.noteId = -1;
            }
            break;
        // Poly pressure needs two values: the first is the note and the second the pressure.
        case 0xA0:
            event.type = Vst::Event::kLegacyMIDICCOutEvent;
            event.midiCCOut.controlNumber = kPolyPressureController;
            event.midiCCOut.channel = static_cast<int8>(Channel(midi));
            event.midiCCOut.value = static_cast<int8>(midi.data[1]);
            event.midiCCOut.value2 = static_cast<int8>(midi.data[2]);
            break;
        case 0xB0:
            event.type = Vst::Event::kLegacyMIDICCOutEvent;
            event.midiCCOut.controlNumber = midi.data[1];
            event.midiCCOut.channel = static_cast<int8>(Channel(midi));
            event.midiCCOut.value = static_cast<int8>(midi.data[2]);
            break;
        // Channel pressure has a single data byte, which sits where other messages carry a
        // controller or note number.
        case 0xD0:
            event.type = Vst::Event::kLegacyMIDICCOutEvent;
            event.midiCCOut.controlNumber = static_cast<uint8>(kChannelPressureController);
            event.midiCCOut.channel = static_cast<int8>(Channel(midi));
            event.midiCCOut.value = static_cast<int8>(midi.data[1]);
            break;
        // The 14-bit bend stays split into its lower and upper seven bits. The centre, 8192,
        // arrives as 0 and 64.
        case 0xE0:
            event.type = Vst::Event::kLegacyMIDICCOutEvent;
            event.midiCCOut.controlNumber = static_cast<uint8>(kPitchBendController);
            event.midiCCOut.channel = static_cast<int8>(Channel(midi));
            event.midiCCOut.value = static_cast<int8>(midi.data[1]);
            event.midiCCOut.value2 = static_cast<int8>(midi.data[2]);
            break;
        // Other kinds, such as program changes, go on to the next message, so no half-filled event
        // reaches the host.
        default:
            continue;
        }
        vstData.outputEvents->addEvent(event);
    }
}

void ProcessDataManager::ReportNotes(const ProcessDataWithBuffers& pd, uint32_t slot,
                                     const PlugInHandler& handler)
{
    // Both bases are needed: the slot's own for its notes, and slot 0's because other slots mirror
    // their notes there. Past this check they can be read without a further test.
    if (!mNoteParamBase[0] || !mNoteParamBase[slot])
        return;
    for (NoteState& state : mNoteStates)
        state = NoteState{};
    OutputMidiManager* output = OutputOf(mOwner);
    // The engine's output is gathered before its input. When a note occurs in both, the input's
    // last event overwrites the output's and is the one reported.
    if (pd.midiOut != nullptr)
        CollectNoteStates(pd.midiOut, std::min(pd.midiOutCount, ProcessDataWithBuffers::kMidiCapacity), slot,
                          handler, output);
    if (pd.midiEvents != nullptr)
        CollectNoteStates(pd.midiEvents, std::min(pd.midiEventCount, ProcessDataWithBuffers::kMidiCapacity),
                          slot, handler, output);

    auto& queue = mQueues[slot].mParamOutputQueue;
    for (uint32_t note = 0; note < kNoteCount; ++note)
    {
        const NoteState& state = mNoteStates[note];
        // -1 marks a note that had no event in this block, so an idle keyboard reports nothing.
        if (state.mParamId == -1)
            continue;
        if (!queue.Push({state.mParamId, 0, state.mValue}))
            BRENVIK_RT_LOG_AT("parameters", kLogError,
                              "No more space available in the parameter output queue");
        // Note 60 of slot 2 is thus reported twice: under slot 2's base + 60 and under slot 0's
        // base + 60.
        if (slot != 0 && !queue.Push({static_cast<int32_t>(*mNoteParamBase[0] + note), 0, state.mValue}))
            BRENVIK_RT_LOG_AT("parameters", kLogError,
                              "No more space available in the parameter output queue");
    }
}

void ProcessDataManager::CollectNoteStates(const Processor::MidiEvent* events, uint32_t count, uint32_t slot,
                                           const PlugInHandler& handler, OutputMidiManager* output)
{
    if (mAftertouchLookedUp[slot] == 0)
    {
        // Set before the search, so that an instrument without such a parameter isn't searched
        // again in each block.
        mAftertouchLookedUp[slot] = 1;
        const std::optional<uint32_t> index = ParameterDescriptors::FindMidiControllerParam(
            static_cast<uint32_t>(handler.GetInstrumentIndex()), kPolyPressureController, kAnyChannel);
        if (index)
            mAftertouchParam[slot] = MakeParamId(slot, *index);
    }
    const bool outputOn = output != nullptr && output->IsEnabled();
    for (uint32_t i = 0; i < count; ++i)
    {
        const Processor::MidiEvent& event = events[i];
        // The mask keeps the index at 127 or below even if the engine sets the top bit of the
        // byte.
        const uint8_t note = event.data[1] & 0x7F;
        const float v = static_cast<float>(event.data[2]) / 127.0f;
        const uint8_t kind = Kind(event);
        if (kind == 0x80 || kind == 0x90)
        {
            NoteState& state = mNoteStates[note];
            state.mParamId = static_cast<int32_t>(*mNoteParamBase[slot] + note);
            // The value is the velocity while the note is on and 0 once it is off. A note-off's
            // release velocity is ignored: 0x80, 60, 64 gives 0.
            state.mValue = kind == 0x90 && event.data[2] > 0 ? v : 0.0f;
            state.mChannel = Channel(event);
            if (!outputOn)
                continue;
            // Controllers get each event as it comes, while the table keeps only the last one per
            // note for the report.
            if (!output->AddParameterPacketOnAudioMidiOutputQueue(static_cast<uint32_t>(state.mParamId), 0,
                                                                  state.mValue, state.mChannel))
                BRENVIK_RT_LOG_AT("parameters", kLogError,
                                  "No more space available in the parameter outputqueue");
            if (output->GetProtocolMode() == 1)
                output->SendNoteToController(note, static_cast<int32_t>(state.mValue * 127.0f),
                                             state.mValue > 0.0f, slot, state.mChannel);
        }
        else if (kind == 0xA0 && outputOn && mAftertouchParam[slot])
        {
            // The note number takes the last argument, where note events pass their channel.
            // Pressure goes only to the MIDI output and leaves the note table alone.
            if (!output->AddParameterPacketOnAudioMidiOutputQueue(*mAftertouchParam[slot], 0, v, note))
                BRENVIK_RT_LOG_AT("parameters", kLogError,
                                  "No more space available in the parameter outputqueue");
        }
    }
}

} // namespace Brenvik::WrapperLib
