#include "tools/morv-render/CpuClock.h"

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Brenvik::render
{

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double EmptyBracketSeconds()
{
    constexpr size_t kReadings = 1001;
    std::vector<double> spans(kReadings);
    for (double& span : spans)
    {
        const double before = ThreadCpuSeconds();
        span = ThreadCpuSeconds() - before;
    }
    std::nth_element(spans.begin(), spans.begin() + kReadings / 2, spans.end());
    return spans[kReadings / 2];
}

} // namespace Brenvik::render
