#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Shows a load fraction (a parameter's normalised value, such as the
// engine's processing load) as a whole percentage text ("37%") on a plain
// filled rectangle; its look is the common drawable attributes. Element
// "cpumeter". Message thread only.
class CpuMeter : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // Throws the binding's errors.
    CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             uint32_t paramId);
    ~CpuMeter() override;

    // Throws CException without a parameter.
    static CpuMeter* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // A new percentage sets the text and repaints; the same one does nothing.
    void ParamChanged(uint32_t paramId) override;
    // The fill colour over the whole rectangle, then the border and the text;
    // no background image or state drawable.
    void DrawBackground(juce::Graphics& g) override;

    // The whole percentage of value, truncated toward zero; NaN reads as 0
    // and values too large for the text are held at a billion.
    static int32_t PercentOf(float value);
    // Empty until the first value arrived.
    std::optional<int32_t> GetShownPercentage() const { return mShownPercentage; }

private:
    std::optional<int32_t> mShownPercentage;
};

} // namespace Brenvik::JuceBrenvikLib
