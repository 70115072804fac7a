/*
 * Draws a glow around a single child, using the child's bounds and corner settings for the
 * outline. The thickness arrives as a length and is turned into a share of the component's height
 * once the children are loaded, so the glow scales with later resizes. Each paint works out
 * outline and width afresh, so no cached shape can go stale.
 */
#include "jucebrenviklib/src/toolkit/graphics/Glower.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{

Glower::Glower(const std::string& name, float thickness, juce::Colour colour)
    : SmartComponent(name), mThickness(thickness), mColour(colour)
{
}

Glower* Glower::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto thickness = XMLUtils::GetAttributeWithMax<float>(
        "glow-thickness", node, style, shared.GetNumericConstants(), std::numeric_limits<float>::max(), name);
    const juce::Colour colour = AColour::GetColourAttribute("glow-color", node, style, shared, name);
    return new Glower(name, thickness, colour);
}

void Glower::UpdateAfterChildrenLoading()
{
    const auto& children = GetRecordedChildren();
    // Checked before the thickness is converted, so a rejected component keeps its thickness as
    // read.
    if (children.size() != 1 || children.front().child == nullptr)
        BRENVIK_THROW("Glower component " + getName().toStdString() + " must have only one child.");
    if (!mRelativeThickness && getHeight() > 0)
    {
        // A thickness of 6 at height 120 becomes 0.05, which gives 12 at height 240. The flag
        // keeps a second call from dividing again; at height 0 the thickness stays a plain length.
        mThickness /= static_cast<float>(getHeight());
        mRelativeThickness = true;
    }
}

float Glower::GetGlowWidth() const
{
    const float width = mRelativeThickness ? mThickness * static_cast<float>(getHeight()) : mThickness;
    // The finite test has to come first, because clamping a NaN returns NaN.
    return std::isfinite(width) ? std::clamp(width, 0.0f, 4096.0f) : 0.0f;
}

juce::Path Glower::GetChildOutline() const
{
    juce::Path outline;
    const auto& children = GetRecordedChildren();
    if (children.empty() || children.front().child == nullptr)
        return outline;
    const DeclarativeUI::SmartComponent& child = *children.front().child;
    const juce::Rectangle<float> r = child.getBounds().toFloat();
    const ADrawable::Sides corners = child.GetCorners();
    if (corners == ADrawable::kNoSide)
    {
        outline.addRectangle(r);
        return outline;
    }
    const float size = child.GetCornerSize();
    const auto has = [corners](ADrawable::Sides side) { return (corners & side) != 0; };
    // A corner is rounded when either side that meets there is flagged: kTop alone rounds the two
    // upper corners, and kTop with kLeft also the lower left one.
    outline.addRoundedRectangle(
        r.getX(), r.getY(), r.getWidth(), r.getHeight(), size, size,
        has(ADrawable::kTop) || has(ADrawable::kLeft), has(ADrawable::kTop) || has(ADrawable::kRight),
        has(ADrawable::kBottom) || has(ADrawable::kLeft), has(ADrawable::kBottom) || has(ADrawable::kRight));
    return outline;
}

void Glower::DrawBackground(juce::Graphics& g)
{
    // The component's own background goes first, so the glow lies on top of it.
    SmartComponent::DrawBackground(g);
    const juce::Path outline = GetChildOutline();
    if (outline.isEmpty())
        return;
    ALookAndFeel::GetInstance()->StrokeGlowingPath(g, outline, mColour, 1.0f, GetGlowWidth());
}

} // namespace Brenvik::JuceBrenvikLib
