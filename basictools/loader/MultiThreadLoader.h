#pragma once

#include <cstdint>
#include <string>

namespace Brenvik
{

// Base of the loaders whose job reads a description file once per process.
// Several plug-in instances may initialise at once, each on its own thread:
// the first caller for a path runs the job on its own thread, later and
// concurrent callers for that path wait for it and share its status. No
// thread is started here.
class MultiThreadLoader
{
public:
    // Load status of a path.
    enum : int32_t
    {
        kNotLoaded = 0,
        kLoaded = 1,
        kFailed = 2,
    };

    virtual ~MultiThreadLoader() = default;

    // Runs ReadContent(argument) for path unless a load of that path already
    // ended, and returns the path's status. A job that throws gives kFailed;
    // a failed path is not read again. Callable from any thread. A load that
    // would wait on itself (the job loading its own path, directly or through
    // other loads) is refused with kFailed instead of deadlocking.
    int32_t Load(const std::string& path, const std::string& argument);

    // Status of path without creating its entry: kNotLoaded when it was never
    // loaded or its load is still running.
    static int32_t GetLoadStatus(const std::string& path);

    // How many loads wait for the running job of path.
    static int32_t CountWaiting(const std::string& path);

    // Forgets every path's status, so that the next load of any path reads it
    // again. Only while no load runs: tests that start each case as a fresh
    // process would.
    static void ForgetLoads();

    // The path of the current load, set just before the job runs.
    const std::string& GetPath() const { return mPath; }

protected:
    // The job: reads GetPath() and returns kLoaded or kFailed. May throw.
    virtual int32_t ReadContent(const std::string& argument) = 0;

    std::string mPath;

private:
    // Runs the job, turning anything it throws into a logged kFailed.
    int32_t RunReadContent(const std::string& argument);
};

} // namespace Brenvik
