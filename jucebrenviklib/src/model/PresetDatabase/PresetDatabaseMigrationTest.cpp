/*
 * Runs the carry-over on real SQLite files in a temporary folder and looks at the results through
 * the SQLite shell and as raw bytes. One test follows a successful copy: source unchanged, log
 * included, no second copy, not even after the target is deleted. The other goes through sources
 * and leftovers that are refused, then shows that the same target works once the obstacle is gone.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabaseMigration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::RunSqliteShell;
using Brenvik::testing::SystemSqliteLibrary;
using Brenvik::testing::TempFolder;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string BytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PresetDatabaseMigrationTest, AnEarlierFileIsCarriedOverOnceWithItsLog)
{
    TempFolder folder;
    const std::string oldRoot = folder / "root";
    const std::string oldPath = oldRoot + "/db.db3";
    const std::string newPath = folder / "data/preset/db.db3";
    fs::create_directories(oldRoot);
    fs::create_directories(fs::path(newPath).parent_path());
    {
        PresetBrowserModel model(oldPath, SystemSqliteLibrary());
        // Lead is a favourite with a tag from the start; Pad gets both only through the second
        // connection below, so it shows whether the log came along.
        ASSERT_EQ(model.GetDatabase()->execute(
                      "INSERT INTO Packs (key_id, name, factory) VALUES (40, 'Mine', 0);"
                      "INSERT INTO Preset_Id (key_id, name, pack, instrument_key, sound_designer, file_path, "
                      "time_last_save, "
                      "favorite) VALUES (7, 'Lead', 40, 51, 0, '/p/Lead', '0', 1), (8, 'Pad', 40, 51, 0, "
                      "'/p/Pad', '0', 0);"
                      "INSERT INTO Tags_V2 (key_id, name, display_name) VALUES (3, 'Live', 'Live');"
                      "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (7, 3, 'x');"),
                  0);
    }
    // An open connection keeps its last writes in the log, beside the file.
    Database writer(oldPath, 1000, SystemSqliteLibrary());
    ASSERT_EQ(
        writer.execute("UPDATE Preset_Id SET favorite = 1 WHERE key_id = 8;"
                       "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (8, 3, 'y');"),
        0);
    ASSERT_TRUE(fs::exists(oldPath + "-wal"));
    // Taken while the writer is still open, so that the comparisons after the copy show that
    // neither source file changed.
    const std::string oldBytes = BytesOf(oldPath);
    const std::string oldLog = BytesOf(oldPath + "-wal");

    ASSERT_TRUE(CarryOverDatabaseFile(oldPath, newPath));
    EXPECT_EQ(BytesOf(oldPath), oldBytes);
    EXPECT_EQ(BytesOf(oldPath + "-wal"), oldLog);
    EXPECT_EQ(RunSqliteShell(newPath, "SELECT name FROM Preset_Id WHERE favorite = 1 ORDER BY name;"
                                      "SELECT group_concat(preset_key) FROM Preset_Tags_V2;"),
              "Lead\nPad\n7,8\n");
    // The model keeps a file at the current version as it is.
    {
        PresetBrowserModel carried(newPath, SystemSqliteLibrary());
        // Two rows and version 50 after opening: the model neither emptied nor rebuilt the carried
        // file.
        EXPECT_EQ(RunSqliteShell(newPath, "SELECT COUNT(*) FROM Preset_Id; PRAGMA user_version;"), "2\n50\n");
    }

    // Once: the file there is the user's from now on.
    ASSERT_EQ(RunSqliteShell(newPath, "UPDATE Preset_Id SET favorite = 0;"), "");
    // A second copy would bring back both favourites, which the count of 0 below rules out.
    EXPECT_FALSE(CarryOverDatabaseFile(oldPath, newPath));
    EXPECT_EQ(RunSqliteShell(newPath, "SELECT COUNT(*) FROM Preset_Id WHERE favorite = 1;"), "0\n");
    EXPECT_EQ(BytesOf(oldPath), oldBytes);
    // A database the user deleted to rebuild it does not come back.
    fs::remove(newPath);
    // The side files go as well: a leftover log would refuse the copy by itself, and the test
    // would say nothing about the mark.
    fs::remove(newPath + "-wal");
    fs::remove(newPath + "-shm");
    EXPECT_FALSE(CarryOverDatabaseFile(oldPath, newPath));
    EXPECT_FALSE(fs::exists(newPath));
}

TEST(PresetDatabaseMigrationTest, WhatIsNoDatabaseOrIsInTheWayIsNotCarried)
{
    TempFolder folder;
    const std::string garbage = folder / "garbage.db3";
    std::ofstream(garbage) << "not a database at all";
    const std::string real = folder / "real.db3";
    ASSERT_EQ(RunSqliteShell(real, "CREATE TABLE t (x); INSERT INTO t VALUES (1);"), "");
    const std::string target = folder / "new/db.db3";
    fs::create_directories(fs::path(target).parent_path());

    struct Case
    {
        std::string source;
        bool staleLog;
    };
    // In order: no file, a folder, a wrong header, an empty path, and a true database with a log
    // in the target's way. The last comes at the end because its stale log stays for the checks
    // after the loop.
    const Case cases[] = {
        {folder / "missing.db3", false}, {folder.Path(), false}, {garbage, false}, {"", false}, {real, true}};
    for (const Case& c : cases)
    {
        if (c.staleLog)
            std::ofstream(target + "-wal") << "stale";
        EXPECT_FALSE(CarryOverDatabaseFile(c.source, target)) << c.source;
        EXPECT_FALSE(fs::exists(target)) << c.source;
    }
    EXPECT_EQ(BytesOf(garbage), "not a database at all");
    EXPECT_EQ(BytesOf(target + "-wal"), "stale");
    // Nothing of the attempts is left beside the target but the stale log.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(target).parent_path()), {}), 1);
    // With the log gone the same source is accepted, so the refused attempts left no mark behind.
    fs::remove(target + "-wal");
    EXPECT_TRUE(CarryOverDatabaseFile(real, target));
    EXPECT_EQ(RunSqliteShell(target, "SELECT x FROM t;"), "1\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
