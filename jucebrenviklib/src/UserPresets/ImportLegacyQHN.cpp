/*
 * Reads a legacy playlist folder's XML file into playlists and presets, works out where the preset
 * files go under the presets root, and copies or deletes them on disk. ParseFromFile fills the
 * playlists, UpdatePathPresetToMove points their presets at the new location and builds the copy
 * jobs, and CopyPlaylists carries those jobs out. MakePlaylistNameUnique and ClearPath deal with
 * folders that already exist. The steps log to "init" and report failure as false, and the disk
 * calls here take an error_code instead of throwing.
 */
#include "jucebrenviklib/src/UserPresets/ImportLegacyQHN.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/Preset/PresetData.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "jucebrenviklib/src/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{

bool ImportLegacyQHN::PresetFolderExists(const std::string& name) const
{
    std::error_code error;
    // The status follows symbolic links, so a link whose target is gone counts as missing. An
    // empty name asks about the presets root itself.
    const std::filesystem::file_status status = std::filesystem::status(mPresetsRoot + "/" + name, error);
    return !error && std::filesystem::exists(status);
}

void ImportLegacyQHN::LogUnzipFailure(const char* file, int line, const char* function,
                                      const std::string& archive, const std::string& error)
{
    BRENVIK_LOG("init", kLogError, GetFileNameFromPath(file, "/", 1), ':', line, " [",
                GetFileNameFromPath(function, ":", 1), "] ",
                " [ImportLegacyQHN::UnzipAndRenameProject] Failed to unzip ", archive,
                " ERROR CODE : ", error);
}

namespace
{
namespace fs = std::filesystem;
namespace Names = LegacyImportNames;

// Returns an owned copy, so the parsed playlists stay valid once the XML document and its text are
// gone.
std::string AttributeText(const XmlNode* node, std::string_view name)
{
    return std::string(ValueOf(XMLUtils::FindAttribute(node, name).attribute));
}

// A concert's relative path may name sub-folders but never climb out.
bool IsInsideRelativePath(const std::string& path)
{
    // Normalising first folds inner steps: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused below.
    const fs::path relative = fs::path(path).lexically_normal();
    // An empty path has no parts for the loop to refuse, so it is caught here. The root test also
    // covers Windows forms such as "C:x", which have a root name without being absolute.
    if (path.empty() || relative.is_absolute() || relative.has_root_path())
        return false;
    for (const fs::path& part : relative)
    {
        if (part == "..")
            return false;
    }
    return true;
}
} // namespace

