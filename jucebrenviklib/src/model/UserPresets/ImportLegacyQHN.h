#pragma once

#include <string>
#include <vector>

#include "jucebrenviklib/src/model/UserPresets/PlaylistLegacyImporter.h"

namespace Brenvik::JuceBrenvikLib
{

// What the browser uses of the importer of the preset player's legacy
// playlists and projects: folders under the presets root, and the line that
// tells an archive could not be unpacked.
class ImportLegacyQHN
{
public:
    explicit ImportLegacyQHN(std::string presetsRoot) : mPresetsRoot(std::move(presetsRoot)) {}

    // Whether root + "/" + name exists, whatever it is; false when missing
    // or when its status cannot be read.
    bool PresetFolderExists(const std::string& name) const;
    // Logs (category "init", error) that archive could not be unzipped, with
    // the caller's source position; formats nothing when the level is off.
    static void LogUnzipFailure(const char* file, int line, const char* function, const std::string& archive,
                                const std::string& error);

    // One copy a legacy import makes.
    struct PresetCopyJob
    {
        std::string source;
        std::string destinationFolder;
        std::string destinationFile;
    };

    // The playlists of folder's "plugin.concert.xml"; false (logged) when
    // it is missing, unreadable or lists no playlist.
    static bool ParseFromFile(const std::string& playlistFolder, std::vector<LegacyPlaylist>& playlists);
    // Appends " (n)" until no instrument's playlists folder under the root
    // holds the name.
    void MakePlaylistNameUnique(std::string& name) const;
    // Points every readable preset at its copy in the new playlist; false
    // when nothing is to be copied.
    bool UpdatePathPresetToMove(std::vector<LegacyPlaylist>& playlists, const std::string& newName,
                                const std::string& playlistFolder, std::vector<PresetCopyJob>& jobs) const;
    // Stops at the first failure; what was copied stays.
    static bool CopyPlaylists(const std::vector<PresetCopyJob>& jobs);
    // True when the folder is gone afterwards.
    static bool ClearPath(const std::string& folder);

    // The preset player's projects in resources/"projects", migrated once
    // when its marker is there: each project becomes an entry of playlists,
    // its copies made under the presets root; then the folder is backed up
    // into resources/"ProjectsBackup.zip" and removed. False when the
    // backup or the removal failed: the next start tries again.
    bool ImportLegacyProjects(const std::string& resourcesFolder, ImportedPlaylistMap& playlists) const;
    static std::vector<std::string> GetAvailableProjectsQHN(const std::string& projectsFolder);
    // Unpacks the archive into unpackFolder and gives its legacy folder the
    // name project + ".bplst".
    static bool UnzipAndRenameProject(const std::string& project, const std::string& archive,
                                      const std::string& unpackFolder);
    static void BackupFolder(const std::string& folder, const std::string& archive);

private:
    std::string mPresetsRoot;
};

} // namespace Brenvik::JuceBrenvikLib
