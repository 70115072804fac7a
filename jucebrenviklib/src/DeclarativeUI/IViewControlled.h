#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

class IParameterController;

// A widget's binding to its parameter (or list of parameters), as the
// parameter controllers talk back to it.
class IViewControlled
{
public:
    virtual ~IViewControlled() = default;

    // The parameter changed elsewhere: show its stored value.
    virtual void ParamChanged(uint32_t paramId) = 0;
    // Show a value that is not stored (-1 clears a shown assignment).
    virtual void ShowDisplayValue(uint32_t paramId, float value) = 0;
    // The widget's own text of the current value.
    virtual std::string GetWidgetValueText(uint32_t paramId) = 0;
    // The controller of the list entry being shown; null without a list.
    virtual IParameterController* GetCurrentListController() = 0;
    // The controllers of the list; null entries are not in use.
    virtual const std::vector<IParameterController*>& GetParamList() = 0;
};

} // namespace Brenvik::JuceBrenvikLib
