#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

namespace Brenvik::JuceBrenvikLib
{

// A Slider bound to two parameters (element "double_knob"): it shows and
// edits the first; a press with Shift, Ctrl or the right button edits the
// second until the release, and a double-click resets both. Message thread
// only.
class DoubleSlider : public Slider
{
public:
    using Slider::Slider;

    // Throws CException on a bad element, and when "discrete-value-offset"
    // is set while the second parameter is not discrete.
    static DoubleSlider* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Shows and edits the parameter at list index; throws CException for
    // "discrete-value-offset" on a parameter that is not discrete.
    void SelectParameter(int32_t index);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    float GetDragSensitivity(const juce::MouseEvent& e) override;

private:
    // Ctrl or the right button: the selected parameter hears a popup click,
    // then the second one is selected; Shift: the second one is selected,
    // then hears the click.
    void ClickAndSelectForModifiers(const juce::MouseEvent& e);
};

} // namespace Brenvik::JuceBrenvikLib
