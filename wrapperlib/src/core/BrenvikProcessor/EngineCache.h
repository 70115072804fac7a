#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/SlotEngine.h"

namespace Brenvik::WrapperLib
{

// The collector: destroys retired engines on its own thread, "PluginGC", so
// that no engine is ever destroyed on the audio thread.
class PluginGC
{
public:
    PluginGC();
    // Stops the thread after one last pass; whatever is still retired then
    // is destroyed here.
    ~PluginGC();
    PluginGC(const PluginGC&) = delete;
    PluginGC& operator=(const PluginGC&) = delete;

    // Queues the record's engine for destruction and wakes the thread.
    void Retire(SlotEngine&& record);
    // One pass: destroys every retired engine, last first.
    void Execute();
    size_t RetiredCount();

private:
    void Start();
    void Stop();
    void Run();

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::mutex mWorkerMutex;
    std::condition_variable mWake;
    std::atomic<bool> mWork{false};
    std::mutex mRetiredMutex;
    std::vector<SlotEngine> mRetired;
};

// Ready engines by processor kind, oldest first in order. Message thread
// only: it has no lock of its own.
class PluginCache
{
public:
    struct Entry
    {
        int32_t processorId = -1;
        SlotEngine engine;
    };
    using EntryList = std::list<Entry>;

    PluginCache() = default;
    ~PluginCache();
    PluginCache(const PluginCache&) = delete;
    PluginCache& operator=(const PluginCache&) = delete;

    size_t Size() const { return mEntries.size(); }
    bool IsEmpty() const { return mEntries.empty(); }
    size_t Count(int32_t processorId) const;
    // The first entry of a kind, or end().
    EntryList::iterator FindFirst(int32_t processorId);
    EntryList::iterator begin() { return mEntries.begin(); }
    EntryList::iterator end() { return mEntries.end(); }
    // Appends the record's engine after the others; the record is left empty.
    void Add(SlotEngine&& record);
    // Removes an entry; an engine still in it goes to the collector.
    EntryList::iterator Erase(EntryList::iterator entry);
    // Destroys every cached engine on the calling thread.
    void DestroyAll();
    // Takes every entry out, oldest first.
    std::vector<SlotEngine> TakeAll();

    PluginGC& Collector() { return mCollector; }

private:
    // Insertion order doubles as the order of entries within one kind.
    EntryList mEntries;
    PluginGC mCollector;
};

// A fixed pool of threads running posted tasks; Join waits until every
// posted task has run and stops the threads.
class EngineThreadPool
{
public:
    explicit EngineThreadPool(size_t threadCount);
    ~EngineThreadPool();
    EngineThreadPool(const EngineThreadPool&) = delete;
    EngineThreadPool& operator=(const EngineThreadPool&) = delete;

    void Post(std::function<void()> task);
    void Join();

private:
    void Run();

    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::list<std::function<void()>> mTasks;
    bool mClosing = false;
};

} // namespace Brenvik::WrapperLib
