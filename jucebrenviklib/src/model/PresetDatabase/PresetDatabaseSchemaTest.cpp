#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SmallDisk.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::ReadWhole;
using testing::RunSqliteShell;
using testing::SqliteShellSession;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

const char* const kSchemaSummary =
    "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'), (SELECT COUNT(*) "
    "FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'); PRAGMA "
    "user_version; SELECT group_concat(value) FROM Booleans";

struct SchemaFile
{
    TempFolder folder;
    std::string path = folder / "db.db3";
    std::unique_ptr<PresetBrowserModel> Open(int32_t busyTimeoutMs = 1000) const
    {
        return std::make_unique<PresetBrowserModel>(path, SystemSqliteLibrary(), busyTimeoutMs);
    }
};

TEST(PresetDatabaseSchemaTest, ANewFileGetsEveryTableAndIndex)
{
    SchemaFile file;
    LogCapture log({"database"});
    auto model = file.Open();
    ASSERT_NE(model->GetDatabase(), nullptr);
    EXPECT_EQ(log.Matching("query failed").size(), 0u);
    EXPECT_EQ(log.Matching("Creating table Songs : ").size(), 1u);
    model.reset();
    EXPECT_EQ(RunSqliteShell(file.path, kSchemaSummary), "37|9\n50\n0,1\n");
    EXPECT_EQ(RunSqliteShell(file.path, "PRAGMA journal_mode"), "wal\n");
    // A file of this version made before the name and bank lookups were
    // indexed gets the indexes, and keeps its rows.
    RunSqliteShell(file.path,
                   "DROP INDEX pid_name; DROP INDEX pid_pack; INSERT INTO Preset_Id (name, "
                   "instrument_key, sound_designer, pack, file_path, time_last_save) VALUES ('kept', "
                   "1, 0, 0, '/kept', '0')");
    file.Open().reset();
    EXPECT_EQ(RunSqliteShell(file.path, kSchemaSummary + std::string("; SELECT name FROM Preset_Id")),
              "37|9\n50\n0,1\nkept\n");
    EXPECT_NE(RunSqliteShell(file.path, "EXPLAIN QUERY PLAN SELECT key_id FROM Preset_Id WHERE name = 'x'")
                  .find("pid_name"),
              std::string::npos);
    RunSqliteShell(file.path, "DELETE FROM Preset_Id");
    // Files of this format store the creation texts as written.
    EXPECT_EQ(RunSqliteShell(file.path, "SELECT sql FROM sqlite_master WHERE name = 'Status'"),
              "CREATE TABLE `Status` (`name` TEXT NOT NULL, `value` TEXT NOT NULL, `timestamp` TEXT NOT "
              "NULL, PRIMARY KEY(name))\n");
    const std::string presetTable =
        RunSqliteShell(file.path, "SELECT sql FROM sqlite_master WHERE name = 'Preset_Id'");
    EXPECT_EQ(presetTable.rfind("CREATE TABLE `Preset_Id` ( `key_id` INTEGER, `name`\tTEXT NOT NULL, ", 0),
              0u);
    EXPECT_EQ(std::count(presetTable.begin(), presetTable.end(), '\t'), 9);
    EXPECT_NE(
        presetTable.find("`instrument_variation_part2_key_id`\tINTEGER DEFAULT 1, `instrument_version` "),
        std::string::npos);

    // Column defaults and the bank constraint.
    RunSqliteShell(file.path, "INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                              "time_last_save) VALUES ('p', 1, 0, 0, '/x', '0')");
    EXPECT_EQ(RunSqliteShell(file.path,
                             "SELECT instrument_variation_key_id, featured_idx, mode, "
                             "instrument_variation_part1_key_id, instrument_variation_part2_key_id, "
                             "instrument_version || '.', time_last_open, rating FROM Preset_Id"),
              "1|10000|0|1|1|.|0|0.0\n");
    EXPECT_EQ(RunSqliteShell(file.path, "INSERT INTO Packs (name, factory) VALUES ('B', 0), ('B', 1); "
                                        "SELECT COUNT(*) FROM Packs"),
              "2\n");
    EXPECT_NE(RunSqliteShell(file.path, "INSERT INTO Packs (name, factory) VALUES ('B', 1)").find("UNIQUE"),
              std::string::npos);
}

