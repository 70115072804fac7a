/*
 * Draws a ring with a short thumb arc that marks the value, on top of the soft knob's geometry and
 * attributes. Attributes are read by the base first, then checked and extended here. Painting
 * turns the displayed value into a start and length along the travel, and draws ring, thumb and
 * learn overlay in that order from one shared arc description. The same parser serves the view
 * file and the attributes map, so both accept the same thumb positions.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SlidingKnob.h"

#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

SlidingKnob::SlidingKnob(const std::string& name, const ISliderAttribute& attributes,
                         DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds)
    : SoftKnob(name, attributes, generator, paramIds)
{
}

SlidingKnob::~SlidingKnob() = default;

// The match is case-sensitive, so "Left" is refused, and so is an empty text.
ThumbPosition SlidingKnob::ParseThumbPosition(const std::string& text, const std::string& context)
{
    if (text == "standard")
        return ThumbPosition::Standard;
    if (text == "centered")
        return ThumbPosition::Centered;
    if (text == "left")
        return ThumbPosition::Left;
    if (text == "right")
        return ThumbPosition::Right;
    throw CException(context + ": thumb-position unknown: '" + text + "'.", "SlidingKnob", __LINE__);
}

void SlidingKnob::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The base has to run first: the bipolar check below reads the style that it fills in.
    SoftKnob::SetSpecificAttributes(node, shared);
    const std::string name = getName().toStdString();
    // The thumb shows one value on one ring: there is no centre to start from.
    if (Style().bipolar)
        throw CException(name + ": SlidingKnob can't be bipolar.", "SlidingKnob", __LINE__);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // The current angle is the fallback, so a missing attribute leaves it alone, while a missing
    // thumb position means "standard".
    mThumbAngle = XMLUtils::GetOptionalAttributeWithMax<float>("thumb-angle", node, style, mThumbAngle,
                                                               shared.GetNumericConstants(),
                                                               std::numeric_limits<float>::max());
    mThumbPosition = ParseThumbPosition(
        XMLUtils::GetAttributeWithConstants(shared, "thumb-position", "", node, style, "standard"), name);
    repaint();
}

std::pair<float, float> SlidingKnob::GetThumbSpan(float v) const
{
    const float sweep = Style().angle + Style().leftAngle;
    // Turns radians into a share of the travel: the default 0.15707964 over a sweep of 5.340708 is
    // 0.0294. A sweep of 0 gives infinity or NaN, which the check below catches.
    const float length = mThumbAngle / sweep;
    // A travel of no size, or odd angles from the view file, show no thumb.
    if (!std::isfinite(length) || !std::isfinite(v))
        return {0.0f, 0.0f};
    switch (mThumbPosition)
    {
    // The start may be negative here, at v = 0 by half a length; drawing without wrap cuts that
    // part off.
    case ThumbPosition::Centered:
        return {v - 0.5f * length, length};
    case ThumbPosition::Left:
        return {v - length, length};
    case ThumbPosition::Right:
        return {v, length};
    case ThumbPosition::Standard:
        break;
    }
    // The share of the thumb lying before the value equals the value itself: it starts at 0 for v
    // = 0, reaches from 0.485 to 0.515 for 0.5 with the default length, and ends exactly at 1 for
    // v = 1.
    return {v - length * v, length};
}

void SlidingKnob::DrawBackground(juce::Graphics& g)
{
    // The ring keeps its normal size whatever "hover-radius" says: arcs are
    // scaled from the hovered radius back to it.
    const float resolved = ResolveHoverPair(Style().radius, Style().hoverRadius);
    // If hovering halves the radius, the factor is 2 and cancels it. A resolved radius of 0 would
    // divide by zero, so the factor is then 1.
    const float normal = resolved > 0.0f ? Style().radius / resolved : 1.0f;
    ArcPiece ring;
    ring.start = 0.0f;
    ring.length = 1.0f;
    ring.scale = normal;
    // The thickness takes the same factor, so the band keeps its width as well as its radius.
    ring.thickness = Style().ringThickness * normal;
    // Pieces are clamped into the travel, never carried round to the other end.
    ring.wrap = false;
    ring.colour = GetBackgroundFillColour();
    DrawArc(g, ring);

    // Hide mode 2 asks the view to leave its value to the features.
    if (GetHiddenMode() != 2)
    {
        const auto [start, length] = GetThumbSpan(GetDisplayedValue());
        // Copied from the ring, so the thumb has the same scale, thickness and clamping and covers
        // the ring exactly.
        ArcPiece thumb = ring;
        thumb.colour = GetForeground().GetColour();
        thumb.start = start;
        thumb.length = length;
        // A length of 0 marks a thumb that cannot be placed, and a negative angle is left out as
        // well.
        if (length > 0.0f)
            DrawArc(g, thumb);
    }

    // Unset while disabled without reacting to the pointer.
    const juce::Colour overlay = GetStateOverlayColour();
    if (overlay.getAlpha() == 0)
        return;
    // Drawn last over the full travel, so an opaque overlay hides the thumb too.
    ring.colour = overlay;
    DrawArc(g, ring);
}

const DeclarativeUI::AttributesMap& SlidingKnob::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once, on the first call, and then shared by all sliding knobs. The entries hold member
    // pointers, not values of the instance that happened to build the map.
    static const AttributesMap map = [this]
    {
        AttributesMap m("slidingknob", SoftKnob::GetAttributesMap());
        m.DefReadWrite("thumb-angle", &SlidingKnob::mThumbAngle, kDefaultThumbAngle);
        // The enum goes through the map as its integer value, so "centered" is parsed to 1.
        m.DefReadWrite("thumb-position", &SlidingKnob::mThumbPosition,
                       static_cast<int>(ThumbPosition::Standard),
                       [](const std::string& text, const std::string& context)
                       { return static_cast<int>(SlidingKnob::ParseThumbPosition(text, context)); });
        return m;
    }();
    return map;
}

} // namespace Brenvik::JuceBrenvikLib
