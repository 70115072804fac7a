/*
 * Measures a scope with a clock passed in as a function pointer and logs the result from the
 * destructor. Both ways of ending the measure go through Stop, which fixes the end time on its
 * first call.
 */
#include "basictools/log/CTiming.h"

#include <utility>

#include "basictools/log/CLog.h"

namespace Brenvik
{

// Delegates with the steady clock, which is never set back, so the elapsed time cannot be
// negative.
CTiming::CTiming(std::string category, int32_t level, std::string name, bool fine)
    : CTiming(std::move(category), level, std::move(name), fine, &std::chrono::steady_clock::now)
{
}

CTiming::CTiming(std::string category, int32_t level, std::string name, bool fine, Clock now)
    : mName(std::move(name)), mCategory(std::move(category)), mLevel(level), mFine(fine), mNow(now),
      mStart(now())
{
}

std::chrono::steady_clock::duration CTiming::Stop()
{
    // A second call must not read the clock again, or the logged time would differ from the one
    // already returned.
    if (!mStopped)
    {
        mStop = mNow();
        mStopped = true;
    }
    return mStop - mStart;
}

CTiming::~CTiming()
{
    const auto elapsed = Stop();
    // A destructor must not throw, and a lost timing line harms nobody.
    try
    {
        if (mFine)
        {
            const long long us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
            BRENVIK_LOG(mCategory, mLevel, mName, " : ", us, " micros");
        }
        else
        {
            // The cast cuts towards zero: 1999 microseconds are logged as 1 ms.
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
            BRENVIK_LOG(mCategory, mLevel, mName, " : ", ms, " ms");
        }
    }
    catch (...)
    {
    }
}

} // namespace Brenvik
