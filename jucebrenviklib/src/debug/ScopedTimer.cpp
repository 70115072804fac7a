#include "ScopedTimer.h"

namespace Brenvik::JuceBrenvikLib::Performance
{

ScopedTimer::ScopedTimer(const char* name, IPerformanceManager* manager, int32_t level)
    : CTiming("timing", level, name), mName(name), mManager(manager), mStart(std::chrono::steady_clock::now())
{
}

ScopedTimer::~ScopedTimer()
{
    if (mManager == nullptr)
        return;
    const auto elapsed = std::chrono::steady_clock::now() - mStart;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // A report lost to an exception harms nobody; a throwing destructor would.
    try
    {
        mManager->RecordMeasure(mName, "ms", static_cast<float>(milliseconds));
    }
    catch (...)
    {
    }
}

} // namespace Brenvik::JuceBrenvikLib::Performance
