/*
 * Checks that a like or unlike ends up the same in the preset's file, the database, the list and
 * the preset manager, or in none of them when it is refused. A user preset carries the mark in its
 * own file, a factory preset in a side file, so many tests run one of each and compare the factory
 * file's bytes. Most go through SetFavorite with a key looked up by path; the last two come in
 * through the loaded and the browsed preset. Restarting the controller on the same files shows
 * what was really stored.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "basictools/testing/SmallDisk.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::ControllerEditRig;

// Reads the mark as the database holds it, "1\n" or "0\n". The name is pasted into the statement,
// so it must not hold a single quote.
std::string FavoriteColumn(const ControllerEditRig& rig, const std::string& name)
{
    return rig.Query("SELECT favorite FROM Preset_Id WHERE name = '" + name + "'");
}

TEST(PresetBrowserControllerFavouritesTest, TheMarkSurvivesARestartAndARebuild)
{
    ControllerEditRig rig;
    const std::string user = rig.Write("Mine", "Lead");
    const std::string factory = rig.Write("Factory", "Pad", true);
    PresetBrowserController& controller = rig.Start();
    const std::string factoryBytes = ControllerEditRig::Bytes(factory);

    // 0 is refused at once as no key at all; 9999 could be a key but has no row, so no file can be
    // read for it.
    EXPECT_FALSE(controller.SetFavorite(0, true, false, -1, true));
    EXPECT_FALSE(controller.SetFavorite(9999, true, false, -1, true));
    for (const std::string& path : {user, factory})
        EXPECT_TRUE(controller.SetFavorite(rig.KeyOf(path), true, false, -1, true)) << path;

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(user, read, 0));
    EXPECT_TRUE(read.id.isFavorite);
    // The shipped file stays as it was; the mark lives in the side file.
    EXPECT_EQ(ControllerEditRig::Bytes(factory), factoryBytes);
    EXPECT_TRUE(std::filesystem::exists(PresetData::GetFactoryModifiedFilePath(factory)));
    // The rows were changed in place: outside the favourites view SetFavorite does not filter the
    // list again.
    for (const PresetListEntry& row : controller.GetRows())
        EXPECT_TRUE(row.id.isFavorite) << row.id.name;

    // First a plain restart, then one with a rebuild, after which the marks have to come back from
    // the user file and the factory preset's side file.
    for (const bool rebuild : {false, true})
    {
        rig.Start(rebuild);
        EXPECT_EQ(FavoriteColumn(rig, "Lead"), "1\n") << rebuild;
        EXPECT_EQ(FavoriteColumn(rig, "Pad"), "1\n") << rebuild;
    }
    // An unlike has to last through a rebuild too, so the side file must not bring the old like
    // back.
    rig.controller->SetFavorite(rig.KeyOf(factory), false, false, -1, true);
    rig.Start(true);
    EXPECT_EQ(FavoriteColumn(rig, "Pad"), "0\n");
}

// Counts the keyboard display's refreshes.
class DisplayCountingHost : public PresetBrowserHost
{
public:
    using PresetBrowserHost::PresetBrowserHost;
    // Only counts, so the test needs no keyboard.
    void UpdateHardwareDisplay() override { ++refreshes; }
    int refreshes = 0;
};

// A like or unlike that is stored shows on a connected keyboard at once; one
// that is not changes nothing there.
TEST(PresetBrowserControllerFavouritesTest, AStoredMarkRefreshesTheKeyboardsDisplay)
{
    ControllerEditRig rig;
    const std::string user = rig.Write("Mine", "Lead");
    PresetBrowserController& controller = rig.Start();
    auto host = std::make_unique<DisplayCountingHost>(controller.Folders(), nullptr);
    // The reference is taken before the host is moved into the controller. Moving the pointer
    // leaves the object where it is, so the count can still be read.
    DisplayCountingHost& counting = *host;
    controller.SetHost(std::move(host));
    EXPECT_FALSE(controller.SetFavorite(9999, true, false, -1, true));
    // A refused mark returns before the display is reached.
    EXPECT_EQ(counting.refreshes, 0);
    for (const bool liked : {true, false})
        EXPECT_TRUE(controller.SetFavorite(rig.KeyOf(user), liked, false, -1, true));
    // One refresh for the like and one for the unlike.
    EXPECT_EQ(counting.refreshes, 2);
}

// A like or unlike on a disk filled to the last byte, the whole library on
// it or the database alone, stores nothing, says why and leaves the file
// and the row as they were, also after a restart.
TEST(PresetBrowserControllerFavouritesTest, AMarkTheDiskCannotHoldIsRefusedWithItsReason)
{
    // With databaseAlone false, presets and database share the small disk, and the file is the
    // first write to fail. With true, the presets lie elsewhere, so the file is written and the
    // database fails after it.
    struct Case
    {
        const char* what;
        bool databaseAlone;
    };
    for (const Case& c : {Case{"the library", false}, Case{"the database", true}})
    {
        SCOPED_TRACE(c.what);
        ControllerEditRig rig;
        Brenvik::testing::SmallDisk small(rig.root, Brenvik::testing::SmallDisk::Kind::kTmpfs, 4096);
        // Where such a disk cannot be mounted the test is skipped, not failed.
        if (!small.IsMounted())
            GTEST_SKIP() << small.WhyNot();
        // The product's presets kept on another disk, linked into the root.
        if (c.databaseAlone)
        {
            std::filesystem::create_directories(rig.folder / "elsewhere");
            // The link has to be there before the rig writes, or the presets would land on the
            // small disk.
            std::filesystem::create_directory_symlink(rig.folder / "elsewhere", rig.root + "/Morv V");
        }
        const std::string user = rig.Write("Mine", "Lead");
        const std::string factory = rig.Write("Factory", "Pad", /*factory=*/true);
        PresetBrowserController& controller = rig.Start();
        // Filling the disk only tests the database if the controller uses the one the rig placed
        // there.
        ASSERT_EQ(controller.GetModel()->GetDatabasePath(), rig.database);
        // The rows keep the files' own paths, past the link.
        for (const std::string& path :
             {std::filesystem::canonical(user).string(), std::filesystem::canonical(factory).string()})
        {
            SCOPED_TRACE(path);
            // Each pass stores the opposite mark while there is room and then tries the wanted one
            // on the full disk. For true, an unlike is stored and the like refused; for false, a
            // like is stored and the unlike refused. A like is therefore what remains at the end.
            for (const bool liked : {true, false})
            {
                ASSERT_TRUE(controller.SetFavorite(rig.KeyOf(path), !liked, false, -1, true));
                // Both files are kept for comparison, since a user preset's mark would change the
                // first and a factory preset's the second.
                const std::string bytes = ControllerEditRig::Bytes(path);
                const std::string side = PresetData::GetFactoryModifiedFilePath(path);
                const std::string sideBytes = ControllerEditRig::Bytes(side);
                // Another program's checkpoint empties the database's
                // journal file: the mark needs new room.
                rig.Query("PRAGMA wal_checkpoint(TRUNCATE);");
                ASSERT_EQ(small.FillTo(0), 0u);
                EXPECT_FALSE(controller.SetFavorite(rig.KeyOf(path), liked, false, -1, true));
                // The reason tells which write failed: the system's own text for a full disk comes
                // from the file, the other from SQLite.
                EXPECT_NE(controller.GetFavoriteFailure().find(c.databaseAlone ? "database or disk is full"
                                                                               : std::strerror(ENOSPC)),
                          std::string::npos)
                    << controller.GetFavoriteFailure();
                // With the database alone on the full disk, the file had already taken the new
                // mark, so equal bytes show that it was written back.
                EXPECT_EQ(ControllerEditRig::Bytes(path), bytes);
                EXPECT_EQ(ControllerEditRig::Bytes(side), sideBytes);
                for (const PresetListEntry& row : controller.GetRows())
                    if (row.key == rig.KeyOf(path))
                        EXPECT_EQ(row.id.isFavorite, !liked);
                // The next pass begins with a mark that must succeed, so it needs the room again.
                small.Unfill();
            }
        }
        // The last mark stored was a like.
        rig.Start();
        // Read after a restart, so these marks come from what was stored and not from the old
        // controller's memory.
        EXPECT_EQ(FavoriteColumn(rig, "Lead") + FavoriteColumn(rig, "Pad"), "1\n1\n");
        PresetData read;
        ASSERT_TRUE(PresetData::ReadPresetFile(user, read, 0));
        EXPECT_TRUE(read.id.isFavorite);
        // The small disk is declared after the rig and so destroyed before it; the controller,
        // which uses the database there, has to go first.
        rig.controller.reset();
    }
}

