#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"

namespace Brenvik::JuceBrenvikLib::Performance
{

// Times a scope in milliseconds: logs "name : value ms" in category
// "timing" and hands the value to the performance manager, when there is
// one, for the timing reports.
class ScopedTimer : public CTiming
{
public:
    // Where the reported time is read; tests give their own.
    using Clock = CTiming::Clock;

    ScopedTimer(const char* name, IPerformanceManager* manager, int32_t level,
                Clock now = &std::chrono::steady_clock::now);
    ~ScopedTimer();

private:
    std::string mName;
    IPerformanceManager* mManager;
};

} // namespace Brenvik::JuceBrenvikLib::Performance
