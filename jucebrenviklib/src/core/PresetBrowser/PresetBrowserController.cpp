/*
 * Runs the preset list of a browser: it opens the database, has it filled from the preset folders,
 * and keeps the filtered rows through which encoders, arrows and remote control step. Start leads
 * to Initialize, which creates the model and either populates or follows another instance; changes
 * come back through PopulationTargets. FilterPresetList replaces the model's rows, and the
 * browsing methods move browseIndex within them and light the row in the attached view. Until
 * Initialize has made the model, queries return empty results. While the live playlist is active,
 * stepping goes to LivePlaylistSteps instead of the rows.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/LivePlaylistSteps.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetReferenceData.h"
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The population's first step, on its thread: the preset player's legacy
// projects become playlists, and playlists whose folder went are forgotten.
void PreparePlaylists(IPlaylistController* controller, const PresetBrowserModel* model,
                      const std::string& resourcesFolder)
{
    // The import and the clean-up belong to PlaylistController; with another controller, or before
    // the model exists, this step does nothing.
    auto* playlists = dynamic_cast<PlaylistController*>(controller);
    if (playlists == nullptr || model == nullptr)
        return;
    // An exception is logged and ends here, so the caller's next steps still run; an import that
    // throws also skips the removal below.
    try
    {
        if (!resourcesFolder.empty())
        {
            ImportedPlaylistMap imported;
            if (ImportLegacyQHN(TagFile::GetRootFolder(*model))
                    .ImportLegacyProjects(resourcesFolder, imported))
            {
                // A successful import may find no legacy projects, and then nothing is written.
                if (!imported.empty())
                    playlists->WriteImportedPlaylists(imported);
            }
            else
                BRENVIK_LOG("init", kLogError,
                            "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists");
        }
        // Done whether or not there was a resources folder and whether or not the legacy projects
        // could be parsed.
        playlists->RemovePlaylistsWithoutFolder();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("init", kLogError, "[PresetBrowserController::populateDatabase] ", error.what());
    }
}

// The model over the database file with the named instruments registered,
// their keys in keys. On the first start the presets root may not be
// there yet: it is made.
std::unique_ptr<PresetBrowserModel> OpenPresetDatabase(const PresetFolders& folders,
                                                       const std::string& sqliteLibrary,
                                                       const std::vector<std::string>& instrumentNames,
                                                       std::vector<int32_t>& keys)
{
    // The error code keeps a failed creation from throwing; a folder that is already there is no
    // error, and the model is opened in either case.
    std::error_code error;
    std::filesystem::create_directories(folders.GetPresetsRoot(), error);
    auto model = std::make_unique<PresetBrowserModel>(folders.GetDatabasePath(), sqliteLibrary);
    keys = model->RegisterInstruments(instrumentNames);
    return model;
}

// What the browser does when the population says so.
class PopulationTargets final : public IPopulationTargets
{
public:
    explicit PopulationTargets(PresetBrowserController& browser) : mBrowser(browser) {}

    void OnDatabaseChanged() override
    {
        // Another instance may have renamed the bank of the preset that
        // plays: the lists then show it where it is.
        mBrowser.FollowMovedPlayingPreset();
        mBrowser.OnDatabaseUpdated();
    }
    void OnPopulationEnded() override
    {
        if (IPlaylistController* playlists = mBrowser.GetPlaylistController())
            playlists->ReloadPlaylists();
        // The population removed the tags the tag files no longer hold.
        mBrowser.GetTagsController().Reload();
    }
    // The attached browser shows how far the population is, that it waits
    // for the database, or nothing.
    void ShowPopulationProgress(const std::optional<DatabasePopulation::Progress>& progress) override
    {
        // The view is looked up on each call, because a browser component may be attached or gone
        // between two reports.
        auto* view = dynamic_cast<IPresetBrowser*>(mBrowser.GetBrowserComponent());
        if (view == nullptr)
            return;
        // Waiting is tested first: a waiting population also carries a progress value and would
        // otherwise show as a running scan.
        if (progress && progress->waiting)
            view->ShowDatabaseWaiting();
        else if (progress)
            view->ShowScanProgress(progress->found, progress->done, true);
        else
            view->ShowScanProgress(0, 0, false);
    }
    void RunRequestedRefresh() override { mBrowser.ListState().RunRequestedRefresh(); }
    PopulationSettings MakePopulationSettings() override { return mBrowser.MakePopulationSettings(); }
    bool IsStoreOperationRunning() override { return mBrowser.IsStoreOperationRunning(); }

private:
    // The controller owns this object, so the reference is valid for the object's whole life.
    PresetBrowserController& mBrowser;
};

} // namespace

// Nothing is opened here; the database waits for Initialize. Members are initialised in the order
// of their declaration, so mPopulationTargets has to be declared before mPopulation, which is
// given a reference to it.
PresetBrowserController::PresetBrowserController(std::string databasePath,
                                                 WrapperLib::PresetManager* presetManager,
                                                 std::vector<std::string> instrumentNames,
                                                 std::string sqliteLibrary)
    : mFolders(std::move(databasePath)), mSqliteLibrary(std::move(sqliteLibrary)),
      mPresetManager(presetManager), mInstrumentNames(std::move(instrumentNames)),
      mTagsController(std::make_unique<TagsController>(*this)),
      mPopulationTargets(std::make_unique<PopulationTargets>(*this)), mPopulation(*mPopulationTargets),
      mListState(
          [this](bool revealCurrent)
          {
              // The filter lists are brought up to date before the rows are read again;
              // revealCurrent is passed on from whoever asked for the refresh.
              UpdateSmartFilledControllers(false);
              FilterPresetList({.refilter = true, .revealCurrent = revealCurrent});
          })
{
    mHost = std::make_unique<PresetBrowserHost>(mFolders, mPresetManager);
    mPlaylistController = std::make_unique<PlaylistController>(mPresetManager, this, true);
}

// The order is written out here because members left to themselves are destroyed in the reverse of
// their declaration order, which a change to the header could alter.
PresetBrowserController::~PresetBrowserController()
{
    // A bank's deletion and the population (which use the model and tell
    // their timers), then the timers, then the model with its connections.
    mBankDeletionTimer.reset();
    if (mBankDeletion != nullptr)
        mBankDeletion->Stop();
    mPopulation.Stop();
    mListState.StopRefreshing();
    // The population was given a plain pointer to the model by Watch, so the model goes after the
    // population has stopped.
    mModel.reset();
}

// Without runQueries the mode and options are just remembered and no model is made; a later
// Initialize has to do that. With it, the population runs asynchronously and Start does not wait
// for its end.
void PresetBrowserController::Start(int32_t mode, bool runQueries, int32_t options)
{
    mStarted = true;
    mStartMode = mode;
    mStartOptions = options;
    if (runQueries)
        Initialize(true, true, false);
}

// May be called again: the model is made once, and a population that already exists is not started
// a second time.
void PresetBrowserController::Initialize(bool checkDatabase, bool asynchronous, bool migrateFavorites)
{
    // With an empty database path the model stays null, and the browser works without a list.
    if (mModel == nullptr && !mFolders.GetDatabasePath().empty())
    {
        mModel = OpenPresetDatabase(mFolders, mSqliteLibrary, mInstrumentNames, mInstrumentKeys);
        mPopulation.Watch(mModel.get());
        if (mPlaylistController != nullptr)
            mPlaylistController->ReloadPlaylistList();
    }
    // A model can exist without a database, so both are checked before anything is queried.
    if (mModel != nullptr && mModel->GetDatabase() != nullptr)
        mFilterLists.Setup(this);
    if (migrateFavorites)
        MigrateFavoritesToPresetFiles(*this);
    if (!checkDatabase || mModel == nullptr || mModel->GetDatabase() == nullptr ||
        mPopulation.HasPopulation())
        return;
    // DecidePopulation gets this mark to fill, and it is moved into Populate below; on the paths
    // that do not populate it ends with this method.
    RunningMark running;
    PopulationStart start = DecidePopulation(*mModel, &running);
    // A file that cannot even record that a population runs (its disk
    // full) would list nothing new: the session lists from its own.
    if (start == PopulationStart::kUnwritable &&
        mModel->UseSessionDatabase("it cannot record what a start finds in the preset folders"))
        start = DecidePopulation(*mModel, &running);
    // Checked again because the switch to the session database changes what the model works on.
    if (mModel->GetDatabase() == nullptr)
        return;
    // Without a view, what the database holds is listed now, before this
    // instance's population (which may find nothing to change) or another
    // instance's: the list is what remote control and MIDI step through.
    if (!mInitializationDone && (start != PopulationStart::kPopulate || asynchronous))
        FilterPresetList({.refilter = true, .revealCurrent = false});
    if (start != PopulationStart::kPopulate)
    {
        // The flag tells the follower whether the start was skipped because another instance is
        // busy, as opposed to the other reasons for not populating.
        mPopulation.FollowOthers(start == PopulationStart::kSkipBusy);
        return;
    }
    // An asynchronous run returns at once, and its end is reported through OnPopulationEnded; a
    // synchronous one has finished when the lines after it run.
    mPopulation.Populate(MakePopulationSettings(), asynchronous, std::move(running));
    if (asynchronous)
        return;
    // The population may have migrated, removed or listed playlists.
    if (mPlaylistController != nullptr)
        mPlaylistController->ReloadPlaylists();
    // Tells the browser of a synchronous run's result. That is why the early listing above leaves
    // this case out: the rows would be read before the population had filled them.
    OnDatabaseUpdated();
}

// Writes the favourites kept in the database into the preset files, then leaves a marker file so
// that later calls return early.
void MigrateFavoritesToPresetFiles(PresetBrowserController& browser)
{
    const PresetBrowserModel* model = browser.GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return;
    // Once per presets root: the marker says the files hold the likes.
    const std::string product =
        GetInstrumentName(PresetBrowserController::kProductInstrumentKey, /*withVersion=*/true);
    // For a database at data/presets.db the marker is data/FactoryEdit, then the product's name
    // with its version, then info.txt.
    const std::filesystem::path marker =
        std::filesystem::path(browser.Folders().GetDatabasePath()).parent_path() / "FactoryEdit" / product /
        "info.txt";
    std::error_code error;
    // If the check itself fails, the marker counts as present: the preset files are not rewritten
    // on an unclear answer.
    if (std::filesystem::exists(marker, error) || error)
        return;
    // The files are written before the marker, so a run that is cut short between the two migrates
    // again next time.
    WriteFavoritesToPresetFiles(browser, GetInstrumentIdFromName(product));
    std::filesystem::create_directories(marker.parent_path(), error);
    // Opening the stream creates an empty file, which is enough, since only its existence is
    // tested. When it cannot be made, the next call migrates again.
    if (error || !std::ofstream(marker))
        BRENVIK_LOG("preset", kLogError,
                    "The favourites migration marker cannot be written: ", marker.string());
}

