#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kSchemaLogCategory = "database";

// The preset table's statement carries its column defaults as numbers.
constexpr int32_t kDefaultVariationKey = 1;
constexpr int32_t kNotFeaturedIndex = 10000;

std::string BuildPresetIdStatement()
{
    const std::string variation = std::to_string(kDefaultVariationKey);
    return "CREATE TABLE IF NOT EXISTS `Preset_Id` ( `key_id` INTEGER, `name`\tTEXT NOT NULL, "
           "`type`\tINTEGER NOT NULL DEFAULT 0, `type_v2`\tINTEGER NOT NULL DEFAULT 0, `subtype_v2` "
           "INTEGER NOT NULL DEFAULT 0, `instrument_key` INTEGER NOT NULL, `sound_designer` INTEGER NOT "
           "NULL, `rating` REAL NOT NULL DEFAULT 0.0, `pack`\tINTEGER NOT NULL, `comment` TEXT NOT NULL "
           "DEFAULT '', `file_path` TEXT UNIQUE NOT NULL, `time_last_save` TEXT NOT NULL, "
           "`time_last_open` TEXT NOT NULL DEFAULT 0, `favorite`\tINTEGER DEFAULT 0, "
           "`instrument_variation_key_id`\tINTEGER DEFAULT " +
           variation + ", `featured_idx` INTEGER DEFAULT " + std::to_string(kNotFeaturedIndex) +
           ", `mode`\tINTEGER DEFAULT 0, `instrument_key_part1` INTEGER DEFAULT 0, "
           "`instrument_key_part2` INTEGER DEFAULT 0, `instrument_variation_part1_key_id`\tINTEGER "
           "DEFAULT " +
           variation + ", `instrument_variation_part2_key_id`\tINTEGER DEFAULT " + variation +
           ", `instrument_version` TEXT NOT NULL DEFAULT '', `instrument_version_part1` TEXT NOT NULL "
           "DEFAULT '', `instrument_version_part2` TEXT NOT NULL DEFAULT '', `hide_in_browser` INTEGER "
           "DEFAULT 0, `instrument_renamed` INTEGER DEFAULT 0, `halvec_factory` INTEGER DEFAULT 0, "
           "`sample_duration` INTEGER DEFAULT 0, `artist` INTEGER DEFAULT 0, PRIMARY KEY(key_id), "
           "FOREIGN KEY(`instrument_key`) REFERENCES Instruments ( key_id ), FOREIGN KEY(`pack`) "
           "REFERENCES Packs (key_id), FOREIGN KEY(`type_v2`) REFERENCES Types_V2 (key_id), FOREIGN "
           "KEY(`subtype_v2`) REFERENCES Subtypes_V2 (key_id), FOREIGN KEY(`sound_designer`) REFERENCES "
           "Sound_Designers (key_id), FOREIGN KEY(`artist`) REFERENCES Artists (key_id)); ";
}

const std::string kPresetIdStatement = BuildPresetIdStatement();

