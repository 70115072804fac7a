/*
 * Keeps one playlist in step in three places: its JSON file, the folder tree with its preset
 * copies, and its database rows. ParseJsonData turns the file's text into mData, the editing
 * methods change mData and the folders at once and pass most row changes to mModel or mBrowser,
 * and Save writes mData back. Edits to mData reach the file only through Save, which can run
 * SyncDatabase first to rewrite the Playlist_Presets rows. Entries hold paths relative to the
 * presets root, while row lookups and file operations take full paths, so GetFullPath and
 * GetRelativePath stand between the two.
 */
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/Json/BoundedJson.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace Keys = PlaylistFileKeys;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// A preset with this instrument id takes a separate path in ConvertPresetToPlaylistPreset: one
// slot is taken out of it and that result is written.
constexpr int32_t kPlayerInstrumentId = 60;

// Returns a reference into object, so the document must outlive the result. A key that is present
// with a null value is returned like any other and fails at the type check of the reader that
// receives it.
const Json& Required(const Json& object, std::string_view key)
{
    if (!object.is_object())
        throw std::runtime_error("not an object");
    const auto found = object.find(key);
    if (found == object.end())
        throw std::runtime_error("missing key " + std::string(key));
    return *found;
}

int32_t ReadInteger(const Json& value)
{
    // Floating-point numbers are refused even when whole: 2 passes, 2.0 does not.
    if (!value.is_number_integer())
        throw std::runtime_error("not an integer");
    // The parser holds non-negative integers as unsigned. Read as int64_t, 18446744073709551615
    // would turn into -1 and pass the range test, so the unsigned form is compared on its own:
    // 3000000000 fails there, -3000000000 fails in the signed branch.
    if (value.is_number_unsigned() ? value.get<uint64_t>() > std::numeric_limits<int32_t>::max()
                                   : value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                         value.get<int64_t>() > std::numeric_limits<int32_t>::max())
        throw std::runtime_error("integer out of range");
    return value.get<int32_t>();
}

std::string ReadText(const Json& value)
{
    // The library throws its own type error when the value is not a string, so a wrong type ends
    // the parse here too.
    return value.get<std::string>();
}

// Names from the file become folder names: one that climbs out or names
// nothing would make the playlist's removals reach other files.
std::string ReadComponent(const Json& value)
{
    std::string text = ReadText(value);
    if (!IsSafePathComponent(text))
        throw std::runtime_error("not a file name: " + text);
    return text;
}

// Four groups of four hexadecimal digits, as every writer makes them.
std::string ReadUuid(const Json& value)
{
    std::string text = ReadText(value);
    bool valid = text.size() == 19;
    // Four groups of four digits and three dashes make 19 characters, with the dashes at k = 4, 9
    // and 14, where k % 5 is 4. Both letter cases pass. The cast is needed because isxdigit is
    // undefined for negative char values.
    for (size_t k = 0; valid && k < text.size(); ++k)
        valid = k % 5 == 4 ? text[k] == '-' : std::isxdigit(static_cast<unsigned char>(text[k])) != 0;
    if (!valid)
        throw std::runtime_error("not a uuid: " + text);
    return text;
}

const Json& RequiredArray(const Json& object, std::string_view key)
{
    const Json& value = Required(object, key);
    if (!value.is_array())
        throw std::runtime_error(std::string(key) + " is not an array");
    return value;
}

} // namespace

