/*
 * Decides whether the playing preset may be changed or saved as new, checks an edited name and
 * bank, and carries an accepted edit out on disk and in the database. ValidatePresetDestination
 * changes nothing but its message; UpdatePresetInfo makes its own checks of names and of the
 * destination, so it does not rely on the other having run. An update reads the preset's file,
 * changes its id fields, writes the result, and only then removes the old file and brings the
 * model, the preset manager, the row and the tags into line. The number of rows selected in
 * mListState decides what an empty field means.
 */
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kExistingPresetMessage =
    "You are trying to update to an existing preset.\nOperation not permitted.";

// The key is held as text. Text that is empty or does not start with a number parses as 0, and 0
// falls back to the product's own instrument, so a destination path can still be formed.
int32_t InstrumentOfInfo(const PresetInfoData& info)
{
    const int32_t instrument = static_cast<int32_t>(std::strtol(info.instrumentKey.c_str(), nullptr, 10));
    return instrument != 0 ? instrument : PresetBrowserController::kProductInstrumentKey;
}

// A playlist's copy of a preset plays while the sound comes from a playlist
// and that playlist's current entry is this copy.
bool IsPlayingPlaylistCopy(WrapperLib::PresetManager* manager, const IPlaylistController* playlists,
                           const fs::path& file)
{
    // Without a manager, with a current preset that has no playlist mark, or without playlists, no
    // copy can be the one that plays; the playlist is not consulted at all.
    if (manager == nullptr || manager->GetCurrentPreset().id.playlistPreset == 0 || playlists == nullptr)
        return false;
    const std::vector<PlaylistElement>& elements = playlists->GetElements();
    const int32_t current = playlists->GetCurrentElement();
    // The current index may be -1 or lie past the end of the list, so both bounds are tested
    // before the element is read. A song entry is no preset copy.
    if (current < 0 || static_cast<size_t>(current) >= elements.size() ||
        elements[static_cast<size_t>(current)].isSong)
        return false;
    std::error_code error;
    // Both sides are brought to canonical form, so that links or dot segments in one of the paths
    // do not hide that it is the same file.
    return fs::weakly_canonical(elements[static_cast<size_t>(current)].preset.filePath, error) ==
           fs::weakly_canonical(file, error);
}

} // namespace

// Sound design mode may change everything. Otherwise a factory preset is read-only, unless it is a
// playlist's copy: isFactory with playlistPreset 1 answers true, isFactory with playlistPreset 0
// answers false. Without a manager there is no current preset to change.
bool PresetBrowserController::CanModifyCurrentPreset()
{
    if (mPresetManager == nullptr)
        return false;
    if (mPresetManager->IsSoundDesignMode())
        return true;
    const PresetDataId& current = mPresetManager->GetCurrentPreset().id;
    return !current.isFactory || current.playlistPreset != 0;
}

// Only a playing playlist copy forbids saving as new. A missing manager answers true here, unlike
// in CanModifyCurrentPreset.
bool PresetBrowserController::CanSaveNewPreset()
{
    return mPresetManager == nullptr || mPresetManager->GetCurrentPreset().id.playlistPreset == 0;
}

