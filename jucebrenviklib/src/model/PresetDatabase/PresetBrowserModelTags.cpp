/*
 * Runs the SQL for tags, playlists and playlist songs on the model's one database connection.
 * Reads hand a row callback to the database, which fills a local container through an untyped
 * context pointer, so the callback and the container passed with it must agree on the type. Keys
 * arrive as decimal text and become integers just before they are bound. Names and paths travel as
 * bound parameters, listed in the order of the question marks in the statement. Callers usually
 * look up a key by name first and then pass it to the calls that change or delete the row.
 */
#include <algorithm>
#include <chrono>
#include <map>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Keys come back from the database as decimal texts; an empty or foreign
// text becomes 0, which no row has.
int64_t TagOrPlaylistKey(const std::string& key)
{
    // The text "42" is bound as the integer 42. Since 0 matches no row, an update or delete given
    // an empty key changes nothing.
    return LeadingNumber(key.c_str());
}

// The current time in whole seconds since the epoch, as decimal text; the fraction is cut off, so
// 12.9 seconds gives "12". The system clock is used because the stamp is stored and must still
// mean something in a later run.
std::string ChangeStamp()
{
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

int TagListRowCallback(void* context, int columnCount, char** values, char**)
{
    // Fewer than three columns would make the reads below run past the end of values.
    if (context == nullptr || columnCount < 3)
        return 0;
    // A NULL column arrives as a null pointer, from which a std::string must not be built; it
    // becomes an empty text.
    const auto text = [values](int column)
    { return std::string(values[column] != nullptr ? values[column] : ""); };
    // The positions follow both the column order of the SELECT in GetTags and the field order of
    // TagRow, so a change to one needs the same change in the others.
    static_cast<std::vector<TagRow>*>(context)->push_back({text(0), text(1), text(2)});
    // By SQLite's callback convention a nonzero result would end the query, so skipped rows return
    // 0 as well.
    return 0;
}

int TagNameSetRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount > 0 && values[0] != nullptr)
        static_cast<std::set<std::string>*>(context)->insert(values[0]);
    return 0;
}

} // namespace

std::vector<TagRow> PresetBrowserModel::GetTags(bool shownInMenuOnly)
{
    std::vector<TagRow> tags;
    // The pieces are joined as plain text, so each keeps its trailing space; without it the table
    // name or the condition would run into ORDER BY.
    Execute(std::string("SELECT name, display_name, color FROM Tags_V2 ") +
                (shownInMenuOnly ? "WHERE show_in_menu = 1 " : "") + "ORDER BY idx",
            {}, TagListRowCallback, &tags);
    return tags;
}

std::vector<std::string> PresetBrowserModel::GetPresetTags(const std::string& presetPath)
{
    AllColumnsList names;
    // Two inner joins lead from the path to its preset row, to the tag links and to the tag names;
    // a path that is not listed or has no tag gives an empty list.
    Execute("SELECT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id INNER JOIN "
            "Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.file_path = ?",
            {presetPath}, AllColumnsListRowCallback, &names);
    return names.values;
}

// Gives the union of the tags, not those common to all the presets. An empty list of paths runs no
// statement.
std::set<std::string> PresetBrowserModel::GetTagsOfPresets(const std::vector<std::string>& presetPaths)
{
    std::set<std::string> names;
    // A whole bank's presets ask within the statement's bound on parameters.
    constexpr size_t kPathsPerQuery = 500;
    // With 1200 paths the rounds cover 0 to 499, 500 to 999 and 1000 to 1199.
    for (size_t begin = 0; begin < presetPaths.size(); begin += kPathsPerQuery)
    {
        const size_t end = std::min(presetPaths.size(), begin + kPathsPerQuery);
        const SqlValues values(presetPaths.begin() + static_cast<std::ptrdiff_t>(begin),
                               presetPaths.begin() + static_cast<std::ptrdiff_t>(end));
        // DISTINCT removes repeats within one round only; a tag found in two rounds is merged by
        // the set. The number of placeholders must equal the number of bound values, which is
        // smaller in the last round.
        Execute("SELECT DISTINCT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id "
                "INNER JOIN Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.file_path IN (" +
                    SqlPlaceholders(values.size()) + ")",
                values, TagNameSetRowCallback, &names);
    }
    return names;
}

std::vector<std::pair<std::string, uint64_t>> PresetBrowserModel::GetTagPresetFiles(const std::string& tagKey)
{
    std::vector<std::pair<std::string, uint64_t>> files;
    if (mDatabase == nullptr || tagKey.empty())
        return files;
    mDatabase->executeRows(
        "SELECT pi.file_path, pt.date_added FROM Preset_Tags_V2 pt INNER JOIN Preset_Id pi ON pi.key_id = "
        "pt.preset_key WHERE pt.tag_key = ? ORDER BY pt.date_added, pi.file_path",
        {LeadingNumber(tagKey.c_str())},
        [](void* context, const StatementRow& row)
        {
            // A negative date is raised to 0 before the cast, since -1 as an unsigned number would
            // become 18446744073709551615.
            if (row.Count() == 2 && !row.IsNull(0))
                static_cast<std::vector<std::pair<std::string, uint64_t>>*>(context)->emplace_back(
                    row.String(0), static_cast<uint64_t>(std::max<int64_t>(0, row.Number(1))));
        },
        &files);
    return files;
}

