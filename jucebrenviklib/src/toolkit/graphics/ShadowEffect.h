#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/graphics/ComponentShape.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class AttributesHolder;
class AttributesMap;
} // namespace DeclarativeUI

class BasicShared;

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

    // Reads prefix + "shadow" (enabled, false when absent), "shadow-color",
    // "shadow-radius" and "shadow-offset" ("x,y"); the last three keep their
    // value when absent. Throws CException on a malformed offset.
    static void InitFromXML(ShadowEffect& effect, const XmlNode* node, const XmlNode* styleNode,
                            const BasicShared& shared, std::string_view prefix);

    // The shadow a widget holds, for writing and for reading.
    using Editor = std::function<ShadowEffect&(DeclarativeUI::AttributesHolder&)>;
    using Reader = std::function<const ShadowEffect&(const DeclarativeUI::AttributesHolder&)>;
    // Adds prefix + "shadow", "shadow-color", "shadow-radius" and
    // "shadow-offset" (the text "x,y") to a widget's map; the setters store
    // without repainting.
    static void AddAttributesToMapImpl(DeclarativeUI::AttributesMap& map, const Editor& edit,
                                       const Reader& read, std::string_view prefix);
    // "x,y" as two expressions, each truncated to an int; the empty text is
    // (0, 0). Throws CException on any other number of parts.
    static juce::Point<int> ParseOffset(const std::string& text);

    // The blur radius in pixels at scale, 0 when nothing is painted; held
    // at a bound so that a view file's odd number cannot ask for a huge image.
    int GetPixelRadius(float scale) const;
    juce::Point<int> GetPixelOffset(float scale) const;

    // Paints the shadow of shape at scale: around it, or inside it for an
    // inner shadow, leaving the outside untouched. With approximation,
    // rectangles and ellipses cast gradient shadows instead of a blurred
    // mask.
    void Draw(juce::Graphics& g, const ComponentShape& shape, float scale, bool allowApproximation) const;

    // The path covering area except shape (even-odd), whose shadow falls
    // inside shape.
    static juce::Path OutsideOf(const juce::Path& shape, juce::Rectangle<float> area);
};

} // namespace Brenvik::JuceBrenvikLib
