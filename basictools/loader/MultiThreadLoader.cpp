#include "basictools/loader/MultiThreadLoader.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "basictools/log/CLog.h"

namespace Brenvik
{
namespace
{

struct LoadEntry
{
    int32_t status = MultiThreadLoader::kNotLoaded;
    bool running = false;
    std::thread::id owner; // the thread running the job, while running
    std::condition_variable done;
};

// One per process. Entries are keyed by the path text as given (bytewise) and
// only removed when no load uses them, so the addresses a load holds stay
// valid. The lock is never held while a
// job runs: loads of different paths proceed in parallel.
struct LoadRegistry
{
    std::mutex mutex;
    std::map<std::string, LoadEntry, std::less<>> entries;
    // The entry each blocked thread waits for, to find waits that would
    // never end (a job loading its own path, or two jobs loading each other's).
    std::map<std::thread::id, const LoadEntry*> waiting;
};

LoadRegistry& Registry()
{
    static LoadRegistry registry;
    return registry;
}

// Follows owner -> entry it waits for -> owner ... from entry; true when the
// chain leads back to self. Called under the registry lock.
bool WaitWouldNeverEnd(const LoadRegistry& registry, const LoadEntry& entry, std::thread::id self)
{
    const LoadEntry* next = &entry;
    for (size_t step = 0; step <= registry.waiting.size(); ++step)
    {
        if (next->owner == self)
            return true;
        const auto waits = registry.waiting.find(next->owner);
        if (waits == registry.waiting.end())
            return false;
        next = waits->second;
    }
    return false;
}

} // namespace

int32_t MultiThreadLoader::Load(const std::string& path, const std::string& argument)
{
    LoadRegistry& registry = Registry();
    const std::thread::id self = std::this_thread::get_id();
    LoadEntry* entry = nullptr;
    {
        std::unique_lock<std::mutex> lock(registry.mutex);
        entry = &registry.entries.try_emplace(path).first->second;
        while (entry->running)
        {
            if (WaitWouldNeverEnd(registry, *entry, self))
            {
                lock.unlock();
                BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", path,
                            " : the load would wait for itself");
                return kFailed;
            }
            registry.waiting[self] = entry;
            entry->done.wait(lock);
            registry.waiting.erase(self);
        }
        // Read before (or failed): the file is not read again.
        if (entry->status != kNotLoaded)
            return entry->status;
        entry->running = true;
        entry->owner = self;
    }

    // Whatever leaves the job, the entry is settled and its waiters woken.
    struct Settle
    {
        LoadRegistry& registry;
        LoadEntry& entry;
        int32_t status = kFailed;
        ~Settle()
        {
            std::lock_guard<std::mutex> lock(registry.mutex);
            entry.status = status;
            entry.running = false;
            entry.owner = std::thread::id();
            // A job that answered kNotLoaded leaves the entry open: the next
            // waiter runs its own job.
            entry.done.notify_all();
        }
    } settle{registry, *entry};

    mPath = path;
    settle.status = RunReadContent(argument);
    return settle.status;
}

int32_t MultiThreadLoader::GetLoadStatus(const std::string& path)
{
    LoadRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.entries.find(path);
    return found == registry.entries.end() ? kNotLoaded : found->second.status;
}

int32_t MultiThreadLoader::CountWaiting(const std::string& path)
{
    LoadRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.entries.find(path);
    if (found == registry.entries.end())
        return 0;
    return static_cast<int32_t>(std::count_if(registry.waiting.begin(), registry.waiting.end(),
                                              [&](const auto& wait)
                                              { return wait.second == &found->second; }));
}

void MultiThreadLoader::ForgetLoads()
{
    LoadRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::erase_if(registry.entries, [](const auto& entry) { return !entry.second.running; });
}

int32_t MultiThreadLoader::RunReadContent(const std::string& argument)
{
    try
    {
        return ReadContent(argument);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", mPath, " : ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", mPath);
    }
    return kFailed;
}

} // namespace Brenvik
