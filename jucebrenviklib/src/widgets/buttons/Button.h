#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The library's button widget. Kind 0 is a push button: a text (often an
// icon glyph) in the colour of its state, in a hover colour while the mouse
// is over it. A click reaches its listeners as a SmartComponent click.
// Message thread only.
class Button : public DeclarativeUI::SmartComponent
{
public:
    // The hover colour that means none.
    static constexpr uint32_t kNoHoverColour = 0x00FFFFFFu;

    Button(const std::string& name, int32_t kind);

    int32_t GetKind() const { return mKind; }
    // The text colours of the off and on states.
    void SetStateTextColours(juce::Colour off, juce::Colour on);
    juce::Colour GetStateTextColour(bool on) const { return on ? mOnTextColour : mOffTextColour; }
    void SetHoverColour(juce::Colour colour);
    juce::Colour GetHoverColour() const { return mHoverColour; }
    void SetAlphaHitTest(bool test) { mNoAlphaHitTest = !test; }
    bool GetAlphaHitTest() const { return !mNoAlphaHitTest; }
    bool GetToggleState() const { return mToggleState; }
    // Shows the state's text colour; does nothing when the state is already on.
    virtual void SetToggleState(bool on);

private:
    int32_t mKind = 0;
    juce::Colour mOffTextColour;
    juce::Colour mOnTextColour;
    juce::Colour mHoverColour{kNoHoverColour};
    bool mToggleState = false;
};

} // namespace Brenvik::JuceBrenvikLib
