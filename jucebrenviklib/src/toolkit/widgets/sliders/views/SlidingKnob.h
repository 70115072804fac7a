#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{

// Where the thumb of a sliding knob stands relative to the value.
enum class ThumbPosition : int32_t
{
    // Inside the travel: at its start for 0, at its end for 1.
    Standard = 0,
    Centered = 1,
    // Ends at the value.
    Left = 2,
    // Starts at the value.
    Right = 3,
};

// A soft knob drawn as a plain ring in the background colour on which a
// short arc in the foreground colour, the thumb, slides with the value. It
// keeps the soft knob's geometry, attributes and pointer handling; it can
// never be bipolar. Message thread only.
class SlidingKnob : public SoftKnob
{
public:
    static constexpr float kDefaultThumbAngle = 0.15707964f;

    // Throws the binding's errors, as the soft knob does.
    SlidingKnob(const std::string& name, const ISliderAttribute& attributes,
                DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds);
    ~SlidingKnob() override;

    // The soft knob's attributes, then "thumb-angle" and "thumb-position".
    // Throws CException for a bipolar knob or an unknown thumb position.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    std::string_view GetViewName() const override { return "slidingknob"; }
    // "standard", "centered", "left" or "right", exactly; context prefixes
    // the error of any other text.
    static ThumbPosition ParseThumbPosition(const std::string& text, const std::string& context);

    // Ring, thumb and the MIDI-learn ring; none of the soft knob's drawing.
    void DrawBackground(juce::Graphics& g) override;

    float GetThumbAngle() const { return mThumbAngle; }
    ThumbPosition GetThumbPosition() const { return mThumbPosition; }
    // Start and length of the thumb along the travel (0 to 1) at value v,
    // before clamping into the travel; a length of 0 when the travel has no
    // size.
    std::pair<float, float> GetThumbSpan(float v) const;

private:
    float mThumbAngle = kDefaultThumbAngle;
    ThumbPosition mThumbPosition = ThumbPosition::Standard;
};

} // namespace Brenvik::JuceBrenvikLib