// A preset with two tags has its file listed under both, and one without tags appears nowhere.
std::map<std::string, std::vector<std::string>>
PresetBrowserModel::GetTaggedPresetFiles(const std::vector<int64_t>& presetKeys)
{
    std::map<std::string, std::vector<std::string>> files;
    constexpr size_t kKeysPerQuery = 500;
    for (size_t begin = 0; begin < presetKeys.size(); begin += kKeysPerQuery)
    {
        const size_t end = std::min(presetKeys.size(), begin + kKeysPerQuery);
        const SqlValues keys(presetKeys.begin() + static_cast<std::ptrdiff_t>(begin),
                             presetKeys.begin() + static_cast<std::ptrdiff_t>(end));
        mDatabase->executeRows(
            "SELECT t.name, pi.file_path FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = "
            "t.key_id "
            "INNER JOIN Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.key_id IN (" +
                SqlPlaceholders(keys.size()) + ")",
            keys,
            [](void* context, const StatementRow& row)
            {
                // The map's operator[] creates the list at a tag's first file, and later rounds
                // append to the same list.
                if (row.Count() == 2 && !row.IsNull(0) && !row.IsNull(1))
                    (*static_cast<std::map<std::string, std::vector<std::string>>*>(context))[row.String(0)]
                        .push_back(row.String(1));
            },
            &files);
    }
    return files;
}

std::string PresetBrowserModel::GetTagKeyId(const std::string& name)
{
    if (name.empty())
        return {};
    return LookUpText("SELECT key_id FROM Tags_V2 WHERE name = ?", {name});
}

std::string PresetBrowserModel::GetTagNameFromDisplayName(const std::string& displayName)
{
    if (displayName.empty())
        return {};
    return LookUpText("SELECT name FROM Tags_V2 WHERE display_name = ?", {displayName});
}

void PresetBrowserModel::InsertTag(const std::string& name, const std::string& displayName, int32_t index,
                                   bool shownInMenu, const std::string& colour)
{
    // A plain INSERT, unlike the OR IGNORE of playlists and songs, so a clash with an existing tag
    // is an error and not passed over silently.
    Execute("INSERT INTO Tags_V2 (name, display_name, idx, show_in_menu, color) VALUES (?, ?, ?, ?, ?)",
            {name, displayName, int64_t{index}, int64_t{shownInMenu ? 1 : 0}, colour});
}

// Overwrites all five columns, so the caller must also pass the values it wants kept. The key
// stays, and with it the links from presets to the tag.
void PresetBrowserModel::UpdateTag(const std::string& tagKey, const std::string& name,
                                   const std::string& displayName, int32_t index, bool shownInMenu,
                                   const std::string& colour)
{
    Execute(
        "UPDATE Tags_V2 SET name = ?, display_name = ?, idx = ?, show_in_menu = ?, color = ? WHERE key_id = "
        "?",
        {name, displayName, int64_t{index}, int64_t{shownInMenu ? 1 : 0}, colour, TagOrPlaylistKey(tagKey)});
}

void PresetBrowserModel::SetTagDisplayName(const std::string& tagKey, const std::string& displayName)
{
    // The name is left alone, so GetTagKeyId still finds the tag by it.
    Execute("UPDATE Tags_V2 SET display_name = ? WHERE key_id = ?", {displayName, TagOrPlaylistKey(tagKey)});
}

void PresetBrowserModel::SetTagShownInMenu(const std::string& tagKey, bool shown)
{
    // Stored as 1 or 0; GetTags selects the menu's tags by comparing with 1.
    Execute("UPDATE Tags_V2 SET show_in_menu = ? WHERE key_id = ?",
            {int64_t{shown ? 1 : 0}, TagOrPlaylistKey(tagKey)});
}

std::vector<std::string> PresetBrowserModel::GetPlaylistNames(const std::string& instrumentKey)
{
    AllColumnsList names;
    Execute("SELECT name FROM Playlists_V2 WHERE instrument_key = ? ORDER BY idx",
            {TagOrPlaylistKey(instrumentKey)}, AllColumnsListRowCallback, &names);
    return names.values;
}

std::string PresetBrowserModel::GetPlaylistKeyId(const std::string& name, const std::string& instrumentKey)
{
    return LookUpText("SELECT key_id FROM Playlists_V2 WHERE name = ? AND instrument_key = ?",
                      {name, TagOrPlaylistKey(instrumentKey)});
}

