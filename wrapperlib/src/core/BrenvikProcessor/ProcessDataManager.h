#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "processorsdk/ProcessorRecords.h"
#include "wrapperlib/src/core/BrenvikProcessor/EngineReportStamp.h"
#include "wrapperlib/src/core/BrenvikProcessor/HostNoteIds.h"
#include "wrapperlib/src/core/BrenvikProcessor/QuietBackoff.h"
#include "wrapperlib/src/core/BrenvikProcessor/RingArena.h"
#include "wrapperlib/src/core/BrenvikProcessor/SpscRing.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Midi/MidiRPN.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Steinberg::Vst
{
struct ProcessData;
class IParameterChanges;
class IEventList;
class IParamValueQueue;
} // namespace Steinberg::Vst

namespace Brenvik::WrapperLib
{

// A note-off, or a note-on of velocity 0, which means the same.
inline bool IsNoteOffEvent(const Processor::MidiEvent& event)
{
    const uint8_t kind = event.data[0] & 0xF0;
    return kind == 0x80 || (kind == 0x90 && event.data[2] == 0);
}

class IEngineHostController;
class IProcessDataOwner;
class OutputMidiManager;
struct ParamDescriptor;
class PlugInHandler;
class PlugInsMixer;
class ProcessDataWithBuffers;

// Where the threads that touch the engine meet: the host's audio thread (and
// the slot workers standing in for it), the message thread and any thread
// on which the editor changes a parameter. Per slot index it owns a block of
// single-producer single-consumer queues, a ring arena for payloads going
// from the audio side to the message thread, the audio side's mirror of the
// slot's parameter values, and the held-note and MIDI routing state.
// Every queue and arena is allocated at construction; pushing and popping
// take no lock and allocate nothing.
class ProcessDataManager : public juce::Timer
{
public:
    // Queues exist for slot indexes 0 to 3; processor slots are 0 to 2.
    static constexpr uint32_t kQueueSlotCount = 4;
    static constexpr uint32_t kProcessorSlotCount = 3;
    static constexpr uint32_t kNoteCount = 128;
    static constexpr size_t kScratchCapacity = 100;
    static constexpr int kDrainPeriodMs = 20;
    // With no block and nothing to drain for half a second, the drain slows
    // down to this, and speeds up at the first tick that finds either.
    static constexpr int kIdleDrainPeriodMs = 250;
    static constexpr int kQuietDrainTicks = 25;
    // A host that has stopped processing leaves the audio side nothing to
    // hand over: after two seconds without a block the drain looks once a
    // second, until the first block is back.
    static constexpr int kStoppedHostDrainPeriodMs = 1000;
    static constexpr int kStoppedHostDrainTicks = 8;

    // A parameter's data travelling with a heap copy of its bytes; whoever
    // pops it frees the payload with FreeHeapPayload.
    struct DataMessage
    {
        int32_t mProcessorParamId = -1;
        uint64_t mSize = 0;
        uint8_t* mPayload = nullptr;
    };

    // A value the audio side reports to the controller, with when.
    struct ReportedChange : Processor::ParamChange
    {
        ReportedChange() = default;
        ReportedChange(int32_t paramId, int32_t offset, float changed, EngineReportStamp when = {})
            : Processor::ParamChange{paramId, offset, changed}, stamp(when)
        {
        }
        EngineReportStamp stamp;
    };

    // A value set on the editor side, for the audio thread.
    struct UiParamChange
    {
        int32_t mInstrumentId = 0;
        int32_t mParamId = -1;
        float mValue = 0.0f;
    };

    // A value one slot's audio work hands to another slot's.
    struct ForwardedParamChange
    {
        int32_t mParamId = -1;
        float mValue = 0.0f;
        int32_t mSampleOffset = 0;
    };