// Runs a user and a factory preset, because their marks take different ways to the disk and both
// must stop at the root.
TEST(PresetBrowserControllerFavouritesTest, AFileOutsideTheRootIsNotWritten)
{
    ControllerEditRig rig;
    const std::string user = rig.Write("Mine", "Lead");
    const std::string factory = rig.Write("Factory", "Pad", true);
    PresetBrowserController& controller = rig.Start();
    for (const std::string& path : {user, factory})
    {
        const std::string outside =
            rig.folder / ("Outside " + std::filesystem::path(path).filename().string());
        // The copy is a valid preset, so it can only be refused for where it lies.
        std::filesystem::copy_file(path, outside);
        const int64_t key = rig.KeyOf(path);
        // The key stays the same and now leads to the copy outside.
        rig.Query("UPDATE Preset_Id SET file_path = '" + outside + "' WHERE key_id = " + std::to_string(key));
        const std::string bytes = ControllerEditRig::Bytes(outside);
        EXPECT_FALSE(controller.SetFavorite(key, true, false, -1, true)) << path;
        EXPECT_EQ(ControllerEditRig::Bytes(outside), bytes) << path;
        EXPECT_EQ(rig.Query("SELECT favorite FROM Preset_Id WHERE key_id = " + std::to_string(key)), "0\n");
    }
    // No folder for side files may appear next to the copies either.
    EXPECT_FALSE(std::filesystem::exists(rig.folder / "FactoryEdit"));
}

