/*
 * Turns the bound parameter's value into a percentage text and repaints only when the whole number
 * changes. ParamChanged runs each value through PercentOf and compares it with the number last
 * shown; DrawBackground paints what was set.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/CpuMeter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

CpuMeter::CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

CpuMeter::~CpuMeter() = default;

CpuMeter* CpuMeter::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Throws before the meter is built when no parameter is given; the second argument names the
    // element in the message.
    const uint32_t id = RequireFirstParamId(parameters, "cpumeter " + name);
    auto meter = std::make_unique<CpuMeter>(name, shared.mGenerator, id);
    meter->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return meter.release();
}

int32_t CpuMeter::PercentOf(float value)
{
    // Single precision, as the load arrives: 0.999 gives 99, not 100.
    const float percent = value * 100.0f;
    // Must come before the cast: std::clamp passes NaN through, and converting NaN to an integer
    // is undefined.
    if (std::isnan(percent))
        return 0;
    // Keeps the conversion defined for absurd loads.
    constexpr float kLimit = 1.0e9f;
    // A billion fits into int32_t, so even infinity converts. The cast drops the fraction: -0.4
    // becomes 0.
    return static_cast<int32_t>(std::clamp(percent, -kLimit, kLimit));
}

void CpuMeter::ParamChanged(uint32_t)
{
    const int32_t percent = PercentOf(GetParameterController(-1).GetValue());
    // An empty optional equals no number, so a first value of 0 still sets the text. Later, 0.371
    // followed by 0.379 stops here, both being 37.
    if (mShownPercentage == percent)
        return;
    mShownPercentage = percent;
    SetText(std::to_string(percent) + "%");
    repaint();
}

void CpuMeter::DrawBackground(juce::Graphics& g)
{
    g.setColour(GetBackground().GetColour());
    g.fillRect(getLocalBounds());
    PaintBorder(g);
    PaintText(g);
}

} // namespace Brenvik::JuceBrenvikLib
