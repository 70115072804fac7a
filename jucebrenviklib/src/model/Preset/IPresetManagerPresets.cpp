// The current preset, its scratch copies and the saving of presets.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/BankLock.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The instrument given to new user presets by MakeUserPresetId and used for the product's own
// folder name.
constexpr int32_t kThisProductInstrument = 51;

// A path as a log line quotes it.
std::string QuotedForLog(const std::string& path)
{
    std::string quoted;
    for (const char c : path)
    {
        // Quotes and ampersands get an ampersand in front, so a&b is logged as a&&b and a quote
        // inside the path cannot be taken for the closing one.
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted;
}

// Saving, the existence check and the folder check all build their paths from this root, so they
// must keep sharing it to agree on where a preset lies.
std::string InstrumentRoot(const std::string& presetsFolder, int32_t instrumentId)
{
    return JoinPresetPath(presetsFolder, GetInstrumentName(instrumentId, true));
}

} // namespace

// Works in one of two ways. With child 0, or with a preset in single mode, the given preset
// replaces the current one. Otherwise only the given child, counted from 1, is taken over, and the
// rest of the current preset stays.
void IPresetManager::SetCurrentPreset(const PresetData& preset, const std::string& path, uint32_t child)
{
    loadedChildIndex = static_cast<int32_t>(child);
    currentPresetPath = path;
    if (path.empty())
    {
        currentPresetPath = GetPresetFilePath(
            preset.id, InstrumentRoot(GetUserPresetsFolder(), preset.id.instrumentId), preset.id.isFactory);
        BRENVIK_LOG("preset", kLogInfo, "SetCurrentPreset -> Got an empty path, set path to \"",
                    QuotedForLog(currentPresetPath), "\"");
    }

    if (child == 0 || preset.id.mode == 0)
    {
        // A caller may pass currentPreset itself, in which case there is nothing to copy.
        if (&preset != &currentPreset)
            currentPreset = preset;
        // childrenParts keeps one entry for each child, because EditedChildren indexes both lists
        // with the same number.
        if (child == 0)
            currentPreset.childrenParts.resize(currentPreset.children.size());
        // Only a full replacement counts as unmodified; the merge below leaves the flag as it was.
        currentPresetModified = false;
    }
    else
    {
        // A multi preset merged into one child of the current one.
        if (currentPreset.children.empty())
            currentPreset.ConvertPresetToHalvecSlot(child, preset.id.mode);
        // Children count from 1, so with two children 1 and 2 are accepted and 3 is refused. The
        // check also guards the index child - 1 used below.
        if (child > currentPreset.children.size())
        {
            BRENVIK_LOG("preset", kLogError, "Cannot set a preset on child ", child, " of a preset with ",
                        currentPreset.children.size(), " children - ",
                        PresetDataId::ToString(currentPreset.id));
            return;
        }
        currentPreset.childrenParts.resize(currentPreset.children.size());
        // The slot is cleared before the merge, since the loops below write only the names the
        // incoming preset has and would leave the old child's other values behind.
        currentPreset.RemoveSlot(child);
        const size_t index = child - 1;
        if (index < preset.children.size())
            currentPreset.children[index] = preset.children[index];
        if (index < preset.childrenParts.size() && &preset.childrenParts != &currentPreset.childrenParts)
            currentPreset.childrenParts[index] = preset.childrenParts[index];
        // The id has part fields for the first two children only. Child 2, for example, updates
        // instrumentPart2 and variationIndexPart2, while a later child changes nothing in the id.
        if (child == 1 || child == 2)
        {
            // The player shows the part's instrument; an empty part makes it
            // a multi preset.
            const PresetDataId& part = currentPreset.children[index];
            (child == 1 ? currentPreset.id.instrumentPart1 : currentPreset.id.instrumentPart2) =
                part.instrumentId;
            (child == 1 ? currentPreset.id.variationIndexPart1 : currentPreset.id.variationIndexPart2) =
                part.variationIndex;
            if (part.instrumentId == 0)
                currentPreset.id.mode = 1;
        }
        // Incoming values must win over those already present, which a plain insert would keep.
        for (const auto& [name, value] : preset.paramValues)
            currentPreset.paramValues.insert_or_assign(name, value);
        for (const auto& [name, text] : preset.paramTexts)
            currentPreset.paramTexts.insert_or_assign(name, text);
    }
    if (mPresetParamWrapper != nullptr)
        SetPresetInstrumentVersion(*mPresetParamWrapper, currentPreset);
    // Sent last, so that receivers find the preset, its path and its versions already in place.
    SendMessage(kPresetLoadedMessage);
}

