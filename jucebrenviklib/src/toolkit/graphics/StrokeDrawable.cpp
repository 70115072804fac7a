/*
 * Strokes a shape's outline from a thickness, a dash length and the colour or gradient of its base
 * class. Values from XML are stored as written, while the getters and setters work in pixels and
 * convert through the scale. PaintInBounds reads the resolved values on each call, so a change of
 * scale needs no update here.
 */
#include "StrokeDrawable.h"

#include <algorithm>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/OptionalPrefixedAttribute.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Thinner strokes vanish when rasterised.
constexpr float kThinnestStroke = 0.1f;

// The cast is unchecked: only a drawable that really is a StrokeDrawable may be passed, which
// holds as long as strokes have strokes as parents.
const StrokeDrawable& Stroke(const IDrawable& drawable)
{
    return static_cast<const StrokeDrawable&>(drawable);
}

} // namespace

StrokeDrawable::~StrokeDrawable() = default;

const DeclarativeUI::AttributesMap& StrokeDrawable::GetAttributesMap() const
{
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    // Built once, on the first call, and shared by all strokes; the returned reference stays valid
    // afterwards.
    static const DeclarativeUI::AttributesMap map = []
    {
        constexpr DeclarativeUI::classic_function_tag own;
        DeclarativeUI::AttributesMap attributes("stroke-drawable");
        // Lengths are read and written in pixels, stored in design units.
        attributes
            .DefAccessors("thickness",
                          WrapGetter([](const StrokeDrawable& d) { return d.GetThickness(); }, own),
                          WrapSetter([](StrokeDrawable& d, float v) { d.SetThickness(v); }, own), 0.0f)
            .DefAccessors("dash-length",
                          WrapGetter([](const StrokeDrawable& d) { return d.GetDashLength(); }, own),
                          WrapSetter([](StrokeDrawable& d, float v) { d.SetDashLength(v); }, own), 0.0f);
        AddColourAttributesToMap<StrokeDrawable>(attributes);
        return attributes;
    }();
    return map;
}

float StrokeDrawable::GetThickness() const
{
    // The lambda names the member to look up, so the same resolving code serves both lengths; a
    // value set nowhere gives 0.
    return ResolveScaled(
        [](const IDrawable& d) -> const auto& { return Stroke(d).mThickness; }, 0.0f);
}

float StrokeDrawable::GetDashLength() const
{
    return ResolveScaled(
        [](const IDrawable& d) -> const auto& { return Stroke(d).mDashLength; }, 0.0f);
}

void StrokeDrawable::SetThickness(float thickness)
{
    // The inverse of the getter: at scale 2, setting 4 pixels stores 2, and GetThickness returns 4
    // again.
    SetScaledProperty(mThickness, thickness);
}

void StrokeDrawable::SetDashLength(float dashLength)
{
    SetScaledProperty(mDashLength, dashLength);
}

bool StrokeDrawable::IsInvisible() const
{
    if (GetThickness() <= 0.0f)
        return true;
    const juce::Colour colour = GetColour();
    if (!GetUseGradient())
        return colour.getAlpha() == 0;
    // A single stop is drawn against the colour, so the colour counts too.
    const Gradient& gradient = GetGradient();
    const bool stopsTransparent =
        std::all_of(gradient.stops.begin(), gradient.stops.end(),
                    [](const GradientStop& stop) { return stop.colour.getAlpha() == 0; });
    // One transparent stop with an opaque colour gives false, because the colour shows at the
    // other end; with two or more stops the colour is not considered.
    return stopsTransparent && (gradient.stops.size() != 1 || colour.getAlpha() == 0);
}

void StrokeDrawable::InitFromXML(const XmlNode* node, const XmlNode* styleNode,
                                 const ISharedConstants& context, std::string_view prefix, bool withBounds)
{
    // Assigned directly and not through SetThickness, since the written value is already in design
    // units: 4 at scale 2 is drawn 8 pixels wide.
    mThickness = XMLUtils::GetOptionalPrefixedAttribute<float>("thickness", prefix, node, styleNode, context);
    ReadColourFromXML(node, styleNode, context, prefix);
    mDashLength =
        XMLUtils::GetOptionalPrefixedAttribute<float>("dash-length", prefix, node, styleNode, context);
    if (withBounds)
        InitBoundsFromXML(node, styleNode, context, prefix);
}

void StrokeDrawable::PaintInBounds(juce::Graphics& g, const ComponentShape& outline)
{
    float thickness = GetThickness();
    // Only positive values are raised: 0.05 becomes 0.1, while 0 stays 0 and ends the painting
    // below.
    if (thickness > 0.0f)
        thickness = std::max(thickness, kThinnestStroke);
    const juce::Rectangle<float>& box = outline.bounds;
    // The box must have both extents even if the path is a flat line; the negated test also turns
    // away NaN.
    if (!(box.getWidth() > 0.0f && box.getHeight() > 0.0f && thickness > 0.0f))
        return;

    const juce::Graphics::ScopedSaveState state(g);
    const juce::Path path = ComponentShape::ToPath(outline);
    // A stroke reaches half its thickness beyond the path, and mitred corners reach further, so
    // the filled area is wider than the path.
    const juce::Rectangle<float> area = path.getBounds().expanded(thickness * 2.0f);
    if (!ApplyFill(g, box, area))
        return;

    const juce::PathStrokeType stroke(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const float dash = GetDashLength();
    if (dash > 0.0f)
    {
        // Dash and gap are equally long: 5 paints 0 to 5 and leaves 5 to 10 open. The butt ends
        // add nothing to a dash.
        const float pattern[] = {dash, dash};
        juce::Path dashed;
        stroke.createDashedStroke(dashed, path, pattern, 2);
        // createDashedStroke returns the outlines of the dashes, which are filled; stroking them
        // would draw their edges.
        g.fillPath(dashed);
    }
    else
        g.strokePath(path, stroke);
}

} // namespace Brenvik::JuceBrenvikLib