namespace JsonData
{

// Builds the playlist from the text or throws; a half-read playlist is never returned. Song names,
// preset names and uuids must be usable as folder or file names, but a preset's path is taken as
// any text, which is why code that deletes or moves through it asks IsBelowFolder first.
template <> Playlist ParseJsonData<Playlist>(const std::string& text)
{
    const Json document = ParseBoundedJson(text);
    if (!document.is_object())
        throw std::runtime_error("not an object");
    Playlist playlist;
    // The version is kept as read, not raised to the current one here: Init needs it to tell
    // whether the file carried an index.
    playlist.version = ReadInteger(Required(document, Keys::kVersion));
    playlist.name = ReadText(Required(document, Keys::kName));
    playlist.instrument = ReadText(Required(document, Keys::kInstrument));
    const Json& songs = RequiredArray(document, Keys::kSongs);
    // Tested before the loop, so an oversized file is refused before any of its songs is built.
    if (songs.size() > JsonData::kMaximumPlaylistSongs)
        throw std::runtime_error("the playlist holds more than " +
                                 std::to_string(JsonData::kMaximumPlaylistSongs) + " songs");
    for (const Json& songObject : songs)
    {
        Song song;
        song.name = ReadComponent(Required(songObject, Keys::kName));
        song.idx = ReadInteger(Required(songObject, Keys::kIdx));
        for (const Json& presetObject : RequiredArray(songObject, Keys::kPresets))
        {
            SongPreset preset;
            preset.name = ReadComponent(Required(presetObject, Keys::kName));
            preset.uuid = ReadUuid(Required(presetObject, Keys::kUuid));
            preset.path = ReadText(Required(presetObject, Keys::kPath));
            preset.idx = ReadInteger(Required(presetObject, Keys::kIdx));
            song.presets.push_back(std::move(preset));
        }
        playlist.songs.push_back(std::move(song));
    }
    // Version 1 files have no position.
    playlist.idx = playlist.version >= 2 ? ReadInteger(Required(document, Keys::kIdx)) : 0;
    return playlist;
}

template <> std::string DumpJsonData<Playlist>(const Playlist& playlist)
{
    // Starting from an explicit array makes a playlist without songs come out as [] rather than
    // null, which RequiredArray would refuse on the next read. The presets of an empty song need
    // the same.
    Json songs = Json::array();
    for (const Song& song : playlist.songs)
    {
        Json presets = Json::array();
        for (const SongPreset& preset : song.presets)
            presets.push_back(Json{{Keys::kIdx, preset.idx},
                                   {Keys::kName, preset.name},
                                   {Keys::kPath, preset.path},
                                   {Keys::kUuid, preset.uuid}});
        songs.push_back(
            Json{{Keys::kIdx, song.idx}, {Keys::kName, song.name}, {Keys::kPresets, std::move(presets)}});
    }
    // The version goes out as mData holds it. Init has raised that to the current one, so a
    // version 1 file is saved as version 2 together with its index.
    const Json document{{Keys::kIdx, playlist.idx},
                        {Keys::kInstrument, playlist.instrument},
                        {Keys::kName, playlist.name},
                        {Keys::kSongs, std::move(songs)},
                        {Keys::kVersion, playlist.version}};
    return document.dump();
}

} // namespace JsonData

std::string PlaylistFile::GetPlaylistFolder(const std::string& root, const std::string& instrument,
                                            const std::string& name)
{
    // With root /p, instrument Synth and name Live this gives /p/Synth/Playlists/Live. Joining an
    // absolute name would replace all that stands before it, so a name has to pass CheckedName
    // before it gets here.
    return (fs::path(root) / instrument / std::string(PlaylistsFolderName) / name).string();
}

// The name appears twice, as folder and as file: .../Playlists/Live/Live.json. A rename therefore
// has to change both.
std::string PlaylistFile::GetPlaylistFilePath(const std::string& root, const std::string& instrument,
                                              const std::string& name)
{
    return (fs::path(GetPlaylistFolder(root, instrument, name)) / (name + ".json")).string();
}

std::string PlaylistFile::MakeUuid()
{
    // The pattern has the 19 characters and the dash places that ReadUuid demands when the file is
    // read again.
    return GenerateRandomHexString("%%%%-%%%%-%%%%-%%%%");
}

namespace
{
// The name is checked before it becomes part of any path.
const std::string& CheckedName(const std::string& name)
{
    // Hands back its argument so that it can be used inside an expression; the reference must not
    // outlive the string passed in. A bad name given by a caller throws invalid_argument, while
    // one found in a file throws runtime_error from ReadComponent.
    if (!IsSafePathComponent(name))
        throw std::invalid_argument("not a playlist name: " + name);
    return name;
}
} // namespace

PlaylistFile::PlaylistFile(const std::string& name, const std::string& instrumentName,
                           PresetBrowserController& browser, PresetBrowserModel& model, bool local,
                           bool keepIndexes)
    : JsonFile(GetPlaylistFilePath(TagFile::GetRootFolder(model), instrumentName, CheckedName(name)), model),
      mBrowser(browser), mPresetsRoot(TagFile::GetRootFolder(model)), mLocal(local), mKeepIndexes(keepIndexes)
{
    // CheckedName has already run within the base class's path argument, so a refused name throws
    // before this point and registers nothing. Init relies on the base for mHasDocument, mName and
    // mData.
    Init(instrumentName);
}

