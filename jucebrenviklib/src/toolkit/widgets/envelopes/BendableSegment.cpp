/*
 * Draws a small handle and turns vertical mouse movement on it into a signed curvature. The mouse
 * handlers pass press, drag and release on to the owner; a drag changes the curvature when the
 * owner calls back into BendFromDrag, which asks it for the heights of the two end points and
 * leaves the arithmetic to BentCurvature. A press has to come first, because it sets the position
 * from which drag steps are counted. A double click bypasses that path and writes the curvature
 * itself before it tells the owner.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BendableSegment.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kSegmentWidth = 26;
constexpr int kSegmentHeight = 38;
// Pixels per logarithmic unit: while the curvature c keeps its sign, 50 pixels multiply or divide
// 1 + |c| by e.
constexpr double kSegmentDragPixels = 50.0;
constexpr double kSegmentFineDragPixels = 500.0;
// Share of the distance to white that remains after lightening, 5/7.
constexpr float kSegmentLighten = 0.71428573f;
// These proportions are multiplied by the width, for vertical distances too, so a taller handle
// shows the same picture around its centre.
constexpr float kSegmentDisc = 7.5f / 26.0f;
constexpr float kSegmentArrowGap = 7.0f / 26.0f;
constexpr float kSegmentArrowLength = 0.225f;

} // namespace

BendableSegment::BendableSegment(const std::string& name, Owner* owner, int32_t index)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, kSegmentWidth, kSegmentHeight);
}

// Works on 1 + |current|, so the logarithm gets an argument of at least 1 and is finite at 0. A
// positive delta lowers the curvature in both branches: with 0.2, 1 becomes 2 * exp(-0.2) - 1 =
// 0.637 and -1 becomes 1 - 2 * exp(0.2) = -1.443.
float BendableSegment::BentCurvature(float current, double delta, float maximum)
{
    const auto d = static_cast<float>(delta);
    const float bent = current >= 0.0f ? std::expm1(std::log(1.0f + current) - d)
                                       : -std::expm1(std::log(1.0f - current) + d);
    return std::min(std::max(bent, -maximum), maximum);
}

void BendableSegment::BendFromDrag(BendableSegment& segment, float y, bool fine)
{
    double delta = (static_cast<double>(segment.mPreviousDragY) - static_cast<double>(y)) /
                   (fine ? kSegmentFineDragPixels : kSegmentDragPixels);
    // Each call covers the movement since the last one. What goes beyond the curvature limit is
    // not saved up, so a reversed drag bends back at once.
    segment.mPreviousDragY = y;
    Owner* owner = segment.mOwner;
    if (owner == nullptr)
        return;
    // Dragging up bends towards the upper side whichever way the segment runs.
    if (owner->GetPointPixelY(segment.mIndex) < owner->GetPointPixelY(segment.mIndex + 1))
        delta = -delta;
    segment.mCurvature = BentCurvature(segment.mCurvature, delta, owner->GetMaxCurvature());
}

void BendableSegment::SetColour(juce::Colour colour)
{
    if (colour == mColour)
        return;
    mColour = colour;
    repaint();
}

juce::Colour BendableSegment::Lightened(juce::Colour colour)
{
    // The cast truncates: 0 gives 72.86 and so 72, while 255 stays 255.
    const auto lighten = [](juce::uint8 v)
    { return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - v) * kSegmentLighten); };
    return juce::Colour(lighten(colour.getRed()), lighten(colour.getGreen()), lighten(colour.getBlue()),
                        colour.getAlpha());
}

void BendableSegment::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback("BendableSegment::mouseDown",
                                 [&]
                                 {
                                     // The pointer may travel past the screen's edge while bending.
                                     e.source.enableUnboundedMouseMovement(true, false);
                                     // Zero at the press itself. It is set before the owner hears
                                     // of the press, so an owner that calls SetPreviousDragY in
                                     // SegmentPressed has the last word.
                                     mPreviousDragY = std::round(e.position.y - e.mouseDownPosition.y);
                                     if (mOwner != nullptr)
                                         mOwner->SegmentPressed(*this, mIndex, e.getPosition(), e);
                                 });
}

void BendableSegment::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback("BendableSegment::mouseDrag",
                                 [&]
                                 {
                                     if (mOwner != nullptr)
                                         mOwner->SegmentDragged(*this, mIndex, e.getPosition(), e);
                                 });
}

void BendableSegment::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback("BendableSegment::mouseUp",
                                 [&]
                                 {
                                     // The cursor comes back on the handle.
                                     const juce::Point<int> centre = localPointToGlobal(
                                         juce::Point<int>(getWidth() / 2, getHeight() / 2));
                                     EndUnboundedMouseDrag(e, centre, true);
                                     if (mOwner != nullptr)
                                         mOwner->SegmentReleased(*this, mIndex, e.getPosition(), e);
                                 });
}

void BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("BendableSegment::mouseDoubleClick",
                                 [&]
                                 {
                                     if (mOwner == nullptr)
                                         return;
                                     const float maximum = mOwner->GetMaxCurvature();
                                     // Gives 0 for a maximum of 0 or more. It is stored before the
                                     // owner is called, so GetCurvature already returns the new
                                     // value inside those callbacks.
                                     mCurvature = std::min(std::max(0.0f, -maximum), maximum);
                                     mOwner->CurvatureReset(mIndex, mCurvature);
                                     mOwner->RefreshSegment(mIndex);
                                     mOwner->SegmentEditFinished(mIndex, true);
                                 });
}

void BendableSegment::DrawBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float disc = kSegmentDisc * w;
    g.setColour(Lightened(mColour));
    g.fillEllipse(w / 2.0f - disc / 2.0f, h / 2.0f - disc / 2.0f, disc, disc);
    if (mArrowsOnHoverOnly && !isMouseOver())
        return;
    // At the default 26 by 38, the lower arrow runs from y = 26 to its tip at 31.85, the upper one
    // from 12 to 6.15.
    const float gap = kSegmentArrowGap * w;
    const float length = kSegmentArrowLength * w;
    juce::Path arrows;
    arrows.addTriangle(0.5f * w, 0.5f * h + gap + length, 0.375f * w, 0.5f * h + gap, 0.625f * w,
                       0.5f * h + gap);
    arrows.addTriangle(0.5f * w, 0.5f * h - gap - length, 0.375f * w, 0.5f * h - gap, 0.625f * w,
                       0.5f * h - gap);
    g.setColour(mColour);
    g.fillPath(arrows);
}

} // namespace Brenvik::JuceBrenvikLib
