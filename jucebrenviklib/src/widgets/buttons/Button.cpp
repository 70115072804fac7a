#include "jucebrenviklib/src/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

Button::Button(const std::string& name, int32_t kind) : SmartComponent(name), mKind(kind)
{
    SetRepaintsOnMouseActivity(true);
}

void Button::SetStateTextColours(juce::Colour off, juce::Colour on)
{
    mOffTextColour = off;
    mOnTextColour = on;
    SetTextColour(off);
}

void Button::SetHoverColour(juce::Colour colour)
{
    mHoverColour = colour;
    // The hover state inherits the text colour unless it has one of its own.
    if (colour == juce::Colour(kNoHoverColour))
        GetHoverDrawable().GetTextPart().ClearColour();
    else
        GetHoverDrawable().SetTextColour(colour);
}

void Button::SetToggleState(bool on)
{
    if (on == mToggleState)
        return;
    mToggleState = on;
    SetTextColour(GetStateTextColour(on));
    repaint();
}

} // namespace Brenvik::JuceBrenvikLib
