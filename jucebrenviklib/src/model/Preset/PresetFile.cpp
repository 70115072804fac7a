#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A part is known once its instrument and that instrument's version are.
bool IsPartKnown(int32_t instrument, const std::string& version)
{
    return instrument != 0 && !version.empty();
}

} // namespace

// An old preset's variation comes from its variation parameter; a value that
// is not a number reads as the first variation.
void ResolvePresetVariation(PresetData& preset)
{
    if (preset.id.variationIndex != -1)
        return;
    preset.id.variationIndex = DeriveVariationIndex(preset.id.instrumentId, preset.paramValues);
    if (preset.id.instrumentId == 7)
        preset.id.mode = preset.id.variationIndex != 0 ? 1 : 0;
}

std::string JoinPresetPath(const std::string& left, const std::string& right)
{
    if (right.empty())
        return left;
    if (left.empty() || left.back() == '/' || right.front() == '/')
        return left + right;
    return left + "/" + right;
}

std::string GetPresetFilePath(const PresetDataId& id, const std::string& root, bool factory)
{
    const std::string origin(factory ? FactoryFolderName : UserFolderName);
    return JoinPresetPath(JoinPresetPath(JoinPresetPath(root, origin), id.pack), id.name);
}

bool HasSafePresetPath(const PresetDataId& id)
{
    return IsSafePathComponent(id.name) && IsSafePathComponent(id.pack);
}

std::string PresetNameLengthError(const PresetDataId& id, const std::string& path)
{
    // A file already there fits the file system: it is saved over in place.
    struct stat status
    {
    };
    if (!path.empty() && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return {};
    for (const auto& [kind, name] : {std::pair<const char*, const std::string*>{"preset", &id.name},
                                     std::pair<const char*, const std::string*>{"bank", &id.pack}})
    {
        if (name->size() > kMaxPresetNameBytes)
            return std::string("the ") + kind + " name is too long (" + std::to_string(name->size()) +
                   " bytes): a " + kind + " name has at most " + std::to_string(kMaxPresetNameBytes) +
                   " bytes";
    }
    return {};
}

std::string PresetFolderError(const std::filesystem::path& folder)
{
    // The nearest element of the path that is there, a link as itself: a
    // link to nothing or in a loop is named, not taken for a missing folder.
    std::filesystem::path existing = folder;
    std::string why;
    // Whether the folder is there, and the fault is in what it is.
    bool inPlace = false;
    while (why.empty())
    {
        struct stat status
        {
        };
        if (::lstat(existing.c_str(), &status) != 0)
        {
            if ((errno == ENOENT || errno == ENOTDIR) && existing.has_relative_path())
            {
                existing = existing.parent_path();
                continue;
            }
            why = std::generic_category().message(errno);
            break;
        }
        if (S_ISLNK(status.st_mode) && ::stat(existing.c_str(), &status) != 0)
        {
            const int failure = errno;
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(existing, error);
            if (failure == ENOENT)
                why = existing.string() + " is a link to nothing (" + target.string() + ")";
            else if (failure == ELOOP)
                why = existing.string() + " is a link in a loop of links";
            else
                why = existing.string() + ": " + std::generic_category().message(failure);
            break;
        }
        if (!S_ISDIR(status.st_mode))
            why = existing.string() + " is not a folder";
        else if (::access(existing.c_str(), W_OK | X_OK) != 0)
            why = std::generic_category().message(errno);
        inPlace = existing == folder;
        break;
    }
    if (why.empty())
        return {};
    return "the folder " + folder.string() + (inPlace ? " cannot be written (" : " cannot be made (") + why +
           ")";
}

bool ClearPresetUndoFolder(const std::string& presetsRoot)
{
    const std::filesystem::path folder = JoinPresetPath(presetsRoot, std::string(TempFolderName));
    return std::filesystem::remove_all(folder) > 0;
}

bool PresetData::SaveToFile(const PresetData& preset, const std::string& root, std::string* why)
{
    const auto refuse = [why](const std::string& reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (preset.id.name.empty() || preset.id.pack.empty())
    {
        BRENVIK_LOG("preset", kLogError, "can not save a preset that has no pack nor preset name : ",
                    PresetDataId::ToString(preset.id));
        return refuse(PathComponentError(preset.id.name.empty() ? "preset" : "bank",
                                         preset.id.name.empty() ? preset.id.name : preset.id.pack));
    }
    // Names come from users and imports: "a/../../x" must not leave the bank.
    if (!HasSafePresetPath(preset.id))
    {
        BRENVIK_LOG("preset", kLogError, "can not save a preset whose name or bank is not a file name : ",
                    PresetDataId::ToString(preset.id));
        const std::string name = PathComponentError("preset", preset.id.name);
        return refuse(name.empty() ? PathComponentError("bank", preset.id.pack) : name);
    }
    const std::string path = GetPresetFilePath(preset.id, root, preset.id.isFactory);
    if (const std::string tooLong = PresetNameLengthError(preset.id, path); !tooLong.empty())
    {
        BRENVIK_LOG("preset", kLogError, "can not save a preset: ", tooLong, ": ",
                    PresetDataId::ToString(preset.id));
        return refuse(tooLong);
    }
    return WritePresetFile(path, preset, why);
}

bool PresetData::WritePresetFile(const std::string& path, const PresetData& preset, std::string* why)
{
    const auto refuse = [why](const std::string& reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (path.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Couldn't write preset file, empty path");
        return refuse("no file to write");
    }
    const std::filesystem::path file(path);
    // A path too long to look at is refused by the write, with the reason.
    std::error_code statusError;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, statusError)))
        BRENVIK_LOG("preset", kLogInfo, "Writing preset to a file that already exists.\"", path, "\"");
    // The folders this save makes, deepest first: a save that fails takes
    // back those it left empty, so no empty bank shows for it.
    std::vector<std::filesystem::path> madeFolders;
    if (file.has_parent_path())
    {
        std::error_code missingError;
        for (std::filesystem::path folder = file.parent_path();
             !folder.empty() && folder != folder.root_path() &&
             !std::filesystem::exists(std::filesystem::symlink_status(folder, missingError));
             folder = folder.parent_path())
            madeFolders.push_back(folder);
    }
    const auto refuseMade = [&refuse, &madeFolders](const std::string& reason)
    {
        for (const std::filesystem::path& folder : madeFolders)
        {
            // Only an empty folder goes: another save may have filled it.
            std::error_code removeError;
            if (std::filesystem::is_empty(folder, removeError) && !removeError)
                std::filesystem::remove(folder, removeError);
        }
        return refuse(reason);
    };
    if (file.has_parent_path())
    {
        std::error_code folderError;
        bool made = std::filesystem::is_directory(file.parent_path(), folderError) ||
                    std::filesystem::create_directories(file.parent_path(), folderError) || !folderError;
        // Another instance deleting the bank may take a folder away while it
        // is made: made once more, as a link to nothing fails again.
        if (!made && folderError == std::errc::no_such_file_or_directory)
            made = std::filesystem::create_directories(file.parent_path(), folderError) || !folderError;
        if (!made)
        {
            const std::string folder = PresetFolderError(file.parent_path());
            BRENVIK_LOG("preset", kLogError, "Couldn't write preset file \"", path, "\": ", folder);
            return refuseMade(folder.empty() ? folderError.message() : folder);
        }
    }

    std::string bytes;
    // Writing refreshes the id's metadata and writes values that are not
    // finite as 0: a copy keeps the caller's record as it was, and is what
    // the file must give back.
    PresetData written = preset;
    try
    {
        std::ostringstream stream;
        WritePresetDataToStream(stream, written);
        bytes = stream.str();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Failed to write data to \"", path,
                    "\" with error : ", error.what());
        return refuseMade(std::string("its values could not be written: ") + error.what());
    }

    // The bytes are proved before they replace anything on disk.
    try
    {
        std::istringstream stream(bytes);
        PresetData readBack;
        LoadPresetDataFromStream(readBack, stream);
        if (!(readBack == written))
        {
            BRENVIK_LOG("preset", kLogError, "error while writing preset ",
                        PresetDataId::ToString(preset.id));
            return refuseMade("the written values did not read back the same");
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Failed to check for errors in file \"", path,
                    "\" with error : ", error.what());
        return refuseMade(std::string("the written values did not read back: ") + error.what());
    }

    std::string failure;
    // Another instance deleting the bank meanwhile takes its emptied folder
    // away: the save makes the bank again.
    if (!WriteFileAtomicallyMakingFolder(
            path, [&bytes](const FileContentSink& sink) { return sink(bytes); }, &failure))
    {
        BRENVIK_LOG("preset", kLogError,
                    "could not reopen preset for save for error checking permissions: ", path, ": ", failure);
        return refuseMade("the file " + path + " could not be written: " + failure);
    }
    BRENVIK_LOG("preset", kLogNotice, "save preset to file : ", path);
    return true;
}

