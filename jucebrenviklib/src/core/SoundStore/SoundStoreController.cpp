#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/SoundStore/PackDownloadService.h"
#include "jucebrenviklib/src/core/SoundStore/StoreCatalogueTables.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;

class SoundStoreController::Timers : public juce::MultiTimer
{
public:
    explicit Timers(SoundStoreController& owner) : mOwner(owner) {}
    ~Timers() override
    {
        for (int id = 0; id < 8; ++id)
            stopTimer(id);
    }
    void timerCallback(int id) override
    {
        // Nothing may escape into the toolkit's timer loop.
        try
        {
            mOwner.OnTimer(id);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("soundstore", kLogError,
                        "Exception caught in SoundStoreController::timerCallback: ", error.what());
        }
    }

private:
    SoundStoreController& mOwner;
};

SoundStoreController::SoundStoreController(std::string databasePath, WrapperLib::PresetManager* presetManager,
                                           std::vector<std::string> instrumentNames,
                                           std::string sqliteLibrary, const std::string& workingFolderParent)
    : PresetBrowserController(std::move(databasePath), presetManager, std::move(instrumentNames),
                              std::move(sqliteLibrary)),
      mTemporaryDirectory(workingFolderParent), mTimers(std::make_unique<Timers>(*this))
{
    mShortInfos.max_load_factor(1.0f);
    // A downloaded pack's presets play from here before it is installed.
    Folders().SetStoreWorkingFolder(mTemporaryDirectory.GetPath());
    // A download the store asked for and still waits for is its operation.
    SetStoreOperationQuery([this] { return IsPackDownloading(kAnyPack); });
    const std::string instrument = std::to_string(kInstrumentId);
    const std::pair<PurchasablePacksController*, int32_t> lists[] = {
        {&mPromotionsList, PurchasablePacksController::kOfferPacks},
        {&mBankList, PurchasablePacksController::kAllPacks},
        {&mLibraryList, PurchasablePacksController::kOwnedPacks},
        {&mFreeList, PurchasablePacksController::kFreePacks}};
    for (const auto& [list, kind] : lists)
    {
        FilterListDescription setup("Purchasable_Packs", "", "Banks", "p");
        setup.conditionColumn = "instrument_id";
        setup.conditionValue = instrument;
        list->Setup(setup, this);
        list->SetDisplayMode(false);
        list->SetKind(kind);
    }
    mGenreFilter.Setup(FilterListDescription("Genres", "sg.genre_id", "Genres", "g"), this);
    mSubgenreFilter.Setup(FilterListDescription("SubGenres", "ppg.subgenre_id", "Sub-Genres", "sg"), this);
    mSelectionList = &mBankList;
}

SoundStoreController::~SoundStoreController()
{
    // The store's reports and timers run on the message thread, and the host
    // releases the store on its own: they are stopped there, so none is half
    // way through when the store goes.
    const auto stop = [this]
    {
        // The view may be gone already; what the population still reports
        // goes nowhere.
        mStoreView = nullptr;
        mDestroying = true;
        // The base's polling outlives the marks the query reads.
        SetStoreOperationQuery({});
        // No download reports after this.
        mDownloadService.reset();
        mTimers.reset();
    };
    try
    {
        WrapperLib::MessageThread::RunForHostCall(stop);
    }
    catch (...)
    {
        // A message thread that is gone or hung runs nothing of the store's.
        stop();
    }
    // The population may still read the store tables: it is stopped, and
    // waited for, before they go. A population waiting for a file another
    // program holds would otherwise hold the host's call.
    Population().Stop();
}

void SoundStoreController::UseDownloadService(const std::string& baseUrl)
{
    mDownloadService.reset();
    mDownloadService = std::make_unique<PackDownloadService>(
        baseUrl, [this](int32_t productId, float fraction) { NotifyPackProgress(productId, fraction); },
        [this](int32_t productId, bool success, const std::string& part)
        { DownloadPackContent(productId, success, part); });
    SetDownloadStarter([this](int32_t productId, const std::string& destination, const std::string& part)
                       { return mDownloadService->StartPackDownload(productId, destination, part); });
    SetCatalogueRequest(
        [this]
        {
            mDownloadService->StartCatalogueFetch([this](std::optional<std::vector<PackRecord>> records)
                                                  { ApplyFetchedCatalogue(std::move(records)); });
        });
}

