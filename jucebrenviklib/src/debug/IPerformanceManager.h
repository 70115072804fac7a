#pragma once

#include <chrono>
#include <string>

namespace Brenvik::JuceBrenvikLib::Performance
{

// Taken when the plug-in's static data is initialised; start-up measures
// ("Boot first message", "First onscreen paint") count the seconds since.
inline const std::chrono::steady_clock::time_point kPerformanceStartTime = std::chrono::steady_clock::now();

// Collects named measures for the timing reports.
class IPerformanceManager
{
public:
    virtual ~IPerformanceManager() = default;

    // Records one measure; implementations serialise callers under their
    // own lock, so any thread may report.
    virtual void RecordMeasure(const std::string& name, const std::string& unit, float value) = 0;
};

} // namespace Brenvik::JuceBrenvikLib::Performance
