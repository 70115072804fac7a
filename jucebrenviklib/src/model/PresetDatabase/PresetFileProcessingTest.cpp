/*
 * Runs the preset folder scan on real files in a temporary folder with a real SQLite database,
 * then checks the rows it left, its result and its log. Each test builds its own PresetTree,
 * writes preset files with a chosen save time, scans them with Process and reads the rows back
 * with Query. What a scan does with a file depends on the save time stored for it, so several
 * tests scan, change a file or its time, and scan again.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::RunSqliteShell;
using testing::SqliteShellSession;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

struct PresetTree
{
    // The order of the members matters: root and product are built from folder, and since members
    // are destroyed in reverse, the model is gone before the folder is.
    TempFolder folder;
    std::string root = folder / "preset";
    std::string product = root + "/Morv";
    std::unique_ptr<PresetBrowserModel> model;
    KnownPresetFiles known;

    PresetTree()
    {
        // Creates root too, as the parent of product, so the database file has its folder when the
        // model opens it.
        std::filesystem::create_directories(product);
        model = std::make_unique<PresetBrowserModel>(root + "/db.db3", SystemSqliteLibrary());
    }
    // A preset file at relative (below the product folder), saved at time.
    std::string Write(const std::string& relative, int64_t time, const std::string& comment = "c") const
    {
        const std::string path = product + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        PresetData preset;
        // Name and bank differ from those in the path, so a test can tell which were stored:
        // Factory/Bank A/a.preset is stored as "a" in "Bank A", while a playlist preset is stored
        // as "name in file".
        preset.id.name = "name in file";
        preset.id.pack = "bank in file";
        preset.id.instrumentId = 1;
        preset.id.soundDesigner = "Ann";
        preset.id.artist = "O'Hara";
        preset.id.type = "Keys";
        preset.id.subtype = "Piano";
        preset.id.comment = comment;
        preset.id.variationIndex = 0;
        preset.id.characteristics = {{"Mood", {"Warm"}}};
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
        // Must come after the write, which would otherwise leave the current time on the file.
        SetTime(path, time);
        return path;
    }
    static void SetTime(const std::string& path, int64_t time)
    {
        // Access and modification time, in whole seconds.
        const utimbuf times{time, time};
        utime(path.c_str(), &times);
    }
    bool Process(const std::string& bankFilter = {}, bool hide = false)
    {
        // Gathered anew from the database for each run, so a second Process compares the files
        // with what the first one stored. The scan also changes this map, which tests inspect
        // afterwards.
        known = GetKnownPresetFiles(*model);
        return ProcessPresetsFiles(*model, product, known, bankFilter, hide);
    }
    // Reads the database file through the SQLite shell and not through the model, so it sees only
    // what was committed.
    std::string Query(const std::string& sql) const { return RunSqliteShell(root + "/db.db3", sql); }
};

// A file whose time cannot be read says so under the operation's name.
TEST(PresetFileProcessingTest, ATimeThatCannotBeReadNamesItsOperation)
{
    PresetTree tree;
    try
    {
        LastWriteSeconds(tree.root + "/none");
        // Reached only when nothing was thrown; without it the test would pass silently.
        ADD_FAILURE() << "no error";
    }
    catch (const std::filesystem::filesystem_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("boost::filesystem::last_write_time"), std::string::npos)
            << error.what();
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(PresetFileProcessingTest, AFolderThatIsNotThereIsLogged)
{
    PresetTree tree;
    LogCapture log({"preset"});
    KnownPresetFiles known;
    EXPECT_FALSE(ProcessPresetsFiles(*tree.model, tree.root + "/none", known, {}, false));
    // A path that exists but is a plain file is refused just like a missing one, hence two log
    // lines below.
    EXPECT_FALSE(ProcessPresetsFiles(*tree.model, tree.folder.Write("file", "x"), known, {}, false));
    EXPECT_EQ(log.Matching("[DIR NOT FOUND] Cannot process presets ").size(), 2u);
    // The flag is already set when the run starts, so the valid preset written next must not reach
    // the database.
    std::atomic<bool> abort{true};
    tree.Write("Factory/A/a.preset", 1000);
    EXPECT_FALSE(ProcessPresetsFiles(*tree.model, tree.product, known, {}, false, &abort));
    EXPECT_EQ(tree.Query("SELECT COUNT(*) FROM Preset_Id"), "0\n");
}

TEST(PresetFileProcessingTest, NewFilesAreAddedAndUnchangedOnesNotOpened)
{
    PresetTree tree;
    const std::string a = tree.Write("Factory/Bank A/a.preset", 1000);
    tree.Write("Factory/Bank A/b.preset", 1000);
    // None of the next four files may be stored: a hidden one, one beside the bank folders, one in
    // a folder below a bank, and one that is no preset. The first three hold valid preset data, so
    // it is their name or place that keeps them out.
    tree.Write("Factory/Bank A/.hidden", 1000);
    tree.Write("Factory/loose.preset", 1000);
    tree.Write("Factory/Bank A/sub/deep.preset", 1000);
    tree.folder.Write("preset/Morv/Factory/Bank A/notes.txt", "not a preset");
    {
        LogCapture quiet({"preset"});
        EXPECT_TRUE(tree.Process());
    }
    // The inner joins drop a preset whose bank, designer, artist, type or subtype was not linked,
    // so these rows prove the links too. The closing 2 is one characteristic link for each of the
    // two presets.
    EXPECT_EQ(
        tree.Query("SELECT pi.name, p.name, pi.time_last_save, sd.name, a.name, t.name, st.name, pi.comment "
                   "FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack JOIN Sound_Designers sd ON "
                   "sd.key_id = pi.sound_designer JOIN Artists a ON a.key_id = pi.artist JOIN Types_V2 t ON "
                   "t.key_id = pi.type_v2 JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 ORDER BY pi.name; "
                   "SELECT COUNT(*) FROM Preset_Characteristics"),
        "a|Bank A|1000|Ann|O'Hara|Keys|Piano|c\nb|Bank A|1000|Ann|O'Hara|Keys|Piano|c\n2\n");
    const std::string key = tree.Query("SELECT key_id FROM Preset_Id WHERE name = 'a'");

    // An unchanged file is not read again: a damaged one with its old time
    // stays in the database as it was.
    tree.folder.Write("preset/Morv/Factory/Bank A/a.preset", "damaged");
    // Writing the damaged content changed the time; putting 1000 back makes the file look
    // unchanged.
    PresetTree::SetTime(a, 1000);
    EXPECT_FALSE(tree.Process());
    // Files that were not opened still count as known.
    EXPECT_EQ(tree.known.size(), 2u);

    // A changed file updates its row, which keeps its key.
    tree.Write("Factory/Bank A/a.preset", 2000, "new comment");
    EXPECT_TRUE(tree.Process());
    // The shell ends its output with a newline, which is cut from the key before the other columns
    // are appended.
    EXPECT_EQ(tree.Query("SELECT key_id, time_last_save, comment FROM Preset_Id WHERE name = 'a'"),
              key.substr(0, key.size() - 1) + "|2000|new comment\n");

    // Changed and no longer readable: skipped and forgotten.
    tree.folder.Write("preset/Morv/Factory/Bank A/a.preset", "damaged");
    // 3000 differs from the stored 2000, so this time the file is opened and its damage is met.
    // The row keeps 2000.
    PresetTree::SetTime(a, 3000);
    LogCapture log({"preset"});
    EXPECT_FALSE(tree.Process());
    EXPECT_EQ(tree.known.count(a), 0u);
    EXPECT_EQ(tree.Query("SELECT time_last_save FROM Preset_Id WHERE name = 'a'"), "2000\n");

    // A row without a readable save time is never refreshed, and the
    // gathering of the stored rows says which it is.
    tree.Query("UPDATE Preset_Id SET time_last_save = 'unknown' WHERE name = 'b'");
    const std::string b = tree.Write("Factory/Bank A/b.preset", 4000, "changed");
    LogCapture gathering({"database"}, kLogError);
    EXPECT_FALSE(tree.Process());
    EXPECT_EQ(tree.Query("SELECT comment FROM Preset_Id WHERE name = 'b'"), "c\n");
    // Stored paths are canonical, so the expected one is made canonical as well; a temporary
    // folder reached through a symbolic link would not match otherwise.
    EXPECT_EQ(gathering
                  .Matching("[FillPathsAndStamps] Failed to get data for preset with file_path -> " +
                            std::filesystem::canonical(b).string())
                  .size(),
              1u);
    // An empty save time is delivered as it is and says nothing; the rows
    // of one instrument are that instrument's alone.
    tree.Query("UPDATE Preset_Id SET time_last_save = '' WHERE name = 'b'");
    gathering.Clear();
    const KnownPresetFiles all = GetKnownPresetFiles(*tree.model);
    ASSERT_EQ(all.count(std::filesystem::canonical(b).string()), 1u);
    // The first part of a known file's entry is its stored save time as text.
    EXPECT_EQ(all.at(std::filesystem::canonical(b).string()).first, "");
    EXPECT_TRUE(gathering.Matching("[FillPathsAndStamps]").empty());
    // Every preset here was written with instrument 1, so asking for that instrument gives all
    // rows and asking for 51 gives none.
    EXPECT_EQ(GetKnownPresetFiles(*tree.model, 1).size(), all.size());
    EXPECT_TRUE(GetKnownPresetFiles(*tree.model, 51).empty());
}

TEST(PresetFileProcessingTest, ABankFilterMatchesTheWholeNameInAnyCase)
{
    PresetTree tree;
    tree.Write("User/Bank/a.preset", 1000);
    tree.Write("User/Bankette/b.preset", 1000);
    // "BANK" takes in Bank but not Bankette, which merely begins with it, and the hide argument
    // ends up in hide_in_browser.
    EXPECT_TRUE(tree.Process("BANK", true));
    EXPECT_EQ(tree.Query("SELECT name, hide_in_browser FROM Preset_Id"), "a|1\n");
}

TEST(PresetFileProcessingTest, PlaylistPresetsAreHiddenAndTheUsersFilesKept)
{
    PresetTree tree;
    tree.Write("Playlists/Live/Song 1/Part/p.preset", 1000);
    const std::string loose = tree.folder.Write("preset/Morv/Playlists/readme.txt", "mine");
    LogCapture log({"preset"});
    // Hiding is not asked for here, yet the row below has hide_in_browser 1: lying under Playlists
    // is enough.
    EXPECT_TRUE(tree.Process());
    EXPECT_TRUE(std::filesystem::exists(loose));
    EXPECT_EQ(log.Matching("Not a playlist, left alone: " + loose).size(), 1u);
    // A playlist preset keeps the identity written in it.
    EXPECT_EQ(tree.Query("SELECT name, hide_in_browser FROM Preset_Id"), "name in file|1\n");
}

TEST(PresetFileProcessingTest, ARunThatCannotCommitReportsNothingWritten)
{
    PresetTree tree;
    // The model is closed so that the shell can change the journal mode: SQLite does not leave WAL
    // mode while another connection is open.
    tree.model.reset();
    tree.Query("PRAGMA journal_mode = DELETE");
    tree.Write("User/Bank/a.preset", 1000);
    // Another process reading keeps every commit of the rollback journal out.
    SqliteShellSession reader(tree.root + "/db.db3");
    // The SELECT is needed: a plain BEGIN takes no lock in SQLite until the first read.
    reader.Run("BEGIN; SELECT COUNT(*) FROM Preset_Id;");
    tree.model = std::make_unique<PresetBrowserModel>(tree.root + "/db.db3", SystemSqliteLibrary(), 10);
    LogCapture log({"database"});
    EXPECT_FALSE(tree.Process());
    EXPECT_GE(log.Matching("(database is locked): COMMIT").size(), 1u);
    reader.Run("ROLLBACK;");
    EXPECT_EQ(tree.Query("SELECT COUNT(*) FROM Preset_Id"), "0\n");
}

TEST(PresetFileProcessingTest, LongRunsCommitEveryThirtyThreeFiles)
{
    PresetTree tree;
    // 70 files make two full batches of 33 and a rest of 4, so both the periodic and the closing
    // commit are met.
    for (int i = 0; i < 70; ++i)
        tree.Write("User/Bank/" + std::to_string(i) + ".preset", 1000);
    LogCapture log({"database"}, kLogNotice);
    EXPECT_TRUE(tree.Process());
    // Each 33 files commit with their names, the last 4 on their own: what
    // is read is listed while the rest is read.
    EXPECT_EQ(log.Matching("[execute] COMMIT").size(), 3u);
    EXPECT_EQ(log.Matching("query failed").size(), 0u);
    // The names are written inside each commit's transaction, not in one of
    // their own.
    EXPECT_EQ(log.Matching("could not begin a transaction").size(), 0u);
    EXPECT_EQ(tree.Query("SELECT COUNT(*) FROM Preset_Id"), "70\n");

    log.Clear();
    // All 70 files still have their stored time of 1000, so the second run writes nothing.
    EXPECT_FALSE(tree.Process());
    EXPECT_EQ(log.Matching("INSERT").size(), 0u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
