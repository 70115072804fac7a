#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/SoundStore/PackRecord.h"
#include "jucebrenviklib/src/core/SoundStore/StoreFolders.h"
#include "jucebrenviklib/src/core/SoundStore/StoreListControllers.h"
#include "jucebrenviklib/src/model/basics/PresetBrowserPreferenceKeys.h"

// The preset browser controller behind the in-editor store of preset packs:
// the catalogue kept in the preset database's store tables, the pack lists
// and genre filters that feed the store's views, the short descriptions the
// tiles read, the pack shown on the pack page and the store's working
// folder. Message thread only.
namespace Brenvik::JuceBrenvikLib
{

// What the controller tells the store's view; the view registers itself and
// every notification is skipped while none is registered.
class IStoreView
{
public:
    virtual ~IStoreView() = default;
    virtual void EmitStoreSignal(const std::string& name, int32_t value) = 0;
    virtual void EmitStoreTextSignal(const std::string& name, const std::string& text) = 0;
    virtual void SetNoResults(bool noResults, const std::string& searchText) = 0;
    virtual void UpdateNewPackCounts() = 0;
    // Whether the view is on screen.
    virtual bool IsShowing() const = 0;
    // The pack page's preset rows replace the previous ones.
    virtual void SetResultRows(std::vector<StoreResultListRow> rows) = 0;
    // A download's progress (0 to 1) for the pack's tiles and page.
    virtual void SetPackProgress(const std::string& /*packName*/, float /*fraction*/) {}
    // The pack page shows the current pack again, with its first preset.
    virtual void RefreshPackPage() {}
    // Row of the pack page's presets becomes the selected one; its comment
    // is shown.
    virtual void SelectResultRow(int32_t /*row*/) {}
    // Where the pack page's preset list stands: its current row (else its
    // first selected row, -1 when none), its row count and the current
    // row's preset file. None when the view has no such list.
    struct ResultListPosition
    {
        int32_t current = -1;
        int32_t count = 0;
        std::string currentPath;
    };
    virtual std::optional<ResultListPosition> GetResultListPosition() const { return std::nullopt; }
    // The current pack's state changed; downloadStarted when its download
    // has just begun (the pack page's progress starts over).
    virtual void PackStateChanged(bool /*downloadStarted*/) {}
    // A pack's tile status changed; current when it is the pack page's pack.
    virtual void PackTileStatusChanged(const std::string& /*packName*/, int32_t /*code*/, bool /*current*/) {}
    // A pack's download started or ended.
    virtual void PackDownloadChanged(const std::string& /*packName*/) {}
    // The pack page's first preset becomes the selected one and plays.
    virtual void SelectFirstPreset() {}
    // The pack page's first preset of that name becomes the selected one
    // and plays; nothing when no row has the name.
    virtual void SelectPresetByName(const std::string& /*name*/) {}
    // The store closed: its search field is emptied.
    virtual void ClearSearchField() {}
    // The current pack's download has ended; on the pack page its first
    // preset is selected again.
    virtual void CurrentPackDownloaded() {}
};

class PackDownloadService;

class SoundStoreController : public PresetBrowserController
{
public:
    // The store's catalogue is that of this instrument.
    static constexpr int32_t kInstrumentId = kProductInstrumentKey;

    // Timer identifiers.
    static constexpr int32_t kCloseTimer = 1;
    static constexpr int32_t kCloseDelayMs = 20;
    static constexpr int32_t kRetryTimer = 2;
    static constexpr int32_t kRetryDelayMs = 500;
    static constexpr int32_t kCatalogueRetryTimer = 3;
    static constexpr int32_t kInstallTimer = 4;
    static constexpr int32_t kInstallIntervalMs = 50;
    static constexpr int32_t kPreviewTimer = 5;
    static constexpr int32_t kPreviewDelayMs = 1000;

    // The states of the current pack.
    enum PackState : int32_t
    {
        kNoPack = 0,
        kChecking = 1,
        kDownloading = 2,
        kContentPresent = 3,
        kReady = 7,
        kInstalled = 8,
        kIncompleteContent = 9,
    };

    // workingFolderParent holds the working folder ("tmp" of the user's
    // product folder in the plug-in); empty: no working folder.
    SoundStoreController(std::string databasePath, WrapperLib::PresetManager* presetManager,
                         std::vector<std::string> instrumentNames, std::string sqliteLibrary,
                         const std::string& workingFolderParent);
    ~SoundStoreController() override;

