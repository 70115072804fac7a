#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetReferenceData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// While the own population runs (the list grows as it goes), and
// afterwards for other instances.
constexpr int32_t kPopulationPollMs = 250;
constexpr int32_t kSkippedPopulationPollMs = 500;
constexpr int32_t kInstancesPollMs = 5000;
// The installed presets are a few dozen files: a road that lists presets
// right at a start waits this long at most for them.
constexpr std::chrono::milliseconds kFactoryBankWait{2000};
// A burst of saves or deletions refreshes the lists once, this long after
// the last of them.
constexpr int32_t kRequestedRefreshDelayMs = 150;

} // namespace

// Follows the population on the message thread: its ticks, and at once when
// the population tells that the factory bank is in.
class PresetBrowserController::PopulationTimer : public juce::Timer, public juce::AsyncUpdater
{
public:
    explicit PopulationTimer(PresetBrowserController& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.FollowPopulation(); }
    void handleAsyncUpdate() override { mOwner.FollowPopulation(); }

private:
    PresetBrowserController& mOwner;
};

// Runs a requested list refresh once the requests have paused.
class PresetBrowserController::RefreshTimer : public juce::Timer
{
public:
    explicit RefreshTimer(PresetBrowserController& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.RunRequestedRefresh(); }

private:
    PresetBrowserController& mOwner;
};

PresetBrowserController::PresetBrowserController(std::string databasePath,
                                                 WrapperLib::PresetManager* presetManager,
                                                 std::vector<std::string> instrumentNames,
                                                 std::string sqliteLibrary)
    : mFolders(std::move(databasePath)), mSqliteLibrary(std::move(sqliteLibrary)),
      mPresetManager(presetManager), mInstrumentNames(std::move(instrumentNames)),
      mTagsController(std::make_unique<TagsController>(*this))
{
    mPlaylistController = std::make_unique<PlaylistController>(mPresetManager, this, true);
}

PresetBrowserController::~PresetBrowserController()
{
    // The population (which uses the model and tells the timer), then the
    // timer, then the model with its connections.
    mPopulation.reset();
    mTimer.reset();
    mRefreshTimer.reset();
    mModel.reset();
}

void PresetBrowserController::Start(int32_t mode, bool runQueries, int32_t options)
{
    mStarted = true;
    mStartMode = mode;
    mStartOptions = options;
    if (runQueries)
        Initialize(true, true, false);
}

void PresetBrowserController::OpenDatabase()
{
    if (mModel != nullptr || mFolders.GetDatabasePath().empty())
        return;
    // On the first start the presets root may not be there yet.
    std::error_code error;
    std::filesystem::create_directories(mFolders.GetPresetsRoot(), error);
    mModel = std::make_unique<PresetBrowserModel>(mFolders.GetDatabasePath(), mSqliteLibrary);
    for (const std::string& name : mInstrumentNames)
    {
        const int32_t id = GetInstrumentIdFromName(name);
        if (id == 0)
        {
            BRENVIK_LOG("database", kLogError, "No valid instrument id found for instrument: ", name);
            continue;
        }
        mModel->RegisterInstrument(id);
        mInstrumentKeys.push_back(id);
    }
    if (mPlaylistController != nullptr)
        mPlaylistController->ReloadPlaylistList();
}

