/*
 * Exercises the controller's checks and edits on real preset files and a real database, both set
 * up afresh by a ControllerEditRig in every test. Presets are written first and the controller
 * started after them, so that it finds them; each edit then begins from the info read back for a
 * file's key. Results are checked on the files, by queries on the rows, in the tag files and in
 * the preset manager. Two further tests cover the spoken browsing text and the save permissions.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::ControllerEditRig;

// Finds the row by its path and reads the info anew. It has to be called again after an edit that
// moves the file, since the old path then has no row.
PresetInfoData InfoOf(ControllerEditRig& rig, const std::string& path)
{
    return InitInfoFromKey(rig.KeyOf(path), *rig.controller->GetModel());
}

TEST(PresetBrowserControllerInfoTest, DestinationsAreCheckedBeforeAnEdit)
{
    ControllerEditRig rig;
    const std::string lead = rig.Write("Mine", "Lead");
    rig.Write("Mine", "Pad");
    const std::string other = rig.Write("Other", "Lead");
    PresetBrowserController& controller = rig.Start();
    const PresetInfoData previous = InfoOf(rig, lead);

    // One edit of the preset "Lead" in bank "Mine": the name and bank asked for, the answer, and a
    // part of the message expected with it.
    struct Case
    {
        const char* name;
        const char* bank;
        bool accepted;
        const char* message;
    };
    // "Lead " fails for its trailing space and "a/b" for its slash, as neither may be a file name;
    // ".." fails as a bank. "New bank" passes, since a bank need not exist beforehand. The last
    // two rows meet presets written above: "Pad" in "Mine" and "Lead" in "Other".
    const Case cases[] = {
        {"Lead", "Mine", true, ""},
        {"Lead 2", "Mine", true, ""},
        {"Lead ", "Mine", false, "preset"},
        {"a/b", "Mine", false, "preset"},
        {"Lead", "Factory", false, "This bank name is not allowed."},
        {"Lead", "..", false, "bank"},
        {"Lead", "New bank", true, ""},
        {"Pad", "Mine", false, "You are trying to update to an existing preset.\nOperation not permitted."},
        {"Lead", "Other", false, "You are trying to update to an existing preset.\nOperation not permitted."},
    };
    for (const Case& c : cases)
    {
        PresetInfoData edited = previous;
        edited.name = c.name;
        edited.packName = c.bank;
        std::string message;
        EXPECT_EQ(controller.ValidatePresetDestination(edited, previous, message), c.accepted) << c.name;
        // The message is searched for the expected part, so "preset" and "bank" only tell which of
        // the two fields was refused, not the full wording.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }

    // Several presets: their own bank needs no check, a bank holding one of
    // them is refused.
    PresetInfoData several = InfoOf(rig, lead);
    // The keys of the info are what the check walks through, so the second preset has to be added
    // by hand.
    several.keys.push_back(std::to_string(rig.KeyOf(rig.root + "/Morv V/User/Mine/Pad")));
    // Two selected rows are what switches the check to its branch for several presets; the keys
    // alone would not.
    controller.ListState().SetSelectedRows({0, 1});
    std::string message;
    PresetInfoData edited = several;
    // The placeholder shown for differing banks is no real target and is accepted as "no move".
    edited.packName = PresetBrowserController::kMultipleSelection;
    EXPECT_TRUE(controller.ValidatePresetDestination(edited, several, message));
    edited.packName = "Empty";
    EXPECT_TRUE(controller.ValidatePresetDestination(edited, several, message));
    // "Other" already holds a "Lead", so the first of the two presets is enough to refuse the
    // move, although "Pad" would fit.
    edited.packName = "Other";
    EXPECT_FALSE(controller.ValidatePresetDestination(edited, several, message));
    EXPECT_NE(message.find("multiple selection"), std::string::npos);
    // Refused by the name rules, before the path of any preset is built from it.
    edited.packName = "../x";
    EXPECT_FALSE(controller.ValidatePresetDestination(edited, several, message));
    (void)other;
}

// Runs through one preset's life with a single key: rewritten in place, renamed and moved, refused
// at a taken place, and left alone on bad keys. The steps build on one another, so their order
// matters.
TEST(PresetBrowserControllerInfoTest, AnEditRenamesAndMovesOnlyThePresetsOwnFile)
{
    ControllerEditRig rig;
    const std::string lead = rig.Write("Mine", "Lead");
    PresetBrowserController& controller = rig.Start();
    const std::string key = std::to_string(rig.KeyOf(lead));

    // A comment alone rewrites the file in place.
    PresetInfoData edited = InfoOf(rig, lead);
    edited.comment = "bright";
    ASSERT_TRUE(controller.UpdatePresetInfo(edited, key, false));
    // The same path in the row shows that an edit without a new name or bank does not move the
    // file.
    EXPECT_EQ(rig.Query("SELECT name, comment, file_path FROM Preset_Id"), "Lead|bright|" + lead + "\n");

    // A new name and bank move the file; the old one goes.
    edited = InfoOf(rig, lead);
    edited.name = "Lead 2";
    edited.packName = "Moved";
    // The "x" behind the key is deliberate: the number in front of it is used and the rest
    // ignored, so the edit must still succeed.
    ASSERT_TRUE(controller.UpdatePresetInfo(edited, key + "x", false));
    const std::string moved = rig.root + "/Morv V/User/Moved/Lead 2";
    EXPECT_FALSE(fs::exists(lead));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(moved, read, 0));
    EXPECT_EQ(read.id.name, "Lead 2");
    EXPECT_EQ(read.id.pack, "Moved");
    // The comment came from the earlier edit, so it shows that a move carries the stored fields
    // along.
    EXPECT_EQ(read.id.comment, "bright");
    EXPECT_EQ(rig.Query("SELECT pi.name, p.name, pi.file_path FROM Preset_Id pi JOIN Packs p ON p.key_id = "
                        "pi.pack"),
              "Lead 2|Moved|" + moved + "\n");

    // Onto a file that is there already: refused, both files stay.
    const std::string taken = rig.Write("Mine", "Taken");
    // The content is kept as well, since a file that merely still exists could have been
    // overwritten.
    const std::string takenBytes = ControllerEditRig::Bytes(taken);
    edited = InfoOf(rig, moved);
    edited.packName = "Mine";
    edited.name = "Taken";
    // The key from the start is still valid here, because a move changes the row's path and not
    // its key.
    EXPECT_FALSE(controller.UpdatePresetInfo(edited, key, false));
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_EQ(ControllerEditRig::Bytes(taken), takenBytes);

    // A key that is no number changes nothing.
    Brenvik::testing::LogCapture log({"Preset"});
    // Text that does not begin with a digit cannot be converted, which must be logged exactly
    // once.
    EXPECT_FALSE(controller.UpdatePresetInfo(edited, "x12", false));
    EXPECT_EQ(log.Matching("Failed to convert 'x12' to an int. ").size(), 1u);
    // A number without a row passes the conversion and is refused afterwards, when no stored
    // preset is found for it.
    EXPECT_FALSE(controller.UpdatePresetInfo(edited, "9999", false));
}

// A row's path is data and may point anywhere. An edit through such a row must touch neither the
// file nor the folders below the root.
TEST(PresetBrowserControllerInfoTest, AFileOutsideTheRootIsNeitherRewrittenNorRemoved)
{
    ControllerEditRig rig;
    const std::string lead = rig.Write("Mine", "Lead");
    PresetBrowserController& controller = rig.Start();
    const std::string outside = rig.folder / "Lead";
    // A readable preset is placed outside, so that the refusal comes from its location and not
    // from broken content.
    fs::copy_file(lead, outside);
    rig.Query("UPDATE Preset_Id SET file_path = '" + outside + "';");
    const std::string bytes = ControllerEditRig::Bytes(outside);
    PresetInfoData edited = InfoOf(rig, outside);
    edited.name = "Renamed";
    edited.packName = "Elsewhere";
    EXPECT_FALSE(controller.UpdatePresetInfo(edited, std::to_string(rig.KeyOf(outside)), false));
    EXPECT_EQ(ControllerEditRig::Bytes(outside), bytes);
    // The bank's folder is missing too, so the edit was refused before it got as far as creating
    // directories.
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/User/Elsewhere"));
}

// Tags live in one JSON file each, listing presets by path. A move has to rewrite the path in
// every tag that names the preset, and a deletion has to take it out.
TEST(PresetBrowserControllerInfoTest, TagsFollowAMovedPresetAndLetADeletedOneGo)
{
    ControllerEditRig rig;
    const std::string lead = rig.Write("Mine", "Lead");
    const std::string pad = rig.Write("Mine", "Pad");
    PresetBrowserController& controller = rig.Start();
    TagsController& tags = controller.GetTagsController();
    tags.AddPresetsToTag({lead, pad}, "Red");
    tags.AddPresetsToTag({lead}, "Blue");

    PresetInfoData edited = InfoOf(rig, lead);
    edited.name = "Lead 2";
    edited.packName = "Moved";
    ASSERT_TRUE(controller.UpdatePresetInfo(edited, std::to_string(rig.KeyOf(lead)), false));
    for (const char* tag : {"Red", "Blue"})
    {
        const std::string file = ControllerEditRig::Bytes(rig.root + "/Shared/Tags/" + tag + ".json");
        // The tag files hold paths that start at the instrument's folder, "/Morv V/...", without
        // the root in front.
        EXPECT_NE(file.find(R"("/Morv V/User/Moved/Lead 2")"), std::string::npos) << tag;
        EXPECT_EQ(file.find(R"("/Morv V/User/Mine/Lead")"), std::string::npos) << tag;
    }

    ASSERT_TRUE(controller.DeletePreset(rig.KeyOf(pad), pad));
    EXPECT_EQ(ControllerEditRig::Bytes(rig.root + "/Shared/Tags/Red.json").find("/Pad"), std::string::npos);

    // A rebuilt database takes the tags from the files alone.
    rig.Write("Mine", "Pad");
    // "Pad" is written again under its old path before the rebuild. It must come back without a
    // tag, because the deletion took its path out of "Red"; "Lead 2" keeps both tags under its new
    // path.
    rig.Start(true);
    EXPECT_EQ(rig.Query("SELECT t.name, pi.name FROM Preset_Tags_V2 pt JOIN Tags_V2 t ON t.key_id = "
                        "pt.tag_key JOIN Preset_Id pi ON pi.key_id = pt.preset_key ORDER BY t.idx"),
              "Red|Lead 2\nBlue|Lead 2\n");
}

// The same empty comment has two meanings: with several rows selected it keeps each preset's own,
// with one row it clears it.
TEST(PresetBrowserControllerInfoTest, SeveralPresetsKeepTheirOwnComments)
{
    ControllerEditRig rig;
    const std::string a = rig.Write("Mine", "A");
    const std::string b = rig.Write("Mine", "B");
    PresetBrowserController& controller = rig.Start();
    PresetInfoData single = InfoOf(rig, a);
    single.comment = "own";
    ASSERT_TRUE(controller.UpdatePresetInfo(single, std::to_string(rig.KeyOf(a)), false));

    controller.ListState().SetSelectedRows({0, 1});
    // Only the designer is filled in. The empty name and bank leave both presets where they are.
    PresetInfoData edited;
    edited.designer = "Bea";
    // One call per key with the same edited values, as an edit of a multiple selection needs.
    for (const std::string& path : {a, b})
        ASSERT_TRUE(controller.UpdatePresetInfo(edited, std::to_string(rig.KeyOf(path)), false));
    EXPECT_EQ(rig.Query("SELECT pi.name, pi.comment, sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON "
                        "sd.key_id = pi.sound_designer ORDER BY pi.name"),
              "A|own|Bea\nB||Bea\n");

    // Back to one selected row, the unchanged edited values now erase the comment "own" that
    // survived above.
    controller.ListState().SetSelectedRows({0});
    ASSERT_TRUE(controller.UpdatePresetInfo(edited, std::to_string(rig.KeyOf(a)), false));
    EXPECT_EQ(rig.Query("SELECT comment FROM Preset_Id WHERE name = 'A'"), "\n");
}

// The spoken text depends on what was said before, so the steps share one controller and must run
// in this order.
TEST(PresetBrowserControllerInfoTest, BrowsingRepeatsItsPrefixOnlyWhenItChanged)
{
    ControllerEditRig rig;
    rig.Write("Mine", "A");
    rig.Write("Mine", "B");
    PresetBrowserController& controller = rig.Start();
    struct Step
    {
        int32_t state;
        const char* category;
        const char* item;
        const char* said;
    };
    // The second step repeats state and category, so only the item is said. State 5 brings the
    // prefix back, with "2presets" in it, although the category is the same. The step from 5 to 7
    // changes the state but says the item alone, and "Types" starts a new prefix.
    const Step steps[] = {
        {0, "Banks", "Mine", "Browsing Banks, Mine"},
        {0, "Banks", "Other", "Other"},
        {5, "Banks", "Other", "Browsing Banks, 2presets, Other"},
        {7, "Banks", "A", "A"},
        {1, "Types", "Keys", "Browsing Types, Keys"},
    };
    for (const Step& step : steps)
    {
        controller.Hardware().Tree().SetHardwareBrowserState(step.state);
        EXPECT_EQ(controller.Hardware().GetBrowsingDescription(step.item, step.category), step.said)
            << step.item;
    }
}

// A playlist's copy of a preset renamed in the information panel stays the
// playing preset when it plays: the sound comes from a playlist whose
// current entry is this copy. Otherwise the playing preset is left alone.
TEST(PresetBrowserControllerInfoTest, ARenamedPlaylistCopyThatPlaysStaysThePlayingPreset)
{
    // The playlist mark of the manager's current preset, the playlist's current entry (-1 for
    // none), and whether the playing preset must take the new name.
    struct Case
    {
        int32_t playlistPreset;
        int32_t currentEntry;
        bool follows;
    };
    // Both conditions are needed: mark 1 with entry 0 follows, while mark 0 with entry 0 and mark
    // 1 without an entry do not.
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {1, -1, false}};
    for (const Case& c : cases)
    {
        ControllerEditRig rig;
        const std::string copy = rig.Write("Live", "Copy");
        WrapperLib::PresetManager manager(nullptr);
        // Built here instead of by the rig's Start, so that the controller gets a preset manager
        // whose current preset the test can set.
        rig.controller = std::make_unique<PresetBrowserController>(rig.database, &manager,
                                                                   std::vector<std::string>{"Morv V"},
                                                                   Brenvik::testing::SystemSqliteLibrary());
        PresetBrowserController& controller = *rig.controller;
        controller.Initialize(/*checkDatabase=*/true, /*asynchronous=*/false, /*migrateFavorites=*/false);
        // Marks the row as a playlist's copy; without it the update would compare the current path
        // and never ask the playlist.
        rig.Query("UPDATE Preset_Id SET hide_in_browser = 1");
        PlaylistElement entry;
        entry.preset.name = "Copy";
        entry.preset.filePath = copy;
        IPlaylistController& playlists = *controller.GetPlaylistController();
        playlists.GetElements().push_back(entry);
        ASSERT_TRUE(playlists.SetCurrentElement(c.currentEntry, /*withoutLoading=*/true));
        // The playing preset is described by hand, since the entry was made current without
        // loading it.
        manager.GetCurrentPreset().id.name = "Copy";
        manager.GetCurrentPreset().id.pack = "Live";
        manager.GetCurrentPreset().id.playlistPreset = c.playlistPreset;

        PresetInfoData edited = InfoOf(rig, copy);
        edited.name = "Copy 2";
        ASSERT_TRUE(controller.UpdatePresetInfo(edited, std::to_string(rig.KeyOf(copy)), false));
        const std::string renamed = rig.root + "/Morv V/User/Live/Copy 2";
        // The file is renamed in all three cases; they differ only in what the manager and the
        // model hold as current.
        EXPECT_TRUE(fs::exists(renamed));
        EXPECT_EQ(manager.GetCurrentPreset().id.name, c.follows ? "Copy 2" : "Copy") << c.playlistPreset;
        EXPECT_EQ(manager.GetCurrentPresetPath() == renamed, c.follows) << c.playlistPreset;
        EXPECT_EQ(controller.GetModel()->currentPresetPath == renamed, c.follows) << c.playlistPreset;
    }
}

