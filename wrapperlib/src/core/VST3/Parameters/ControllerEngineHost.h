#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/EngineReportStamp.h"
#include "wrapperlib/src/core/BrenvikProcessor/IEngineHostController.h"
#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/IEnginePush.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::JuceBrenvikLib
{
class AudioHistoryBuffer;
}

namespace Brenvik::WrapperLib
{

class HostState;
class IEngineHostTargets;
class IEngineParts;
class IParameterSets;
class IValueEntry;
class SlotParameters;

// The controller as the engine host reaches it: the process data manager's
// drain tick, the slot mixer's transport latch and the engine's reports.
// It reads and sets the controller's parameters and tells whether values
// the engine reports are newer than the controller's own changes.
class ControllerEngineHost final : public IEngineHostController, public IEnginePush
{
public:
    // What the engine host asks of the controller beyond its parameter model:
    // the slot records, the engine host's parts, the switch's and MIDI
    // learn's answers, the host state and the entry of the values the engine
    // reports.
    struct Links
    {
        IParameterSets& mSets;
        IEngineParts& mEngine;
        IEngineHostTargets& mTargets;
        const HostState& mHostState;
        IValueEntry& mEntry;
    };
    ControllerEngineHost(SlotParameters& parameters, Links links)
        : mParameters(parameters), mLinks(std::move(links))
    {
    }
    ControllerEngineHost(const ControllerEngineHost&) = delete;
    ControllerEngineHost& operator=(const ControllerEngineHost&) = delete;

    bool IsAudioProcessingRunning() override;
    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override;
    int32_t GetSlotInstrumentId(uint32_t slot) const override;
    float GetParamFloatValue(uint32_t id) override;
    bool GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data) override;
    std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) override;
    std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) override;
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override;
    void ResendCachedParamValues() override;
    bool IsEngineReportCurrent(uint32_t id, const EngineReportStamp& stamp) override;
    void NoteHostValuePlayed(uint32_t id, float value, bool learned) override;
    void NoteReportsTaken(uint32_t slot, const EngineReportStamp& settled) override;
    // The drain's tick carries the audio thread's note flag to "MidiEvent",
    // learns the controller the host heard live while learning and keeps
    // the oscilloscope's parameters current.
    bool ApplyAudioThreadFlags() override;
    bool IsTransportLatched() override { return mTransportLatched.load(std::memory_order_acquire) != 0; }
    void SetTransportLatched(bool latched) override
    {
        mTransportLatched.store(latched ? 1 : 0, std::memory_order_release);
    }
    void ResetControllerValueTable() override;

    // IEnginePush.
    void PushToSlotEngine(uint32_t slot, uint32_t id, const ParamValue& value) override;
    void PushParamDataToProcessor(uint32_t id, const ParamValue& value) override;
    // The changes made in consequence of the engine side's own reports are
    // not noted: they follow what that side played.
    void NoteSlotChange(uint32_t slot, uint32_t id) override;
    void NoteLearnedEcho(uint32_t id, float value) override;
    // Whether values read with the stamp came after every change of the
    // slot had reached the engine.
    bool IsReadBackCurrent(uint32_t slot, const EngineReportStamp& stamp) const;
    // Message thread: "Output Scope Stream" names slot 0's output history of
    // the scope (a handle, never an address) and "Output Scope Notes" lists the
    // frequencies of the notes slot 0 plays, when the product has them. True
    // when one changed.
    bool PublishOutputScope();
    // Message thread: each parameter of the instrument that declares a
    // "stream" number is given slot's history buffer of that number (as a
    // handle) when the slot has it. Throws CException when two parameters
    // declare the same number; a parameter the slot lacks is logged and ends
    // the binding.
    void SendEngineStreamsToController(uint32_t instrument, uint32_t slot);
    // Message thread: the stream parameters the slot has name no stream.
    void ClearEngineStreams(uint32_t instrument, uint32_t slot);
    // Audio thread: the block had a note event.
    void NoteMidiEvent() { mMidiEventPending.store(1, std::memory_order_release); }
    // Sets "MidiEvent" when the audio thread saw a note since the last call.
    // Message thread. Whether there was one.
    bool ApplyPendingMidiEvent();
    bool IsMidiEventPending() const { return mMidiEventPending.load(std::memory_order_acquire) != 0; }

private:
    ControllerSlot& Slot(size_t slot) const;
    // Whether what was read with the stamp came after the change had reached
    // the engine.
    bool CameAfter(const EngineReportStamp& stamp, const ControllerSlot::ChangeStamp& change) const;

    SlotParameters& mParameters;
    Links mLinks;
    std::atomic<uint8_t> mTransportLatched{0};
    std::atomic<uint8_t> mMidiEventPending{0};
    // Reports of the engine side being applied (message thread).
    uint32_t mFollowingReports = 0;
    // Per output reader of the process data manager.
    std::array<uint64_t, 1> mOutputStreamHandles{};
    // Per slot and stream number, the handle given to the history buffer,
    // so that binding the same buffer again names it the same way.
    struct StreamHandle
    {
        std::weak_ptr<JuceBrenvikLib::AudioHistoryBuffer> buffer;
        uint64_t handle = 0;
    };
    std::array<std::vector<StreamHandle>, InternalParamIds::kSlotCount> mStreamHandles;
};

} // namespace Brenvik::WrapperLib
