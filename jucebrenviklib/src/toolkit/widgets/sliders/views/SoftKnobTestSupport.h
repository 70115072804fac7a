/*
 * Gives painting tests a soft knob whose virtual queries are answered from public fields. A test
 * sets fields or edits the style, renders the knob into an image with Paint() and reads single
 * pixels back with At(), telling span, ring, hover and mark apart by their colours. The fixed 100
 * by 100 size set on construction ties rendering and At() together. SoftKnobTestMove builds
 * pointer events aimed at the knob without any real mouse movement.
 */
#pragma once

#include <cmath>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

// A soft knob whose slider answers are plain fields, for painting tests.
namespace Brenvik::JuceBrenvikLib::SoftKnobTesting
{

inline const juce::Colour kSoftKnobTestSpan(0xffff8800u);
inline const juce::Colour kSoftKnobTestRing(0xff404040u);
inline const juce::Colour kSoftKnobTestHover(0xff00ff00u);
inline const juce::Colour kSoftKnobTestMark(0xff0000ffu);
inline constexpr float kSoftKnobTestDeg = juce::MathConstants<float>::pi / 180.0f;

// A knob whose slider answers are plain fields; it is bound to parameter 0
// of generator, which outlives it.
class SoftKnobTestKnob : public SoftKnob
{
public:
    // paramId goes both into the bound list and into the answer of GetMainParamId(). Changing
    // mainParamId later alters only that answer, not the binding.
    explicit SoftKnobTestKnob(SliderTesting::GestureControllerGenerator& generator, uint32_t paramId = 0)
        : SoftKnob("knob", {}, &generator, {paramId}), mainParamId(static_cast<int32_t>(paramId))
    {
        // At() has the centre (50, 50) written into it, so another size here would make it sample
        // the wrong pixels.
        setSize(100, 100);
        GetForeground().SetColour(kSoftKnobTestSpan);
        GetBackground().SetColour(kSoftKnobTestRing);
    }

    float GetDisplayedNormalisedValue() override { return value; }
    int32_t GetDisplayedStepCount() override { return steps; }
    juce::Colour GetDisplayedMidiOverlayColour() override { return midiOverlay; }
    bool IsValueReversed() const override { return reversed; }
    bool IsValueWrapped() const override { return wrapped; }
    bool IsDragInProgress() const override { return dragging; }
    bool IsHoverAnimated() const override { return hoverAnimated; }
    float GetHoverAmount() const override { return hoverAmount; }
    int32_t GetHiddenMode() const override { return hiddenMode; }
    int32_t GetReferenceDragDistance() const override { return 100; }
    int32_t GetMainParamId() override { return mainParamId; }
    int32_t AskFeaturesForPointer(const juce::MouseEvent&, int32_t paramId) override
    {
        // Zero is a valid parameter id, so any value from 0 up takes over the pointer and only a
        // negative one lets paramId through.
        return featureParamId >= 0 ? featureParamId : paramId;
    }
    void SetDisplayedParamId(int32_t paramId) override { displayedParamId = paramId; }

    using SoftKnob::ArcPiece;
    using SoftKnob::DrawArc;

    using SoftKnob::Paint;
    // The image starts fully transparent, so a pixel the knob did not paint reads back with alpha
    // 0.
    juce::Image Paint()
    {
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        DrawBackground(g);
        return image;
    }

    void Edit(const std::function<void(SoftKnobStyle&)>& change)
    {
        // The change is made on a copy and handed over through SetStyle, so the knob sees one
        // complete new style instead of a half-edited one.
        SoftKnobStyle style = GetStyle();
        change(style);
        SetStyle(style);
    }

    // The pixel at an angle (degrees from the top, clockwise) and a
    // distance from the centre.
    static juce::Colour At(const juce::Image& image, float degrees, float distance)
    {
        // Sine drives x and cosine is subtracted from y because y grows downwards. At 0 degrees
        // and distance 40 this reads pixel (50, 10), at 90 degrees it reads about (90, 50).
        const float x = 50.0f + distance * std::sin(degrees * kSoftKnobTestDeg);
        const float y = 50.0f - distance * std::cos(degrees * kSoftKnobTestDeg);
        return image.getPixelAt(static_cast<int>(x), static_cast<int>(y));
    }

    float value = 0.0f;
    int32_t steps = 0;
    juce::Colour midiOverlay{0x00ffffffu};
    bool reversed = false;
    bool wrapped = false;
    bool dragging = false;
    bool hoverAnimated = false;
    float hoverAmount = 0.0f;
    int32_t hiddenMode = 0;
    // -1: the features claim nothing.
    int32_t featureParamId = -1;
    int32_t mainParamId = 0;
    // Starts at -2 so that a test can tell a call with -1 from no call at all.
    int32_t displayedParamId = -2;
};

inline juce::MouseEvent SoftKnobTestMove(SoftKnob& knob, float x, float y)
{
    // The press position equals the current position, both times are zero and the drag flag is
    // false, so the event looks like a plain move at (x, y).
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &knob, &knob, juce::Time(), {x, y}, juce::Time(), 1, false);
}

} // namespace Brenvik::JuceBrenvikLib::SoftKnobTesting
