#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "wrapperlib/src/core/VST3/Presets/IPresetLoadSteps.h"

namespace Brenvik::WrapperLib
{

// Loads presets on a worker thread of its own ("AsyncPresetLoader"), so
// that the message thread never waits for a file to be read. Requests wait
// in a ring of 11 cells (at most 10 pending; a request that finds it full is
// dropped); the worker serves only the latest pending request of each slot,
// and a request for the whole instrument supersedes those for the parts. A
// synchronous request first flushes what is pending, then runs on the
// caller's thread.
//
// Load is called on one thread only (the message thread); the steps run on
// the worker, or on that thread for a synchronous request.
class AsyncPresetLoader
{
public:
    // Result codes: loaded, the preset cannot be found, its file cannot be
    // read (or the load failed), abandoned for a newer request.
    static constexpr int32_t kLoaded = 0;
    static constexpr int32_t kNotFound = 1;
    static constexpr int32_t kUnreadable = 2;
    static constexpr int32_t kAbandoned = 3;
    static constexpr size_t kRingCells = 11;
    static constexpr uint32_t kSlotCount = 3;

    // Starts the worker; throws std::system_error when it cannot. steps
    // outlives the loader.
    explicit AsyncPresetLoader(IPresetLoadSteps& steps);
    ~AsyncPresetLoader();
    AsyncPresetLoader(const AsyncPresetLoader&) = delete;
    AsyncPresetLoader& operator=(const AsyncPresetLoader&) = delete;

    // Queues an asynchronous request (false when the ring was full and it
    // was dropped), or performs a synchronous one and gives whether it was
    // loaded.
    bool Load(const JuceBrenvikLib::PresetToLoad& request);
    // Drops what is pending and waits for the worker to give up the load
    // it runs: a synchronous load elsewhere is newer than them all.
    void Flush();
    // Stops and joins the worker; pending requests are dropped. A second
    // call does nothing.
    void Stop();
    // While the worker loads a request.
    bool IsLoading() const { return mLoading.load(std::memory_order_acquire); }
    // Nothing pending and nothing being loaded. Any thread. The ring is read
    // first: the worker raises its loading flag before it empties the ring.
    bool IsIdle() const
    {
        const bool empty = mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
        return empty && !IsLoading();
    }
    // While a synchronous request waits for the worker to flush.
    bool IsFlushRequested() const { return mCancel.load(std::memory_order_acquire); }
    // Whether a pending request supersedes a load for the slot: one for the
    // same slot or for the whole instrument waits. Any thread.
    bool IsSuperseded(uint32_t slot) const;

private:
    static size_t Next(size_t index) { return index + 1 == kRingCells ? 0 : index + 1; }
    void Execute();
    void Wake();
    // One request's whole load; its code.
    int32_t Run(const JuceBrenvikLib::PresetToLoad& request);
    bool ShouldStop() const
    {
        return mStop.load(std::memory_order_acquire) || mCancel.load(std::memory_order_acquire);
    }

    IPresetLoadSteps& mSteps;
    alignas(64) std::atomic<size_t> mWrite{0};
    alignas(64) std::atomic<size_t> mRead{0};
    std::array<JuceBrenvikLib::PresetToLoad, kRingCells> mCells;
    std::atomic<bool> mLoading{false};
    std::atomic<bool> mCancel{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mWork{false};
    std::mutex mMutex;
    std::condition_variable mWake;
    // Told when the worker has flushed for a synchronous request.
    std::condition_variable mFlushed;
    std::thread mThread;
};

} // namespace Brenvik::WrapperLib
