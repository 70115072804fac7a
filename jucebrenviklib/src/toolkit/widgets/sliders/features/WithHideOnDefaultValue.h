#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Hides a slider while its shown parameter sits at its default: the whole
// component turns transparent ("hide-component-mode"), or a plain shape in
// "hidding-color" covers it unless the user is pressing it or typing in it.
class WithHideOnDefaultValue : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

    void ParamChanged(int32_t paramId);
    void Draw(juce::Graphics& g);

protected:
    WithHideOnDefaultValue() = default;
    ~WithHideOnDefaultValue() = default;

private:
    bool IsAtDefault();

    juce::Colour mHidingColour{0xff555555u};
    bool mHideComponentMode = false;
};

} // namespace Brenvik::JuceBrenvikLib
