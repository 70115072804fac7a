#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Writes the preset's mark: a user preset into its file, a factory one,
// whose file stays as shipped, into its side file. False with why on failure.
bool WriteFavouriteMark(const std::string& path, PresetData& preset, bool favourite, std::string& why)
{
    preset.id.isFavorite = favourite;
    if (!preset.id.isFactory)
        return PresetData::WritePresetFile(path, preset, &why);
    try
    {
        return PresetData::WriteFactoryModifiedFile(path, preset.id);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Side file not written: ", error.what());
        why = error.what();
        return false;
    }
}

} // namespace

bool PresetBrowserController::SetFavorite(int64_t key, bool favourite, bool notifyViews, int32_t index,
                                          bool updateDatabase)
{
    const CTiming timing("timing", kLogInfo, "SetFavorite");
    mFavoriteFailure.clear();
    if (key <= 0 || mModel == nullptr)
    {
        mFavoriteFailure = "the preset is not in the preset database";
        return false;
    }
    const std::string path = GetPresetFilePathByKey(key);
    PresetData preset;
    // Only the files a road may load: a user preset is written back, a
    // factory one keeps its file and gets a side file.
    std::string why;
    if (!IsPathAllowed(path) || !PresetData::ReadPresetFile(path, preset, 0, &why))
    {
        BRENVIK_LOG("preset", kLogError, "[PresetBrowserController::SetFavorite] Cannot read preset ", path);
        mFavoriteFailure = why.empty() ? "the file " + path + " cannot be read" : why;
        return false;
    }
    const char* const mark = favourite ? "Liked" : "Unliked";
    preset.id.isFavorite = favourite;
    if (mPresetManager != nullptr)
        mPresetManager->AddUsageEvent("Preset", mark,
                                      GetPresetDescriptionJson(preset.id, /*modified=*/false).dump(), 1);
    if (!WriteFavouriteMark(path, preset, favourite, why))
    {
        BRENVIK_LOG("preset", kLogError, "[PresetBrowserController::SetFavorite] Cannot write preset ", path);
        mFavoriteFailure = why.empty() ? "the file " + path + " could not be written" : why;
        return false;
    }
    if (const int32_t code = updateDatabase ? mModel->SetPresetsFavorite({key}, favourite) : 0; code != 0)
    {
        // The file goes back to the mark the database keeps, so that a
        // restart shows what the heart shows.
        std::string undone;
        if (!WriteFavouriteMark(path, preset, !favourite, undone))
            BRENVIK_LOG("preset", kLogError, "[PresetBrowserController::SetFavorite] Cannot write preset ",
                        path, " back: ", undone);
        mFavoriteFailure = "the preset database could not store it: " +
                           (mModel->GetDatabase() != nullptr ? mModel->GetDatabase()->DescribeResult(code)
                                                             : std::string("it is not open"));
        return false;
    }
    std::vector<PresetListEntry>& rows = mModel->rows;
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
    {
        const auto entry = std::find_if(rows.begin(), rows.end(),
                                        [key](const PresetListEntry& row) { return row.key == key; });
        index = entry != rows.end() ? static_cast<int32_t>(entry - rows.begin()) : -1;
    }
    if (index >= 0)
    {
        rows[static_cast<size_t>(index)].id.isFavorite = favourite;
        // Whichever control changed the mark, the list's heart shows it.
        if (auto* browser = dynamic_cast<IPresetBrowser*>(mBrowserView))
            browser->ShowRowLiked(index, favourite);
    }
    if (mModel->currentPresetPath == path)
        mModel->currentPresetId.isFavorite = favourite;
    // The playing preset's mark follows its file, whichever heart changed
    // it: the toolbar's next click then unlikes what the list liked.
    if (mPresetManager != nullptr && (notifyViews || mPresetManager->GetCurrentPresetPath() == path))
    {
        mPresetManager->SetCurrentPresetFavorite(favourite);
        mToolbar.NotifyLikeChanged();
    }
    // A connected keyboard shows the mark at once.
    mHost->UpdateHardwareDisplay();
    WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement(preset.id.name + " : " + mark);
    // An unliked preset leaves the favourites view.
    if (updateDatabase &&
        (mListState.IsFavoritesToggleOn() || mListState.GetListOptions().listMode == kListFavourites))
        FilterPresetList({.refilter = true, .revealCurrent = true});
    return true;
}

void WriteFavoritesToPresetFiles(PresetBrowserController& browser, int32_t instrumentKey)
{
    const PresetBrowserModel* model = browser.GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return;
    std::vector<std::string> keys;
    model->GetDatabase()->execute("SELECT key_id FROM Preset_Id WHERE favorite = 1 and instrument_key = ?",
                                  {int64_t{instrumentKey}}, FirstColumnListRowCallback, &keys);
    for (const std::string& key : keys)
    {
        const std::string path = browser.GetPresetFilePathByKey(std::strtoll(key.c_str(), nullptr, 10));
        PresetData preset;
        std::string why;
        // A file that does not read keeps what it has.
        if (path.empty() || !browser.IsPathAllowed(path) ||
            !PresetData::ReadPresetFile(path, preset, 0, &why))
            continue;
        if (!preset.id.isFavorite && !WriteFavouriteMark(path, preset, /*favourite=*/true, why))
            BRENVIK_LOG("preset", kLogError, "[PresetBrowserController::WriteFavoritesToPresetFiles] ", why);
    }
}

void PresetBrowserController::SetCurrentPresetFavorite(bool favourite)
{
    mFavoriteFailure.clear();
    if (mPresetManager == nullptr || mModel == nullptr)
        return;
    const PresetData& current = mPresetManager->GetCurrentPreset();
    const PresetDataId* id = &current.id;
    // A single part of a multi-part instrument is liked as that part.
    const int32_t instrument = current.id.instrumentId;
    if ((instrument == 1 || instrument == 50 || instrument == 60) && current.id.mode == 0 &&
        !current.children.empty())
        id = &current.children.front();
    // The file that plays: a playlist's copy is listed by no bank, so its
    // identity finds no row of the browser's.
    std::string path = id == &current.id ? mPresetManager->GetCurrentPresetPath() : std::string();
    if (path.empty() || mModel->GetPresetKeyIdFromPath(path) <= 0)
        path = mModel->GetPresetFilePath(*id, /*matchFactory=*/true);
    if (!path.empty())
        SetFavorite(mModel->GetPresetKeyIdFromPath(path), favourite, true, -1, true);
}

bool PresetBrowserController::ToggleCurrentPresetFavorite()
{
    if (mModel == nullptr)
        return false;
    const int32_t pending = mModel->browseIndex;
    if (pending >= 0 && static_cast<size_t>(pending) < mModel->rows.size())
    {
        const PresetListEntry& entry = mModel->rows[static_cast<size_t>(pending)];
        mModel->SetCurrentPresetId(entry.id, entry.filePath, pending);
    }
    mModel->browseIndex = -1;
    const std::string path = mModel->currentPresetPath;
    if (path.empty())
        return false;
    const int64_t key = mModel->GetPresetKeyIdFromPath(path);
    if (key <= 0)
        return false;
    const bool liked =
        QueryFirstText(mModel.get(), "SELECT favorite FROM Preset_Id WHERE key_id = ?", {key}) == "1";
    bool notify = false;
    if (mPresetManager != nullptr)
        notify = mModel->GetPresetFilePath(mPresetManager->GetCurrentPreset().id, true) == path;
    SetFavorite(key, !liked, notify, mModel->currentPresetIndex, true);
    return !liked;
}

} // namespace Brenvik::JuceBrenvikLib
