#include <juce_core/juce_core.h>

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Json/BoundedJson.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"
#include "jucebrenviklib/src/model/Utils/ArchiveUnpacking.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

// Playlists travel as ZIP archives of their folder.
namespace Brenvik::JuceBrenvikLib
{
namespace fs = std::filesystem;

namespace
{
// Removes a folder the import made; logged when it cannot.
void ClearPath(const fs::path& folder)
{
    std::error_code error;
    fs::remove_all(folder, error);
    if (error)
        BRENVIK_LOG("playlists", kLogError, "Cannot remove ", folder.string(), ": ", error.message());
}

// Whether some instrument's playlists folder holds a playlist of that name.
bool PlaylistFolderTaken(const fs::path& root, const std::string& name)
{
    std::error_code error;
    for (const fs::directory_entry& instrument : fs::directory_iterator(root, error))
    {
        if (fs::exists(instrument.path() / "Playlists" / name, error))
            return true;
    }
    return false;
}

using PresetUuids = std::map<std::string, std::map<std::string, std::string>>;

// A file opened only once the archive's writer reads it, so that a playlist
// of many presets never holds them all open at once.
class LateFileStream final : public juce::InputStream
{
public:
    explicit LateFileStream(juce::File file) : mFile(std::move(file)) {}

    juce::int64 getTotalLength() override { return mFile.getSize(); }
    // One that cannot be opened is not exhausted: its read fails the
    // archive.
    bool isExhausted() override { return Open() != nullptr && mStream->isExhausted(); }
    int read(void* destination, int bytes) override
    {
        return Open() != nullptr ? mStream->read(destination, bytes) : -1;
    }
    juce::int64 getPosition() override { return mStream != nullptr ? mStream->getPosition() : 0; }
    bool setPosition(juce::int64 position) override
    {
        return Open() != nullptr && mStream->setPosition(position);
    }

private:
    juce::FileInputStream* Open()
    {
        if (mStream == nullptr && !mFailed)
        {
            mStream = mFile.createInputStream();
            mFailed = mStream == nullptr;
        }
        return mStream.get();
    }

    juce::File mFile;
    std::unique_ptr<juce::FileInputStream> mStream;
    bool mFailed = false;
};

// Unpacks the archive into its own folder; `top` is the archive's first
// folder, where an archive renamed by hand keeps its playlist.
bool UnpackImport(const std::string& archivePath, const fs::path& unpack, std::string& top)
{
    try
    {
        if (!fs::is_regular_file(archivePath))
            throw std::runtime_error("no such file");
        fs::create_directories(unpack);
        std::string unpackError;
        // An archive without members unpacks to nothing: its playlist is
        // then missing, not the archive damaged.
        UnpackBounds bounds;
        bounds.acceptsEmpty = true;
        if (!UnpackArchive(archivePath, unpack.string(), unpackError, bounds))
            throw std::runtime_error(unpackError);
        // Listed once the unpacking has checked the archive's end record.
        juce::ZipFile zip{juce::File(archivePath)};
        std::string first;
        for (int k = 0; k < zip.getNumEntries(); ++k)
        {
            const std::string name = zip.getEntry(k)->filename.toStdString();
            if (first.empty() || name < first)
                first = name;
        }
        top = first.substr(0, first.find_first_of("/\\"));
    }
    catch (const std::exception& failure)
    {
        BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistController::Import] Couldn't unzip : ", archivePath,
                       " to ", unpack.string(), " : ", failure.what());
        ClearPath(unpack);
        return false;
    }
    return true;
}

// A renamed copy gives every preset of every song a new identity, so it
// never shares one with the playlist it was copied from.
PresetUuids NewPresetUuids(const fs::path& unpacked)
{
    PresetUuids ids;
    for (const fs::directory_entry& song : fs::directory_iterator(unpacked))
    {
        if (!song.is_directory())
            continue;
        for (const fs::directory_entry& preset : fs::directory_iterator(song.path()))
        {
            if (preset.is_directory())
                ids[song.path().filename().string()][preset.path().filename().string()] =
                    PlaylistFile::MakeUuid();
        }
    }
    return ids;
}

