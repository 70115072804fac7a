/*
 * Paints up to two pairs of fading wedges, one pair per axis, from two stored fractions of the
 * component's size. The setters store their value and ask for a repaint, and DrawBackground works
 * everything out again from the current size and fields, so setters and resizes may come in any
 * order. Each pair is built once in FillRandomnessWedges and mirrored to the opposite side.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/RandomnessMarker.h"

#include <cmath>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// One wedge from apex to the arc of the central circle, filled fading from
// the centre to the apex, then its mirror image by mirror.
void FillRandomnessWedges(juce::Graphics& g, juce::Point<float> centre, juce::Point<float> apex, float radius,
                          float fromDegrees, float toDegrees, juce::Colour colour, float alpha,
                          const juce::AffineTransform& mirror)
{
    juce::Path wedge;
    wedge.startNewSubPath(apex);
    // JUCE measures these angles clockwise from twelve o'clock, so -45 to 45 is the top of the
    // circle. The final false joins the arc to the apex with a straight line instead of starting a
    // new sub-path.
    wedge.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians(fromDegrees),
                        juce::degreesToRadians(toDegrees), false);
    wedge.closeSubPath();
    const auto inner = static_cast<juce::uint8>(std::lround(alpha * 255.0f));
    const juce::ColourGradient gradient(colour.withAlpha(inner), centre, colour.withAlpha(juce::uint8(0)),
                                        apex, true);
    g.setGradientFill(gradient);
    g.fillPath(wedge);
    wedge.applyTransform(mirror);
    // The gradient is radial about the centre, which the mirror leaves in place, so it fits the
    // second wedge unchanged.
    g.setGradientFill(gradient);
    g.fillPath(wedge);
}

} // namespace

RandomnessMarker::RandomnessMarker(const std::string& name) : SmartComponent(name)
{
    setInterceptsMouseClicks(false, false);
}

void RandomnessMarker::SetHighlighted(bool highlighted)
{
    mHighlighted = highlighted;
    repaint();
}

void RandomnessMarker::SetColour(juce::Colour colour)
{
    mColour = colour;
    repaint();
}

void RandomnessMarker::SetMinimumSize(int32_t size)
{
    mMinimumSize = size;
    repaint();
}

void RandomnessMarker::SetHorizontalAmount(float amount)
{
    mHorizontalAmount = amount;
    repaint();
}

void RandomnessMarker::SetVerticalAmount(float amount)
{
    mVerticalAmount = amount;
    repaint();
}

void RandomnessMarker::DrawBackground(juce::Graphics& g)
{
    if (mHorizontalAmount == 0.0f && mVerticalAmount == 0.0f)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto m = static_cast<float>(mMinimumSize);
    const float alpha = mHighlighted ? 0.5f : 0.3f;
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    const float v = mVerticalAmount * h;
    // An axis whose extent does not exceed the central diameter gets no wedge. With h = 80 and an
    // amount of 0.9, v is 72 and the apex sits at y = 4.
    if (m < v)
        FillRandomnessWedges(g, centre, {w / 2.0f, (h - v) / 2.0f}, m / 2.0f, -45.0f, 45.0f, mColour, alpha,
                             juce::AffineTransform::verticalFlip(h));
    const float u = mHorizontalAmount * w;
    if (m < u)
        FillRandomnessWedges(
            g, centre, {(w - u) / 2.0f, h / 2.0f}, m / 2.0f, -135.0f, -45.0f, mColour, alpha,
            juce::AffineTransform::rotation(juce::MathConstants<float>::pi, centre.x, centre.y));
}

} // namespace Brenvik::JuceBrenvikLib
