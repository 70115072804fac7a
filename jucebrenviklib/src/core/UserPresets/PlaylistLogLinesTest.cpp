// The log lines of the tags and playlists, as a log reader meets them: their
// text, category and level, and the place "file:line [function] " that the
// lines of the playlist model, its files and its archives begin with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"
#include "jucebrenviklib/src/model/UserPresets/fixtures/ArchiveWriter.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::LogCapture;

// One line the log must show. write runs the code that should log it, and what names the case in a
// failure report.
struct Case
{
    const char* what;
    std::function<void()> write;
    std::string category;
    std::string level;
    // The whole text, each place's line number written "@"; ending in "*",
    // its start.
    std::string text;
};

// Runs each case and finds its line exactly once among what it logged.
void ExpectLines(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so lines from the rig's set-up or from earlier cases cannot
        // be counted. It covers the four categories that the cases name.
        LogCapture log({"preset", "GUI", "init", "playlists"});
        c.write();
        const bool start = !c.text.empty() && c.text.back() == '*';
        const std::string text = start ? c.text.substr(0, c.text.size() - 1) : c.text;
        size_t found = 0;
        // The lines come with their places' numbers already written "@".
        for (const std::string& line : log.MatchingPlaced(text))
        {
            // A line that merely contains the text is not enough: category and level must agree,
            // and the text must be equal or, for a starred case, stand at position 0, the only
            // place rfind(text, 0) can match.
            const LogCapture::Entry entry = LogCapture::Split(line);
            if (entry.category == c.category && entry.level == c.level &&
                (start ? entry.text.rfind(text, 0) == 0 : entry.text == text))
                ++found;
        }
        // Zero means the line is missing or differs in some part, two or more that it was logged
        // repeatedly. Other lines logged by the case are ignored, and all captured lines are
        // printed on failure.
        EXPECT_EQ(found, 1u) << ::testing::PrintToString(log.Lines());
    }
}

// Adds one preset, "Warm" in "Pads", to the controller rig, and reaches the playlist controller
// through its concrete type.
struct LinesRig : Brenvik::testing::ControllerEditRig
{
    std::string pad;
    PlaylistController* playlists = nullptr;

    LinesRig()
    {
        // The preset is written before the rig starts. The returned string is what the tests pass
        // to CreatePlaylist.
        pad = Write("Pads", "Warm");
        Start();
        playlists = dynamic_cast<PlaylistController*>(controller->GetPlaylistController());
    }
    std::string Root() const { return TagFile::GetRootFolder(*controller->GetModel()); }
    std::string Tags() const { return Root() + "/Shared/Tags/"; }
    std::string Folder(const std::string& name) const { return Root() + "/Morv V/Playlists/" + name; }
};

TEST(PlaylistLogLinesTest, TagAndPlaylistFilesTellTheirTextCategoryAndLevel)
{
    LinesRig rig;
    PresetBrowserModel& model = *rig.controller->GetModel();
    std::string error;
    std::string gig = "Gig";
    // Gives the playlist one preset, so that the at(0) calls below find an entry; at() would throw
    // on an empty list.
    ASSERT_TRUE(rig.playlists->CreatePlaylist(gig, error, false, {rig.pad})) << error;
    PlaylistFile file("Gig", "Morv V", *rig.controller, model, /*local=*/true, /*keepIndexes=*/false);
    // The path is taken while the playlist is whole: the last case deletes this file, yet its
    // expected text, like all the others, is built before any case runs.
    const std::string copy = file.GetFullPath(file.GetData().songs.at(0).presets.at(0));
    const std::string blocked = rig.root + "/blocked";
    // The temporary stream closes at the end of the statement, leaving a regular file. A path such
    // as "blocked/Blue.json" then cannot be created, because its parent is no directory.
    std::ofstream(blocked) << "a file where a folder would be";
    // The cases share one rig and run in the order listed. The one that deletes the playlist's
    // copy stands last, so the save before it still meets a complete playlist.
    ExpectLines({
        {"an unreadable tag file",
         [&]
         {
             // A lone brace is JSON cut short. The stream is closed before the next statement, so
             // the TagFile constructor reads the finished file and logs the error itself.
             std::ofstream(rig.Tags() + "Red.json") << "{";
             TagFile red("Red", model);
         },
         "preset", "error", "[INVALID JSON] The json file is not valid " + rig.Tags() + "Red.json"},
        {"a tag file whose folder cannot be made",
         [&]
         {
             TagFile blue("Blue", model);
             // The system's own message follows the path with nothing between them, hence
             // "Blue.jsonNot a directory" in the expected text.
             blue.SerializeJsonFile(blocked + "/Blue.json", blue.GetData(), /*create=*/true);
         },
         "preset", "error",
         "[INVALID JSON] The json data is not valid " + blocked + "/Blue.jsonNot a directory"},
        {"a tag that is not built in", [&] { EXPECT_ANY_THROW(TagFile("Pink", model)); }, "init", "error",
         " [TagFile::Init] Failed to init tag Pink"},
        {"a tagged preset gone",
         [&]
         {
             TagFile green("Green", model);
             // Names a preset the rig never wrote; SyncDatabase then looks for it and reports this
             // key.
             green.GetData().presets.push_back({"Gone", "/Morv V/User/Pads/Gone", 1});
             green.SyncDatabase();
         },
         "GUI", "error", "[TagFile::CheckPresets] Couldn't find preset key or file : /Morv V/User/Pads/Gone"},
        {"a playlist saved", [&] { file.Save(0); }, "playlists", "info", "Saving playlist Gig"},
        {"a playlist's copy gone",
         [&]
         {
             fs::remove(copy);
             // A second object for the same playlist is made after the deletion, and it is this
             // one's SyncDatabase that meets the missing copy.
             PlaylistFile again("Gig", "Morv V", *rig.controller, model, /*local=*/true,
                                /*keepIndexes=*/false);
             again.SyncDatabase();
         },
         "playlists", "error",
         "PlaylistFile.cpp:@ [CheckPresets] [PlaylistFile::CheckPresets] Couldn't find preset key or file "
         ": " +
             copy},
    });
}

