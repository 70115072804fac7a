#pragma once

#include <cstdint>
#include <optional>

#include "wrapperlib/src/core/BrenvikProcessor/EngineReportStamp.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class ParamValue;
struct ParamDescriptor;

// The controller as the engine host's message-thread timer, the editor's
// push towards the engine and the slot mixer reach it. The controller
// implements it; the engine host never holds the controller itself.
class IEngineHostController
{
public:
    virtual ~IEngineHostController() = default;

    // Message thread.
    // Whether the host is processing audio: values then wait in the slot
    // queues for the next block, otherwise they go to the engine at once.
    virtual bool IsAudioProcessingRunning() = 0;
    // Never fails: an unknown id gives a descriptor without name.
    virtual const ParamDescriptor& GetParamDescriptorById(uint32_t id) = 0;
    virtual int32_t GetSlotInstrumentId(uint32_t slot) const = 0;
    // What the process data manager mirrors of a slot when its engine
    // changes: the values, and the ids of the helper tables (absent when the
    // slot lacks them).
    virtual float GetParamFloatValue(uint32_t id) = 0;
    virtual bool GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data) = 0;
    virtual std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) = 0;
    virtual std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) = 0;
    virtual bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) = 0;
    // Sends the engine-cache values of the active slots to their engines again.
    virtual void ResendCachedParamValues() = 0;
    // Whether a value of id the engine side reported with the stamp is to
    // be taken: a kept value reported before the engine took the
    // controller's later change of its slot is not, nor a host value a
    // block played before the controller's later change of id.
    virtual bool IsEngineReportCurrent(uint32_t /*id*/, const EngineReportStamp& /*stamp*/) { return true; }
    // A value of id a block played from the host's own changes (learned: a
    // learned controller's), taken or not.
    virtual void NoteHostValuePlayed(uint32_t /*id*/, float /*value*/, bool /*learned*/) {}
    // The slot's reports were taken: every one still to come is stamped at
    // settled or later.
    virtual void NoteReportsTaken(uint32_t /*slot*/, const EngineReportStamp& /*settled*/) {}
    // Each drain tick: what the audio thread only flagged (MIDI activity)
    // goes out now; true when something was flagged.
    virtual bool ApplyAudioThreadFlags() { return false; }

    // Audio thread: the latch that resets the MIDI controller values once
    // when the transport starts.
    virtual bool IsTransportLatched() = 0;
    virtual void SetTransportLatched(bool latched) = 0;
    // The 2080 controller-value entries (16 channels x 130 controllers) back
    // to their empty value.
    virtual void ResetControllerValueTable() = 0;
};

} // namespace Brenvik::WrapperLib
