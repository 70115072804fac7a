/*
 * Brings old project archives into the preset folders and returns their playlists through a map.
 * For each archive, ImportLegacyProjects unpacks it, parses its playlist XML, picks a free name,
 * plans the preset copies as jobs, and carries them out. A project that fails is logged and
 * skipped, and the others go on. At the end the whole projects folder is packed into a backup, and
 * it is deleted only when that backup is found on disk. The parsed playlists are changed along the
 * way: a preset's path starts as one relative to the playlist and becomes the path of its copy.
 */
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"

#include <juce_core/juce_core.h>

#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/Utf8Text.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Utils/ArchiveUnpacking.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{

// A path that cannot be examined counts as absent. status follows links, so a link to a missing
// folder is absent too, while a plain file of that name counts as present.
bool ImportLegacyQHN::PresetFolderExists(const std::string& name) const
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(mPresetsRoot + "/" + name, error);
    return !error && std::filesystem::exists(status);
}

// The position comes in as arguments because __FILE__, __LINE__ and __func__ must be expanded at
// the place of the failure; taken here they would name this function.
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

// Names and paths become toolkit strings and files: text that is not UTF-8
// refuses the whole file.
std::string AttributeText(const XmlNode* node, std::string_view name)
{
    std::string text(ValueOf(XMLUtils::FindAttribute(node, name).attribute));
    if (!IsUtf8Text(text))
        throw std::runtime_error("the attribute " + std::string(name) + " of a " +
                                 std::string(node->name(), node->name_size()) + " is not UTF-8");
    return text;
}

// A concert's relative path may name sub-folders but never climb out.
bool IsInsideRelativePath(const std::string& path)
{
    // Normalising first folds inner steps: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused. After that a ".." can only remain at the front of a relative
    // path.
    const fs::path relative = fs::path(path).lexically_normal();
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

// Reads the playlists in document order. False covers a missing file, unreadable XML, a bad
// attribute and a file without any playlist; in each of these cases the caller's vector keeps what
// it held.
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
    // Filled apart from the output, so that an exception halfway through does not hand over part
    // of a concert.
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
        // Indexes start at 0 and follow the order of the elements: playlists count through the
        // file, presets start again at 0 in each playlist.
        int32_t playlistIndex = 0;
        for (XmlNode* node = root->first_node(Names::kPlaylistElement.data(), Names::kPlaylistElement.size());
             node != nullptr;
             node = node->next_sibling(Names::kPlaylistElement.data(), Names::kPlaylistElement.size()))
        {
            LegacyPlaylist playlist;
            playlist.index = playlistIndex++;
            XMLUtils::RequireAttribute(XMLUtils::FindAttribute(node, Names::kNameAttribute).attribute,
                                       __FILE__, __LINE__, Names::kNameAttribute);
            playlist.name = AttributeText(node, Names::kNameAttribute);
            // Notes have no required check in front of them, unlike the name, but they must still
            // be UTF-8: the exception from AttributeText gives up the whole file, not only this
            // playlist.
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
                // The id later becomes the name of the preset's own folder, which keeps two
                // presets of the same name in one playlist from overwriting each other.
                preset.id = GenerateRandomHexString("%%%%-%%%%-%%%%-%%%%");
                // Without a name attribute the last part of the path serves: "Keys/Pad" gives
                // "Pad". With no slash, find_last_of returns npos, and npos + 1 wraps to 0, so the
                // whole path is used.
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
    if (read.empty())
    {
        BRENVIK_LOG("init", kLogError,
                    "[ImportLegacyQHN::ParseFromFile] Failed to parse playlist file, outInfo is empty", path);
        return false;
    }
    playlists = std::move(read);
    return true;
}

// Changes name until no instrument's playlist folder contains it. PresetFolderExists looks at the
// disk, so the result holds only until something else creates that folder.
void ImportLegacyQHN::MakePlaylistNameUnique(std::string& name) const
{
    // The counter runs on through all folders and passes. If one folder holds "Live" and "Live
    // (1)", the name becomes "Live (2)". If a later folder holds "Live (2)", the next candidate is
    // built from the changed name and reads "Live (2) (3)".
    int32_t counter = 0;
    // A new name may be taken in a folder that was already passed, so the search starts over after
    // a change and ends with a full pass that changed nothing.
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

// Plans the copies without touching the disk beyond reading each preset. Planned presets get their
// destination as path; skipped ones keep the old path and stay in playlists, so the caller has to
// sort them out by comparing with jobs. False when nothing could be planned.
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
            // The contents are not used further: reading the preset only proves that it is worth
            // copying. The checks are joined by ||, so the file is opened only after the names and
            // the relative path have passed.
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
            // For the new name "Live", the playlist "Set 1" and the preset "Pad", the file ends up
            // as "Pad" in a folder named by its id, below "Live/Set 1".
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

// Stops at the first failure and returns false. Files copied before that stay where they are;
// nothing is rolled back here.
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
        // This call also clears error on success, so an error left from the exists call above
        // cannot be mistaken for a failed copy.
        fs::copy_file(job.source, job.destinationFile, fs::copy_options::overwrite_existing, error);
        if (error)
        {
            BRENVIK_LOG("init", kLogError, "[ImportLegacyQHN::CopyPlaylists] Couldn't copy file : \n",
                        job.source, " to \n", job.destinationFile, " ", error.category().name(), ":",
                        error.value());
            return false;
        }
    }
    // A second pass over all destinations, so true means that each file was found on disk after
    // the last copy had finished.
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

// A folder that is not there counts as success, so callers can clear a path before first use. The
// link itself is looked at, not its target: a dangling link is found and removed, and a linked
// folder loses only the link.
bool ImportLegacyQHN::ClearPath(const std::string& folder)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error)))
    {
        BRENVIK_LOG("init", kLogNotice,
                    "[ImportLegacyQHN::ClearPath] The directory doesn't exist : ", folder);
        return true;
    }
    try
    {
        fs::remove_all(folder, error);
    }
    catch (...)
    {
        // The error-code form reports file-system failures; only an
        // allocation failure can still throw.
        BRENVIK_LOG("init", kLogError,
                    "[ImportLegacyQHN::ClearPath] Failed to delete old playlist directory (Unknown Error) : ",
                    folder);
        return false;
    }
    if (error)
    {
        BRENVIK_LOG("init", kLogError,
                    "[ImportLegacyQHN::ClearPath] Failed to delete old playlist directory : ", folder, ": ",
                    error.message());
        return false;
    }
    // Looks again after the deletion, so that true is returned only when the entry is no longer
    // found.
    if (fs::exists(fs::symlink_status(folder, error)))
    {
        BRENVIK_LOG("init", kLogError,
                    "[ImportLegacyQHN::ClearPath] Failed to delete old playlist directory : ", folder);
        return false;
    }
    return true;
}

