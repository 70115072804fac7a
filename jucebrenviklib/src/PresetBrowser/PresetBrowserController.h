#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/Preset/PresetData.h"
#include "jucebrenviklib/src/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/PresetDatabase/PresetBrowsing.h"
#include "jucebrenviklib/src/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/PresetDatabase/PresetListQuery.h"
#include "jucebrenviklib/src/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/UserPresets/IPlaylistController.h"

namespace Brenvik::WrapperLib
{
class PresetManager;
}

namespace Brenvik::JuceBrenvikLib
{

class SmartFilledController;

// The preset browser's controller over the preset database: where the
// database lives, which instruments it shows, the model over the file and
// the population that keeps the file in step with the preset folders.
class PresetBrowserController
{
public:
    // sqliteLibrary empty: "libsqlite" from the shared-library folder.
    PresetBrowserController(std::string databasePath, WrapperLib::PresetManager* presetManager,
                            std::vector<std::string> instrumentNames, std::string sqliteLibrary = {});
    // Stops the population and waits for it before the model goes.
    virtual ~PresetBrowserController();
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    // Starts the browser. With runQueries (never in the test programs) the
    // database is opened, the instruments registered and the database
    // brought in step with the preset folders on a thread of its own.
    void Start(int32_t mode, bool runQueries, int32_t options);
    // Opens the database and registers the instruments (once), then with
    // checkDatabase lets the status rows decide whether this instance
    // populates: on its own thread when asynchronous, else at once.
    void Initialize(bool checkDatabase, bool asynchronous, bool migrateFavorites);
    // Follows the population and other instances' changes; the message
    // thread's timer calls it.
    void FollowPopulation();
    // Called on the message thread whenever the database changed under the
    // browser: by this instance's population or another instance's.
    virtual void OnDatabaseUpdated() {}

    // Null until Initialize, and when the file cannot be used.
    PresetBrowserModel* GetModel() const { return mModel.get(); }
    // The keys of the instruments registered from the names.
    const std::vector<int32_t>& GetInstrumentKeys() const { return mInstrumentKeys; }
    bool IsPopulating() const { return mPopulation != nullptr && mPopulation->IsRunning(); }
    // Blocks until a started population has ended, and follows it.
    void WaitForPopulation();

    // The result list: the presets that match the filter conditions, the
    // list mode, the search text and the sort order. A call made while one
    // runs (from a callback it set off) is dropped.
    void FilterPresetList(const PresetFilterConditions& filters = {});
    const std::vector<PresetListEntry>& GetRows() const;
    PresetListOptions& GetListOptions() { return mListOptions; }
    void SetSearchText(const std::string& text) { mSearchText = text; }
    const std::string& GetSearchText() const { return mSearchText; }
    void SetSelectedTag(const std::string& tag) { mSelectedTag = tag; }
    void SetShuffle(bool shuffle) { mShuffle = shuffle; }
    // The words of the last full query, which the filter lists read their
    // available items under.
    const SqlFragment& GetLastWhere() const { return mLastWhere; }
    // Makes the listed row of path the current preset; false when no row
    // has it.
    bool SelectPresetByPath(const std::string& path);
    // Moves the browsed row by step from the browsed or current row,
    // wrapping round; the id of the row, a default id without rows.
    PresetDataId BrowsePreset(const BrowseDelta& step);
    static constexpr int32_t kProductInstrumentKey = 51;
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

    // What the preset menus ask, by explicit criteria (mode 0 single, 1
    // multi, 2 both; pack kind 0 factory, 1 user, 2 both; instrument 105 for
    // any). Empty without a database. Message thread.
    std::vector<std::string> GetPackNames(int32_t packKind, int32_t mode, int32_t instrumentId);
    std::vector<std::string> GetTypeNames(int32_t mode, const std::string& pack, int32_t packKind,
                                          int32_t instrumentId);
    std::vector<PresetDataId> GetPresets(int32_t mode, int32_t instrumentId);
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(int32_t mode, const std::string& pack,
                                                        int32_t packKind, const std::string& type,
                                                        int32_t instrumentId, const std::string& subtype,
                                                        const std::vector<std::string>& characteristics,
                                                        bool multiInstrument);
    // Whether the result list is narrowed: a bank or type chosen, a search.
    virtual bool HasActiveFilters() const
    {
        return !mSelectedBanks.empty() || !mSelectedTypes.empty() || !mSearchText.empty();
    }
    // The banks and types chosen in the browser, and how it browses (0 the
    // filter lists; 1 and 2 other views narrow the list too).
    std::vector<std::string> mSelectedBanks;
    std::vector<std::string> mSelectedTypes;
    int32_t mBrowsingMode = 0;

    // What a save asks of the database and the result list. Message thread.
    // The preset's rows from its id and file, at once: the next scan would
    // find the file too, but the list shows the save now.
    virtual void AddOrUpdatePreset(const PresetDataId& id, const std::string& path);
    // The filter lists and the filtered result list, computed afresh; the
    // filter lists are not held here yet, so only the list is.
    virtual void UpdateSmartFilledControllers(bool /*flag*/) {}
    // A filter list's selection changed.
    virtual void OnFiltersChanged(SmartFilledController* /*changed*/) {}
    virtual void FilterPresetList(bool /*flag*/, bool /*viewFlag*/) { FilterPresetList(); }
    // The file the database keeps for the id (hidden presets excluded);
    // empty without a database.
    virtual std::string FindPresetFilePath(const PresetDataId& id);
    virtual void NotifyPresetSaved(const PresetData& /*preset*/) {}

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    WrapperLib::PresetManager* GetPresetManager() const { return mPresetManager; }
    bool IsStarted() const { return mStarted; }
    bool GetRunQueries() const { return mRunQueries; }
    int32_t GetSelectedSlot() const { return mSelectedSlot; }
    bool DatabaseExisted() const { return mDatabaseExisted; }
    // Also told to a population already running: the plug-in knows it only
    // once the controller exists.
    void SetDatabaseExisted(bool existed);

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
    class PopulationTimer;
    void OpenDatabase();
    void StartPopulationTimer(int32_t intervalMs);
    PresetQueryState QueryState() const;

    std::string mDatabasePath;
    std::string mSqliteLibrary;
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
    std::unique_ptr<PresetBrowserModel> mModel;
    std::vector<int32_t> mInstrumentKeys;
    std::unique_ptr<DatabasePopulation> mPopulation;
    std::unique_ptr<PopulationTimer> mTimer;
    // The status rows last seen, to notice another instance's changes.
    std::string mLastUpdateStatus = "0";
    std::string mLastUpdateCounter = "0";
    PresetListOptions mListOptions;
    std::string mSearchText;
    std::string mSelectedTag;
    bool mShuffle = false;
    bool mFiltering = false;
    SqlFragment mLastWhere;
    float mBrowseAccumulator = 0.0f;
    std::mt19937 mRandom{std::random_device{}()};
};

} // namespace Brenvik::JuceBrenvikLib
