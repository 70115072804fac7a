/*
 * Draws a quadratic curve held by four normalised parameters and lets the mouse move its three
 * points. The parameters own the values; mValues is a copy for drawing and hit testing, so the
 * handlers call Reread and repaint after writing. A press picks the nearest point within reach,
 * opens an edit and puts the point under the pointer, a drag writes on from there, and the release
 * closes the edit.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ModulationCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The value window: a little room around the unit square so that the end
// points can be grabbed.
constexpr float kModCurveLeft = -0.055f;
// Starting at -0.055 the window reaches x 1.045; y runs from 1.1 at the top down to -0.1.
constexpr float kModCurveWidth = 1.0999999f;
constexpr float kModCurveTop = 1.1f;
constexpr float kModCurveHeight = 1.2f;

float ModCurveRound(float v)
{
    return std::trunc(v + 0.5f);
}

} // namespace

ModulationCurve::ModulationCurve(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds, juce::Colour line, juce::Colour arrow,
                                 juce::Colour background)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mLineColour(line),
      mArrowColour(arrow), mBackgroundColour(background)
{
    Reread();
    // Listeners hear of a click at the press: a drag starts editing at once.
    SetClickOnMouseDown(true);
}

ModulationCurve* ModulationCurve::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // The position in the list decides the role, as Reread and Write use fixed indexes 0 to 3, so
    // a list of another length is turned away before a curve is built.
    if (parameters.ids.size() != kParamCount)
        BRENVIK_THROW("Modulation curve " + name + " needs 4 parameters, got " +
                      std::to_string(parameters.ids.size()));
    const WidgetAttributeReader read(node, shared);
    // Held by a smart pointer so that a throw during the set-up below destroys it; release at the
    // end hands it to the caller.
    auto curve = std::make_unique<ModulationCurve>(
        name, shared.mGenerator, parameters.ids, read.Colour("line-color", juce::Colour(0u)),
        read.Colour("arrow-color", juce::Colour(0u)), read.Colour("background-color", juce::Colour(0u)));
    curve->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    curve->Reread();
    ParamTooltipManager::AddComponent(curve.get(), *curve, shared.mParamTooltipManager, parameters);
    return curve.release();
}

juce::Point<float> ModulationCurve::ToPixel(float x, float y) const
{
    // With size minus one the far edge of the window lands on the last pixel. At 200 wide, x = 0
    // gives 0.055 * 199 / 1.1 = 9.95, so pixel 10.
    const auto w = static_cast<float>(getWidth() - 1);
    const auto h = static_cast<float>(getHeight() - 1);
    return {ModCurveRound((x - kModCurveLeft) * w / kModCurveWidth),
            ModCurveRound((kModCurveTop - y) * h / kModCurveHeight)};
}

juce::Point<float> ModulationCurve::ToValue(juce::Point<float> pixel) const
{
    // At least 1, so a component without size does not divide by zero.
    const auto w = static_cast<float>(std::max(1, getWidth()));
    const auto h = static_cast<float>(std::max(1, getHeight()));
    return {kModCurveLeft + pixel.x * kModCurveWidth / w, kModCurveTop - pixel.y * kModCurveHeight / h};
}

void ModulationCurve::Reread()
{
    for (size_t i = 0; i < kParamCount; ++i)
    {
        const IParameterController* controller = FindControllerAt(i);
        mValues[i] = controller != nullptr ? controller->GetValue() : 0.0f;
    }
}

// Changes the parameter only; the copy in mValues stays old until Reread.
void ModulationCurve::Write(size_t which, float value)
{
    // Normalised parameters: a press just outside the square stops at its edge.
    SetParamValue(GetParamIdFromIdx(static_cast<int32_t>(which)), false, std::clamp(value, 0.0f, 1.0f));
}

std::array<int32_t, 2> ModulationCurve::GrabbedParams() const
{
    switch (mGrabbed)
    {
    case kLeft:
        return {-1, 0};
    case kMiddle:
        return {1, 2};
    case kRight:
        return {-1, 3};
    default:
        return {-1, -1};
    }
}

bool ModulationCurve::IgnoresMouse() const
{
    return !isEnabled() && !GetReactToMouseWhenDisabled();
}

void ModulationCurve::mouseDown(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    const juce::Point<float> m = ToValue(e.position);
    // The left end sits at x = 0, so its distance in x is m.x itself. Distances stay squared to
    // compare with kGrabDistance2: 0.02 is a reach of about 0.14.
    const float d1 = m.x * m.x + (mValues[0] - m.y) * (mValues[0] - m.y);
    const float d2 = (mValues[1] - m.x) * (mValues[1] - m.x) + (mValues[2] - m.y) * (mValues[2] - m.y);
    const float d3 = (1.0f - m.x) * (1.0f - m.x) + (mValues[3] - m.y) * (mValues[3] - m.y);
    int32_t best = kLeft;
    float bestDistance = d1;
    // Strictly less, so on a tie the left end wins over the middle and the middle over the right.
    if (d2 < bestDistance)
    {
        best = kMiddle;
        bestDistance = d2;
    }
    if (d3 < bestDistance)
    {
        best = kRight;
        bestDistance = d3;
    }
    if (bestDistance <= kGrabDistance2)
    {
        mGrabbed = best;
        // Edits open before the first write, so that the jump to the pointer belongs to the
        // gesture.
        for (const int32_t index : GrabbedParams())
            if (IParameterController* controller =
                    index >= 0 ? FindControllerAt(static_cast<size_t>(index)) : nullptr)
                controller->BeginEdit();
        mPressValue = m;
        // The start is kept unclamped: after a press at y 1.05, stored as 1, a drag to 0.9 gives
        // 1.05 - 0.15 = 0.9.
        mGrabbedAtPress = {best == kLeft ? 0.0f : best == kRight ? 1.0f : m.x, m.y};
        if (best == kMiddle)
            Write(1, m.x);
        Write(best == kLeft ? 0 : best == kMiddle ? 2 : 3, m.y);
        Reread();
        repaint();
    }
    SmartComponent::mouseDown(e);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    if (mGrabbed != kNone)
    {
        const juce::Point<float> moved = ToValue(e.position) - mPressValue;
        const juce::Point<float> to = mGrabbedAtPress + moved;
        if (mGrabbed == kMiddle)
            Write(1, to.x);
        Write(mGrabbed == kLeft ? 0 : mGrabbed == kMiddle ? 2 : 3, to.y);
        // Reading back gives the clamped values, so the point drawn stops at the edge even when
        // the pointer goes on.
        Reread();
        repaint();
    }
    SmartComponent::mouseDrag(e);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    mPressValue = {};
    if (mGrabbed != kNone)
    {
        for (const int32_t index : GrabbedParams())
            if (IParameterController* controller =
                    index >= 0 ? FindControllerAt(static_cast<size_t>(index)) : nullptr)
                controller->EndEdit();
        // Only after the loop, because GrabbedParams looks at mGrabbed.
        mGrabbed = kNone;
    }
    SmartComponent::mouseUp(e);
}

void ModulationCurve::DrawBackground(juce::Graphics& g)
{
    const auto h = static_cast<float>(getHeight());
    g.setColour(mBackgroundColour);
    g.fillRect(getLocalBounds());

    g.setColour(mArrowColour);
    juce::Path arrows;
    arrows.addArrow({ToPixel(0.0f, 0.0f), ToPixel(0.0f, 1.0f)}, 0.01f * h, 0.04f * h, 0.08f * h);
    arrows.addArrow({ToPixel(0.0f, 0.5f), ToPixel(1.0f, 0.5f)}, 0.01f * h, 0.04f * h, 0.08f * h);
    g.fillPath(arrows);

    g.setColour(mLineColour);
    const float dot = 0.04f * h;
    for (const juce::Point<float> centre :
         {ToPixel(0.0f, mValues[0]), ToPixel(mValues[1], mValues[2]), ToPixel(1.0f, mValues[3])})
        g.fillEllipse(centre.x - dot / 2.0f, centre.y - dot / 2.0f, dot, dot);

    juce::Path curve;
    // The middle point is the control point, which pulls the curve and need not lie on it. With y
    // values 0.2, 0.8 and 0.6 the height halfway is 0.05 + 0.4 + 0.15 = 0.6.
    curve.startNewSubPath(ToPixel(0.0f, mValues[0]));
    curve.quadraticTo(ToPixel(mValues[1], mValues[2]), ToPixel(1.0f, mValues[3]));
    g.strokePath(curve,
                 juce::PathStrokeType(0.01f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ModulationCurve::ParamChanged(uint32_t)
{
    // The id does not matter, since all four values are read again.
    Reread();
    repaint();
}

} // namespace Brenvik::JuceBrenvikLib
