#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basictools/math/mapping/PotardMapping.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class GuiParamController;
class IParamListener;
class ParamInterface;
struct ParamDescriptor;

// The controller's parameter interface, as the editor's parameter
// controllers, the parameter behaviours and the mapping manager use it: they
// never hold the controller itself. Message thread, or the preset loader's
// worker for the live-preset parameters.
class IParamManager
{
public:
    virtual ~IParamManager() = default;

    // Parameter information updates; an id without parameter changes nothing.
    virtual void SetParamTitle(uint32_t id, const std::string& name) = 0;
    virtual void SetParamDefaultValue(uint32_t id, float value) = 0;
    virtual void SetParamMapping(uint32_t id, const MappingTools::PotardMapping& mapping) = 0;
    virtual void SetParamUnit(uint32_t id, const std::string& unit) = 0;

    // Registers the controller as listener of id; returns its own change
    // origin.
    virtual ParamSource RegisterController(uint32_t id, GuiParamController* controller) = 0;
    virtual void UnregisterController(uint32_t id, GuiParamController* controller) = 0;
    virtual void ChangeRegisteredController(GuiParamController* controller, uint32_t oldId,
                                            uint32_t newId) = 0;

    // By id; throw std::out_of_range "ParamInterface <id> not found" when no
    // parameter has the id.
    virtual const ParamInterface& GetConstParamInterface(uint32_t id) = 0;
    virtual ParamInterface& GetParamInterface(uint32_t id) = 0;
    // Registers listener (when not null) once per id.
    virtual ParamInterface& RegisterParamListener(uint32_t id, IParamListener* listener) = 0;

    // By table index and slot (0 to 2). The listener operations answer
    // whether the table has an id.
    virtual bool AddReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener) = 0;
    virtual bool RemoveReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener) = 0;
    virtual bool AddInternalListener(int32_t index, int32_t slot, IParamListener* listener) = 0;
    virtual bool RemoveInternalListener(int32_t index, int32_t slot, IParamListener* listener) = 0;
    // Null when the table has no id.
    virtual const ParamInterface* GetConstInternalParamInterface(int32_t index, int32_t slot) = 0;
    virtual ParamInterface* GetInternalParamInterface(int32_t index, int32_t slot) = 0;
    // Throw std::out_of_range naming the reserved parameter when it is absent.
    virtual const ParamInterface& GetConstReservedInternalParamInterface(int32_t index, int32_t slot) = 0;
    virtual const ParamInterface& GetConstReservedVstParamInterface(int32_t index, int32_t slot) = 0;
    virtual ParamInterface& GetReservedInternalParamInterface(int32_t index, int32_t slot) = 0;
    virtual ParamInterface& GetReservedVstParamInterface(int32_t index, int32_t slot) = 0;

    // Ids of the helper tables; absent out of range or when the slot's
    // instrument lacks the helper.
    virtual std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) = 0;
    virtual std::optional<uint32_t> GetReservedVstParamId(int32_t index, int32_t slot) = 0;
    virtual std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) = 0;
    virtual bool HasReservedInternalParam(int32_t index, int32_t slot) = 0;
    virtual bool HasReservedVstParam(int32_t index, int32_t slot) = 0;

    // Never fails: an unknown id gives a default descriptor.
    virtual const ParamDescriptor& GetParamDescriptorById(uint32_t id) = 0;
    // Whether the controller is building an editor, initialising or loading
    // a preset.
    virtual bool IsBusy() = 0;
    // 0 for none, 1 or 2 for a part of a multi preset.
    virtual int32_t GetSelectedPart() = 0;
};

} // namespace Brenvik::WrapperLib
