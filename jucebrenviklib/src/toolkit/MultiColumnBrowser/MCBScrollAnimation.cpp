/*
 * Start arms a slide or, while one runs, only swaps its target; Tick reads that state and disarms
 * it past the end time.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBScrollAnimation.h"

#include <cmath>

#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"

namespace Brenvik::JuceBrenvikLib
{

MCBScrollAnimation::MCBScrollAnimation(uint32_t durationMs, const std::string& easingName)
    : mDurationMs(durationMs), mEasingType(Easing::GetEasingTypeFromName(easingName))
{
}

bool MCBScrollAnimation::Start(int64_t now, int32_t position, int32_t target)
{
    if (mDurationMs == 0)
        return false;
    mTo = target;
    if (!mRunning)
    {
        mStartTime = now;
        // The cast makes the product 64 bits wide; in 32 bits it would wrap from 4295 ms on.
        mEndTime = now + static_cast<int64_t>(mDurationMs) * 1000000;
        mFrom = position;
        mRunning = true;
    }
    return true;
}

std::optional<MCBScrollAnimation::Frame> MCBScrollAnimation::Tick(int64_t now)
{
    if (!mRunning)
        return std::nullopt;
    // At exactly mEndTime the slide still runs, with t at 1.
    if (mEndTime < now)
    {
        mRunning = false;
        return Frame{mTo, true};
    }
    if (now < mStartTime)
        return std::nullopt;
    const float t = static_cast<float>(now - mStartTime) * 0.000001f / static_cast<float>(mDurationMs);
    const float eased = Easing::GetEasedValue(static_cast<Easing::EasingType>(mEasingType), t);
    // Floor rounds towards minus infinity: a quarter of the way from 0 to -401 is -100.25 and
    // gives -101.
    return Frame{
        static_cast<int32_t>(std::floor(eased * static_cast<float>(mTo - mFrom) + static_cast<float>(mFrom))),
        false};
}

} // namespace Brenvik::JuceBrenvikLib