// The two callbacks capture this controller, so it must outlive the population that holds the
// settings; the destructor stops the population for that reason.
PopulationSettings PresetBrowserController::MakePopulationSettings()
{
    PopulationSettings settings;
    settings.presetsRoot = mFolders.GetPresetsRoot();
    settings.factoryRoot = mFolders.GetFactoryPresetsRoot();
    settings.productInstrumentKey = kProductInstrumentKey;
    settings.productFolder = GetInstrumentName(kProductInstrumentKey, true);
    // Factory presets still under a product's former folder are marked.
    for (const auto& [former, current] : ProductRenames())
        settings.instrumentNameChanges.emplace_back(former, current);
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    // Without a resources folder descriptionsFile stays empty.
    if (!resources.empty())
        settings.descriptionsFile = (std::filesystem::path(resources) / kDescriptionsFileName).string();
    // The folder name is captured as a copy because the local is gone when the step runs; the
    // playlist controller and the model are looked up at that moment, not now.
    settings.beforeScan = [this, resources]
    { PreparePlaylists(mPlaylistController.get(), mModel.get(), resources); };
    settings.afterScan = [this]
    {
        if (auto* playlists = dynamic_cast<PlaylistController*>(mPlaylistController.get()))
            playlists->RegisterUnlistedPlaylists();
    };
    return settings;
}