// Settles mData and gives the playlist and its songs their rows. mName and the instrument passed
// in replace what the document says, because GetFolder builds its path from these two fields.
void PlaylistFile::Init(const std::string& instrumentName)
{
    if (!mHasDocument)
        mData = JsonData::Playlist{};
    // Has to be taken before the next line overwrites the version, or an old file's missing index
    // could no longer be recognised.
    const int32_t readVersion = mHasDocument ? mData.version : JsonData::Playlist::kCurrentVersion;
    mData.version = JsonData::Playlist::kCurrentVersion;
    mData.name = mName;
    mData.instrument = instrumentName;

    const std::string instrumentKey = std::to_string(GetInstrumentIdFromName(instrumentName));
    // An empty key means there is no row yet. When a row exists it is left as it is, and mData
    // keeps the index from the file.
    mPlaylistKey = mModel.GetPlaylistKeyId(mName, instrumentKey);
    if (mPlaylistKey.empty())
    {
        // A file that did not read as a playlist gives no index: it joins
        // after the others rather than share index 0 with one of them.
        if (!mHasDocument || readVersion < 2)
        {
            // The count arrives as text. With three playlists of this instrument, indexes 0 to 2,
            // the new one gets 3. Without a database the string stays empty and strtoul turns it
            // into 0.
            std::string count;
            if (Database* database = mModel.GetDatabase())
                database->execute("SELECT count(*) FROM Playlists_V2 WHERE instrument_key = ?",
                                  {static_cast<int64_t>(std::stoll(instrumentKey))}, SingleTextRowCallback,
                                  &count);
            mData.idx = static_cast<int32_t>(std::strtoul(count.c_str(), nullptr, 10));
        }
        mModel.InsertPlaylist(mName, instrumentKey, mData.idx);
        mPlaylistKey = mModel.GetPlaylistKeyId(mName, instrumentKey);
    }
    // Comes after the key lookup because the songs are registered under mPlaylistKey.
    for (const JsonData::Song& song : mData.songs)
        mModel.InsertPlaylistSong(mPlaylistKey, song.name, song.idx);
}

std::string PlaylistFile::GetFolder() const
{
    // Follows mData.name, so the answer changes as soon as a rename sets that field. Code that
    // needs the old folder must ask for it beforehand.
    return GetPlaylistFolder(mPresetsRoot, mData.instrument, mData.name);
}

std::string PlaylistFile::GetRelativePath(const std::string& fullPath) const
{
    return mModel.GetPathRelativeToRoot(fullPath, true);
}

// Compares resolved paths and counts the names left below the folder. For the folder .../Live, the
// path .../Live/Intro/<uuid>/a has three and matches depth 3, a path elsewhere under the same root
// starts with .. and fails, and the folder itself gives a single dot and fails. An error while
// resolving also answers false, so callers then leave the file alone.
bool PlaylistFile::IsBelowFolder(const std::string& path, size_t depth) const
{
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(GetFolder(), error);
    if (error)
        return false;
    // Links are resolved: a song folder that leads elsewhere is not ours.
    const fs::path target = fs::weakly_canonical(path, error);
    if (error)
        return false;
    size_t count = 0;
    for (const fs::path& part : target.lexically_relative(folder))
    {
        if (part.empty() || part == "." || part == "..")
            return false;
        ++count;
    }
    return count == depth;
}

bool PlaylistFile::Save(int sync)
{
    mSaveFailure.clear();
    // Syncing comes first because it may drop entries and renumber the rest, and the file should
    // hold what is left. When it fails, the file on disk stays as it was.
    if (sync != 0 && !SyncDatabase())
    {
        mSaveFailure = "the preset database could not be written";
        return false;
    }
    BRENVIK_LOG("playlists", kLogInfo, "Saving playlist ", mData.name);
    if (!SerializeJsonFile(mPath, mData, /*create=*/true, &mSaveFailure))
        return false;
    // A rename to the same name leaves mStaleJson equal to mPath; without the comparison the file
    // just written would be deleted. A failed removal does not fail the save, and it is not tried
    // again, since the path is cleared either way.
    if (!mStaleJson.empty() && JsonFileIo::WeaklyCanonical(mStaleJson) != mPath)
    {
        std::error_code error;
        fs::remove(mStaleJson, error);
    }
    mStaleJson.clear();
    return true;
}

// Sorts an entry into one of three cases. With file and row it stays and its key is recorded, with
// a file but no row it stays without a key, and without a file it goes, along with its row when
// the path lies among the playlist's copies.
bool PlaylistFile::CheckPresets(const JsonData::SongPreset& preset, std::map<std::string, int64_t>& keys)
{
    const std::string full = GetFullPath(preset);
    const int64_t key = mModel.GetPresetKeyIdFromPath(full);
    std::error_code error;
    // A missing file is reported as not_found, perhaps with an error set as well, so the type has
    // to be looked at and not just the error. A folder in the file's place is no regular file and
    // counts as gone.
    const fs::file_status status = fs::status(full, error);
    // A file that cannot be looked at now (its folder unreadable) is not
    // proved gone.
    const bool there = fs::is_regular_file(status) || (error && status.type() != fs::file_type::not_found);
    if (key > 0 && there)
    {
        keys[preset.path] = key;
        return true;
    }
    // One a start has not listed yet (its scan cut short or still running)
    // stays in the playlist: only its row waits.
    if (there)
    {
        BRENVIK_LOG("playlists", kLogNotice, "The preset ", full, " of playlist ", mData.name,
                    " stays in it but is not listed yet");
        return true;
    }
    BRENVIK_LOG_AT("playlists", kLogError,
                   "[PlaylistFile::CheckPresets] Couldn't find preset key or file : ", full);
    // An entry outside the playlist's copies is only dropped.
    if (key > 0 && IsBelowFolder(full, kCopyDepth))
        mBrowser.DeletePreset(key, full);
    return false;
}

