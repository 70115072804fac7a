#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A lamp showing one parameter's value as brightness: the picture stored
// under "image" faded in by the value, or without one two ellipses, the
// inner one in the foreground colour, more opaque the higher the value.
// Blank until the first value arrives. Element "led". Message thread only.
class Led : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    static constexpr const char* kImageKey = "image";

    // Throws the binding's errors.
    Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Led() override;

    // Throws CException without a parameter or when the image is not found.
    static Led* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;

    bool HasReceivedValue() const { return mReceived; }
    // The inner lamp's alpha for value v: 0 at or under 0, 255 at or over
    // 1, else v x 255 rounded to the nearest, ties to even.
    static uint8_t GetLedAlpha(float value);

private:
    bool mReceived = false;
};

} // namespace Brenvik::JuceBrenvikLib