    // ---- Controller and visibility ----
    void SetStoreView(IStoreView* view) { mStoreView = view; }
    // Forgets view when it is the one held; the store it showed closes.
    void ReleaseStoreView(const IStoreView* view);
    // Before the editor's tree is rebuilt: the store's lists let go of the
    // views that go with it, keeping their items and selections.
    void ResetBrowsingState();
    IStoreView* GetStoreView() const { return mStoreView; }
    void SetStoreVisible(bool shown);
    bool IsStoreVisible() const { return mStoreVisible; }
    // The browser's list changed mode: the store's packs are no longer
    // what it lists, and the store closes as a hide closes it (the sound
    // before the store comes back).
    void LeaveStorePackList() override
    {
        if (mStoreVisible)
            SetStoreVisible(false);
    }
    bool IsInitialised() const { return mInitialised; }
    // Asked at the first show, and again after a failed fetch; the source
    // hands its records to ApplyFetchedCatalogue.
    void SetCatalogueRequest(std::function<void()> request) { mCatalogueRequest = std::move(request); }
    // A failed fetch is asked again after each of these delays in turn; once
    // they are spent, the next show asks again with the delays anew.
    void SetCatalogueRetryDelays(std::vector<int32_t> delaysMs)
    {
        mCatalogueRetryDelays = std::move(delaysMs);
    }
    // A usage event of the store; the content names the pack it concerns.
    void ReportStoreEvent(const std::string& action, const std::string& content = {});
    const std::string& GetTemporaryDirectoryPath() const { return mTemporaryDirectory.GetPath(); }
    void CreateTemporaryDirectory() { mTemporaryDirectory.Create(); }
    const std::string& GetRestorePreset() const { return mRestorePreset; }
    void SetSearchText(const std::string& text) { mStoreSearchText = text; }
    const std::string& GetStoreSearchText() const { return mStoreSearchText; }
    void SetSort(int32_t column, bool ascending);
    // Whether the base's population runs; the store leaves the database to it.
    bool IsDatabasePopulating() const { return Population().IsRunning(); }

    PurchasablePacksController& GetPromotionsList() { return mPromotionsList; }
    PurchasablePacksController& GetBankList() { return mBankList; }
    PurchasablePacksController& GetLibraryList() { return mLibraryList; }
    PurchasablePacksController& GetFreeList() { return mFreeList; }
    FilterGenresController& GetGenreFilter() { return mGenreFilter; }
    FilterSubgenresController& GetSubgenreFilter() { return mSubgenreFilter; }
    PurchasablePacksController* GetSelectionList() const { return mSelectionList; }

    // ---- Catalogue queries ----
    void RefreshPacks(bool force);
    void UpdatePackStatus(int32_t productId);
    void RefreshStorePresetList();
    void HandlePackEvent(const std::string& packName);
    // The search results' picks: the pack, or the pack that has a preset of
    // that name, is shown in the store's lists; the preset on its page.
    void ShowInStore(StorePick pick, const std::string& name) override;
    void SetPacksNewFlag(int32_t value);
    // A copy; a zeroed record, logged, for an unknown pack or during a
    // refresh.
    PackShortInfo GetPresetPackShortInfo(const std::string& name) const;
    const std::unordered_map<std::string, PackShortInfo>& GetShortInfos() const { return mShortInfos; }
    std::vector<std::string> GetSubgenresOfGenre(const std::string& genre);
    std::optional<std::string> GetGenreOfSubgenre(const std::string& subgenre);
    // The presets of the store's temporary folder are shown while the store
    // is.
    std::string GetHiddenPresetCondition(SqlValues& values) const;

    // ---- Catalogue update ----
    // Merges the instrument's whole catalogue into the store tables: packs
    // no longer listed go, packs whose hash changed are rewritten, new ones
    // are added, with their genres, previews, presets and demo songs.
    void UpdateCatalogue(const std::vector<PackRecord>& records);
    // A fetched catalogue updates the tables and the lists; an absent one
    // (no network, an error answer, a bad document) leaves them as they are.
    void ApplyFetchedCatalogue(std::optional<std::vector<PackRecord>> records);
    // Reads the stored pack into the current pack; false when no row has it.
    bool ReadCurrentPack(int32_t productId);
    PackRecord& GetCurrentPack() { return mCurrentPack; }

