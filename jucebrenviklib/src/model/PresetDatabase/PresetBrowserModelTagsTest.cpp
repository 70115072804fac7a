/*
 * Exercises the tag, playlist and song operations of the preset database against real tables. Each
 * test builds its own rig, changes data through the model, and then checks the result through the
 * model's getters or through SQL run by the rig. The SQL route matters because it shows columns
 * the getters do not return, and lets a test write link rows by hand. Names with apostrophes run
 * through the tests, so that quoting in the model's statements is covered as well.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/PresetDatabaseFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Adds to the shared database folder the two instrument rows, 51 and 52, that the presets and
// playlists below refer to by key.
struct TagsRig : testing::PresetDatabaseFolder
{
    TagsRig() { model->InsertInstruments({51, 52}); }
    // A preset row with its file, for links.
    void AddPreset(int64_t key, const std::string& file)
    {
        // The caller picks the key so that link rows can name it later. The path goes through
        // EscapeSqlQuotes because a test uses "/p/it's.preset", whose apostrophe would otherwise
        // end the SQL literal.
        Query("INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, time_last_save, "
              "file_path) VALUES (" +
              std::to_string(key) + ", 'p', 51, 1, 1, '0', '" + EscapeSqlQuotes(file) + "');");
    }
};

TEST(PresetBrowserModelTagsTest, TagsAreListedInOrderAndFoundByNameAndDisplayName)
{
    TagsRig rig;
    PresetBrowserModel& model = *rig.model;
    model.InsertTag("Red", "Red", 2, true, "FF0000");
    model.InsertTag("O'Brien", "Brien's", 1, false, "00FF00");
    model.InsertTag("Blue", "Blue", 3, true, "0000FF");
    // Another tag's name or display name leaves the table as it was.
    model.InsertTag("Red", "Other", 4, true, "000000");
    // The name is new here but the display name "Blue" is taken, so either clash alone is enough
    // to refuse the insert. The count of three below proves both cases.
    model.InsertTag("Other", "Blue", 4, true, "000000");

    // Rows come back by index, not by insertion: the indexes 2, 1, 3 give O'Brien, Red, Blue.
    // Passing true keeps just the tags shown in the menu, which drops O'Brien.
    const std::vector<TagRow> all = model.GetTags(false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "O'Brien");
    EXPECT_EQ(all[0].displayName, "Brien's");
    EXPECT_EQ(all[0].colour, "00FF00");
    EXPECT_EQ(all[1].name, "Red");
    EXPECT_EQ(all[2].name, "Blue");
    const std::vector<TagRow> shown = model.GetTags(true);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].name, "Red");

    const std::string key = model.GetTagKeyId("O'Brien");
    EXPECT_FALSE(key.empty());
    EXPECT_EQ(model.GetTagNameFromDisplayName("Brien's"), "O'Brien");
    EXPECT_EQ(model.GetTagKeyId(""), "");
    EXPECT_EQ(model.GetTagNameFromDisplayName(""), "");
    // The whole text has to be compared as one name. If its quotes ended the literal, the OR would
    // hold for each row and some key would come back.
    EXPECT_EQ(model.GetTagKeyId("x' OR '1'='1"), "");

    // Index 0 moves the renamed tag to the front, while Red and Blue keep 2 and 3. The two setters
    // after it must each change one column and leave the rest of the row alone.
    model.UpdateTag(key, "Green", "Green's", 0, true, "00AA00");
    model.SetTagShownInMenu(model.GetTagKeyId("Red"), false);
    model.SetTagDisplayName(model.GetTagKeyId("Blue"), "Navy");
    EXPECT_EQ(rig.Query("SELECT name, display_name, idx, show_in_menu, color FROM Tags_V2 ORDER BY idx"),
              "Green|Green's|0|1|00AA00\nRed|Red|2|0|FF0000\nBlue|Navy|3|1|0000FF\n");
}

TEST(PresetBrowserModelTagsTest, PresetTagsAreReadByFilePath)
{
    TagsRig rig;
    PresetBrowserModel& model = *rig.model;
    model.InsertTag("Red", "Red", 0, true, "FF0000");
    model.InsertTag("Blue", "Blue", 1, true, "0000FF");
    rig.AddPreset(1, "/p/it's.preset");
    rig.AddPreset(2, "/p/b.preset");
    rig.AddPreset(3, "/p/c.preset");
    // Tag keys 1 and 2 are Red and Blue, in the order they were inserted. Preset 3 gets no link,
    // which makes it the empty case.
    rig.Query("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (1, 1, '0'), (1, 2, '0'), "
              "(2, 2, '0');");

    EXPECT_EQ(model.GetPresetTags("/p/it's.preset"), (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_TRUE(model.GetPresetTags("/p/c.preset").empty());
    EXPECT_EQ(model.GetTagsOfPresets({"/p/b.preset", "/p/c.preset"}), (std::set<std::string>{"Blue"}));
    // Blue is linked to both presets but appears once, since the result is a set of names over all
    // the given files.
    EXPECT_EQ(model.GetTagsOfPresets({"/p/it's.preset", "/p/b.preset"}),
              (std::set<std::string>{"Blue", "Red"}));
    EXPECT_TRUE(model.GetTagsOfPresets({}).empty());
}

TEST(PresetBrowserModelTagsTest, PlaylistsAreKeptPerInstrument)
{
    TagsRig rig;
    PresetBrowserModel& model = *rig.model;
    model.InsertPlaylist("Live's set", "51", 2);
    model.InsertPlaylist("Studio", "51", 1);
    model.InsertPlaylist("Studio", "52", 0);
    // Kept for the last check of this test. The shell's answer ends in a newline, which
    // std::stoull ignores because it stops at the first character that is not a digit.
    const std::string stamp = rig.Query("SELECT last_change FROM Playlists_V2 WHERE name = 'Studio' AND "
                                        "instrument_key = 51");
    // A second insert of the same pair keeps the first index.
    model.InsertPlaylist("Studio", "51", 9);
    EXPECT_EQ(
        rig.Query("SELECT COUNT(*), idx FROM Playlists_V2 WHERE name = 'Studio' AND instrument_key = 51"),
        "1|1\n");
    EXPECT_EQ(model.GetPlaylistNames("51"), (std::vector<std::string>{"Studio", "Live's set"}));
    EXPECT_EQ(model.GetPlaylistNames("52"), (std::vector<std::string>{"Studio"}));

    const std::string live = model.GetPlaylistKeyId("Live's set", "51");
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(model.GetPlaylistKeyId("Live's set", "52"), "");
    model.RenamePlaylist(live, "Tour");
    model.SetPlaylistIndex(live, 0);
    EXPECT_EQ(model.GetPlaylistNames("51"), (std::vector<std::string>{"Tour", "Studio"}));

    // Sets each stamp to a known old value, so a change shows at once without waiting for the
    // clock to move on.
    rig.Query("UPDATE Playlists_V2 SET last_change = '5'");
    model.SetPlaylistLastChange("Studio");
    // The call takes a name and no instrument, so the Studio rows of both 51 and 52 are stamped:
    // two rows. The playlist now called Tour keeps '5'.
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlists_V2 WHERE last_change != '5'"), "2\n");
    EXPECT_EQ(model.GetPlaylistLastChange(live), "5");
    EXPECT_GE(std::stoull(model.GetPlaylistLastChange(model.GetPlaylistKeyId("Studio", "52"))),
              std::stoull(stamp));
}

TEST(PresetBrowserModelTagsTest, SongsBelongToTheirPlaylist)
{
    TagsRig rig;
    PresetBrowserModel& model = *rig.model;
    // Two playlists share the name "Set" and differ only in instrument, so a lookup by name alone
    // would mix up their songs.
    model.InsertPlaylist("Set", "51", 0);
    model.InsertPlaylist("Set", "52", 0);
    model.InsertPlaylist("Other", "51", 1);
    const std::string set = model.GetPlaylistKeyId("Set", "51");
    const std::string other = model.GetPlaylistKeyId("Other", "51");
    model.InsertPlaylistSong(set, "Intro", 0);
    // A repeated song adds no second row: Intro is listed once for this playlist further down.
    model.InsertPlaylistSong(set, "Intro", 5);
    model.InsertPlaylistSong(set, "Don't stop", 1);
    model.InsertPlaylistSong(other, "Encore", 0);

    EXPECT_TRUE(model.PlaylistHasSong("Set", "51", "Don't stop"));
    EXPECT_FALSE(model.PlaylistHasSong("Set", "51", "Encore"));
    EXPECT_FALSE(model.PlaylistHasSong("Set", "52", "Intro"));
    EXPECT_EQ(model.GetPlaylistSongKeyId(set, ""), "");
    EXPECT_FALSE(model.GetPlaylistSongKeyId(set, "Intro").empty());
    EXPECT_EQ(model.GetPlaylistSongKeyId(other, "Intro"), "");

    model.SetSongIndex(set, "Intro", 3);
    model.RenameSong(set, "Don't stop", "Go on");
    // This playlist has no Intro, so nothing may change; a rename that ignored the playlist key
    // would hit the Intro of the other one.
    model.RenameSong(other, "Intro", "Wrong");
    EXPECT_EQ(rig.Query("SELECT name, idx FROM Playlist_Songs WHERE playlist_key = " + set + " ORDER BY idx"),
              "Go on|1\nIntro|3\n");
    model.DeleteSong(other, "Intro");
    model.DeleteSong(set, "Intro");
    EXPECT_EQ(rig.Query("SELECT name FROM Playlist_Songs ORDER BY name"), "Encore\nGo on\n");
}

TEST(PresetBrowserModelTagsTest, DeletingAPlaylistTakesOnlyItsOwnRows)
{
    TagsRig rig;
    PresetBrowserModel& model = *rig.model;
    model.InsertPlaylist("A", "51", 0);
    model.InsertPlaylist("B", "51", 1);
    const std::string a = model.GetPlaylistKeyId("A", "51");
    const std::string b = model.GetPlaylistKeyId("B", "51");
    // Both playlists hold a song with the same name, so deleting songs by name instead of by
    // playlist key would empty both.
    model.InsertPlaylistSong(a, "S", 0);
    model.InsertPlaylistSong(b, "S", 0);
    rig.AddPreset(1, "/p/1");
    rig.AddPreset(2, "/p/2");
    // One preset link per playlist; the uuid tells afterwards which of the two survived.
    rig.Query("INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, uuid) VALUES (1, " + a +
              ", 1, 'u1'), (2, " + b + ", 2, 'u2');");

    model.DeletePlaylist(a);
    EXPECT_EQ(rig.Query("SELECT name FROM Playlists_V2"), "B\n");
    EXPECT_EQ(rig.Query("SELECT playlist_key FROM Playlist_Songs"), b + "\n");
    EXPECT_EQ(rig.Query("SELECT uuid FROM Playlist_Presets"), "u2\n");
    EXPECT_TRUE(model.GetPlaylistNames("52").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