void SoundStoreController::ApplyFetchedCatalogue(std::optional<std::vector<PackRecord>> records)
{
    if (mDestroying)
        return;
    if (!records)
    {
        BRENVIK_LOG("soundstore", kLogError,
                    "Store catalogue: not updated; the store shows the packs it has");
        RetryCatalogueLater();
        return;
    }
    mCatalogueMissing = false;
    mCatalogueRetries = 0;
    mTimers->stopTimer(kCatalogueRetryTimer);
    UpdateCatalogue(*records);
    RefreshPacks(true);
}

void SoundStoreController::RetryCatalogueLater()
{
    if (mCatalogueRequest == nullptr || IsTimerRunning(kCatalogueRetryTimer))
        return;
    if (mCatalogueRetries >= mCatalogueRetryDelays.size())
    {
        mCatalogueMissing = true;
        return;
    }
    const int32_t delay = mCatalogueRetryDelays[mCatalogueRetries++];
    BRENVIK_LOG("soundstore", kLogWarning, "Store catalogue: asked again in ", delay, " ms");
    StartTimer(kCatalogueRetryTimer, delay);
}

void SoundStoreController::UpdateCatalogue(const std::vector<PackRecord>& records)
{
    if (Database* database = GetStoreDatabase())
        StoreCatalogueTables(*database, kInstrumentId).Merge(records);
}

bool SoundStoreController::ReadCurrentPack(int32_t productId)
{
    Database* database = GetStoreDatabase();
    return database != nullptr &&
           StoreCatalogueTables(*database, kInstrumentId).ReadPack(productId, mCurrentPack);
}

void SoundStoreController::ReleaseStoreView(const IStoreView* view)
{
    if (mStoreView != view)
        return;
    mStoreView = nullptr;
    // The editor closed on the store: a preview must not outlive it, or the
    // host's project could keep no sound.
    if (mStoreVisible)
        SetStoreVisible(false);
}

void SoundStoreController::ResetBrowsingState()
{
    for (SmartFilledController* list : std::initializer_list<SmartFilledController*>{
             &mPromotionsList, &mBankList, &mLibraryList, &mFreeList, &mGenreFilter, &mSubgenreFilter})
        list->DetachComponents();
}

Database* SoundStoreController::GetStoreDatabase() const
{
    return GetModel() != nullptr ? GetModel()->GetDatabase() : nullptr;
}

void SoundStoreController::ReportStoreEvent(const std::string& action, const std::string& content)
{
    if (WrapperLib::PresetManager* manager = GetPresetManager())
        manager->AddUsageEvent("Store", action, content, 1);
}

void SoundStoreController::SetSort(int32_t column, bool ascending)
{
    mSortColumn = column >= 0 && column <= 3 ? column : 0;
    mSortAscending = ascending;
}

void SoundStoreController::SetStoreVisible(bool shown)
{
    if (!shown)
    {
        mTimers->startTimer(kCloseTimer, kCloseDelayMs);
        return;
    }
    mTimers->stopTimer(kCloseTimer);
    mStoreVisible = true;
    if (!mInitialised)
    {
        mInitialised = true;
        mTemporaryDirectory.Create();
        if (mCatalogueRequest)
            mCatalogueRequest();
    }
    else if (mCatalogueMissing && mCatalogueRequest && !mTimers->isTimerRunning(kCatalogueRetryTimer))
    {
        // The retries of the last fetch were spent; a new show asks anew.
        mCatalogueMissing = false;
        mCatalogueRetries = 0;
        mCatalogueRequest();
    }
    RefreshPacks(true);
    RememberSoundBeforeStore();

    uint64_t count = 0;
    if (Database* database = GetStoreDatabase())
        database->execute("SELECT COUNT(DISTINCT pp.product_id) FROM Purchasable_Packs pp",
                          SingleUnsignedRowCallback, &count);
    if (mPreferenceWriter)
        mPreferenceWriter(kPacksViewedPreference, static_cast<float>(count));
    if (mStoreView != nullptr)
        mStoreView->EmitStoreSignal("StoreInitializing", count == 0 ? 1 : 0);
    if (mSelectionList != nullptr && !mSelectionList->GetSelection().empty())
        mSelectionList->ClearSelection(true);
    ReportStoreEvent("Open");
}

