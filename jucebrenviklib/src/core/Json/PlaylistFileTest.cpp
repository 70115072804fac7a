/*
 * Runs PlaylistFile against preset files on disk and a preset database, and checks that the
 * playlist's JSON file, its copied presets and its database rows stay in step. A test opens a
 * playlist through the rig, edits it in memory, then saves or syncs and looks at the three places
 * separately. Adding a preset copies it into the playlist's folder under song and uuid, so most
 * edits touch the disk before any save. Opening registers the playlist in the database, Save
 * writes the JSON, and the sync brings the song and preset rows into line with the list. Tests
 * reopen a playlist to see what was really stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WithoutFileModeOverride.h"
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// The three paths are the source presets that tests pass to the playlist. Grand is written as a
// factory preset, so that a test can see what a copy keeps of that origin.
struct PlaylistFileRig : Brenvik::testing::ControllerEditRig
{
    std::string pad;
    std::string lead;
    std::string factory;

    PlaylistFileRig()
    {
        pad = Write("Pads", "Warm");
        lead = Write("Leads", "Saw");
        factory = Write("Classics", "Grand", true);
        // The presets must be on disk before the start, which lists them in the database.
        Start();
    }
    std::string Root() const { return TagFile::GetRootFolder(*controller->GetModel()); }
    // For "Live" this gives Root() + "/Morv V/Playlists/Live", and JsonPath adds "/Live.json" to
    // it. The file inside carries the name of its folder.
    std::string Folder(const std::string& name) const { return Root() + "/Morv V/Playlists/" + name; }
    std::string JsonPath(const std::string& name) const { return Folder(name) + "/" + name + ".json"; }
    // Builds a new object over the same folder and database, so a second Open of one name shows
    // what was stored and not what an earlier object holds in memory. Opening already reads the
    // JSON file and registers the playlist.
    std::unique_ptr<PlaylistFile> Open(const std::string& name) const
    {
        return std::make_unique<PlaylistFile>(name, "Morv V", *controller, *controller->GetModel(), true,
                                              false);
    }
    void WriteJson(const std::string& name, const std::string& text) const
    {
        fs::create_directories(Folder(name));
        // The temporary stream is closed at the end of the statement, so the whole text is on disk
        // before a following Open reads it. Binary mode keeps the bytes as given for the later
        // comparison.
        std::ofstream(JsonPath(name), std::ios::binary) << text;
    }
};

TEST(PlaylistFileTest, ANewPlaylistIsRegisteredAfterTheOthersAndWrittenCompactOnSave)
{
    PlaylistFileRig rig;
    // Takes idx 0, so that the next playlist has to be placed behind it.
    rig.Open("First")->Save(0);
    const auto second = rig.Open("Second");
    // Opening alone gives the playlist its key and its row, while the JSON file waits for the
    // first save.
    EXPECT_FALSE(second->GetPlaylistKey().empty());
    EXPECT_FALSE(fs::exists(rig.JsonPath("Second")));
    EXPECT_EQ(rig.Query("SELECT name, idx, instrument_key FROM Playlists_V2 ORDER BY idx"),
              "First|0|51\nSecond|1|51\n");

    // No song is called "Intro" yet. The preset goes into a new song with a generated name, "Song
    // 1", and not into one named after the argument. The -1 appends.
    second->AddPresetToSong(rig.pad, "Intro", -1);
    ASSERT_TRUE(second->Save(1));
    const JsonData::SongPreset& preset = second->GetData().songs.at(0).presets.at(0);
    EXPECT_EQ(second->GetData().songs.at(0).name, "Song 1");
    // Four groups of four characters and three dashes: 4 * 4 + 3 = 19.
    EXPECT_EQ(preset.uuid.size(), 19u);
    EXPECT_EQ(preset.path, "/Morv V/Playlists/Second/Song 1/" + preset.uuid + "/Warm");
    // Compared byte for byte: keys in alphabetical order and no white space. A change of key order
    // or spacing fails here even if the JSON still means the same.
    EXPECT_EQ(
        Brenvik::testing::ControllerEditRig::Bytes(rig.JsonPath("Second")),
        R"({"idx":1,"instrument":"Morv V","name":"Second","songs":[{"idx":0,"name":"Song 1","presets":[)"
        R"({"idx":0,"name":"Warm","path":")" +
            preset.path + R"(","uuid":")" + preset.uuid + R"("}]}],"version":2})");
    // The JSON holds the path relative to the presets root, the database the full one, hence
    // Root() in front of preset.path.
    EXPECT_EQ(rig.Query("SELECT pp.idx, pp.uuid, pi.file_path FROM Playlist_Presets pp JOIN Preset_Id pi ON "
                        "pi.key_id = pp.preset_key"),
              "0|" + preset.uuid + "|" + rig.Root() + preset.path + "\n");
}

// count empty songs, comma-separated.
std::string ManySongs(size_t count)
{
    std::string songs;
    // The comma goes before all but the first song, so 2 gives two objects with one comma between
    // them and 0 gives an empty text.
    for (size_t k = 0; k < count; ++k)
        songs += (k > 0 ? "," : "") + std::string(R"({"idx":0,"name":"S","presets":[]})");
    return songs;
}

TEST(PlaylistFileTest, FilesAreReadUnderTheirFileNameAndBadOnesAreKeptAside)
{
    const std::string song =
        R"({"idx":0,"name":"A","presets":[{"idx":0,"name":"Warm","path":"/x","uuid":"0123-4567-89ab-cdef"}]})";
    // The songs and idx are what is expected after opening, not what the text says. The invalid
    // flag tells whether the file must be logged and set aside.
    struct Case
    {
        const char* what;
        std::string text;
        size_t songs;
        int32_t idx;
        bool invalid;
    };
    // "Other" is registered first with idx 0. A refused file, or one without idx, takes the number
    // of playlists already there, which is 1, even where its text says 3. The first case keeps the
    // 0 it was written with, so two playlists may share an idx. The refused texts differ from a
    // good one in a single point where they can, so that this point alone is the reason.
    const Case cases[] = {
        {"other name and instrument, extra key",
         R"({"extra":1,"idx":0,"instrument":"Other","name":"Else","songs":[)" + song + R"(],"version":2})", 1,
         0, false},
        {"version 1 without idx takes the count", R"({"instrument":"x","name":"L","songs":[],"version":1})",
         0, 1, false},
        {"preset without uuid",
         R"({"idx":3,"instrument":"x","name":"L","songs":[{"idx":0,"name":"A","presets":[{"idx":0,"name":"W",)"
         R"("path":"/x"}]}],"version":2})",
         0, 1, true},
        {"song name that climbs out",
         R"({"idx":3,"instrument":"x","name":"L","songs":[{"idx":0,"name":"../..","presets":[]}],"version":2})",
         0, 1, true},
        {"uuid that climbs out",
         R"({"idx":0,"instrument":"x","name":"L","songs":[{"idx":0,"name":"A","presets":[{"idx":0,"name":"W",)"
         R"("path":"/x","uuid":".."}]}],"version":2})",
         0, 1, true},
        {"idx as text", R"({"idx":"3","instrument":"x","name":"L","songs":[],"version":2})", 0, 1, true},
        {"not JSON", "{\"idx\":", 0, 1, true},
        // A document's tree takes many times its text: bounded before it is
        // read.
        {"nested too deep",
         R"({"extra":)" + std::string(64, '[') + std::string(64, ']') +
             R"(,"idx":0,"instrument":"x","name":"L","songs":[],"version":2})",
         0, 1, true},
        {"larger than a JSON file may be",
         R"({"idx":0,"instrument":"x","name":"L","songs":[],"version":2})" + std::string(8 << 20, ' '), 0, 1,
         true},
        // A live set is a few hundred songs: this many would hold the editor
        // for seconds at every open.
        {"more songs than a playlist may hold",
         R"({"idx":0,"instrument":"x","name":"L","songs":[)" +
             ManySongs(JsonData::kMaximumPlaylistSongs + 1) + R"(],"version":2})",
         0, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new rig for each case, because the expected idx depends on how many playlists are
        // registered.
        PlaylistFileRig rig;
        rig.Open("Other")->Save(0);
        rig.WriteJson("Live", c.text);
        // The capture has to exist before Open, since the file is read and judged while the object
        // is built.
        Brenvik::testing::LogCapture log({"preset"});
        const auto file = rig.Open("Live");
        // Name and instrument come from the arguments of Open, so the "Else" and "Other" of the
        // first case do not survive. A version 1 file is raised to 2 in memory.
        EXPECT_EQ(file->GetData().name, "Live");
        EXPECT_EQ(file->GetData().instrument, "Morv V");
        EXPECT_EQ(file->GetData().version, 2);
        EXPECT_EQ(file->GetData().songs.size(), c.songs);
        EXPECT_EQ(rig.Query("SELECT idx FROM Playlists_V2 WHERE name = 'Live'"),
                  std::to_string(c.idx) + "\n");
        EXPECT_EQ(log.Matching("[INVALID JSON] The json file is not valid").size(), c.invalid ? 1u : 0u);
        EXPECT_EQ(fs::exists(rig.JsonPath("Live") + ".invalid"), c.invalid);
        if (c.invalid)
        {
            // The file set aside holds the user's text unchanged, here even the one with 8 << 20 =
            // 8388608 trailing spaces, so nothing is lost by refusing it.
            EXPECT_EQ(Brenvik::testing::ControllerEditRig::Bytes(rig.JsonPath("Live") + ".invalid"), c.text);
        }
    }
}

TEST(PlaylistFileTest, AddedPresetsAreConvertedCopiesInsertedAtTheirPlace)
{
    PlaylistFileRig rig;
    const auto file = rig.Open("Live");
    // The reference points into the playlist's own data, so the presets added below appear in it.
    JsonData::Song& song = file->AddSong("Verse", -1);
    // The song's folder is made at once, without a save.
    EXPECT_TRUE(fs::is_directory(rig.Folder("Live") + "/Verse"));
    for (int k = 0; k < 3; ++k)
        file->AddPresetToSongAt(rig.pad, song, -1);
    // Three times Warm, then Grand at 1 gives Warm, Grand, Warm, Warm. Saw at 10 lies beyond the
    // end of four and is appended, not refused.
    file->AddPresetToSongAt(rig.factory, song, 1);
    file->AddPresetToSongAt(rig.lead, song, 10);
    ASSERT_EQ(song.presets.size(), 5u);
    const char* names[] = {"Warm", "Grand", "Warm", "Warm", "Saw"};
    for (size_t k = 0; k < song.presets.size(); ++k)
    {
        EXPECT_EQ(song.presets[k].name, names[k]);
        // An insert in the middle renumbers what follows, so idx equals the position.
        EXPECT_EQ(song.presets[k].idx, static_cast<int32_t>(k));
    }
    // One file twice: two copies in two uuid folders.
    EXPECT_NE(song.presets[0].uuid, song.presets[2].uuid);
    EXPECT_TRUE(fs::exists(file->GetFullPath(song.presets[0])));
    EXPECT_TRUE(fs::exists(file->GetFullPath(song.presets[2])));

    PresetData copy;
    // The copy is read from its file, since the conversion has to be stored there and not just
    // shown in the list. It becomes a user preset marked as belonging to a playlist, and the
    // original fields keep where it came from.
    ASSERT_TRUE(PresetData::ReadPresetFile(file->GetFullPath(song.presets[1]), copy, 0));
    EXPECT_FALSE(copy.id.isFactory);
    EXPECT_EQ(copy.id.pack, "User");
    EXPECT_EQ(copy.id.playlistPreset, 1);
    EXPECT_TRUE(copy.id.originalFactory);
    EXPECT_EQ(copy.id.originalPackName, "Classics");
    EXPECT_EQ(copy.id.originalPresetName, "Grand");

    // A file that is no preset adds nothing.
    const std::string junk = rig.root + "/junk";
    std::ofstream(junk) << "no preset";
    Brenvik::testing::LogCapture log({"internal"});
    file->AddPresetToSongAt(junk, song, -1);
    EXPECT_EQ(song.presets.size(), 5u);
    // The failure is logged with the path and reported no other way here. The list must not keep
    // an entry without a copy.
    EXPECT_EQ(log.Matching("Preset " + junk + " could not be read").size(), 1u);
}

// A preset of a version whose values are brought up to date as they are
// read: its copies, and copies of those, read as the preset itself does.
TEST(PlaylistFileTest, CopiesOfAnOlderPresetReadAsItDoes)
{
    PlaylistFileRig rig;
    const auto file = rig.Open("Live");
    JsonData::Song& song = file->AddSong("Verse", -1);
    // The first two versions lie before a change of how values are read, the last one after it.
    // The updated flag says which is expected.
    const struct
    {
        const char* version;
        bool updated;
    } cases[] = {{"0.90.1.B", true}, {"0.90.5.B", true}, {"1.7.4.6366", false}};
    for (const auto& entry : cases)
    {
        PresetData older;
        older.id.name = std::string("Older ") + entry.version;
        older.id.pack = "Old";
        older.id.instrumentId = PresetBrowserController::kProductInstrumentKey;
        older.id.instrumentVersion = entry.version;
        older.paramValues = {{"Vibrato_Depth", 0.2f}, {"FX1_Compressor_InputGain", 0.6f}};
        const std::string path = rig.root + "/Morv V/User/Old/" + older.id.name;
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(PresetData::WritePresetFile(path, older));
        PresetData once;
        ASSERT_TRUE(PresetData::ReadPresetFile(path, once, PresetData::kReadForManager));
        // Makes sure the case tests something: for an updated version the values read must differ
        // from those written, otherwise the comparison of the copies below would prove little.
        EXPECT_EQ(once.paramValues != older.paramValues, entry.updated) << entry.version;

        std::string copied = path;
        // The first round copies the preset, the second copies that copy. Converted values stored
        // under the old version would be converted again on the next read, and old values stored
        // under a new version would never be converted. Either shows up as a difference from the
        // first reading.
        for (int generation = 1; generation <= 2; ++generation)
        {
            file->AddPresetToSongAt(copied, song, -1);
            copied = file->GetFullPath(song.presets.back());
            PresetData copy;
            ASSERT_TRUE(PresetData::ReadPresetFile(copied, copy, PresetData::kReadForManager));
            EXPECT_EQ(copy.paramValues, once.paramValues) << entry.version << " copy " << generation;
        }
    }
}

TEST(PlaylistFileTest, SyncDropsPresetsWhoseCopyIsGoneAndSaveFollowsTheSync)
{
    PlaylistFileRig rig;
    const auto file = rig.Open("Live");
    // An empty song name in a playlist without songs makes "Song 1", which the next two calls then
    // find by name.
    file->AddPresetToSong(rig.pad, "", -1);
    file->AddPresetToSong(rig.lead, "Song 1", -1);
    file->AddPresetToSong(rig.pad, "Song 1", -1);
    ASSERT_TRUE(file->Save(1));
    JsonData::Song& song = file->GetData().songs.at(0);
    // The path is taken before the sync, because the entry it is made from is dropped there.
    const std::string gone = file->GetFullPath(song.presets[1]);
    fs::remove(gone);
    {
        Brenvik::testing::LogCapture log({"playlists"});
        ASSERT_TRUE(file->SyncDatabase());
        EXPECT_EQ(
            log.Matching("[PlaylistFile::CheckPresets] Couldn't find preset key or file : " + gone).size(),
            1u);
    }
    ASSERT_EQ(song.presets.size(), 2u);
    // The third preset moves up from 2 to 1, so that the numbers in file and database have no gap.
    EXPECT_EQ(song.presets[1].idx, 1);
    // A key of 0 means that the database has no row for the path. The sync removes the row of the
    // lost copy as well.
    EXPECT_EQ(rig.KeyOf(gone), 0);
    EXPECT_EQ(rig.Query("SELECT idx FROM Playlist_Presets ORDER BY idx"), "0\n1\n");

    // A save without sync writes the file and leaves the rows.
    song.presets.clear();
    // The argument decides whether the save also syncs: with 0 the two rows outlive the cleared
    // list until SyncDatabase is called.
    ASSERT_TRUE(file->Save(0));
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Presets"), "2\n");
    ASSERT_TRUE(file->SyncDatabase());
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Presets"), "0\n");
}

// A copy a start has not listed yet (its scan cut short), or one whose
// folder cannot be read now, stays in the playlist's file through a sync:
// the one not listed takes its place in the list once a start lists it.
TEST(PlaylistFileTest, SyncKeepsPresetsWhoseCopyIsNotListedYet)
{
    const struct
    {
        const char* what;
        bool unreadable; // else its row is not there
    } cases[] = {{"not listed yet", false}, {"its folder cannot be read", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlaylistFileRig rig;
        auto file = rig.Open("Live");
        file->AddPresetToSong(rig.pad, "", -1);
        file->AddPresetToSong(rig.lead, "Song 1", -1);
        file->AddPresetToSong(rig.pad, "Song 1", -1);
        ASSERT_TRUE(file->Save(1));
        const std::string waiting = file->GetFullPath(file->GetData().songs.at(0).presets[1]);
        // The copy's own uuid folder, so the two other presets stay readable.
        const fs::path folder = fs::path(waiting).parent_path();
        {
            // File modes do not bind the superuser, so a test run as root would still read the
            // folder. The power is given up for this scope, and the case is skipped where that
            // cannot be done.
            const Brenvik::testing::WithoutFileModeOverride unprivileged;
            if (c.unreadable)
            {
                if (::geteuid() == 0 && !unprivileged.Dropped())
                    GTEST_SKIP() << "this thread cannot give up the superuser's power over file modes";
                // Without rights on the folder, looking for the copy fails instead of answering
                // that it is absent. The sync must not take that failure for a deleted copy.
                fs::permissions(folder, fs::perms::none);
            }
            else
                rig.Query("DELETE FROM Preset_Id WHERE key_id = " + std::to_string(rig.KeyOf(waiting)));
            Brenvik::testing::LogCapture log({"playlists"});
            ASSERT_TRUE(file->Save(1));
            // The rights are given back before the checks below look into the folder and before
            // the next start lists it.
            fs::permissions(folder, fs::perms::owner_all);
            EXPECT_EQ(log.Matching("[PlaylistFile::CheckPresets] Couldn't find preset key or file").size(),
                      0u);
            // The unreadable copy still has its row in the database, so it is no unlisted preset
            // and the message is not expected. For the same reason its playlist keeps three rows,
            // the other one two.
            EXPECT_EQ(log.Matching("stays in it but is not listed yet").size(), c.unreadable ? 0u : 1u);
        }
        EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Presets"), c.unreadable ? "3\n" : "2\n");
        // Read again from disk, since the file is what must still name all three presets.
        EXPECT_EQ(rig.Open("Live")->GetData().songs.at(0).presets.size(), 3u);
        EXPECT_TRUE(fs::is_regular_file(waiting));

        // A second start lists the copy again. The sync after it can give the third preset its
        // row.
        rig.Start();
        file = rig.Open("Live");
        ASSERT_TRUE(file->SyncDatabase());
        EXPECT_EQ(file->GetData().songs.at(0).presets.size(), 3u);
        EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Presets"), "3\n");
    }
}

TEST(PlaylistFileTest, RenamesMoveTheCopiesAndTheirRows)
{
    PlaylistFileRig rig;
    auto file = rig.Open("Live");
    file->AddPresetToSong(rig.pad, "", -1);
    file->AddSong("Encore", -1);
    ASSERT_TRUE(file->Save(1));
    const std::string uuid = file->GetData().songs[0].presets[0].uuid;

    // A rename that fails keeps the playlist's file.
    fs::create_directories(rig.Folder("Busy") + "/x");
    // The folder "Busy" exists and is not empty, so the playlist's folder cannot be moved onto it.
    EXPECT_THROW(file->Rename("Busy"), fs::filesystem_error);
    EXPECT_TRUE(fs::exists(rig.JsonPath("Live")));
    // Opened anew, so the steps below start from what is on disk and not from an object whose
    // rename broke off.
    file = rig.Open("Live");

    file->Rename("Tour");
    file->RenameSong("Song 1", "Opener");
    // The preset is found by its uuid alone, without naming the song. An unknown uuid gives false
    // and no exception.
    ASSERT_TRUE(file->RenamePreset(uuid, "Warmer"));
    EXPECT_FALSE(file->RenamePreset("no-such-uuid", "X"));
    ASSERT_TRUE(file->Save(1));
    // All three names in the path have changed, playlist, song and preset. The uuid folder between
    // them stays, which is how a copy is followed through renames.
    const std::string moved = rig.Folder("Tour") + "/Opener/" + uuid + "/Warmer";
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_FALSE(fs::exists(rig.Folder("Live")));
    EXPECT_TRUE(fs::exists(rig.JsonPath("Tour")));
    // The rows must follow the moved file, otherwise the database would still point into the old
    // folder.
    EXPECT_GT(rig.KeyOf(moved), 0);
    EXPECT_EQ(rig.Query("SELECT name FROM Playlists_V2"), "Tour\n");
    EXPECT_EQ(rig.Query("SELECT name FROM Playlist_Songs ORDER BY idx"), "Opener\nEncore\n");
    EXPECT_EQ(rig.Query("SELECT name FROM Preset_Id WHERE file_path = '" + moved + "'"), "Warmer\n");

    Brenvik::testing::LogCapture log({"playlists"});
    EXPECT_FALSE(file->UpdateUUID("Opener", "0000-0000-0000-0000", "1111-1111-1111-1111"));
    EXPECT_EQ(log.Matching("[PlaylistFile::UpdateUUID] Preset not found : 0000-0000-0000-0000").size(), 1u);
    ASSERT_TRUE(file->UpdateUUID("Opener", uuid, "1111-1111-1111-1111"));
    // The copy's folder is named after its uuid, so a new uuid moves the folder too, and does so
    // without a save.
    EXPECT_TRUE(fs::exists(rig.Folder("Tour") + "/Opener/1111-1111-1111-1111/Warmer"));
}

TEST(PlaylistFileTest, RemovalsTakeCopiesButNeverTheUsersOwnPresets)
{
    PlaylistFileRig rig;
    const auto file = rig.Open("Live");
    // One preset for each song, so that removing the middle one shows both its own copy going and
    // its neighbour moving up.
    for (const char* song : {"A", "B", "C"})
    {
        file->AddSong(song, -1);
        file->AddPresetToSong(rig.pad, song, -1);
    }
    file->AddPresetToSong(rig.lead, "C", -1);
    ASSERT_TRUE(file->Save(1));
    const std::string copyOfB = file->GetFullPath(file->GetData().songs[1].presets[0]);
    file->RemoveSong("B");
    // Removing a song that does not exist is accepted and changes nothing.
    file->RemoveSong("Missing");
    ASSERT_EQ(file->GetData().songs.size(), 2u);
    // Song C moves from 2 to 1.
    EXPECT_EQ(file->GetData().songs[1].idx, 1);
    EXPECT_FALSE(fs::exists(rig.Folder("Live") + "/B"));
    // The row of the removed copy goes with the song, before any further save.
    EXPECT_EQ(rig.KeyOf(copyOfB), 0);

    // An excluded row leaves the playlist but keeps its copy.
    JsonData::Song& c = file->GetData().songs[1];
    // The records take their uuid and path now, as RemovePresets empties the list these are read
    // from.
    PlaylistPresetRecord excluded;
    excluded.uuid = c.presets[0].uuid;
    excluded.filePath = file->GetFullPath(c.presets[0]);
    excluded.excluded = true;
    PlaylistPresetRecord removed;
    removed.uuid = c.presets[1].uuid;
    removed.filePath = file->GetFullPath(c.presets[1]);
    file->RemovePresets({excluded, removed});
    EXPECT_TRUE(c.presets.empty());
    EXPECT_TRUE(fs::exists(excluded.filePath));
    // The whole uuid folder goes, not just the preset in it.
    EXPECT_FALSE(fs::exists(fs::path(removed.filePath).parent_path()));

    // A hand-edited entry naming one of the user's presets is dropped from
    // the list only.
    file->RemovePresetFile(rig.pad);
    EXPECT_TRUE(fs::exists(rig.pad));
    EXPECT_GT(rig.KeyOf(rig.pad), 0);
    // "/x" would make the presets root its uuid folder.
    std::ofstream(rig.Root() + "/x") << "x";
    file->RemovePresetFile(rig.Root() + "/x");
    EXPECT_TRUE(fs::exists(rig.Root() + "/x"));
    EXPECT_TRUE(fs::exists(rig.database));

    // Deleting takes the folder and the playlist's and songs' rows at once, with no save after it.
    file->Delete();
    EXPECT_FALSE(fs::exists(rig.Folder("Live")));
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlists_V2"), "0\n");
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Songs"), "0\n");
}

TEST(PlaylistFileTest, ReplacingElementsMovesCopiesToTheirNewSong)
{
    PlaylistFileRig rig;
    const auto file = rig.Open("Live");
    file->AddSong("A", -1);
    file->AddSong("B", -1);
    file->AddPresetToSong(rig.pad, "A", -1);
    file->AddPresetToSong(rig.lead, "A", -1);
    ASSERT_TRUE(file->Save(1));
    // Describes a preset already in the playlist by its uuid and the path of its present copy,
    // from which the copy can be moved.
    const auto element = [&](const JsonData::SongPreset& preset)
    {
        PlaylistElement e;
        e.preset.uuid = preset.uuid;
        e.preset.name = preset.name;
        e.preset.filePath = file->GetFullPath(preset);
        return e;
    };
    // A song row carries just a name. The presets after it in the list belong to that song.
    const auto header = [](const std::string& name)
    {
        PlaylistElement e;
        e.isSong = true;
        e.song.name = name;
        return e;
    };
    // Held by value, since ReplaceElements rebuilds the songs these entries live in.
    const JsonData::SongPreset warm = file->GetData().songs[0].presets[0];
    const JsonData::SongPreset saw = file->GetData().songs[0].presets[1];
    // Read from the top: the first Warm stands before any song and is left out, Saw belongs to A,
    // and the second Warm to B. Each song ends up with one preset although Warm is listed twice.
    file->ReplaceElements({element(warm), header("A"), element(saw), header("B"), element(warm)});
    ASSERT_TRUE(file->Save(1));
    const auto& songs = file->GetData().songs;
    ASSERT_EQ(songs.size(), 2u);
    ASSERT_EQ(songs[0].presets.size(), 1u);
    ASSERT_EQ(songs[1].presets.size(), 1u);
    EXPECT_EQ(songs[1].presets[0].path, "/Morv V/Playlists/Live/B/" + warm.uuid + "/Warm");
    EXPECT_TRUE(fs::exists(rig.Folder("Live") + "/B/" + warm.uuid + "/Warm"));
    // The copy is moved and not copied, so nothing stays behind under A, and its row follows to
    // the new path.
    EXPECT_FALSE(fs::exists(rig.Folder("Live") + "/A/" + warm.uuid));
    EXPECT_GT(rig.KeyOf(rig.Folder("Live") + "/B/" + warm.uuid + "/Warm"), 0);
}

TEST(PlaylistFileTest, ADuplicateHasItsOwnCopies)
{
    PlaylistFileRig rig;
    const auto file = rig.Open("Live");
    file->AddPresetToSong(rig.pad, "", -1);
    ASSERT_TRUE(file->Save(1));
    const auto copy = file->Duplicate("Live 2");
    // The duplicate is a playlist of its own and is saved separately, which gives its preset a row
    // beside the original's.
    ASSERT_TRUE(copy->Save(1));
    const JsonData::SongPreset& original = file->GetData().songs[0].presets[0];
    const JsonData::SongPreset& duplicate = copy->GetData().songs[0].presets[0];
    // With a shared uuid, an edit that finds presets by uuid could not tell the two copies apart.
    EXPECT_NE(original.uuid, duplicate.uuid);
    EXPECT_TRUE(fs::exists(copy->GetFullPath(duplicate)));
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Presets"), "2\n");
    EXPECT_EQ(rig.Query("SELECT name, idx FROM Playlists_V2 ORDER BY idx"), "Live|0\nLive 2|1\n");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