// The file format: log name and creation text of each table, in creation
// order, exactly as files of this format store them. The plain CREATE TABLE
// ones fail harmlessly on a file that has them.
const std::pair<const char*, const char*> kTables[] = {
    {"Status", "CREATE TABLE IF NOT EXISTS `Status` (`name` TEXT NOT NULL, `value` TEXT NOT NULL, "
               "`timestamp` TEXT NOT NULL, PRIMARY KEY(name)); "},
    {"Booleans", "CREATE TABLE IF NOT EXISTS `Booleans` (`value` INTEGER NOT NULL, PRIMARY KEY(value)); "
                 "INSERT OR IGNORE INTO Booleans VALUES (0),(1);"},
    {"Characteristics_Types",
     "CREATE TABLE IF NOT EXISTS `Characteristics_Types` (`key_id` INTEGER, `name` TEXT "
     "UNIQUE NOT NULL, PRIMARY KEY(key_id));"},
    {"Characteristics",
     "CREATE TABLE IF NOT EXISTS `Characteristics` (`key_id` INTEGER, `name` TEXT UNIQUE NOT "
     "NULL, `type_key` INTEGER, FOREIGN KEY(`type_key`) REFERENCES "
     "Characteristics_Types(key_id), PRIMARY KEY(key_id));"},
    {"Instruments", "CREATE TABLE IF NOT EXISTS `Instruments` (`key_id` INTEGER, `name` TEXT NOT NULL, "
                    "`display_name` TEXT NOT NULL DEFAULT '', `version` TEXT NOT NULL, `category_id` "
                    "INTEGER, PRIMARY KEY(key_id));"},
    {"Types", "CREATE TABLE IF NOT EXISTS `Types` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
              "PRIMARY KEY(key_id)); "},
    {"Types_V2", "CREATE TABLE IF NOT EXISTS `Types_V2` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
                 "PRIMARY KEY(key_id)); "},
    {"Subtypes_V2", "CREATE TABLE IF NOT EXISTS `Subtypes_V2` (`key_id` INTEGER NOT NULL, `name`  TEXT NOT "
                    "NULL DEFAULT '', `type_key` INTEGER NOT NULL, PRIMARY KEY(key_id), FOREIGN "
                    "KEY(`type_key`) REFERENCES Types_V2(key_id), CONSTRAINT uc_Subtypes UNIQUE (name, "
                    "type_key)); "},
    {"Packs", "CREATE TABLE IF NOT EXISTS `Packs` ( `key_id` INTEGER, `name` TEXT NOT NULL, `factory` "
              "INTEGER DEFAULT 0, PRIMARY KEY(key_id),CONSTRAINT uc_Pack UNIQUE (name, factory));"},
    {"Sound_Designers",
     "CREATE TABLE IF NOT EXISTS `Sound_Designers` ( `key_id` INTEGER, `name` TEXT UNIQUE NOT "
     "NULL, PRIMARY KEY(key_id)); "},
    {"Artists", "CREATE TABLE IF NOT EXISTS `Artists` ( `key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
                "PRIMARY KEY(key_id)); "},
    {"Preset_Id", kPresetIdStatement.c_str()},
    {"Preset_Characteristics",
     "CREATE TABLE IF NOT EXISTS `Preset_Characteristics` ( `key_id` INTEGER NOT NULL, "
     "`preset_key` INTEGER, `characteristic_key` INTEGER, PRIMARY KEY(key_id), FOREIGN "
     "KEY(`preset_key`) REFERENCES Preset_Id(key_id), FOREIGN KEY(`characteristic_key`) "
     "REFERENCES Characteristics(key_id), CONSTRAINT uc_Preset_Char UNIQUE "
     "(preset_key,characteristic_key)); "},
    {"Variations", "CREATE TABLE IF NOT EXISTS `Variations` (`key_id` INTEGER, `name` TEXT NOT NULL DEFAULT "
                   "'', `display_name` TEXT NOT NULL DEFAULT '', `variation_idx` INTEGER DEFAULT 0, "
                   "`instrument_id` INTEGER DEFAULT 0, PRIMARY KEY(key_id), FOREIGN KEY(`instrument_id`) "
                   "REFERENCES Instruments(key_id), CONSTRAINT uc_Variation UNIQUE "
                   "(variation_idx,name,instrument_id)); "},
    {"Playlists", "CREATE TABLE IF NOT EXISTS `Playlists` (`key_id` INTEGER, `name` TEXT NOT NULL DEFAULT "
                  "'', `idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, `factory` INTEGER "
                  "DEFAULT 0, `notes` TEXT NOT NULL DEFAULT '',  PRIMARY KEY(key_id));"},
    {"Preset_Playlists",
     "CREATE TABLE IF NOT EXISTS `Preset_Playlists` ( `key_id` INTEGER NOT NULL, `preset_key` "
     "INTEGER DEFAULT -1, `playlist_key` INTEGER, `idx` INTEGER DEFAULT 0, PRIMARY "
     "KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), FOREIGN "
     "KEY(`playlist_key`) REFERENCES Playlists(key_id) ); "},
    {"Preset_ProductIds",
     "CREATE TABLE IF NOT EXISTS `Preset_ProductIds` ( `key_id` INTEGER NOT NULL, "
     "`preset_key` INTEGER NOT NULL, `product_id` INTEGER NOT NULL, PRIMARY KEY(key_id), "
     "FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), CONSTRAINT uc_Preset_ProductId "
     "UNIQUE (preset_key,product_id)); "},
    {"Purchasable_Packs",
     "CREATE TABLE `Purchasable_Packs` (`product_id`    INTEGER NOT NULL,`instrument_id` "
     "INTEGER DEFAULT 0,`name`  TEXT NOT NULL,`buy_url`  TEXT NOT NULL DEFAULT '',`baseline`  "
     "TEXT NOT NULL,`description`  TEXT NOT NULL,`issued_on` TEXT NOT NULL DEFAULT "
     "'not-a-date-time',`price` TEXT,`is_free` INTEGER DEFAULT 0,`preset_count` INTEGER "
     "DEFAULT 0,`icons_folder` TEXT NOT NULL DEFAULT '',`parents` TEXT NOT NULL DEFAULT "
     "'',`title_color` TEXT NOT NULL DEFAULT '',`bg_color` TEXT NOT NULL DEFAULT "
     "'',`base_price` TEXT DEFAULT '',`is_currently_free` INTEGER DEFAULT 0,`offer_label` "
     "TEXT NOT NULL DEFAULT '',`discount` TEXT NOT NULL DEFAULT '',`owned` INTEGER NOT NULL "
     "DEFAULT 0,`in_cart` INTEGER NOT NULL DEFAULT 0,`is_new` INTEGER NOT NULL DEFAULT "
     "1,`sound_designer` TEXT NOT NULL DEFAULT '',`hash` INTEGER NOT NULL DEFAULT 0,PRIMARY "
     "KEY(`product_id`,`instrument_id`), FOREIGN KEY(`instrument_id`) REFERENCES "
     "Instruments(key_id) ); "},
    {"Purchasable_Packs_Preview",
     "CREATE TABLE `Purchasable_Packs_Preview` (`key_id` INTEGER NOT NULL, `product_id`    "
     "INTEGER NOT NULL,`instrument_id` INTEGER DEFAULT 0,`name`  TEXT NOT NULL,PRIMARY "
     "KEY(`key_id`), FOREIGN KEY(`product_id`,`instrument_id`) REFERENCES "
     "Purchasable_Packs(product_id,instrument_id), CONSTRAINT uc_Pack_Preview UNIQUE "
     "(product_id,instrument_id,name)); "},
    {"Purchasable_Packs_Presets",
     "CREATE TABLE 'Purchasable_Packs_Presets' (`key_id` INTEGER NOT NULL, `product_id` "
     "INTEGER NOT NULL, `name` TEXT NOT NULL, PRIMARY KEY(`key_id`), FOREIGN "
     "KEY(`product_id`) REFERENCES Purchasable_Packs(product_id), CONSTRAINT uc_Pack_Presets "
     "UNIQUE (product_id,name)); "},
    {"Genres", "CREATE TABLE `Genres` (`key_id` INTEGER NOT NULL, `name`  TEXT UNIQUE NOT NULL, PRIMARY "
               "KEY(`key_id`)); "},
    {"SubGenres", "CREATE TABLE `SubGenres` (`key_id` INTEGER NOT NULL, `genre_id` INTEGER NOT NULL, "
                  "`name`  TEXT UNIQUE NOT NULL, PRIMARY KEY(`key_id`), FOREIGN KEY(`genre_id`) REFERENCES "
                  "Genres(key_id)); "},
    {"Purchasable_Packs_SubGenres",
     "CREATE TABLE 'Purchasable_Packs_SubGenres' (`product_id` INTEGER NOT NULL, "
     "`subgenre_id` INTEGER NOT NULL, PRIMARY KEY(`product_id`, `subgenre_id`), FOREIGN "
     "KEY(`product_id`) REFERENCES Purchasable_Packs(product_id), FOREIGN KEY(`subgenre_id`) "
     "REFERENCES SubGenres(key_id) ); "},
    {"Demo_Songs", "CREATE TABLE 'Demo_Songs' (`key_id` INTEGER NOT NULL, `title` TEXT NOT NULL, `file` "
                   "TEXT NOT NULL DEFAULT '', `description` TEXT NOT NULL DEFAULT '', `url` TEXT UNIQUE NOT "
                   "NULL DEFAULT '', PRIMARY KEY(`key_id`)); "},
    {"Purchasable_Packs_DemoSongs",
     "CREATE TABLE 'Purchasable_Packs_DemoSongs' (`product_id` INTEGER NOT NULL, `song_id` "
     "INTEGER NOT NULL, PRIMARY KEY(`product_id`, `song_id`), FOREIGN KEY(`product_id`) "
     "REFERENCES Purchasable_Packs(product_id), FOREIGN KEY(`song_id`) REFERENCES "
     "Demo_Songs(key_id) ); "},
    {"Preset_Metadata",
     "CREATE TABLE IF NOT EXISTS `Preset_Metadata`(`key_id` INTEGER NOT NULL, `preset_key` "
     "INTEGER NOT NULL, `name`  TEXT NOT NULL,`value`  TEXT NOT NULL,PRIMARY KEY(`key_id`), "
     "FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), CONSTRAINT uc_Metadata UNIQUE "
     "(preset_key,name)); "},
    {"Tags", "CREATE TABLE IF NOT EXISTS `Tags` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
             "PRIMARY KEY(key_id))"},
    {"Preset_Tags", "CREATE TABLE `Preset_Tags` ( `key_id` INTEGER NOT NULL, `preset_key` INTEGER, `tag_key` "
                    "INTEGER, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), "
                    "FOREIGN KEY(`tag_key`) REFERENCES Tags(key_id), CONSTRAINT uc_Preset_tags UNIQUE "
                    "(preset_key,tag_key))"},
    {"Tags_V2", "CREATE TABLE IF NOT EXISTS `Tags_V2` (`key_id` INTEGER NOT NULL, `idx` INTEGER NOT NULL "
                "DEFAULT 0,`name` TEXT UNIQUE NOT NULL DEFAULT '', `display_name` TEXT UNIQUE NOT NULL "
                "DEFAULT '', `show_in_menu` INTEGER NOT NULL DEFAULT 1, `color` TEXT NOT NULL DEFAULT "
                "'FFFFFF', PRIMARY KEY(key_id))"},
    {"Preset_Tags_V2",
     "CREATE TABLE IF NOT EXISTS `Preset_Tags_V2` (`preset_key` INTEGER NOT NULL, `tag_key` "
     "INTEGER NOT NULL, `date_added` TEXT NOT NULL, PRIMARY KEY(preset_key, tag_key), FOREIGN "
     "KEY(`preset_key`) REFERENCES Preset_Id(key_id), FOREIGN KEY(`tag_key`) REFERENCES "
     "Tags_V2(key_id))"},
    {"Playlists_V2", "CREATE TABLE IF NOT EXISTS `Playlists_V2` (`key_id` INTEGER, `name` TEXT NOT NULL "
                     "DEFAULT '', `instrument_key` INTEGER NOT NULL, `idx` INTEGER DEFAULT 0,`last_change` "
                     "TEXT NOT NULL, PRIMARY KEY(key_id),UNIQUE(`name`, `instrument_key`), FOREIGN "
                     "KEY(instrument_key) REFERENCES Instruments(key_id))"},
    {"Playlist_Presets",
     "CREATE TABLE IF NOT EXISTS `Playlist_Presets` ( `preset_key` INTEGER NOT NULL, "
     "`playlist_key` INTEGER NOT NULL, `song_key` INTEGER NOT NULL, `idx` INTEGER DEFAULT 0, "
     "`uuid` TEXT NOT NULL, PRIMARY KEY(`preset_key`), FOREIGN KEY(`preset_key`) REFERENCES "
     "`Preset_Id`(`key_id`), FOREIGN KEY(`playlist_key`) REFERENCES `Playlists_V2`(`key_id`), "
     "FOREIGN KEY(`song_key`) REFERENCES `Playlist_Songs`(`key_id`))"},
    {"Songs", "CREATE TABLE IF NOT EXISTS `Playlist_Songs` (`key_id` INTEGER, `playlist_key` INTEGER "
              "NOT NULL, `name` TEXT NOT NULL, `idx` INTEGER DEFAULT 0, PRIMARY KEY(`key_id`), "
              "UNIQUE(`playlist_key`, `name`), FOREIGN KEY(`playlist_key`) REFERENCES "
              "Playlists_V2(`key_id`))"},
    {"Featured", "CREATE TABLE IF NOT EXISTS `Featured` (`key_id` INTEGER NOT NULL, `featured_idx` "
                 "INTEGER NOT NULL, `instrument_key` INTEGER NOT NULL, `preset_key` INTEGER NOT NULL, "
                 "PRIMARY KEY(key_id), FOREIGN KEY(`instrument_key`) REFERENCES Instruments(key_id), "
                 "FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), CONSTRAINT uc_Featured "
                 "UNIQUE(preset_key, instrument_key, featured_idx)); "},
    {"Descriptions", "CREATE TABLE IF NOT EXISTS `Descriptions` (`key_id` INTEGER NOT NULL, "
                     "`table_display_name` TEXT NOT NULL, `name` TEXT NOT NULL, `description` TEXT, PRIMARY "
                     "KEY(key_id), CONSTRAINT uc_Descriptions UNIQUE(table_display_name, name) ); "},
    {"Preset_Recommendation_Coords",
     "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Coords` ( `key_id` INTEGER, "
     "`note_value` INTEGER NOT NULL, `coordinates` BLOB NOT NULL, `file_path` TEXT UNIQUE NOT "
     "NULL, PRIMARY KEY(key_id) ); "},
    {"Preset_Recommendation_Names",
     "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Names` ( `key_id` INTEGER, "
     "`file_path` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id)); "},
};