std::string PresetData::PresetFileSizeError(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size <= kMaxPresetFileBytes)
        return {};
    return "\"" + std::filesystem::path(path).filename().string() + "\" is too large to be a preset (" +
           std::to_string(size) + " bytes; a preset file is at most " + std::to_string(kMaxPresetFileBytes) +
           " bytes)";
}

bool PresetData::ReadPresetFile(const std::string& path, PresetData& preset, uint32_t flags, std::string* why)
{
    const auto refuse = [why](const std::string& reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (const std::string tooLarge = PresetFileSizeError(path); !tooLarge.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Preset file refused: ", tooLarge, ": ", path);
        return refuse(tooLarge);
    }
    // Only a regular file, opened without waiting on a FIFO in its place.
    RegularFileStream stream(path);
    if (!stream.is_open())
    {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            BRENVIK_LOG("preset", kLogError, "Could not read preset \"", path, "\": ", stream.Why());
        else
            BRENVIK_LOG("preset", kLogError, "Could not read preset. File not found: \"", path, "\"");
        return refuse("the file " + path + " cannot be read: " + stream.Why());
    }
    try
    {
        // Read aside: a file that fails half-way leaves the caller's preset
        // (the sound playing) as it was.
        PresetData read;
        LoadPresetDataFromStream(read, stream);
        stream.close();
        if ((flags & kReadCheckFileSystem) != 0)
            CheckPresetDataAgainstFileSystem(path, read.id);
        if (read.id.isFactory)
            ReadFactoryModifiedFile(path, read.id);
        ResolvePresetVariation(read);
        if (IsMultiSlotInstrument(read.id.instrumentId) &&
            !IsPartKnown(read.id.instrumentPart1, read.id.instrumentVersionPart1) &&
            !IsPartKnown(read.id.instrumentPart2, read.id.instrumentVersionPart2))
            FillPartInstruments(read);
        if ((flags & kReadApplyCompatibility) != 0)
            read.ApplyCompatibilityUpdates();
        preset = std::move(read);
    }
    catch (const std::exception& readError)
    {
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not read data \"\"", path,
                    "\"\" with error : ", readError.what());
        return refuse("the file " + path + " does not read as a preset: " + readError.what());
    }
    catch (...)
    {
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not read data \"\"", path, "\"\"");
        return refuse("the file " + path + " does not read as a preset");
    }
    BRENVIK_LOG("preset", kLogInfo, "+ preset ", preset.id.name, " in bank ", preset.id.pack, " from file \"",
                path, "\"");
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
