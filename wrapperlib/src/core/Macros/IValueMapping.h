#pragma once

#include <cstdint>
#include <string>

#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class ParamValue;
struct ParamDescriptor;

// The mapping's part in a value change, as the value pipeline hands it a
// stored value: the targets of macros and mapped sources follow, and while
// a part's slot button is held the edits of slot 0 toggle the part's
// transfer switches. Message thread.
class IValueMapping
{
public:
    virtual ~IValueMapping() = default;

    // Hardware part transfer.
    virtual bool IsPartTransferOn(uint32_t part) const = 0;
    virtual bool IsExcludedFromTransfer(uint32_t id) const = 0;
    // Toggles the part's transfer switch of the edited parameter; newValue
    // receives the switch's value. True when it toggled.
    virtual bool ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t editedId,
                                    float& newValue) = 0;

    // Value changes of parameters with a mapping role.
    virtual void OnMappedParamChanged(ParamSource source, uint32_t id, const ParamValue& value) = 0;
    virtual void OnMacroValueChanged(ParamSource source, uint32_t id, const ParamValue& value) = 0;
    virtual void OnMappingParamChanged(ParamSource source, uint32_t id, const ParamValue& value) = 0;
    virtual void OnMacroNameChanged(uint32_t id) = 0;
    // Recomputes one target from its base value.
    virtual void PropagateMappedValue(ParamSource source, uint32_t targetId, const ParamValue& baseValue) = 0;
    // The destination at index of the source a mapping parameter belongs to
    // (its "mappable_param"), or -1.
    virtual int32_t FindMappedParamByName(const std::string& sourceName, uint32_t slot,
                                          int32_t index) const = 0;
    // Whether any target is mapped to the source.
    virtual bool HasMappingFromSource(uint32_t sourceId) const = 0;
};

} // namespace Brenvik::WrapperLib
