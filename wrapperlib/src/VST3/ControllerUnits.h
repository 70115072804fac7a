#pragma once

#include <string>
#include <vector>

#include "wrapperlib/src/VST3/ParamSection.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// The host's unit tree of the controller: the root unit, the per-channel
// program-change units and lists of the event input, and a unit per
// parameter section and group of slot 0's host-visible parameters.
class ControllerUnits
{
public:
    explicit ControllerUnits(BaseController& controller) : mController(controller) {}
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
    BaseController& mController;
};

} // namespace Brenvik::WrapperLib
