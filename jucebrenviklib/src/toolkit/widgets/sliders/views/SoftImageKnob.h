#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{

// A soft knob whose background, centre disc and ring hover look come from
// images: "bg-image" (tinted by "bg-image-color"), "center-image" with its
// "center-hover-image", and "span-hover-image" shown while the pointer is
// on the ring. Ring, span, marker, centre text and value pointer, dragging
// and the soft knob's attributes stay the soft knob's. Message thread only.
class SoftImageKnob : public SoftKnob
{
public:
    // Throws the binding's errors, as the soft knob does.
    SoftImageKnob(const std::string& name, const ISliderAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds);
    ~SoftImageKnob() override;

    // The soft knob's attributes, then the images, their colours and the
    // centre rectangle. Throws CException when no centre image can be found
    // or a named image is missing.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    std::string_view GetViewName() const override { return "softimageknob"; }

    // Resolves the centre rectangle once the knob has its size: fractions
    // become pixels, a missing width or height takes the centre image's.
    void UpdateAfterChildrenLoading() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    void DrawBackgroundImage(juce::Graphics& g) override;
    // The centre image (the hover one while hovered) instead of the disc,
    // then the soft knob's centre text and value pointer.
    void DrawCenter(juce::Graphics& g, bool hovered, bool enabled) override;

    juce::Colour GetBackgroundImageColour() const { return mBgImageColour; }
    juce::Colour GetSpanHoverImageColour() const { return mSpanHoverImageColour; }
    // In pixels at the reference height once resolved.
    juce::Rectangle<float> GetCenterRectangle() const { return mCenterRect; }
    bool IsCenterRelative() const { return mCenterRelative; }
    // Where the pointer shows the span hover image: on the ring of a split
    // knob, anywhere over a whole one, and while dragging.
    bool ShowsSpanHover() const;

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    juce::Colour mBgImageColour{SoftKnobStyle::kUnset};
    juce::Colour mSpanHoverImageColour{SoftKnobStyle::kUnset};
    juce::Rectangle<float> mCenterRect;
    bool mCenterRelative = false;
};

} // namespace Brenvik::JuceBrenvikLib
