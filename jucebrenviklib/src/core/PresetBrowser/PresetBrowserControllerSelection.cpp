/*
 * Keeps the model's current id, path and row index in step with what is loaded. A load starts from
 * a row or from a path, and both ways end in a PresetLoadRequest given to mHost. Once a load has
 * finished, NotifyPresetLoaded matches the preset manager's preset back to a row. Browsing is a
 * separate, pending choice held in mModel->browseIndex, where -1 means none, and LoadBrowsedPreset
 * consumes it. While a playlist is active, the browsing methods hand over to LivePlaylistSteps and
 * leave the rows alone, except that SelectFirstPreset still sets browseIndex.
 */
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/LivePlaylistSteps.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

// Which preset is current, loading a row or a file through the preset
// manager, and following the load that finished.
namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A load that failed on its way leaves the preset manager ready for the next.
void EndFailedLoad(WrapperLib::PresetManager* presetManager)
{
    if (presetManager != nullptr)
        presetManager->SetPresetLoading(/*loading=*/false, 0);
}

} // namespace

// Id, path and index are reset together, since they describe one preset. The pending browseIndex
// is not touched.
void PresetBrowserController::ClearCurrentPreset()
{
    if (mModel == nullptr)
        return;
    mModel->currentPresetId = PresetDataId();
    mModel->currentPresetPath.clear();
    mModel->currentPresetIndex = -1;
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView))
        view->SetSelectedRow(-1, false);
}

bool PresetBrowserController::LoadPresetAtIndex(int32_t index)
{
    return LoadPresetAtIndexFrom(index, PresetLoadOrigin::kAsynchronous);
}

// Refuses an index outside the list, or a row without a file, before any state changes: with three
// rows, both -1 and 3 return false.
bool PresetBrowserController::LoadPresetAtIndexFrom(int32_t index, PresetLoadOrigin origin)
{
    if (mModel == nullptr || index < 0 || static_cast<size_t>(index) >= mModel->rows.size())
        return false;
    // This reference points into the model's rows and is read until the request is built, so an
    // override of OnBeforePresetLoad must not refill the list.
    const PresetListEntry& row = mModel->rows[static_cast<size_t>(index)];
    if (row.filePath.empty())
        return false;
    // The row becomes current before the request is submitted, and a false from SubmitPresetLoad
    // does not undo that.
    mModel->SetCurrentPresetId(row.id, row.filePath, index);
    // The live playlist's element is not the preset any more.
    if (mPlaylistController != nullptr)
        mPlaylistController->SetCurrentElement(-1, false);
    OnBeforePresetLoad(row.filePath);
    PresetLoadRequest request;
    request.path = row.filePath;
    request.flags = PresetLoadFlags::kRequest;
    request.origin = origin;
    return mHost->SubmitPresetLoad(request);
}

// Asks the same resolver as LoadPresetFromPath, so both accept the same non-empty paths.
bool PresetBrowserController::IsPathAllowed(const std::string& path) const
{
    return !mHost->ResolveLoadablePresetFile(path).empty();
}

bool PresetBrowserController::IsPresetAllowed(const PresetDataId& id) const
{
    return PresetLoader::VersionRefusal(id).empty();
}

// Leaves the model's current row as it is; NotifyPresetLoaded updates it when the load is
// announced.
bool PresetBrowserController::LoadPresetFromPath(PresetLoadOrigin origin, int32_t part,
                                                 const std::string& path, PresetLoadFlags flags)
{
    // Only part 0 needs a path. For another part an empty path skips the lookup below and is
    // submitted with an empty file.
    if (part == 0 && path.empty())
        return false;
    const CTiming timing("timing", kLogNotice, "LoadPresetFromPath");
    if (mPresetManager != nullptr && mPresetManager->GetHolds().changingPresetInfo)
    {
        BRENVIK_LOG("preset", kLogWarning,
                    "Do not load the preset when we changed its info through the info panel");
        return false;
    }
    // A path that names nothing is one relative to the user presets folder.
    std::string file;
    if (!path.empty())
    {
        file = mHost->ResolveLoadablePresetFile(path);
        if (file.empty())
        {
            BRENVIK_LOG("preset", kLogWarning,
                        "Preset not found inside the preset folders, not loaded: ", path);
            return false;
        }
    }
    // A load of the browser's own leaves no playlist element current; the
    // playlist's load comes here while its controller is busy, which keeps it.
    if (part == 0 && mPlaylistController != nullptr)
        mPlaylistController->SetCurrentElement(-1, false);
    PresetLoadRequest request;
    request.path = file;
    request.part = part;
    // kCallerOnly is for this call and is not passed on: a caller's kEditor reaches the host as
    // kRequest.
    request.flags = WithoutFlag(flags, PresetLoadFlags::kCallerOnly);
    request.origin = origin;
    OnBeforePresetLoad(file);
    return mHost->SubmitPresetLoad(request);
}

void PresetBrowserController::NotifyPresetLoaded(bool skipLookup)
{
    const CTiming timing("timing", kLogDebug, "NotifyPresetLoaded");
    if (!skipLookup && mPresetManager != nullptr && mModel != nullptr)
        FollowLoadedPreset();
    // The list shows what plays now; the toolbar follows the preset manager.
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView))
        view->ShowCurrentPreset();
}

