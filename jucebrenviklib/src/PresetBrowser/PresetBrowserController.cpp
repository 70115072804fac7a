/*
 * Keeps a model of the preset database in step with the preset folders and answers the result
 * list, browsing and menu queries from it. Initialize opens the model and lets the status rows
 * decide whether this instance populates the database. Except after a synchronous population, a
 * timer then calls FollowPopulation, which finishes this instance's own run or notices another's
 * and reports changes through OnDatabaseUpdated. FilterPresetList replaces the model's rows, and
 * browsing and selection work on row positions, so these are set anew with each list.
 */
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/PresetBrowser/TagsController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/PresetDatabase/PresetReferenceData.h"
#include "jucebrenviklib/src/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// While the own population runs, and afterwards for other instances.
constexpr int32_t kPopulationPollMs = 1000;
// Used only until the status rows have been read once; FollowPopulation then slows the timer to
// kInstancesPollMs.
constexpr int32_t kSkippedPopulationPollMs = 500;
constexpr int32_t kInstancesPollMs = 5000;

} // namespace

// Forwards each tick to the controller. It holds a plain reference, so it must be gone before the
// controller's other members, which the destructor sees to.
class PresetBrowserController::PopulationTimer : public juce::Timer
{
public:
    explicit PopulationTimer(PresetBrowserController& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.FollowPopulation(); }

private:
    PresetBrowserController& mOwner;
};

// Does not open the database: the model stays null until Initialize, and until then the queries
// answer empty and FilterPresetList does nothing.
PresetBrowserController::PresetBrowserController(std::string databasePath,
                                                 WrapperLib::PresetManager* presetManager,
                                                 std::vector<std::string> instrumentNames,
                                                 std::string sqliteLibrary)
    : mDatabasePath(std::move(databasePath)), mSqliteLibrary(std::move(sqliteLibrary)),
      mPresetManager(presetManager), mInstrumentNames(std::move(instrumentNames)),
      mTagsController(std::make_unique<TagsController>(*this))
{
    mPlaylistController = std::make_unique<PlaylistController>(mPresetManager, this, true);
}

PresetBrowserController::~PresetBrowserController()
{
    // The timer first, then the population (which uses the model), then
    // the model with its connections.
    mTimer.reset();
    mPopulation.reset();
    mModel.reset();
}

void PresetBrowserController::Start(int32_t mode, bool runQueries, int32_t options)
{
    // The arguments are kept even without runQueries; the database then stays closed until someone
    // calls Initialize.
    mStarted = true;
    mStartMode = mode;
    mRunQueries = runQueries;
    mStartOptions = options;
    if (runQueries)
        Initialize(true, true, false);
}

void PresetBrowserController::OpenDatabase()
{
    // Also keeps the instruments from being registered twice, which would repeat their keys in
    // mInstrumentKeys.
    if (mModel != nullptr || mDatabasePath.empty())
        return;
    // On the first start the presets root may not be there yet.
    std::error_code error;
    // This overload reports a failure in error instead of throwing. The result is not examined
    // here; Initialize checks whether the model has a usable database.
    std::filesystem::create_directories(std::filesystem::path(mDatabasePath).parent_path(), error);
    mModel = std::make_unique<PresetBrowserModel>(mDatabasePath, mSqliteLibrary);
    for (const std::string& name : mInstrumentNames)
    {
        const int32_t id = GetInstrumentIdFromName(name);
        // An unknown name is logged and skipped, so mInstrumentKeys can be shorter than
        // mInstrumentNames and the two must not be indexed together.
        if (id == 0)
        {
            BRENVIK_LOG("database", kLogError, "No valid instrument id found for instrument: ", name);
            continue;
        }
        mModel->RegisterInstrument(id);
        mInstrumentKeys.push_back(id);
    }
    // The playlist controller was made before there was a model, so its list is read again now.
    if (mPlaylistController != nullptr)
        mPlaylistController->ReloadPlaylistList();
}

