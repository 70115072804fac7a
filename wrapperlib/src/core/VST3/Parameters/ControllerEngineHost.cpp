#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/VST3/Parameters/ControllerEngineHost.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineHostTargets.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineParts.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterSets.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamValue.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

ControllerSlot& ControllerEngineHost::Slot(size_t slot) const
{
    return mLinks.mSets.GetSlots(/*live=*/false)[slot];
}

void ControllerEngineHost::PushParamDataToProcessor(uint32_t id, const ParamValue& value)
{
    // A float travels as its 4 bytes, data as its bytes wherever they live.
    const void* bytes = value.GetData();
    const uint64_t count = value.GetDataSize();
    ProcessDataManager* dataManager = mLinks.mEngine.GetProcessDataManager();
    const bool ready = mLinks.mEngine.GetPlugInsManager() != nullptr && dataManager != nullptr;
    if (ready && dataManager->PushParamDataToProcessorFromUIThread(id, bytes, count))
        return;
    BRENVIK_LOG("parameters", kLogError, "Processor: could not process internal paramdata (id:", id,
                ", name:", mLinks.mTargets.GetParamName(id),
                ready ? ")" : ") PluginManager or ProcessDataMgr not initialized");
}

namespace
{

// Sets id's data to bytes unless it holds them already.
bool WriteIfChanged(SlotParameters& parameters, uint32_t id, const void* bytes, uint64_t size)
{
    const void* current = nullptr;
    uint64_t currentSize = 0;
    if (parameters.FindParamData(id, current, currentSize) && current != nullptr && currentSize == size &&
        std::memcmp(current, bytes, size) == 0)
        return false;
    ParamValue value;
    value.SetData(bytes, size);
    return parameters.SetParamValueFromSource(ParamSource::kEngine, id, value);
}

constexpr int32_t kMidiEventIndex = 68;

} // namespace

bool ControllerEngineHost::PublishOutputScope()
{
    static_assert(ProcessDataManager::kOutputReaderCount ==
                  std::tuple_size_v<decltype(mOutputStreamHandles)>);
    ProcessDataManager* const processData = mLinks.mEngine.GetProcessDataManager();
    if (processData == nullptr || Slot(0).mInstrumentId == 0)
        return false;
    const auto instrument = static_cast<uint32_t>(Slot(0).mInstrumentId);
    bool changed = false;
    // Each output view reads a ring of its own. "Output Spectrum Stream" is
    // still declared, but no view reads it: it stays without a stream, and
    // the audio thread writes no ring for it.
    const std::pair<const char*, ProcessDataManager::OutputReader> views[] = {
        {"Output Scope Stream", ProcessDataManager::kScopeReader}};
    for (const auto& [name, reader] : views)
    {
        const std::optional<uint32_t> stream = ParameterDescriptors::FindParamIdByName(instrument, name);
        if (!stream)
            continue;
        uint64_t& handle = mOutputStreamHandles[reader];
        if (handle == 0)
            handle = JuceBrenvikLib::AudioHistoryStreams::Publish(processData->GetOutputHistory(0, reader));
        if (mParameters.GetParamDescriptorById(*stream).mDefaultValue.GetDataSize() >= sizeof(handle))
            changed = WriteIfChanged(mParameters, *stream, &handle, sizeof(handle)) || changed;
    }

    const std::optional<uint32_t> notes =
        ParameterDescriptors::FindParamIdByName(instrument, "Output Scope Notes");
    const std::optional<uint32_t> base = processData->GetNoteParamBase(0);
    if (!notes || !base)
        return changed;
    const uint64_t room =
        mParameters.GetParamDescriptorById(*notes).mDefaultValue.GetDataSize() / sizeof(float);
    if (room == 0)
        return changed;
    // Equal temperament from A4 at 440 Hz, lowest notes first; unused
    // entries 0.
    std::vector<float> frequencies(room, 0.0f);
    uint64_t count = 0;
    for (uint32_t note = 0; note < ProcessDataManager::kNoteCount && count < room; ++note)
        if (mParameters.GetParamFloatValue(*base + note) > 0.0f)
            frequencies[count++] = 440.0f * std::exp2((static_cast<float>(note) - 69.0f) / 12.0f);
    return WriteIfChanged(mParameters, *notes, frequencies.data(), room * sizeof(float)) || changed;
}