// Makes the id current and, when instrument is a multi-slot one, wraps it: the preset's own
// instrument and version move to the part 1 fields and the player's take their place. For any
// other instrument the id is taken as it is.
void IPresetManager::SetCurrentPresetId(const PresetDataId& id, uint32_t instrument)
{
    PresetDataId& current = currentPreset.id;
    current = id;
    if (!IsMultiSlotInstrument(static_cast<int32_t>(instrument)))
        return;
    if (!IsMultiSlotInstrument(current.instrumentId))
        current.mode = 0;
    // The part field has to be filled before instrumentId is overwritten two lines below, or the
    // preset's own instrument would be lost.
    current.instrumentPart1 = current.instrumentId;
    current.instrumentVersionPart1 = id.instrumentVersion;
    current.instrumentId = static_cast<int32_t>(instrument);
    current.instrumentVersion = current.quenzVersionLast;
    // A single preset fills the first child, and an empty id holds the second place.
    if (current.mode == 0)
        currentPreset.children = {id, PresetDataId()};
}

// Checks and prepares the wrapper before capturing. The overload below does neither, which leaves
// both to whoever calls it directly.
PresetData IPresetManager::GetCurrentPresetData(uint32_t child)
{
    CheckPresetParamWrapper();
    mPresetParamWrapper->PrepareForPresetCapture();
    return GetCurrentPresetData(*mPresetParamWrapper, child, 0);
}

PresetData IPresetManager::GetCurrentPresetData(IPresetParamWrapper& wrapper, uint32_t child,
                                                int32_t mode) const
{
    // The copy starts from the stored preset, so its id and the values outside the requested child
    // are kept; the live state of that child is then written over it.
    PresetData copy = currentPreset;
    wrapper.CaptureChildState(copy, child, mode);
    for (const uint32_t id : wrapper.GetParameterIds(child, mode))
        wrapper.CaptureParameter(copy, id, mode);
    return copy;
}

namespace
{

// The scratch file of a preset in the "tmp" folder, under its bank's folder
// when withBank; none for a name or bank that is no single file name.
std::optional<std::string> TemporaryPresetPath(const std::string& presetsFolder, const PresetDataId& id,
                                               bool withBank)
{
    // The name becomes part of a path, and one with separators could lead out of the scratch
    // folder. The bank is checked only when it is used, so a preset with an unusable bank can
    // still be written without it.
    if (!IsSafePathComponent(id.name) || (withBank && !IsSafePathComponent(id.pack)))
    {
        BRENVIK_LOG("preset", kLogError,
                    "can not write a temporary preset whose name or bank is not a file name : ",
                    PresetDataId::ToString(id));
        return std::nullopt;
    }
    std::string path = JoinPresetPath(presetsFolder, std::string(TempFolderName));
    if (withBank)
        path = JoinPresetPath(path, id.pack);
    return JoinPresetPath(path, id.name);
}

// path is set once the name has been accepted, so after a failed write it still tells which file
// was meant. With a refused name it stays unchanged.
bool WriteTemporaryPreset(const std::string& presetsFolder, const PresetData& preset, bool withBank,
                          std::string& path)
{
    const std::optional<std::string> file = TemporaryPresetPath(presetsFolder, preset.id, withBank);
    if (!file)
        return false;
    path = *file;
    return PresetData::WritePresetFile(path, preset);
}

} // namespace

// The file lies directly in the scratch folder, so presets of the same name from different banks
// share one file and the later write replaces the earlier.
bool IPresetManager::SaveCurrentPresetToTemporaryFile(std::string& path)
{
    CheckPresetParamWrapper();
    return WriteTemporaryPreset(GetUserPresetsFolder(), GetCurrentPresetData(*mPresetParamWrapper, 0, 0),
                                false, path);
}

