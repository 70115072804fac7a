#pragma once

#include <atomic>
#include <cstdint>

namespace Brenvik::WrapperLib
{

// A load request as the preset loader works on it.
struct PresetLoadJob
{
    // Load modes of a request.
    static constexpr int32_t kNormalLoad = 0;
    static constexpr int32_t kLiveLoad = 1;
    int32_t mMode = kNormalLoad;
};

// The job the preset loader is applying, and the thread that applies it:
// the loader's worker marks itself once it starts running jobs; during a
// live load its lookups then go to the live-preset parameters, which only it
// changes meanwhile. No other thread carries the mark.
class PresetLoadJobs
{
public:
    static void MarkLivePresetThread() { sLivePresetThread = true; }
    static bool IsLivePresetThread() { return sLivePresetThread; }

    // The job the loader is applying, or null.
    const PresetLoadJob* GetCurrent() const { return mCurrent.load(std::memory_order_acquire); }
    void SetCurrent(const PresetLoadJob* job) { mCurrent.store(job, std::memory_order_release); }
    // The calling thread applies a live load now.
    bool IsApplyingLiveLoad() const
    {
        const PresetLoadJob* job = GetCurrent();
        return IsLivePresetThread() && job != nullptr && job->mMode == PresetLoadJob::kLiveLoad;
    }

private:
    static inline thread_local bool sLivePresetThread = false;
    std::atomic<const PresetLoadJob*> mCurrent{nullptr};
};

} // namespace Brenvik::WrapperLib