const char* const kIndexes[] = {
    "CREATE INDEX presetkey_productid ON Preset_ProductIds(preset_key, product_id)",
    "CREATE INDEX pid_instkey ON Preset_Id(instrument_key)",
    "CREATE INDEX pack_name ON Packs(name)",
    "CREATE INDEX charac_name ON Characteristics(name)",
    "CREATE INDEX pid_instkey1 ON Preset_Id(instrument_key_part1)",
    "CREATE INDEX pid_instkey2 ON Preset_Id(instrument_key_part2)",
    "CREATE INDEX charac_type_name ON Characteristics_Types(name)",
};

// The lookups by name and bank that saves, loads and the remote control make
// once per preset: without them each scans every row. Added to files of
// this schema made before they were; other programs reading the file
// ignore them.
const char* const kLookupIndexes = "CREATE INDEX IF NOT EXISTS pid_name ON Preset_Id(name); "
                                   "CREATE INDEX IF NOT EXISTS pid_pack ON Preset_Id(pack);";

// SQLite's codes of a file that is damaged or not a database at all: a
// header it does not know ("unsupported file format") answers the plain
// error code.
constexpr int32_t kSqliteError = 1;
constexpr int32_t kCorrupt = 11;
constexpr int32_t kSqliteFormat = 24;
constexpr int32_t kNotADatabase = 26;

