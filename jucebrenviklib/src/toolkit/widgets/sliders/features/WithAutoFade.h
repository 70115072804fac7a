#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// A slider that stays transparent until its shown value changes, fades in,
// and fades out again after an idle time; "SetForceFadeIn" keeps it shown.
class WithAutoFade : public SliderFeature
{
public:
    // Nanoseconds of a steady clock; tests give their own.
    using Clock = std::function<int64_t()>;

    // Drives the owner's alpha through the fades; runs only while a fade is
    // in progress or a shown slider waits. Message thread only.
    class FadeTimer : public juce::Timer
    {
    public:
        FadeTimer(ISlider& owner, uint32_t fadeInMs, uint32_t idleMs, uint32_t fadeOutMs, bool hide,
                  Clock clock);
        ~FadeTimer() override { stopTimer(); }

        void timerCallback() override;
        void NotifyActivity();
        // A fade-in from transparent.
        void StartFadeIn();
        void Force(bool forced);
        bool IsFadingIn() const { return mFadingIn; }
        bool IsFadingOut() const { return mFadingOut; }

    private:
        // A running fade-out turns into a fade-in from the alpha it reached.
        void ReverseFadeOut(int64_t now);

        ISlider& mOwner;
        Clock mClock;
        int64_t mFadeOutStart = 0;
        int64_t mLastActivity = 0;
        int64_t mFadeInStart = 0;
        int64_t mFadeInMs;
        int64_t mIdleMs;
        int64_t mFadeOutMs;
        bool mFadingIn = false;
        bool mFadingOut = false;
        bool mForced = false;
        bool mHide;
    };

    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void ParamChanged(int32_t paramId);

    FadeTimer* GetFadeTimer() const { return mTimer.get(); }
    // For tests: the clock of the timer made by the next SetAttributes.
    void SetClock(Clock clock) { mClock = std::move(clock); }

protected:
    WithAutoFade() = default;
    ~WithAutoFade() = default;

private:
    uint32_t mFadeInMs = 100;
    uint32_t mIdleMs = 100;
    uint32_t mFadeOutMs = 100;
    bool mHideWhenTransparent = false;
    int32_t mPreviousParamId = -1;
    float mPreviousValue = std::numeric_limits<float>::infinity();
    Clock mClock;
    std::unique_ptr<FadeTimer> mTimer;
};

} // namespace Brenvik::JuceBrenvikLib
