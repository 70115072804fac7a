/*
 * Hands out measurement sets and prints their statistics from a background thread while reporting
 * is enabled. Each registered set carries a counted reference to the one logger, so the logger
 * lives until the last set is released, and its destructor then stops and joins the thread. Sets
 * record into one of two buffers chosen by a shared index; Report switches the index and prints
 * the buffer just left. mMutex guards the list of sets and is taken before the mutex of a set,
 * while mWakeMutex serves only to stop the waiting thread.
 */
#include "basictools/perf/PerfLogger.h"

#include <fstream>

#include "basictools/files/ModulePaths.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <system_error>

#include "basictools/perf/ThreadName.h"

namespace Brenvik
{
namespace
{

// A static local is built on first use, so the path can be set even during static initialisation
// elsewhere.
std::mutex& ConfPathMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& ConfPath()
{
    static std::string path;
    return path;
}

// The time-stamp counter's rate belongs to the machine, and measuring it
// sleeps 10 ms: once per process, not once per plug-in instance.
double PerfLoggerTickFactor()
{
    static const double factor = PerfMeasureSet::MeasureTickFactor();
    return factor;
}

} // namespace

// The logger's constructor takes this path, so it has to be set before the logger is created to
// decide what it loads.
void PerfLogger::SetLogConfPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(ConfPathMutex());
    ConfPath() = path;
}

std::string PerfLogger::GetLogConfPath()
{
    std::lock_guard<std::mutex> lock(ConfPathMutex());
    return ConfPath();
}

namespace
{

// The logger's own "log.conf": from the resource folders, else beside the
// module file, else two folders above it.
std::string FindLogConf()
{
    std::string path;
    if (CSingleton<Resources>::GetInstance()->FindFile("log.conf", path))
        return path;
    const std::string moduleFolder = GetParentFolder(GetDyLibFullPath());
    for (const std::string& candidate :
         {moduleFolder + "/log.conf", GetParentFolder(GetParentFolder(moduleFolder)) + "/log.conf"})
    {
        if (RegularFileStream(candidate).is_open())
            return candidate;
    }
    return std::string();
}

} // namespace

PerfLogger::PerfLogger()
{
    std::string confPath = GetLogConfPath();
    if (confPath.empty())
        confPath = FindLogConf();
    Load(confPath);
}

PerfLogger::~PerfLogger()
{
    {
        // mStop is atomic, yet it is set under the mutex: otherwise it could change between the
        // thread's check and its wait, the notification would be lost, and the join would last a
        // whole report period.
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mStop.store(true);
    }
    mWake.notify_all();
    // Joined with mWakeMutex released, because the thread must take it again to leave its wait.
    if (mReportThread.joinable())
        mReportThread.join();
}

bool PerfLogger::IsReportThreadRunning() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReportThread.joinable() && !mStop.load();
}

PerfLogger::SetHolder PerfLogger::Register(const std::vector<std::string>& names, uint32_t unit)
{
    // Keeps the logger alive for the whole call, also when building the set throws.
    auto logger = std::make_unique<CRefCountedSingleton<PerfLogger>::Ref>();
    PerfLogger& self = *logger->Get();

    int64_t histogramColumn = -1;
    if (!self.histogramColumn.empty())
    {
        const auto found = std::find(names.begin(), names.end(), self.histogramColumn);
        if (found != names.end())
            histogramColumn = found - names.begin();
    }

    SetHolder set(new PerfMeasureSet(names, unit, &self.mBufferIndex, PerfLoggerTickFactor(), self.enabled));
    // The set holds a pointer to the logger's buffer index, so it needs a reference of its own
    // once this call returns.
    set->AttachLogger(std::make_unique<CRefCountedSingleton<PerfLogger>::Ref>());

    // Declared after set, so an exception releases the lock before the set's deleter runs.
    // Unregister takes this same mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(self.mMutex);
    self.mSets.push_back(set.get());
    if (self.mSets.size() == 1)
    {
        if (self.mReportThread.joinable() && self.mStop.load())
            self.mReportThread.join();
        // Assigning to a std::thread that is still joinable ends the process, so a thread that is
        // already there is kept.
        if (!self.mReportThread.joinable() && self.enabled && self.mReportPeriodMs > 0)
        {
            self.mStop.store(false);
            try
            {
                self.mReportThread = std::thread(&PerfLogger::ReportThread, &self);
            }
            catch (const std::system_error& error)
            {
                // The set never reaches its owner: its holder unregisters it
                // once the lock is released.
                self.mSets.pop_back();
                throw std::system_error(error.code(), "thread constructor failed");
            }
        }
    }
    // Still under the lock, so a report cannot reach the set while its histogram is being enabled.
    if (histogramColumn >= 0)
        set->EnableHistogram(static_cast<uint32_t>(histogramColumn), self);
    return set;
}

