/*
 * Deletes presets, copies them into a bank and notes when one was last opened, changing the files
 * on disk and the rows of the database together. A deletion runs from the selected rows to their
 * paths, removes each preset on its own, refilters the list and then moves on to the row that took
 * the loaded preset's place. A copy is read, given the new bank in its id, checked, written as a
 * file and only then entered as a row. One preset that fails is logged and skipped, so the rest of
 * the batch still goes through.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/BankLock.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Whole seconds on the system clock, used for copied rows and for time_last_open alike, so that
// the two can be compared.
uint64_t EditSecondsNow()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

} // namespace

// Puts text in double quotes and sets an ampersand before each quote or ampersand inside it: a"b&c
// becomes "a&"b&&c", and an empty text becomes "".
std::string QuotedForLog(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        // The ampersand is escaped as well, or a text that holds &" would read the same as an
        // escaped quote.
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

// Looks at the entry itself, not at what a link leads to, so a link whose target is gone is still
// found and removed. A failed removal is logged and not thrown.
void RemoveFileIfExists(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return;
    // remove() takes a file, a link or an empty folder, never a folder's
    // content.
    std::filesystem::remove(path, error);
    if (error)
        BRENVIK_LOG("preset", kLogError, "Failed to remove:`", QuotedForLog(path), "` with error:`",
                    error.message(), "`");
}

// Checks the path before it changes anything, then takes the row, the file and the tags in that
// order. Whatever throws on the way is logged and turned into false, so a caller's loop goes on.
// An empty path leaves the files and tags alone.
bool PresetBrowserController::DeletePreset(int64_t key, const std::string& path)
{
    if (mModel == nullptr)
        return false;
    try
    {
        // A path the database holds may come from anywhere: only files
        // below the presets root are ours to remove.
        if (!path.empty() && !IsInPresetLibrary(mFolders.GetPresetsRoot(), path))
            throw std::runtime_error("the file lies outside the presets folder: " + path);
        // remove() would also take an empty folder, so folders are turned away here, while the row
        // is still in place.
        if (!path.empty() && std::filesystem::is_directory(std::filesystem::symlink_status(path)))
            throw std::runtime_error("not a preset file: " + path);
        // Read before the rows go; the population's own pass cleans tag
        // files of vanished presets.
        const std::vector<std::string> tags = path.empty() || mPopulation.IsRunning()
                                                  ? std::vector<std::string>{}
                                                  : mModel->GetPresetTags(path);
        // A key of 0 or less stands for a preset without a row; only its file and tags are then
        // dealt with.
        if (key > 0)
            mModel->DeletePreset(key, !mPopulation.IsRunning());
        // A file that is already gone is no error for remove(), so its leftover row can still be
        // deleted with success.
        if (!path.empty())
            std::filesystem::remove(path);
        // Else a preset saved later under the same path would come back
        // tagged after a rebuild.
        for (const std::string& tag : tags)
            mTagsController->RemovePresetsFromTag({path}, tag);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("preset", kLogError, "Failed to remove preset ", key, " with error : ", error.what());
        return false;
    }
    return true;
}

void PresetBrowserController::DeleteSelectedPresets()
{
    if (mModel == nullptr || mListState.GetSelectedRows().empty())
        return;
    // The row numbers are turned into paths first, because they stop being valid once the list is
    // filtered again.
    DeletePresetsAndLoadNext(mModel->GetPresetPathsFromIndexes(mListState.GetSelectedRows()));
}

// Deletes the paths and, if the loaded preset was among them or none is loaded, loads the row now
// at its index. With rows A, B, C and C current at 2, deleting C leaves two rows, and the index
// falls back to 1, which is B. Deleting A at 0 instead leaves the index at 0, now B.
void PresetBrowserController::DeletePresetsAndLoadNext(const std::vector<std::string>& paths)
{
    if (mModel == nullptr || paths.empty())
        return;
    int32_t current = mModel->currentPresetIndex;
    // Both sides of the comparison are resolved, so a preset reached through a link still counts
    // as the same file. Without a manager or a loaded path this stays empty.
    const std::string loaded =
        mPresetManager != nullptr && !mPresetManager->GetCurrentPresetPath().empty()
            ? GetCanonicalPath(mPresetManager->GetCurrentPresetPath(), /*resolve=*/true)
            : std::string();
    const bool currentGoes = std::any_of(paths.begin(), paths.end(),
                                         [&](const std::string& path)
                                         { return GetCanonicalPath(path, /*resolve=*/true) == loaded; });
    // The loaded preset's own row, which the list may not have marked yet
    // (a load still under way, a list built before the preset was saved).
    const std::vector<PresetListEntry>& rows = mModel->rows;
    const auto isLoaded = [&](const PresetListEntry& entry)
    { return GetCanonicalPath(entry.filePath, /*resolve=*/true) == loaded; };
    // This must happen before the deletion, while the loaded preset still has a row to find. With
    // current at -1 and B loaded in A, B, C, it becomes 1.
    if (currentGoes && (current < 0 || static_cast<size_t>(current) >= rows.size() ||
                        !isLoaded(rows[static_cast<size_t>(current)])))
    {
        const auto row = std::find_if(rows.begin(), rows.end(), isLoaded);
        if (row != rows.end())
            current = static_cast<int32_t>(row - rows.begin());
    }
    for (const std::string& path : paths)
        DeletePreset(mModel->GetPresetKeyIdFromPath(path), path);
    // The selected numbers belong to the old list and would mark other presets in the new one.
    mListState.SetSelectedRows({});
    FilterPresetList({.refilter = true, .revealCurrent = true});
    // The preset that plays was not deleted, so it keeps playing and no row is selected. With
    // nothing loaded the code goes on and fills the current row's place.
    if (!currentGoes && !loaded.empty())
        return;
    const int32_t count = static_cast<int32_t>(mModel->rows.size());
    // The deleted row was the last. In an emptied list 0 becomes -1, which fails the range check
    // below.
    if (current == count)
        --current;
    if (current >= 0 && current < count)
    {
        const PresetListEntry& entry = mModel->rows[static_cast<size_t>(current)];
        mModel->SetCurrentPresetId(entry.id, entry.filePath, current);
        mListState.SetSelectedRows({current});
        // The cast gives null without a view too, so the next preset is also loaded when no
        // browser is open.
        if (auto* browser = dynamic_cast<IPresetBrowser*>(mBrowserView))
            browser->SetSelectedRow(current, true);
        // The preset bar names the preset that took the place of the one
        // that went.
        LoadPresetAtIndex(current);
    }
    else if (mPresetManager != nullptr)
    {
        // Nothing takes its place: the sound stays, unsaved and unliked.
        mPresetManager->SetCurrentPresetFavorite(false);
        mPresetManager->NotifyPresetModified(0);
    }
}

