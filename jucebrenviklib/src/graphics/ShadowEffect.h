#pragma once

#include <cstdint>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

// A drop or inner shadow that a widget casts for one of its shapes. Radius
// and offsets are in unscaled pixels; the widget multiplies them by its UI
// scale when it paints.
struct ShadowEffect
{
    bool enabled = true;
    juce::Colour colour{0xff000000u};
    float radius = 0.0f;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // Painted inside the shape instead of around it.
    bool inner = false;
};

} // namespace Brenvik::JuceBrenvikLib