// Compares the edited fields with the previous ones and returns false with a message for the user
// when the edit must not go ahead. The message is left untouched on acceptance. With more than one
// selected row only the bank is checked, for each key in previous.keys; with one row both name and
// bank are.
bool PresetBrowserController::ValidatePresetDestination(const PresetInfoData& edited,
                                                        const PresetInfoData& previous, std::string& message)
{
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    const std::string& name = edited.name;
    const std::string& bank = edited.packName;
    const bool multiple = mListState.GetSelectedRows().size() > 1;
    const int32_t bankCheck = CheckNameValidity(bank);
    // A bank that was not changed is not checked, so a preset whose bank name breaks the rules can
    // still have its other fields edited.
    if (!multiple && bank != previous.packName)
    {
        if (bankCheck != kNameValid)
        {
            message = GetNameValidityMessage("bank", bankCheck);
            return false;
        }
        // The factory folder's name as a bank is reserved for sound design mode.
        if (!soundDesign && bank == FactoryFolderName)
        {
            message = "This bank name is not allowed.";
            return false;
        }
    }
    if (multiple)
    {
        // The placeholder for differing banks, or the bank they already had, means that nothing
        // moves, so no collision is possible.
        if (bank == kMultipleSelection || bank == previous.packName)
            return true;
        // The new bank becomes a folder name for every preset moved.
        if (bankCheck != kNameValid)
        {
            message = GetNameValidityMessage("bank", bankCheck);
            return false;
        }
        // One preset that collides refuses the whole move, before any file is touched. Each preset
        // keeps its own name and instrument; only the bank is replaced.
        for (const std::string& key : previous.keys)
        {
            const PresetInfoData info = InitInfoFromKey(std::strtoll(key.c_str(), nullptr, 10), *mModel);
            PresetDataId target;
            target.name = info.name;
            target.pack = bank;
            target.instrumentId = InstrumentOfInfo(info);
            target.isFactory = soundDesign;
            std::error_code error;
            // The list and the disk are both asked, since a file may be there without a row.
            // symlink_status does not follow links, so a link whose target is gone still counts as
            // taken.
            if (PresetExists(target, false) ||
                fs::exists(fs::symlink_status(GetPresetDestinationPath(target), error)))
            {
                message = "You are trying to move a multiple selection, but one of the preset is already "
                          "existing.\nOperation not permitted.";
                return false;
            }
        }
        return true;
    }
    const int32_t nameCheck = CheckNameValidity(name);
    if (name != previous.name && nameCheck != kNameValid)
    {
        message = GetNameValidityMessage("preset", nameCheck);
        return false;
    }
    // The preset kept at its own name and bank is no collision with itself.
    if (name == previous.name && bank == previous.packName)
        return true;
    PresetDataId target;
    target.name = name;
    target.pack = bank;
    target.instrumentId = InstrumentOfInfo(previous);
    target.isFactory = soundDesign;
    const bool listed = PresetExists(target, false);
    const PresetDataId* current =
        mPresetManager != nullptr ? &mPresetManager->GetCurrentPreset().id : nullptr;
    std::error_code error;
    // A file that is on disk but not listed blocks the name, except when the current preset
    // belongs to the same bank. UpdatePresetInfo looks at the disk again before it moves a file.
    if (!listed && fs::exists(fs::symlink_status(GetPresetDestinationPath(target), error)) &&
        (current == nullptr || current->pack != bank))
    {
        message = kExistingPresetMessage;
        return false;
    }
    if (!listed)
        return true;
    if (!previous.factory && soundDesign)
    {
        message = "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET "
                  "and BANK name.\nOperation not permitted.";
        return false;
    }
    // From here on the target is a listed preset. It is accepted only when it is the current
    // preset itself, matched by name and bank; without a manager it is always refused.
    if (current == nullptr || current->name != name || current->pack != bank)
    {
        message = kExistingPresetMessage;
        return false;
    }
    return true;
}