void PresetBrowserModel::InsertPlaylist(const std::string& name, const std::string& instrumentKey,
                                        int32_t index)
{
    // OR IGNORE skips the row when it would break a constraint of the table; the existing row then
    // keeps its index and its time of last change.
    Execute("INSERT OR IGNORE INTO Playlists_V2 (name, instrument_key, idx, last_change) VALUES (?, ?, ?, ?)",
            {name, TagOrPlaylistKey(instrumentKey), int64_t{index}, ChangeStamp()});
}

void PresetBrowserModel::RenamePlaylist(const std::string& playlistKey, const std::string& newName)
{
    // Songs and preset links refer to the playlist by key, so they follow the rename without being
    // touched. The time of last change is not updated here.
    Execute("UPDATE Playlists_V2 SET name = ? WHERE key_id = ?", {newName, TagOrPlaylistKey(playlistKey)});
}

void PresetBrowserModel::SetPlaylistIndex(const std::string& playlistKey, int32_t index)
{
    Execute("UPDATE Playlists_V2 SET idx = ? WHERE key_id = ?",
            {int64_t{index}, TagOrPlaylistKey(playlistKey)});
}

void PresetBrowserModel::SetPlaylistLastChange(const std::string& name)
{
    Execute("UPDATE Playlists_V2 SET last_change = ? WHERE name = ?", {ChangeStamp(), name});
}

std::string PresetBrowserModel::GetPlaylistLastChange(const std::string& playlistKey)
{
    return LookUpText("SELECT last_change FROM Playlists_V2 WHERE key_id = ?",
                      {TagOrPlaylistKey(playlistKey)});
}

void PresetBrowserModel::DeletePlaylist(const std::string& playlistKey)
{
    if (mDatabase == nullptr)
        return;
    // Half a deletion would leave songs and links of a playlist that no
    // longer exists.
    ScopedTransaction transaction(*mDatabase);
    const int64_t key = TagOrPlaylistKey(playlistKey);
    // Rows that refer to the playlist go first and the playlist itself last. Each statement has a
    // single placeholder, which takes the same key.
    for (const char* statement :
         {"DELETE FROM Playlist_Presets WHERE playlist_key = ?",
          "DELETE FROM Playlist_Songs WHERE playlist_key = ?", "DELETE FROM Playlists_V2 WHERE key_id = ?"})
    {
        // Leaving before Commit gives up the whole deletion, including the statements that had
        // succeeded.
        if (Execute(statement, {key}) != 0)
            return;
    }
    transaction.Commit();
}

void PresetBrowserModel::InsertPlaylistSong(const std::string& playlistKey, const std::string& songName,
                                            int32_t index)
{
    Execute("INSERT OR IGNORE INTO Playlist_Songs (playlist_key, name, idx) VALUES (?, ?, ?)",
            {TagOrPlaylistKey(playlistKey), songName, int64_t{index}});
}

void PresetBrowserModel::SetSongIndex(const std::string& playlistKey, const std::string& songName,
                                      int32_t index)
{
    // The name alone would also move songs of the same name in other playlists.
    Execute("UPDATE Playlist_Songs SET idx = ? WHERE playlist_key = ? AND name = ?",
            {int64_t{index}, TagOrPlaylistKey(playlistKey), songName});
}

std::string PresetBrowserModel::GetPlaylistSongKeyId(const std::string& playlistKey,
                                                     const std::string& songName)
{
    if (songName.empty())
        return {};
    return LookUpText("SELECT key_id FROM Playlist_Songs WHERE playlist_key = ? AND name = ?",
                      {TagOrPlaylistKey(playlistKey), songName});
}

bool PresetBrowserModel::PlaylistHasSong(const std::string& playlistName, const std::string& instrumentKey,
                                         const std::string& songName)
{
    // Any key text found means that the song exists. The join finds the playlist by name and
    // instrument, so the caller needs no playlist key.
    return !LookUpText("SELECT ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = "
                       "ps.playlist_key WHERE p.name = ? AND p.instrument_key = ? AND ps.name = ?",
                       {playlistName, TagOrPlaylistKey(instrumentKey), songName})
                .empty();
}

void PresetBrowserModel::RenameSong(const std::string& playlistKey, const std::string& oldName,
                                    const std::string& newName)
{
    // Here the new name is bound first, then the old one, then the key; both names are texts, so
    // swapping them would go unnoticed and rename the wrong way round.
    Execute("UPDATE Playlist_Songs SET name = ? WHERE name = ? AND playlist_key = ?",
            {newName, oldName, TagOrPlaylistKey(playlistKey)});
}

void PresetBrowserModel::DeleteSong(const std::string& playlistKey, const std::string& songName)
{
    // The name is bound before the key, the reverse of SetSongIndex and GetPlaylistSongKeyId.
    Execute("DELETE FROM Playlist_Songs WHERE name = ? AND playlist_key = ?",
            {songName, TagOrPlaylistKey(playlistKey)});
}

} // namespace Brenvik::JuceBrenvikLib
