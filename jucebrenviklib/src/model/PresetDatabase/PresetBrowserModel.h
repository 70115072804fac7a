#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

namespace Brenvik::JuceBrenvikLib
{

// The lookup keys of the database read in one go while many preset files
// are registered.
struct PresetNameSets
{
    std::map<std::pair<std::string, bool>, int32_t> banks;
    std::map<std::string, int32_t> soundDesigners;
    std::map<std::string, int32_t> artists;
    std::map<std::string, int32_t> types;
    std::map<std::string, int32_t> legacyTypes;
    std::map<std::pair<std::string, int32_t>, int32_t> subtypes;
    // (characteristic name, characteristic type name) to key.
    std::map<std::pair<std::string, std::string>, int32_t> characteristics;
};

// What a preset row holds beyond the preset's identity.
struct PresetRowExtras
{
    int32_t hidden = 0;
    std::vector<int32_t> productIds;
};

// A tag as the database stores it; colour as six hexadecimal digits.
struct TagRow
{
    std::string name;
    std::string displayName;
    std::string colour;
};

// The SQL side of the preset browser: the database file, its schema and the
// statements on presets and lookup tables, with the browser's list state.
// A file that cannot be opened (its folder read-only, full or gone), that
// this user may not write, or that another program holds so that it cannot
// be read, is replaced for the session by one in the user's private folder,
// which the population fills from the preset files (starting from a copy of
// the user's file when it reads); a library that cannot be loaded
// leaves the model without a database: every statement then does nothing
// and the plug-in works on without a browser.
class PresetBrowserModel
{
public:
    static constexpr int32_t kSchemaVersion = 50;
    static constexpr int32_t kBusyTimeoutMs = 1000;
    static constexpr const char* kDatabaseFileName = "db.db3";

    // Opens the file (libraryPath empty: "libsqlite" from the shared-library
    // folder) and brings its schema to the current version.
    explicit PresetBrowserModel(std::string databasePath, std::string libraryPath = {},
                                int32_t busyTimeoutMs = kBusyTimeoutMs);

    // Null when the library, or neither file, could be opened.
    Database* GetDatabase() const { return mDatabase.get(); }
    // Where the session's database goes when the file cannot be opened or
    // written; empty when the private folder cannot be used. One per
    // process: two processes never share one.
    static std::string SessionDatabasePath(const std::string& databasePath);
    const std::string& GetDatabasePath() const { return mDatabasePath; }

    // Schema.
    void CreateTables();
    // New file: created; older version: emptied and created; unreadable,
    // not emptied or newer: moved aside and created anew. Throws when no
    // table can be written. A file held by another process is not judged:
    // the check waits for a thread that can wait for it.
    void CheckSchemaVersion();
    // The check again when the file was held at the last one.
    void CheckSchemaVersionIfHeld();
    // What the user gave the presets (likes, ratings, comments, last use)
    // in a file that is no longer used, damaged or a later program's: given
    // to the rows of the same files once they are listed, once. What a file
    // not listed yet should take waits in the database for a later start.
    void ApplyKeptUserData();
    // From now on the session works on a database of its own (see above),
    // starting from a copy of the file: for a file that reads but cannot
    // record what a start finds (its disk full). False when this session
    // already does, or none could be opened (the session then keeps the
    // file). No other thread may use the database meanwhile.
    bool UseSessionDatabase(const std::string& reason);
    bool IsOnSessionDatabase() const { return mOnSessionDatabase; }
    // Why the session has no database at all (the file and the session's
    // own could not be used); empty while it has one.
    std::string WhyNoDatabase() const;

    // Status rows.
    int32_t SetStatus(const std::string& name, const std::string& value);
    // The same with the row's time given (seconds since the epoch).
    int32_t SetStatus(const std::string& name, const std::string& value, uint64_t timestamp);
    int32_t GetStatus(const std::string& name, std::string& value, uint64_t& timestamp);

    // Deletes the rows of table whose key no row of referencingTable refers
    // to; the names must be plain identifiers, condition one of the
    // program's own constant texts.
    int32_t DeleteUnreferencedRows(const std::string& table, const std::string& referencingColumn,
                                   const std::string& referencingTable, const std::string& condition = {},
                                   const std::string& keyColumn = {});
    PresetNameSets LoadNameSets();
    std::map<std::pair<std::string, std::string>, int32_t> LoadCharacteristicKeys();

    // The path below the presets root (the database's folder), starting with
    // its separator when keepSeparator; the path unchanged when it does not
    // lie below the root.
    std::string GetPathRelativeToRoot(const std::string& path, bool keepSeparator) const;