    // ---- Pack state ----
    void SetPackTileStatus(int32_t productId, int32_t code);
    const std::map<int32_t, int32_t>& GetTileStatuses() const { return mTileStatuses; }
    // Empty for an unknown id; -1 for an unknown name; both logged.
    std::string GetPackName(int32_t productId) const;
    int32_t GetPackProductId(const std::string& name) const;
    // The pack's descriptor is in the preset library and some of its presets
    // are in the database. A descriptor the database has no preset for is
    // stale: it goes (ForgetStaleDescriptor), so that the pack installs again.
    bool IsPackInstalled(const std::string& name) const;
    // Removes the pack's descriptor from the preset library when the
    // database, neither filling nor being read into the short infos, holds
    // none of the pack's presets; true when it went.
    bool ForgetStaleDescriptor(const std::string& name) const;
    // The folder the installed packs' descriptors are in; the presets root
    // unless set.
    void SetPresetLibraryFolder(std::string folder) { mPresetLibraryFolder = std::move(folder); }
    std::string GetPresetLibraryFolder() const;

    // The current pack's state machine.
    int32_t GetPackState() const { return mPackState; }
    void SetPackState(int32_t state);
    void AdvancePackState();
    void RefreshCurrentPackStatus();
    bool IsInstallPending() const { return mInstallPending; }

    // ---- Selection, preview and timers ----
    // A store list's selection chooses the current pack; a genre filter's
    // refreshes the lists; the browser's own lists filter as the base does.
    void OnFiltersChanged(SmartFilledController* changed) override;
    void OnDatabaseUpdated() override;
    // In the store: steps through the pack page's presets; the row the user
    // stays on loads a second later.
    void SelectPrevious(bool stepPresets) override;
    void SelectNext(bool stepPresets) override;
    const std::vector<StoreResultListRow>& GetResultRows() const { return mResultRows; }
    // The current pack's first demo song goes to the preview player.
    void LoadPackDemoSong();
    const std::string& GetDemoSongUrl() const { return mDemoSongUrl; }
    std::string GetPresetComment(const std::string& path);
    bool IsTimerRunning(int32_t id) const;
    // The store result list's row load; (origin, part, path, flags). The
    // sound it loads is a preview until the store closes, which returns to
    // the sound of before.
    using PresetLoader = std::function<bool(PresetLoadOrigin, int32_t, const std::string&, PresetLoadFlags)>;
    void SetPresetLoader(PresetLoader loader) { mPresetLoader = std::move(loader); }
    // Loads a preset of the store's lists as a preview: a clicked row as
    // well as the row stepped to. Refused (false) when the sound of before
    // could not be kept.
    bool PreviewStorePreset(PresetLoadOrigin origin, const std::string& path, PresetLoadFlags flags);
    void HandlePackPageAction();
    void HandlePackAction(const std::string& name);

    // ---- Download ----
    // What hands a request to the pack download service: (product id,
    // destination folder, part) to accepted.
    using DownloadStarter = std::function<bool(int32_t, const std::string&, const std::string&)>;
    void SetDownloadStarter(DownloadStarter starter) { mDownloadStarter = std::move(starter); }
    // Packs and the catalogue come from the download service at baseUrl;
    // their progress and completion reach this controller.
    void UseDownloadService(const std::string& baseUrl);
    PackDownloadService* GetDownloadService() const { return mDownloadService.get(); }
    // Where the store keeps its numbers among the user's preferences: (name,
    // value), saved with the others.
    using PreferenceWriter = std::function<void(const std::string&, float)>;
    void SetPreferenceWriter(PreferenceWriter writer) { mPreferenceWriter = std::move(writer); }
    static constexpr const char* kPacksViewedPreference =
        PresetBrowserPreferenceKeys::kSoundStorePacksViewedCount.data();
    // The preference naming the store's address; without it the store is
    // off.
    static constexpr const char* kBaseUrlPreference = "SoundStoreBaseUrl";
    void DownloadPack(int32_t productId, const std::string& packName, int32_t retries);
    void NotifyPackProgress(int32_t productId, float fraction);
    void SetPackDownloading(int32_t productId, bool downloading);
    // The store asked for the pack's download and still waits for its end;
    // for kAnyPack, for any pack's.
    static constexpr int32_t kAnyPack = 0;
    bool IsPackDownloading(int32_t productId) const;
    // The end of a download the service reports.
    void DownloadPackContent(int32_t productId, bool success, const std::string& part);
    bool IsPackContentPresent(const std::string& name) const;
    // The downloaded descriptor's "is_preview" equals expected.
    bool CheckDownloadedPreviewFlag(const std::string& name, bool expected) const;
    // The working folder of the current pack.
    std::string GetStoreFolder() const;
    const std::deque<int32_t>& GetInstallQueue() const { return mInstallQueue; }