// Writes to playlists only on success; a missing file, an exception or a file without playlists
// leaves the caller's vector as it was.
bool ImportLegacyQHN::ParseFromFile(const std::string& playlistFolder, std::vector<LegacyPlaylist>& playlists)
{
    const std::string path = playlistFolder + "/" + std::string(Names::kPlaylistFile);
    BRENVIK_LOG("init", kLogInfo, " [ImportLegacyQHN::ParseFromFile] Opening playlist XML file : ", path);
    std::error_code error;
    if (!fs::exists(fs::status(path, error)))
    {
        BRENVIK_LOG("init", kLogInfo, " [ImportLegacyQHN::ParseFromFile] File not found : ", path);
        return false;
    }
    std::vector<LegacyPlaylist> read;
    try
    {
        XmlDocument document;
        std::string text;
        XmlNode* root = LoadXmlRoot(path, document, text);
        if (root == nullptr)
        {
            BRENVIK_LOG("init", kLogError,
                        " [ImportLegacyQHN::ParseFromFile] Error on opening playlist XML file : ", path);
            return false;
        }
        int32_t playlistIndex = 0;
        for (XmlNode* node = root->first_node(Names::kPlaylistElement.data(), Names::kPlaylistElement.size());
             node != nullptr;
             node = node->next_sibling(Names::kPlaylistElement.data(), Names::kPlaylistElement.size()))
        {
            LegacyPlaylist playlist;
            // Indices count from 0 in document order, and the preset index starts again in each
            // playlist.
            playlist.index = playlistIndex++;
            XMLUtils::RequireAttribute(XMLUtils::FindAttribute(node, Names::kNameAttribute).attribute,
                                       __FILE__, __LINE__, Names::kNameAttribute);
            playlist.name = AttributeText(node, Names::kNameAttribute);
            playlist.notes = AttributeText(node, Names::kNotesAttribute);
            int32_t presetIndex = 0;
            for (XmlNode* presetNode =
                     node->first_node(Names::kPresetElement.data(), Names::kPresetElement.size());
                 presetNode != nullptr; presetNode = presetNode->next_sibling(Names::kPresetElement.data(),
                                                                              Names::kPresetElement.size()))
            {
                LegacyPreset preset;
                preset.index = presetIndex++;
                XMLUtils::RequireAttribute(
                    XMLUtils::FindAttribute(presetNode, Names::kPathAttribute).attribute, __FILE__, __LINE__,
                    Names::kPathAttribute);
                preset.path = AttributeText(presetNode, Names::kPathAttribute);
                // The id is generated on each parse, not read from the XML. It later names the
                // preset's destination folder, so two presets of the same name in one playlist do
                // not overwrite each other.
                preset.id = GenerateRandomHexString("%%%%-%%%%-%%%%-%%%%");
                // Without a name attribute the last part of the path serves: "Bass/Deep" gives
                // "Deep". With no slash, npos + 1 wraps to 0 and the whole path is taken.
                preset.name = XMLUtils::FindAttribute(presetNode, Names::kNameAttribute)
                                  ? AttributeText(presetNode, Names::kNameAttribute)
                                  : preset.path.substr(preset.path.find_last_of('/') + 1);
                playlist.presets.push_back(std::move(preset));
            }
            read.push_back(std::move(playlist));
        }
    }
    catch (const std::exception& failure)
    {
        BRENVIK_LOG("init", kLogError, "[ImportLegacyQHN::ParseFromFile][XML] Error on parse playlist file ",
                    path, " : ", failure.what());
        return false;
    }
    // Success therefore means at least one playlist, though a playlist may hold no presets.
    if (read.empty())
    {
        BRENVIK_LOG("init", kLogError,
                    "[ImportLegacyQHN::ParseFromFile] Failed to parse playlist file, outInfo is empty", path);
        return false;
    }
    playlists = std::move(read);
    return true;
}

// Repeats full passes over the instrument ids until one pass finds no clash, because a name chosen
// for one instrument may be taken under another already checked. If only "Live" exists somewhere,
// the first pass turns it into "Live (1)" and the second confirms it.
void ImportLegacyQHN::MakePlaylistNameUnique(std::string& name) const
{
    int32_t counter = 0;
    for (bool changed = true; changed;)
    {
        changed = false;
        for (int32_t id = 0; id <= 104; ++id)
        {
            const std::string folder =
                GetInstrumentName(id, true) + "/" + std::string(Names::kPlaylistsFolder) + "/";
            if (!PresetFolderExists(folder + name))
                continue;
            std::string candidate;
            do
                candidate = name + " (" + std::to_string(++counter) + ")";
            while (PresetFolderExists(folder + candidate));
            name = candidate;
            changed = true;
        }
    }
}