// The slot is captured live and then turned into a preset of its own, so the file can be loaded
// without the player around it.
bool IPresetManager::SaveCurrentSlotToTemporaryFile(std::string& path, uint32_t slot)
{
    PresetData preset = GetCurrentPresetData(slot);
    preset.ConvertHalvecSlotToPluginSingle(slot, false);
    return WriteTemporaryPreset(GetUserPresetsFolder(), preset, false, path);
}

// Takes the slot from a file on disk and not from the live parameters, so the current preset plays
// no part. A source that cannot be read gives false before path is touched.
bool IPresetManager::SaveFileSlotToTemporaryFile(std::string& path, uint32_t slot,
                                                 const std::string& sourceFile, bool keepNameAndPack)
{
    PresetData preset;
    if (!PresetData::ReadPresetFile(sourceFile, preset, PresetData::kReadForManager))
        return false;
    preset.ConvertHalvecSlotToPluginSingle(slot, keepNameAndPack);
    return WriteTemporaryPreset(GetUserPresetsFolder(), preset, true, path);
}

bool IPresetManager::SavePresetToTemporaryFile(std::string& path, const PresetData& preset)
{
    return WriteTemporaryPreset(GetUserPresetsFolder(), preset, true, path);
}

// Order matters: the slot is first turned into a preset of its own, so that the variation, part
// instruments and versions are worked out for the preset that is really written.
void PrepareSavedCopy(PresetData& copy, uint32_t slot, bool soundDesignMode,
                      const std::function<std::string(int32_t)>& versionOf)
{
    // A sound designer's saves are factory presets.
    copy.id.isFactory = soundDesignMode;
    if (slot != 0)
        copy.ConvertHalvecSlotToPluginSingle(slot, false);
    // The index carried over from the source is dropped, so that the variation is resolved anew
    // for this copy.
    copy.id.variationIndex = -1;
    ResolvePresetVariation(copy);
    FillPartInstruments(copy);
    // An empty function means that the versions already in the preset are kept, and no wrapper is
    // needed then.
    if (versionOf)
        SetPresetInstrumentVersion(versionOf, copy);
}

// Returns the path built from the same root and factory flag that the save used, which the caller
// then records in the database. On failure why receives the reason and nothing is returned.
std::optional<std::string> WritePresetIntoBank(const PresetData& copy, const std::string& presetsFolder,
                                               std::string* why)
{
    // The user's presets folder, never one relative to the host's working
    // directory.
    const std::string root = InstrumentRoot(presetsFolder, copy.id.instrumentId);
    if (!PresetData::SaveToFile(copy, root, why))
    {
        BRENVIK_LOG("preset", kLogError, "could not save to file ", PresetDataId::ToString(copy.id));
        return std::nullopt;
    }
    return GetPresetFilePath(copy.id, root, copy.id.isFactory);
}