TEST(PresetBrowserControllerFavouritesTest, TheFavouritesViewDropsAnUnlikedPreset)
{
    // Both presets are written as liked user presets, so the favourites view starts with two rows.
    ControllerEditRig rig;
    const std::string a = rig.Write("B", "A", false, true);
    const std::string b = rig.Write("B", "B", false, true);
    PresetBrowserController& controller = rig.Start();
    // Changing the mode does not touch the rows; they follow with the filtering below.
    controller.ListState().GetListOptions().listMode = kListFavourites;
    controller.FilterPresetList();
    ASSERT_EQ(controller.GetRows().size(), 2u);

    // Without the database the list entry alone follows, found by key.
    EXPECT_TRUE(controller.SetFavorite(rig.KeyOf(b), false, false, -1, false));
    // With the database left out the list is not filtered again, so B keeps its row and only loses
    // its heart.
    ASSERT_EQ(controller.GetRows().size(), 2u);
    EXPECT_FALSE(controller.GetRows()[1].id.isFavorite);
    EXPECT_EQ(FavoriteColumn(rig, "B"), "1\n");

    // This time the row is given as index 0, and the database is updated, which filters the view
    // again.
    EXPECT_TRUE(controller.SetFavorite(rig.KeyOf(a), false, false, 0, true));
    ASSERT_EQ(controller.GetRows().size(), 1u);
    // A leaves. B comes back although its heart was taken off above, because the database still
    // holds its like.
    EXPECT_EQ(controller.GetRows()[0].id.name, "B");
}