// A later program's file is left as it is: the session lists from a
// database of its own, and says so once.
TEST(PresetDatabaseSchemaTest, OlderVersionsAreRebuiltNewerOnesLeftAsTheyAre)
{
    const TempFolder runtime;
    const testing::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    struct Case
    {
        int32_t version;
        std::string rowsAfter;
        bool newer;
    };
    const Case cases[] = {
        {49, "0", false}, // emptied and created anew
        {0, "1", false},  // tables of a file without version are kept
        {-3, "0", false}, // a negative version is an old one
        {51, "1", true},  {999, "1", true},
    };
    for (const Case& c : cases)
    {
        SchemaFile file;
        file.Open().reset();
        RunSqliteShell(file.path,
                       "INSERT INTO Sound_Designers (name) VALUES ('kept'); PRAGMA user_version = " +
                           std::to_string(c.version));
        const std::string before = ReadWhole(file.path);
        LogCapture log({"database"});
        auto model = file.Open();
        ASSERT_NE(model->GetDatabase(), nullptr);
        EXPECT_EQ(model->GetDatabase()->GetPath() != file.path, c.newer) << c.version;
        model.reset();
        EXPECT_FALSE(std::filesystem::exists(file.path + ".unreadable")) << c.version;
        EXPECT_EQ(RunSqliteShell(file.path, "SELECT COUNT(*) FROM Sound_Designers"), c.rowsAfter + "\n")
            << c.version;
        if (!c.newer)
        {
            EXPECT_EQ(RunSqliteShell(file.path, kSchemaSummary), "37|9\n50\n0,1\n") << c.version;
            continue;
        }
        EXPECT_TRUE(ReadWhole(file.path) == before) << "the file changed: " << c.version;
        EXPECT_EQ(log.Matching("is not used (it has the schema version " + std::to_string(c.version) +
                               " of a later program")
                      .size(),
                  1u);
    }
}

// Two instances starting on a new library once left a file of this version
// with only the tables one of them made after the other gave up: it listed
// nothing at any later start. Such a file gets its missing tables and keeps
// the rows of those it has.
TEST(PresetDatabaseSchemaTest, AFileThatLacksSomeOfItsTablesGetsThemAndKeepsItsRows)
{
    SchemaFile file;
    file.Open().reset();
    RunSqliteShell(file.path,
                   "INSERT INTO Tags (name) VALUES ('kept'); DROP TABLE Status; DROP TABLE Booleans; "
                   "DROP TABLE Preset_Id; DROP TABLE Packs");
    LogCapture log({"database"});
    auto model = file.Open();
    ASSERT_NE(model->GetDatabase(), nullptr);
    EXPECT_EQ(model->GetDatabase()->GetPath(), file.path);
    model.reset();
    EXPECT_EQ(log.Matching("lacks 4 of its tables: they are made").size(), 1u);
    EXPECT_EQ(RunSqliteShell(file.path, kSchemaSummary + std::string("; SELECT name FROM Tags")),
              "37|9\n50\n0,1\nkept\n");
}

