#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// The period of a poll on the message thread: its own while there is work,
// a slower one once nothing came for a number of ticks in a row, and its own
// again at the first tick that finds work. An editor or instance at rest
// then costs a few wake-ups a second instead of its full rate.
class QuietBackoff
{
public:
    QuietBackoff(int32_t activeMs, int32_t idleMs, int32_t quietTicksBeforeIdle)
        : mActiveMs(activeMs), mIdleMs(idleMs), mQuietTicksBeforeIdle(quietTicksBeforeIdle)
    {
    }

    // After a tick that found work (busy) or not: the period to run at next.
    int32_t AfterTick(bool busy)
    {
        if (busy)
            mQuietTicks = 0;
        else if (mQuietTicks < mQuietTicksBeforeIdle)
            ++mQuietTicks;
        return Period();
    }
    int32_t Period() const { return mQuietTicks >= mQuietTicksBeforeIdle ? mIdleMs : mActiveMs; }

private:
    int32_t mActiveMs;
    int32_t mIdleMs;
    int32_t mQuietTicksBeforeIdle;
    int32_t mQuietTicks = 0;
};

} // namespace Brenvik::WrapperLib
