#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// What the plug-in's saved state keeps of the preset browser's view, and
// who drives the keyboard's browsing.
class PresetBrowserViewState
{
public:
    static constexpr int32_t kLikedPresetsView = 1;

    int32_t GetViewMode() const { return mViewMode; }
    void SetViewMode(int32_t mode) { mViewMode = mode; }
    bool IsStageViewShown() const { return mStageView; }
    void SetStageView(bool shown) { mStageView = shown; }
    // The view was set from a restored state rather than by the user.
    bool IsRestoredView() const { return mRestoredView; }
    void SetRestoredView(bool restored) { mRestoredView = restored; }
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }
    void SetCurrentControllerName(const std::string& name) { mCurrentControllerName = name; }
    // 2 while this instance holds the keyboard's port, 0 or 1 otherwise.
    int32_t GetBrowserMode() const { return mBrowserMode; }
    void SetBrowserMode(int32_t mode) { mBrowserMode = mode; }

private:
    int32_t mViewMode = 0;
    bool mStageView = false;
    bool mRestoredView = false;
    std::string mCurrentControllerName;
    int32_t mBrowserMode = 0;
};

} // namespace Brenvik::JuceBrenvikLib
