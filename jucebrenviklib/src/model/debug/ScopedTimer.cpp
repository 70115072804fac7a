#include "ScopedTimer.h"

namespace Brenvik::JuceBrenvikLib::Performance
{

ScopedTimer::ScopedTimer(const char* name, IPerformanceManager* manager, int32_t level, Clock now)
    : CTiming("timing", level, name), mName(name), mManager(manager), mNow(now), mStart(now())
{
}

ScopedTimer::~ScopedTimer()
{
    if (mManager == nullptr)
        return;
    const auto elapsed = mNow() - mStart;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // A report lost to an exception harms nobody; a throwing destructor would.
    try
    {
        mManager->SetNamedDataPoint(mName, "ms", static_cast<float>(milliseconds));
    }
    catch (...)
    {
    }
}

} // namespace Brenvik::JuceBrenvikLib::Performance