// Checks the entries against disk and database, then replaces the playlist's Playlist_Presets rows
// as a whole. False comes back when there is no database, no playlist key, or the rows could not
// be written.
bool PlaylistFile::SyncDatabase()
{
    Database* database = mModel.GetDatabase();
    if (database == nullptr || mPlaylistKey.empty())
        return false;
    std::map<std::string, int64_t> keys;
    for (JsonData::Song& song : mData.songs)
    {
        const size_t before = song.presets.size();
        // The predicate has side effects: CheckPresets fills keys and may delete a row. erase_if
        // calls it once for each entry, so each preset is checked once.
        std::erase_if(song.presets,
                      [&](const JsonData::SongPreset& preset) { return !CheckPresets(preset, keys); });
        // Closes the gaps that dropped entries leave: 0, 1, 2 without its middle entry becomes 0,
        // 1 and not 0, 2. Songs that lost nothing keep their numbers, and mKeepIndexes turns the
        // renumbering off.
        if (song.presets.size() != before && !mKeepIndexes)
        {
            for (size_t k = 0; k < song.presets.size(); ++k)
                song.presets[k].idx = static_cast<int32_t>(k);
        }
    }
    // Opened after the checks, so rows that CheckPresets deleted are not brought back when this
    // transaction is rolled back.
    ScopedTransaction transaction(*database);
    const int64_t playlistKey = std::stoll(mPlaylistKey);
    database->execute("DELETE FROM Playlist_Presets WHERE playlist_key = ?", {playlistKey});
    std::vector<SqlValues> rows;
    // The table keys rows by preset: one file listed twice keeps its first
    // place rather than failing the whole playlist.
    std::set<int64_t> seen;
    for (const JsonData::Song& song : mData.songs)
    {
        const std::string songKey = mModel.GetPlaylistSongKeyId(mPlaylistKey, song.name);
        // A song without a row gets no preset rows, as there is no key to link them to; its
        // entries stay in mData.
        if (songKey.empty())
            continue;
        for (const JsonData::SongPreset& preset : song.presets)
        {
            const auto listed = keys.find(preset.path);
            // Two entries with the same path share one key, so the second insert into seen reports
            // false and is skipped. An entry whose file is not listed yet has no key and is passed
            // over too. Both remain in the JSON.
            if (listed == keys.end() || !seen.insert(listed->second).second)
                continue;
            const int64_t key = listed->second;
            rows.push_back({key, playlistKey, static_cast<int64_t>(std::stoll(songKey)),
                            static_cast<int64_t>(preset.idx), preset.uuid});
        }
    }
    const bool inserted =
        rows.empty() || database->executeEach("INSERT INTO Playlist_Presets (preset_key, playlist_key, "
                                              "song_key, idx, uuid) VALUES (?, ?, ?, ?, ?)",
                                              rows) == 0;
    // Leaving without Commit undoes the DELETE above, so the earlier rows survive a failed insert.
    if (!inserted)
        return false;
    // When Began is false there is nothing here to commit, and the rows count as written.
    return !transaction.Began() || transaction.Commit();
}

// ---- Songs and presets ----

JsonData::Song& PlaylistFile::AddSong(const std::string& songName, int32_t idx)
{
    // The returned reference points into mData.songs and is valid until a song is added or
    // removed. With three songs and a negative idx the new one gets 3; an explicit idx is stored
    // as given, and the other songs are not shifted.
    CheckedName(songName);
    if (idx < 0)
        idx = static_cast<int32_t>(mData.songs.size());
    // A folder that cannot be made leaves no song behind.
    fs::create_directories(fs::path(GetFolder()) / songName);
    mData.songs.push_back({songName, idx, {}});
    mModel.InsertPlaylistSong(mPlaylistKey, songName, idx);
    return mData.songs.back();
}

JsonData::Song* PlaylistFile::FindSong(const std::string& songName)
{
    // Finds the first song with the name, compared exactly. The pointer stays good only while
    // mData.songs is not resized.
    const auto found = std::find_if(mData.songs.begin(), mData.songs.end(),
                                    [&](const JsonData::Song& song) { return song.name == songName; });
    return found != mData.songs.end() ? &*found : nullptr;
}

void PlaylistFile::AddPresetToSong(const std::string& presetPath, const std::string& songName, int32_t index)
{
    // In the fallback the index is dropped and the preset goes to the end of the last song.
    // Neither branch passes a failure on to the caller.
    if (JsonData::Song* song = FindSong(songName))
        AddPresetToSongAt(presetPath, *song, index);
    else
        AddPresetToLastSong(presetPath);
}

