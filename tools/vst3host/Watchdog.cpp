/*
 * Ends the process when a call into a plug-in outlasts its limit. A guard arms a deadline before
 * the call and disarms it afterwards, while a separate thread sleeps until that deadline and then
 * checks whether the call is still armed. The call's name, the deadline and the stop flag are
 * shared under one mutex.
 */
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

#include "basictools/perf/ThreadName.h"

namespace Brenvik::vst3host
{

void ExitOnHang(const std::string& what, std::chrono::milliseconds limit)
{
    std::fprintf(stderr, "morv-vst3host: %s did not finish within %g s; giving up\n", what.c_str(),
                 static_cast<double>(limit.count()) / 1000.0);
    std::fflush(stderr);
    // Skips destructors and exit handlers, which could block on the hung call; hence the explicit
    // flush above.
    std::_Exit(kExitHung);
}

Watchdog::Watchdog(std::chrono::milliseconds limit) : mLimit(limit), mThread([this] { Watch(); })
{
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mChanged.notify_one();
    mThread.join();
}

void Watchdog::Arm(const char* what)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Only the pointer is kept, so the text must outlive the armed call.
        mWhat = what;
        mDeadline = std::chrono::steady_clock::now() + mLimit;
    }
    mChanged.notify_one();
}

void Watchdog::Disarm()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // No wake-up is needed: the thread wakes at the old deadline, finds nothing armed and goes
    // idle.
    mWhat = nullptr;
}

bool Watchdog::IsHung(std::chrono::steady_clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return IsHungLocked(now);
}

bool Watchdog::IsHungLocked(std::chrono::steady_clock::time_point now) const
{
    return mWhat != nullptr && now >= mDeadline;
}

void Watchdog::Watch()
{
    // Named, so that a measurement of the plug-in's threads can leave it out.
    SetCurrentThreadName(kThreadName, sizeof(kThreadName) - 1);
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop)
    {
        if (mWhat == nullptr)
        {
            mChanged.wait(lock);
            continue;
        }
        // A re-arm moves the deadline on, and a disarm clears the call: the
        // check after the wait sees either.
        mChanged.wait_until(lock, mDeadline);
        if (!mStop && IsHungLocked(std::chrono::steady_clock::now()))
            ExitOnHang(mWhat, mLimit);
    }
}

} // namespace Brenvik::vst3host
