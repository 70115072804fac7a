#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class BaseParameter;
class InternalParamIds;
class ParamInterface;
class ParamValue;
struct ParamDescriptor;

// The entry of every value change that the controller's collaborators make,
// whatever its source; value is copied. Message thread, or posted there.
class IValueEntry
{
public:
    virtual ~IValueEntry() = default;
    virtual bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) = 0;
};

// The controller's parameter model as the value pipeline and the edit
// gestures use it: the slots' descriptors and parameters, the entry of every
// value change, and what a stored value sets off in the model (the undo
// history, the preset's modified mark, the linked parameters, the
// preference values, the remote control's notes). Message thread.
class IParameterStore : public IValueEntry
{
public:
    // Ids of 4000000 and up, and failed lookups, give the default descriptor.
    virtual const ParamDescriptor& GetParamDescriptorById(uint32_t id) = 0;
    // Null for id -1 or a parameter that does not exist.
    virtual BaseParameter* GetParameter(uint32_t id) = 0;
    virtual ParamInterface& GetParamInterface(uint32_t id) = 0;
    // -1.0 for id -1, a missing parameter or a data value.
    virtual float GetParamFloatValue(uint32_t id) = 0;
    // The instrument of slot's normal record; 0 beyond the slots.
    virtual int32_t GetSlotInstrument(uint32_t slot) const = 0;
    virtual std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) = 0;
    virtual std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) = 0;
    // The normal set's tables, and the count of internal parameters of
    // slot's normal record.
    virtual const InternalParamIds& GetNormalInternalIds() const = 0;
    virtual size_t GetInternalParamCount(uint32_t slot) const = 0;
    // While any slot's normal record builds its editor.
    virtual bool IsBuildingSlotEditor() const = 0;

    // Offers a change to the undo history before it is stored; force records
    // whenever the value differs.
    virtual void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                               bool force) = 0;
    // An edit of id changed the current preset; nothing without presets.
    virtual void MarkPresetModified(uint32_t id) = 0;
    // Further changes that go with a float change of a slot's parameter.
    virtual void CollectLinkedChanges(int32_t slot, uint32_t id, std::vector<std::pair<uint32_t, float>>& out,
                                      float value) = 0;
    // What the slot's voice cap sends the engine for id in place of its
    // value; none when it does not limit id.
    virtual std::optional<float> FindLimitedValue(uint32_t id) const = 0;
    // Saves the preference value of id of slot.
    virtual void SavePreferenceParam(uint32_t slot, uint32_t id) = 0;
    // A keyboard note's value reaches the remote control's notes.
    virtual void NoteRemoteValue(uint32_t id, const ParamValue& value) = 0;
    // A program-change parameter's write selects a preset, as the host's.
    virtual void SelectProgram(uint32_t id, int32_t globalChannel, float value) = 0;
    // The connected keyboard's display shows the text; nothing without a
    // hardware output manager.
    virtual void ShowHardwareText(const std::string& text) = 0;
};

} // namespace Brenvik::WrapperLib
