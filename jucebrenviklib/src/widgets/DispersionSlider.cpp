/*
 * Stores a value, shows it as text and hands it to an optional callback, while a double click
 * sends zero down the same path.
 */
#include "jucebrenviklib/src/widgets/DispersionSlider.h"

#include <exception>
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
    // Always gives six decimals, so 0.5 reads "0.500000".
    SetText(std::to_string(value));
    repaint();
    // Runs last, when the stored value and the text are already up to date.
    if (mApply)
        mApply(value);
}

void DispersionSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    SmartComponent::mouseDoubleClick(e);
    // Nothing may reach the toolkit.
    try
    {
        SetValue(0.0f);
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("DispersionSlider::mouseDoubleClick", error.what());
    }
}

} // namespace Brenvik::JuceBrenvikLib
