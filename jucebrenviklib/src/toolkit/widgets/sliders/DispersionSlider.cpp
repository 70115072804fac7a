/*
 * Stores a slider value, shows it as text and passes it to the callback given at construction; a
 * double click takes the same path with 0.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/DispersionSlider.h"

#include <string>
#include <utility>

namespace Brenvik::JuceBrenvikLib
{

DispersionSlider::DispersionSlider(const std::string& name, Apply apply)
    : IUncontrolledSlider(name), mApply(std::move(apply))
{
}

DispersionSlider::~DispersionSlider() = default;

void DispersionSlider::SetValue(float value)
{
    mStoredValue = value;
    SetText(std::to_string(value));
    repaint();
    // Called last, so the callback already sees the new GetValue(); an empty one is skipped
    // because calling it would throw.
    if (mApply)
        mApply(value);
}

void DispersionSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    SmartComponent::mouseDoubleClick(e);
    DeclarativeUI::GuardCallback("DispersionSlider::mouseDoubleClick", [this] { SetValue(0.0f); });
}

} // namespace Brenvik::JuceBrenvikLib