// Moves the unpacked playlist under its new name, its JSON file with it;
// nothing of the import is left behind when either move fails.
bool MovePlaylistFolder(const fs::path& unpack, const fs::path& unpacked, const fs::path& folder,
                        const std::string& stem, const std::string& newName)
{
    std::error_code error;
    fs::rename(unpacked, folder, error);
    if (error || !fs::is_directory(folder))
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController::Import] Failed to rename  : ", unpacked.string(), " to ",
                       folder.string(), error ? " : " + error.message() : std::string());
        ClearPath(unpack);
        return false;
    }
    ClearPath(unpack);
    const fs::path json = folder / (newName + ".json");
    fs::rename(folder / (stem + ".json"), json, error);
    if (error || !fs::is_regular_file(json))
    {
        BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistController::Import] Failed to rename  : ",
                       (folder / (stem + ".json")).string(), " to ", json.string(),
                       error ? " : " + error.message() : std::string());
        ClearPath(folder);
        return false;
    }
    return true;
}

// Whether the JSON file reads as a playlist of this instrument.
bool IsPlaylistOf(const fs::path& json, const std::string& productName)
{
    try
    {
        std::string text;
        JsonFileIo::ReadText(json.string(), text);
        const nlohmann::json document = ParseBoundedJson(text);
        if (!document.is_object() || !document.contains("instrument"))
        {
            BRENVIK_LOG_AT("playlists", kLogError,
                           "[PlaylistController::Import] Invalid Json file : ", QuotedForLog(json.string()));
            return false;
        }
        const nlohmann::json& instrument = document["instrument"];
        if (instrument != nlohmann::json(productName))
        {
            BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistController::Import] Wrong instrument : ",
                           instrument.is_string() ? instrument.get<std::string>() : instrument.dump(), " | ",
                           productName);
            return false;
        }
        // The same strict reading every playlist file gets.
        JsonData::ParseJsonData<JsonData::Playlist>(text);
    }
    catch (const std::exception& failure)
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController::Import] Failed to load : ", json.string(), " : ",
                       failure.what());
        return false;
    }
    return true;
}
} // namespace

bool PlaylistController::Export(const std::string& playlistName, const std::string& archivePath,
                                const std::string& topFolder)
{
    try
    {
        if (!IsSafePathComponent(topFolder))
            throw std::invalid_argument("not a folder name: " + topFolder);
        const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
        const juce::File folder(fs::path(file->GetPath()).parent_path().string());
        // Every entry bears one date, whatever its file's: the archive of a
        // playlist is the same bytes whenever it is made. The format's first
        // day stands for the epoch, which it cannot hold.
        const juce::Time fixed(1980, 0, 1, 0, 0, 0, 0, /*useLocalTime=*/true);
        juce::ZipFile::Builder builder;
        const juce::String top = juce::String(topFolder) + "/";
        // Folders are entries too, so that an empty song travels.
        builder.addEntry(new juce::MemoryInputStream(nullptr, 0, false), 0, top, fixed);
        for (const juce::File& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, true))
        {
            // Links would carry files from outside the playlist.
            if (entry.isSymbolicLink())
                continue;
            const juce::String name = top + entry.getRelativePathFrom(folder);
            if (entry.isDirectory())
                builder.addEntry(new juce::MemoryInputStream(nullptr, 0, false), 0, name + "/", fixed);
            else
                builder.addEntry(new LateFileStream(entry), 9, name, fixed);
        }
        const juce::File target(archivePath);
        // Into a folder that is not there nothing is written; the check
        // below tells.
        if (target.getParentDirectory().isDirectory())
        {
            // The archive replaces an older one only once it is complete.
            juce::TemporaryFile temporary(target);
            {
                juce::FileOutputStream out(temporary.getFile());
                if (out.failedToOpen() || !builder.writeToStream(out, nullptr))
                    throw std::runtime_error("cannot write the archive");
            }
            if (!temporary.overwriteTargetFileWithTemporary())
                throw std::runtime_error("cannot replace the archive");
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistFile::Export] Couldn't zip : ", archivePath, " : ",
                       error.what());
        return false;
    }
    std::error_code error;
    if (fs::exists(fs::symlink_status(archivePath, error)))
        return true;
    BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistFile::Export] Couldn't zip : ", archivePath);
    return false;
}