    // The queues of one slot index. Directions: the message input, parameter
    // input and UI MIDI queues go from the editor to the audio thread; the
    // forwarded queue from one slot's audio work to another's; the held-back
    // MIDI queue from the audio thread to itself across blocks; the message
    // output, parameter output and release queues from the audio thread to
    // the message thread.
    struct SlotQueues
    {
        SpscRing<DataMessage, 4096> mMessageInputQueue;
        SpscRing<UiParamChange, 16384> mParamInputQueue;
        SpscRing<ForwardedParamChange, 1792> mForwardedParamQueue;
        SpscRing<Processor::MidiEvent, 1024> mUiMidiQueue;
        SpscRing<Processor::MidiEvent, 1024> mHeldBackMidiQueue;
        // Identifiers are plug-in parameter ids; the packet's arena flag
        // tells that the payload lies in the slot's arena.
        SpscRing<Processor::OutputPacket, 512> mMessageOutputQueue;
        SpscRing<ReportedChange, 4096> mParamOutputQueue;
        SpscRing<DataMessage, 4096> mReleaseQueue;
    };

    // Samples of one feedback stream for the editor's stream views.
    using FeedbackRing = JuceBrenvikLib::AudioHistoryBuffer;

    // The audio side's copy of a slot's parameter values.
    struct ValueTables
    {
        std::vector<float> mVstValues;
        std::vector<float> mInternalValues;
    };

    // The note and aftertouch state reported after each block.
    struct NoteState
    {
        int32_t mParamId = -1;
        float mValue = 0.0f;
        int32_t mChannel = 0;
    };

    struct HeldNotes
    {
        std::bitset<kNoteCount> mNotes;
        uint32_t mCount = 0;
    };

    ProcessDataManager();
    ~ProcessDataManager() override;
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    // Message thread, once after construction: keeps the controller and the
    // mixer and looks the helper parameters of slot 0 up. A null controller
    // does nothing.
    void SetUp(IEngineHostController* controller, PlugInsMixer* mixer);
    // Message thread, after a slot's engine was bound: the slot's value
    // tables and helper ids follow its instrument; for slot 0, a controller
    // the MIDI output tells of notes in its second mode gets all notes off.
    void OnSlotEngineChanged(uint32_t slot);
    // Frees every payload still queued for the slot and empties its queues
    // (with all, the MIDI queues too). The caller holds the slot's locks, so
    // that no audio work runs on the slot meanwhile. Throws
    // std::logic_error "forgot to free" when an arena payload is not the
    // arena's oldest.
    void FlushSlot(uint32_t slot, bool all);

    SlotQueues& GetQueues(uint32_t slot) { return mQueues[slot]; }
    // Any thread: something waits to reach an engine (values, data, MIDI
    // from the editor or held back from an earlier block), or the values of
    // a slot are held for a change of its sound, or host changes wait for it.
    bool HasPendingInput() const;
    RingArena& GetArena(uint32_t slot) { return *mArenas[slot]; }

    // Heap payloads of data messages and of packets outside the arena.
    static uint8_t* AllocateHeapPayload(uint64_t size);
    static void FreeHeapPayload(const void* payload);

    // Audio thread, after a full parameter output queue: the slot's tear-down
    // stops converting output changes until the timer has drained the slot.
    void SetOutputOverflow(uint32_t slot) { mOutputOverflow[slot].exchange(1, std::memory_order_acq_rel); }
    bool HasOutputOverflow(uint32_t slot) const
    {
        return mOutputOverflow[slot].load(std::memory_order_acquire) != 0;
    }
    void ClearOutputOverflow(uint32_t slot) { mOutputOverflow[slot].exchange(0, std::memory_order_acq_rel); }