// Needs both mPresetManager and mModel, which NotifyPresetLoaded checks before calling.
void PresetBrowserController::FollowLoadedPreset()
{
    const PresetDataId& loaded = mPresetManager->GetCurrentPreset().id;
    // A playlist's preset is not a row of the list.
    if (loaded.playlistPreset != 0)
    {
        ClearCurrentPreset();
        return;
    }
    RememberPlayingRow();
    std::error_code error;
    // Rows are compared by exact text, so links and ".." are resolved first. The file need not
    // exist, and a failure is reported in error instead of thrown; the path is then used as the
    // manager gave it.
    std::string path =
        std::filesystem::weakly_canonical(mPresetManager->GetCurrentPresetPath(), error).string();
    if (error)
        path = mPresetManager->GetCurrentPresetPath();
    const std::vector<PresetListEntry>& rows = mModel->rows;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].filePath == path)
        {
            mModel->SetCurrentPresetId(loaded, path, static_cast<int32_t>(i));
            return;
        }
    }
    // A preset applied without a file (a song's state) is its row still.
    ClearCurrentPreset();
    // The current preset is already cleared, so a result of -1 leaves none current. On a match, id
    // and path come from the row, not from the manager.
    if (const int32_t row = mHost->FindLoadedPresetRow(mModel.get()); row >= 0)
        mModel->SetCurrentPresetId(rows[static_cast<size_t>(row)].id, rows[static_cast<size_t>(row)].filePath,
                                   row);
}

std::string PresetBrowserController::GetCurrentPresetName() const
{
    return mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().id.name : std::string();
}

std::string GetInstrumentDisplayName(const PresetDataId& id)
{
    return GetInstrumentDisplayName(static_cast<uint32_t>(id.instrumentId));
}

std::string GetInstrumentDisplayName(uint32_t instrument)
{
    // One unsigned comparison covers both ends: an instrumentId of -1 arrives here as 4294967295
    // and gives an empty name, as does 105.
    return instrument < static_cast<uint32_t>(kInstrumentCount)
               ? DisplayNameOfInstrument(static_cast<int32_t>(instrument))
               : std::string();
}

PresetDataId PresetBrowserController::GetBrowsedPresetId() const
{
    if (IsPlaylistActive())
        return LivePlaylistSteps::CurrentPresetId(*mPlaylistController);
    if (mModel == nullptr)
        return {};
    int32_t index = mModel->browseIndex;
    // With nothing browsed the loaded row stands in, and a result of -1 becomes row 0. An empty
    // list then fails the check below and gives a default id.
    if (index < 0)
        index = std::max(0, mHost->FindLoadedPresetRow(mModel.get()));
    if (static_cast<size_t>(index) >= mModel->rows.size())
        return {};
    return mModel->rows[static_cast<size_t>(index)].id;
}

void PresetBrowserController::LoadBrowsedPreset()
{
    if (IsPlaylistActive())
    {
        LivePlaylistSteps::LoadCurrent(*mPlaylistController);
        return;
    }
    if (mModel == nullptr)
        return;
    try
    {
        const int32_t browsed = mModel->browseIndex;
        // Taken and reset before the load, so the choice is used up even if loading throws. After
        // row 1 was browsed and loaded, a second call finds -1 and loads row 1 again through
        // currentPresetIndex.
        mModel->browseIndex = -1;
        if (browsed == -1)
        {
            if (mModel->currentPresetIndex != -1)
                LoadPresetAtIndex(mModel->currentPresetIndex);
        }
        else if (browsed >= 0 && static_cast<size_t>(browsed) < mModel->rows.size())
            LoadPresetAtIndex(browsed);
        // The list shows the loaded row current in place of the browsed one.
        if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView); view != nullptr && !mSelectingFirst)
            view->ShowCurrentPreset();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Error during preset loading ! ", error.what());
        EndFailedLoad(mPresetManager);
    }
    catch (...)
    {
        BRENVIK_LOG("preset", kLogError, "Error during preset loading !");
        EndFailedLoad(mPresetManager);
    }
}

void PresetBrowserController::BrowseAndLoad(const BrowseDelta& step)
{
    // Fractions of a step add up between calls: one 0.3 stays on the row, a second moves on.
    // Clearing the remainder keeps an earlier fraction from adding to this step.
    mHardware.StepRemainder() = 0.0f;
    BrowsePreset(step);
    LoadBrowsedPreset();
}

void PresetBrowserController::SelectFirstPreset()
{
    if (mModel == nullptr || mModel->rows.empty())
        return;
    // Keeps LoadBrowsedPreset from calling ShowCurrentPreset on the view. An exception from
    // loading the row is caught in there, so the flag is still lowered afterwards.
    mSelectingFirst = true;
    mModel->browseIndex = 0;
    LoadBrowsedPreset();
    mSelectingFirst = false;
}

// Only marks a row as browsed and loads nothing; a current row is left alone.
void PresetBrowserController::BrowseToFirstPresetIfNone()
{
    if (IsPlaylistActive())
    {
        LivePlaylistSteps::UseCurrentElementPreset(*mPlaylistController);
        return;
    }
    if (mModel == nullptr || mModel->currentPresetIndex >= 0)
        return;
    if (!mModel->rows.empty())
        mModel->browseIndex = 0;
    // A step of zero moves nothing but makes the view show the browsed row.
    BrowsePreset({0, 0.0f});
}

} // namespace Brenvik::JuceBrenvikLib
