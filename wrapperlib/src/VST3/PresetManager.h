#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// The host wrapper's preset manager, as far as the controller's parameter
// lookups need it: whether the preset loader is applying a live-preset load,
// and the part the user works on.
class PresetManager
{
public:
    // Load modes of a request.
    static constexpr int32_t kNormalLoad = 0;
    static constexpr int32_t kLiveLoad = 1;

    // A load request as the loader works on it.
    struct LoadJob
    {
        int32_t mMode = kNormalLoad;
    };

    explicit PresetManager(BaseController* controller) : mController(controller) {}
    virtual ~PresetManager() = default;
    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // The loader's worker marks itself once it starts running jobs; during a
    // live load its lookups then go to the live-preset parameters, which only
    // it changes meanwhile. No other thread carries the mark.
    static void MarkLivePresetThread() { sLivePresetThread = true; }
    static bool IsLivePresetThread() { return sLivePresetThread; }

    // The job the loader is applying, or null.
    const LoadJob* GetCurrentJob() const { return mCurrentJob.load(std::memory_order_acquire); }
    void SetCurrentJob(const LoadJob* job) { mCurrentJob.store(job, std::memory_order_release); }

    // 0 for none, 1 or 2 for the first or second part of a multi preset.
    int32_t GetSelectedPart() const { return mSelectedPart; }
    void SetSelectedPart(int32_t part) { mSelectedPart = part; }

    bool IsCurrentPresetModified() const { return mCurrentPresetModified; }
    void SetCurrentPresetModified(bool modified) { mCurrentPresetModified = modified; }

    BaseController* GetController() const { return mController; }

    // Null until the controller creates it.
    JuceBrenvikLib::PresetBrowserController* GetBrowserController() const { return mBrowserController.get(); }
    // Installs a new browser controller, deleting the one it replaces.
    void SetBrowserController(std::unique_ptr<JuceBrenvikLib::PresetBrowserController> controller)
    {
        mBrowserController = std::move(controller);
    }

    const std::string& GetPresetsRootFolder() const { return mPresetsRootFolder; }
    void SetPresetsRootFolder(std::string folder) { mPresetsRootFolder = std::move(folder); }

    // The preset of a slot changed (a slot's instrument was reset).
    void NotifySlotPresetChanged(int32_t slot) { mLastChangedSlot = slot; }
    int32_t GetLastChangedSlot() const { return mLastChangedSlot; }

    std::atomic<bool> mTerminating{false};

private:
    static inline thread_local bool sLivePresetThread = false;

    BaseController* mController;
    std::atomic<const LoadJob*> mCurrentJob{nullptr};
    int32_t mSelectedPart = 0;
    bool mCurrentPresetModified = false;
    std::unique_ptr<JuceBrenvikLib::PresetBrowserController> mBrowserController;
    std::string mPresetsRootFolder;
    int32_t mLastChangedSlot = -1;
};

} // namespace Brenvik::WrapperLib
