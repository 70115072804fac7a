#include "jucebrenviklib/src/toolkit/graphics/ShadowEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowEffectNames.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowMaskCache.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A blur this wide already covers any widget of the editor.
constexpr float kShadowEffectLargestRadius = 512.0f;

// The gradient of the toolkit's rectangle shadow, spread from proportion
// start to 1 of a radial gradient.
void AddShadowEffectFade(juce::ColourGradient& gradient, juce::Colour colour, double start)
{
    gradient.addColour(start, colour);
    for (float i = 0.05f; i < 1.0f; i += 0.1f)
        gradient.addColour(start + (1.0 - static_cast<double>(i)) * (1.0 - start),
                           colour.withMultipliedAlpha(i * i));
}

void DrawShadowEffectEllipse(juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, int radius,
                             juce::Point<int> offset)
{
    const float r = static_cast<float>(radius);
    const juce::Rectangle<float> moved = box + offset.toFloat();
    const juce::Point<float> centre = moved.getCentre();
    const float outerY = moved.getHeight() * 0.5f + r;
    const float outerX = moved.getWidth() * 0.5f + r;
    juce::ColourGradient gradient(colour, centre, colour.withAlpha(0.0f), centre.translated(0.0f, outerY),
                                  true);
    const double start = std::max(0.0, static_cast<double>((moved.getHeight() * 0.5f - r * 0.5f) / outerY));
    AddShadowEffectFade(gradient, colour, start);
    juce::FillType fill(gradient);
    // The circle's gradient stretched to the ellipse.
    fill.transform = juce::AffineTransform::scale(outerX / outerY, 1.0f, centre.x, centre.y);
    g.setFillType(fill);
    g.fillEllipse(moved.expanded(r));
}

int32_t ReadShadowEffectOffsetPart(const BasicShared& shared, const std::string& text)
{
    return XMLUtils::detail::CheckedConvert<int32_t>(XMLUtils::EvaluateWithConstants(shared, text),
                                                     std::numeric_limits<int32_t>::max(),
                                                     ShadowEffectNames::kShadowOffset, "ShadowEffect");
}

} // namespace

void ShadowEffect::InitFromXML(ShadowEffect& effect, const XmlNode* node, const XmlNode* styleNode,
                               const BasicShared& shared, std::string_view prefix)
{
    const std::string p(prefix);
    effect.enabled = XMLUtils::GetAttributeBool(p + std::string(ShadowEffectNames::kShadow), node, styleNode,
                                                false, shared.GetNumericConstants());
    if (const std::optional<juce::Colour> colour = AColour::GetOptionalColourAttribute(
            p + std::string(ShadowEffectNames::kShadowColor), node, styleNode, shared))
        effect.colour = *colour;
    if (const std::optional<float> radius = XMLUtils::GetAttributeWithMax<float>(
            p + std::string(ShadowEffectNames::kShadowRadius), node, styleNode, shared.GetNumericConstants(),
            std::numeric_limits<float>::max()))
        effect.radius = *radius;
    const std::string offset = XMLUtils::GetAttributeWithConstants(shared, ShadowEffectNames::kShadowOffset,
                                                                   prefix, node, styleNode);
    if (offset.empty())
        return;
    const size_t comma = offset.find(',');
    if (comma == std::string::npos || offset.find(',', comma + 1) != std::string::npos)
        BRENVIK_THROW("[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"" + offset +
                      "\".");
    effect.offsetX = ReadShadowEffectOffsetPart(shared, offset.substr(0, comma));
    effect.offsetY = ReadShadowEffectOffsetPart(shared, offset.substr(comma + 1));
}

juce::Point<int> ShadowEffect::ParseOffset(const std::string& text)
{
    if (text.empty())
        return {};
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        BRENVIK_THROW("[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"" + text +
                      "\".");
    const auto part = [](std::string_view piece)
    {
        return XMLUtils::detail::CheckedConvert<int32_t>(
            ArithmeticExpression::Evaluate(piece, XMLUtils::detail::EmptyConstants()),
            std::numeric_limits<int32_t>::max(), ShadowEffectNames::kShadowOffset, "ShadowEffect");
    };
    const std::string_view whole(text);
    return {part(whole.substr(0, comma)), part(whole.substr(comma + 1))};
}