// Applies one edit to the preset whose row key is given as text. Returns false when the key, the
// file, a name or the destination is refused or the write fails; up to the write the old file is
// unchanged. For several presets it is called once per key with the same edited values.
bool PresetBrowserController::UpdatePresetInfo(const PresetInfoData& edited, const std::string& keyText,
                                               bool applyCharacteristics)
{
    int64_t key = 0;
    try
    {
        // stoll throws on text without a leading number and on a number out of range; both are
        // caught below. Trailing characters are ignored, so "12x" is read as 12.
        key = std::stoll(keyText);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("Preset", kLogError, "Failed to convert '", keyText, "' to an int. ", error.what());
        return false;
    }
    if (mModel == nullptr)
        return false;
    const PresetInfoData stored = InitInfoFromKey(key, *mModel);
    const fs::path root(mFolders.GetPresetsRoot());
    fs::path oldPath(stored.filePath);
    if (oldPath.is_relative())
        oldPath = root / oldPath;
    // The row's path may come from anywhere: only files below the presets
    // root are rewritten, moved or removed.
    if (stored.keys.empty() || !PresetFolders::IsInsideFolder(oldPath.string(), root.string()))
    {
        BRENVIK_LOG("Preset", kLogError, "Error Can't read preset File ", oldPath.string());
        return false;
    }
    // The whole preset is read back from its file, so that whatever the edit does not name is
    // written out again as it was.
    PresetData preset;
    if (!PresetData::ReadPresetFile(oldPath.string(), preset, PresetData::kReadCheckFileSystem))
    {
        BRENVIK_LOG("Preset", kLogError, "Error Can't read preset File ", oldPath.string());
        return false;
    }
    // Kept before any field changes: the manager is later told both the old and the new identity.
    const PresetDataId before = preset.id;
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
        preset.id.isFactory = true;
    // A hidden row is treated as a playlist's copy: it is matched against the playlist's current
    // entry instead of the current path, and it stays in its folder when its bank changes.
    const bool hidden =
        QueryFirstText(mModel.get(), "SELECT hide_in_browser FROM Preset_Id WHERE key_id = ?", {key}) == "1";
    std::error_code error;
    // The sound that plays, also while the list holds no row of it (a
    // filter hides it).
    const std::string& currentPath =
        mPresetManager != nullptr && !mPresetManager->GetCurrentPresetPath().empty()
            ? mPresetManager->GetCurrentPresetPath()
            : mModel->currentPresetPath;
    const bool isCurrent =
        hidden ? IsPlayingPlaylistCopy(mPresetManager, mPlaylistController.get(), oldPath)
               : !currentPath.empty() && fs::exists(currentPath, error) &&
                     fs::weakly_canonical(currentPath, error) == fs::weakly_canonical(oldPath, error);
    const bool multiple = mListState.GetSelectedRows().size() > 1;

    // Starts as the file's own place; only a new name or bank changes it, so any other edit
    // rewrites the file where it is.
    fs::path destination = fs::weakly_canonical(oldPath, error);
    // The file name is the preset name without an extension, so a rename also changes the last
    // part of the path.
    if (!edited.name.empty() && edited.name != stored.name)
    {
        if (CheckNameValidity(edited.name) != kNameValid)
        {
            BRENVIK_LOG("preset", kLogError, "Preset not renamed: '", edited.name, "' is no preset name");
            return false;
        }
        preset.id.name = edited.name;
        if (oldPath.filename() != edited.name)
            destination = destination.parent_path() / edited.name;
    }
    if (!edited.designer.empty())
        preset.id.soundDesigner = edited.designer;
    // An empty artist clears the field for a single preset but means "leave as is" for several. To
    // clear it on several, artistCleared must be set.
    if (edited.artistCleared)
        preset.id.artist.clear();
    else if (!edited.artist.empty())
        preset.id.artist = edited.artist;
    else if (!multiple)
        preset.id.artist.clear();
    if (!edited.typeName.empty())
        preset.id.type = edited.typeName;
    if (!edited.subtypeName.empty())
        preset.id.subtype = edited.subtypeName;
    // The characteristics are taken from the database by key, not from the edited values.
    if (applyCharacteristics)
        preset.id.characteristics = GetPresetCharacteristics({key}, *mModel);
    preset.id.timeLastSave = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // For several presets an empty comment keeps each one's own; for a single preset it erases the
    // comment.
    if (!multiple || !edited.comment.empty())
        preset.id.comment = edited.comment;
    if (!multiple && !edited.favorite.empty())
        preset.id.isFavorite = edited.favorite == "1";
    if (!edited.packName.empty() && edited.packName != kMultipleSelection &&
        edited.packName != preset.id.pack)
    {
        // The bank becomes a folder name, so it is checked before any directory is created: ".."
        // would lead out of the instrument's folder.
        if (CheckNameValidity(edited.packName) != kNameValid)
        {
            BRENVIK_LOG("preset", kLogError, "Preset not moved: '", edited.packName, "' is no bank name");
            return false;
        }
        preset.id.pack = edited.packName;
        // A playlist preset keeps its place; only its bank field changes.
        if (!hidden)
        {
            // Gives for example root/Morv V/User/Moved, with the preset's name added below. The
            // name was set further up, so a rename and a move in one edit end in a single path.
            const fs::path folder = root / GetInstrumentName(preset.id.instrumentId, true) /
                                    std::string(preset.id.isFactory ? FactoryFolderName : UserFolderName) /
                                    preset.id.pack;
            fs::create_directories(folder, error);
            if (error)
                BRENVIK_LOG("preset", kLogError, error.message());
            destination = folder / preset.id.name;
        }
    }
    const bool moved = destination != fs::weakly_canonical(oldPath, error);
    // Only a file that changes place is tested, since one rewritten in place finds itself there.
    if (moved && fs::exists(fs::symlink_status(destination, error)))
    {
        BRENVIK_LOG("preset", kLogError, "Preset not moved: ", destination.string(), " exists");
        return false;
    }
    // The new file is written before the old one is removed, so a failed write leaves the preset
    // at its old path.
    if (!PresetData::WritePresetFile(destination.string(), preset))
        return false;
    if (moved)
        RemoveFileIfExists(oldPath.string());
    if (isCurrent)
        mModel->SetCurrentPresetId(preset.id, destination.string(), -1);
    // Told for every edited preset, not just the playing one; isCurrent tells it which case this
    // is.
    if (mPresetManager != nullptr)
        mPresetManager->FollowPresetMove(before, preset.id, destination.string(), isCurrent);
    uint64_t saveTime = preset.id.timeLastSave;
    try
    {
        // The row takes the time of the written file; if that cannot be read, the time stamped
        // into the preset above stands in.
        saveTime = LastWriteSeconds(destination);
    }
    catch (const std::exception&)
    {
    }
    // The row keeps its key when the file moves, so the path is replaced under the same key_id.
    if (moved)
        mModel->GetDatabase()->execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?",
                                       {destination.string(), key});
    mModel->UpdatePresetRow(key, preset.id, saveTime, hidden, true);
    if (preset.id.artist.empty())
        mModel->GetDatabase()->execute("UPDATE Preset_Id SET artist = 0 WHERE key_id = ?", {key});
    // The tag files are what survives a rebuild: they follow the file.
    if (moved)
        mTagsController->FollowMovedPresets({{oldPath.string(), destination.string()}});
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
