/*
 * Runs preset loads on one worker thread, fed through a ring with a single writer, Load, and a
 * single reader, Execute. The ring's indices are atomics, while mMutex covers only sleeping,
 * waking and the flush handshake, so it is not held while a preset loads. Run performs one load
 * for either thread and reports its code through the steps. Requests that are overtaken in the
 * ring, flushed or left at a stop get no result at all.
 */
#include "wrapperlib/src/core/VST3/Presets/AsyncPresetLoader.h"

#include <exception>
#include <utility>

#include "basictools/log/CLog.h"
#include "basictools/perf/ThreadName.h"

namespace Brenvik::WrapperLib
{

AsyncPresetLoader::AsyncPresetLoader(IPresetLoadSteps& steps) : mSteps(steps)
{
    // Started in the body, once the mutex, the conditions and the ring that Execute uses have been
    // constructed.
    mThread = std::thread([this] { Execute(); });
}

AsyncPresetLoader::~AsyncPresetLoader()
{
    Stop();
}

void AsyncPresetLoader::Wake()
{
    // The flag changes under the mutex, so the worker cannot test it, miss this notification and
    // then fall asleep.
    const std::lock_guard<std::mutex> lock(mMutex);
    mWork.store(true, std::memory_order_release);
    mWake.notify_all();
}

bool AsyncPresetLoader::Load(const JuceBrenvikLib::PresetToLoad& request)
{
    if (request.asynchronous)
    {
        const size_t write = mWrite.load(std::memory_order_relaxed);
        // One cell stays empty so that equal indices can only mean an empty ring. With write at 10
        // and read at 0, Next(10) is 0 and the ring is full.
        const bool full = Next(write) == mRead.load(std::memory_order_acquire);
        if (!full)
        {
            mCells[write] = request;
            // The release store comes after the cell is filled, so a worker that sees the new
            // index also sees the whole request.
            mWrite.store(Next(write), std::memory_order_release);
        }
        Wake();
        return !full;
    }
    // What is pending is older than this request: it goes first.
    Flush();
    return Run(request) == kLoaded;
}

void AsyncPresetLoader::Flush()
{
    // Without a worker nobody would clear mCancel, and IsFlushRequested would stay true.
    if (!mThread.joinable() || mStop.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    mCancel.store(true, std::memory_order_release);
    mWork.store(true, std::memory_order_release);
    mWake.notify_all();
    // Waiting releases the mutex, which the worker needs to clear mCancel. A step running on the
    // worker must therefore not call Flush, as it would wait for itself.
    mFlushed.wait(
        lock,
        [this] { return !mCancel.load(std::memory_order_acquire) || mStop.load(std::memory_order_acquire); });
}

void AsyncPresetLoader::Stop()
{
    if (!mThread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop.store(true, std::memory_order_release);
        // The worker's wait tests only mWork, so mStop alone would not end its sleep.
        mWork.store(true, std::memory_order_release);
        mWake.notify_all();
        mFlushed.notify_all();
    }
    // Joined with the mutex released, since the worker takes it again before it leaves its loop.
    mThread.join();
}

bool AsyncPresetLoader::IsSuperseded(uint32_t slot) const
{
    const size_t write = mWrite.load(std::memory_order_acquire);
    for (size_t k = mRead.load(std::memory_order_acquire); k != write; k = Next(k))
    {
        if (mCells[k].slot == 0 || mCells[k].slot == slot)
            return true;
    }
    return false;
}

int32_t AsyncPresetLoader::Run(const JuceBrenvikLib::PresetToLoad& request)
{
    JuceBrenvikLib::PresetData preset;
    int32_t code = kUnreadable;
    try
    {
        code = mSteps.ReadPreset(request, preset);
        // Checked again after the read, which is the long part.
        if (code == kLoaded && request.asynchronous && (ShouldStop() || IsSuperseded(request.slot)))
            code = kAbandoned;
        // A refused asynchronous load counts as abandoned when a stop or flush was asked
        // meanwhile; a synchronous one is never abandoned.
        if (code == kLoaded && !mSteps.ApplyPreset(request, preset))
            code = request.asynchronous && ShouldStop() ? kAbandoned : kUnreadable;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Preset load of ", request.path, " failed: ", error.what());
        code = kUnreadable;
    }
    try
    {
        mSteps.TellResult(request, code);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Preset load result of ", request.path, " failed: ", error.what());
    }
    return code;
}

void AsyncPresetLoader::Execute()
{
    static constexpr char kName[] = "AsyncPresetLoader";
    SetCurrentThreadName(kName, sizeof(kName) - 1);
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop.load(std::memory_order_acquire))
    {
        // A wake that comes during a pass leaves the flag set, so the worker makes another pass
        // instead of sleeping.
        if (!mWork.exchange(false, std::memory_order_acq_rel))
        {
            mWake.wait(lock, [this] { return mWork.load(std::memory_order_acquire); });
            continue;
        }
        lock.unlock();
        while (!ShouldStop() &&
               mRead.load(std::memory_order_acquire) != mWrite.load(std::memory_order_acquire))
        {
            // The latest request of each slot; one for the whole instrument
            // empties the parts' cells.
            std::array<std::optional<JuceBrenvikLib::PresetToLoad>, kSlotCount> latest;
            const size_t write = mWrite.load(std::memory_order_acquire);
            // Walked from oldest to newest, so later requests replace earlier ones: slots 1, 0, 2
            // in that order leave those for 0 and 2.
            for (size_t k = mRead.load(std::memory_order_relaxed); k != write; k = Next(k))
            {
                const JuceBrenvikLib::PresetToLoad& request = mCells[k];
                if (request.slot >= kSlotCount)
                    continue;
                if (request.slot == 0)
                    latest = {};
                latest[request.slot] = request;
            }
            // Loading before the ring empties: a request is always either
            // pending or being loaded.
            mLoading.store(true, std::memory_order_release);
            // From here IsSuperseded sees only requests newer than the batch just copied.
            mRead.store(write, std::memory_order_release);
            for (const std::optional<JuceBrenvikLib::PresetToLoad>& request : latest)
            {
                if (ShouldStop())
                    break;
                if (request)
                    Run(*request);
            }
            mLoading.store(false, std::memory_order_release);
        }
        lock.lock();
        if (mCancel.load(std::memory_order_acquire))
        {
            // A synchronous request waits: what is pending is dropped.
            mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release);
            mCancel.store(false, std::memory_order_release);
            mFlushed.notify_all();
        }
    }
}

} // namespace Brenvik::WrapperLib
