#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

// What a slider view reads of the slider it draws and asks of the slider's
// features. The slider base answers it; the views only paint and split
// themselves into pointer zones from these answers. Message thread only.
class ISliderViewState
{
public:
    virtual ~ISliderViewState() = default;

    // The displayed parameter's normalised value, 0 to 1, not reversed.
    virtual float GetDisplayedNormalisedValue() = 0;
    // The number of values of the displayed parameter; 0 when continuous.
    virtual int32_t GetDisplayedStepCount() = 0;
    // The MIDI-learn overlay colour of the displayed parameter; 0x00FFFFFF
    // when learning does not highlight it.
    virtual juce::Colour GetDisplayedMidiOverlayColour() = 0;
    // The "reverse" and "value-wrap" settings.
    virtual bool IsValueReversed() const = 0;
    virtual bool IsValueWrapped() const = 0;
    // A drag of this slider is in progress.
    virtual bool IsDragInProgress() const = 0;
    // "hover-animation" is on, and the fade level 0 to 1 it is at.
    virtual bool IsHoverAnimated() const = 0;
    virtual float GetHoverAmount() const = 0;
    // 0 shown, 1 view not drawn, 2 value not drawn.
    virtual int32_t GetHiddenMode() const = 0;
    // The height recorded once the children were loaded; sizes of dots and
    // glows are given relative to it.
    virtual int32_t GetReferenceDragDistance() const = 0;

    // The id of the main (first bound) parameter; -1 without one.
    virtual int32_t GetMainParamId() = 0;
    // The features' answer to a pointer move: the parameter id they want the
    // pointer to act on, paramId itself when none claims it.
    virtual int32_t AskFeaturesForPointer(const juce::MouseEvent& event, int32_t paramId) = 0;
    // Makes the bound parameter paramId the displayed one.
    virtual void SetDisplayedParamId(int32_t paramId) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