// A file that is no database, and one whose first page is intact (its
// version reads) but damaged beyond, which would fail every statement on the
// presets session after session.
TEST(PresetDatabaseSchemaTest, ADamagedFileIsMovedAsideAndReplaced)
{
    const auto damagedBeyondTheFirstPage = [](SchemaFile& file)
    {
        file.Open().reset();
        RunSqliteShell(file.path,
                       "PRAGMA journal_mode=DELETE; INSERT INTO Sound_Designers (name) VALUES ('a')");
        std::string bytes = ReadWhole(file.path);
        for (size_t k = 4096; k < bytes.size(); ++k)
            bytes[k] = static_cast<char>(k * 7);
        return bytes;
    };
    const struct
    {
        std::function<std::string(SchemaFile&)> make;
        const char* logged;
    } cases[] = {
        {[](SchemaFile&) { return std::string(8192, 'x'); }, "is damaged (code 26)"},
        {damagedBeyondTheFirstPage, "is damaged (code "},
    };
    for (const auto& c : cases)
    {
        SchemaFile file;
        const std::string bytes = c.make(file);
        file.folder.Write("db.db3", bytes);
        LogCapture log({"database"});
        auto model = file.Open();
        ASSERT_NE(model->GetDatabase(), nullptr);
        EXPECT_EQ(log.Matching(c.logged).size(), 1u) << c.logged;
        EXPECT_EQ(log.Matching("was moved aside to " + file.path + ".unreadable").size(), 1u);
        model.reset();
        EXPECT_EQ(ReadWhole(file.path + ".unreadable"), bytes);
        EXPECT_EQ(RunSqliteShell(file.path, kSchemaSummary), "37|9\n50\n0,1\n");
    }
}

TEST(PresetDatabaseSchemaTest, AnUpgradeThatCannotEmptyTheFileStartsANewOne)
{
    SchemaFile file;
    // An old program's file, in the rollback journal, held by another process.
    RunSqliteShell(file.path,
                   "CREATE TABLE Preset_Id (key_id INTEGER, name TEXT); INSERT INTO Preset_Id VALUES (1, "
                   "'old'); PRAGMA user_version = 40");
    SqliteShellSession other(file.path);
    other.Run("BEGIN IMMEDIATE; INSERT INTO Preset_Id VALUES (2, 'pending');");
    LogCapture log({"database"});
    auto model = file.Open(10);
    ASSERT_NE(model->GetDatabase(), nullptr);
    EXPECT_EQ(log.Matching("was moved aside to " + file.path + ".unreadable").size(), 1u);
    uint64_t tables = 0;
    model->GetDatabase()->execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'",
                                  SingleUnsignedRowCallback, &tables);
    EXPECT_EQ(tables, 37u);
    EXPECT_EQ(model->GetDatabase()->GetUserVersion(), 50);
    other.Run("ROLLBACK;");
    EXPECT_EQ(RunSqliteShell(file.path + ".unreadable", "SELECT name FROM Preset_Id; PRAGMA user_version"),
              "old\n40\n");
}

