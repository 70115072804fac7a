#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "basictools/perf/CRefCountedSingleton.h"
#include "basictools/perf/PerfLoggerConf.h"
#include "basictools/perf/PerfMeasureSet.h"

namespace Brenvik
{

// Opt-in timing statistics of the real-time path. The logger exists while
// measure sets hold references to it; when PERF_LOGGER is "1" a thread
// "PerfLogger" prints, every two seconds, one line per column that has
// samples and the histogram of the column PERF_HISTO names.
class PerfLogger : public CRefCountedSingleton<PerfLogger>, public PerfLoggerConf
{
public:
    struct SetDeleter
    {
        void operator()(PerfMeasureSet* set) const;
    };
    using SetHolder = std::unique_ptr<PerfMeasureSet, SetDeleter>;

    static constexpr int64_t kReportPeriodMs = 2000;

    // Reads the settings: environment first, then the "log.conf" given to
    // SetLogConfPath, else the one found in the resource folders or beside
    // the module.
    PerfLogger();
    virtual ~PerfLogger();

    // Registers a set of named columns; takes at least 10 ms (tick
    // calibration) even when logging is off. Deleting the set through the
    // holder unregisters it. Throws std::system_error when the report thread
    // cannot be started.
    static SetHolder Register(const std::vector<std::string>& names, uint32_t unit);

    // Tear-down of a set: out of the list, then its logger reference dropped.
    void Unregister(PerfMeasureSet* set);

    // Overrides where the logger reads its "PERF_" lines. Read when the
    // logger is created.
    static void SetLogConfPath(const std::string& path);
    static std::string GetLogConfPath();

    uint32_t GetCurrentBufferIndex() const { return mBufferIndex.load(std::memory_order_acquire); }
    bool IsReportThreadRunning() const;

private:
    void ReportThread();
    // One report: flips the buffers, then prints the retired one into out;
    // true when anything was printed.
    bool Report(std::ostream& out);

    int64_t mReportPeriodMs = kReportPeriodMs;
    std::thread mReportThread;
    std::atomic<bool> mStop{false};
    std::atomic<uint32_t> mBufferIndex{0};
    mutable std::mutex mMutex;
    std::vector<PerfMeasureSet*> mSets;
    // Cuts the report period short when the logger goes.
    std::mutex mWakeMutex;
    std::condition_variable mWake;
};

} // namespace Brenvik
