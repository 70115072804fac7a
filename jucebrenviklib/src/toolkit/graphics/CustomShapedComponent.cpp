/*
 * Builds a component whose outline is a list of points from XML, open or closed, and paints its
 * fill, border and overlay along it. Create validates the points, and UpdateAfterChildrenLoading
 * turns them into a path scaled to a 1 x 1 box. UpdateChildrenBounds then stretches that path to
 * the current size, and painting and the outline methods use the result.
 */
#include "jucebrenviklib/src/toolkit/graphics/CustomShapedComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// How far along each edge the cubic's control points sit, as a fraction of
// the corner size.
constexpr float kCustomShapeControlFraction = 0.45f;
// The thinnest border that is still drawn.
constexpr float kCustomShapeThinnestBorder = 0.1f;

// The unit vector from a to b along the dominant axis: the edges of a
// cubic-rounded shape are horizontal or vertical.
juce::Point<float> CustomShapeEdgeDirection(juce::Point<float> a, juce::Point<float> b)
{
    // A step of (10, -3) gives (1, 0). A tie counts as horizontal, and two equal points give (0,
    // 0).
    const juce::Point<float> d = b - a;
    if (std::abs(d.x) >= std::abs(d.y))
        return {d.x > 0.0f ? 1.0f : (d.x < 0.0f ? -1.0f : 0.0f), 0.0f};
    return {0.0f, d.y > 0.0f ? 1.0f : -1.0f};
}

ComponentShape CustomShapePathShape(juce::Path path)
{
    ComponentShape shape;
    shape.kind = ComponentShape::Kind::Path;
    // The bounds are read before the path is moved away; afterwards there would be nothing
    // dependable to measure.
    shape.bounds = path.getBounds();
    shape.path = std::move(path);
    return shape;
}

} // namespace

CustomShapedComponent::CustomShapedComponent(const std::string& name, Shape shape)
    : SmartComponent(name), mShape(std::move(shape))
{
}

CustomShapedComponent* CustomShapedComponent::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    Shape shape;
    shape.closed = XMLUtils::GetAttributeBool("closed-shape", node, style, true, constants);
    // The cap style matters just for open ends, so a closed shape does not read or check it.
    if (!shape.closed)
    {
        const std::string cap = XMLUtils::GetAttributeWithConstants(shared, "end-cap-style", "", node, style);
        if (cap == "square")
            shape.endCap = juce::PathStrokeType::square;
        else if (cap == "rounded")
            shape.endCap = juce::PathStrokeType::rounded;
        else if (!cap.empty() && cap != "butt")
            BRENVIK_THROW("CustomShapedComponent " + name + " has invalid end-cap-style : " + cap);
    }
    shape.cubicRoundedCorners =
        XMLUtils::GetAttributeBool("cubic-rounded-corners", node, style, false, constants);
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Points come from the node's own children; the predefined style is not consulted for them.
    for (XMLUtils::FoundNode point = XMLUtils::FindChildNode(node, "point"); point; XMLUtils::Advance(point))
    {
        const auto x =
            XMLUtils::GetAttributeWithMax<float>("x", point.node, nullptr, constants, kLargest, name);
        const auto y =
            XMLUtils::GetAttributeWithMax<float>("y", point.node, nullptr, constants, kLargest, name);
        if (!std::isfinite(x) || !std::isfinite(y))
            BRENVIK_THROW("CustomShapedComponent " + name + " has a point out of range");
        shape.points.emplace_back(x, y);
    }
    // This also guarantees MakeUnitPath a first point and neighbours to work with.
    if (shape.points.size() < 2 || (shape.closed && shape.points.size() < 3))
        BRENVIK_THROW("CustomShapedComponent " + name +
                      " needs at least 2 points to be drawn, 3 points if closed");
    return new CustomShapedComponent(name, std::move(shape));
}

