#pragma once

#include <cstdint>
#include <optional>

namespace Steinberg::Vst
{
class ProgramList;
class Unit;
} // namespace Steinberg::Vst

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// What the host's unit tree asks of the controller beyond its host
// parameter list: the descriptors, the program-change parameters, and the
// SDK's unit and program-list tables the host reads.
class IHostUnitTables
{
public:
    virtual ~IHostUnitTables() = default;

    virtual const ParamDescriptor& GetParamDescriptorById(uint32_t id) = 0;
    // The id of channel 1's program-change parameter; the other channels'
    // follow it. None when the instrument has no program changes.
    virtual std::optional<uint32_t> GetFirstProgramChangeId() = 0;
    // The tables take the unit or list they are given.
    virtual void AddUnit(Steinberg::Vst::Unit* unit) = 0;
    virtual void AddProgramList(Steinberg::Vst::ProgramList* list) = 0;
    // Releases every unit, then every program list, last first.
    virtual void ClearTables() = 0;
};

} // namespace Brenvik::WrapperLib