void PresetBrowserController::Initialize(bool checkDatabase, bool asynchronous, bool migrateFavorites)
{
    OpenDatabase();
    if (mModel != nullptr && mModel->GetDatabase() != nullptr)
        mFilterLists.Setup(this);
    if (!checkDatabase || mModel == nullptr || mModel->GetDatabase() == nullptr || mPopulation != nullptr)
        return;
    const PopulationStart start = DecidePopulation(*mModel, asynchronous, migrateFavorites);
    if (start != PopulationStart::kPopulate)
    {
        std::string value;
        uint64_t timestamp = 0;
        mModel->GetStatus(kUpdateCounterStatus, mLastUpdateCounter, timestamp);
        mModel->GetStatus(kDatabaseUpdateStatus, value, timestamp);
        // Another instance populating shows as "1" until it ends.
        mLastUpdateStatus = start == PopulationStart::kSkipBusy ? "1" : value;
        StartPopulationTimer(kSkippedPopulationPollMs);
        // Without a view, what another instance put in is listed now: the
        // list is what remote control and MIDI step through.
        if (!mInitializationDone)
            FilterPresetList({.refilter = true, .revealCurrent = false});
        return;
    }
    PopulationSettings settings;
    settings.presetsRoot = mFolders.GetPresetsRoot();
    settings.factoryRoot = mFolders.GetFactoryPresetsRoot();
    settings.productInstrumentKey = kProductInstrumentKey;
    settings.productFolder = GetInstrumentName(kProductInstrumentKey, true);
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    if (!resources.empty())
        settings.descriptionsFile = (std::filesystem::path(resources) / kDescriptionsFileName).string();
    settings.beforeScan = [this, resources] { PreparePlaylists(resources); };
    settings.afterScan = [this]
    {
        if (auto* playlists = dynamic_cast<PlaylistController*>(mPlaylistController.get()))
            playlists->RegisterUnlistedPlaylists();
    };
    settings.factoryBankIn = [this]
    {
        if (mTimer != nullptr)
            mTimer->triggerAsyncUpdate();
    };
    // Made before the population can tell it anything.
    if (mTimer == nullptr)
        mTimer = std::make_unique<PopulationTimer>(*this);
    mPopulation = std::make_unique<DatabasePopulation>(*mModel, std::move(settings));
    mPopulation->SetDatabaseExisted(mDatabaseExisted);
    if (!asynchronous)
    {
        mPopulation->Run();
        mPopulation->TakeChanged();
        mPopulation.reset();
        // The population may have migrated, removed or listed playlists.
        if (mPlaylistController != nullptr)
            mPlaylistController->ReloadPlaylists();
        OnDatabaseUpdated();
        return;
    }
    mPopulation->Start();
    StartPopulationTimer(kPopulationPollMs);
}

void PresetBrowserController::StartPopulationTimer(int32_t intervalMs)
{
    if (mTimer == nullptr)
        mTimer = std::make_unique<PopulationTimer>(*this);
    mTimer->startTimer(intervalMs);
}

void PresetBrowserController::SetDatabaseExisted(bool existed)
{
    mDatabaseExisted = existed;
    if (mPopulation != nullptr)
        mPopulation->SetDatabaseExisted(existed);
}

void PresetBrowserController::WaitForPopulation()
{
    if (mPopulation != nullptr)
        mPopulation->Wait();
    FollowPopulation();
}

std::optional<DatabasePopulation::Progress> PresetBrowserController::GetScanProgress() const
{
    if (!IsPopulating())
        return std::nullopt;
    return mPopulation->GetProgress();
}

void PresetBrowserController::ShowScanProgress()
{
    auto* browser = dynamic_cast<IPresetBrowser*>(mBrowserView);
    if (browser == nullptr)
        return;
    const std::optional<DatabasePopulation::Progress> progress = GetScanProgress();
    if (progress)
        browser->ShowScanProgress(progress->found, progress->done, true);
    else
        browser->ShowScanProgress(0, 0, false);
}

void PresetBrowserController::CatchUpWithPopulation(bool readsRows)
{
    if (mPopulation != nullptr && !mPopulation->IsFactoryBankIn() &&
        !mPopulation->WaitForFactoryBank(kFactoryBankWait))
        BRENVIK_LOG("database", kLogWarning, "The factory bank is not in the database yet");
    if (!readsRows)
        return;
    if (mPopulation != nullptr)
    {
        // The caller steps through the rows now: only the timer's reads
        // wait their turn.
        mNextPopulationRefresh = {};
        FollowPopulation();
    }
    RunRequestedRefresh();
}