std::string PlaylistFile::DefaultSongName()
{
    if (mSongNamer)
        return mSongNamer();
    // With Song 1 and Song 3 present the result is Song 2. The loop ends because a list of n songs
    // can block at most n of these names.
    for (int32_t n = 1;; ++n)
    {
        const std::string name = "Song " + std::to_string(n);
        if (FindSong(name) == nullptr)
            return name;
    }
}

bool PlaylistFile::AddPresetToLastSong(const std::string& presetPath, std::string* why)
{
    const bool made = mData.songs.empty();
    // AddSong throws when its folder cannot be made, and then neither the song nor the preset is
    // added.
    JsonData::Song& song = made ? AddSong(DefaultSongName(), -1) : mData.songs.back();
    if (AddPresetToSongAt(presetPath, song, -1, why))
        return true;
    // A song nobody asked for would be the preset's only trace.
    if (made)
    {
        // song refers into the vector that RemoveSong erases from, so the name is copied first.
        const std::string name = song.name;
        RemoveSong(name);
    }
    return false;
}

// Works in the order file, database, entry: a failed conversion returns before mBrowser or
// song.presets is touched. Each call uses a new uuid folder, so the same preset can be put into
// one song several times without its copies meeting.
bool PlaylistFile::AddPresetToSongAt(const std::string& presetPath, JsonData::Song& song, int32_t index,
                                     std::string* why)
{
    const std::string fileName = fs::path(presetPath).filename().string();
    const std::string uuid = MakeUuid();
    const fs::path folder = fs::path(GetFolder()) / song.name / uuid;
    const std::string destination = (folder / fileName).string();
    PresetData preset;
    std::string reason;
    if (!ConvertPresetToPlaylistPreset(preset, presetPath, destination, &reason))
    {
        // The copy's folder is this call's own: nothing of it stays.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        // The system's reason alone: the copy's path is gone with it.
        const std::string written = "the file " + destination + " could not be written: ";
        // A write failure such as "the file X could not be written: disk full" is cut to "disk
        // full". Any other reason, such as an unreadable source, is passed on whole.
        if (why != nullptr)
            *why = reason.rfind(written, 0) == 0 ? reason.substr(written.size()) : reason;
        return false;
    }
    mBrowser.AddPlaylistPresetCopy(preset.id, destination);
    const size_t count = song.presets.size();
    // With four presets, index 1 gives position 1, while 9 and any negative index give 4, the end.
    const size_t position = index < 0 ? count : std::min(static_cast<size_t>(index), count);
    JsonData::SongPreset entry{fileName, uuid, GetRelativePath(destination), static_cast<int32_t>(position)};
    song.presets.insert(song.presets.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    // Entries behind the new one take their place in the vector as idx: inserting at 1 among 0, 1,
    // 2 turns the old 1 and 2 into 2 and 3. Entries before it are not touched.
    for (size_t k = position + 1; k < song.presets.size(); ++k)
        song.presets[k].idx = static_cast<int32_t>(k);
    return true;
}

// Takes in files that already lie in place: source and destination of the conversion are the same
// path, so the file is rewritten where it stands. No database row is made here; CheckPresets keeps
// such an entry until it has one.
void PlaylistFile::AddPresetsToSong(const std::string& songName,
                                    const std::vector<std::pair<std::string, std::string>>& entries)
{
    JsonData::Song* found = FindSong(songName);
    JsonData::Song& song = found != nullptr ? *found : AddSong(songName, -1);
    for (const auto& [uuid, path] : entries)
    {
        const std::string relative = GetRelativePath(path);
        bool listed = false;
        // Looks through all songs, not just the target, so a file listed under another song is not
        // listed a second time.
        for (const JsonData::Song& other : mData.songs)
            listed = listed ||
                     std::any_of(other.presets.begin(), other.presets.end(),
                                 [&](const JsonData::SongPreset& preset) { return preset.path == relative; });
        PresetData preset;
        // For a listed file the || stops before the conversion. The block below still converts it
        // when its id shows the player's instrument, but adds no entry.
        if (listed || !ConvertPresetToPlaylistPreset(preset, path, path))
        {
            PresetDataId id;
            if (PresetData::ReadPresetId(path, id, 0) && id.instrumentId == kPlayerInstrumentId)
            {
                PresetData converted;
                ConvertPresetToPlaylistPreset(converted, path, path);
            }
            continue;
        }
        song.presets.push_back(
            {fs::path(path).filename().string(), uuid, relative, static_cast<int32_t>(song.presets.size())});
    }
}

bool PlaylistFile::ConvertPresetToPlaylistPreset(PresetData& preset, const std::string& source,
                                                 const std::string& destination, std::string* why)
{
    // The copy keeps the values with the version they were saved with:
    // values brought up to date under that old version would be brought up
    // to date again at each read of the copy.
    PresetData stored;
    // The source is read twice: preset receives the form the caller registers, stored the form
    // that normally goes to disk.
    if (!PresetData::ReadPresetFile(source, preset, PresetData::kReadForManager) ||
        !PresetData::ReadPresetFile(source, stored, PresetData::kReadCheckFileSystem))
    {
        BRENVIK_LOG("internal", kLogError, "Preset ", source, " could not be read");
        if (why != nullptr)
            *why = "the preset " + source + " could not be read";
        return false;
    }
    const auto markAsCopy = [](PresetDataId& id)
    {
        // The origin has to be noted before isFactory and pack are overwritten below. Converting a
        // copy again finds isFactory false, so the factory pack and name noted the first time
        // survive.
        if (id.isFactory)
        {
            id.originalFactory = true;
            id.originalPackName = id.pack;
            id.originalPresetName = id.name;
        }
        id.playlistPreset = 1;
        id.isFactory = false;
        id.isFavorite = false;
        id.pack = "User";
    };
    markAsCopy(preset.id);
    // Both forms get the same marks, since one is handed to the caller and the other is written.
    markAsCopy(stored.id);
    const PresetData* written = &stored;
    if (preset.id.instrumentId == kPlayerInstrumentId)
    {
        for (PresetDataId& child : preset.children)
        {
            child.isFactory = false;
            child.pack = "User";
            child.playlistPreset = 1;
        }
        BRENVIK_LOG_AT("playlists", kLogWarning, "[Playlist] Convert preset ", preset.id.name,
                       " from a (by mistake) Halvec preset to a ",
                       GetInstrumentName(PresetBrowserController::kProductInstrumentKey, true), " preset.");
        // The slot is taken out of the player's preset in its up-to-date form.
        preset.ConvertHalvecSlotToPluginSingle(1, true);
        // The slot was taken out of preset and not out of stored, so here preset is what must
        // reach the disk.
        written = &preset;
    }
    if (!PresetData::WritePresetFile(destination, *written, why))
    {
        BRENVIK_LOG("internal", kLogError, "Preset ", destination, " could not be written");
        return false;
    }
    return true;
}

// Makes a second playlist with its own files and new uuids and leaves this one unchanged. The copy
// is registered and its files exist on return, but its JSON is written only when the caller saves
// it.
std::unique_ptr<PlaylistFile> PlaylistFile::Duplicate(const std::string& newName)
{
    if (!mLocal)
        throw std::runtime_error("Cannot duplicate a non local playlist");
    auto copy = std::make_unique<PlaylistFile>(newName, mData.instrument, mBrowser, mModel, true, false);
    Database* database = mModel.GetDatabase();
    // One transaction spans the rows of all songs and presets; without a database the pointer
    // stays null. It opens after the copy's constructor, whose rows are outside it.
    std::unique_ptr<ScopedTransaction> transaction;
    if (database != nullptr)
        transaction = std::make_unique<ScopedTransaction>(*database);
    for (const JsonData::Song& song : mData.songs)
    {
        JsonData::Song& target = copy->AddSong(song.name, song.idx);
        for (const JsonData::SongPreset& preset : song.presets)
        {
            const std::string uuid = MakeUuid();
            const std::string destination =
                (fs::path(copy->GetFolder()) / song.name / uuid / preset.name).string();
            PresetData converted;
            // A preset that cannot be converted is left out and the rest go on. The others keep
            // their idx, so the copy may have a gap in its numbers.
            if (!ConvertPresetToPlaylistPreset(converted, GetFullPath(preset), destination))
                continue;
            mBrowser.AddPlaylistPresetCopy(converted.id, destination);
            target.presets.push_back({preset.name, uuid, copy->GetRelativePath(destination), preset.idx});
        }
    }
    if (transaction != nullptr && transaction->Began())
        transaction->Commit();
    return copy;
}

// Finds the entry by uuid across all songs, but builds the folders from songName, which therefore
// has to be the song that holds it.
bool PlaylistFile::UpdateUUID(const std::string& songName, const std::string& oldUuid,
                              const std::string& newUuid)
{
    JsonData::SongPreset* found = nullptr;
    for (JsonData::Song& song : mData.songs)
    {
        for (JsonData::SongPreset& preset : song.presets)
        {
            if (found == nullptr && preset.uuid == oldUuid)
                found = &preset;
        }
    }
    if (found == nullptr)
    {
        BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistFile::UpdateUUID] Preset not found : ", oldUuid);
        return false;
    }
    if (!IsSafePathComponent(newUuid) || !IsSafePathComponent(songName))
        return false;
    const fs::path oldFolder = fs::path(GetFolder()) / songName / oldUuid;
    const fs::path newFolder = fs::path(GetFolder()) / songName / newUuid;
    std::error_code error;
    // The disk goes first: when the rename fails, the entry and its row still name the old folder
    // and false is returned.
    fs::rename(oldFolder, newFolder, error);
    if (error)
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistFile::UpdateUUID] Failed to rename  : ", oldFolder.string(), " to ",
                       newFolder.string(), error.message());
        return false;
    }
    found->path = GetRelativePath((newFolder / found->name).string());
    found->uuid = newUuid;
    mModel.UpdatePresetFilePath((oldFolder / found->name).string(), (newFolder / found->name).string());
    return true;
}

