/*
 * Animates a slider from two JUCE timers, one returning its value to the default and one fading
 * its hover level. The return re-arms a single tick after each step, while the fade repeats until
 * it passes an end. Both do their work inside the slider's SliderGuarded.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTimers.h"

#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr float kSliderHoverStep = 0.16f;
constexpr int kSliderHoverIntervalMs = 20;
constexpr int kSliderResetIntervalMs = 10;

} // namespace

void ISliderTimerReset::Start(float startValue)
{
    stopTimer();
    // One step per 10 ms, rounded up: 25 ms gives 3 steps.
    mStepsLeft = static_cast<int32_t>(std::ceil(static_cast<float>(mDurationMs) * 0.1f));
    mStartValue = startValue;
    if (mDurationMs > 0)
        startTimer(std::min(mDurationMs, kSliderResetIntervalMs));
}

void ISliderTimerReset::timerCallback()
{
    mSlider.SliderGuarded("spring-back", [this] { Step(); });
}

void ISliderTimerReset::Step()
{
    // Stopped first and re-armed last, so a step that throws leaves the timer stopped.
    stopTimer();
    const int32_t id = mSlider.GetCurrentParamId();
    const float target = mSlider.ToSlider(mSlider.ControllerOf(id).GetDefaultValue());
    // At least 1, since the duration may have been set to 0 after Start and this is a divisor.
    const int32_t steps =
        std::max(1, static_cast<int32_t>(std::ceil(static_cast<float>(mDurationMs) * 0.1f)));
    const int32_t left = mStepsLeft;
    // From 0.5 to 0.2 in 10 steps, the first writes 0.2 + 9 * 0.3 / 10 = 0.47. On the last, left -
    // 1 is 0, so the target is written without rounding error.
    mSlider.SetParamValueInGesture(id, mSlider.GetMappingInUse(id), /*finePrecision=*/false,
                                   target + static_cast<float>(left - 1) * (mStartValue - target) /
                                                static_cast<float>(steps));
    if (left >= 2)
    {
        mStepsLeft = left - 1;
        startTimer(
            std::max(1, std::min(mDurationMs - kSliderResetIntervalMs * left, kSliderResetIntervalMs)));
    }
    else
    {
        mStepsLeft = 0;
    }
}

void ISliderTimerHover::Start(bool fadeIn)
{
    mFadingIn = fadeIn;
    startTimer(kSliderHoverIntervalMs);
}

void ISliderTimerHover::timerCallback()
{
    mSlider.SliderGuarded("hover",
                          [this]
                          {
                              const float sum = mAmount + (mFadingIn ? kSliderHoverStep : -kSliderHoverStep);
                              // Tested before clamping, because the clamped level can no longer
                              // show that the end was passed.
                              if (sum < 0.0f || sum > 1.0f)
                                  stopTimer();
                              mAmount = std::clamp(sum, 0.0f, 1.0f);
                              mSlider.repaint();
                          });
}

} // namespace Brenvik::JuceBrenvikLib