bool ControllerEngineHost::ApplyAudioThreadFlags()
{
    const bool noted = ApplyPendingMidiEvent();
    const bool learned = mLinks.mTargets.LearnLiveController();
    return PublishOutputScope() || noted || learned;
}

void ControllerEngineHost::SendEngineStreamsToController(uint32_t instrument, uint32_t slot)
{
    const ParameterDescriptors* const tables = ParameterDescriptors::FindDescriptors(instrument);
    if (tables == nullptr || slot >= InternalParamIds::kSlotCount)
        return;
    ProcessDataManager* const processData = mLinks.mEngine.GetProcessDataManager();
    const SlotData slotData = mParameters.GetSlotData(slot);
    std::set<int32_t> seen;
    for (const uint32_t index : tables->GetStreamParams())
    {
        const int32_t stream = tables->GetDescriptor(index).mStreamIndex;
        if (!seen.insert(stream).second)
            BRENVIK_THROW("Multiple streams define the same id for their \"stream\" attribute.");
        const uint32_t id = MakeParamId(slot, index);
        if (SlotParameters::FindParamEntry(id, slotData) == nullptr)
        {
            BRENVIK_LOG("parameters", kLogError, "Can't send engine value to controller: param ",
                        index & ~kInternalParamFlag, " doesn't exist in slot ", slot);
            return;
        }
        if (processData == nullptr || stream < 0)
            continue;
        const std::vector<std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>>& buffers =
            processData->GetFeedbackRings(slot);
        if (static_cast<size_t>(stream) >= buffers.size() || buffers[stream] == nullptr)
            continue;
        std::vector<StreamHandle>& handles = mStreamHandles[slot];
        if (handles.size() <= static_cast<size_t>(stream))
            handles.resize(static_cast<size_t>(stream) + 1);
        StreamHandle& known = handles[stream];
        if (known.buffer.lock() != buffers[stream])
            known = {buffers[stream], JuceBrenvikLib::AudioHistoryStreams::Publish(buffers[stream])};
        ParamValue value;
        value.SetData(&known.handle, sizeof(known.handle));
        SetParamValueFromSource(ParamSource::kEngine, id, value);
    }
}

void ControllerEngineHost::ClearEngineStreams(uint32_t instrument, uint32_t slot)
{
    const ParameterDescriptors* const tables = ParameterDescriptors::FindDescriptors(instrument);
    if (tables == nullptr || slot >= InternalParamIds::kSlotCount)
        return;
    const SlotData slotData = mParameters.GetSlotData(slot);
    // Handle 0 names no stream; a value of another size would be refused.
    const uint64_t none = 0;
    for (const uint32_t index : tables->GetStreamParams())
    {
        // The parameter the binding set, host-visible or internal.
        const uint32_t id = MakeParamId(slot, index);
        if (SlotParameters::FindParamEntry(id, slotData) == nullptr)
            continue;
        ParamValue value;
        value.SetData(&none, sizeof(none));
        SetParamValueFromSource(ParamSource::kEngine, id, value);
    }
    mStreamHandles[slot].clear();
}

bool ControllerEngineHost::ApplyPendingMidiEvent()
{
    if (mMidiEventPending.exchange(0, std::memory_order_acq_rel) == 0)
        return false;
    if (const std::optional<uint32_t> id = mParameters.GetInternalParamId(kMidiEventIndex, 0))
        SetParamValueFromSource(ParamSource::kMidiLearned, *id, ParamValue(1.0f));
    return true;
}

bool ControllerEngineHost::IsAudioProcessingRunning()
{
    return mLinks.mTargets.IsProcessingStarted();
}