    // Changes the message thread sent to the slot's engine, and how many of
    // them the engine had taken at the last block that emptied the slot's
    // input queues: an engine value read back while the two differ may be
    // older than what the controller sent since.
    uint32_t ChangesSent(uint32_t slot) const { return mChangesSent[slot].load(std::memory_order_acquire); }
    uint32_t ChangesTaken(uint32_t slot) const { return mChangesTaken[slot].load(std::memory_order_acquire); }
    // Audio thread: the stamp of what the slot reports in this block.
    EngineReportStamp ReportStamp(uint32_t slot) const;
    // While held, the values the message thread sends the slot's engine
    // stay in its input queues, so that a whole new sound reaches the
    // engine in one block. The message thread holds them and, once it has
    // sent them all, asks for their release; the audio thread lets them go
    // when it is ready for them, unless they were held again meanwhile.
    void HoldSlotValues(uint32_t slot) { SetValuesGate(slot, kValuesHeld); }
    void RequestSlotValuesRelease(uint32_t slot) { SetValuesGate(slot, kValuesReleasable); }
    void OpenSlotValues(uint32_t slot) { SetValuesGate(slot, kValuesFlowing); }
    bool IsSlotValuesReleaseRequested(uint32_t slot) const { return ValuesGate(slot) == kValuesReleasable; }
    // Audio thread: true when it let them go.
    bool ReleaseSlotValues(uint32_t slot)
    {
        uint8_t releasable = kValuesReleasable;
        return slot < kQueueSlotCount && mValuesGate[slot].compare_exchange_strong(releasable, kValuesFlowing,
                                                                                   std::memory_order_acq_rel);
    }
    bool AreSlotValuesHeld(uint32_t slot) const { return ValuesGate(slot) != kValuesFlowing; }

    // One ring per feedback stream of the slot's processor; every ring is
    // set back to rate 0 (one value).
    void ResizeFeedbackRings(uint32_t slot, size_t count);
    // Message thread, from the processing set-up: every ring follows rate,
    // and so do the rings fitted later.
    void SetFeedbackRingsRate(float rate);
    // Message thread, once an engine is bound to the slot (its audio work
    // held off): one empty ring per feedback stream, at the last rate set.
    void FitFeedbackRings(uint32_t slot, size_t count);
    std::vector<std::shared_ptr<FeedbackRing>>& GetFeedbackRings(uint32_t slot)
    {
        return mFeedbackRings[slot];
    }
    // The slot's output as one channel (the mean of the first two), for the
    // editor's oscilloscope, in a ring per reader (each ring has one); they
    // follow the rate as the feedback rings do.
    enum OutputReader : uint32_t
    {
        kScopeReader = 0,
        kOutputReaderCount,
    };
    const std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>&
    GetOutputHistory(uint32_t slot, uint32_t reader = kScopeReader) const
    {
        return mOutputHistories.at(slot).at(reader);
    }

    // The MIDI gate of a slot, kept by the mixer across blocks.
    static constexpr int32_t kMidiGateArmed = 1;
    static constexpr int32_t kMidiGateHolding = 2;
    static constexpr int32_t kMidiGateReleasing = 4;

    // Audio thread, per slot and host block, before the slot's handler runs:
    // channel pointers, then (with params) the queued and host parameter
    // changes. False when a parameter could not be resolved.
    bool SetUpBrenvikProcessData(Steinberg::Vst::ProcessData& vstData, ProcessDataWithBuffers& pd,
                                 uint32_t slot, PlugInHandler& handler, bool withParams);
    void SetUpAudio(Steinberg::Vst::ProcessData& vstData, ProcessDataWithBuffers& pd, PlugInHandler& handler);
    bool SetUpParams(Steinberg::Vst::IParameterChanges* changes, ProcessDataWithBuffers& pd, uint32_t slot,
                     PlugInHandler& handler);
    // Routes one plug-in parameter value: into pd's changes for this slot,
    // onto another slot's forwarded queue, along not-sent link chains.
    void AddParameterPacketOnOutputQueue(ProcessDataWithBuffers& pd, uint32_t paramId, int32_t offset,
                                         uint32_t slot, PlugInHandler& handler, float value);
    // Held-back, editor and host MIDI into pd's midiIn through the gate.
    void SetUpMidi(Steinberg::Vst::ProcessData& vstData, ProcessDataWithBuffers& pd, uint32_t slot,
                   PlugInHandler& handler, int32_t& midiState);
    // Audio thread, for a call that renders no block: the host's MIDI
    // waits in the held-back queue and plays at the start of the slot's
    // next block.
    void HoldHostEvents(Steinberg::Vst::IEventList& events, uint32_t slot);

    // Audio thread, after the slot's handler ran: engine outputs to the
    // output queues, editor data to release, feedback, MIDI and notes out.
    // False when the slot or its instrument is wrong.
    bool TearDownBrenvikProcessData(ProcessDataWithBuffers& pd, Steinberg::Vst::ProcessData& vstData,
                                    uint32_t slot, PlugInHandler& handler, bool withOutputs);

