#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/Preset/PresetData.h"
#include "jucebrenviklib/src/UserPresets/IPlaylistController.h"

namespace Brenvik::WrapperLib
{
class PresetManager;
}

namespace Brenvik::JuceBrenvikLib
{

// The preset browser's controller over the preset database, as far as the
// plug-in's start-up configures it: where the database lives, which
// instruments it shows and whether the database file existed before.
class PresetBrowserController
{
public:
    PresetBrowserController(std::string databasePath, WrapperLib::PresetManager* presetManager,
                            std::vector<std::string> instrumentNames)
        : mDatabasePath(std::move(databasePath)), mPresetManager(presetManager),
          mInstrumentNames(std::move(instrumentNames))
    {
    }
    virtual ~PresetBrowserController() = default;
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    // Starts the browser; the arguments are kept until the database layer
    // exists to act on them.
    void Start(int32_t mode, bool runQueries, int32_t options)
    {
        mStarted = true;
        mStartMode = mode;
        mRunQueries = runQueries;
        mStartOptions = options;
    }
    // The slot the user works on.
    void SelectSlot(int32_t slot) { mSelectedSlot = slot; }
    // A hardware request to move from one processor slot to another; whether
    // the browser took it. This browser declines.
    virtual bool SelectProcessorSlot(uint32_t fromSlot, uint32_t toSlot)
    {
        (void)fromSlot;
        (void)toSlot;
        return false;
    }
    // Deletes a user bank: its presets, description and image files and the
    // database rows nothing refers to any more. False when it could not;
    // nothing is deleted until the preset database layer does it.
    virtual bool DeleteBank(const std::string& bankName)
    {
        (void)bankName;
        return false;
    }

    // The editor's browser shortcuts. They press and fill the browser's
    // views, which this controller does not hold yet: until it does they do
    // nothing. Message thread.
    // Opens the browser with its search bar editing.
    virtual void OpenSearch() {}
    virtual void ShowAllPresets() {}
    // Opens the browser on the quick entry index (0 to 8) and filters again.
    virtual void SelectBrowserEntry(int32_t index) { (void)index; }
    // Selects result row (0 or 1) when the result list accepts it.
    virtual void SelectResultIfValid(int32_t row) { (void)row; }

    // What a save asks of the database and the result list; nothing until
    // the preset database layer answers. Message thread.
    // The preset's rows from its id and file.
    virtual void AddOrUpdatePreset(const PresetDataId& /*id*/, const std::string& /*path*/) {}
    // The filter lists and the filtered result list, computed afresh.
    virtual void UpdateSmartFilledControllers(bool /*flag*/) {}
    virtual void FilterPresetList(bool /*flag*/, bool /*viewFlag*/) {}
    // The file the database keeps for the id (hidden presets excluded).
    virtual std::string FindPresetFilePath(const PresetDataId& /*id*/) { return {}; }
    virtual void NotifyPresetSaved(const PresetData& /*preset*/) {}

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    WrapperLib::PresetManager* GetPresetManager() const { return mPresetManager; }
    bool IsStarted() const { return mStarted; }
    bool GetRunQueries() const { return mRunQueries; }
    int32_t GetSelectedSlot() const { return mSelectedSlot; }
    bool DatabaseExisted() const { return mDatabaseExisted; }
    void SetDatabaseExisted(bool existed) { mDatabaseExisted = existed; }

    // What the plug-in's saved state keeps of the browser's view.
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
    // Null until the playlist layer installs one.
    IPlaylistController* GetPlaylistController() const { return mPlaylistController.get(); }
    void SetPlaylistController(std::unique_ptr<IPlaylistController> controller)
    {
        mPlaylistController = std::move(controller);
    }

private:
    std::string mDatabasePath;
    WrapperLib::PresetManager* mPresetManager;
    std::vector<std::string> mInstrumentNames;
    bool mStarted = false;
    int32_t mStartMode = 0;
    bool mRunQueries = false;
    int32_t mStartOptions = 0;
    int32_t mSelectedSlot = -1;
    bool mDatabaseExisted = false;
    int32_t mViewMode = 0;
    bool mStageView = false;
    bool mRestoredView = false;
    std::string mCurrentControllerName;
    std::unique_ptr<IPlaylistController> mPlaylistController;
};

} // namespace Brenvik::JuceBrenvikLib
