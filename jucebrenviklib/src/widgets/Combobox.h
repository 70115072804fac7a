#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A combo box bound to a discrete parameter; it shows the parameter's
// current element. Message thread only.
class Combobox : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // Throws the binding's errors (no generator, no parameter).
    Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds);
    ~Combobox() override;

    // The parameter index of the element shown; 0, logged, when the bound
    // parameter gives none.
    int32_t GetParamIdxDisplayed();

    void ParamChanged(uint32_t) override { repaint(); }
};

} // namespace Brenvik::JuceBrenvikLib
