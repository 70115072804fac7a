#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserHost.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

std::string PresetBrowserHost::ResolveLoadablePresetFile(const std::string& path) const
{
    std::vector<std::string> roots = {mFolders.GetPresetsRoot()};
    if (!mFolders.GetFactoryPresetsRoot().empty())
        roots.push_back(mFolders.GetFactoryPresetsRoot());
    std::string file = ResolvePresetLoadPath(
        path, roots, mPresetManager != nullptr ? mPresetManager->GetUserPresetsFolder() : std::string());
    // The store's working folder is no library: a folder linked into it
    // lends nothing, and only a file it holds, named by its full path, loads.
    const std::string& working = mFolders.GetStoreWorkingFolder();
    if (file.empty() && !working.empty() && std::filesystem::path(path).is_absolute())
    {
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::canonical(path, error);
        if (!error && std::filesystem::is_regular_file(canonical, error) &&
            PresetFolders::IsInsideFolder(canonical.string(), working))
            file = canonical.string();
    }
    return file;
}

bool PresetBrowserHost::SubmitPresetLoad(const PresetLoadRequest& request)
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

void PresetBrowserHost::UpdateHardwareDisplay()
{
    if (mPresetManager != nullptr)
        mPresetManager->RefreshHardwareBrowsing();
}

int32_t PresetBrowserHost::FindLoadedPresetRow(const PresetBrowserModel* model) const
{
    if (model == nullptr)
        return -1;
    const int32_t known = model->FindCurrentPresetIndex();
    if (known >= 0 || mPresetManager == nullptr || !model->currentPresetId.name.empty() ||
        !mPresetManager->GetCurrentPresetPath().empty())
        return known;
    // The preset the plug-in plays came from no file of the list (its
    // opening preset, a song's state): its row is the current one.
    const PresetDataId& id = mPresetManager->GetCurrentPreset().id;
    if (id.name.empty() || id.pack.empty() || id.playlistPreset != 0)
        return -1;
    const std::vector<PresetListEntry>& rows = model->rows;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const PresetListEntry& row) {
                                        return row.id.name == id.name && row.id.pack == id.pack &&
                                               row.id.isFactory == id.isFactory;
                                    });
    return found != rows.end() ? static_cast<int32_t>(found - rows.begin()) : -1;
}

} // namespace Brenvik::JuceBrenvikLib