    // Lookup tables.
    void RegisterInstrument(int32_t instrumentId);
    // Registers the instruments of these names (versioned, else the table's
    // plain name) and gives their ids in order; a name of no instrument is
    // logged and skipped. Throws CException for an empty name or an
    // instrument without a major version.
    std::vector<int32_t> RegisterInstruments(const std::vector<std::string>& names);
    void InsertInstruments(const std::set<int32_t>& instrumentIds);
    int32_t RegisterVariation(int32_t variationIndex, int32_t instrumentId, bool create);
    int32_t GetOrCreatePackKeyId(const std::string& name, bool factory);
    int32_t GetOrCreateSoundDesignerKeyId(const std::string& name);
    int32_t GetOrCreateArtistKeyId(const std::string& name);
    int32_t GetOrCreateTypeV2KeyId(const std::string& name);
    int32_t GetOrCreateSubtypeV2KeyId(const std::string& subtype, const std::string& type);
    std::string GetPackKeyId(const std::string& name, bool factory);
    std::string GetTypeV2KeyId(const std::string& name);
    std::string GetSubtypeV2KeyId(const std::string& subtype, const std::string& type);
    std::string GetCharacteristicTypeKeyId(const std::string& name);
    std::vector<std::string> GetSubtypeNamesOfType(const std::string& type, int32_t instrumentId);
    void InsertPacks(const std::set<std::pair<std::string, bool>>& banks);
    void InsertSoundDesigners(const std::set<std::string>& names);
    void InsertArtists(std::set<std::string>& names);
    void InsertTypesV2(const std::set<std::string>& names);
    void InsertTypes(const std::set<std::string>& names);
    void InsertSubtypesV2(const std::set<std::pair<std::string, std::string>>& subtypes);
    void InsertCharacteristics(const std::map<std::string, std::set<std::string>>& characteristics);
    void
    RegisterPresetCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics);

    // Preset rows. A row's key stays the same for as long as its file path
    // does, so that what refers to the preset keeps referring to it. Lookup
    // rows are created as needed, or, for many files whose names were
    // registered in one go, taken from registered.
    int64_t AddOrUpdatePreset(const PresetDataId& id, const std::string& filePath, uint64_t saveTime,
                              const PresetRowExtras& extras = {}, const PresetNameSets* registered = nullptr);
    // Rewrites the row of presetKey from id; the name only with writeName,
    // the hidden flag only when given.
    void UpdatePresetRow(int64_t presetKey, const PresetDataId& id, uint64_t saveTime,
                         std::optional<bool> hidden, bool writeName,
                         const PresetNameSets* registered = nullptr);
    // Links the preset to its characteristics, replacing its old links;
    // names missing from keys are left out and logged once.
    void LinkPresetToCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics,
                                     int64_t presetKey,
                                     const std::map<std::pair<std::string, std::string>, int32_t>& keys);
    void SetPresetProductIds(int64_t presetKey, const std::vector<int32_t>& productIds);
    void SetPresetMetadata(int64_t presetKey, const std::map<std::string, std::string>& metadata);
    // Deletes the row and every row that refers to it.
    void DeletePreset(int64_t presetKey, bool useTransaction);
    // The same for many, a statement per table for hundreds of keys at a
    // time; the caller's transaction.
    void DeletePresets(const std::vector<int64_t>& presetKeys);
    // SQLite's code: 0 when stored.
    int32_t SetPresetsFavorite(const std::vector<int64_t>& presetKeys, bool favourite);
    // 0 when no row has the path.
    int64_t GetPresetKeyIdFromPath(const std::string& filePath);
    std::string GetPresetFilePath(const PresetDataId& id, bool matchFactory, int32_t hidden = 0);
    void UpdatePresetFilePath(const std::string& oldPath, const std::string& newPath);
    void RenamePresetRow(const std::string& oldPath, const std::string& newName, const std::string& newPath);

    // Tags. Keys travel as the decimal texts the database gives back; an
    // empty name finds nothing and runs no statement.
    std::vector<TagRow> GetTags(bool shownInMenuOnly);
    std::vector<std::string> GetPresetTags(const std::string& presetPath);
    std::set<std::string> GetTagsOfPresets(const std::vector<std::string>& presetPaths);
    // The files of the presets of keys that have a tag, by tag.
    std::map<std::string, std::vector<std::string>>
    GetTaggedPresetFiles(const std::vector<int64_t>& presetKeys);
    std::string GetTagKeyId(const std::string& name);
    // The files the tag of tagKey holds, with the dates they were tagged on.
    std::vector<std::pair<std::string, uint64_t>> GetTagPresetFiles(const std::string& tagKey);
    std::string GetTagNameFromDisplayName(const std::string& displayName);
    // Fails (logged) when another tag has the name or the display name.
    void InsertTag(const std::string& name, const std::string& displayName, int32_t index, bool shownInMenu,
                   const std::string& colour);
    void UpdateTag(const std::string& tagKey, const std::string& name, const std::string& displayName,
                   int32_t index, bool shownInMenu, const std::string& colour);
    void SetTagDisplayName(const std::string& tagKey, const std::string& displayName);
    void SetTagShownInMenu(const std::string& tagKey, bool shown);

    // Playlists and their songs. A playlist is known by its name within an
    // instrument; a song by its name within a playlist.
    std::vector<std::string> GetPlaylistNames(const std::string& instrumentKey);
    std::string GetPlaylistKeyId(const std::string& name, const std::string& instrumentKey);
    // An existing playlist of that name and instrument is left as it is.
    void InsertPlaylist(const std::string& name, const std::string& instrumentKey, int32_t index);
    void RenamePlaylist(const std::string& playlistKey, const std::string& newName);
    void SetPlaylistIndex(const std::string& playlistKey, int32_t index);
    // Stamps every instrument's playlist of that name with the current time.
    void SetPlaylistLastChange(const std::string& name);
    std::string GetPlaylistLastChange(const std::string& playlistKey);
    // The playlist with its songs and preset links, all or nothing.
    void DeletePlaylist(const std::string& playlistKey);
    void InsertPlaylistSong(const std::string& playlistKey, const std::string& songName, int32_t index);
    void SetSongIndex(const std::string& playlistKey, const std::string& songName, int32_t index);
    std::string GetPlaylistSongKeyId(const std::string& playlistKey, const std::string& songName);
    bool PlaylistHasSong(const std::string& playlistName, const std::string& instrumentKey,
                         const std::string& songName);
    void RenameSong(const std::string& playlistKey, const std::string& oldName, const std::string& newName);
    // The song's preset links stay for the playlist file to bring in step.
    void DeleteSong(const std::string& playlistKey, const std::string& songName);

    // The filtered list and the current preset.
    std::vector<PresetListEntry> rows;
    PresetDataId currentPresetId;
    std::string currentPresetPath;
    int32_t currentPresetIndex = -1;
    int32_t browseIndex = -1;

    void SetCurrentPresetId(const PresetDataId& id, const std::string& path, int32_t rowIndex);
    std::vector<std::string> GetPresetPathsFromIndexes(const std::vector<int32_t>& indexes) const;
    int32_t FindCurrentPresetIndex() const;