void PresetBrowserController::FollowPopulation()
{
    // The message thread's timer calls this: nothing may escape into the
    // host's event loop, and the next tick tries again.
    const auto follow = [this]
    {
        if (mModel == nullptr)
            return;
        if (mPopulation != nullptr)
        {
            std::string error;
            if (!mPopulation->HasEnded(&error))
            {
                // What is already in shows while the rest comes, read again
                // at most a fifth of the time: a large library's refresh
                // must hold neither the message thread nor, with its reads,
                // the scan's writes.
                mPopulationRefreshPending = mPopulation->TakeChanged() || mPopulationRefreshPending;
                const auto begin = std::chrono::steady_clock::now();
                if (mPopulationRefreshPending && begin >= mNextPopulationRefresh)
                {
                    mPopulationRefreshPending = false;
                    OnDatabaseUpdated();
                    const auto took = std::chrono::steady_clock::now() - begin;
                    mNextPopulationRefresh =
                        begin + std::max<std::chrono::steady_clock::duration>(
                                    std::chrono::milliseconds(kPopulationPollMs), 5 * took);
                }
                ShowScanProgress();
                return;
            }
            if (!error.empty())
                BRENVIK_LOG("database", kLogError,
                            "Exception caught in PresetBrowserController::timerCallback: ", error);
            const bool changed =
                mPopulation->TakeChanged() || std::exchange(mPopulationRefreshPending, false);
            mPopulation.reset();
            if (mPlaylistController != nullptr)
                mPlaylistController->ReloadPlaylists();
            // The population removed the tags the tag files no longer hold.
            if (mTagsController != nullptr)
                mTagsController->Reload();
            uint64_t timestamp = 0;
            mModel->GetStatus(kUpdateCounterStatus, mLastUpdateCounter, timestamp);
            mLastUpdateStatus = "0";
            if (mTimer != nullptr)
                mTimer->startTimer(kInstancesPollMs);
            if (changed)
                OnDatabaseUpdated();
            ShowScanProgress();
            return;
        }
        // Another instance's population shows in the status rows.
        std::string status;
        std::string counter;
        uint64_t timestamp = 0;
        if (mModel->GetStatus(kDatabaseUpdateStatus, status, timestamp) != 0 ||
            mModel->GetStatus(kUpdateCounterStatus, counter, timestamp) != 0)
            return;
        const bool changed = counter != mLastUpdateCounter || (mLastUpdateStatus == "1" && status == "0");
        mLastUpdateCounter = counter;
        mLastUpdateStatus = status;
        if (mTimer != nullptr && mTimer->getTimerInterval() != kInstancesPollMs)
            mTimer->startTimer(kInstancesPollMs);
        if (changed)
            OnDatabaseUpdated();
    };
    try
    {
        follow();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("database", kLogError,
                    "Exception caught in PresetBrowserController::timerCallback: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("database", kLogError,
                    "Unknown Exception caught in PresetBrowserController::timerCallback");
    }
}

const std::vector<PresetListEntry>& PresetBrowserController::GetRows() const
{
    static const std::vector<PresetListEntry> none;
    return mModel != nullptr ? mModel->rows : none;
}

void PresetBrowserController::AddOrUpdatePreset(const PresetDataId& id, const std::string& path)
{
    if (mModel == nullptr)
        return;
    try
    {
        const int64_t key = mModel->AddOrUpdatePreset(id, path, LastWriteSeconds(path));
        // Its characteristics are lookups too: the filters find it by them.
        if (key != 0)
        {
            mModel->RegisterPresetCharacteristics(id.characteristics);
            mModel->LinkPresetToCharacteristics(id.characteristics, key, mModel->LoadCharacteristicKeys());
        }
    }
    catch (const std::filesystem::filesystem_error& error)
    {
        BRENVIK_LOG("database", kLogError, "Saved preset not found for the database: ", error.what());
    }
}

std::string PresetBrowserController::FindPresetFilePath(const PresetDataId& id)
{
    return mModel != nullptr ? mModel->GetPresetFilePath(id, true) : std::string();
}

void PresetBrowserController::FilterPresetList(const PresetFilterConditions& filters)
{
    if (mFiltering || mModel == nullptr)
        return;
    mFiltering = true;
    const CTiming timing("timing", kLogNotice, "Time to filterPresetList");
    const PresetListQuery query = BuildPresetListQuery(MakeListQueryInput(), filters);
    mModel->rows = RunPresetListQuery(*mModel, query);
    mModel->browseIndex = -1;
    if (mShuffle)
        ShufflePresetRows(mModel->rows, mListOptions.listMode == kListFavourites, mRandom);
    mLastWhere = query.where;
    mModel->currentPresetIndex = FindLoadedPresetRow();
    mFilteredNames.clear();
    mFilteredNames.reserve(mModel->rows.size());
    for (const PresetListEntry& row : mModel->rows)
        mFilteredNames.push_back(row.id.name);
    std::sort(mFilteredNames.begin(), mFilteredNames.end());
    mFiltering = false;
}

void PresetBrowserController::RequestListRefresh(bool revealCurrent)
{
    mRefreshRequested = true;
    mRefreshRevealsCurrent = mRefreshRevealsCurrent || revealCurrent;
    if (mRefreshTimer == nullptr)
        mRefreshTimer = std::make_unique<RefreshTimer>(*this);
    mRefreshTimer->startTimer(kRequestedRefreshDelayMs);
}

void PresetBrowserController::RunRequestedRefresh()
{
    if (mRefreshTimer != nullptr)
        mRefreshTimer->stopTimer();
    if (!std::exchange(mRefreshRequested, false))
        return;
    const bool reveal = std::exchange(mRefreshRevealsCurrent, false);
    try
    {
        UpdateSmartFilledControllers(false);
        FilterPresetList({.refilter = true, .revealCurrent = reveal});
    }
    catch (const std::exception& error)
    {
        // A timer's callback: nothing may reach the host's event loop.
        BRENVIK_LOG("database", kLogError, "The preset list could not be read again: ", error.what());
    }
}