void ControllerEngineHost::ResendCachedParamValues()
{
    PlugInsManager* const manager = mLinks.mEngine.GetPlugInsManager();
    if (mLinks.mHostState.IsPresetLoading() || manager == nullptr)
        return;
    const std::vector<SlotReadBackLists>& slots = manager->SwapReadBackBuffers();
    const auto resend = [this](const ReadBackItem& item)
    {
        if (item.size == 0)
            return; // never read from the engine
        if (item.isData)
        {
            ParamValue value;
            value.SetData(item.data.data(), std::min<uint64_t>(item.size, item.data.size()));
            SetParamValueFromSource(ParamSource::kEngine, item.paramId, value);
            return;
        }
        const float value = ScaleIProcessorValueToParam(mParameters.GetParamDescriptorById(item.paramId),
                                                        item.valueCount, item.value);
        if (mParameters.GetParamFloatValue(item.paramId) != value)
            SetParamValueFromSource(ParamSource::kEngine, item.paramId, ParamValue(value));
    };
    const size_t count = std::min<size_t>(slots.size(), InternalParamIds::kSlotCount);
    for (size_t slot = 0; slot < count; ++slot)
    {
        if (Slot(slot).mInstrumentId == 0)
            continue;
        // Kept values read before the engine took what was changed since
        // are older than the controller's, and what it sent is what plays.
        if (IsReadBackCurrent(static_cast<uint32_t>(slot), slots[slot].stamp))
            for (const ReadBackItem& item : slots[slot].always)
                resend(item);
        if (mParameters.WantsOnRequestReadBack(static_cast<uint32_t>(slot)))
            for (const ReadBackItem& item : slots[slot].onRequest)
                resend(item);
    }
}

void ControllerEngineHost::PushToSlotEngine(uint32_t slot, uint32_t id, const ParamValue& value)
{
    if (PlugInsManager* const manager = mLinks.mEngine.GetPlugInsManager())
    {
        if (slot >= manager->GetSlotCount())
            return;
        const SlotEngine& engine = manager->ActiveSlot(slot);
        if (engine.IsEmpty() || engine.needsBinding)
            return;
    }
    PushParamDataToProcessor(id, value);
}

void ControllerEngineHost::NoteLearnedEcho(uint32_t id, float value)
{
    if (ProcessDataManager* const processData = mLinks.mEngine.GetProcessDataManager())
        processData->NoteLearnedEcho(id, value);
}

void ControllerEngineHost::NoteSlotChange(uint32_t slot, uint32_t id)
{
    if (slot >= InternalParamIds::kSlotCount || mFollowingReports > 0)
        return;
    ControllerSlot& changed = Slot(slot);
    if (const PlugInsMixer* const mixer = mLinks.mEngine.GetPlugInsMixer())
        changed.mLastChange.block = mixer->BlocksBegun();
    if (const ProcessDataManager* const processData = mLinks.mEngine.GetProcessDataManager())
        changed.mLastChange.sent = processData->ChangesSent(slot);
    changed.mValueChanges[id] = changed.mLastChange;
}

bool ControllerEngineHost::CameAfter(const EngineReportStamp& stamp,
                                     const ControllerSlot::ChangeStamp& change) const
{
    // A change made while block n ran reaches the engine in block n + 1,
    // once the engine took every change sent up to it. The counts wrap.
    return static_cast<int32_t>(stamp.block - change.block) > 0 &&
           (mLinks.mEngine.GetProcessDataManager() == nullptr ||
            static_cast<int32_t>(stamp.changesTaken - change.sent) >= 0);
}

bool ControllerEngineHost::IsReadBackCurrent(uint32_t slot, const EngineReportStamp& stamp) const
{
    if (slot < InternalParamIds::kSlotCount)
        return CameAfter(stamp, Slot(slot).mLastChange);
    const ProcessDataManager* const processData = mLinks.mEngine.GetProcessDataManager();
    return processData == nullptr || stamp.changesTaken == processData->ChangesSent(slot);
}

