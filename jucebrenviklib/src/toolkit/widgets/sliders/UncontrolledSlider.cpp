/*
 * Paints a bar for a value held by the derived class and lets vertical drags change it. A press
 * opens a drag and stores the value and pointer height, each move adds its step to the stored
 * value and hands the result to SetValue, and the release closes the drag. Painting asks GetValue
 * afresh, so the bar follows whatever the derived class reports. Handlers run their work in a
 * guard, so a standard exception from the derived class ends that handler's step and is logged.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/UncontrolledSlider.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Toolkit callbacks must not throw: what the derived class throws is logged.
template <typename F>
void GuardUncontrolledSliderCall(const juce::Component& slider, const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, slider.getName().toStdString(), " [", where, "] ", error.what());
    }
}

} // namespace

IUncontrolledSlider::IUncontrolledSlider(const std::string& name) : SmartComponent(name)
{
}

IUncontrolledSlider::~IUncontrolledSlider() = default;

juce::Rectangle<float> IUncontrolledSlider::GetBarBounds(float value, float width, float height) const
{
    const float size = std::abs(value);
    if (mVertical != 0)
    {
        // Y grows downward, so the bar is placed by its top edge: 0.25 in a height of 100 starts
        // at y 75 and is 25 high.
        if (!mBipolar)
            return {0.0f, height - size * height, width, size * height};
        // A full bipolar value covers half the length. In a height of 100, 0.5 gives y 25 and -0.5
        // gives y 50, both 25 high.
        const float half = size * height / 2.0f;
        return {0.0f, value > 0.0f ? height / 2.0f - half : height / 2.0f, width, half};
    }
    if (!mBipolar)
        return {0.0f, 0.0f, size * width, height};
    const float half = size * width / 2.0f;
    return {value > 0.0f ? width / 2.0f : width / 2.0f - half, 0.0f, half, height};
}

void IUncontrolledSlider::mouseDown(const juce::MouseEvent& e)
{
    GuardUncontrolledSliderCall(*this, "mouseDown",
                                [&]
                                {
                                    mDragging = true;
                                    mDragValue = GetValue();
                                    mLastPointerY = e.getScreenY();
                                });
}

void IUncontrolledSlider::mouseDrag(const juce::MouseEvent& e)
{
    // The stored value and pointer height belong to an open drag, so a move without a press is
    // ignored.
    if (!mDragging)
        return;
    GuardUncontrolledSliderCall(*this, "mouseDrag",
                                [&]
                                {
                                    const int32_t y = e.getScreenY();
                                    // Moving up lowers y and so raises the value: 20 pixels up add
                                    // 0.2. The step is taken from the last event, not from the
                                    // press.
                                    float value =
                                        mDragValue - static_cast<float>(y - mLastPointerY) * kDragStep;
                                    mLastPointerY = y;
                                    value = std::clamp(value, mBipolar ? -1.0f : 0.0f, 1.0f);
                                    SetValue(value);
                                    // Keeping the clamped value means that after overshooting an
                                    // end, turning back moves the value at once.
                                    mDragValue = value;
                                    RepaintPaintBounds();
                                });
}

void IUncontrolledSlider::mouseUp(const juce::MouseEvent&)
{
    GuardUncontrolledSliderCall(*this, "mouseUp",
                                [&]
                                {
                                    mDragging = false;
                                    mDragValue = GetValue();
                                });
}

void IUncontrolledSlider::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    GuardUncontrolledSliderCall(
        *this, "Draw",
        [&]
        {
            // A value that is no number draws no bar.
            const float reported = GetValue();
            const float value = std::isnan(reported) ? 0.0f : reported;
            g.setColour(mBarColour);
            g.fillRect(GetBarBounds(value, static_cast<float>(getWidth()), static_cast<float>(getHeight())));
        });
    // Disabled, the state's own drawable paints them: each only when its
    // flag is on.
    PaintDrawablePart(g, DrawablePart::Border);
    // Painted after the bar, so that a full bar does not cover them.
    PaintDrawablePart(g, DrawablePart::OverlayFill);
}

} // namespace Brenvik::JuceBrenvikLib