// Copies each readable preset under its own name. A preset the bank already holds is left as it
// is, never overwritten.
void PresetBrowserController::CopyPresetsToBank(const std::string& bankName,
                                                const std::vector<std::string>& paths)
{
    if (mModel == nullptr)
        return;
    const std::vector<std::string> userBanks = GetBankNames(1);
    const bool userBank = std::find(userBanks.begin(), userBanks.end(), bankName) != userBanks.end();
    // The copies' files and rows go in within one turn on the bank, as a
    // save's do.
    const BankLock bankTurn(mModel->GetDatabase(), {bankName}, BankLock::Kind::kShared,
                            BankLock::Wait{BankLock::kHostThreadWait, nullptr, {}});
    // Without the turn nothing is written and the list needs no refresh. The lock lives to the end
    // of the function, so the turn covers the refresh too.
    if (!bankTurn.MayGoOn())
    {
        BRENVIK_LOG("preset", kLogError, "Cannot copy presets to bank ", bankName,
                    ": another instance is deleting it");
        return;
    }
    for (const std::string& path : paths)
    {
        // A new object for each path, so that nothing of the preset before it carries over.
        PresetData preset;
        if (!PresetData::ReadPresetFile(path, preset, 0))
        {
            BRENVIK_LOG("preset", kLogError, "Cannot copy the unreadable preset ", path, " to bank ",
                        bankName);
            continue;
        }
        // The id changes before the checks, since they and the destination path must all see the
        // new bank and not the old one.
        preset.id.pack = bankName;
        preset.id.isFactory = !userBank;
        if (!HasSafePresetPath(preset.id) || GetInstrumentName(preset.id.instrumentId, true).empty())
        {
            BRENVIK_LOG("preset", kLogError, "Cannot copy ", path, ": its name or bank is no file name");
            continue;
        }
        if (PresetExists(preset.id, true))
            continue;
        const std::string destination = GetPresetDestinationPath(preset.id);
        std::error_code error;
        // A folder that already exists sets no error here.
        std::filesystem::create_directories(std::filesystem::path(destination).parent_path(), error);
        if (error || !PresetData::WritePresetFile(destination, preset))
        {
            BRENVIK_LOG("preset", kLogError, "Cannot write the copy ", destination, " ", error.message());
            continue;
        }
        // The row comes after the file, so a failed write leaves no row that points at nothing.
        mModel->AddOrUpdatePreset(preset.id, destination, EditSecondsNow());
    }
    RefreshAfterBankChange(*this);
}

// The path is resolved to match the rows, which keep the files' own paths. A path without a row
// changes nothing.
void SetTimeLastOpen(PresetBrowserController& browser, const std::string& path)
{
    PresetBrowserModel* model = browser.GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return;
    const int64_t key = model->GetPresetKeyIdFromPath(GetCanonicalPath(path, /*resolve=*/true));
    if (key > 0)
        model->GetDatabase()->execute("UPDATE Preset_Id SET time_last_open = ? WHERE key_id = ?",
                                      {std::to_string(EditSecondsNow()), key});
}

} // namespace Brenvik::JuceBrenvikLib