// True also when there was nothing to import. False means that the backup was not found or the
// projects folder could not be deleted; projects that were skipped do not change the result, only
// the log tells of them.
bool ImportLegacyQHN::ImportLegacyProjects(const std::string& resourcesFolder,
                                           ImportedPlaylistMap& playlists) const
{
    const std::string projects = resourcesFolder + "/" + std::string(Names::kProjectsFolder);
    std::error_code error;
    // The info file marks a folder that still has to be imported. A complete run deletes the
    // folder with it, so the next call ends here.
    if (!fs::exists(fs::status(projects + "/" + std::string(Names::kProjectInfoFile), error)))
        return true;
    for (const std::string& project : GetAvailableProjectsQHN(projects))
    {
        if (project == "Demo Playlist")
            continue;
        const std::string archive = projects + "/" + project + std::string(kPlaylistExtension);
        const std::string unpack = projects + "/" + project;
        if (!fs::exists(fs::status(archive, error)))
        {
            BRENVIK_LOG("init", kLogError, "[ImportLegacyQHN] Can't load project ", project,
                        ". File not found: ", archive);
            continue;
        }
        if (!UnzipAndRenameProject(project, archive, unpack))
            continue;
        // UnzipAndRenameProject moves the unpacked entry to exactly this name, project plus
        // extension; both places must build it the same way.
        const std::string playlistFolder = unpack + "/" + project + std::string(kPlaylistExtension) + "/" +
                                           std::string(Names::kPlaylistFolder);
        if (!fs::exists(fs::status(playlistFolder + "/" + std::string(Names::kPlaylistFile), error)))
        {
            BRENVIK_LOG("init", kLogError, "[ImportLegacyQHN] Can't find ", Names::kPlaylistFile,
                        " For project: ", archive);
            continue;
        }
        std::vector<LegacyPlaylist> parsed;
        if (!ParseFromFile(playlistFolder, parsed))
            continue;
        std::string name = project;
        // Done before the jobs are planned, because the final name is part of each destination
        // path and later the key in playlists.
        MakePlaylistNameUnique(name);
        std::vector<PresetCopyJob> jobs;
        // The order matters: the jobs are empty until UpdatePathPresetToMove has filled them, and
        // it returns false when there are none to copy.
        if (!UpdatePathPresetToMove(parsed, name, playlistFolder, jobs) || !CopyPlaylists(jobs))
            continue;
        // The unpacked files are the sources of the copies, so they may go only now. Removing them
        // here also keeps them out of the backup made below.
        ClearPath(unpack);
        // Presets that were not copied name nothing of ours.
        std::set<std::string> copied;
        for (const PresetCopyJob& job : jobs)
            copied.insert(job.destinationFile);
        for (LegacyPlaylist& playlist : parsed)
            std::erase_if(playlist.presets,
                          [&](const LegacyPreset& preset) { return copied.count(preset.path) == 0; });
        playlists[name] = std::move(parsed);
    }
    const std::string backup = resourcesFolder + "/" + std::string(Names::kProjectsBackup);
    // BackupFolder returns nothing, so the archive is looked for on disk. This has to happen
    // before ClearPath, which deletes the original archives, including those of projects that were
    // skipped above.
    BackupFolder(projects, backup);
    if (!fs::exists(fs::status(backup, error)))
    {
        BRENVIK_LOG("init", kLogError, "[ImportLegacyQHN::BackupFolder] Couldn't archive : \n", backup);
        return false;
    }
    return ClearPath(projects);
}