// Writes the file first and then its database row, so a row is not added for a file that failed to
// be written. An empty result means the save is not complete, and mLastSaveFailure holds the
// reason where one is known. slot 0 saves the whole preset, another number just that slot.
std::optional<std::string> IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& preset,
                                                                             uint32_t slot,
                                                                             bool keepInstrumentVersion,
                                                                             bool viewFlag)
{
    PresetData copy = preset;
    // The version lookup below uses the wrapper without a check of its own, so it is checked here,
    // before a file is written.
    if (!keepInstrumentVersion)
        CheckPresetParamWrapper();
    PrepareSavedCopy(
        copy, slot, IsSoundDesignMode(),
        keepInstrumentVersion ? std::function<std::string(int32_t)>()
                              : [this](int32_t instrument)
            { return mPresetParamWrapper->GetInstrumentVersion(instrument); });

    std::string path;
    // A reason left by an earlier save must not be taken for this one's.
    mLastSaveFailure.clear();
    // A bank's file and row go in within one turn on the bank: another
    // instance deleting the bank takes it before them or after, never
    // between.
    std::optional<BankLock> bankTurn;
    if (copy.id.playlistPreset != 0)
    {
        // A playlist's preset is written back to the file it came from.
        path = BrowserHooks().GetPlaylistPresetPath();
        if (copy.id.name.empty() || copy.id.pack.empty())
            BRENVIK_LOG("preset", kLogError, "can not save a preset that has no pack nor preset name : ",
                        PresetDataId::ToString(copy.id));
        else if (path.empty())
            BRENVIK_LOG("preset", kLogError, "can not save a preset with an empty path");
        // The same conditions as in the messages above, now deciding the result. The write stands
        // last, so it is not tried with an empty name, bank or path.
        if (copy.id.name.empty() || copy.id.pack.empty() || path.empty() ||
            !PresetData::WritePresetFile(path, copy, &mLastSaveFailure))
        {
            BRENVIK_LOG("preset", kLogError, "could not save to file ", PresetDataId::ToString(copy.id));
            return std::nullopt;
        }
    }
    else
    {
        PresetBrowserModel* library = BrowserHooks().GetPresetDatabase();
        bankTurn.emplace(library != nullptr ? library->GetDatabase() : nullptr,
                         std::vector<std::string>{copy.id.pack}, BankLock::Kind::kShared,
                         BankLock::Wait{bankTurnWait, nullptr, {}});
        // The wait for the bank has a limit; when it ends without a turn, the save is refused
        // before a file is written.
        if (!bankTurn->MayGoOn())
        {
            mLastSaveFailure = "another instance is deleting bank " + copy.id.pack + "; save once it is done";
            BRENVIK_LOG("preset", kLogError, "could not save to file ", PresetDataId::ToString(copy.id), ": ",
                        mLastSaveFailure);
            return std::nullopt;
        }
        const std::optional<std::string> written =
            WritePresetIntoBank(copy, GetUserPresetsFolder(), &mLastSaveFailure);
        if (!written)
            return std::nullopt;
        path = *written;
    }

    // When the row is refused the file is not removed, so an empty result does not prove that
    // nothing was written.
    if (!BrowserHooks().AddOrUpdatePresetInBrowser(copy.id, path))
    {
        // Said, not hidden: the file is there, and a later start lists it.
        mLastSaveFailure = "the file " + path +
                           " is written, but the preset database cannot take its row (see the log), so "
                           "it is listed only from the next start";
        BRENVIK_LOG("preset", kLogError, "The saved preset is not listed: ", mLastSaveFailure);
        holds.skipListRefreshOnSave = false;
        return std::nullopt;
    }
    // The turn is given back before the refresh and the message, which would otherwise keep other
    // instances waiting. A playlist save holds no turn, and the reset then does nothing.
    bankTurn.reset();
    if (!holds.skipListRefreshOnSave)
    {
        BrowserHooks().RefreshPresetBrowser(viewFlag);
        SendMessage(kPresetListChangedMessage);
    }
    // The hold lasts for one save, so a caller that saves many presets has to set it again before
    // each of them.
    holds.skipListRefreshOnSave = false;
    return path;
}

// Tells in advance why a save would fail, without writing anything; an empty text means no
// obstacle was found. The length check comes first because it applies to playlist presets too,
// while the folder check does not.
std::string IPresetManager::WhySaveFails(const PresetDataId& id)
{
    const std::string folder = GetUserPresetsFolder();
    const std::string path =
        folder.empty() ? std::string()
                       : GetPresetFilePath(id, InstrumentRoot(folder, id.instrumentId), IsSoundDesignMode());
    if (std::string tooLong = PresetNameLengthError(id, path); !tooLong.empty())
        return tooLong;
    // A playlist's preset goes back to the file it came from.
    if (id.playlistPreset != 0)
        return {};
    return SaveFolderError(GetUserPresetsFolder(), id, IsSoundDesignMode());
}

// Checks the folder that would hold the file, which is the parent of the preset's path, and so
// depends on the bank, the instrument and the factory flag.
std::string SaveFolderError(const std::string& presetsFolder, const PresetDataId& id, bool soundDesignMode)
{
    if (presetsFolder.empty())
        return "there is no user folder to save presets in";
    const std::string root = InstrumentRoot(presetsFolder, id.instrumentId);
    return PresetFolderError(
        std::filesystem::path(GetPresetFilePath(id, root, soundDesignMode)).parent_path());
}