bool IsDamage(int32_t code)
{
    return code == kSqliteError || code == kCorrupt || code == kSqliteFormat || code == kNotADatabase;
}

// The name a table's creation text gives it, without its quotes.
std::string CreatedTableName(const std::string& sql)
{
    size_t at = sql.find("CREATE TABLE ") + std::string("CREATE TABLE ").size();
    if (sql.compare(at, 14, "IF NOT EXISTS ") == 0)
        at += 14;
    const size_t end = sql.find_first_of("`'", at + 1);
    return sql.substr(at + 1, end - at - 1);
}

// How many of the format's tables the file lacks.
size_t MissingTableCount(Database& database)
{
    std::vector<std::string> present;
    database.execute("SELECT name FROM sqlite_master WHERE type = 'table'", FirstColumnListRowCallback,
                     &present);
    size_t missing = 0;
    for (const auto& table : kTables)
        missing += std::find(present.begin(), present.end(), CreatedTableName(table.second)) == present.end();
    return missing;
}

} // namespace

void PresetBrowserModel::CreateTables()
{
    if (mDatabase == nullptr)
        return;
    // Two instances starting on a new library make the tables at once: the
    // write lock is taken before the first, so that one connection makes
    // them all and the other finds them made, never half each.
    ScopedTransaction transaction(*mDatabase, /*immediate=*/true);
    if (!transaction.Began())
    {
        BRENVIK_LOG(kSchemaLogCategory, kLogWarning, "The tables of ", mDatabasePath,
                    " are not made now: ", mDatabase->DescribeResult(transaction.BeginResult()));
        return;
    }
    try
    {
        for (const auto& [name, sql] : kTables)
        {
            BRENVIK_LOG(kSchemaLogCategory, kLogNotice, "Creating table ", name, " : ");
            // A plain CREATE TABLE fails on a file that has the table; any
            // other failure leaves the file as it was.
            const int32_t result = mDatabase->execute(sql);
            if (result != 0 && (result != kSqliteError ||
                                std::string_view(sql).find("IF NOT EXISTS") != std::string_view::npos))
            {
                BRENVIK_LOG(kSchemaLogCategory, kLogError, "The table ", name, " of ", mDatabasePath,
                            " could not be made: ", mDatabase->DescribeResult(result));
                return;
            }
            BRENVIK_LOG(kSchemaLogCategory, kLogNotice, "-> success");
        }
        for (const char* sql : kIndexes)
            mDatabase->execute(sql);
        mDatabase->SetUserVersion(kSchemaVersion);
        if (!transaction.Commit())
            BRENVIK_LOG(kSchemaLogCategory, kLogError, "Tables not created correctly :(");
    }
    catch (const std::runtime_error&)
    {
        BRENVIK_LOG(kSchemaLogCategory, kLogNotice, "-> fail");
        throw;
    }
}