// Gives the archive names without their extension; the caller adds it again to find the file. The
// order is that of the directory listing, which is unspecified.
std::vector<std::string> ImportLegacyQHN::GetAvailableProjectsQHN(const std::string& projectsFolder)
{
    std::vector<std::string> names;
    std::error_code error;
    if (!fs::is_directory(fs::status(projectsFolder, error)))
    {
        BRENVIK_LOG("init", kLogError,
                    " [ImportLegacyQHN::GetAvailableProjectsQHN] Project folder does not exist.",
                    projectsFolder);
        return names;
    }
    // This form of directory_iterator throws on failure. Names collected before the exception are
    // still returned.
    try
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(projectsFolder))
        {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() == kPlaylistExtension)
                names.push_back(file.substr(0, file.size() - kPlaylistExtension.size()));
        }
    }
    catch (const std::exception& failure)
    {
        BRENVIK_LOG("init", kLogError,
                    " [ImportLegacyQHN::GetAvailableProjectsQHN] Failed to find/create project directory: ",
                    failure.what());
    }
    if (names.empty())
        BRENVIK_LOG("init", kLogError, " [ImportLegacyQHN::GetAvailableProjectsQHN] No project detected ",
                    projectsFolder);
    return names;
}

// Leaves the project's contents in unpackFolder under the name the caller expects. True also when
// no entry with a known extension was found: the caller then misses the playlist file and skips
// the project.
bool ImportLegacyQHN::UnzipAndRenameProject(const std::string& project, const std::string& archive,
                                            const std::string& unpackFolder)
{
    // Remains of an earlier, interrupted run would otherwise mix with the new contents and could
    // be picked as the entry below.
    ClearPath(unpackFolder);
    // Checked and bounded as every archive from outside: names, links, sizes.
    std::string unpackError;
    if (!UnpackArchive(archive, unpackFolder, unpackError))
    {
        LogUnzipFailure(__FILE__, __LINE__, __func__, archive, unpackError);
        ClearPath(unpackFolder);
        return false;
    }
    const std::string target = unpackFolder + "/" + project + std::string(kPlaylistExtension);
    // Entries with the playlist extension go to the front and those with the concert extension to
    // the back, so front() is a concert only if there is no playlist entry, whatever order the
    // listing has.
    std::vector<fs::path> found;
    std::error_code listing;
    for (fs::directory_iterator next(unpackFolder, listing), end; !listing && next != end;
         next.increment(listing))
    {
        if (next->path().extension() == kPlaylistExtension)
            found.insert(found.begin(), next->path());
        else if (next->path().extension() == Names::kConcertExtension)
            found.push_back(next->path());
    }
    // A listing that broke off may have missed the better entry, so the project is given up
    // instead of using what was found so far.
    if (listing)
    {
        BRENVIK_LOG("init", kLogError, " [ImportLegacyQHN::UnzipAndRenameProject] Cannot list what ", archive,
                    " unpacked to: ", listing.message());
        ClearPath(unpackFolder);
        return false;
    }
    // The entry's name always differs from the bare project name (it has
    // an extension), so the move is told also when it lands on itself.
    if (found.empty() || found.front().filename() == project)
        return true;
    const fs::path& entry = found.front();
    BRENVIK_LOG("init", kLogNotice, " [ImportLegacyQHN::UnzipAndRenameProject] Renaming ", entry.string(),
                " To \"", target, "\"");
    std::error_code error;
    fs::rename(entry, target, error);
    if (error)
    {
        BRENVIK_LOG("init", kLogNotice,
                    " [ImportLegacyQHN::UnzipAndRenameProject] Cannot rename imported project folder from ",
                    entry.string(), " to ", target, error.message());
        return false;
    }
    return true;
}

// Packs the files below folder, sub-folders included, with paths that start with "projects/": a
// file "a/b" is stored as "projects/a/b". Only files are collected, so empty folders are not kept,
// and symbolic links are left out.
void ImportLegacyQHN::BackupFolder(const std::string& folder, const std::string& archive)
{
    const juce::File root(folder);
    juce::ZipFile::Builder builder;
    for (const juce::File& file : root.findChildFiles(juce::File::findFiles, true))
    {
        if (!file.isSymbolicLink())
            builder.addFile(file, 9, "projects/" + file.getRelativePathFrom(root));
    }
    // The zip is written to a temporary file first, so a failed write does not leave half an
    // archive under the final name; the temporary file is deleted when the object goes out of
    // scope.
    juce::TemporaryFile temporary{juce::File(archive)};
    {
        // The inner block closes the stream before the temporary file replaces the target; data
        // still buffered would otherwise be missing, and some systems refuse to move an open file.
        juce::FileOutputStream out(temporary.getFile());
        if (out.failedToOpen() || !builder.writeToStream(out, nullptr))
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

} // namespace Brenvik::JuceBrenvikLib