// Divides by the width and height, so both must be nonzero; the caller checks. The point (50, 30)
// in a 200 x 60 component becomes (0.25, 0.5).
juce::Path CustomShapedComponent::MakeUnitPath(float f, float width, float height) const
{
    juce::Path path;
    const std::vector<juce::Point<float>>& points = mShape.points;
    const size_t n = points.size();
    const juce::AffineTransform toUnit = juce::AffineTransform::scale(1.0f / width, 1.0f / height);
    // Without cubic corners the path stays sharp here, and UpdateChildrenBounds rounds it at its
    // final size.
    if (f <= 0.0f || !mShape.cubicRoundedCorners)
    {
        path.startNewSubPath(points.front());
        for (size_t i = 1; i < n; ++i)
            path.lineTo(points[i]);
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
        {
            const juce::Point<float> p = points[i];
            // The ends of an open shape have one edge, so there is no corner to round.
            const bool plainEnd = !mShape.closed && (i == 0 || i == n - 1);
            if (plainEnd)
            {
                if (i == 0)
                    path.startNewSubPath(p);
                else
                    path.lineTo(p);
                continue;
            }
            // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i
            // = 0 and leads to the last point.
            const juce::Point<float> dIn = CustomShapeEdgeDirection(points[(i + n - 1) % n], p);
            const juce::Point<float> dOut = CustomShapeEdgeDirection(p, points[(i + 1) % n]);
            // For a corner at (100, 0) entered from the left and left downward with f = 20, the
            // curve starts at (80, 0), has control points (91, 0) and (100, 9), and ends at (100,
            // 20).
            const juce::Point<float> start = p - dIn * f;
            if (i == 0)
                path.startNewSubPath(start);
            else
                path.lineTo(start);
            path.cubicTo(p - dIn * (kCustomShapeControlFraction * f),
                         p + dOut * (kCustomShapeControlFraction * f), p + dOut * f);
        }
    }
    if (mShape.closed)
        path.closeSubPath();
    path.applyTransform(toUnit);
    return path;
}

void CustomShapedComponent::UpdateAfterChildrenLoading()
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f || mShape.points.empty())
        return;
    // The unit path has to exist before UpdateChildrenBounds is called, which scales it to pixels.
    mUnitPath = MakeUnitPath(GetCornerSize(), w, h);
    UpdateChildrenBounds();
}

void CustomShapedComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Clearing first leaves an empty path when the component has no area, instead of one for the
    // previous size.
    mScaledPath.clear();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (w > 0.0f && h > 0.0f)
    {
        mScaledPath = mUnitPath;
        mScaledPath.applyTransform(juce::AffineTransform::scale(w, h));
        // Rounding after the scaling keeps the radius at f pixels whatever the size; before it,
        // corners would stretch with the component.
        if (const float f = GetCornerSize(); f > 0.0f && !mShape.cubicRoundedCorners)
            mScaledPath = mScaledPath.createPathWithRoundedCorners(f);
    }
    repaint();
}

float CustomShapedComponent::GetBorderPixels() const
{
    const float t = GetBorder().GetThickness();
    // A thickness of 0.05 is raised to 0.1, while zero or less means no border.
    return t > 0.0f ? std::max(t, kCustomShapeThinnestBorder) : 0.0f;
}

ComponentShape CustomShapedComponent::GetOutline() const
{
    if (mShape.closed)
        return CustomShapePathShape(mScaledPath);
    const float t = GetBorderPixels();
    // An open shape consists of its stroke alone, so without a border the result is an unset
    // outline.
    if (t <= 0.0f)
        return {};
    juce::Path stroked;
    juce::PathStrokeType(t, juce::PathStrokeType::mitered, mShape.endCap)
        .createStrokedPath(stroked, mScaledPath);
    return CustomShapePathShape(std::move(stroked));
}

ComponentShape CustomShapedComponent::GetInnerOutline() const
{
    // An open line encloses nothing, so it has no inside to report.
    if (!mShape.closed)
        return {};
    return SmartComponent::GetInnerOutline();
}

void CustomShapedComponent::DrawBackground(juce::Graphics& g)
{
    const ADrawable& drawable = GetCurrentDrawable();
    juce::Graphics::ScopedSaveState state(g);
    if (mShape.closed)
    {
        // With the clip set to the path, filling the whole rectangle colours just the shape.
        g.reduceClipRegion(mScaledPath);
        if (const juce::Colour fill = drawable.GetBackground().GetColour(); fill.getAlpha() != 0)
        {
            g.setColour(fill);
            g.fillRect(getLocalBounds());
        }
    }
    if (const juce::Colour border = drawable.GetBorder().GetColour(); border.getAlpha() != 0)
    {
        // A closed shape's outer half of the stroke is clipped away.
        const float t = GetBorderPixels() * (mShape.closed ? 2.0f : 1.0f);
        if (t > 0.0f)
        {
            g.setColour(border);
            g.strokePath(mScaledPath, juce::PathStrokeType(t, juce::PathStrokeType::mitered, mShape.endCap));
        }
    }
    // The overlay comes last so that it covers both fill and border. Open shapes get neither fill
    // nor overlay.
    if (mShape.closed)
        if (const juce::Colour overlay = drawable.GetForeground().GetColour(); overlay.getAlpha() != 0)
        {
            g.setColour(overlay);
            g.fillRect(getLocalBounds());
        }
}

} // namespace Brenvik::JuceBrenvikLib
