#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <public.sdk/source/vst/vstparameters.h>

#include "wrapperlib/src/core/VST3/Parameters/ParamSection.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Steinberg::Vst
{
class ProgramList;
class Unit;
} // namespace Steinberg::Vst

namespace Brenvik::WrapperLib
{

// The host's unit tree of the controller: the root unit, the per-channel
// program-change units and lists of the event input, and a unit per
// parameter section and group of slot 0's host-visible parameters.
class ControllerUnits
{
public:
    // What the unit tree asks of the controller beyond its host parameter
    // list: the descriptors, the program-change parameters, and the SDK's
    // unit and program-list tables the host reads.
    struct Links
    {
        std::function<const ParamDescriptor&(uint32_t)> mDescriptor;
        // The id of channel 1's program-change parameter; the other channels'
        // follow it. None when the instrument has no program changes.
        std::function<std::optional<uint32_t>()> mFirstProgramChange;
        std::function<void(Steinberg::Vst::Unit*)> mAddUnit;
        std::function<void(Steinberg::Vst::ProgramList*)> mAddProgramList;
        // Releases every unit, then every program list, last first.
        std::function<void()> mClearTables;
    };
    ControllerUnits(Steinberg::Vst::ParameterContainer& hostParameters, Links links)
        : mHostParameters(hostParameters), mLinks(std::move(links))
    {
    }
    ControllerUnits(const ControllerUnits&) = delete;
    ControllerUnits& operator=(const ControllerUnits&) = delete;

    // The host-visible parameters of slot 0 by section and group.
    std::vector<ParamSection> GetParamSections();
    // Replaces text by what follows prefix, trimmed, unless nothing or a
    // number would be left.
    static void RemovePrefixAndTrim(std::string& text, const std::string& prefix);
    // The root unit, the per-channel program-change units and lists, and a
    // unit per parameter section and group.
    void BuildUnitsAndProgramLists();
    // Releases every unit, then every program list, last first.
    void ClearUnitsAndProgramLists();

private:
    Steinberg::Vst::ParameterContainer& mHostParameters;
    Links mLinks;
};

} // namespace Brenvik::WrapperLib