const std::vector<PresetListEntry>& PresetBrowserController::GetRows() const
{
    // A shared empty list lets the method return a reference when there is no model. The reference
    // to the real rows shows new content after the next FilterPresetList, so indexes into it
    // should not be kept across one.
    static const std::vector<PresetListEntry> none;
    return mModel != nullptr ? mModel->rows : none;
}

bool PresetBrowserController::AddOrUpdatePreset(const PresetDataId& id, const std::string& path)
{
    // Without a model there is no row to write, and that counts as success; false comes only from
    // AddSavedPresetRow.
    return mModel == nullptr || AddSavedPresetRow(*mModel, id, path);
}

void PresetBrowserController::AddPlaylistPresetCopy(const PresetDataId& id, const std::string& path)
{
    // The copy gets a hidden row, and unlike AddOrUpdatePreset the outcome is not reported to the
    // caller.
    if (mModel != nullptr)
        AddSavedPresetRow(*mModel, id, path, /*hidden=*/true);
}

std::string PresetBrowserController::FindPresetFilePath(const PresetDataId& id)
{
    return mModel != nullptr ? mModel->GetPresetFilePath(id, true) : std::string();
}

// Reads the rows again under the current tag, filters and instruments, then works out the indexes
// that point into them.
void PresetBrowserController::FilterPresetList(const PresetFilterConditions& filters)
{
    // A call made while a filtering is under way, for instance from something it triggers, is
    // dropped and not queued.
    if (mFiltering || mModel == nullptr)
        return;
    mFiltering = true;
    const CTiming timing("timing", kLogNotice, "Time to filterPresetList");
    const PresetListQuery query = BuildPresetListQuery(
        mListState.QueryInput(mTagsController->GetCurrentTag(), mInstrumentKeys, kProductInstrumentKey),
        filters);
    mModel->rows = RunPresetListQuery(*mModel, query);
    // An index into the old rows means nothing in the new ones, so browsing starts afresh from the
    // loaded preset.
    mModel->browseIndex = -1;
    mListState.TakeRows(mModel->rows, query.where);
    // Has to follow the replacement of the rows, as it searches the new list for the loaded
    // preset.
    mModel->currentPresetIndex = mHost->FindLoadedPresetRow(mModel.get());
    // A save's refresh comes here too: its file's row is known from now on.
    RememberPlayingRow();
    mFiltering = false;
}

