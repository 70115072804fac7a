#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The sound-design window's buttons and scroll bars: white scroll bars on a
// black slot, flat buttons, and a white triangle for the collapse toggles.
// Every user holds its own instance.
class SDLookAndFeel : public BaseLookAndFeel
{
public:
    SDLookAndFeel();

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                          bool isDown) override;

    // The indent of the slot inside a bar of that thickness; the thumb's is
    // one more.
    static float SlotIndent(int width, int height);
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