bool PlaylistController::IsPlaylistArchive(const std::string& path) const
{
    const juce::String extension(GetPlaylistFileExtension());
    if (juce::String(path).endsWithIgnoreCase(extension))
        return true;
    const juce::File file(path);
    if (!file.existsAsFile())
        return false;
    juce::ZipFile zip(file);
    for (int k = 0; k < zip.getNumEntries(); ++k)
    {
        const juce::String name = zip.getEntry(k)->filename;
        const juce::String top = name.upToFirstOccurrenceOf("/", false, false);
        if (top.isEmpty() || top == name)
            continue;
        if (top.endsWithIgnoreCase(extension) || name == top + "/" + top + ".json")
            return true;
    }
    return false;
}

bool PlaylistController::Import(const std::string& archivePath)
{
    // Without modal loops the editor cannot be served while it waits, so
    // the import runs on the caller's thread.
    const bool imported = ImportArchive(archivePath);
    if (imported)
        ReloadPlaylists();
    return imported;
}

bool PlaylistController::ImportArchive(const std::string& archivePath)
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        return false;
    const fs::path root = TagFile::GetRootFolder(*model);
    const fs::path playlists = root / mProductName / "Playlists";
    std::error_code error;
    fs::create_directories(playlists, error);
    // Each import has a folder of its own.
    const fs::path unpack = root / "tmp" / PlaylistFile::MakeUuid();
    std::string stem = JsonFileIo::BaseName(archivePath);
    std::string top;
    if (!UnpackImport(archivePath, unpack, top))
        return false;

    const std::string extension = GetPlaylistFileExtension();
    fs::path unpacked = unpack / stem;
    if (!IsSafePathComponent(stem) || !fs::is_directory(unpacked))
    {
        if (IsSafePathComponent(stem) && fs::is_directory(unpack / (stem + extension)))
        {
            const bool imported = ImportLegacy(stem, (unpack / (stem + extension)).string());
            ClearPath(unpack);
            return imported;
        }
        // An empty top names the unpack folder itself.
        unpacked = top.empty() ? unpack : unpack / top;
        if (!fs::is_directory(unpacked))
        {
            BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistController::Import] Couldn't unzip to : ",
                           QuotedForLog(unpacked.string()));
            ClearPath(unpack);
            return false;
        }
        BRENVIK_LOG_AT("playlists", kLogWarning,
                       "[PlaylistController::Import] Playlist filename has been changed from ", top, " to ",
                       stem);
        stem = top;
        if (fs::path(top).extension() == extension)
        {
            const bool imported = ImportLegacy(fs::path(top).stem().string(), unpacked.string());
            ClearPath(unpack);
            return imported;
        }
    }
    if (!fs::is_regular_file(unpacked / (stem + ".json")))
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController::Import] The playlist doesn't contain any JSON file : ",
                       QuotedForLog((unpacked / (stem + ".json")).string()));
        ClearPath(unpack);
        return false;
    }

    std::string newName = stem;
    for (int32_t n = 1; PlaylistFolderTaken(root, newName) || PlaylistExists(newName); ++n)
        newName = stem + " (" + std::to_string(n) + ")";
    const bool renamed = newName != stem;
    const PresetUuids ids = renamed ? NewPresetUuids(unpacked) : PresetUuids{};
    const fs::path folder = playlists / newName;
    if (!MovePlaylistFolder(unpack, unpacked, folder, stem, newName))
        return false;
    if (!IsPlaylistOf(folder / (newName + ".json"), mProductName))
    {
        ClearPath(folder);
        return false;
    }

    try
    {
        if (renamed)
        {
            const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(newName);
            for (const auto& [song, uuids] : ids)
            {
                for (const auto& [oldUuid, newUuid] : uuids)
                {
                    if (!file->UpdateUUID(song, oldUuid, newUuid))
                    {
                        model->DeletePlaylist(file->GetPlaylistKey());
                        ClearPath(folder);
                        return false;
                    }
                }
            }
            file->Save(0);
        }
        EmptyHook(newName);
        if (!ProcessPresetsFromImport(newName))
        {
            ClearPath(folder);
            return false;
        }
    }
    catch (const std::exception& failure)
    {
        BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistController::Import] ", failure.what());
        ClearPath(folder);
        return false;
    }
    return true;
}

