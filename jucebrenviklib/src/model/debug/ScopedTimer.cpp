#include "ScopedTimer.h"

namespace Brenvik::JuceBrenvikLib::Performance
{

ScopedTimer::ScopedTimer(const char* name, IPerformanceManager* manager, int32_t level, Clock now)
    : CTiming("timing", level, name, /*fine=*/false, now), mName(name), mManager(manager)
{
}

ScopedTimer::~ScopedTimer()
{
    // The measure the manager gets is the one the timing line gives.
    const auto elapsed = Stop();
    if (mManager == nullptr)
        return;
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
