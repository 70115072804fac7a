#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "wrapperlib/src/core/VST3/PresetManager.h"

// Which preset is current, loading a row or a file through the preset
// manager, and following the load that finished.
namespace Brenvik::JuceBrenvikLib
{
void PresetBrowserController::ClearCurrentPreset()
{
    if (mModel == nullptr)
        return;
    mModel->currentPresetId = PresetDataId();
    mModel->currentPresetPath.clear();
    mModel->currentPresetIndex = -1;
}

bool PresetBrowserController::SubmitPresetLoad(const PresetLoadRequest& request)
{
    if (mPresetManager == nullptr)
        return false;
    // Every road's file passes the same check, a row's of the database too.
    const std::string file = ResolveLoadablePresetFile(request.path);
    if (file.empty())
    {
        BRENVIK_LOG("preset", kLogWarning,
                    "Preset not found inside the preset folders, not loaded: ", request.path);
        return false;
    }
    // The preset loader's road: the file is read and checked (missing,
    // unreadable, too new), converted for this instrument, then applied as
    // one undo step framed by "PresetLoading".
    PresetToLoad load;
    load.path = file;
    load.slot = static_cast<uint32_t>(std::max(0, request.part));
    load.targetInstrument = request.instrumentKey;
    load.readOptions = static_cast<int32_t>(PresetData::kReadForManager);
    load.asynchronous = request.origin == PresetLoadOrigin::kAsynchronous && load.slot == 0 &&
                        mPresetManager->HasLoaderThread();
    try
    {
        return mPresetManager->RequestPresetLoad(load);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Error during preset loading ! ", error.what());
    }
    return false;
}

bool PresetBrowserController::LoadPresetAtIndex(int32_t index)
{
    return LoadPresetAtIndexFrom(index, PresetLoadOrigin::kAsynchronous);
}

bool PresetBrowserController::LoadPresetAtIndexFrom(int32_t index, PresetLoadOrigin origin)
{
    if (mModel == nullptr || index < 0 || static_cast<size_t>(index) >= mModel->rows.size())
        return false;
    const PresetListEntry& row = mModel->rows[static_cast<size_t>(index)];
    if (row.filePath.empty())
        return false;
    mModel->SetCurrentPresetId(row.id, row.filePath, index);
    // The live playlist's element is not the preset any more.
    if (mPlaylistController != nullptr)
        mPlaylistController->SetCurrentElement(-1, false);
    OnBeforePresetLoad(row.filePath);
    PresetLoadRequest request;
    request.path = row.filePath;
    request.flags = PresetLoadFlags::kRequest;
    request.origin = origin;
    return SubmitPresetLoad(request);
}

std::string PresetBrowserController::ResolveLoadablePresetFile(const std::string& path) const
{
    std::vector<std::string> roots = {mFolders.GetPresetsRoot()};
    if (!mFolders.GetFactoryPresetsRoot().empty())
        roots.push_back(mFolders.GetFactoryPresetsRoot());
    return ResolvePresetLoadPath(
        path, roots, mPresetManager != nullptr ? mPresetManager->GetUserPresetsFolder() : std::string());
}

bool PresetBrowserController::IsPathAllowed(const std::string& path) const
{
    return !ResolveLoadablePresetFile(path).empty();
}

bool PresetBrowserController::LoadPresetFromPath(PresetLoadOrigin origin, int32_t part,
                                                 const std::string& path, PresetLoadFlags flags)
{
    if (part == 0 && path.empty())
        return false;
    const CTiming timing("timing", kLogNotice, "LoadPresetFromPath");
    // A path that names nothing is one relative to the user presets folder.
    std::string file;
    if (!path.empty())
    {
        file = ResolveLoadablePresetFile(path);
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
    request.flags = WithoutFlag(flags, PresetLoadFlags::kCallerOnly);
    request.origin = origin;
    OnBeforePresetLoad(file);
    return SubmitPresetLoad(request);
}

void PresetBrowserController::NotifyPresetLoaded(bool skipLookup)
{
    const CTiming timing("timing", kLogDebug, "NotifyPresetLoaded");
    if (skipLookup || mPresetManager == nullptr || mModel == nullptr)
        return;
    const PresetDataId& loaded = mPresetManager->GetCurrentPreset().id;
    // A playlist's preset is not a row of the list.
    if (loaded.playlistPreset != 0)
    {
        ClearCurrentPreset();
        return;
    }
    std::error_code error;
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
    if (const int32_t row = FindLoadedPresetRow(); row >= 0)
        mModel->SetCurrentPresetId(rows[static_cast<size_t>(row)].id, rows[static_cast<size_t>(row)].filePath,
                                   row);
}

int32_t PresetBrowserController::FindLoadedPresetRow() const
{
    if (mModel == nullptr)
        return -1;
    const int32_t known = mModel->FindCurrentPresetIndex();
    if (known >= 0 || mPresetManager == nullptr || !mModel->currentPresetId.name.empty() ||
        !mPresetManager->GetCurrentPresetPath().empty())
        return known;
    // The preset the plug-in plays came from no file of the list (its
    // opening preset, a song's state): its row is the current one.
    const PresetDataId& id = mPresetManager->GetCurrentPreset().id;
    if (id.name.empty() || id.pack.empty() || id.playlistPreset != 0)
        return -1;
    const std::vector<PresetListEntry>& rows = mModel->rows;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const PresetListEntry& row) {
                                        return row.id.name == id.name && row.id.pack == id.pack &&
                                               row.id.isFactory == id.isFactory;
                                    });
    return found != rows.end() ? static_cast<int32_t>(found - rows.begin()) : -1;
}

std::string PresetBrowserController::GetCurrentPresetName() const
{
    return mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().id.name : std::string();
}

PresetDataId PresetBrowserController::GetBrowsedPresetId() const
{
    if (mModel == nullptr)
        return {};
    int32_t index = mModel->browseIndex;
    if (index < 0)
        index = std::max(0, FindLoadedPresetRow());
    if (static_cast<size_t>(index) >= mModel->rows.size())
        return {};
    return mModel->rows[static_cast<size_t>(index)].id;
}

void PresetBrowserController::LoadBrowsedPreset()
{
    if (mModel == nullptr)
        return;
    const int32_t browsed = mModel->browseIndex;
    mModel->browseIndex = -1;
    if (browsed == -1)
    {
        if (mModel->currentPresetIndex != -1)
            LoadPresetAtIndex(mModel->currentPresetIndex);
        return;
    }
    if (browsed >= 0 && static_cast<size_t>(browsed) < mModel->rows.size())
        LoadPresetAtIndex(browsed);
}

void PresetBrowserController::BrowseAndLoad(const BrowseDelta& step)
{
    mBrowseAccumulator = 0.0f;
    BrowsePreset(step);
    LoadBrowsedPreset();
}

void PresetBrowserController::SelectFirstPreset()
{
    if (mModel == nullptr || mModel->rows.empty())
        return;
    mSelectingFirst = true;
    mModel->browseIndex = 0;
    LoadBrowsedPreset();
    mSelectingFirst = false;
}

void PresetBrowserController::BrowseToFirstPresetIfNone()
{
    if (mModel == nullptr || mModel->currentPresetIndex >= 0)
        return;
    if (!mModel->rows.empty())
        mModel->browseIndex = 0;
    BrowsePreset({0, 0.0f});
}

} // namespace Brenvik::JuceBrenvikLib