// Presets that fail the checks are skipped with a warning and keep their old path; one usable
// preset is enough for true. Run it once per parse: the accepted presets' paths are replaced by
// their destinations, so a second run would build wrong sources from them.
bool ImportLegacyQHN::UpdatePathPresetToMove(std::vector<LegacyPlaylist>& playlists,
                                             const std::string& newName, const std::string& playlistFolder,
                                             std::vector<PresetCopyJob>& jobs) const
{
    jobs.clear();
    for (LegacyPlaylist& playlist : playlists)
    {
        for (LegacyPreset& preset : playlist.presets)
        {
            const std::string source = playlistFolder + "/" + playlist.name + "/" + preset.path;
            // The || chain stops at the first failure, so the file is opened only after the names
            // and the path have passed. The data read serves just to prove that the preset is
            // readable.
            PresetData data;
            // Names from the concert become folder and file names.
            if (!IsSafePathComponent(playlist.name) || !IsSafePathComponent(preset.name) ||
                !IsInsideRelativePath(preset.path) || !PresetData::ReadPresetFile(source, data, 3))
            {
                BRENVIK_LOG("init", kLogWarning, "[ImportLegacyQHN::UpdatePathPresetToMove] Preset ", source,
                            " could not be read");
                continue;
            }
            PresetCopyJob job;
            job.source = source;
            // For newName "Live" and playlist "Set A" this ends in "Live/Set A/" plus the id. The
            // copied file takes the preset's name, which may differ from the source's file name.
            job.destinationFolder = mPresetsRoot + "/Morv V/" + std::string(Names::kPlaylistsFolder) + "/" +
                                    newName + "/" + playlist.name + "/" + preset.id;
            job.destinationFile = job.destinationFolder + "/" + preset.name;
            preset.path = job.destinationFile;
            jobs.push_back(std::move(job));
        }
    }
    if (jobs.empty())
    {
        BRENVIK_LOG("init", kLogWarning,
                    "[ImportLegacyQHN::UpdatePathPresetToMove] No preset to move from playlists ");
        return false;
    }
    return true;
}

// Stops at the first failure and leaves the files copied so far in place.
bool ImportLegacyQHN::CopyPlaylists(const std::vector<PresetCopyJob>& jobs)
{
    for (const PresetCopyJob& job : jobs)
    {
        std::error_code error;
        if (!fs::exists(job.destinationFolder, error))
        {
            fs::create_directories(job.destinationFolder, error);
            if (error)
            {
                BRENVIK_LOG("init", kLogError,
                            "[ImportLegacyQHN::CopyPlaylists] Couldn't create directory : ",
                            job.destinationFolder, " ", error.category().name(), ":", error.value());
                return false;
            }
        }
        // Without overwrite_existing, a destination file left from an earlier copy would make this
        // an error.
        fs::copy_file(job.source, job.destinationFile, fs::copy_options::overwrite_existing, error);
        if (error)
        {
            BRENVIK_LOG("init", kLogError, "[ImportLegacyQHN::CopyPlaylists] Couldn't copy file : \n",
                        job.source, " to \n", job.destinationFile, " ", error.category().name(), ":",
                        error.value());
            return false;
        }
    }
    // Checks the results only after the whole batch has been copied.
    for (const PresetCopyJob& job : jobs)
    {
        std::error_code error;
        if (!fs::exists(job.destinationFile, error))
        {
            BRENVIK_LOG("init", kLogError, "[ImportLegacyQHN::CopyPlaylists] File doesn't exist : \n",
                        job.destinationFile);
            return false;
        }
    }
    return true;
}

bool ImportLegacyQHN::ClearPath(const std::string& folder)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link is still found and removed. A
    // folder that is already absent counts as success.
    if (!fs::exists(fs::symlink_status(folder, error)))
    {
        BRENVIK_LOG("init", kLogNotice,
                    "[ImportLegacyQHN::ClearPath] The directory doesn't exist : ", folder);
        return true;
    }
    fs::remove_all(folder, error);
    if (error)
    {
        BRENVIK_LOG("init", kLogError,
                    "[ImportLegacyQHN::ClearPath] Failed to delete old playlist directory : ", folder, ": ",
                    error.message());
        return false;
    }
    // True is returned only when the folder is really gone, even if remove_all reported no error.
    if (fs::exists(fs::symlink_status(folder, error)))
    {
        BRENVIK_LOG("init", kLogError,
                    "[ImportLegacyQHN::ClearPath] Failed to delete old playlist directory : ", folder);
        return false;
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