void PerfLogger::SetDeleter::operator()(PerfMeasureSet* set) const
{
    if (set == nullptr)
        return;
    std::unique_ptr<PerfMeasureSet> owned(set);
    // Moves the reference out of the set, so that the set can leave the list first and the
    // reference can be dropped at a chosen point.
    std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> logger = set->DetachLogger();
    if (logger)
    {
        (*logger)->Unregister(set);
        // Dropping the reference outside the logger's lock: the last one
        // destroys the logger, which joins the report thread.
        logger.reset();
    }
}

void PerfLogger::Unregister(PerfMeasureSet* set)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = std::find(mSets.begin(), mSets.end(), set);
    // A set may be absent: Register removes it itself when the thread fails to start.
    if (found != mSets.end())
        mSets.erase(found);
}

bool PerfLogger::Report(std::ostream& out)
{
    uint32_t retired = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const uint32_t current = mBufferIndex.load(std::memory_order_acquire);
        for (PerfMeasureSet* set : mSets)
        {
            std::lock_guard<std::mutex> setLock(set->GetMutex());
            // The idle buffer is emptied before the switch, so new recordings start from nothing.
            // With index 0, buffer 1 is reset, the index becomes 1, and buffer 0 is printed.
            set->ResetBuffer(1 - current);
        }
        mBufferIndex.exchange(1 - current, std::memory_order_acq_rel);
        retired = current;
    }
    // A recording that read the old index finishes well within this.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The lock was free during the pause, so sets may have come or gone; both loops below walk the
    // list as it is now.
    std::lock_guard<std::mutex> lock(mMutex);
    size_t nameWidth = 0;
    for (PerfMeasureSet* set : mSets)
    {
        std::lock_guard<std::mutex> setLock(set->GetMutex());
        // The widest name over all sets must be known before the first line is printed.
        nameWidth = std::max(nameWidth, set->GetLongestNameLength());
    }
    bool printed = false;
    for (PerfMeasureSet* set : mSets)
    {
        std::lock_guard<std::mutex> setLock(set->GetMutex());
        // The |= does not short-circuit, so each set prints both parts whatever came before.
        printed |= set->PrintStatistics(out, nameWidth, retired, colour);
        printed |= set->PrintHistogram(out, retired);
    }
    if (printed)
        out << '\n';
    return printed;
}

void PerfLogger::ReportThread()
{
    SetCurrentThreadName("PerfLogger", 10);
    while (!mStop.load())
    {
        // Formatted apart so that the standard output's own flags stay as
        // the host left them.
        std::ostringstream report;
        if (Report(report))
            std::cout << report.str() << std::flush;
        if (mReportPeriodMs <= 0)
            continue;
        std::unique_lock<std::mutex> lock(mWakeMutex);
        // The predicate sends spurious wake-ups back to waiting and returns at once if the stop
        // came before the wait.
        mWake.wait_for(lock, std::chrono::milliseconds(mReportPeriodMs), [this] { return mStop.load(); });
    }
}

} // namespace Brenvik