bool PresetBrowserController::IsNameUnused(const std::string& name)
{
    return !std::binary_search(mFilteredNames.begin(), mFilteredNames.end(), name);
}

bool PresetBrowserController::SelectPresetByPath(const std::string& path)
{
    if (mModel == nullptr)
        return false;
    const std::vector<PresetListEntry>& rows = mModel->rows;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].filePath == path)
        {
            mModel->SetCurrentPresetId(rows[i].id, path, static_cast<int32_t>(i));
            return true;
        }
    }
    ClearCurrentPreset();
    return false;
}

PresetDataId PresetBrowserController::BrowsePreset(const BrowseDelta& step)
{
    CatchUpWithPopulation(true);
    if (mModel == nullptr)
        return {};
    const int32_t steps = AccumulateBrowseSteps(mBrowseAccumulator, step);
    int32_t start = mModel->browseIndex;
    if (start < 0)
        start = std::max(0, FindLoadedPresetRow());
    const int32_t position = StepThroughRows(mModel->rows, start, steps);
    if (position < 0)
        return {};
    mModel->browseIndex = position;
    return mModel->rows[static_cast<size_t>(position)].id;
}

PresetQueryState PresetBrowserController::QueryState() const
{
    PresetQueryState state;
    state.instrumentKeys = mInstrumentKeys;
    state.productInstrumentKey = kProductInstrumentKey;
    state.favouritesFirst = mListOptions.favoritesFirst;
    state.sortKind = mListOptions.sortColumn;
    state.sortDescending = mListOptions.sortDescending;
    state.secondarySortKind = mListOptions.secondarySortColumn;
    state.secondaryDescending = mListOptions.secondaryDescending;
    return state;
}

const PresetListing& PresetBrowserController::GetPresetListing(const std::string& pack, int32_t packKind,
                                                               const std::vector<int32_t>& instrumentIds)
{
    CatchUpWithPopulation(false);
    const PresetQueryState state = QueryState();
    Database* database = mModel != nullptr ? mModel->GetDatabase() : nullptr;
    if (database == nullptr)
    {
        mListing.Update(nullptr, {}, {});
        return mListing;
    }
    PresetQueries queries(*mModel, state);
    // The whole queries' text and values: a new sort order or product
    // condition reads everything again.
    PresetListing::Criteria criteria{{}, instrumentIds, queries.GetListingDirections()};
    for (const int32_t id : instrumentIds)
        criteria.Add(queries.BuildListingQuery(PresetModeFilter::kBoth, pack, packKind, id, nullptr));
    mListing.Update(database, criteria,
                    [&](int32_t id, const std::vector<int64_t>* keys)
                    {
                        return queries.ReadListingRows(
                            queries.BuildListingQuery(PresetModeFilter::kBoth, pack, packKind, id, keys));
                    });
    return mListing;
}

std::vector<std::string> PresetBrowserController::GetPackNames(int32_t packKind, PresetModeFilter mode,
                                                               int32_t instrumentId)
{
    if (mModel == nullptr)
        return {};
    const PresetQueryState state = QueryState();
    return PresetQueries(*mModel, state).GetBankNamesForProducts(packKind, mode, instrumentId);
}

std::vector<std::string> PresetBrowserController::GetTypeNames(PresetModeFilter mode, const std::string& pack,
                                                               int32_t packKind, int32_t instrumentId)
{
    if (mModel == nullptr)
        return {};
    const PresetQueryState state = QueryState();
    return PresetQueries(*mModel, state).GetTypeNames(mode, pack, packKind, instrumentId);
}

std::vector<PresetDataId> PresetBrowserController::GetPresets(PresetModeFilter mode, int32_t instrumentId)
{
    CatchUpWithPopulation(false);
    if (mModel == nullptr)
        return {};
    const PresetQueryState state = QueryState();
    return PresetQueries(*mModel, state).GetPresets(mode, instrumentId);
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsByTypesAndPacks(
    PresetModeFilter mode, const std::string& pack, int32_t packKind, const std::string& type,
    int32_t instrumentId, const std::string& subtype, const std::vector<std::string>& characteristics,
    bool multiInstrument)
{
    CatchUpWithPopulation(false);
    if (mModel == nullptr)
        return {};
    const PresetQueryState state = QueryState();
    return PresetQueries(*mModel, state)
        .GetPresetsByTypesAndPacks(mode, pack, packKind, type, instrumentId, subtype, characteristics,
                                   multiInstrument);
}

} // namespace Brenvik::JuceBrenvikLib