    // Hooks around MIDI; the filter keeps a non-note message when true.
    virtual void OnMidiInput() {}
    virtual void OnMidiOutput() {}
    virtual bool FilterMidiMessage(const Processor::MidiEvent& /*event*/) { return true; }

    // The owner's services the per-block work needs (mapping, MIDI learn,
    // MIDI output, descriptors). Message thread, once: counts as the set-up,
    // and takes the helper ids of every slot from the owner.
    void SetOwner(IProcessDataOwner* owner);
    IProcessDataOwner* GetOwner() const { return mOwner; }

    // Editor side, message thread: a value for the engine outside the host's
    // automation, queued for the slot's next block while audio is processed,
    // else handed to the slot's engine at once. False when refused (logged).
    bool PushParamDataToProcessorFromUIThread(uint32_t paramId, const void* data, uint64_t size);
    // Message thread, before the controller tells the host a value a learned
    // controller set: the audio side applied every move of that controller
    // already, so the host's echo of this value is dropped rather than
    // undoing the moves that came since. False when the queue is full.
    bool NoteLearnedEcho(uint32_t paramId, float value);
    // Message thread, every 20 ms: engine outputs of slots 0 to 2 to the
    // controller, payloads released, overflow flags cleared.
    void timerCallback() override;
    // Message thread: every value change the audio side reported, to the
    // controller now, whatever the timer's pace (what the host's automation
    // played is ahead of the controller until then).
    void TakeAllReportedChanges();
    // The controller's services for the timer, the editor push and the mixer.
    // Set on the thread that initialises the controller while the timer may
    // already tick on the message thread.
    void SetEngineHost(IEngineHostController* host) { mEngineHost.store(host, std::memory_order_release); }
    IEngineHostController* GetEngineHost() const { return mEngineHost.load(std::memory_order_acquire); }

    bool IsSetUp() const { return mSetUpDone.load(std::memory_order_acquire) != 0; }
    IEngineHostController* GetController() const { return mController; }
    PlugInsMixer* GetMixer() const { return mMixer; }
    // Called by a mixer that goes: the timer, which runs on the message
    // thread while the controller may end on the host's, never reaches it
    // again, and a tick using it is waited for.
    void DetachMixer(const PlugInsMixer* mixer);
    ValueTables& GetValueTables(uint32_t slot) { return mValueTables[slot]; }
    std::optional<uint32_t> GetAllSoundsOffId() const { return mAllSoundsOffId; }
    std::optional<uint32_t> GetAllNotesOffId() const { return mAllNotesOffId; }
    // The parameter a channel mode controller that ends the sound drives
    // (All Sound Off, All Notes Off); none for any other controller.
    std::optional<uint32_t> SoundEndingParam(int32_t controller) const
    {
        if (controller == kAllNotesOffController)
            return mAllNotesOffId;
        if (controller == kAllSoundOffController)
            return mAllSoundsOffId;
        return std::nullopt;
    }
    std::optional<uint32_t> GetNoteParamBase(uint32_t slot) const { return mNoteParamBase[slot]; }
    std::optional<uint32_t> GetMidiChannelParam() const { return mMidiChannelParam; }
    bool IsMidiOutEnabled() const { return mMidiOutEnabled != 0; }
    void SetMidiOutEnabled(bool enabled) { mMidiOutEnabled = enabled ? 1 : 0; }
    std::array<NoteState, kNoteCount>& GetNoteStates() { return mNoteStates; }
    HeldNotes& GetHeldNotes(uint32_t slot) { return mHeldNotes[slot]; }
    HostNoteIds& GetHostNoteIds(uint32_t slot) { return mHostNoteIds[slot]; }
    std::vector<std::pair<uint32_t, float>>& GetDependentScratch() { return mDependentScratch; }
    std::vector<std::pair<uint32_t, float>>& GetFollowUpScratch() { return mFollowUpScratch; }

private:
    // Not-sent parameters pass values along at most this many links.
    static constexpr uint32_t kMaxLinkHops = 64;

    // Where the changes of one parameter's dependents go in pd's list.
    struct DependentRoom
    {
        bool reserved = false;
        bool refused = false;
        uint32_t start = 0;
        uint32_t dependents = 0;
    };