// Likes the database holds reach the product's preset files once per
// presets root; a file that went is skipped.
TEST(PresetBrowserControllerFavouritesTest, TheDatabasesLikesAreWrittenIntoTheFilesOnce)
{
    ControllerEditRig rig;
    const std::string user = rig.Write("Mine", "Lead");
    const std::string other = rig.Write("Mine", "Bass");
    const std::string factory = rig.Write("Factory", "Pad", /*factory=*/true);
    const std::string gone = rig.Write("Mine", "Gone");
    const std::string factoryBytes = ControllerEditRig::Bytes(factory);
    rig.Start();
    // The controller is closed before the rows change, so the next start meets the likes as
    // something already stored.
    rig.controller.reset();
    std::filesystem::remove(gone);
    // Only the database knows of these likes so far; none of the files carries the mark, and Gone
    // has no file left.
    rig.Query("UPDATE Preset_Id SET favorite = 1 WHERE name IN ('Lead', 'Pad', 'Gone')");
    // Asks the preset on disk and not the database, which would say liked before anything was
    // written.
    const auto liked = [](const std::string& path)
    {
        PresetDataId id;
        return PresetData::ReadPresetId(path, id, 0) && id.isFavorite;
    };
    // One call is one whole session, as the controller ends with the lambda. The start is not
    // asynchronous, so the files can be checked as soon as it returns.
    const auto start = [&rig]
    {
        PresetBrowserController controller(rig.database, nullptr, {"Morv V"},
                                           Brenvik::testing::SystemSqliteLibrary());
        controller.Initialize(/*checkDatabase=*/false, /*asynchronous=*/false, /*migrateFavorites=*/true);
    };

    start();
    EXPECT_TRUE(liked(user));
    EXPECT_TRUE(liked(factory));
    // The factory preset reads as liked though its own file is unchanged, so the mark must lie in
    // the side file.
    EXPECT_EQ(ControllerEditRig::Bytes(factory), factoryBytes);
    EXPECT_FALSE(liked(other));
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_TRUE(std::filesystem::is_regular_file(rig.root + "/FactoryEdit/Morv V/info.txt"));

    rig.Query("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Bass'");
    start();
    // Bass is liked in the database by now, but the first start already carried the likes over, so
    // its file stays as it was.
    EXPECT_FALSE(liked(other));
}

TEST(PresetBrowserControllerFavouritesTest, TheLoadedPresetIsLikedThroughThePresetManager)
{
    ControllerEditRig rig;
    const std::string lead = rig.Write("Mine", "Lead");
    // Declared before the controller that holds a pointer to it, and so destroyed after it.
    WrapperLib::PresetManager manager(nullptr);
    PresetBrowserController controller(rig.database, &manager, {"Morv V"},
                                       Brenvik::testing::SystemSqliteLibrary());
    controller.Population().SetDatabaseExisted(false);
    controller.Initialize(true, false, false);
    // The preset is read straight into the manager, with no load through the browser.
    ASSERT_TRUE(PresetData::ReadPresetFile(lead, manager.GetCurrentPreset(), 0));

    controller.SetCurrentPresetFavorite(true);
    EXPECT_TRUE(manager.GetCurrentPreset().id.isFavorite);
    EXPECT_EQ(rig.Query("SELECT favorite FROM Preset_Id"), "1\n");
    // One like has to count as one event, even though it passes through two methods.
    ASSERT_EQ(manager.GetStatistics().GetEvents().size(), 1u);
    EXPECT_EQ(manager.GetStatistics().GetEvents()[0].mName, "Liked");
    controller.SetCurrentPresetFavorite(false);
    EXPECT_FALSE(manager.GetCurrentPreset().id.isFavorite);
    EXPECT_EQ(manager.GetStatistics().GetEvents().back().mName, "Unliked");
}

TEST(PresetBrowserControllerFavouritesTest, TogglingTakesTheBrowsedPresetFirst)
{
    ControllerEditRig rig;
    rig.Write("B", "A");
    rig.Write("B", "B");
    PresetBrowserController& controller = rig.Start();
    // With nothing browsed or current there is no preset to toggle, so no column may change.
    EXPECT_FALSE(controller.ToggleCurrentPresetFavorite());
    EXPECT_EQ(FavoriteColumn(rig, "A") + FavoriteColumn(rig, "B"), "0\n0\n");

    // Row 1 is B, browsed to but not yet the current preset.
    controller.GetModel()->browseIndex = 1;
    // The result is the new mark. The browsed row becomes current first, so the like goes to B.
    EXPECT_TRUE(controller.ToggleCurrentPresetFavorite());
    EXPECT_EQ(controller.GetModel()->currentPresetPath, rig.root + "/Morv V/User/B/B");
    EXPECT_EQ(controller.GetModel()->browseIndex, -1);
    EXPECT_EQ(FavoriteColumn(rig, "B"), "1\n");
    // browseIndex is back at -1, so this toggle acts on the current preset, still B. False is also
    // the answer when there is no preset, which is why the column is checked as well.
    EXPECT_FALSE(controller.ToggleCurrentPresetFavorite());
    EXPECT_EQ(FavoriteColumn(rig, "B"), "0\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
