/*
 * Reads two POSIX clocks as seconds and derives from them how long a thread has not been running.
 */
#include "tools/morv-render/CpuClock.h"

#include <time.h>

#include <algorithm>

namespace Brenvik::render
{
namespace
{

double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

double MonotonicSeconds()
{
    return Seconds(CLOCK_MONOTONIC);
}

double ThreadCpuSeconds()
{
    return Seconds(CLOCK_THREAD_CPUTIME_ID);
}

// The CPU clock belongs to the calling thread, so the same thread must create and query this
// object.
RenderClock::RenderClock() : startWall(MonotonicSeconds()), startCpu(ThreadCpuSeconds())
{
}

double RenderClock::NotRunningSeconds() const
{
    const double cpu = ThreadCpuSeconds() - startCpu;
    // The clocks are read at slightly different moments, so a tiny negative difference is possible
    // and becomes 0.
    return std::max(0.0, MonotonicSeconds() - startWall - cpu);
}

} // namespace Brenvik::render
