#pragma once

#include <cstdint>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

// The outline that drawables and components report: a rectangle, the
// ellipse inside a box, or a path with its box.
struct ComponentShape
{
    enum class Kind : uint8_t
    {
        Rectangle = 0,
        Ellipse = 1,
        Path = 2,
    };

    Kind kind = Kind::Rectangle;
    // Empty for rectangles and ellipses.
    juce::Path path;
    juce::Rectangle<float> bounds;

    // A rectangle with a negative width or height has its edges swapped.
    static juce::Path ToPath(const ComponentShape& shape);
    // False only for a rectangle with all bounds 0: ellipses and paths count
    // as set even when empty.
    static bool IsSet(const ComponentShape& shape);
};

} // namespace Brenvik::JuceBrenvikLib
