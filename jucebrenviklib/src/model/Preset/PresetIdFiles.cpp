/*
 * Reads the identity part of a preset file and keeps the favourite flag of factory presets in side
 * files next to the banks, so that the preset file itself need not change. A read passes through a
 * size check, the archive head, an optional alignment with the file's place, the side file and
 * optional type updates, and hands over its result at the end. Reading and writing a side file
 * derive its path through the same function, which consults a process-wide redirect; a change of
 * that redirect between a write and a read makes the two look in different folders.
 */
#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "basictools/KeptStatic.h"
#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The lock guards both paths, since they make sense only as a pair. An empty readOnlyRoot means
// that no redirect is set.
struct SideFilesFolder
{
    std::mutex lock;
    std::filesystem::path readOnlyRoot;
    std::filesystem::path folder;
};

SideFilesFolder& SideFiles()
{
    static KeptStatic<SideFilesFolder> sideFiles([] { return SideFilesFolder{}; });
    return sideFiles.Get();
}

// The folder of the side files of the factory presets below root.
std::filesystem::path SideFilesRoot(const std::filesystem::path& root)
{
    SideFilesFolder& sideFiles = SideFiles();
    const std::lock_guard<std::mutex> lock(sideFiles.lock);
    if (sideFiles.readOnlyRoot.empty())
        return root;
    std::error_code error;
    // Both sides are canonical, so a symbolic link in root does not hide that it lies below
    // readOnlyRoot: with /ro set, /ro/presets gives "presets". The error code keeps a failed
    // lookup from throwing.
    const std::filesystem::path inside =
        std::filesystem::weakly_canonical(root, error).lexically_relative(sideFiles.readOnlyRoot);
    // A leading ".." means that root lies outside the redirected tree, an empty result that the
    // two have no relative form; both keep root.
    if (inside.empty() || *inside.begin() == "..")
        return root;
    return (sideFiles.folder / inside).lexically_normal();
}

// Only a regular file, opened without waiting on a FIFO in its place.
std::unique_ptr<RegularFileStream> OpenForReading(const std::filesystem::path& path)
{
    auto stream = std::make_unique<RegularFileStream>(path.string());
    if (!stream->is_open())
        throw std::runtime_error("input stream error: " + stream->Why());
    return stream;
}

} // namespace

bool PresetData::ReadPresetId(const std::string& path, PresetDataId& id, uint32_t flags)
{
    if (const std::string tooLarge = PresetFileSizeError(path); !tooLarge.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Preset file refused: ", tooLarge, ": ", path);
        return false;
    }
    try
    {
        PresetDataParseHelper head;
        {
            const std::unique_ptr<RegularFileStream> stream = OpenForReading(path);
            ReadArchiveFromStream(*stream, head);
        }
        // The later steps work on this local copy, so an exception in one of them leaves the
        // caller's id as it was.
        PresetDataId read = std::move(head.id);
        if ((flags & kReadCheckFileSystem) != 0)
            CheckPresetDataAgainstFileSystem(path, read);
        if (read.isFactory)
            ReadFactoryModifiedFile(path, read);
        if ((flags & kReadApplyCompatibility) != 0)
            read.ApplyTypeUpdates();
        id = std::move(read);
        return true;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not read data \"", path,
                    "\" with error : ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not read data \"", path, "\"");
    }
    return false;
}

// A file User/Bright/Lead gets the name "Lead" and the pack "Bright". A nonzero playlistPreset
// keeps the stored pack, as the parent folder is then not taken for the pack.
void PresetData::CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id)
{
    // The identity follows the file's place in memory only: a read never
    // writes the file (a name that is no UTF-8 would make it unreadable, a
    // preset of a newer version would lose what this one cannot read).
    const std::filesystem::path file(path);
    id.name = file.filename().string();
    if (id.playlistPreset == 0)
        id.pack = file.parent_path().filename().string();
}

void PresetData::SetFactorySideFilesFolder(const std::string& readOnlyRoot, const std::string& folder)
{
    SideFilesFolder& sideFiles = SideFiles();
    const std::lock_guard<std::mutex> lock(sideFiles.lock);
    std::error_code error;
    sideFiles.readOnlyRoot = readOnlyRoot.empty() ? std::filesystem::path()
                                                  : std::filesystem::weakly_canonical(readOnlyRoot, error);
    sideFiles.folder = std::filesystem::path(folder).lexically_normal();
}

// Expects root/folder3/folder2/bank/file and moves the part below root under FactoryEdit. The
// redirect applies to the root alone, so the layout below it is the same with and without one.
std::filesystem::path PresetData::GetFactoryModifiedFilePath(const std::filesystem::path& presetPath)
{
    const std::filesystem::path folder1 = presetPath.parent_path();
    const std::filesystem::path folder2 = folder1.parent_path();
    const std::filesystem::path folder3 = folder2.parent_path();
    const std::filesystem::path root = SideFilesRoot(folder3.parent_path());
    const std::string bank = folder1.filename().string();
    // Both factory banks share one folder of side files.
    const std::string sideBank = bank == VintageFactoryBankName ? std::string(FactoryBankName) : bank;
    std::filesystem::path side = root / "FactoryEdit";
    for (const std::filesystem::path& element : {folder3.filename(), folder2.filename()})
    {
        // A path with fewer folders has empty names here, and appending an empty element would add
        // a bare separator.
        if (!element.empty())
            side /= element;
    }
    if (!sideBank.empty())
        side /= sideBank;
    // The suffix is appended to the whole file name, so an extension already there stays: "a.b"
    // becomes "a.b.info".
    return side / (presetPath.filename().string() + ".info");
}

void PresetData::ReadFactoryModifiedFile(const std::string& path, PresetDataId& id)
{
    // Without a side file the flag read from the preset file stands.
    RegularFileStream stream(GetFactoryModifiedFilePath(path).string());
    if (!stream.is_open())
        return;
    PresetDataFactoryModified record;
    ReadArchiveFromStream(stream, record);
    id.isFavorite = record.isFavorite;
}

bool PresetData::WriteFactoryModifiedFile(const std::string& path, const PresetDataId& id)
{
    const std::filesystem::path side = GetFactoryModifiedFilePath(path);
    if (side.has_parent_path())
        std::filesystem::create_directories(side.parent_path());
    PresetDataFactoryModified record;
    record.isFavorite = id.isFavorite;
    // The record is serialized in memory first, so a failure there does not touch an existing side
    // file.
    std::ostringstream bytes;
    WriteArchiveToStream(bytes, record);
    // A failed write is thrown with its reason, not returned as false; callers have to catch.
    if (std::string why; !WriteFileAtomically(side.string(), bytes.str(), &why))
        throw std::runtime_error("the file " + side.string() + " could not be written: " + why);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
