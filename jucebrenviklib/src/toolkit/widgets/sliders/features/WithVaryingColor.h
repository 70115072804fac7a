#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Recolours a slider's background fill from its shown value: a blend from
// "neutral-color" at mid travel towards "positive-color" at the top and
// "negative-color" at the bottom, or, without any of them, the fill's own
// colour with an alpha that grows with the distance from "alpha-origin".
class WithVaryingColor : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException on alphas outside [0, 1] or a maximum below the
    // minimum.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

    void ParamChanged(int32_t paramId);

protected:
    WithVaryingColor() = default;
    ~WithVaryingColor() = default;

private:
    // The fill's colour for a slider value, current being the fill's colour now.
    juce::Colour GetColourFor(float value, juce::Colour current) const;

    float mAlphaOrigin = 0.5f;
    float mMinAlpha = 0.5f;
    float mMaxAlpha = 1.0f;
    juce::Colour mPositiveColour{0x00ffffffu};
    juce::Colour mNeutralColour{0x00ffffffu};
    juce::Colour mNegativeColour{0x00ffffffu};
};

} // namespace Brenvik::JuceBrenvikLib