// Saves the live parameter values under the id, children and part lists of the given preset. With
// viewFlag the saved preset also becomes the current one, whereas without it the current preset
// stays as it was.
bool IPresetManager::SavePreset(const PresetData& preset, uint32_t slot, bool viewFlag)
{
    CheckPresetParamWrapper();
    mPresetParamWrapper->PrepareForPresetCapture();
    PresetData state = GetCurrentPresetData(slot);
    state.id = preset.id;
    BrowserHooks().NotifyPresetSavedToBrowser(state);
    // The artist stays what the user gave it, in the save dialog or the
    // browser's information, in every mode: a field offered and then
    // dropped would lose what was typed into it.
    if (&preset != &state)
    {
        state.children = preset.children;
        state.childrenParts = preset.childrenParts;
    }
    // The save works on its own copy, so state keeps its slot form and can go to SetCurrentPreset
    // with the same slot number.
    const std::optional<std::string> path = SavePresetFileAndUpdatePresetList(state, slot, false, viewFlag);
    if (path && viewFlag)
    {
        const PresetDataId& current = currentPreset.id;
        // A change of name, bank or instrument makes it another preset and gives an undo step.
        // Saving again under the same three adds none.
        const bool otherPreset = state.id.name != current.name || state.id.pack != current.pack ||
                                 state.id.instrumentId != current.instrumentId;
        // The old state must be stored before SetCurrentPreset replaces it; the change is pushed
        // once the new one is in place.
        if (otherPreset)
            StorePresetStateForUndo(false);
        // The current preset is the file just written: a user copy of a
        // factory preset is a user preset from now on.
        state.id.isFactory = IsSoundDesignMode();
        SetCurrentPreset(state, *path, slot);
        if (otherPreset)
            PushPresetUndoableChange();
    }
    return path.has_value();
}

std::string IPresetManager::GetProductInstrumentFolder()
{
    return GetInstrumentName(kThisProductInstrument, true);
}

// Nothing comes back when there is no browser, when the browser knows no file for the id, or when
// the file cannot be read. Callers such as LoadPresetInChild see no difference between the three.
std::optional<PresetData> IPresetManager::ReadPresetData(const PresetDataId& id)
{
    if (!BrowserHooks().HasPresetBrowser())
        return std::nullopt;
    const std::string path = BrowserHooks().FindPresetFilePath(id);
    if (path.empty())
        return std::nullopt;
    PresetData preset;
    if (!PresetData::ReadPresetFile(path, preset, PresetData::kReadForManager))
        return std::nullopt;
    return preset;
}

// Loads the preset as a whole, whichever child is asked for. If it cannot be read, the current
// preset is kept.
bool IPresetManager::LoadChosenPreset(const PresetDataId& id, int32_t /*child*/)
{
    std::optional<PresetData> preset = ReadPresetData(id);
    if (!preset)
        return false;
    SetCurrentPreset(*preset, BrowserHooks().FindPresetFilePath(id), 0);
    return true;
}

std::string IPresetManager::GetParameterDisplayText(uint32_t parameterId, int32_t options) const
{
    return mPresetParamWrapper != nullptr ? mPresetParamWrapper->GetParameterDisplayText(parameterId, options)
                                          : std::string();
}

std::string IPresetManager::GetParameterName(uint32_t parameterId, int32_t options) const
{
    return mPresetParamWrapper != nullptr ? mPresetParamWrapper->GetParameterName(parameterId, options)
                                          : std::string();
}

// The options are ignored, and the ids are always requested with mode 0.
std::vector<uint32_t> IPresetManager::GetParameterIds(uint32_t slot, int32_t /*options*/) const
{
    CheckPresetParamWrapper();
    return mPresetParamWrapper->GetParameterIds(slot, 0);
}

// Leaves the name unchanged and writes the value with six decimals, so 0.5 becomes 0.500000.
std::pair<std::string, std::string> IPresetManager::FormatParameterValue(int32_t /*kind*/,
                                                                         const std::string& name, float value,
                                                                         const Version& /*version*/)
{
    return {name, std::to_string(value)};
}