bool ControllerEngineHost::IsEngineReportCurrent(uint32_t id, const EngineReportStamp& stamp)
{
    // A knob in the player's hand is newer than anything a block played.
    if (mParameters.IsUnderGesture(id))
        return false;
    // The controller sets a learned controller's values itself when the host
    // writes the controllers to it.
    if (stamp.learned && mLinks.mTargets.HostWritesControllers())
        return false;
    const uint32_t slot = GetSlotOfParamId(id);
    // A host value played before a change of the controller's may undo a
    // later host write: a sustain pedal the host let go of came back on,
    // and the arpeggiator's hold with it. What the host plays of one value
    // is its own, whatever the controller changed of the others meanwhile:
    // a knob dragged beside another the host automates leaves that one live.
    if (stamp.hostValue && slot < InternalParamIds::kSlotCount)
    {
        const std::unordered_map<uint32_t, ControllerSlot::ChangeStamp>& changes = Slot(slot).mValueChanges;
        const auto changed = changes.find(id);
        return changed == changes.end() || CameAfter(stamp, changed->second);
    }
    const ParamDescriptor& descriptor = mParameters.GetParamDescriptorById(id);
    if (!stamp.hostValue && !descriptor.HasStorageFlag(kSavedInState | kSavedInPreset | kSavedInPreferences))
        return true; // a readout, never older than the controller's
    return IsReadBackCurrent(slot, stamp);
}

void ControllerEngineHost::NoteHostValuePlayed(uint32_t id, float value, bool learned)
{
    mLinks.mTargets.NoteHostValuePlayed(id, value, learned);
}

void ControllerEngineHost::NoteReportsTaken(uint32_t slot, const EngineReportStamp& settled)
{
    // The changes that every report still to come follows are forgotten:
    // the records stay few, and none outlives the counts' wrap.
    if (slot < InternalParamIds::kSlotCount)
        std::erase_if(Slot(slot).mValueChanges,
                      [&](const auto& change) { return CameAfter(settled, change.second); });
}

void ControllerEngineHost::ResetControllerValueTable()
{
    // Audio thread, when the transport starts: controllers pick up afresh.
    // A fixed-size fill, no allocation.
    mLinks.mTargets.ResetControllerTakeover();
}

const ParamDescriptor& ControllerEngineHost::GetParamDescriptorById(uint32_t id)
{
    return mParameters.GetParamDescriptorById(id);
}

int32_t ControllerEngineHost::GetSlotInstrumentId(uint32_t slot) const
{
    return mParameters.GetSlotInstrumentId(slot);
}

float ControllerEngineHost::GetParamFloatValue(uint32_t id)
{
    return mParameters.GetParamFloatValue(id);
}

bool ControllerEngineHost::GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data)
{
    return mParameters.GetInternalParamRaw(id, size, data);
}

std::optional<uint32_t> ControllerEngineHost::GetInternalParamId(int32_t index, int32_t slot)
{
    return mParameters.GetInternalParamId(index, slot);
}

std::optional<uint32_t> ControllerEngineHost::GetReservedInternalParamId(int32_t index, int32_t slot)
{
    return mParameters.GetReservedInternalParamId(index, slot);
}

bool ControllerEngineHost::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    if (source != ParamSource::kEngine)
        return mLinks.mEntry.SetParamValueFromSource(source, id, value);
    // What the controller changes in consequence (a macro set again, its
    // targets, a listener's follow-up) follows the value the engine side
    // played: it is no newer than that side's later reports.
    struct Following
    {
        explicit Following(uint32_t& depth) : mDepth(++depth) {}
        ~Following() { --mDepth; }
        Following(const Following&) = delete;
        Following& operator=(const Following&) = delete;
        uint32_t& mDepth;
    } following(mFollowingReports);
    return mLinks.mEntry.SetParamValueFromSource(source, id, value);
}

} // namespace Brenvik::WrapperLib
