#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Json/JsonFile.h"

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;
struct PresetData;
struct PlaylistElement;
struct PlaylistPresetRecord;

namespace JsonData
{
// One preset copy of a song: its file name, its folder's uuid, its path
// relative to the presets root ("/" first) and its position in the song.
struct SongPreset
{
    std::string name;
    std::string uuid;
    std::string path;
    int32_t idx = 0;
};

struct Song
{
    std::string name;
    int32_t idx = 0;
    std::vector<SongPreset> presets;
};

// A live set is some hundreds of songs; a file of more is refused.
constexpr size_t kMaximumPlaylistSongs = 5000;

// The content of one playlist file.
struct Playlist
{
    static constexpr int32_t kCurrentVersion = 2;
    int32_t version = kCurrentVersion;
    std::string name;
    std::string instrument;
    int32_t idx = 0;
    std::vector<Song> songs;
};

// Names and uuids must be single folder names; throws otherwise.
template <> Playlist ParseJsonData<Playlist>(const std::string& text);
template <> std::string DumpJsonData<Playlist>(const Playlist& playlist);
} // namespace JsonData

// One playlist of an instrument: its file root/instrument/"Playlists"/name/
// name.json, the converted copies of its presets below that folder, and its
// rows of Playlists_V2, Playlist_Songs and Playlist_Presets. Construct,
// change, sync, save, destroy; the caller's thread and database connection.
// File-system failures of the operations propagate as exceptions.
class PlaylistFile : public JsonFile<JsonData::Playlist>
{
public:
    // Loads the file when there is one and registers the playlist and its
    // songs. Throws std::invalid_argument for a name that cannot be one
    // folder name.
    PlaylistFile(const std::string& name, const std::string& instrumentName, PresetBrowserController& browser,
                 PresetBrowserModel& model, bool local, bool keepIndexes);

    // Logs "Saving playlist <name>" before writing.
    bool Save(int sync) override;
    // Why the last Save wrote nothing; empty after one that wrote.
    const std::string& GetSaveFailure() const { return mSaveFailure; }
    // Drops presets whose copy or row is gone, then rewrites the playlist's
    // Playlist_Presets rows; false (rolled back) when they could not be.
    bool SyncDatabase() override;

    // ---- Songs and presets ----
    // Appended whatever idx (negative: the song count); its folder created.
    JsonData::Song& AddSong(const std::string& songName, int32_t idx);
    JsonData::Song* FindSong(const std::string& songName);
    // Falls back to the last song when none has the name.
    void AddPresetToSong(const std::string& presetPath, const std::string& songName, int32_t index);
    // A new song named by namer first when there is none; a song made for a
    // preset that does not go in goes again. False, with why, when nothing
    // was added.
    bool AddPresetToLastSong(const std::string& presetPath, std::string* why = nullptr);
    // index negative: at the end. Nothing is added, and nothing of the copy
    // stays, when the preset cannot be converted; false then, with the
    // reason in why.
    bool AddPresetToSongAt(const std::string& presetPath, JsonData::Song& song, int32_t index,
                           std::string* why = nullptr);
    // Copies already placed below the playlist folder: (uuid, full path).
    void AddPresetsToSong(const std::string& songName,
                          const std::vector<std::pair<std::string, std::string>>& entries);
    // Reads source as a playlist preset of this instrument into preset and
    // writes it to destination; false (logged, and the reason in why) when
    // either fails.
    static bool ConvertPresetToPlaylistPreset(PresetData& preset, const std::string& source,
                                              const std::string& destination, std::string* why = nullptr);
    // A copy under newName with copies of every preset (not saved yet).
    std::unique_ptr<PlaylistFile> Duplicate(const std::string& newName);
    bool UpdateUUID(const std::string& songName, const std::string& oldUuid, const std::string& newUuid);
    // The new file is written by the next Save.
    void Rename(const std::string& newName);
    void RenameSong(const std::string& oldName, const std::string& newName);
    bool RenamePreset(const std::string& uuid, const std::string& newFileName);
    void RemoveSong(const std::string& songName);
    // The copy's rows, file and uuid folder; nothing outside the playlist
    // folder is removed.
    void RemovePresetFile(const std::string& fullPath);
    // Every entry of the records' uuids goes; the copies of records not
    // excluded go too.
    void RemovePresets(const std::vector<PlaylistPresetRecord>& presets);
    // Songs and presets in element order; copies moved to their song.
    void ReplaceElements(const std::vector<PlaylistElement>& elements);
    // Presets, rows and folder; no Save follows.
    void Delete();

    // How a new song is named when a preset arrives in a playlist without
    // one; unset: "Song 1", "Song 2" ... not yet in this playlist.
    void SetSongNamer(std::function<std::string()> namer) { mSongNamer = std::move(namer); }

    const std::string& GetPlaylistKey() const { return mPlaylistKey; }
    const std::string& GetPresetsRoot() const { return mPresetsRoot; }
    std::string GetFolder() const;
    std::string GetFullPath(const JsonData::SongPreset& preset) const { return mPresetsRoot + preset.path; }
    std::string GetRelativePath(const std::string& fullPath) const;

    static std::string GetPlaylistFolder(const std::string& root, const std::string& instrument,
                                         const std::string& name);
    static std::string GetPlaylistFilePath(const std::string& root, const std::string& instrument,
                                           const std::string& name);
    // Four groups of four lower-case hexadecimal digits.
    static std::string MakeUuid();

private:
    void Init(const std::string& instrumentName);
    // Whether the entry stays in the playlist; its row's key goes into keys
    // when it is listed.
    bool CheckPresets(const JsonData::SongPreset& preset, std::map<std::string, int64_t>& keys);
    std::string DefaultSongName();
    // Whether path is depth names below the playlist folder, links resolved.
    bool IsBelowFolder(const std::string& path, size_t depth) const;
    // song / uuid / file.
    static constexpr size_t kCopyDepth = 3;

    PresetBrowserController& mBrowser;
    std::string mPlaylistKey;
    std::string mPresetsRoot;
    bool mLocal = true;
    bool mKeepIndexes = false;
    std::function<std::string()> mSongNamer;
    // The file a rename left behind, removed by the next save.
    std::string mStaleJson;
    std::string mSaveFailure;
};

} // namespace Brenvik::JuceBrenvikLib