TEST(PlaylistLogLinesTest, ThePlaylistControllerTellsItsTextCategoryLevelAndPlace)
{
    LinesRig rig;
    std::string error;
    std::string gig = "Gig";
    ASSERT_TRUE(rig.playlists->CreatePlaylist(gig, error, false, {rig.pad})) << error;
    // An archive with no members at all. Importing it logs both an error and a warning, so two
    // cases import it, each looking for one of the lines. With no name inside, the warning reads
    // "from  to Empty", with two spaces.
    const std::string empty = rig.root + "/Empty.bplst";
    ASSERT_TRUE(Brenvik::testing::WriteArchive(empty, {}));
    // Holds a playlist file that is complete but for another instrument, so the import gets as far
    // as comparing "Other" with "Morv V".
    const std::string other = rig.root + "/Set.bplst";
    ASSERT_TRUE(Brenvik::testing::WriteArchive(
        other, {{"Set/Set.json", R"({"idx":0,"instrument":"Other","name":"Set","songs":[],"version":2})"}}));
    // A legacy project whose folder already bears its name.
    const std::string projects = rig.root + "/projects";
    const std::string unpack = rig.root + "/unpack";
    fs::create_directories(projects);
    // The member's top folder is "Live.bplst", the same as the archive's file name, so the
    // unpacked path and the rename's target are equal and the notice shows one path twice.
    ASSERT_TRUE(Brenvik::testing::WriteArchive(projects + "/Live.bplst",
                                               {{"Live.bplst/Playlist/plugin.concert.xml", "<rootnode/>"}}));
    // Only "Gig" was created, so index 7 is out of range and the message counts 1 playlist. The
    // export and the imports return false besides logging, while the legacy unpacking succeeds and
    // logs a mere notice.
    ExpectLines({
        {"a playlist index out of range", [&] { rig.playlists->GetPlaylist(7); }, "playlists", "error",
         "IPlaylistController.cpp:@ [GetPlaylist] [PlaylistController] Error : GetPlaylist() called with "
         "argument 7 when there is only 1 playlists."},
        {"a file operation that fails", [&] { rig.playlists->RemoveSongs("no/such", {"A"}); }, "playlists",
         "error",
         "IPlaylistController.cpp:@ [RemoveSongs] [PlaylistController::RemoveSongs] not a playlist name: "
         "no/such"},
        {"an export into a missing folder",
         [&] { EXPECT_FALSE(rig.playlists->Export("Gig", rig.root + "/missing/Gig.bplst", "Gig")); },
         "playlists", "error",
         "PlaylistControllerArchive.cpp:@ [Export] [PlaylistFile::Export] Couldn't zip : " + rig.root +
             "/missing/Gig.bplst"},
        {"an archive without members", [&] { EXPECT_FALSE(rig.playlists->Import(empty)); }, "playlists",
         "error",
         "PlaylistControllerArchive.cpp:@ [ImportArchive] [PlaylistController::Import] The playlist doesn't "
         "contain any JSON file : \"" +
             rig.Root() + "/tmp/*"},
        {"an archive renamed", [&] { EXPECT_FALSE(rig.playlists->Import(empty)); }, "playlists", "warning",
         "PlaylistControllerArchive.cpp:@ [ImportArchive] [PlaylistController::Import] Playlist filename has "
         "been changed from  to Empty"},
        {"an archive of another instrument", [&] { EXPECT_FALSE(rig.playlists->Import(other)); }, "playlists",
         "error",
         "PlaylistControllerArchive.cpp:@ [IsPlaylistOf] [PlaylistController::Import] Wrong instrument : "
         "Other | "
         "Morv V"},
        {"a legacy project renamed onto itself",
         [&]
         { EXPECT_TRUE(ImportLegacyQHN::UnzipAndRenameProject("Live", projects + "/Live.bplst", unpack)); },
         "init", "notice",
         " [ImportLegacyQHN::UnzipAndRenameProject] Renaming " + unpack + "/Live.bplst To \"" + unpack +
             "/Live.bplst\""},
    });
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