bool PresetBrowserController::IsNameUnused(const std::string& name)
{
    return !mListState.IsNameListed(name);
}

// Makes the listed preset of that file current and lights its row, without loading it here. Only
// the filtered rows are searched, by exact comparison of the paths, so a preset that the filters
// hide is not found even if its file exists.
bool PresetBrowserController::SelectPresetByPath(const std::string& path)
{
    if (mModel == nullptr)
        return false;
    const std::vector<PresetListEntry>& rows = mModel->rows;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].filePath == path)
        {
            // The current preset is set before the view is told, so listeners notified by
            // SetSelectedRow already find the new one.
            mModel->SetCurrentPresetId(rows[i].id, path, static_cast<int32_t>(i));
            if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView))
                view->SetSelectedRow(static_cast<int>(i), true);
            return true;
        }
    }
    // A path that is not listed also changes the state: no preset is current afterwards.
    ClearCurrentPreset();
    return false;
}

PresetDataId PresetBrowserController::BrowsePreset(const BrowseDelta& step)
{
    // The live playlist is stepped by whole steps: its elements are few.
    if (IsPlaylistActive())
    {
        // Only whole steps are passed on; a turn of 0 steps and 0.9 of a step moves nothing here,
        // and the fraction is not kept.
        LivePlaylistSteps::Browse(*mPlaylistController, step.steps);
        WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement(
            LivePlaylistSteps::CurrentPresetName(*mPlaylistController, /*numbered=*/false));
        return LivePlaylistSteps::CurrentPresetId(*mPlaylistController);
    }
    // Pending database changes are taken in first, since they may replace the rows and reset
    // browseIndex, on which the step below is based.
    mPopulation.CatchUp(true);
    if (mModel == nullptr)
        return {};
    // Fractions of a step gather in the hardware's remainder until they make a whole one, so slow
    // turns of an encoder are not lost.
    const int32_t steps = AccumulateBrowseSteps(mHardware.StepRemainder(), step);
    int32_t start = mModel->browseIndex;
    // With nothing browsed yet the walk starts at the loaded preset's row, or at row 0 when that
    // preset is not listed: the larger of 0 and -1 is 0.
    if (start < 0)
        start = std::max(0, mHost->FindLoadedPresetRow(mModel.get()));
    const int32_t position = StepThroughRows(mModel->rows, start, steps);
    if (position < 0)
        return {};
    mModel->browseIndex = position;
    // Shown even when the row is the same, because the remainder that goes with it may have
    // changed; OnBrowseIndexChanged is kept for a real move.
    ShowBrowsedRow(position);
    if (position != start)
        OnBrowseIndexChanged();
    return mModel->rows[static_cast<size_t>(position)].id;
}

