#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/debug/IPerformanceManager.h"

namespace Brenvik::JuceBrenvikLib::Performance
{

// Times a scope in milliseconds: logs "name : value ms" in category
// "timing" and hands the value to the performance manager, when there is
// one, for the timing reports.
class ScopedTimer : public CTiming
{
public:
    ScopedTimer(const char* name, IPerformanceManager* manager, int32_t level);
    ~ScopedTimer();

private:
    std::string mName;
    IPerformanceManager* mManager;
    std::chrono::steady_clock::time_point mStart;
};

} // namespace Brenvik::JuceBrenvikLib::Performance
