#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFaderRandom.h"

namespace Brenvik::JuceBrenvikLib
{

// A random fader that draws the generated value as a second handle,
// coloured by its step or as switched off, snaps it to whole octaves or to
// the parameter's steps, brings the deviation back to none whenever the
// user touches the slider, and names the generated value in the slider's
// tooltip text.
class WithFaderRandomAndTooltip : public WithFaderRandom
{
public:
    // "is-octave", "discrete-colors" and "off-color" are read on the
    // element only. Throws CException.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void Draw(juce::Graphics& g);
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);

protected:
    WithFaderRandomAndTooltip() = default;
    ~WithFaderRandomAndTooltip() = default;

    // The generated value, before it is snapped to a step.
    float GetGeneratedValue(float value) const;
    // The tooltip text for the generated value; empty when it says nothing
    // new.
    std::string GetGeneratedText() const;

    bool mOctave = false;
    bool mOff = false;
    std::vector<juce::Colour> mDiscreteColours;
    // 0x00ffffff: no "SetOff" slot.
    juce::Colour mOffColour{0x00ffffffu};

private:
    // Sets the deviation parameter back to none.
    void ResetDeviation();
    float SnapGenerated(float position) const;
    juce::Colour ColourAt(float position, juce::Colour base) const;
};

} // namespace Brenvik::JuceBrenvikLib
