#pragma once

#include <string>

#include <juce_graphics/juce_graphics.h>

#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

// The glow strokes the glyph outline about H/2 times: it is drawn once into
// an image and reused while nothing it depends on changes. Complete wherever
// a button is made or destroyed, which owns one.
struct Button::IconGlowCache
{
    std::string text;
    juce::Font font;
    juce::Colour colour;
    juce::Rectangle<float> box;
    int justification = 0;
    juce::Rectangle<int> bounds;
    juce::Image image;

    bool Matches(const IconGlowCache& other) const
    {
        return text == other.text && font == other.font && colour == other.colour && box == other.box &&
               justification == other.justification && bounds == other.bounds;
    }
};

} // namespace Brenvik::JuceBrenvikLib
