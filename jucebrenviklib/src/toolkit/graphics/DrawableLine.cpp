/*
 * Turns end points given in pixels into fractions of the reference size, and back into pixels at
 * each paint. A line without points of its own takes them from the nearest parent that has some,
 * so GetLine, not mLine, is what Paint uses. The stroke itself is read and drawn by
 * StrokeDrawable.
 */
#include "DrawableLine.h"

#include "jucebrenviklib/src/toolkit/graphics/OptionalPrefixedAttribute.h"

namespace Brenvik::JuceBrenvikLib
{

DrawableLine::DrawableLine(std::string name)
{
    SetName(std::move(name));
}

DrawableLine::DrawableLine(const DrawableLine& other) : StrokeDrawable(other), mLine(other.mLine)
{
    // Until the owner links the copy, one with no line of its own has nothing to inherit and
    // GetLine gives all 0.
    IDrawable::SetParent(nullptr);
    IDrawable::SetRepaintHandler(nullptr);
    IDrawable::SetScaleSource(nullptr);
}

DrawableLine::~DrawableLine() = default;

DrawableLine::Line DrawableLine::GetLine() const
{
    // The search starts at this line and takes all four values from one drawable; coordinates of
    // child and parent are never mixed.
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
    {
        // Any other kind of parent has no line to lend.
        const auto* line = dynamic_cast<const DrawableLine*>(drawable);
        if (line == nullptr)
            break;
        if (line->mLine.has_value())
            return *line->mLine;
    }
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

void DrawableLine::SetLine(const Line& line)
{
    SetProperty(mLine, line);
}

void DrawableLine::InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                               std::string_view /*prefix*/, bool /*withBounds*/)
{
    StrokeDrawable::InitFromXML(node, styleNode, context, "line-", false);
    const auto read = [&](std::string_view word)
    { return XMLUtils::GetOptionalPrefixedAttribute<float>(word, "", node, styleNode, context); };
    const std::optional<float> x1 = read("x1");
    const std::optional<float> x2 = read("x2");
    const std::optional<float> y1 = read("y1");
    const std::optional<float> y2 = read("y2");
    // With no coordinate at all mLine stays as it was, so an unset line goes on inheriting. A
    // single one is enough to make an own line, with 0 for the others.
    if (!x1 && !x2 && !y1 && !y2)
        return;
    // Points are written in pixels of the component as the view file lays
    // it out; without a size to relate them to, nothing can be kept.
    const juce::Rectangle<float> reference = GetReferenceBounds();
    const float w = reference.getWidth();
    const float h = reference.getHeight();
    // In a 100 x 20 reference, (0, 10) to (100, 10) becomes 0, 0.5, 1, 0.5. Without a size the
    // zeros are stored as an own line, which hides the parent's.
    if (w > 0.0f && h > 0.0f)
        SetLine({x1.value_or(0.0f) / w, y1.value_or(0.0f) / h, x2.value_or(0.0f) / w, y2.value_or(0.0f) / h});
    else
        SetLine({0.0f, 0.0f, 0.0f, 0.0f});
}

void DrawableLine::Paint(juce::Graphics& g)
{
    const juce::Rectangle<float> reference = GetReferenceBounds();
    const float w = reference.getWidth();
    const float h = reference.getHeight();
    const Line line = GetLine();
    ComponentShape shape;
    shape.kind = ComponentShape::Kind::Path;
    shape.path.startNewSubPath(line[0] * w, line[1] * h);
    shape.path.lineTo(line[2] * w, line[3] * h);
    shape.bounds = GetBounds();
    // Written as a negation so that a NaN size also falls back to the path's own box.
    if (!(shape.bounds.getWidth() > 0.0f && shape.bounds.getHeight() > 0.0f))
        shape.bounds = shape.path.getBounds();
    PaintInBounds(g, shape);
}

} // namespace Brenvik::JuceBrenvikLib
