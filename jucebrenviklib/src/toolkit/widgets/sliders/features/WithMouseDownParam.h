#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// The parameter titled "mouse-down-param" is 1 while the button is held on
// the slider and 0 once it is released.
class WithMouseDownParam : public SliderFeature
{
public:
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);

protected:
    WithMouseDownParam() = default;
    ~WithMouseDownParam() = default;

private:
    int32_t mPressedIndex = 0;
};

} // namespace Brenvik::JuceBrenvikLib
