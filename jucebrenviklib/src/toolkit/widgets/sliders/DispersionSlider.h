#pragma once

#include <functional>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/UncontrolledSlider.h"

namespace Brenvik::JuceBrenvikLib
{

// A slider of the dispersion panel: it keeps its value and hands each new
// one to the panel, which spreads it over the voices. Message thread only.
class DispersionSlider : public IUncontrolledSlider
{
public:
    using Apply = std::function<void(float)>;

    DispersionSlider(const std::string& name, Apply apply);
    ~DispersionSlider() override;

    float GetValue() override { return mStoredValue; }
    // Stores value, shows it with six decimals and applies it.
    void SetValue(float value) override;
    // Back to 0.
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    float mStoredValue = 0.0f;
    Apply mApply;
};

} // namespace Brenvik::JuceBrenvikLib
