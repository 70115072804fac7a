/*
 * Builds a lamp from XML and paints it from its parameter's current value. Create reads the
 * parameter and the optional picture; ParamChanged then marks the first arrival and asks for a
 * repaint, and DrawBackground fetches the value afresh instead of storing it. The picture and the
 * ellipses are alternatives, chosen at each paint by whether a valid image is stored.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Led.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

Led::Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

Led::~Led() = default;

Led* Led::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, "led " + name);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::string image = XMLUtils::GetAttributeWithConstants(shared, kImageKey, {}, node, style);
    // Held by a unique_ptr until the end because both the image check and InitFromXML can leave by
    // exception; release then hands ownership to the caller.
    auto led = std::make_unique<Led>(name, shared.mGenerator, id);
    // An empty name skips the lookup, so the lamp falls back to ellipses and no error is raised.
    if (!image.empty() && !led->SetImagePath(kImageKey, image, false))
        BRENVIK_THROW("Can't find image " + image + " for Led " + name);
    led->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return led.release();
}

uint8_t Led::GetLedAlpha(float value)
{
    // NaN, as an unset engine output may give, reads as off.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // For example 0.25 gives 63.75 and so 64, while 0.001 gives 0.255 and so 0.
    return static_cast<uint8_t>(std::nearbyint(value * 255.0f));
}

void Led::ParamChanged(uint32_t)
{
    mReceived = true;
    repaint();
    // Listeners get the value as it is; clamping to 0..1 happens only for drawing.
    if (mParameterValueChangedSignal != nullptr)
        (*mParameterValueChangedSignal)(static_cast<double>(GetParameterController(-1).GetValue()));
}

void Led::DrawBackground(juce::Graphics& g)
{
    if (!mReceived)
        return;
    const float value = GetParameterController(-1).GetValue();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const juce::Image& image = GetImage(kImageKey);
    if (image.isValid())
    {
        SmartComponent::DrawBackground(g);
        // Out of range and NaN values must not reach the renderer's opacity.
        g.setOpacity(value > 0.0f ? std::min(value, 1.0f) : 0.0f);
        // Stretched to the whole component, whatever the picture's own proportions.
        g.drawImage(image, {0.0f, 0.0f, w, h});
        return;
    }
    g.setColour(GetBackgroundFillColour());
    g.fillEllipse(0.0f, 0.0f, w, h);
    // withAlpha replaces the foreground's own alpha, so only the value decides how opaque the
    // inner lamp is.
    g.setColour(GetForeground().GetColour().withAlpha(GetLedAlpha(value)));
    // Both insets follow the width: the lamp is centred when square.
    g.fillEllipse(0.15f * w, 0.15f * w, 0.70f * w, h - 0.30f * w);
}

} // namespace Brenvik::JuceBrenvikLib