void SoundStoreController::OnTimer(int32_t id)
{
    if (id == kCloseTimer)
    {
        mTimers->stopTimer(kCloseTimer);
        CloseStore();
    }
    else if (id == kCatalogueRetryTimer)
    {
        mTimers->stopTimer(kCatalogueRetryTimer);
        if (mCatalogueRequest)
            mCatalogueRequest();
    }
    else if (id == kRetryTimer)
    {
        mTimers->stopTimer(kRetryTimer);
        const int32_t waiting = std::exchange(mRetryPack, 0);
        const bool retried = mPackState == kChecking && waiting == mCurrentPack.productId;
        // A refusal the retry does not take up (another pack chosen meanwhile,
        // or the current one past checking) ends its download, else its mark
        // would hold the browser's look at the database.
        if (waiting != 0 && !retried)
            EndRefusedDownload(waiting);
        if (mPackState == kChecking)
            DownloadPack(mCurrentPack.productId, mCurrentPack.name, mRetriesLeft);
    }
    else if (id == kPreviewTimer)
    {
        mTimers->stopTimer(kPreviewTimer);
        const std::optional<IStoreView::ResultListPosition> position =
            mStoreView != nullptr ? mStoreView->GetResultListPosition() : std::nullopt;
        if (position && position->current >= 0 && position->current < position->count &&
            !position->currentPath.empty())
        {
            const std::string path = position->currentPath;
            mStoreView->SelectResultRow(position->current);
            PreviewStorePreset(PresetLoadOrigin::kImmediate, path, PresetLoadFlags::kEditor);
        }
    }
    else if (id == kInstallTimer)
    {
        if (!mInstallQueue.empty())
        {
            const int32_t productId = mInstallQueue.front();
            mInstallQueue.pop_front();
            InstallPack(productId, GetPackName(productId));
        }
        if (mInstallQueue.empty())
            mTimers->stopTimer(kInstallTimer);
    }
}

bool SoundStoreController::PreviewStorePreset(PresetLoadOrigin origin, const std::string& path,
                                              PresetLoadFlags flags)
{
    WrapperLib::PresetManager* manager = GetPresetManager();
    // A preview the sound of before could not come back from would lose the
    // user's sound.
    if (manager != nullptr && mRestorePreset.empty())
    {
        BRENVIK_LOG("soundstore", kLogError, "SoundStoreController: no preview of ", path,
                    ": the current sound could not be kept");
        return false;
    }
    const bool previewing = manager != nullptr && manager->IsStorePreview();
    if (manager != nullptr)
        manager->SetStorePreview(true);
    const bool loaded =
        mPresetLoader ? mPresetLoader(origin, 0, path, flags) : LoadPresetFromPath(origin, 0, path, flags);
    // A refused load leaves the sound that plays, and what it is, alone.
    if (!loaded && manager != nullptr)
        manager->SetStorePreview(previewing);
    return loaded;
}

void SoundStoreController::StartTimer(int32_t id, int32_t intervalMs)
{
    mTimers->startTimer(id, intervalMs);
}

bool SoundStoreController::IsTimerRunning(int32_t id) const
{
    return mTimers->isTimerRunning(id);
}

void SoundStoreController::CloseStore()
{
    SetPackState(kNoPack);
    mCurrentPack = PackRecord();
    mStoreVisible = false;
    mStoreSearchText.clear();
    if (mStoreView != nullptr)
        mStoreView->ClearSearchField();
    if (mSelectionList != nullptr && !mSelectionList->GetSelection().empty())
        mSelectionList->ClearSelection(true);
    if (GetModel() != nullptr)
        FilterPresetList({.refilter = true, .revealCurrent = true});
    ReturnToSoundBeforeStore();
    SetPacksNewFlag(0);
}