private:
    // The lookup keys of a preset row, created as needed.
    struct PresetRowKeys
    {
        int64_t bank = 0;
        int64_t designer = 0;
        int64_t artist = 0;
        int64_t type = 0;
        int64_t subtype = 0;
        int64_t variation = 0;
        int64_t variation1 = 0;
        int64_t variation2 = 0;
    };
    PresetRowKeys ResolveRowKeys(const PresetDataId& id, const PresetNameSets* registered);
    int32_t Execute(const std::string& sql, const SqlValues& values = {}, RowCallback callback = nullptr,
                    void* context = nullptr);
    std::string LookUpText(const std::string& sql, const SqlValues& values);
    int64_t LookUpNumber(const std::string& sql, const SqlValues& values);

    // Opens path (the same Database again when there is one) and checks
    // its schema; no database when the library does not load.
    void Open(const std::string& path);
    bool OpenSessionDatabase(bool copy, bool newer);
    // Reads what ApplyKeptUserData gives back, as far as the file reads.
    void KeepUserData();
    // The same for the presets KeepUserData did not find, from the pages of
    // the damaged file at path, with the columns of this file's table.
    void KeepUserDataOfPages(const std::string& path);
    // Adds the values waiting in text (a status row) for the files rows
    // does not hold.
    void AppendWaitingUserData(const std::string& text, std::vector<SqlValues>& rows);
    // Why the file takes no write (its journal's shared memory cannot be
    // made, say); empty when it does or when another program holds it.
    std::string WhyNoWrite();
    // What WhyNoDatabase answers: the file's reason, then the session's;
    // nothing when sessionWhy is empty.
    void SetNoDatabaseReason(const std::string& sessionWhy);

    std::string mDatabasePath;
    std::string mLibraryPath;
    int32_t mBusyTimeoutMs = kBusyTimeoutMs;
    std::unique_ptr<Database> mDatabase;
    bool mOnSessionDatabase = false;
    // The schema version of a later program's file; 0 for any other.
    int32_t mNewerSchema = 0;
    std::mutex mKeptMutex;
    // File path, like, rating, comment and last use of a row, as stored.
    std::vector<SqlValues> mKept;
    std::atomic<bool> mSchemaHeld{false};
    // The last schema check could not even read the file.
    bool mReadHeld = false;
    // Why the file is not the one in use this session; empty when it is.
    std::string mSessionReason;
    mutable std::mutex mNoDatabaseMutex;
    std::string mNoDatabaseReason;
};

// The user-name checks of banks, presets, tags and playlists.

// The canonical form of path (resolving every link; it must exist) with
// resolve, else the weakly canonical form; path itself on any error.
std::string GetCanonicalPath(const std::string& path, bool resolve);

// The sound types in name order: of the effect taxonomy for an effect
// product, else of the instrument one.
std::vector<std::string> GetTaxonomyTypeNames(bool effectProduct);
// The type shown for a preset: its subtype (or type); "Other <type>" for
// the subtype "Other"; "<type> > <subtype>" in display mode 2.
std::string FormatPresetTypeLabel(int32_t typeDisplayMode, const PresetDataId& id, bool effectProduct);

} // namespace Brenvik::JuceBrenvikLib
