/*
 * Turns mouse gestures on a loop pin into calls on its owner, and paints the region between two
 * pins. A press stores where the pin stood, a drag adds the mouse offset to that stored place, and
 * the owner decides what to do with the result, as the pin does not move itself here. Painting
 * reads the current bounds of both pins, so it shows wherever the owner last put them.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/LooperPin.h"

#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

void LooperPinAttributes::ReadPinAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    pinSize = read.Number("pin-size", pinSize);
    pinColour = read.Colour("pin-color", pinColour);
    loopColour = read.Colour("loop-color", loopColour);
    supportEmptyLoop = read.Flag("support-empty-loop", supportEmptyLoop);
    loopOnLastPoint = read.Flag("loop-on-last-point", loopOnLastPoint);
    pinLineSize = read.Number("pin-line-size", pinLineSize);
}

LooperPin::LooperPin(const std::string& name, int32_t kind, Owner* owner)
    : SmartComponent(name), mKind(kind), mOwner(owner)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void LooperPin::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback("LooperPin::mouseDown",
                                 [&]
                                 {
                                     // Stored before the owner hears of the press, so a move made
                                     // inside OnPinPressed does not shift the base of the drag.
                                     mPressedTopLeft = getPosition();
                                     if (mOwner != nullptr)
                                         mOwner->OnPinPressed(mKind);
                                 });
}

void LooperPin::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback("LooperPin::mouseDrag",
                                 [&]
                                 {
                                     // Both points are in the pin's own coordinates, so their
                                     // difference holds even while the owner moves the pin.
                                     // Rounding to nearest treats left and right alike: -19.6
                                     // becomes -20, where a bare cast would give -19.
                                     const juce::Point<int> offset(
                                         static_cast<int>(std::round(e.position.x - e.mouseDownPosition.x)),
                                         static_cast<int>(std::round(e.position.y - e.mouseDownPosition.y)));
                                     // The place is not clamped here and may be negative; limits
                                     // are up to the owner.
                                     if (mOwner != nullptr)
                                         mOwner->OnPinDragged(mKind, mPressedTopLeft + offset);
                                 });
}

void LooperPin::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback("LooperPin::mouseUp",
                                 [&]
                                 {
                                     if (mOwner != nullptr)
                                         mOwner->OnPinReleased(mKind);
                                 });
}

void DrawLoopRegion(const LooperPinAttributes& attributes, const LooperPin& start, const LooperPin& end,
                    juce::Graphics& g, int height, int top)
{
    const int sx = start.getX();
    // The start pin's size stands for both pins; the end pin gives just its x.
    const int sw = start.getWidth();
    const int sh = start.getHeight();
    // With 10 wide pins at 40 and 120 this is 130. With the end pin at 10 it would be 20, so the
    // start's 40 wins and the band gets width 0 instead of a negative one.
    const int right = std::max(end.getX() + sw, sx);
    g.setColour(attributes.loopColour);
    // The band starts level with the triangles' tips, half a pin below top.
    g.fillRect(sx, top + sh / 2, right - sx, height);
    g.setColour(attributes.pinColour);
    const auto x0 = static_cast<float>(sx);
    const auto x1 = static_cast<float>(right);
    const auto y0 = static_cast<float>(top);
    const auto y1 = static_cast<float>(2 * top + height);
    g.drawLine(x0, y0, x0, y1, attributes.pinLineSize);
    g.drawLine(x1, y0, x1, y1, attributes.pinLineSize);
    juce::Path pins;
    pins.addTriangle(x0, y0, x0 + static_cast<float>(sw), y0 + static_cast<float>(sh / 2), x0,
                     y0 + static_cast<float>(sh));
    pins.addTriangle(x1, y0, x1, y0 + static_cast<float>(sh), x1 - static_cast<float>(sw),
                     y0 + static_cast<float>(sh / 2));
    g.fillPath(pins);
}

} // namespace Brenvik::JuceBrenvikLib
