#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <public.sdk/source/vst/vstparameters.h>

#include "wrapperlib/src/core/VST3/Host/IHostUnitTables.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamSection.h"

namespace Brenvik::WrapperLib
{

// The host's unit tree of the controller: the root unit, the per-channel
// program-change units and lists of the event input, and a unit per
// parameter section and group of slot 0's host-visible parameters.
class ControllerUnits
{
public:
    struct Links
    {
        IHostUnitTables& tables;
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
