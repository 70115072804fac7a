#include "basictools/log/CTiming.h"

#include <utility>

#include "basictools/log/CLog.h"

namespace Brenvik
{

CTiming::CTiming(std::string category, int32_t level, std::string name, bool fine)
    : mName(std::move(name)), mCategory(std::move(category)), mLevel(level), mFine(fine),
      mStart(std::chrono::steady_clock::now())
{
}

CTiming::~CTiming()
{
    mStop = std::chrono::steady_clock::now();
    const auto elapsed = mStop - mStart;
    // A destructor must not throw, and a lost timing line harms nobody.
    try
    {
        if (mFine)
        {
            const long long us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
            BRENVIK_LOG(mCategory, mLevel, mName, " : ", us, " us");
        }
        else
        {
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
            BRENVIK_LOG(mCategory, mLevel, mName, " : ", ms, " ms");
        }
    }
    catch (...)
    {
    }
}

} // namespace Brenvik
