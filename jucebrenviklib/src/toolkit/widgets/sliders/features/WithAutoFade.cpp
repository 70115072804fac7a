/*
 * Fades a slider in when its shown value changes and out again once it has been idle.
 * SetAttributes reads the times and makes the timer, ParamChanged turns value changes into a start
 * or a notice of activity, and the timer callback moves the alpha. One timer serves the phases in
 * turn: short ticks during a fade, one idle-length period while waiting, and stopped once faded
 * out. A stopped timer therefore means a transparent slider, which needs StartFadeIn to come back.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithAutoFade.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kAutoFadeTickMs = 17;
constexpr int64_t kAutoFadeNsPerMs = 1000000;

// A steady clock does not jump when the system time is set, so a fade cannot skip or stall because
// of it.
int64_t AutoFadeSteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The times are kept as 64-bit values, so comparing them with elapsed time and scaling them to
// nanoseconds does not overflow 32 bits. An empty clock selects the steady one.
WithAutoFade::FadeTimer::FadeTimer(ISlider& owner, uint32_t fadeInMs, uint32_t idleMs, uint32_t fadeOutMs,
                                   bool hide, Clock clock)
    : mOwner(owner), mClock(clock ? std::move(clock) : Clock(&AutoFadeSteadyNow)), mFadeInMs(fadeInMs),
      mIdleMs(idleMs), mFadeOutMs(fadeOutMs), mHide(hide)
{
}

void WithAutoFade::FadeTimer::StartFadeIn()
{
    mFadeInStart = mClock();
    mFadingIn = true;
    startTimer(kAutoFadeTickMs);
    if (mHide)
        mOwner.setVisible(true);
}

void WithAutoFade::FadeTimer::ReverseFadeOut(int64_t now)
{
    mFadingIn = true;
    mFadingOut = false;
    // Back-dated so that the fade-in goes on from the alpha the fade-out
    // had reached.
    const float reached = mFadeOutMs > 0 ? 1.0f - static_cast<float>(now - mFadeOutStart) * 1e-9f /
                                                      (static_cast<float>(mFadeOutMs) * 0.001f)
                                         : 0.0f;
    // With 85 of 100 ms of fade-out done, the alpha reached is 0.15. A fade-in of 300 ms is then
    // dated 45 ms back, so its next tick goes on from there.
    mFadeInStart =
        now - static_cast<int64_t>(static_cast<float>(mFadeInMs) * 1e6f * std::clamp(reached, 0.0f, 1.0f));
}

void WithAutoFade::FadeTimer::NotifyActivity()
{
    const int64_t now = mClock();
    mLastActivity = now;
    // During a fade-in or the idle wait, noting the time is enough, because the idle check reads
    // it later.
    if (!mFadingOut)
        return;
    if (isTimerRunning())
        ReverseFadeOut(now);
    else
        StartFadeIn();
}

void WithAutoFade::FadeTimer::Force(bool forced)
{
    // Letting go only clears the flag. The timer is still ticking, and a later idle check starts
    // the fade-out.
    if (!forced)
    {
        mForced = false;
        return;
    }
    const int64_t now = mClock();
    mLastActivity = now;
    mForced = true;
    // The flag is looked at only in the idle check, so a fade-out already under way has to be
    // turned round here.
    if (!isTimerRunning())
        StartFadeIn();
    else if (mFadingOut)
        ReverseFadeOut(now);
}

void WithAutoFade::FadeTimer::timerCallback()
{
    const int64_t now = mClock();
    if (mFadingIn)
    {
        const int64_t elapsed = (now - mFadeInStart) / kAutoFadeNsPerMs;
        // A fade of no time is done at once (no 0 / 0 alpha).
        if (elapsed > mFadeInMs || mFadeInMs <= 0)
        {
            mFadingIn = false;
            mOwner.SetAlpha(true, 1.0f);
            // The wait is one timer period, held to at least 1 ms and to the range of int, as an
            // idle time of 0 is allowed.
            startTimer(static_cast<int>(std::clamp<int64_t>(mIdleMs, 1, 0x7fffffff)));
        }
        else
        {
            mOwner.SetAlpha(true, static_cast<float>(elapsed) / static_cast<float>(mFadeInMs));
        }
        return;
    }
    if (mFadingOut)
    {
        const int64_t elapsed = (now - mFadeOutStart) / kAutoFadeNsPerMs;
        if (elapsed > mFadeOutMs || mFadeOutMs <= 0)
        {
            mFadingOut = false;
            mOwner.SetAlpha(true, 0.0f);
            if (mHide)
                mOwner.setVisible(false);
            stopTimer();
        }
        else
        {
            mOwner.SetAlpha(true, 1.0f - static_cast<float>(elapsed) / static_cast<float>(mFadeOutMs));
        }
        return;
    }
    // Activity does not restart the period. With an idle time of 100 ms and activity 60 ms into
    // the wait, the tick at 100 sees 40 and stays; the one at 200 sees 140 and starts the
    // fade-out.
    if (now - mLastActivity <= mIdleMs * kAutoFadeNsPerMs || mForced)
        return;
    mFadingOut = true;
    mFadeOutStart = now;
    startTimer(kAutoFadeTickMs);
}

void WithAutoFade::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("fade-in-time-ms", &WithAutoFade::mFadeInMs, 100u);
    map.DefReadWrite("idle-time-ms", &WithAutoFade::mIdleMs, 100u);
    map.DefReadWrite("fade-out-time-ms", &WithAutoFade::mFadeOutMs, 100u);
    map.DefReadWrite("hide-when-transparent", &WithAutoFade::mHideWhenTransparent, false);
}

void WithAutoFade::SetAttributes(const XmlNode* node, const std::string& /*name*/,
                                 DeclarativeUI::SShared& shared, const ParametersAttributes& /*parameters*/)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Times are whole milliseconds; a negative one counts as none.
    const auto readMs = [&](const char* attribute, uint32_t fallback)
    {
        const double value = XMLUtils::GetOptionalAttributeWithMax<double>(
            attribute, node, style, fallback, shared.GetNumericConstants(), 4294967295.0);
        return static_cast<uint32_t>(std::max(value, 0.0));
    };
    mFadeInMs = readMs("fade-in-time-ms", mFadeInMs);
    // Without its own attribute the idle time takes the fade-in time, so that one must be read
    // first: a fade-in of 300 alone also gives 300 idle.
    mIdleMs = readMs("idle-time-ms", mFadeInMs);
    mFadeOutMs = readMs("fade-out-time-ms", mFadeOutMs);
    // A number like the times: any whole part but 0 hides.
    mHideWhenTransparent = std::trunc(XMLUtils::GetOptionalAttributeWithMax<double>(
                               "hide-when-transparent", node, style, mHideWhenTransparent ? 1.0 : 0.0,
                               shared.GetNumericConstants(), std::numeric_limits<double>::max())) != 0.0;
    ISlider& slider = GetComponent();
    mTimer =
        std::make_unique<FadeTimer>(slider, mFadeInMs, mIdleMs, mFadeOutMs, mHideWhenTransparent, mClock);
    // The slot looks up mTimer when called, so it reaches the new timer after SetAttributes has
    // run again.
    slider.RegisterSlot("SetForceFadeIn", e_void_int,
                        std::function<void(int)>([this](int force) { mTimer->Force(force != 0); }));
    slider.SetAlpha(true, 0.0f);
}

void WithAutoFade::ParamChanged(int32_t paramId)
{
    ISlider& slider = GetComponent();
    const int32_t shown = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    float value = shown != -1 ? slider.ControllerOf(shown).GetValue() : 0.0f;
    if (slider.IsValueReversed())
        value = 1.0f - value;
    const int32_t previousId = mPreviousParamId;
    mPreviousParamId = paramId;
    // The notice before this one must have been for the shown parameter. After a notice for 3 and
    // one for 4, a new value of 3 starts nothing, but it is still remembered for the next
    // comparison.
    if (value != mPreviousValue && shown == previousId && mTimer != nullptr)
    {
        if (!mTimer->isTimerRunning())
            mTimer->StartFadeIn();
        else
            mTimer->NotifyActivity();
    }
    mPreviousValue = value;
}

} // namespace Brenvik::JuceBrenvikLib