void PresetBrowserModel::CheckSchemaVersionIfHeld()
{
    if (mSchemaHeld)
        CheckSchemaVersion();
}

void PresetBrowserModel::CheckSchemaVersion()
{
    if (mDatabase == nullptr)
        return;
    const auto countTables = [this]
    {
        uint64_t tables = 0;
        mDatabase->execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'",
                           SingleUnsignedRowCallback, &tables);
        return tables;
    };
    int32_t result = 0;
    const int32_t version = mDatabase->GetUserVersion(&result);
    // A held file answers nothing about itself: neither damaged nor new.
    mSchemaHeld = result == Database::kBusy || result == Database::kLocked;
    mReadHeld = mSchemaHeld;
    if (mSchemaHeld)
    {
        BRENVIK_LOG(kSchemaLogCategory, kLogWarning, "The preset database ", mDatabasePath,
                    " is held by another program: its schema is checked once it is free");
        return;
    }
    // A file its disk cannot serve (an I/O error, a shared memory the disk
    // cannot back) is not damaged: it is left as it is and not used.
    if (result != 0 && !IsDamage(result))
    {
        const std::string memory = mDatabase->TakeSharedMemoryFailure();
        throw std::runtime_error("it cannot be read: " + (memory.empty() ? mDatabase->DescribeResult(result)
                                                                         : "its shared memory file is not "
                                                                           "backed by the disk (" +
                                                                               memory + ")"));
    }
    // A file whose first page reads may still be damaged further on, where
    // every statement on the presets would fail session after session; an
    // index whose pages read but whose keys are wrong hides rows from the
    // lookups, which only the whole check finds.
    std::string check;
    const int32_t checked =
        result == 0 ? mDatabase->execute("PRAGMA integrity_check(1)", SingleTextRowCallback, &check) : result;
    if (IsDamage(result) || IsDamage(checked) || (checked == 0 && check != "ok"))
    {
        BRENVIK_LOG(kSchemaLogCategory, kLogError, "The preset database ", mDatabasePath,
                    " is damaged (code ", result != 0 ? result : checked,
                    check.empty() || check == "ok" ? "" : ": " + check, ")");
        KeepUserData();
        const std::string aside = mDatabase->ReplaceWithNewFile();
        CreateTables();
        // What SQLite could not read of the old file (behind a damaged
        // header, schema or page) is read from its pages.
        if (!aside.empty())
            KeepUserDataOfPages(aside);
    }
    else if (version > kSchemaVersion)
    {
        // A later program's schema: its statements are not ours, and its
        // file is that program's, used as it is. The session lists from a
        // database of its own, with what the user gave the presets in it.
        BRENVIK_LOG(kSchemaLogCategory, kLogNotice, "The preset database ", mDatabasePath,
                    " has the schema version ", version, ", newer than ", kSchemaVersion);
        KeepUserData();
        mNewerSchema = version;
        return;
    }
    else if (version != 0 && version < kSchemaVersion)
    {
        // Going on with the old schema would fail every statement: a file
        // that cannot be emptied (another process holds it) makes way.
        if (!mDatabase->EmptyDatabase() || countTables() != 0)
            mDatabase->ReplaceWithNewFile();
        CreateTables();
    }
    else if (version == 0)
        CreateTables();
    // A file that lacks some of the tables (one an older start made half)
    // gets them: without them it would list no preset, factory ones
    // included, at every start.
    if (const size_t missing = MissingTableCount(*mDatabase); missing != 0)
    {
        if (missing < std::size(kTables))
            BRENVIK_LOG(kSchemaLogCategory, kLogWarning, "The preset database ", mDatabasePath, " lacks ",
                        missing, " of its tables: they are made");
        CreateTables();
        // A file that opens but takes no write (its disk full, its folder
        // read-only) would list no preset, factory ones included.
        if (MissingTableCount(*mDatabase) != 0)
        {
            const int32_t probe = mDatabase->execute("BEGIN IMMEDIATE");
            if (probe == Database::kBusy || probe == Database::kLocked)
            {
                mSchemaHeld = true;
                return;
            }
            if (probe == 0)
                mDatabase->execute("ROLLBACK");
            throw std::runtime_error("no table can be written in it");
        }
    }
    mDatabase->execute(kLookupIndexes);
    // The check read every page of the file into this connection's cache,
    // which each instance keeps: the pages go, the queries bring back the
    // ones they read.
    mDatabase->execute("PRAGMA shrink_memory");
}

} // namespace Brenvik::JuceBrenvikLib