// Moves the browsed row by one preset and returns it, or -1 when there is no row to go to. In the
// list it only marks the row and leaves loading to others, while in the live playlist the step
// loads at once.
int32_t PresetBrowserController::SelectListedPreset(int32_t direction, bool wrap)
{
    if (IsPlaylistActive())
    {
        LivePlaylistSteps::StepAndLoad(*mPlaylistController, direction);
        // A playlist element has no row in the result list, so -1 is returned even when a preset
        // was loaded.
        return -1;
    }
    mPopulation.CatchUp(true);
    if (mModel == nullptr || mModel->rows.empty())
        return -1;
    const std::vector<PresetListEntry>& rows = mModel->rows;
    const auto count = static_cast<int32_t>(rows.size());
    // Rows without a name are not presets to stop at, and both searches below pass over them.
    const auto named = [&rows](int32_t row) { return !rows[static_cast<size_t>(row)].id.name.empty(); };
    int32_t from = mModel->browseIndex;
    // A browsed row that is unset or beyond the end gives way to the loaded preset's row, which is
    // negative when that preset is not listed.
    if (from < 0 || from >= count)
        from = mHost->FindLoadedPresetRow(mModel.get());
    int32_t target = 0;
    if (from < 0)
    {
        // Nothing listed plays (none yet, or the list was filtered away from
        // it): either arrow starts at the list's first preset.
        while (target < count - 1 && !named(target))
            ++target;
    }
    else
    {
        target = from + direction;
        // Adding count first keeps the remainder from being negative: with 5 rows, going back from
        // 0 gives (-1 + 5) % 5 = 4, and going on from 4 gives (5 + 5) % 5 = 0.
        if (wrap)
            target = (target + count) % count;
        // Before the first row without wrap: no row is chosen any more.
        if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView); view != nullptr && target < 0)
            view->SetSelectedRow(-1, true);
        // The wrap applies to the first step alone; skipping unnamed rows can still run past
        // either end.
        while (target >= 0 && target < count && !named(target))
            target += direction;
        // Left before browseIndex is written, so the next step starts from the same row as this
        // one.
        if (target < 0 || target >= count)
            return -1;
    }
    mModel->browseIndex = target;
    ShowBrowsedRow(target);
    if (target != from)
        OnBrowseIndexChanged();
    return target;
}

// All of this depends on an attached browser: without one, neither the host nor the toolbar is
// told.
void PresetBrowserController::ShowBrowsedRow(int32_t row)
{
    // The list is what is browsed: it leaves the home page and lights the
    // row, and the plug-in tells the host that the list is browsed. The
    // toolbar shows the loaded preset, not the browsed one, afresh.
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView))
    {
        // The home page is left first, so that the list is on show when its row is lit and
        // scrolled to.
        view->ShowAllSoundsIfHome();
        view->ShowBrowsedRow(row, mHardware.StepRemainder());
        if (mPresetManager != nullptr)
            mPresetManager->SetControlParameterA(1.0f);
        mToolbar.Refresh();
    }
}

// The returned reference is to a single listing kept by the controller, so the next call, even for
// another pack, changes what an earlier caller holds.
const PresetListing& PresetBrowserController::GetPresetListing(const std::string& pack, int32_t packKind,
                                                               const std::vector<int32_t>& instrumentIds)
{
    mPopulation.CatchUp(false);
    const PresetQueryState state = mListState.QueryState(mInstrumentKeys, kProductInstrumentKey);
    Database* database = mModel != nullptr ? mModel->GetDatabase() : nullptr;
    if (database == nullptr)
    {
        // Without a database the listing is updated with empty criteria, so that no entries of an
        // earlier call are handed out.
        mListing.Update(nullptr, {}, {});
        return mListing;
    }
    PresetQueries queries(*mModel, state);
    // The whole queries' text and values: a new sort order or product
    // condition reads everything again.
    PresetListing::Criteria criteria{{}, instrumentIds, queries.GetListingDirections()};
    // One query for each instrument, built with null keys so that it stands for the whole list and
    // can be compared with the criteria of the last call.
    for (const int32_t id : instrumentIds)
        criteria.Add(queries.BuildListingQuery(PresetModeFilter::kBoth, pack, packKind, id, nullptr));
    // Update decides whether and for which instruments the rows are read; the callback builds the
    // same query as above, limited to the keys it is given. It captures locals by reference and so
    // must not be kept after the call.
    mListing.Update(database, criteria,
                    [&](int32_t id, const std::vector<int64_t>* keys)
                    {
                        return queries.ReadListingRows(
                            queries.BuildListingQuery(PresetModeFilter::kBoth, pack, packKind, id, keys));
                    });
    return mListing;
}