void PlaylistFile::Rename(const std::string& newName)
{
    CheckedName(newName);
    // Both folders are worked out before mData.name changes, because GetFolder would give the new
    // one afterwards.
    const std::string oldFolder = GetFolder();
    const std::string newFolder = GetPlaylistFolder(mPresetsRoot, mData.instrument, newName);
    // The old file goes only once the new one is written: a failed rename
    // or save keeps the playlist's record.
    mStaleJson = mPath;
    // A playlist with no folder yet has nothing to move, and mStaleJson keeps the old path.
    if (fs::exists(oldFolder))
    {
        fs::rename(oldFolder, newFolder);
        // The JSON moved along under its old name: Live/Live.json is now Tour/Live.json. The next
        // Save writes Tour/Tour.json and then removes this one.
        mStaleJson = (fs::path(newFolder) / fs::path(mPath).filename()).string();
    }
    mPath = JsonFileIo::WeaklyCanonical(GetPlaylistFilePath(mPresetsRoot, mData.instrument, newName));
    mModel.RenamePlaylist(mPlaylistKey, newName);
    mData.name = newName;
    mName = newName;
    for (JsonData::Song& song : mData.songs)
    {
        for (JsonData::SongPreset& preset : song.presets)
        {
            // The part below the playlist folder is the same before and after, so the old and new
            // paths differ just in the folder in front.
            const fs::path tail = fs::path(song.name) / preset.uuid / preset.name;
            const std::string newPath = (fs::path(newFolder) / tail).string();
            mModel.UpdatePresetFilePath((fs::path(oldFolder) / tail).string(), newPath);
            preset.path = GetRelativePath(newPath);
        }
    }
}

