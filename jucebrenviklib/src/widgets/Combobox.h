#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/widgets/ComboboxView.h"

namespace Brenvik::JuceBrenvikLib
{

// A combo box bound to a discrete parameter; it shows the parameter's
// current element. Message thread only.
class Combobox : public ComboboxView, public IViewControlled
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
    void DrawOverlay(juce::Graphics&) override {}
};

} // namespace Brenvik::JuceBrenvikLib
