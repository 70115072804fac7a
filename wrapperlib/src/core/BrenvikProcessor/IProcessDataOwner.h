#pragma once

#include <cstdint>
#include <optional>

namespace Brenvik::JuceBrenvikLib
{
class MidiConfigManager;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class OutputMidiManager;
class ParamMappingMgr;
struct ParamDescriptor;

// What the process data manager's per-block work needs of its owner, the
// controller: descriptors and values, the mapping, MIDI-learn and MIDI-output
// services and the slot manager's state. Called on the audio thread; the
// answers must not wait or allocate.
class IProcessDataOwner
{
public:
    virtual ~IProcessDataOwner() = default;

    // The descriptor of any parameter id as its instrument's table holds
    // it, from the slot the live-set rule chooses; never fails (a default
    // descriptor for unknown ids and while the slot is rebuilt).
    virtual const ParamDescriptor& GetParamDescriptorById(uint32_t id) = 0;
    // The instrument of a slot, read with the live-set rule; 0 for none and
    // while the slot is rebuilt.
    virtual int32_t GetSlotInstrumentId(uint32_t slot) const = 0;
    // The current float value of a parameter, read whole while the message
    // thread stores values (a state loading); -1.0 when it has none.
    virtual float GetParamFloatValue(uint32_t id) = 0;
    // While a preset is being applied, incoming MIDI controllers are ignored.
    virtual bool IsPresetLoading() = 0;
    // The processor-slot manager's slot count and transition policy.
    virtual uint32_t GetProcessorSlotCount() = 0;
    virtual int32_t GetTransitionPolicy() = 0;
    // The processor kind of the engine a slot holds (-1 none).
    virtual int32_t GetSlotProcessorKind(uint32_t slot) = 0;

    // Ids of the controller's helper tables; absent when the slot lacks them.
    virtual std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) = 0;
    virtual std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) = 0;

    // Null when the controller has none.
    virtual ParamMappingMgr* GetParamMappingMgr() = 0;
    virtual JuceBrenvikLib::MidiConfigManager* GetMidiConfigManager() = 0;
    virtual OutputMidiManager* GetOutputMidiManager() = 0;
    // How the connected controller's RPN values read (MidiRPN::Format).
    virtual int32_t GetRpnFormat() const { return 1; }
};

} // namespace Brenvik::WrapperLib
