/*
 * Draws the slider's value as one quadratic curve in a centred square, over whatever the base
 * paints as background. SetSpecificAttributes fills the three settings and ties the reversal to
 * the direction; DrawBackground then works out the geometry from the size, scale and value at each
 * paint, so no path is stored. The cursor is the only other state looked after here, refreshed
 * after loading and when the enablement changes.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/CurveSlopeSlider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

CurveSlopeSlider::CurveSlopeSlider(const std::string& name, const ISliderAttribute& attributes,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
}

CurveSlopeSlider::~CurveSlopeSlider() = default;

const DeclarativeUI::AttributesMap& CurveSlopeSlider::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once, by the first slider that asks, and shared by all of them. That works because the
    // entries name members, and the getters and setters are handed the slider to act on.
    static const AttributesMap map = [this]
    {
        AttributesMap result("curveslopeslider", ISlider::GetAttributesMap());
        result.DefReadWrite("curve-size", &CurveSlopeSlider::mCurveSize, 4.0f)
            .DefReadWrite("margin", &CurveSlopeSlider::mMargin, 6.0f)
            .DefReadWrite("rising", &CurveSlopeSlider::mRising, true);
        return result;
    }();
    return map;
}

void CurveSlopeSlider::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    // The style's name is read from the element alone, as there is no style to fall back on yet.
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    constexpr float kCurveSlopeMaxFloat = std::numeric_limits<float>::max();
    // The fallbacks are literals and not the fields' present values, so a missing attribute
    // returns the setting to its default.
    mRising = XMLUtils::GetAttributeBool("rising", node, style, true, constants);
    mMargin = XMLUtils::GetOptionalAttributeWithMax<float>("margin", node, style, 6.0f, constants,
                                                           kCurveSlopeMaxFloat);
    mCurveSize = XMLUtils::GetOptionalAttributeWithMax<float>("curve-size", node, style, 4.0f, constants,
                                                              kCurveSlopeMaxFloat);
    // A rising curve bends up when the value goes down: reversing makes
    // an upward drag bend it upward, whatever the element said.
    mReverse = mRising;
}

// Reads both flags at the time of the call, so a change of mReactToMouseWhenDisabled alone does
// not reach the cursor until the next call.
void CurveSlopeSlider::UpdateCursor()
{
    setMouseCursor(isEnabled() || mReactToMouseWhenDisabled ? juce::MouseCursor::UpDownResizeCursor
                                                            : juce::MouseCursor::NormalCursor);
}

void CurveSlopeSlider::UpdateAfterChildrenLoading()
{
    UpdateCursor();
}

void CurveSlopeSlider::enablementChanged()
{
    UpdateCursor();
    ISlider::enablementChanged();
}

void CurveSlopeSlider::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float scale = GetScale();
    // The shorter side less a margin at both ends: 100 x 60 at scale 1 with a margin of 6 gives 60
    // - 12 = 48.
    const float side = std::min(width, height) - 2.0f * scale * mMargin;
    const float thickness = scale * mCurveSize;
    const float shown = GetSliderValue(GetCurrentParamId());
    // A rising slider is reversed, so the shown value is 1 minus the parameter's; subtracting
    // again makes the bend equal the parameter in both directions.
    const float bend = mRising ? 1.0f - shown : shown;
    // The readers have no lower bound, so a margin can read as minus
    // infinity: the toolkit's paths take finite coordinates only.
    if (!std::isfinite(side) || !std::isfinite(thickness) || !std::isfinite(bend))
        return;
    // Centring puts the spare length on the longer axis: the 48 px square in 100 x 60 starts at
    // (26, 6).
    const float ox = (width - side) * 0.5f;
    const float oy = (height - side) * 0.5f;
    juce::Path curve;
    if (mRising)
    {
        curve.startNewSubPath(ox, oy + side);
        // The control point runs along the diagonal that the curve does not join, from the
        // top-left corner at bend 0 to the bottom-right at 1. At 0.5 it is the square's centre and
        // the curve is straight.
        curve.quadraticTo(ox + bend * side, oy + bend * side, ox + side, oy);
    }
    else
    {
        curve.startNewSubPath(ox, oy);
        // Here the control point runs from the bottom-left corner at bend 0 to the top-right at 1,
        // hence the inverted y.
        curve.quadraticTo(ox + bend * side, oy + (1.0f - bend) * side, ox + side, oy + side);
    }
    g.setColour(GetTextColour());
    g.strokePath(curve,
                 juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

} // namespace Brenvik::JuceBrenvikLib