// The slot is prepared before its ids are read, so that the list reflects the options just
// applied.
std::vector<uint32_t> IPresetManager::PrepareSlotParameterIds(uint32_t slot, int32_t options)
{
    CheckPresetParamWrapper();
    mPresetParamWrapper->PrepareSlot(slot, options);
    return mPresetParamWrapper->GetParameterIds(slot, 0);
}

bool PresetFileExists(IPresetManager& manager, const PresetDataId& id)
{
    return PresetFileExists(manager.GetUserPresetsFolder(), id);
}

bool PresetFileExists(const std::string& presetsFolder, const PresetDataId& id)
{
    const std::string path =
        GetPresetFilePath(id, InstrumentRoot(presetsFolder, id.instrumentId), id.isFactory);
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link still counts as an existing
    // file. With the error code an unreadable path gives false and does not throw.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Starts from the current id, so fields not set here, such as the type, carry over to the new
// preset.
PresetDataId MakeUserPresetId(const PresetDataId& current, const std::string& bank, const std::string& name,
                              bool soundDesignMode)
{
    PresetDataId id = current;
    id.name = name;
    id.pack = bank;
    id.instrumentId = kThisProductInstrument;
    id.isFactory = false;
    id.mode = 0;
    // The author of a factory preset is not carried into a user's copy, whereas a user preset
    // keeps its author. In sound design mode only an empty field is filled.
    if (id.soundDesigner.empty() || (current.isFactory && !soundDesignMode))
        id.soundDesigner = "User";
    if (id.type.empty())
        id.type = id.defaultType;
    return id;
}

// The first rule that fails decides the message, with missing fields reported before reserved or
// invalid names. The bank is compared in lower case, so Factory and FACTORY are refused alike. On
// success the title and message are empty.
ReservedNameCheck CheckReservedBankName(IPresetManager& manager, const PresetDataId& id)
{
    const auto missing = [](const char* message) {
        return ReservedNameCheck{false, "Missing information", message};
    };
    if (id.name.empty())
        return missing("Preset's name is mandatory");
    if (id.soundDesigner.empty())
        return missing("Author's name is mandatory");
    if (id.pack.empty())
        return missing("Bank's name is mandatory");
    if (id.type.empty())
        return missing("Type's name is mandatory");
    // A sound designer may save into the factory bank.
    if (!manager.IsSoundDesignMode() && ToLowerAscii(id.pack) == "factory")
        return {false, "Reserved bank name", id.pack + " is a reserved bank name"};
    if (const int32_t code = CheckNameValidity(id.pack); code != kNameValid)
        return {false, "Action canceled", GetNameValidityMessage("bank", code)};
    if (const int32_t code = CheckNameValidity(id.name); code != kNameValid)
        return {false, "Action canceled", GetNameValidityMessage("preset", code)};
    return {true, {}, {}};
}

bool IPresetManager::Import(const std::string& archivePath, std::vector<PresetData>& presets,
                            std::vector<PresetDataId>& failedIds)
{
    PresetData::ImportFolders folders;
    folders.bankImageFileName = bankImageFileName;
    folders.bankImageFolder = mImports.GetPackImagesFolder();
    folders.filesRoot = GetUserPresetsFolder();
    return PresetData::Import(
        archivePath, presets, failedIds,
        [this](PresetData& preset, std::vector<FileToImport>& files)
        { PrepareImportFiles(preset, files, false); },
        folders);
}

// The list is taken by value, so replacing an entry does not affect the caller's presets. If the
// current preset is among them, its entry is swapped for the live state, and edits not yet saved
// are exported too.
ExportResult IPresetManager::Export(const std::string& archivePath, std::vector<PresetData> presets)
{
    if (mPresetParamWrapper)
    {
        mPresetParamWrapper->PrepareForPresetCapture();
        const auto open = std::find_if(presets.begin(), presets.end(),
                                       [this](const PresetData& preset) {
                                           return preset.id.name == currentPreset.id.name &&
                                                  preset.id.pack == currentPreset.id.pack;
                                       });
        if (open != presets.end())
            *open = GetCurrentPresetData(*mPresetParamWrapper, 0, 0);
    }
    return PresetData::Export(archivePath, presets,
                              [this](PresetData& preset, std::vector<FileToExport>& files)
                              { CollectExportFiles(preset, files, false); });
}

// The task's callback uses this manager, so the manager has to outlive the task's work or stop it
// through StopBankTasks. The manager keeps only a weak reference, and the returned pointer is what
// the caller holds the task by.
std::shared_ptr<BankExportTask> IPresetManager::StartBankExport(const std::string& archivePath,
                                                                std::vector<std::string> presetFiles)
{
    BankExportTask::Setup setup;
    setup.archivePath = archivePath;
    setup.presetFiles = std::move(presetFiles);
    // Captured here, where the live values may be read.
    if (mPresetParamWrapper)
    {
        mPresetParamWrapper->PrepareForPresetCapture();
        setup.openPreset = GetCurrentPresetData(*mPresetParamWrapper, 0, 0);
    }
    setup.onPreset = [this](PresetData& preset, std::vector<FileToExport>& files)
    { CollectExportFiles(preset, files, false); };
    setup.bankImageFolder = mImports.GetPackImagesFolder();
    auto task = std::make_shared<BankExportTask>(std::move(setup));
    // Finished tasks that nobody holds any more are dropped here, so the list does not grow with
    // each export.
    std::erase_if(mBankTasks, [](const std::weak_ptr<BankArchiveTask>& held) { return held.expired(); });
    mBankTasks.push_back(task);
    return task;
}

std::shared_ptr<BankImportTask> IPresetManager::StartBankImport(const std::string& archivePath,
                                                                bool keepInstrumentVersion)
{
    BankImportTask::Setup setup;
    setup.archivePath = archivePath;
    setup.database = BrowserHooks().GetPresetDatabase();
    setup.presetsFolder = GetUserPresetsFolder();
    setup.soundDesignMode = IsSoundDesignMode();
    if (!keepInstrumentVersion)
    {
        // The wrapper belongs to this thread: its versions are taken now.
        CheckPresetParamWrapper();
        std::vector<std::string> versions;
        // The position in the list is the instrument number, which the lookup below relies on.
        for (int32_t instrument = 0; instrument < kInstrumentCount; ++instrument)
            versions.push_back(mPresetParamWrapper->GetInstrumentVersion(instrument));
        // The lookup owns its table and does not touch the wrapper, so it can run on another
        // thread. A number outside the table, such as -1, gives an empty version.
        setup.versionOf = [versions = std::move(versions)](int32_t instrument)
        {
            return instrument >= 0 && static_cast<size_t>(instrument) < versions.size()
                       ? versions[static_cast<size_t>(instrument)]
                       : std::string();
        };
    }
    setup.onPreset = [this](PresetData& preset, std::vector<FileToImport>& files)
    { PrepareImportFiles(preset, files, false); };
    setup.folders.bankImageFileName = bankImageFileName;
    setup.folders.bankImageFolder = mImports.GetPackImagesFolder();
    setup.folders.filesRoot = GetUserPresetsFolder();
    // The task gets a pointer to a member of this manager, one more reason why it must not work on
    // after the manager is gone.
    setup.imports = &mImports;
    auto task = std::make_shared<BankImportTask>(std::move(setup));
    std::erase_if(mBankTasks, [](const std::weak_ptr<BankArchiveTask>& held) { return held.expired(); });
    mBankTasks.push_back(task);
    return task;
}

// The imports are finished before the message goes out, so that whoever reloads the list on it
// finds them complete.
void IPresetManager::FinishBankImport()
{
    mImports.Finish();
    SendMessage(kPresetListChangedMessage);
}

void IPresetManager::StopBankTasks()
{
    for (const std::weak_ptr<BankArchiveTask>& held : mBankTasks)
    {
        // The lock keeps the task alive while it is being stopped, even if its holder lets go
        // meanwhile. Tasks already gone are skipped.
        if (const std::shared_ptr<BankArchiveTask> task = held.lock())
            task->Stop();
    }
    mBankTasks.clear();
}

} // namespace Brenvik::JuceBrenvikLib
