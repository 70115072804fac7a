#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if !defined(__x86_64__) && !defined(__i386__)
#include <time.h>
#endif

#include "basictools/perf/CRefCountedSingleton.h"
#include "basictools/perf/PerfLoggerConf.h"

namespace Brenvik
{

class PerfLogger;

// Reads the processor's time-stamp counter (a monotonic nanosecond clock
// where there is none). Real-time safe.
inline uint64_t ReadTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    // The builtin, not <x86intrin.h>: that header is 60 000 lines and this
    // one reaches nearly every file through the logger.
    return __builtin_ia32_rdtsc();
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
#endif
}

// One registrant's named columns of timing statistics. Start, Stop,
// SetReferenceDuration and AddMeasure run on the measuring thread (audio or
// slot worker) without locks, system calls or allocation: each value goes
// into the statistics buffer that the logger's current index selects, while
// the report thread reads and resets the other one.
class PerfMeasureSet
{
public:
    enum Unit : uint32_t
    {
        kNanoseconds = 0,
        kMicroseconds = 1,
        kMilliseconds = 2,
    };

    static constexpr uint32_t kAboveRangeCounter = 20;
    static constexpr uint32_t kBelowRangeCounter = 21;
    static constexpr uint32_t kCounterCount = 22;

    struct Statistics
    {
        bool ratioMode = false;
        int64_t minimum = std::numeric_limits<int64_t>::max();
        int64_t maximum = 0;
        int64_t total = 0;
        double minimumRatio = std::numeric_limits<double>::max();
        double maximumRatio = 0.0;
        double totalRatio = 0.0;
        uint32_t count = 0; // samples, or values above the reference in ratio mode
        uint32_t ratioSamples = 0;

        void Reset(bool ratio) { *this = Statistics{ratio}; }
    };

    struct Column
    {
        std::string name;
        uint64_t start = 0;
        int64_t accumulated = 0;
        std::atomic<int64_t> reference{0}; // read by the report thread when it resets a buffer
    };

    using Counters = std::array<uint32_t, kCounterCount>;

    // bufferIndex is the logger's current buffer index (0 or 1), shared by all
    // sets; tickFactor is microseconds per time-stamp-counter tick.
    PerfMeasureSet(const std::vector<std::string>& names, uint32_t unit,
                   const std::atomic<uint32_t>* bufferIndex, double tickFactor, bool enabled);
    ~PerfMeasureSet();
    PerfMeasureSet(const PerfMeasureSet&) = delete;
    PerfMeasureSet& operator=(const PerfMeasureSet&) = delete;

    // Measures the tick factor against the wall clock over 10 ms.
    static double MeasureTickFactor();

    // Measuring thread.
    void Start(uint32_t column)
    {
        if (column < mColumnCount)
            mColumns[column].start = ReadTimeStampCounter();
    }

    // Measuring thread.
    void Stop(uint32_t column)
    {
        if (column >= mColumnCount)
            return;
        Column& entry = mColumns[column];
        int64_t value = entry.accumulated;
        if (entry.start != 0)
        {
            const uint64_t now = ReadTimeStampCounter();
            // A counter read on another core may lag a little: never negative.
            const double ticks = now > entry.start ? static_cast<double>(now - entry.start) : 0.0;
            value = ClampToNanoseconds(ticks * 1000.0 * mTickFactor + static_cast<double>(entry.accumulated));
        }
        if (entry.start != 0 || value != 0)
            AddMeasure(column, value);
    }

    // Measuring thread. A reference above 0 turns the column's statistics
    // into ratios of it; switching modes restarts the current buffer's entry.
    void SetReferenceDuration(uint32_t column, int64_t nanoseconds);

    // Measuring thread: records one value and clears the column's start.
    void AddMeasure(uint32_t column, int64_t value);

    // Report thread, under the logger's lock: prepares the retired buffer
    // for reuse.
    void ResetBuffer(uint32_t buffer);

    // Report thread: draws the histogram of column from the logger's
    // settings, normalised (bar count 0 to 20, height at least 1, a minimum
    // below the maximum). Called at registration, before any recording.
    void EnableHistogram(uint32_t column, const PerfLoggerConf& settings);

    // Report thread: prints the statistics lines of buffer with names
    // left-aligned in nameWidth; true when anything was printed.
    bool PrintStatistics(std::ostream& out, size_t nameWidth, uint32_t buffer, bool colour) const;

    // Report thread: prints the histogram of buffer; true when anything was
    // printed.
    bool PrintHistogram(std::ostream& out, uint32_t buffer) const;

    size_t GetLongestNameLength() const;
    uint32_t GetColumnCount() const { return mColumnCount; }
    // Microseconds per time-stamp-counter tick; 0 when the counter could not
    // be measured.
    double GetTickFactor() const { return mTickFactor; }
    const Statistics& GetStatistics(uint32_t buffer, uint32_t column) const
    {
        return mStatistics[buffer & 1][column];
    }
    const Counters& GetCounters(uint32_t buffer) const { return mCounters[buffer & 1]; }
    const PerfLoggerConf& GetHistogramSettings() const { return mHistogram; }
    bool IsHistogramEnabled() const { return mHistogramEnabled; }

    std::mutex& GetMutex() { return mMutex; }

    // Any thread but the measuring one: the title the report prints above
    // the set's lines (none when empty).
    void SetName(std::string name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mName = std::move(name);
    }
    std::string GetName()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mName;
    }

    // Keeps the logger alive as long as this set exists.
    void AttachLogger(std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> logger);
    std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> DetachLogger();

    // The decimal of ns divided by 1000 per unit step, then "ns", "us" or "ms".
    static std::string FormatMeasureDuration(int64_t nanoseconds, uint32_t unit);
    // Prints text centred in width (a longer text whole).
    static void PrintCentred(std::ostream& out, const std::string& text, size_t width);

private:
    static int64_t ClampToNanoseconds(double value)
    {
        constexpr double kLimit = 9223372036854775807.0;
        if (!(value < kLimit))
            return std::numeric_limits<int64_t>::max();
        if (value < -kLimit)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(value);
    }

    static int64_t ScaleToUnit(int64_t nanoseconds, uint32_t unit);
    static const char* UnitText(uint32_t unit);

    uint32_t mUnit;
    const std::atomic<uint32_t>* mBufferIndex;
    std::array<std::vector<Statistics>, 2> mStatistics;
    std::unique_ptr<Column[]> mColumns;
    uint32_t mColumnCount;
    std::mutex mMutex;
    std::string mName; // under mMutex
    double mTickFactor;
    bool mEnabled;
    std::array<Counters, 2> mCounters{};
    uint32_t mHistogramColumn = 0;
    bool mHistogramEnabled = false;
    PerfLoggerConf mHistogram;
    std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> mLogger;
};

} // namespace Brenvik
