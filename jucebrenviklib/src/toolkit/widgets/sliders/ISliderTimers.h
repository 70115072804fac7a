#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

class ISlider;

// Springs the slider back to its parameter's default in steps of 10 ms, each
// an edit gesture of its own for the host. Message thread only.
class ISliderTimerReset : public juce::Timer
{
public:
    explicit ISliderTimerReset(ISlider& slider) : mSlider(slider) {}
    ~ISliderTimerReset() override { stopTimer(); }

    // 0 or less: no spring-back.
    void SetDurationMs(int32_t durationMs) { mDurationMs = durationMs; }
    int32_t GetDurationMs() const { return mDurationMs; }
    // Starts over from the slider value startValue; nothing runs without a
    // duration.
    void Start(float startValue);
    void timerCallback() override;

private:
    void Step();

    ISlider& mSlider;
    int32_t mDurationMs = 0;
    int32_t mStepsLeft = 0;
    float mStartValue = 0.0f;
};

// Fades the slider's hover level in or out; the views read the level when
// "hover-animation" is on. Message thread only.
class ISliderTimerHover : public juce::Timer
{
public:
    explicit ISliderTimerHover(ISlider& slider) : mSlider(slider) {}
    ~ISliderTimerHover() override { stopTimer(); }

    void Start(bool fadeIn);
    // 0 to 1.
    float GetAmount() const { return mAmount; }
    void timerCallback() override;

private:
    ISlider& mSlider;
    bool mFadingIn = false;
    float mAmount = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