void PlaylistFile::RenameSong(const std::string& oldName, const std::string& newName)
{
    CheckedName(newName);
    const fs::path folder = GetFolder();
    // oldName is checked as well, since it picks the folder to be moved. When that folder does not
    // exist, the entry and the row are still renamed.
    if (IsSafePathComponent(oldName) && fs::exists(folder / oldName))
        fs::rename(folder / oldName, folder / newName);
    if (JsonData::Song* song = FindSong(oldName))
    {
        song->name = newName;
        for (JsonData::SongPreset& preset : song->presets)
        {
            const std::string newPath = (folder / newName / preset.uuid / preset.name).string();
            mModel.UpdatePresetFilePath((folder / oldName / preset.uuid / preset.name).string(), newPath);
            preset.path = GetRelativePath(newPath);
        }
    }
    mModel.RenameSong(mPlaylistKey, oldName, newName);
}

// Renames the file inside its uuid folder, so the uuid stays valid. False means that no entry has
// the uuid, that the new name is refused, or that the entry does not point to one of the
// playlist's copies.
bool PlaylistFile::RenamePreset(const std::string& uuid, const std::string& newFileName)
{
    for (JsonData::Song& song : mData.songs)
    {
        for (JsonData::SongPreset& preset : song.presets)
        {
            if (preset.uuid != uuid)
                continue;
            if (!IsSafePathComponent(newFileName) || !IsBelowFolder(GetFullPath(preset), kCopyDepth))
                return false;
            const fs::path folder = fs::path(GetFullPath(preset)).parent_path();
            const fs::path oldPath = folder / preset.name;
            const fs::path newPath = folder / newFileName;
            // Throws on failure, before the entry and the row are changed.
            fs::rename(oldPath, newPath);
            preset.path = GetRelativePath(newPath.string());
            preset.name = newFileName;
            mModel.RenamePresetRow(oldPath.string(), newFileName, newPath.string());
            return true;
        }
    }
    return false;
}

// ---- Removing ----

void PlaylistFile::RemovePresetFile(const std::string& fullPath)
{
    const int64_t key = mModel.GetPresetKeyIdFromPath(fullPath);
    // A hand-made entry may name one of the user's own presets: only the
    // playlist's copies are removed from disk.
    if (!IsBelowFolder(fullPath, kCopyDepth))
    {
        BRENVIK_LOG("playlists", kLogWarning, "Not removing a preset outside its playlist: ", fullPath);
        return;
    }
    // The entry in mData is not touched here; callers drop it themselves.
    mBrowser.DeletePreset(key, fullPath);
    // Removes the uuid folder with all it holds. The depth test makes this right: with exactly
    // three names below the playlist folder the parent is the uuid folder, whereas with two it
    // would be the song's folder and all its copies.
    fs::remove_all(fs::path(fullPath).parent_path());
}