namespace
{

// A query of the menus, the exports and remote control, under the list's
// state; nothing without a database.
template <typename Method, typename... Args>
auto AskPresetQueries(PresetBrowserModel* model, const PresetQueryState& state, Method method,
                      const Args&... args) -> decltype((std::declval<PresetQueries&>().*method)(args...))
{
    // The return type is that of the method asked for, so the empty value fits a list of names as
    // well as a list of presets.
    if (model == nullptr)
        return {};
    // The query object lives for this one call, so the methods passed in have to return their
    // results by value.
    PresetQueries queries(*model, state);
    return (queries.*method)(args...);
}

} // namespace

std::vector<std::string> PresetBrowserController::GetPackNames(int32_t packKind, PresetModeFilter mode,
                                                               int32_t instrumentId)
{
    // Unlike the preset queries below, the pack and type names are read without a CatchUp first.
    // The arguments follow the order of the PresetQueries method, which differs from this one's
    // callers only in name.
    return AskPresetQueries(mModel.get(), mListState.QueryState(mInstrumentKeys, kProductInstrumentKey),
                            &PresetQueries::GetBankNamesForProducts, packKind, mode, instrumentId);
}

std::vector<std::string> PresetBrowserController::GetTypeNames(PresetModeFilter mode, const std::string& pack,
                                                               int32_t packKind, int32_t instrumentId)
{
    return AskPresetQueries(mModel.get(), mListState.QueryState(mInstrumentKeys, kProductInstrumentKey),
                            &PresetQueries::GetTypeNames, mode, pack, packKind, instrumentId);
}

std::vector<PresetDataId> PresetBrowserController::GetPresets(PresetModeFilter mode, int32_t instrumentId)
{
    // Changes still waiting are taken in first, so the answer matches the database as it is now.
    mPopulation.CatchUp(false);
    return AskPresetQueries(mModel.get(), mListState.QueryState(mInstrumentKeys, kProductInstrumentKey),
                            &PresetQueries::GetPresets, mode, instrumentId);
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsByTypesAndPacks(
    PresetModeFilter mode, const std::string& pack, int32_t packKind, const std::string& type,
    int32_t instrumentId, const std::string& subtype, const std::vector<std::string>& characteristics,
    bool multiInstrument)
{
    // Catches up before the query state is taken, as GetPresets does; the filters are handed on
    // unchanged.
    mPopulation.CatchUp(false);
    return AskPresetQueries(mModel.get(), mListState.QueryState(mInstrumentKeys, kProductInstrumentKey),
                            &PresetQueries::GetPresetsByTypesAndPacks, mode, pack, packKind, type,
                            instrumentId, subtype, characteristics, multiInstrument);
}

std::vector<std::string> PresetBrowserController::GetPresetFilesByTypesAndPacks(
    PresetModeFilter mode, const std::string& pack, int32_t packKind, const std::string& type,
    int32_t instrumentId, const std::string& subtype, const std::vector<std::string>& characteristics,
    bool multiInstrument)
{
    mPopulation.CatchUp(false);
    // Takes the same filters as GetPresetsByTypesAndPacks but returns file paths. Default
    // arguments do not apply through a pointer to a method, so the last one is written out, with
    // its type, as null.
    return AskPresetQueries(mModel.get(), mListState.QueryState(mInstrumentKeys, kProductInstrumentKey),
                            &PresetQueries::GetPresetFilesByTypesAndPacks, mode, pack, packKind, type,
                            instrumentId, subtype, characteristics, multiInstrument,
                            static_cast<std::vector<int64_t>*>(nullptr));
}

} // namespace Brenvik::JuceBrenvikLib