    const ParamDescriptor& FindSlotDescriptor(uint32_t paramId, uint32_t slot, const PlugInHandler& handler);
    bool AppendUiChange(ProcessDataWithBuffers& pd, const ParamDescriptor& descriptor, PlugInHandler& handler,
                        float value, int32_t offset);
    bool CountSent(uint32_t slot);
    bool SetUpHostParam(Steinberg::Vst::IParamValueQueue& queue, ProcessDataWithBuffers& pd, uint32_t slot,
                        PlugInHandler& handler);
    // Audio thread: the value a host change played ends the block on, for
    // the controller; learned: the change was a learned controller's, which
    // a host may hand the audio side alone.
    void ReportPlayedHostValue(uint32_t paramId, uint32_t slot, float value, bool learned);
    // Audio thread, slot 0: the RPN and NRPN controllers of a block, decoded
    // in the order they arrived (the host hands each controller its own
    // queue); a completed message sets the parameter its assignment names.
    // The points that completed a message are taken out of the controllers'
    // own queues. False when a change could not be set up.
    bool SetUpHostParams(Steinberg::Vst::IParameterChanges& changes, ProcessDataWithBuffers& pd,
                         uint32_t slot, PlugInHandler& handler);
    // Audio thread: the host's changes from first on, made while the slot's
    // values are held, wait after them (at the start of the block that
    // takes them), so that a host edit made after a change of the sound is
    // not undone by it; then those that waited join pd.
    void DeferHostChanges(ProcessDataWithBuffers& pd, uint32_t queueSlot, uint32_t first);
    void ReplayDeferredHostChanges(ProcessDataWithBuffers& pd, uint32_t queueSlot);
    std::optional<int32_t> RpnControllerOf(uint32_t paramId, uint32_t slot, const PlugInHandler& handler,
                                           int32_t& channel) const;
    // Audio thread, slot 0: whether value is the host's echo of a learned
    // move; an echo found drops the notes of the parameter up to it (a host
    // may pass on only the last of several).
    bool TakeLearnedEcho(uint32_t paramId, float value);
    float ReadTableValue(uint32_t paramId) const;
    bool WriteTableValue(uint32_t paramId, float value);
    ParamMappingMgr::ValueTable MappingValueTable() const;
    bool ComputeDependents(ParamMappingMgr& mapping, uint32_t paramId, float value);
    void MirrorParamValue(uint32_t paramId, float value, bool followUp);
    void AddDependentChanges(ParamMappingMgr& mapping, ProcessDataWithBuffers& pd, uint32_t paramId,
                             int32_t offset, float value, uint32_t slot, PlugInHandler& handler,
                             int32_t point, int32_t points, DependentRoom& room,
                             const ParamDescriptor& descriptor);
    void RouteMidiEvent(const Processor::MidiEvent& event, ProcessDataWithBuffers& pd, uint32_t slot,
                        int32_t& midiState, bool holdingAllowed);
    // The MIDI channel the instrument listens to, 1 to 16; 0 for all.
    int32_t SelectedMidiChannel() const;
    // Message thread: at most limit of the slot's reported value changes to
    // the controller; whether any but the load report came.
    bool TakeReportedChanges(uint32_t slot, IEngineHostController& host, size_t limit, uint32_t loadParam);
    void PushEngineOutputs(ProcessDataWithBuffers& pd, uint32_t slot, PlugInHandler& handler);
    void CopyFeedback(const ProcessDataWithBuffers& pd, uint32_t slot);
    void SendMidiToHost(const ProcessDataWithBuffers& pd, Steinberg::Vst::ProcessData& vstData);
    void ReportNotes(const ProcessDataWithBuffers& pd, uint32_t slot, const PlugInHandler& handler);
    void CollectNoteStates(const Processor::MidiEvent* events, uint32_t count, uint32_t slot,
                           const PlugInHandler& handler, OutputMidiManager* output);