void SoundStoreController::RememberSoundBeforeStore()
{
    WrapperLib::PresetManager* manager = GetPresetManager();
    // Shown again while a preview plays: the sound of before stays the one.
    if (manager == nullptr || manager->IsStorePreview())
        return;
    ForgetRestoreFile();
    mRestoreCurrentPath = manager->GetCurrentPresetPath();
    std::error_code error;
    const bool onDisk = !mRestoreCurrentPath.empty() && fs::is_regular_file(mRestoreCurrentPath, error);
    // A preset kept from a pack not installed goes with its working copy
    // when the pack is installed: its sound is kept in the state file too.
    const bool workingCopy =
        onDisk && PresetFolders::IsInsideFolder(mRestoreCurrentPath, GetTemporaryDirectoryPath());
    if (!manager->IsCurrentPresetModified() && onDisk && !workingCopy)
    {
        mRestorePreset = mRestoreCurrentPath;
        return;
    }
    mRestorePreset.clear();
    if (GetTemporaryDirectoryPath().empty())
        return;
    mTemporaryDirectory.Create();
    const std::string file = (fs::path(GetTemporaryDirectoryPath()) / "Sound before the store").string();
    const PresetData current = manager->GetCurrentPresetData(0);
    if (!PresetData::WritePresetFile(file, current))
    {
        BRENVIK_LOG("soundstore", kLogError, "SoundStoreController: cannot keep the current sound in ", file);
        return;
    }
    mRestorePreset = file;
    mRestoreFromFile = true;
    mRestoreUnedited = workingCopy && !manager->IsCurrentPresetModified();
    mRestoreModified = manager->IsCurrentPresetModified();
    mRestoreId = current.id;
}

void SoundStoreController::ReturnToSoundBeforeStore()
{
    WrapperLib::PresetManager* manager = GetPresetManager();
    if (manager != nullptr && manager->IsStorePreview())
    {
        manager->SetStorePreview(false);
        // A preset of a pack not installed yet is found nowhere but in the
        // store: it stays. A sound of before with unsaved changes lives only
        // in the file the close removes, so it comes back instead.
        const std::string current = manager->GetCurrentPresetPath();
        std::error_code error;
        if ((!mRestoreFromFile || mRestoreUnedited) && !current.empty() &&
            fs::is_regular_file(current, error) &&
            PresetFolders::IsInsideFolder(current, mTemporaryDirectory.GetPath()))
        {
            ForgetRestoreFile();
            return;
        }
        PresetToLoad load;
        load.path = mRestorePreset;
        load.readOptions = static_cast<int32_t>(PresetData::kReadForManager);
        if (mRestorePreset.empty() || !manager->RequestPresetLoad(load))
            BRENVIK_LOG("soundstore", kLogError,
                        "SoundStoreController: the sound of before the store is lost: ", mRestorePreset);
        else if (mRestoreFromFile)
        {
            // The state file stood for the user's preset: it is that preset
            // again, with its changes, if any, still unsaved.
            PresetData restored = manager->GetCurrentPreset();
            restored.id = mRestoreId;
            manager->SetCurrentPreset(restored, mRestoreCurrentPath, 0);
            if (mRestoreModified)
                manager->MarkCurrentPresetModified();
        }
    }
    ForgetRestoreFile();
}

void SoundStoreController::ForgetRestoreFile()
{
    if (mRestoreFromFile && !mRestorePreset.empty())
    {
        std::error_code error;
        fs::remove_all(mRestorePreset, error);
        if (error)
            BRENVIK_LOG("soundstore", kLogError, "SoundStoreController: cannot delete ", mRestorePreset, ": ",
                        error.message());
    }
    mRestorePreset.clear();
    mRestoreFromFile = false;
    mRestoreUnedited = false;
    mRestoreModified = false;
}

} // namespace Brenvik::JuceBrenvikLib
