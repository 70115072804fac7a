#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/UserPresets/PlaylistLegacyImporter.h"

namespace Brenvik::JuceBrenvikLib
{

// The editor's one playlist model, owned by the preset browser controller:
// loads the current element's preset, pastes copied elements, steps through
// songs and presets, and writes imported legacy concerts.
class PlaylistController : public IPlaylistController
{
public:
    // Throws std::runtime_error without a browser controller.
    PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                       bool copyPresetsIntoPlaylist);

    void SetPlaylist(std::string_view name) override;
    void ReloadPlaylists() override;
    void UpdateHardwareDisplay() override;
    bool PasteCopiedElements(int32_t position, const std::string& playlistName) override;
    bool SetCurrentElement(int32_t index, bool withoutLoading) override;
    // A ZIP archive of the playlist's folder below topFolder; true when the
    // archive file exists afterwards.
    bool Export(const std::string& playlistName, const std::string& archivePath,
                const std::string& topFolder) override;
    // Installs the playlist of an archive under a name no playlist uses
    // yet and registers it; the list is read again on success.
    bool Import(const std::string& archivePath);
    // Whether the file is a playlist archive: by its extension, or, renamed
    // without it, by its content (a top folder holding its own JSON file of
    // the same name, or a legacy folder named with the extension).
    bool IsPlaylistArchive(const std::string& path) const;
    // One new playlist from an unpacked legacy concert folder: a song per
    // legacy playlist, a copy per readable preset.
    bool ImportLegacy(const std::string& name, const std::string& legacyRoot);
    // Registers the instrument folder's new files and the playlist's rows.
    bool ProcessPresetsFromImport(const std::string& playlistName);
    void SelectSongAt(int32_t song, int32_t position, bool withoutLoading) override
    {
        SelectSongPreset(song, position, withoutLoading);
    }

    // The preset browser's commands. Empty when every preset went in, else
    // why not, in the user's words.
    virtual std::string AddPresetsToLastSong(const std::vector<std::string>& presetFiles,
                                             const std::string& playlistName);
    virtual void AddPresetToSong(const std::string& presetFile, const std::string& playlistName,
                                 const std::string& songName);
    virtual void AddPresetsToSong(const std::vector<std::pair<std::string, int32_t>>& presets,
                                  const std::string& playlistName, const std::string& songName);
    virtual void RemovePresetsFromPlaylist(const std::string& playlistName,
                                           const std::vector<PlaylistPresetRecord>& presets);

    // ---- Navigation ----
    bool SelectSongPreset(int32_t songIndex, int32_t presetPosition, bool withoutLoading);
    bool SelectPresetFromSongCursor(int32_t presetNumber);
    void SelectNextSong(bool toFirstPreset);
    void SelectPreviousSong(bool toFirstPreset);
    void GoToAdjacentSong(bool forward);
    void SelectFirstPresetWhenNoneCurrent();
    std::string GetCurrentSongName() const;
    std::pair<std::string, std::string> GetCurrentSongAndPresetNames() const;
    std::string GetPresetDisplayName(const PlaylistPresetRecord& preset, bool withNumber) const;
    std::string GetSelectedPresetDisplayName(bool withNumber) const;

    // The song MIDI preset selection counts from; -1 none.
    int32_t GetSongCursor() const { return mSongCursor; }
    void SetSongCursor(int32_t cursor) { mSongCursor = cursor; }

    // ---- File-level services (any thread: files and rows only) ----
    void WriteImportedPlaylists(const ImportedPlaylistMap& playlists);
    void RemovePlaylistsWithoutFolder();
    // Lists, with their songs and presets, the playlists whose files the
    // database does not know (after a rebuild) or whose file went, with the
    // songs and preset copies their folders hold; the scan must have listed
    // their presets' files first.
    void RegisterUnlistedPlaylists();

private:
    bool ImportArchive(const std::string& archivePath);
    // The element index of the header of the song of that index; -1 none.
    int32_t FindSongHeader(int32_t songIndex) const;

    int32_t mSongCursor = -1;
};

} // namespace Brenvik::JuceBrenvikLib