// Sets the current preset's two marks directly and asks for each permission; no preset file is
// needed.
TEST(PresetBrowserControllerInfoTest, SavePermissionsFollowTheCurrentPreset)
{
    ControllerEditRig rig;
    WrapperLib::PresetManager manager(nullptr);
    PresetBrowserController controller(rig.database, &manager, {"Morv V"},
                                       Brenvik::testing::SystemSqliteLibrary());
    // Sound design mode would allow every change and make the "modify" column meaningless.
    ASSERT_FALSE(manager.IsSoundDesignMode());
    struct Case
    {
        bool factory;
        int32_t playlist;
        bool modify;
        bool saveNew;
    };
    // A plain factory preset can only be saved as new. A playlist's copy is the reverse, even of a
    // factory preset: it can be changed in place but not saved as new.
    const Case cases[] = {
        {false, 0, true, true}, {true, 0, false, true}, {true, 1, true, false}, {false, 2, true, false}};
    for (const Case& c : cases)
    {
        manager.GetCurrentPreset().id.isFactory = c.factory;
        manager.GetCurrentPreset().id.playlistPreset = c.playlist;
        EXPECT_EQ(controller.CanModifyCurrentPreset(), c.modify) << c.factory << c.playlist;
        EXPECT_EQ(controller.CanSavePreset(), c.modify) << c.factory << c.playlist;
        EXPECT_EQ(controller.CanSaveNewPreset(), c.saveNew) << c.factory << c.playlist;
    }
    // Without a manager nothing can be modified, yet the selection still works. No selected row
    // counts as a single selection, two rows do not.
    PresetBrowserController alone(rig.database, nullptr, {"Morv V"}, Brenvik::testing::SystemSqliteLibrary());
    EXPECT_FALSE(alone.CanModifyCurrentPreset());
    EXPECT_TRUE(alone.IsSingleSelection());
    alone.ListState().SetSelectedRows({1, 2});
    EXPECT_FALSE(alone.IsSingleSelection());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