    std::atomic<uint8_t> mSetUpDone{0};
    IEngineHostController* mController = nullptr;
    PlugInsMixer* mMixer = nullptr;
    // Held by the timer while it uses the mixer, and by its detaching.
    std::mutex mMixerMutex;
    IProcessDataOwner* mOwner = nullptr;
    // The mapping work's caches, emptied when the mappings change.
    ParamMappingMgr::BaseValueList mBaseValueCopy;
    // Per slot, the parameter of polyphonic pressure, looked up once.
    std::array<std::optional<uint32_t>, kQueueSlotCount> mAftertouchParam;
    std::array<uint8_t, kQueueSlotCount> mAftertouchLookedUp{};
    std::atomic<IEngineHostController*> mEngineHost{nullptr};
    std::unique_ptr<SlotQueues[]> mQueues;
    std::array<std::unique_ptr<RingArena>, kQueueSlotCount> mArenas;
    std::array<std::atomic<uint8_t>, kQueueSlotCount> mOutputOverflow{};
    std::array<std::atomic<uint32_t>, kQueueSlotCount> mChangesSent{};
    std::array<std::atomic<uint32_t>, kQueueSlotCount> mChangesTaken{};
    static constexpr uint8_t kValuesFlowing = 0;
    static constexpr uint8_t kValuesHeld = 1;
    static constexpr uint8_t kValuesReleasable = 2;
    void SetValuesGate(uint32_t slot, uint8_t gate)
    {
        if (slot < kQueueSlotCount)
            mValuesGate[slot].store(gate, std::memory_order_release);
    }
    uint8_t ValuesGate(uint32_t slot) const
    {
        return slot < kQueueSlotCount ? mValuesGate[slot].load(std::memory_order_acquire) : kValuesFlowing;
    }
    std::array<std::atomic<uint8_t>, kQueueSlotCount> mValuesGate{};
    static constexpr size_t kDeferredHostChangeCapacity = 4096;
    std::array<std::vector<Processor::ParamChange>, kQueueSlotCount> mDeferredHostChanges;
    // Learned moves told to the host: queued by the message thread, kept by
    // the audio thread in order of arrival (the oldest overwritten).
    struct LearnedEcho
    {
        int32_t mParamId = -1;
        float mValue = 0.0f;
        uint32_t mOrder = 0;
    };
    static constexpr size_t kLearnedEchoCount = 64;
    SpscRing<LearnedEcho, 256> mLearnedEchoQueue;
    std::array<LearnedEcho, kLearnedEchoCount> mLearnedEchoes{};
    uint32_t mLearnedEchoOrder = 0;
    // The audio thread's own decoder: messages complete in host order here,
    // whatever order the host later tells the controller of them.
    MidiRPN mAudioRpn{false};
    // Blocks the audio side tore down since the last drain.
    std::atomic<uint32_t> mBlocksSinceDrain{0};
    QuietBackoff mDrainBackoff{kDrainPeriodMs, kIdleDrainPeriodMs, kQuietDrainTicks};
    // Message thread: ticks in a row at the resting pace, up to kStoppedHostDrainTicks.
    int mTicksWithoutBlocks = 0;
    // The mapping work's dependent parameters and value-table follow-ups.
    std::vector<std::pair<uint32_t, float>> mDependentScratch;
    std::vector<std::pair<uint32_t, float>> mFollowUpScratch;
    std::array<ValueTables, kProcessorSlotCount> mValueTables;
    std::optional<uint32_t> mAllSoundsOffId;
    std::optional<uint32_t> mAllNotesOffId;
    std::array<std::optional<uint32_t>, kQueueSlotCount> mNoteParamBase;
    std::optional<uint32_t> mMidiChannelParam;
    uint8_t mMidiOutEnabled = 1;
    std::array<NoteState, kNoteCount> mNoteStates;
    std::array<HeldNotes, kQueueSlotCount> mHeldNotes;
    // Each slot reads the host's events on its own.
    std::array<HostNoteIds, kQueueSlotCount> mHostNoteIds;
    std::array<std::vector<std::shared_ptr<FeedbackRing>>, kQueueSlotCount> mFeedbackRings;
    std::array<std::array<std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>, kOutputReaderCount>,
               kQueueSlotCount>
        mOutputHistories;
    float mFeedbackRate = 0.0f;
};

} // namespace Brenvik::WrapperLib
