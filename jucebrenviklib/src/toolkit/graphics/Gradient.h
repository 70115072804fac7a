#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class AttributesHolder;
class AttributesMap;
} // namespace DeclarativeUI

struct GradientStop
{
    float position = 0.0f;
    juce::Colour colour;
};

class GradientFill;

// The gradient of a fill or a stroke as view XML describes it: a direction in
// fractions of the painted rectangle, colour stops, a reach, a mirror switch
// and a kind. A plain value.
class Gradient
{
public:
    enum class Kind : int32_t
    {
        Linear = 0,
        Radial = 1,
        Angular = 2,
    };

    // Fractions of the painted rectangle: 0 the left or top edge, 1 the right
    // or bottom edge. The default runs down.
    juce::Point<float> start{0.0f, 0.0f};
    juce::Point<float> end{0.0f, 1.0f};
    std::vector<GradientStop> stops;
    // How far the gradient reaches from the end point towards the start.
    float size = 1.0f;
    bool mirror = false;
    Kind kind = Kind::Linear;

    // Whether node or its style node has any gradient attribute under prefix.
    static bool HasAttributes(const XmlNode* node, const XmlNode* styleNode, std::string_view prefix);
    // Reads the gradient attributes into gradient, which the caller starts
    // from the default. On an error the attributes read so far stay stored.
    static void InitFromXML(Gradient& gradient, const XmlNode* node, const XmlNode* styleNode,
                            const ISharedConstants& context, std::string_view componentName,
                            std::string_view prefix);

    // "up", "down", "left", "right" or four expressions "x0,y0,x1,y1".
    static std::pair<juce::Point<float>, juce::Point<float>> ParseDirection(std::string_view text,
                                                                            std::string_view componentName);
    // "rel_pos,color;rel_pos,color;..." or one colour alone. Without a context
    // only hexadecimal colours and plain numbers are read.
    static std::vector<GradientStop> ParseColours(std::string_view text, const ISharedConstants* context);
    static std::string ColoursToString(const std::vector<GradientStop>& stops);

    // A drawable's own gradient, made from its resolved one when it has none;
    // and its resolved gradient.
    using Editor = std::function<Gradient&(DeclarativeUI::AttributesHolder&)>;
    using Reader = std::function<const Gradient&(const DeclarativeUI::AttributesHolder&)>;
    // The five gradient entries of a drawable class's attribute map, under
    // prefix. Getters read the resolved gradient; setters change the
    // drawable's own one without notifying.
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map, const Editor& edit, const Reader& read,
                                   std::string_view prefix);

    bool operator!=(const Gradient& other) const;
    bool operator==(const Gradient& other) const { return !(*this != other); }

    // The toolkit gradient for the rectangle (x, y, w, h); base gives the
    // colours when the gradient has fewer than two stops.
    static GradientFill ToColourGradient(const Gradient& gradient, float x, float y, float w, float h,
                                         juce::Colour base);
};

// The toolkit's colour gradient with the kind it cannot carry itself: the
// toolkit paints linear and radial gradients, the angular one is painted
// here through an image of its colours.
class GradientFill
{
public:
    juce::ColourGradient colours;
    Gradient::Kind kind = Gradient::Kind::Linear;

    // The position (0 to 1) of point along the gradient, clamped.
    float PositionAt(juce::Point<float> point) const;
    // The fill for drawing over area (user space) at pixelScale device
    // pixels per unit; only the angular kind depends on them.
    juce::FillType ToFillType(juce::Rectangle<float> area, float pixelScale) const;
    // Makes it the fill of g for drawing over area.
    void Apply(juce::Graphics& g, juce::Rectangle<float> area) const;
};

} // namespace Brenvik::JuceBrenvikLib