void PresetBrowserController::Initialize(bool checkDatabase, bool asynchronous, bool migrateFavorites)
{
    OpenDatabase();
    SetupFilterLists();
    // A population still held here blocks a second one, since both would write through the same
    // model.
    if (!checkDatabase || mModel == nullptr || mModel->GetDatabase() == nullptr || mPopulation != nullptr)
        return;
    const PopulationStart start = DecidePopulation(*mModel, asynchronous, migrateFavorites);
    if (start != PopulationStart::kPopulate)
    {
        std::string value;
        uint64_t timestamp = 0;
        // Sets the baseline for FollowPopulation, which reports a change only when the counter
        // differs from this one or the status falls from "1" to "0".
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
    // The folder that holds the database is the one scanned: /presets/x.db gives /presets.
    settings.presetsRoot = std::filesystem::path(mDatabasePath).parent_path().string();
    settings.factoryRoot = mFactoryPresetsRoot;
    settings.productInstrumentKey = kProductInstrumentKey;
    settings.productFolder = GetInstrumentName(kProductInstrumentKey, true);
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    if (!resources.empty())
        settings.descriptionsFile = (std::filesystem::path(resources) / kDescriptionsFileName).string();
    // Both callbacks use this and may run after Initialize has returned. So resources is captured
    // by value, and the destructor ends the population before the members they use are destroyed.
    settings.beforeScan = [this, resources] { PreparePlaylists(resources); };
    settings.afterScan = [this]
    {
        // SetPlaylistController may have installed another kind of controller; the cast then gives
        // null and the step is left out.
        if (auto* playlists = dynamic_cast<PlaylistController*>(mPlaylistController.get()))
            playlists->RegisterUnlistedPlaylists();
    };
    mPopulation = std::make_unique<DatabasePopulation>(*mModel, std::move(settings));
    // Has to come before Run or Start, so that the population knows it from the beginning.
    mPopulation->SetDatabaseExisted(mDatabaseExisted);
    if (!asynchronous)
    {
        mPopulation->Run();
        // The answer is dropped because OnDatabaseUpdated is called below in any case. No timer is
        // started on this path.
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
    // One timer serves all intervals: calling startTimer on a running JUCE timer just changes its
    // interval and restarts the countdown.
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
    // Does the finishing work at once, such as reloading playlists and releasing the population,
    // instead of leaving it to the next tick.
    FollowPopulation();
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
                // What is already in shows while the rest comes.
                if (mPopulation->TakeChanged())
                    OnDatabaseUpdated();
                return;
            }
            if (!error.empty())
                BRENVIK_LOG("database", kLogError,
                            "Exception caught in PresetBrowserController::timerCallback: ", error);
            // Read before the reset, which destroys the population and its answer with it. The
            // update itself is reported last, when playlists and tags have been reloaded.
            const bool changed = mPopulation->TakeChanged();
            mPopulation.reset();
            if (mPlaylistController != nullptr)
                mPlaylistController->ReloadPlaylists();
            // The population removed the tags the tag files no longer hold.
            if (mTagsController != nullptr)
                mTagsController->Reload();
            uint64_t timestamp = 0;
            // Takes over the counter as this instance's own run left it. With the old baseline,
            // the next tick would mistake that run for another instance's and report it again.
            mModel->GetStatus(kUpdateCounterStatus, mLastUpdateCounter, timestamp);
            mLastUpdateStatus = "0";
            if (mTimer != nullptr)
                mTimer->startTimer(kInstancesPollMs);
            if (changed)
                OnDatabaseUpdated();
            return;
        }
        // Another instance's population shows in the status rows.
        std::string status;
        std::string counter;
        uint64_t timestamp = 0;
        // A failed read leaves both baselines as they were, so the next tick compares with the
        // same old values and no change is lost.
        if (mModel->GetStatus(kDatabaseUpdateStatus, status, timestamp) != 0 ||
            mModel->GetStatus(kUpdateCounterStatus, counter, timestamp) != 0)
            return;
        // Either sign is enough: a counter that went from "7" to "8", or a status that went from
        // "1" to "0" with the counter unchanged. The counter is compared as text, so any
        // difference counts, not just a higher number.
        const bool changed = counter != mLastUpdateCounter || (mLastUpdateStatus == "1" && status == "0");
        mLastUpdateCounter = counter;
        mLastUpdateStatus = status;
        // The interval is compared first because startTimer would otherwise restart the countdown
        // on every tick.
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
    // The function returns a reference, so the empty list must outlive the call.
    static const std::vector<PresetListEntry> none;
    return mModel != nullptr ? mModel->rows : none;
}

void PresetBrowserController::AddOrUpdatePreset(const PresetDataId& id, const std::string& path)
{
    if (mModel == nullptr)
        return;
    try
    {
        // The write time is read before the call is made, so if that throws, no row is written for
        // the preset.
        const int64_t key = mModel->AddOrUpdatePreset(id, path, LastWriteSeconds(path));
        // Its characteristics are lookups too: the filters find it by them.
        if (key != 0)
        {
            // Registering comes first: the keys loaded in the next line must already include
            // characteristics that are new with this preset. A key of 0 gives no row to link them
            // to.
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
    // The old position belonged to the rows just replaced. With -1, the next BrowsePreset starts
    // from the loaded preset's row.
    mModel->browseIndex = -1;
    if (mShuffle)
        ShufflePresetRows(mModel->rows, mListOptions.listMode == kListFavourites, mRandom);
    mLastWhere = query.where;
    // Looked up after the shuffle, since the index is a position in the final order.
    mModel->currentPresetIndex = FindLoadedPresetRow();
    mFiltering = false;
}

bool PresetBrowserController::SelectPresetByPath(const std::string& path)
{
    if (mModel == nullptr)
        return false;
    const std::vector<PresetListEntry>& rows = mModel->rows;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Paths must match exactly, and the first matching row wins. Its position is stored with
        // the id, so it holds only until the rows are replaced.
        if (rows[i].filePath == path)
        {
            mModel->SetCurrentPresetId(rows[i].id, path, static_cast<int32_t>(i));
            return true;
        }
    }
    // Without a matching row the former current preset is dropped, not kept.
    ClearCurrentPreset();
    return false;
}

PresetDataId PresetBrowserController::BrowsePreset(const BrowseDelta& step)
{
    if (mModel == nullptr)
        return {};
    // The accumulator is passed by reference and lives across calls, so one step can depend on
    // those before it.
    const int32_t steps = AccumulateBrowseSteps(mBrowseAccumulator, step);
    int32_t start = mModel->browseIndex;
    // If the loaded preset is not in the list, its negative row becomes 0 and browsing starts from
    // the first row.
    if (start < 0)
        start = std::max(0, FindLoadedPresetRow());
    const int32_t position = StepThroughRows(mModel->rows, start, steps);
    if (position < 0)
        return {};
    // Moves only the browsed row, so the next step continues from here even if the caller has not
    // loaded this preset. The model's current preset stays as it is.
    mModel->browseIndex = position;
    return mModel->rows[static_cast<size_t>(position)].id;
}

// Built afresh for each menu query, so a changed sort order or favourites setting counts from the
// next call. The search text, the selected tag and the chosen banks and types are not passed on:
// the menus narrow by their own arguments.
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
    if (mModel == nullptr)
        return {};
    const PresetQueryState state = QueryState();
    return PresetQueries(*mModel, state)
        .GetPresetsByTypesAndPacks(mode, pack, packKind, type, instrumentId, subtype, characteristics,
                                   multiInstrument);
}

} // namespace Brenvik::JuceBrenvikLib
