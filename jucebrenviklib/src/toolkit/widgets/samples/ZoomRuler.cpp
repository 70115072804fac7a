/*
 * Draws a strip of ticks and labels for a zoom window held as two fractions of the range, and
 * turns mouse gestures into changes of that window. Drags, double-clicks and the two zoom slots
 * end in SetWindow, which stores the window, emits it when told to and asks for a repaint;
 * DrawBackground then works from the stored window and the maximum value. A press has to come
 * before a drag, because mouseDown sets the anchor and the last pointer position that mouseDrag
 * measures from.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/TimeRuler.h"

namespace Brenvik::JuceBrenvikLib
{

ZoomRuler::ZoomRuler(const std::string& name, float maxValue, double minWidth, bool displayMouse)
    : SmartComponent(name), mMaxValue(maxValue), mMinWidth(minWidth), mDisplayMouse(displayMouse)
{
    RegisterSignal<void(double, double)>("ZoomChanged", e_void_double_double, &mZoomChanged);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    RegisterSlot<void()>("ResetZoom", e_void_void, [this] { SetWindow(0.0, 1.0, true); });
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start)
                                       {
                                           // The fraction taken at the last press belongs to the
                                           // window being replaced. With 0, a vertical drag still
                                           // in progress holds the new window's start in place.
                                           mAnchor = 0.0;
                                           SetWindow(start, start + width, false);
                                       });
    RegisterSlot<void(double)>("SetMaxValue", e_void_double,
                               [this](double value)
                               {
                                   mMaxValue = static_cast<float>(value);
                                   repaint();
                               });
    RegisterSlot<void(int)>("SetMaxValueInt", e_void_int,
                            [this](int value)
                            {
                                mMaxValue = static_cast<float>(value);
                                repaint();
                            });
}

ZoomRuler* ZoomRuler::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto& constants = shared.GetNumericConstants();
    constexpr double kMax = std::numeric_limits<double>::max();
    const double maxValue =
        XMLUtils::GetOptionalAttributeWithMax<double>("max-value", node, style, 10.0, constants, kMax);
    const double factor =
        XMLUtils::GetOptionalAttributeWithMax<double>("max-zoom-factor", node, style, 512.0, constants, kMax);
    const bool displayMouse = XMLUtils::GetAttributeBool("display-mouse", node, style, false, constants);
    // A factor of 512 makes 1/512 of the range the narrowest window. Zero or a negative factor
    // gives 1.0, so zooming leaves a whole window whole and nothing is divided by zero.
    return new ZoomRuler(name, static_cast<float>(maxValue), factor > 0.0 ? 1.0 / factor : 1.0, displayMouse);
}

void ZoomRuler::SetWindow(double start, double end, bool emit)
{
    // The window is stored before the signal goes out, so a slot that reads the getters sees the
    // new values. Nothing is clamped here: mouseDrag limits its own results, while NewZoom passes
    // its numbers through as they come.
    mZoomStart = start;
    mZoomEnd = end;
    if (emit)
        EmitZoom();
    repaint();
}

void ZoomRuler::EmitZoom()
{
    // Width first, start second, the order NewZoom takes them in. Both pass through float, so a
    // stored 0.2 goes out as 0.2f widened to double.
    mZoomChanged(static_cast<double>(static_cast<float>(mZoomEnd - mZoomStart)),
                 static_cast<double>(static_cast<float>(mZoomStart)));
}

void ZoomRuler::UpdateAfterChildrenLoading()
{
    SetWindow(0.0, 1.0, true);
}

void ZoomRuler::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Repeats the current window unchanged, for slots connected after UpdateAfterChildrenLoading
    // sent it.
    EmitZoom();
    repaint();
}

void ZoomRuler::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    repaint();
}

void ZoomRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    SetWindow(0.0, 1.0, true);
}

void ZoomRuler::mouseDown(const juce::MouseEvent& e)
{
    mLastMouse = e.getMouseDownPosition();
    // The press as a fraction of the ruler's width: x 25 on 100 pixels gives 0.25. It stays fixed
    // during the drag, so the zoom keeps the same point in place.
    mAnchor = getWidth() > 0 ? static_cast<double>(mLastMouse.x) / getWidth() : 0.0;
    if (!mDisplayMouse)
        e.source.enableUnboundedMouseMovement(true, false);
}

void ZoomRuler::mouseUp(const juce::MouseEvent& e)
{
    if (!mDisplayMouse)
        EndUnboundedMouseDrag(e, e.getMouseDownPosition(), true);
}

void ZoomRuler::mouseDrag(const juce::MouseEvent& e)
{
    const juce::Point<int> position = e.getPosition();
    const int dx = mLastMouse.x - position.x;
    const int dy = position.y - mLastMouse.y;
    // Each event measures from the one before. Storing the position ahead of the early returns
    // lets an ignored event still move the reference.
    mLastMouse = position;
    double start = mZoomStart;
    double end = mZoomEnd;
    if (std::abs(dy) < std::abs(dx))
    {
        if (getWidth() <= 0)
            return;
        // Pixels become a share of the visible window: 10 pixels to the right on a width of 100,
        // with the window 0.2 to 0.4, shift it by -0.02 to 0.18 to 0.38. The limits on the next
        // line stop the shift at either end of the range, so the window keeps its width.
        double shift = dx * (end - start) / getWidth();
        shift = std::max(std::min(shift, 1.0 - end), -start);
        start += shift;
        end += shift;
    }
    else
    {
        // One pixel changes the magnification by a hundredth: 100 pixels down give 2, which turns
        // 0 to 1 anchored at 0.5 into 0.25 to 0.75. At 100 or more pixels up in one event the
        // divisor would be zero or negative, so the event is dropped.
        const double e1 = 1.0 + 0.01 * dy;
        if (e1 <= 0.0)
            return;
        const double fixed = start + (end - start) * mAnchor;
        // The minimum width is split between both sides by the anchor, so the narrowest window
        // still has the fixed point at the same fraction.
        const double left = std::max(mAnchor * mMinWidth, (fixed - start) / e1);
        const double right = std::max((1.0 - mAnchor) * mMinWidth, (end - fixed) / e1);
        start = fixed - left > 0.0 ? fixed - left : 0.0;
        end = fixed + right < 1.0 ? fixed + right : 1.0;
    }
    SetWindow(start, end, true);
}

ZoomRuler::Graduation ZoomRuler::ChooseGraduation(float pixelsPerUnit, float labelWidth)
{
    struct Row
    {
        float units;
        Graduation graduation;
    };
    static constexpr Row kRows[] = {
        {0.25f, {0.125f, 0.25f}},      {0.5f, {0.25f, 0.5f}},      {1.0f, {0.5f, 1.0f}},
        {2.0f, {1.0f, 5.0f}},          {10.0f, {5.0f, 10.0f}},     {20.0f, {10.0f, 20.0f}},
        {40.0f, {20.0f, 100.0f}},      {200.0f, {100.0f, 500.0f}}, {1000.0f, {500.0f, 1000.0f}},
        {2000.0f, {1000.0f, 1000.0f}},
    };
    // Takes the finest row whose span is wider than a label. At 50 pixels per unit and a label of
    // 60, the row of 1 gives 50 and fails, the row of 2 gives 100, so ticks come every 1 and
    // labels every 5.
    for (const Row& row : kRows)
        if (row.units * pixelsPerUnit > labelWidth)
            return row.graduation;
    return {};
}

void ZoomRuler::DrawBackground(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(GetBackgroundFillColour());
    g.fillRect(0, 0, width, height);
    if (mMaxValue == 0.0f || mZoomEnd == mZoomStart || width <= 0 || !std::isfinite(mMaxValue))
        return;
    g.setColour(GetCurrentDrawable().GetForeground().GetColour());
    const juce::Font font = GetTextFont();
    g.setFont(font);
    const float ppu = static_cast<float>(width) / static_cast<float>((mZoomEnd - mZoomStart) * mMaxValue);
    char sample[400];
    // One sample sets the box width for all labels: a maximum of 10 is measured as "10.250000".
    std::snprintf(sample, sizeof(sample), "%f", static_cast<double>(mMaxValue) + 0.25);
    const float labelWidth = std::ceil(font.getStringWidthFloat(sample));
    const Graduation graduation = ChooseGraduation(ppu, labelWidth);
    const float a = static_cast<float>(mZoomStart) * mMaxValue;
    const float b = static_cast<float>(mZoomEnd) * mMaxValue;
    if (!std::isfinite(ppu) || !std::isfinite(a) || !std::isfinite(b))
        return;
    const int quarter = height / 4;
    const int minorTick = static_cast<int>(0.6 * quarter);
    const int labelHeight = std::min(height - quarter, static_cast<int>(1.5f * font.getHeight()));
    const int labelBox = static_cast<int>(labelWidth);
    const bool labelAll = graduation.step * ppu >= labelWidth;
    const double first = std::floor(static_cast<double>(a));
    const double last = std::ceil(static_cast<double>(b));
    // An integer counter, bounded: a float sum stops growing past 2^24.
    const double count = std::floor((last - first) / graduation.step) + 1.0;
    // The negated test also turns away NaN. A maximum of 1e30 asks for far more than kMaxTicks, so
    // only the background is drawn and the cast to int below stays in range.
    if (!(count >= 1.0) || count > kMaxTicks)
        return;
    for (int i = 0; i < static_cast<int>(count); ++i)
    {
        const auto k = static_cast<float>(first + static_cast<double>(i) * graduation.step);
        if (k < a || k > b)
            continue;
        const int x = static_cast<int>((k - a) * ppu);
        const bool major = labelAll || std::fmod(k, graduation.modulus) == 0.0f;
        if (major)
            g.drawFittedText(TimeRuler::FormatTickLabel(k), x - labelBox / 2, quarter, labelBox, labelHeight,
                             juce::Justification::centred, 1);
        const int tick = major ? quarter : minorTick;
        if (tick > 0)
            g.fillRect(x, 0, 1, tick);
    }
}

} // namespace Brenvik::JuceBrenvikLib