void ShadowEffect::AddAttributesToMapImpl(DeclarativeUI::AttributesMap& map, const Editor& edit,
                                          const Reader& read, std::string_view prefix)
{
    using DeclarativeUI::AttributesHolder;
    using DeclarativeUI::classic_function_tag;
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    const std::string p(prefix);
    const classic_function_tag own;
    map.DefAccessors(p + std::string(ShadowEffectNames::kShadow),
                     WrapGetter([read](const AttributesHolder& h) { return read(h).enabled; }, own),
                     WrapSetter([edit](AttributesHolder& h, bool v) { edit(h).enabled = v; }, own), false)
        .DefAccessors(p + std::string(ShadowEffectNames::kShadowColor),
                      WrapGetter([read](const AttributesHolder& h) { return read(h).colour; }, own),
                      WrapSetter([edit](AttributesHolder& h, juce::Colour v) { edit(h).colour = v; }, own),
                      juce::Colour(0xff000000u))
        .DefAccessors(p + std::string(ShadowEffectNames::kShadowRadius),
                      WrapGetter([read](const AttributesHolder& h) { return read(h).radius; }, own),
                      WrapSetter([edit](AttributesHolder& h, float v) { edit(h).radius = v; }, own), 0.0f)
        .DefAccessors(p + std::string(ShadowEffectNames::kShadowOffset),
                      WrapGetter(
                          [read](const AttributesHolder& h)
                          {
                              const ShadowEffect& shadow = read(h);
                              return std::to_string(shadow.offsetX) + "," + std::to_string(shadow.offsetY);
                          },
                          own),
                      WrapSetter(
                          [edit](AttributesHolder& h, const std::string& text)
                          {
                              const juce::Point<int> offset = ParseOffset(text);
                              ShadowEffect& shadow = edit(h);
                              shadow.offsetX = offset.x;
                              shadow.offsetY = offset.y;
                          },
                          own),
                      std::string());
}

int ShadowEffect::GetPixelRadius(float scale) const
{
    const float scaled = radius * scale;
    if (!(scaled > 0.0f))
        return 0;
    return static_cast<int>(std::min(scaled, kShadowEffectLargestRadius));
}

juce::Point<int> ShadowEffect::GetPixelOffset(float scale) const
{
    const auto scaled = [scale](int32_t value)
    {
        const float v = static_cast<float>(value) * scale;
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
    };
    return {scaled(offsetX), scaled(offsetY)};
}

juce::Path ShadowEffect::OutsideOf(const juce::Path& shape, juce::Rectangle<float> area)
{
    juce::Path outside;
    outside.addRectangle(area);
    outside.addPath(shape);
    outside.setUsingNonZeroWinding(false);
    return outside;
}

void ShadowEffect::Draw(juce::Graphics& g, const ComponentShape& shape, float scale,
                        bool allowApproximation) const
{
    if (!enabled || colour.getAlpha() == 0)
        return;
    const int r = GetPixelRadius(scale);
    if (r <= 0)
        return;
    const juce::Point<int> offset = GetPixelOffset(scale);
    const bool sized = shape.bounds.getWidth() > 0.0f && shape.bounds.getHeight() > 0.0f;
    if (!inner && allowApproximation && sized && shape.kind == ComponentShape::Kind::Ellipse)
    {
        DrawShadowEffectEllipse(g, shape.bounds, colour, r, offset);
        return;
    }
    if (!inner && allowApproximation && sized && shape.kind == ComponentShape::Kind::Rectangle)
    {
        juce::DropShadow(colour, r, offset).drawForRectangle(g, shape.bounds.toNearestInt());
        return;
    }
    const juce::Path path = ComponentShape::ToPath(shape);
    if (path.isEmpty())
        return;
    if (!inner)
    {
        ShadowMaskCache::DrawForPath(g, colour, r, offset, path);
        return;
    }
    // The shadow of everything around the shape, seen through the shape.
    const float reach = static_cast<float>(r + std::abs(offset.x) + std::abs(offset.y) + 2);
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path);
    ShadowMaskCache::DrawForPath(g, colour, r, offset, OutsideOf(path, path.getBounds().expanded(reach)));
}

} // namespace Brenvik::JuceBrenvikLib
