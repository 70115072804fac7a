#pragma once

#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

namespace Brenvik::JuceBrenvikLib
{

// A rotary Slider (element "hoverable_knob") that shows the larger strip
// "hover-image" while the pointer is over it, the normal strip shrunk to
// the same scale otherwise, and takes the mouse only inside a circle of
// "hit-radius". Message thread only.
class HoverableSlider : public Slider
{
public:
    using Slider::Slider;

    // Throws CException on a bad element and when either strip cannot be
    // found.
    static HoverableSlider* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void DrawBackground(juce::Graphics& g) override;

    const std::string& GetCurrentImageKey() const { return mCurrentImageKey; }
    float GetHitRadius() const { return mHitRadius; }

private:
    std::string mCurrentImageKey = "image";
    // Squared fraction of the half-width that hits.
    float mHitRadius = 1.0f;
};

} // namespace Brenvik::JuceBrenvikLib
