/*
 * Keeps ready engines for reuse, destroys discarded ones on a background thread and runs posted
 * tasks on a pool of threads. An engine enters PluginCache through Add and leaves through TakeAll,
 * which hands it to the caller, through Erase, which passes it to PluginGC, or through DestroyAll,
 * which destroys it on the spot. PluginGC guards its list and its wake-up flag with separate
 * mutexes.
 */
#include "wrapperlib/src/core/BrenvikProcessor/EngineCache.h"

#include <algorithm>
#include <cstring>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/perf/ThreadName.h"

namespace Brenvik::WrapperLib
{

PluginGC::PluginGC()
{
    mRetired.reserve(10);
    Start();
}

PluginGC::~PluginGC()
{
    Stop();
    // Only left-overs of a thread that never ran reach this point.
    std::lock_guard<std::mutex> lock(mRetiredMutex);
    for (auto it = mRetired.rbegin(); it != mRetired.rend(); ++it)
        it->handler.reset();
    mRetired.clear();
}

void PluginGC::Start()
{
    Stop();
    // Cleared before the thread starts, or Run could see the old value and leave at once.
    mStop = false;
    mThread = std::thread(&PluginGC::Run, this);
}

void PluginGC::Stop()
{
    if (!mThread.joinable())
        return;
    // Set before mWork: woken the other way round, the worker could finish its pass, find mStop
    // still false and wait again, and join would not return.
    mStop = true;
    {
        std::lock_guard<std::mutex> lock(mWorkerMutex);
        mWork = true;
    }
    mWake.notify_one();
    mThread.join();
}

void PluginGC::Run()
{
    static constexpr char kName[] = "PluginGC";
    SetCurrentThreadName(kName, std::strlen(kName));
    std::unique_lock<std::mutex> lock(mWorkerMutex);
    while (!mStop)
    {
        mWake.wait(lock, [this] { return mWork.load(); });
        // Cleared before the pass, so that a Retire arriving during it sets the flag again and
        // causes another pass.
        mWork = false;
        lock.unlock();
        Execute();
        lock.lock();
    }
}

void PluginGC::Retire(SlotEngine&& record)
{
    {
        std::lock_guard<std::mutex> lock(mRetiredMutex);
        // The record goes in before the flag is raised; otherwise a pass could find the list empty
        // and leave the record until the next wake-up.
        mRetired.push_back(std::move(record));
    }
    {
        std::lock_guard<std::mutex> lock(mWorkerMutex);
        mWork = true;
    }
    mWake.notify_one();
}

void PluginGC::Execute()
{
    CTiming timing("timing", kLogNotice, "PluginGC::Execute ");
    // Held for the whole pass: Retire and RetiredCount wait until the engines are gone, and an
    // engine's destruction must not call either on this collector.
    std::lock_guard<std::mutex> lock(mRetiredMutex);
    for (auto it = mRetired.rbegin(); it != mRetired.rend(); ++it)
        it->handler.reset();
    mRetired.clear();
}

size_t PluginGC::RetiredCount()
{
    std::lock_guard<std::mutex> lock(mRetiredMutex);
    return mRetired.size();
}

PluginCache::~PluginCache()
{
    DestroyAll();
}

size_t PluginCache::Count(int32_t processorId) const
{
    return static_cast<size_t>(std::count_if(mEntries.begin(), mEntries.end(),
                                             [processorId](const Entry& entry)
                                             { return entry.processorId == processorId; }));
}

PluginCache::EntryList::iterator PluginCache::FindFirst(int32_t processorId)
{
    return std::find_if(mEntries.begin(), mEntries.end(),
                        [processorId](const Entry& entry) { return entry.processorId == processorId; });
}

void PluginCache::Add(SlotEngine&& record)
{
    Entry entry;
    // Copied out first, since the next line moves the record away.
    entry.processorId = record.processorId;
    entry.engine = std::move(record);
    mEntries.push_back(std::move(entry));
}

PluginCache::EntryList::iterator PluginCache::Erase(EntryList::iterator entry)
{
    if (!entry->engine.IsEmpty())
        mCollector.Retire(std::move(entry->engine));
    // The erased iterator is invalid; a loop has to go on from the returned one.
    return mEntries.erase(entry);
}

void PluginCache::DestroyAll()
{
    mEntries.clear();
}

std::vector<SlotEngine> PluginCache::TakeAll()
{
    std::vector<SlotEngine> records;
    records.reserve(mEntries.size());
    for (Entry& entry : mEntries)
        records.push_back(std::move(entry.engine));
    mEntries.clear();
    return records;
}

EngineThreadPool::EngineThreadPool(size_t threadCount)
{
    mThreads.reserve(threadCount);
    for (size_t i = 0; i < threadCount; ++i)
        mThreads.emplace_back(&EngineThreadPool::Run, this);
}

EngineThreadPool::~EngineThreadPool()
{
    Join();
}

void EngineThreadPool::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTasks.push_back(std::move(task));
    }
    mWake.notify_one();
}

void EngineThreadPool::Join()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosing = true;
    }
    mWake.notify_all();
    for (std::thread& thread : mThreads)
        if (thread.joinable())
            thread.join();
    mThreads.clear();
}

void EngineThreadPool::Run()
{
    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mClosing || !mTasks.empty(); });
            // With no task left, the wait can have ended just because of mClosing. Tasks still
            // queued at closing are therefore run first.
            if (mTasks.empty())
                return;
            task = std::move(mTasks.front());
            mTasks.pop_front();
        }
        // Run without the lock, so other threads can take tasks and a task may itself call Post.
        task();
    }
}

} // namespace Brenvik::WrapperLib