bool PlaylistController::ImportLegacy(const std::string& name, const std::string& legacyRoot)
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        return false;
    const std::string playlistFolder = legacyRoot + "/" + std::string(LegacyImportNames::kPlaylistFolder);
    const std::string concert = playlistFolder + "/" + std::string(LegacyImportNames::kPlaylistFile);
    std::vector<LegacyPlaylist> playlists;
    if (!IsSafePathComponent(name) || !ImportLegacyQHN::ParseFromFile(playlistFolder, playlists))
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController::ImportLegacy] Couldn't parse : ", concert);
        ImportLegacyQHN::ClearPath(legacyRoot);
        return false;
    }
    const ImportLegacyQHN importer(TagFile::GetRootFolder(*model));
    std::string newName = name;
    importer.MakePlaylistNameUnique(newName);
    std::vector<ImportLegacyQHN::PresetCopyJob> jobs;
    if (!importer.UpdatePathPresetToMove(playlists, newName, playlistFolder, jobs))
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController::ImportLegacy] Couldn't UpdatePathPresetToMove : ", concert);
        ImportLegacyQHN::ClearPath(legacyRoot);
        return false;
    }
    if (!ImportLegacyQHN::CopyPlaylists(jobs))
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController::ImportLegacy] Couldn't CopyPlaylists : ", concert);
        ImportLegacyQHN::ClearPath(legacyRoot);
        return false;
    }
    // Presets that were not copied keep the concert's relative path, which
    // names nothing of ours.
    std::set<std::string> copied;
    for (const ImportLegacyQHN::PresetCopyJob& job : jobs)
        copied.insert(job.destinationFile);
    for (LegacyPlaylist& playlist : playlists)
        std::erase_if(playlist.presets,
                      [&](const LegacyPreset& preset) { return copied.count(preset.path) == 0; });
    WriteImportedPlaylists({{newName, playlists}});
    if (!ProcessPresetsFromImport(newName))
    {
        ImportLegacyQHN::ClearPath(legacyRoot);
        return false;
    }
    return true;
}

bool PlaylistController::ProcessPresetsFromImport(const std::string& playlistName)
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        return false;
    try
    {
        // The copies are registered one by one: the playlists folder is no
        // bank folder of the preset scan.
        const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
        for (const JsonData::Song& song : file->GetData().songs)
        {
            for (const JsonData::SongPreset& preset : song.presets)
            {
                const std::string path = file->GetFullPath(preset);
                PresetDataId id;
                if (PresetData::ReadPresetId(path, id, 0))
                    mPresetBrowserController->AddPlaylistPresetCopy(id, path);
            }
        }
        // An imported playlist joins the end of the list, whatever place
        // it had where it came from.
        const int32_t last = static_cast<int32_t>(model->GetPlaylistNames(mInstrumentKeyText).size()) - 1;
        file->GetData().idx = last;
        model->SetPlaylistIndex(file->GetPlaylistKey(), last);
        file->Save(1);
    }
    catch (const fs::filesystem_error& error)
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController::Import] Failed to processPresetsFiles : ", error.what());
        return false;
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
