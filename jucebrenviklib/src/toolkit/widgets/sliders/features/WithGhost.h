#pragma once

#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Shows the slider's second value (its ghost, set through SetValue) as a
// translucent span of the value track from the current value to it; a
// negative ghost value shows nothing.
class WithGhost : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void SetValue(float value);
    void Draw(juce::Graphics& g);

    juce::Colour GetGhostColour() const { return mGhostColour; }

protected:
    WithGhost() = default;
    ~WithGhost() = default;

private:
    juce::Colour mGhostColour{0x3fffffffu};
};

} // namespace Brenvik::JuceBrenvikLib