void PlaylistFile::RemoveSong(const std::string& songName)
{
    const auto found = std::find_if(mData.songs.begin(), mData.songs.end(),
                                    [&](const JsonData::Song& song) { return song.name == songName; });
    if (found == mData.songs.end())
        return;
    // Runs while the entries still exist, as they supply the paths of the copies.
    for (const JsonData::SongPreset& preset : found->presets)
        RemovePresetFile(GetFullPath(preset));
    mModel.DeleteSong(mPlaylistKey, songName);
    fs::remove_all(fs::path(GetFolder()) / songName);
    // Read before the erase invalidates found. Songs behind the removed one move up: 0, 1, 2
    // without 1 becomes 0, 1.
    const int32_t removedIdx = found->idx;
    mData.songs.erase(found);
    for (JsonData::Song& song : mData.songs)
    {
        if (song.idx > removedIdx)
            --song.idx;
    }
}

void PlaylistFile::RemovePresets(const std::vector<PlaylistPresetRecord>& presets)
{
    std::set<std::string> uuids;
    for (const PlaylistPresetRecord& record : presets)
        uuids.insert(record.uuid);
    for (JsonData::Song& song : mData.songs)
    {
        std::erase_if(song.presets,
                      [&](const JsonData::SongPreset& preset) { return uuids.count(preset.uuid) != 0; });
        // Renumbers all songs, including those that lost nothing, and does so whatever
        // mKeepIndexes says.
        for (size_t k = 0; k < song.presets.size(); ++k)
            song.presets[k].idx = static_cast<int32_t>(k);
    }
    // The entries have already left mData, so an exception from a removal leaves no entry for a
    // copy that is gone. An excluded record loses its entry but keeps its file.
    for (const PlaylistPresetRecord& record : presets)
    {
        if (!record.excluded)
            RemovePresetFile(record.filePath);
    }
}

void PlaylistFile::Delete()
{
    // The copies go one by one so that their rows are deleted too; removing the folder alone would
    // leave those behind. mData stays filled, and a Save after this would create the file again.
    for (const JsonData::Song& song : mData.songs)
    {
        for (const JsonData::SongPreset& preset : song.presets)
            RemovePresetFile(GetFullPath(preset));
    }
    mModel.DeletePlaylist(mPlaylistKey);
    fs::remove_all(GetFolder());
}

// ---- Rebuilding from elements ----

void PlaylistFile::ReplaceElements(const std::vector<PlaylistElement>& elements)
{
    // Reads a flat list in which a song element opens a song and the presets after it belong to
    // it: A, p1, p2, B, p3 gives A with positions 0 and 1 and B with 0. The new list is built
    // aside, and mData.songs is replaced at the end.
    std::vector<JsonData::Song> songs;
    int32_t position = 0;
    for (const PlaylistElement& element : elements)
    {
        if (element.isSong)
        {
            songs.push_back({CheckedName(element.song.name), static_cast<int32_t>(songs.size()), {}});
            position = 0;
            continue;
        }
        const PlaylistPresetRecord& row = element.preset;
        // An excluded preset, or one before the first song, gets no entry and uses up no position.
        if (row.excluded || songs.empty())
            continue;
        JsonData::Song& song = songs.back();
        std::string relative = GetRelativePath(row.filePath);
        // Resolved to its canonical form so that it can be compared as text with current. The uuid
        // and the file name are checked because they become parts of the path.
        const std::string expected = JsonFileIo::WeaklyCanonical(
            (fs::path(GetFolder()) / song.name / CheckedName(row.uuid) / CheckedName(row.name)).string());
        const std::string current = mPresetsRoot + relative;
        // Only the playlist's own copies move.
        if (current != expected && IsBelowFolder(current, kCopyDepth))
        {
            fs::create_directories(fs::path(expected).parent_path());
            fs::rename(current, expected);
            const fs::path oldFolder = fs::path(current).parent_path();
            // When just the file name changed, both paths share the uuid folder, and removing it
            // would delete the file that was moved a moment ago.
            if (oldFolder != fs::path(expected).parent_path())
                fs::remove_all(oldFolder);
            relative = GetRelativePath(expected);
            mModel.UpdatePresetFilePath(current, expected);
        }
        song.presets.push_back({row.name, row.uuid, relative, position++});
    }
    mData.songs = std::move(songs);
}

} // namespace Brenvik::JuceBrenvikLib