// A folder the file cannot be made in (read-only, gone), or a file that
// takes no write (its disk full), would leave the browser empty, the factory
// bank too: the session gets a database of its own, in the user's private
// folder.
TEST(PresetDatabaseSchemaTest, AFileThatCannotBeOpenedOrWrittenIsReplacedForTheSession)
{
    TempFolder folder;
    const std::string runtime = folder / "run";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const testing::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
    // A disk of its own, full.
    testing::SmallDisk full(folder / "full", testing::SmallDisk::Kind::kTmpfs, 64);
    full.FillTo(0);
    struct Case
    {
        std::string path;
        const char* logged;
    };
    std::vector<Case> cases = {{folder / "missing/db.db3", "cannot be used: Failed to open/create database"}};
    if (full.IsMounted())
        cases.push_back({folder / "full/db.db3", "cannot be used: no table can be written in it"});
    for (const auto& c : cases)
    {
        LogCapture log({"database"});
        PresetBrowserModel session(c.path, SystemSqliteLibrary());
        ASSERT_NE(session.GetDatabase(), nullptr) << c.path;
        EXPECT_EQ(log.Matching(c.logged).size(), 1u) << c.path;
        const std::string sessionPath = PresetBrowserModel::SessionDatabasePath(c.path);
        EXPECT_EQ(sessionPath.rfind(runtime + "/preset-database-", 0), 0u) << sessionPath;
        EXPECT_EQ(log.Matching("The preset database of this session is " + sessionPath).size(), 1u);
        // Paths stay those of the presets root the file was meant for.
        EXPECT_EQ(session.GetDatabasePath(), c.path);
        EXPECT_EQ(session.SetStatus("DBUpdate", "1"), 0);
        EXPECT_EQ(RunSqliteShell(sessionPath, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "1\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

    // Without the library no file helps: every statement is then inert.
    PresetBrowserModel noLibrary(folder / "db.db3", folder / "libsqlite.so");
    EXPECT_EQ(noLibrary.GetDatabase(), nullptr);
    EXPECT_EQ(noLibrary.SetStatus("DBUpdate", "1"), Database::kNotLoaded);
    EXPECT_EQ(noLibrary.AddOrUpdatePreset(PresetDataId(), folder / "a.preset", 0), 0);
    if (!full.IsMounted())
        GTEST_SKIP() << "the full disk's case: " << full.WhyNot();
}

// A file this user may not write is never opened for writing (SQLite would
// leave its journal files read-only beside it): the session works on a copy
// of its own, which lists what the file held and takes what is saved, and
// says so once.
TEST(PresetDatabaseSchemaTest, AReadOnlyFileIsLeftAsItIsAndTheSessionWorksOnACopy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file modes do not bind the superuser";
    SchemaFile file;
    const TempFolder runtime;
    const testing::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    file.Open().reset();
    RunSqliteShell(file.path, "INSERT INTO Sound_Designers (name) VALUES ('a')");
    std::filesystem::permissions(file.path, std::filesystem::perms::owner_read);
    std::filesystem::permissions(file.folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string before = ReadWhole(file.path);
    LogCapture log({"database"});
    auto model = file.Open(10);
    EXPECT_NE(model->GetOrCreateSoundDesignerKeyId("b"), 0);
    EXPECT_EQ(model->GetOrCreateSoundDesignerKeyId("a"), 1);
    EXPECT_EQ(
        log.Matching("The preset database " + file.path + " is not used (it is read-only for this user)")
            .size(),
        1u);
    EXPECT_EQ(log.Matching("attempt to write a readonly database").size(), 0u);
    model.reset();
    // Nothing of the user's file is lost, moved or added beside it.
    EXPECT_EQ(ReadWhole(file.path), before);
    EXPECT_FALSE(std::filesystem::exists(file.path + ".unreadable"));
    EXPECT_FALSE(std::filesystem::exists(file.path + "-shm"));
}

// SQLite maps its journal's shared memory file, which on a file system of
// 1 KB blocks it grows with holes behind the pages: a disk that cannot back
// them would end the host with SIGBUS at a write there. Such a file is not
// used, however often it is read: the session works on its own database and
// the log says why.
TEST(PresetDatabaseSchemaTest, AFileWhoseSharedMemoryTheDiskCannotBackIsLeftForTheSession)
{
    TempFolder folder;
    const testing::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", folder.Path().c_str());
    for (const uint64_t free : {9, 10, 11, 12, 16, 20, 24})
    {
        SCOPED_TRACE(std::to_string(free) + " KB free");
        const std::string place = folder / ("disk" + std::to_string(free));
        testing::SmallDisk disk(place, testing::SmallDisk::Kind::kExt4, 2048, 1024, place + ".img");
        if (!disk.IsMounted())
            GTEST_SKIP() << disk.WhyNot();
        const std::string path = place + "/db.db3";
        PresetBrowserModel(path, SystemSqliteLibrary()).SetStatus("DBUpdate", "0");
        disk.FillTo(free);
        LogCapture log({"database"});
        PresetBrowserModel model(path, SystemSqliteLibrary());
        ASSERT_NE(model.GetDatabase(), nullptr);
        EXPECT_TRUE(model.IsOnSessionDatabase());
        EXPECT_EQ(log.Matching("is not used (it cannot be read: ").size(), 1u);
        // The session's own database takes what is written.
        EXPECT_EQ(model.SetStatus("DBUpdate", "1"), 0);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