    // ---- Installation ----
    // True when the pack ended up installed.
    bool InstallPack(int32_t productId, const std::string& name);
    void InstallPackByName(const std::string& name) { InstallPack(GetPackProductId(name), name); }
    void InstallCurrentPack();
    void AddPackPresetsToDB(int32_t productId, bool fromDownload);
    // Where the packs' samples go; GetSamplesRootFolder("") unless set.
    void SetSamplesRootFolder(std::string folder) { mSamplesRoot = std::move(folder); }
    std::string GetSamplesRoot() const;

    Database* GetStoreDatabase() const;

private:
    class Timers;
    void OnTimer(int32_t id);
    // A request refused for good leaves the pack as it was before it.
    void EndRefusedDownload(int32_t productId);
    void StartTimer(int32_t id, int32_t intervalMs);
    void ChoosePack(PurchasablePacksController& list);
    void StepResultRow(int32_t step);
    void SetResultRows(std::vector<StoreResultListRow> rows);
    void CloseStore();
    // What the store returns to when it closes: the current preset's file, or
    // the current state in a file of the working folder when it has unsaved
    // changes or plays from the working folder.
    void RememberSoundBeforeStore();
    void ReturnToSoundBeforeStore();
    void ForgetRestoreFile();
    // A preset kept from a pack's working copy plays from the library once
    // the pack is installed there (library: the copy itself, for presets
    // moved from a former product name's folder).
    void FollowInstalledPresets(const std::string& workingPresets, const std::string& library);
    void RetryCatalogueLater();

    IStoreView* mStoreView = nullptr;
    PurchasablePacksController mPromotionsList;
    PurchasablePacksController mBankList;
    PurchasablePacksController mLibraryList;
    PurchasablePacksController mFreeList;
    FilterGenresController mGenreFilter;
    FilterSubgenresController mSubgenreFilter;
    PurchasablePacksController* mSelectionList = nullptr;
    bool mStoreVisible = false;
    bool mInitialised = false;
    std::string mStoreSearchText;
    std::string mRestorePreset;
    bool mRestoreFromFile = false;
    // The state file holds a working-folder preset with no unsaved changes.
    bool mRestoreUnedited = false;
    // The sound the state file holds had unsaved changes.
    bool mRestoreModified = false;
    PackRecord mCurrentPack;
    std::unordered_map<std::string, PackShortInfo> mShortInfos;
    std::map<int32_t, int32_t> mTileStatuses;
    int32_t mSortColumn = 0;
    bool mSortAscending = true;
    TemporaryDirectory mTemporaryDirectory;
    bool mRefreshing = false;
    std::function<void()> mCatalogueRequest;
    std::vector<int32_t> mCatalogueRetryDelays{5000, 30000, 120000};
    size_t mCatalogueRetries = 0;
    bool mCatalogueMissing = false;
    // The current preset's own path while the restore preset is a state file.
    std::string mRestoreCurrentPath;
    PresetDataId mRestoreId;
    std::string mPresetLibraryFolder;
    int32_t mPackState = kNoPack;
    bool mInstallPending = false;
    std::map<int32_t, bool> mDownloadMarks;
    int32_t mRetriesLeft = 1;
    // The pack whose refused download waits for the retry timer; 0: none.
    int32_t mRetryPack = 0;
    std::deque<int32_t> mInstallQueue;
    DownloadStarter mDownloadStarter;
    std::string mSamplesRoot;
    std::vector<StoreResultListRow> mResultRows;
    std::string mDemoSongUrl;
    PresetLoader mPresetLoader;
    bool mDestroying = false;
    std::unique_ptr<Timers> mTimers;
    PreferenceWriter mPreferenceWriter;
    // Last: its threads stop before anything they report to goes.
    std::unique_ptr<PackDownloadService> mDownloadService;
};

} // namespace Brenvik::JuceBrenvikLib
