/*
 * Runs a PlaylistController against real preset files, playlist folders and a database, and checks
 * what each operation leaves in all three as well as what it returns. The rig writes two presets,
 * starts a preset browser, borrows the browser's playlist controller and attaches a view that
 * records notifications. Tests build playlists through Make, then compare compact strings: Names
 * for the list of playlists, Shape for the elements of the current one. Songs and presets share
 * one flat element numbering, so an index expected in a test counts song headers too. A test that
 * restarts the browser has to detach the view first, then fetch the controller again and reattach,
 * because the borrowed pointer belongs to the browser of the previous start.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SmallDisk.h"
#include "basictools/testing/WithoutFileModeOverride.h"
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/UserPresets/fixtures/ArchiveWriter.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// Every notification, in order.
struct RecordingView : IPlaylistController::IView
{
    // All four callbacks write to one list, so a test can compare the order between different
    // kinds of notification. Tests clear it just before the step they check, which drops what the
    // setup caused.
    std::vector<std::string> calls;
    void PlaylistContentChanged() override { calls.push_back("content"); }
    void CurrentElementChanged(int32_t e) override { calls.push_back("current " + std::to_string(e)); }
    void ShowElement(int32_t e) override { calls.push_back("show " + std::to_string(e)); }
    void SelectedElementChanged(int32_t e) override { calls.push_back("selected " + std::to_string(e)); }
};

struct PlaylistRig : Brenvik::testing::ControllerEditRig
{
    // File paths as returned by Write. Tests hand them to the controller and also copy the files
    // directly.
    std::string pad;
    std::string lead;
    // Borrowed from the browser and never deleted here. After another Start() it has to be fetched
    // again, since the destructor below calls through it.
    PlaylistController* playlists = nullptr;
    RecordingView view;

    PlaylistRig()
    {
        // Both presets are on disk before Start(), so the browser finds them when it starts.
        pad = Write("Pads", "Warm");
        lead = Write("Leads", "Saw");
        Start();
        playlists = dynamic_cast<PlaylistController*>(controller->GetPlaylistController());
        // A fatal gtest assertion cannot be used in a constructor, because it expands to a return
        // with a value. Throwing also means that the destructor, which would call through the null
        // pointer, does not run.
        if (playlists == nullptr)
            throw std::runtime_error("no playlist controller");
        playlists->AddView(&view);
    }
    // The view is a member of this struct and is destroyed before the base that holds the browser.
    // Detaching it here keeps the controller from holding a pointer to a view that is gone.
    ~PlaylistRig() { playlists->RemoveView(&view); }
    std::string Root() const { return TagFile::GetRootFolder(*controller->GetModel()); }
    // Folder("Live") is where that playlist keeps its Live.json and one folder per song. A song
    // folder holds one folder per preset copy, named by the copy's uuid, with the preset file
    // inside.
    std::string Folder(const std::string& name) const { return Root() + "/Morv V/Playlists/" + name; }
    // A playlist of songs, each with that many copies of the pad preset.
    void Make(const std::string& name, const std::vector<std::pair<std::string, int>>& songs)
    {
        std::string error;
        // CreatePlaylist takes the name by reference and may change it, so it works on a copy and
        // the songs below still go to the name that was asked for.
        std::string created = name;
        // A fatal assertion returns from Make alone; the calling test goes on, so a failed setup
        // shows up again as wrong names or shapes.
        ASSERT_TRUE(playlists->CreatePlaylist(created, error, false, {})) << error;
        for (const auto& [song, count] : songs)
        {
            ASSERT_TRUE(playlists->AddSong(name, song, error, false)) << error;
            // The presets alternate, starting with the pad: a count of 1 gives Warm, a count of 2
            // gives Warm then Saw. Expected shapes in the tests depend on this order.
            for (int k = 0; k < count; ++k)
                playlists->AddPresetToSong(k % 2 == 0 ? pad : lead, name, song);
        }
    }
    // Gives each playlist as name and index, such as "Live:0", in the order listed, so one
    // comparison covers the names, their order and the stored positions.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const PlaylistInfo& info : playlists->GetPlaylists())
            names.push_back(info.name + ":" + std::to_string(info.index));
        return names;
    }
    // Writes the current playlist as one string, songs in brackets and presets after a space.
    // Songs {A, 2} and {B, 0} give "[A] Warm Saw[B]", where [A] is element 0, Warm 1, Saw 2 and
    // [B] 3. SetPlaylist has to come first, as the elements are those of the current playlist.
    std::string Shape() const
    {
        std::string text;
        for (const PlaylistElement& element : playlists->GetElements())
            text += element.isSong ? "[" + element.song.name + "]" : " " + element.preset.name;
        return text;
    }
};

TEST(PlaylistControllerTest, TheBrowserOwnsOneAndTheViewFlagMakesThePlaylistActive)
{
    PlaylistRig rig;
    EXPECT_FALSE(rig.controller->IsPlaylistActive());
    EXPECT_THROW(PlaylistController(nullptr, nullptr, true), std::runtime_error);
    // The capture has to exist before the call whose message it is to catch.
    Brenvik::testing::LogCapture log({"playlists"});
    // An index outside the list does not throw: it gives an info whose index is -1 and logs one
    // message.
    EXPECT_EQ(rig.playlists->GetPlaylist(0).index, -1);
    EXPECT_EQ(log.Matching("GetPlaylist() called with argument 0 when there is only 0 playlists.").size(),
              1u);
    EXPECT_EQ(rig.playlists->GetPlaylistFileExtension(), ".bplst");

    rig.Make("Live", {});
    const auto& root = rig.controller->Hardware().Tree().Root();
    const auto entry = std::find_if(root.children.begin(), root.children.end(),
                                    [](const auto& node) { return node->name == "My Playlists"; });
    // find_if returns end() when the entry is absent, so this has to be fatal before the iterator
    // is dereferenced.
    ASSERT_NE(entry, root.children.end());
    ASSERT_EQ((*entry)->children.size(), 1u);
    EXPECT_EQ((*entry)->children[0]->name, "Live");
}

// A rebuilt browsing tree keeps the playlists' entry, and a walk standing
// in a rebuilt branch goes back to that branch rather than stay on a node
// that is gone.
TEST(PlaylistControllerTest, ARebuiltBrowsingTreeKeepsThePlaylistsAndTheWalkOnLiveNodes)
{
    PlaylistRig rig;
    rig.Make("Live", {});
    PresetHardwareBrowsing& hardware = rig.controller->Hardware();
    PresetBrowsingTree& tree = hardware.Tree();
    // Looks the entry up afresh by name on each call. A rebuild may replace the nodes, so a
    // pointer found before BuildTree must not be used after it.
    const auto find = [&tree](const std::string& name) -> PresetBrowsingNode*
    {
        for (const auto& child : tree.Root().children)
            if (child->name == name)
                return child.get();
        return nullptr;
    };
    ASSERT_NE(find("My Playlists"), nullptr);
    // The walk stands on the node of the playlist Live, one level below the entry, when the tree
    // is rebuilt. It is expected to fall back to the root.
    tree.SetCurrent(find("My Playlists")->children.at(0).get());
    hardware.BuildTree();
    EXPECT_EQ(tree.Current(), &tree.Root());
    PresetBrowsingNode* entry = find("My Playlists");
    ASSERT_NE(entry, nullptr) << "the rebuilt tree lost the playlists";
    ASSERT_EQ(entry->children.size(), 1u);
    EXPECT_EQ(entry->children[0]->name, "Live");

    // Fetched after the rebuild above, so that it points into the new tree.
    PresetBrowsingNode* favourites = find("My Favorites");
    ASSERT_NE(favourites, nullptr);
    tree.SetCurrent(favourites->children.at(0).get());
    // This renews the tags without replacing the branch node itself, so the walk can step up from
    // the child to the same node, which is compared by address.
    hardware.UpdateTagsList();
    EXPECT_EQ(tree.Current(), favourites);
}

TEST(PlaylistControllerTest, NamesAreCheckedAndMadeUnique)
{
    PlaylistRig rig;
    struct Case
    {
        std::string name;
        bool makeUnique;
        bool ok;
        // For an accepted name this is the name finally used, for a refused one the error text.
        // Empty means that some error is required but its wording is left open.
        std::string result;
    };
    // The rows build on each other in one rig. The first takes "My List", so the next two get (1)
    // and (2), and the fourth, which may not change the name, fails. Asking for a unique name does
    // not help an empty one.
    const Case cases[] = {
        {"My List", false, true, "My List"},
        {"My List", true, true, "My List (1)"},
        {"My List", true, true, "My List (2)"},
        {"My List", false, false, "This Playlist already exists."},
        {"", true, false, "This Playlist name cannot be empty."},
        {" Lead", false, false, "This Playlist name cannot start or end with a space."},
        {"a/b", false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        std::string error;
        EXPECT_EQ(rig.playlists->CreatePlaylist(name, error, c.makeUnique, {}), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(name, c.result);
        }
        else if (!c.result.empty())
        {
            EXPECT_EQ(error, c.result);
        }
        else
        {
            EXPECT_FALSE(error.empty());
        }
    }
    // The refused names left nothing in the list, and the accepted ones are numbered without a
    // gap.
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"My List:0", "My List (1):1", "My List (2):2"}));
    // A created playlist does not become current.
    EXPECT_TRUE(rig.playlists->GetCurrentPlaylist().empty());

    std::string error;
    std::string one = "Playlist 1";
    std::string three = "Playlist 3";
    ASSERT_TRUE(rig.playlists->CreatePlaylist(one, error, false, {}));
    ASSERT_TRUE(rig.playlists->CreatePlaylist(three, error, false, {}));
    // The lowest free number is used, not one past the highest: with 1 and 3 taken the next name
    // is 2.
    EXPECT_EQ(rig.playlists->MakeNewPlaylistName(), "Playlist 2");

    // Duplicating a playlist onto its own name has its own message, which differs from the one for
    // a missing source.
    EXPECT_FALSE(rig.playlists->DuplicatePlaylist("My List", "My List", error));
    EXPECT_EQ(error, "You must select a different name");
    EXPECT_FALSE(rig.playlists->DuplicatePlaylist("Nope", "New", error));
    EXPECT_EQ(error, "This playlist you try to duplicate does not exist");
    EXPECT_FALSE(rig.playlists->RenamePlaylist("My List", "Playlist 1", error));
    EXPECT_EQ(error, "This playlist already exists");
    // The missing source is what gets reported, both for a new target name and for a target equal
    // to the source.
    for (const char* other : {"Other", "Nope"})
    {
        EXPECT_FALSE(rig.playlists->RenamePlaylist("Nope", other, error));
        EXPECT_EQ(error, "This playlist does not exist");
    }
    EXPECT_FALSE(rig.playlists->PlaylistExists("Nope"));
}

// The usage statistics name the playlist that was made or chosen; the
// plug-in's playlist position follows the current element.
TEST(PlaylistControllerTest, UsageEventsNameThePlaylistAndThePluginFollowsTheElement)
{
    PlaylistRig rig;
    // Overrides just the two calls these checks need, and writes both into one list so that their
    // order is kept.
    struct Recorder : IPresetManager
    {
        std::vector<std::string> events;
        void AddUsageEvent(const std::string& category, const std::string& action, const std::string& content,
                           int32_t count) override
        {
            events.push_back(category + "/" + action + "/" + content + "/" + std::to_string(count));
        }
        // The position arrives as a float, and std::to_string prints six decimals, hence "element
        // 2.000000" below.
        void SetControlParameterB(float item) override
        {
            events.push_back("element " + std::to_string(item));
        }
    } recorder;
    // A second controller over the rig's browser, with the recorder in place of the plug-in. The
    // recorder is declared earlier and therefore outlives it.
    PlaylistController playlists(&recorder, rig.controller.get(), /*copyPresetsIntoPlaylist=*/true);
    // The same name is requested twice. The second becomes "My List (1)", and the event has to
    // carry that final name, not the requested one.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::string name = "My List";
        std::string error;
        ASSERT_TRUE(playlists.CreatePlaylist(name, error, true, {})) << error;
    }
    playlists.SetPlaylist("My List (1)");
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"Playlist/Add/My List/1", "Playlist/Add/My List (1)/1",
                                        "Playlist/Set/My List (1)/1"}));

    // The plug-in is told the position of every element made current.
    std::string error;
    ASSERT_TRUE(playlists.AddSong("My List (1)", "A", error, false)) << error;
    playlists.AddPresetToSong(rig.pad, "My List (1)", "A");
    playlists.AddPresetToSong(rig.lead, "My List (1)", "A");
    // The elements are now [A], Warm and Saw, numbered 0 to 2. Earlier events are dropped so that
    // only positions are compared.
    recorder.events.clear();
    ASSERT_TRUE(playlists.SetCurrentElement(2, true));
    ASSERT_TRUE(playlists.SetCurrentElement(0, true));
    ASSERT_TRUE(playlists.SetCurrentElement(-1, true));
    // Three calls give two events. Element 0 is the song header, and asking for it lands on Saw at
    // 2, which was current; -1 means no element and tells the plug-in nothing.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"element 2.000000", "element 2.000000"}));
}

// With the playlists on a disk full to its last byte, adding presets says
// why and leaves nothing behind: no copy, no folder, no song that the file
// does not hold. A copy that goes in while the playlist's file cannot be
// written goes again; a new playlist whose file cannot be written is not
// kept.
TEST(PlaylistControllerTest, OnAFullDiskAddingPresetsSaysWhyAndLeavesNothing)
{
    PlaylistRig rig;
    // Mounted before the first playlist is made, so that all playlists of this test lie on the
    // small disk. Being declared after the rig, the disk is destroyed before it.
    Brenvik::testing::SmallDisk disk(rig.Root() + "/Morv V/Playlists",
                                     Brenvik::testing::SmallDisk::Kind::kTmpfs, 512);
    // Where mounting is not possible the test is skipped with the reason, since filling an
    // ordinary disk is no alternative.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    rig.Make("Empty", {});
    rig.Make("Gig", {{"Intro", 1}});
    // What the disk holds of a playlist, and what the model lists of it.
    const auto stored = [&](const std::string& name)
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(rig.Folder(name)))
            found.push_back(fs::relative(entry.path(), rig.Folder(name)).string());
        // Directory iteration has no defined order, so the paths are sorted before they are
        // compared.
        std::sort(found.begin(), found.end());
        return found;
    };
    // Reads the songs through the controller as text: "[Intro]1" is the song Intro with one
    // preset.
    const auto listed = [&](const std::string& name)
    {
        std::vector<PlaylistSong> songs;
        EXPECT_TRUE(rig.playlists->LoadSongs(name, songs));
        std::string text;
        for (const PlaylistSong& song : songs)
            text += "[" + song.name + "]" + std::to_string(song.presets.size());
        return text;
    };
    // Taken while there is still room. Each failed attempt below has to leave exactly this set of
    // paths.
    const std::vector<std::string> gig = stored("Gig");
    ASSERT_EQ(gig.size(), 4u) << "the file, the song, the copy's folder and the copy";
    // Filling has to reach zero, or a small file could still fit and the call would fail at a
    // later step with another message.
    ASSERT_EQ(disk.FillTo(0), 0u);

    const std::string full = "No space left on device";
    // Empty has no song yet, so adding to its last song needs a new one as well as a copy. When
    // the copy fails, neither the song nor its folder may remain.
    EXPECT_EQ(rig.playlists->AddPresetsToLastSong({rig.lead}, "Empty"),
              "Saw could not be added to the playlist Empty: " + full);
    EXPECT_EQ(stored("Empty"), std::vector<std::string>{"Empty.json"});
    EXPECT_EQ(listed("Empty"), "");
    // One failed preset is named in the message, while several are given as a count: here both
    // fail, so "2 of 2".
    EXPECT_EQ(rig.playlists->AddPresetsToLastSong({rig.lead, rig.pad}, "Gig"),
              "2 of 2 presets could not be added to the playlist Gig: " + full);
    EXPECT_EQ(stored("Gig"), gig);
    EXPECT_EQ(listed("Gig"), "[Intro]1");
    EXPECT_EQ(rig.playlists->AddPresetsAt({rig.lead}, "Gig", -1),
              "Saw could not be added to the playlist Gig: " + full);
    EXPECT_EQ(stored("Gig"), gig);
    std::string tour = "Tour";
    std::string error;
    // Unlike the playlists above, Tour is made with a first preset in the same call. When that
    // preset cannot be copied, the playlist itself is taken back.
    EXPECT_FALSE(rig.playlists->CreatePlaylist(tour, error, false, {rig.pad}));
    EXPECT_EQ(error, "Warm could not be added to the playlist Tour: " + full);
    EXPECT_FALSE(fs::exists(rig.Folder("Tour")));
    EXPECT_FALSE(rig.playlists->PlaylistExists("Tour"));

    // Room for the copy alone: the playlist's file cannot take it.
    disk.Unfill();
    const uintmax_t copy = fs::file_size(rig.lead);
    // The step below leaves very little room. It is of use only if that room holds the copy, so
    // the preset has to be small.
    ASSERT_LT(copy, 4096u);
    disk.FillTo(4);
    // The copy succeeds this time and the JSON file fails, which is why the message speaks of
    // saving the playlist and does not name the preset.
    EXPECT_EQ(rig.playlists->AddPresetsToLastSong({rig.lead}, "Gig"),
              "The playlist Gig could not be saved: cannot write the file: " + full);
    EXPECT_EQ(stored("Gig"), gig);
    EXPECT_EQ(listed("Gig"), "[Intro]1");
    // The copy that was taken back must leave no database row either; the one row is that of
    // Intro's first preset.
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Preset_Id WHERE file_path LIKE '%/Playlists/Gig/%';"), "1\n");

    disk.Unfill();
    // The same call succeeds once there is room, so the failures before left nothing that blocks a
    // later attempt.
    EXPECT_EQ(rig.playlists->AddPresetsToLastSong({rig.lead}, "Gig"), "");
    EXPECT_EQ(listed("Gig"), "[Intro]2");
}

TEST(PlaylistControllerTest, ThePlaylistIsReadAsElementsAndTheViewsAreTold)
{
    PlaylistRig rig;
    rig.Make("Live", {{"Intro", 1}, {"Outro", 0}});
    rig.view.calls.clear();
    rig.playlists->SetPlaylist("Live");
    EXPECT_EQ(rig.Shape(), "[Intro] Warm[Outro]");
    EXPECT_EQ(rig.view.calls, (std::vector<std::string>{"content"}));
    EXPECT_EQ(rig.playlists->GetSongs().at(0).presets.at(0).type, "Keys");

    // The current element follows its preset through a new reading.
    ASSERT_TRUE(rig.playlists->SetCurrentElement(1, true));
    const std::string uuid = rig.playlists->GetCurrentElementUuid();
    // Four groups of four characters and three dashes, as in 1111-2222-3333-4444: 16 + 3 = 19.
    EXPECT_EQ(uuid.size(), 19u);
    std::string error;
    // "Intro" is taken and the last argument allows another name, so the song becomes "Intro (1)"
    // and goes to the end.
    ASSERT_TRUE(rig.playlists->AddSong("Live", "Intro", error, true));
    EXPECT_EQ(rig.Shape(), "[Intro] Warm[Outro][Intro (1)]");
    // A reference to the controller's own list, not a copy. The song to move is copied into the
    // argument before the call, so reordering the list does not affect it. Position -1 puts it in
    // front.
    std::vector<PlaylistSong>& songs = rig.playlists->GetSongs();
    rig.playlists->MoveSongs("Live", songs, {songs[2]}, -1);
    rig.playlists->RefreshCurrentPlaylist();
    EXPECT_EQ(rig.Shape(), "[Intro (1)][Intro] Warm[Outro]");
    // Warm was element 1 and the new first header pushed it to 2. The current element is found
    // again by uuid, since keeping the number would have pointed at [Intro].
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 2);
    EXPECT_EQ(rig.playlists->GetCurrentElementUuid(), uuid);

    const std::string info = rig.playlists->GetCurrentPlaylistInfo();
    // rfind with position 0 tests for a prefix. The date that follows changes from run to run and
    // is left out of the check.
    EXPECT_EQ(info.rfind("3 Songs - Last updated on ", 0), 0u) << info;

    rig.view.calls.clear();
    // An empty name closes the playlist: the elements go, but the views are not notified.
    rig.playlists->SetPlaylist("");
    EXPECT_TRUE(rig.playlists->GetElements().empty());
    EXPECT_TRUE(rig.view.calls.empty());
}

// A preset saved by a newer version of the instrument than this build's is
// listed, but not as one the playlist may load.
TEST(PlaylistControllerTest, PresetsOfANewerInstrumentVersionAreNotAllowed)
{
    PlaylistRig rig;
    const std::string folder = rig.root + "/Morv V/User/Leads";
    PresetData newer;
    newer.id.name = "Future";
    newer.id.pack = "Leads";
    // The instrument is the build's own, so the version below is what sets this preset apart.
    newer.id.instrumentId = PresetBrowserController::kProductInstrumentKey;
    newer.id.instrumentVersion = "99.0";
    newer.id.type = "Keys";
    newer.id.subtype = "Piano";
    ASSERT_TRUE(PresetData::WritePresetFile(folder + "/Future", newer));
    rig.Make("Live", {{"A", 1}});
    rig.playlists->AddPresetToSong(folder + "/Future", "Live", "A");
    rig.playlists->SetPlaylist("Live");
    ASSERT_EQ(rig.Shape(), "[A] Warm Future");
    // Warm, in the same song, is the control: a mark that refused every preset would fail here.
    EXPECT_TRUE(rig.playlists->GetElements()[1].preset.isAllowed);
    EXPECT_FALSE(rig.playlists->GetElements()[2].preset.isAllowed);
    EXPECT_EQ(rig.playlists->GetElements()[2].preset.instrumentVersion, "99.0");
}

TEST(PlaylistControllerTest, TheCurrentElementIsCheckedAndAFailedLoadChangesNothing)
{
    PlaylistRig rig;
    rig.Make("Live", {{"A", 2}});
    rig.playlists->SetPlaylist("Live");
    // There are three elements, 0 to 2, and -1 is valid as no element. So -2 and 3 are the first
    // values out of range on each side.
    for (int32_t index : {-2, 3})
        EXPECT_FALSE(rig.playlists->SetCurrentElement(index, true)) << index;
    ASSERT_TRUE(rig.playlists->SetCurrentElement(2, true));
    EXPECT_EQ(rig.playlists->GetSelectedElement(), 2);
    // Without the plug-in nothing can load.
    EXPECT_FALSE(rig.playlists->SetCurrentElement(1, false));
    // The refused load must not have moved the current element first: it is still 2, not 1.
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 2);

    rig.view.calls.clear();
    // Element 0 is the song header, so the controller settles on a preset of that song, here 2.
    // The views hear of the selection before they hear of the current element.
    ASSERT_TRUE(rig.playlists->SetCurrentElement(0, true));
    EXPECT_EQ(rig.view.calls, (std::vector<std::string>{"show 2", "selected 2", "show 2", "current 2"}));
    EXPECT_EQ(rig.playlists->GetCurrentSongAndPresetNames(),
              (std::pair<std::string, std::string>{"A", "Saw"}));
    EXPECT_EQ(rig.playlists->GetSelectedPresetDisplayName(true), "2 *Saw");

    rig.view.calls.clear();
    // Going to no element needs no load, so it succeeds even though the last argument asks for one
    // and there is no plug-in. Nothing is sent to the views.
    ASSERT_TRUE(rig.playlists->SetCurrentElement(-1, false));
    EXPECT_TRUE(rig.view.calls.empty());
    EXPECT_TRUE(rig.playlists->GetCurrentElementUuid().empty());
    EXPECT_EQ(rig.playlists->GetCurrentSongAndPresetNames(), (std::pair<std::string, std::string>{}));
}

TEST(PlaylistControllerTest, ARebuiltDatabaseListsThePlaylistsOfTheFilesAgain)
{
    PlaylistRig rig;
    rig.Make("Live", {{"A", 2}, {"B", 1}});
    rig.Make("Rehearsal", {{"C", 1}});
    // Start() replaces the browser and its playlist controller, so the view is detached while the
    // old one still exists.
    rig.playlists->RemoveView(&rig.view);
    // The database goes and the next start fills it from the files: the
    // playlists come back, in their order, with their songs and presets,
    // without being opened, and the new model lists them.
    rig.Start(true);
    rig.playlists = dynamic_cast<PlaylistController*>(rig.controller->GetPlaylistController());
    ASSERT_NE(rig.playlists, nullptr);
    rig.playlists->AddView(&rig.view);
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Live:0", "Rehearsal:1"}));
    // Two presets in A, one in B and one in C make four rows. More would mean that a start lists
    // them twice.
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlist_Presets"), "4\n");
    rig.playlists->SetPlaylist("Live");
    EXPECT_EQ(rig.Shape(), "[A] Warm Saw[B] Warm");
    // A start over a database that lists them changes nothing.
    rig.playlists->RemoveView(&rig.view);
    rig.Start();
    rig.playlists = dynamic_cast<PlaylistController*>(rig.controller->GetPlaylistController());
    rig.playlists->AddView(&rig.view);
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Live:0", "Rehearsal:1"}));
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlist_Presets"), "4\n");
}

// A playlist kept as folders is rebuilt from what they hold: one whose file
// went comes back with its songs and presets, a copy placed in a song
// folder joins the file, and a folder holding no preset is no playlist.
TEST(PlaylistControllerTest, PlaylistFoldersAreRebuiltFromTheirSongsAndCopies)
{
    PlaylistRig rig;
    rig.Make("Live", {{"A", 2}, {"B", 1}});
    rig.Make("Rehearsal", {{"C", 1}});
    rig.playlists->RemoveView(&rig.view);
    // Only the JSON file goes; the song folders and the copies in them stay and are what Live is
    // rebuilt from.
    fs::remove(PlaylistFile::GetPlaylistFilePath(rig.Root(), "Morv V", "Live"));
    // Another copy of the pad placed by hand in Rehearsal's song C.
    fs::path placed;
    // Song C has a single copy, so the loop ends with that copy's uuid folder.
    for (const fs::directory_entry& copy : fs::directory_iterator(rig.Folder("Rehearsal") + "/C"))
        placed = copy.path();
    ASSERT_FALSE(placed.empty());
    const fs::path added = placed.parent_path() / "0000-0000-0000-0001";
    fs::create_directories(added);
    // The uuid folder holds one file, the preset, so the first entry of the iterator is the file
    // to copy. It keeps its name under the new folder.
    fs::copy_file(*fs::directory_iterator(placed), added / fs::directory_iterator(placed)->path().filename());
    // The folders have the shape of a song and a copy, but there is no preset file and no JSON
    // file in them.
    fs::create_directories(rig.Folder("Left") + "/Song 1/0000-0000-0000-0002");

    rig.Start(true);
    rig.playlists = dynamic_cast<PlaylistController*>(rig.controller->GetPlaylistController());
    ASSERT_NE(rig.playlists, nullptr);
    rig.playlists->AddView(&rig.view);
    // Collected in a set because the order of the rebuilt playlists is not part of this check.
    std::set<std::string> names;
    for (const PlaylistInfo& info : rig.playlists->GetPlaylists())
        names.insert(info.name);
    EXPECT_EQ(names, (std::set<std::string>{"Live", "Rehearsal"}));
    EXPECT_TRUE(fs::is_regular_file(PlaylistFile::GetPlaylistFilePath(rig.Root(), "Morv V", "Live")));
    // Three presets in Live, one in Rehearsal and the one placed by hand: 3 + 1 + 1 = 5.
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlist_Presets"), "5\n");
    rig.playlists->SetPlaylist("Live");
    const std::string live = rig.Shape();
    // The order of the copies was kept in the file that went, so either order within A is
    // accepted. The songs themselves are expected as A, then B.
    EXPECT_TRUE(live == "[A] Warm Saw[B] Warm" || live == "[A] Saw Warm[B] Warm") << live;
    rig.playlists->SetPlaylist("Rehearsal");
    EXPECT_EQ(rig.Shape(), "[C] Warm Warm");

    // The next start finds all named: nothing changes.
    const std::string file = rig.Bytes(PlaylistFile::GetPlaylistFilePath(rig.Root(), "Morv V", "Rehearsal"));
    rig.playlists->RemoveView(&rig.view);
    rig.Start();
    rig.playlists = dynamic_cast<PlaylistController*>(rig.controller->GetPlaylistController());
    rig.playlists->AddView(&rig.view);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlist_Presets"), "5\n");
    EXPECT_EQ(rig.Bytes(PlaylistFile::GetPlaylistFilePath(rig.Root(), "Morv V", "Rehearsal")), file);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlists_V2 WHERE name = 'Left'"), "0\n");
}

// A rebuilt database's start that cannot read one of a playlist's song
// folders leaves the playlist to the start that reads them all: listed
// at once, it would keep only the presets that start read.
TEST(PlaylistControllerTest, APlaylistIsListedAgainByAStartThatReadsAllItsPresets)
{
    PlaylistRig rig;
    rig.Make("Live", {{"A", 2}, {"B", 1}});
    rig.playlists->RemoveView(&rig.view);
    const std::string song = rig.Folder("Live") + "/B";
    fs::permissions(song, fs::perms::none);
    {
        // The superuser can read a folder whatever its mode, and the start would then read
        // everything and prove nothing. The object gives that power up, and the block ends its
        // life before the modes are restored.
        const Brenvik::testing::WithoutFileModeOverride unprivileged;
        if (::geteuid() == 0 && !unprivileged.Dropped())
        {
            // GTEST_SKIP returns from the test, so the restoring line after the block would not be
            // reached. Without this the folder would stay closed when the rig is torn down.
            fs::permissions(song, fs::perms::owner_all);
            GTEST_SKIP() << "this thread cannot give up the superuser's power over file modes";
        }
        // The database is rebuilt while song B cannot be read, so this start sees two of the three
        // presets.
        rig.Start(true);
    }
    fs::permissions(song, fs::perms::owner_all);
    // A plain start with B readable again. The database is not emptied a second time, and still
    // the playlist has to appear whole, with 2 + 1 = 3 presets.
    rig.Start();
    rig.playlists = dynamic_cast<PlaylistController*>(rig.controller->GetPlaylistController());
    ASSERT_NE(rig.playlists, nullptr);
    rig.playlists->AddView(&rig.view);
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Live:0"}));
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlist_Presets"), "3\n");
    rig.playlists->SetPlaylist("Live");
    EXPECT_EQ(rig.Shape(), "[A] Warm Saw[B] Warm");
}

// A playlist whose folder cannot be looked at (the playlists folder cannot
// be read) is not proved gone: a start keeps it listed with its presets.
TEST(PlaylistControllerTest, APlaylistWhoseFolderCannotBeLookedAtStaysListed)
{
    PlaylistRig rig;
    rig.Make("Live", {{"A", 2}, {"B", 1}});
    rig.playlists->RemoveView(&rig.view);
    const std::string playlists = rig.Root() + "/Morv V/Playlists";
    // Here the parent of all playlist folders is closed, so even whether Live exists cannot be
    // found out.
    fs::permissions(playlists, fs::perms::none);
    {
        const Brenvik::testing::WithoutFileModeOverride unprivileged;
        if (::geteuid() == 0 && !unprivileged.Dropped())
        {
            fs::permissions(playlists, fs::perms::owner_all);
            GTEST_SKIP() << "this thread cannot give up the superuser's power over file modes";
        }
        // The database is kept in this start, unlike in the test before, so the playlist is
        // already listed. What is checked is that the start does not remove it.
        rig.Start();
    }
    fs::permissions(playlists, fs::perms::owner_all);
    // Taken from the start that could not look, with no further start in between, so the checks
    // see what that start kept.
    rig.playlists = dynamic_cast<PlaylistController*>(rig.controller->GetPlaylistController());
    ASSERT_NE(rig.playlists, nullptr);
    rig.playlists->AddView(&rig.view);
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Live:0"}));
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Playlist_Presets"), "3\n");
}

TEST(PlaylistControllerTest, PastedElementsAreNewCopiesAtTheirPosition)
{
    PlaylistRig rig;
    rig.Make("Live", {{"A", 2}, {"B", 0}});
    rig.playlists->SetPlaylist("Live");
    // Nothing has been copied yet, so there is nothing to paste, though -2 is a valid position, as
    // the cases below show.
    EXPECT_FALSE(rig.playlists->PasteCopiedElements(-2, ""));
    rig.playlists->CopyElements({1});
    // Remembered by uuid because pasting shifts the element numbers.
    const std::string source = rig.playlists->GetElements()[1].preset.uuid;
    struct Case
    {
        int32_t position;
        const char* shape;
    };
    // The second row starts from the result of the first. Position -1 puts the copy in song A next
    // to the first Warm; -2 puts it at the very end, which is under B.
    const Case cases[] = {{-1, "[A] Warm Warm Saw[B]"}, {-2, "[A] Warm Warm Saw[B] Warm"}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(rig.playlists->PasteCopiedElements(c.position, ""));
        rig.playlists->RefreshCurrentPlaylist();
        EXPECT_EQ(rig.Shape(), c.shape);
    }
    // A position beyond the end copies nothing.
    const auto files = [&rig]
    {
        return std::distance(fs::recursive_directory_iterator(rig.Folder("Live")),
                             fs::recursive_directory_iterator());
    };
    const auto before = files();
    const std::string rows = rig.Query("SELECT count(*) FROM Preset_Id");
    // The refusal has to come before anything is copied: neither the folder nor the preset table
    // may grow.
    EXPECT_FALSE(rig.playlists->PasteCopiedElements(100, ""));
    EXPECT_EQ(files(), before);
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Preset_Id"), rows);
    std::set<std::string> uuids;
    for (const PlaylistElement& element : rig.playlists->GetElements())
    {
        if (!element.isSong)
        {
            uuids.insert(element.preset.uuid);
            EXPECT_TRUE(fs::exists(element.preset.filePath));
        }
    }
    // Warm, Warm, Saw and Warm are four presets; four different uuids show that a paste does not
    // reuse that of its source.
    EXPECT_EQ(uuids.size(), 4u);
    EXPECT_TRUE(uuids.count(source));
    // The last copy moved under the song it was pasted into.
    EXPECT_EQ(
        fs::path(rig.playlists->GetElements().back().preset.filePath).parent_path().parent_path().filename(),
        "B");

    // Removing the presets also empties the copy buffer.
    int32_t original = 0;
    // The source may have moved when the copies went in, so its present number is found by uuid.
    while (rig.playlists->GetElements()[static_cast<size_t>(original)].preset.uuid != source)
        ++original;
    rig.playlists->RemovePresets({original});
    EXPECT_TRUE(rig.playlists->GetCopiedElements().empty());
    EXPECT_FALSE(rig.playlists->PasteCopiedElements(-2, ""));
}

TEST(PlaylistControllerTest, PlaylistsMoveAndDeleteWithContiguousIndices)
{
    PlaylistRig rig;
    for (const char* name : {"A", "B", "C"})
        rig.Make(name, {});
    struct Case
    {
        int32_t index;
        int32_t target;
        std::vector<std::string> names;
    };
    // The moves build on each other. From A, B, C, moving index 2 to -1 puts C in front; moving
    // index 0 to 2 puts it last again. A target equal to the index, or past the end as with 3,
    // changes nothing.
    const Case cases[] = {
        {2, -1, {"C:0", "A:1", "B:2"}},
        {0, 2, {"A:0", "B:1", "C:2"}},
        {1, 1, {"A:0", "B:1", "C:2"}},
        {1, 3, {"A:0", "B:1", "C:2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        rig.playlists->MovePlaylist(c.index, c.target);
        // The list is read again, so what is compared is the stored order.
        rig.playlists->ReloadPlaylistList();
        EXPECT_EQ(rig.Names(), c.names);
    }
    rig.playlists->SetPlaylist("A");
    EXPECT_TRUE(rig.playlists->DeletePlaylist("A"));
    // Deleting the current playlist leaves none current, rather than moving on to a neighbour.
    EXPECT_TRUE(rig.playlists->GetCurrentPlaylist().empty());
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"B:0", "C:1"}));
    EXPECT_FALSE(fs::exists(rig.Folder("A")));
    // C had index 2 and takes 1 when A goes, and its own JSON file has to say so too. The expected
    // offset 1 is the place right after the opening brace.
    EXPECT_EQ(Brenvik::testing::ControllerEditRig::Bytes(rig.Folder("C") + "/C.json").find(R"("idx":1)"), 1u);
    EXPECT_FALSE(rig.playlists->DeletePlaylist("A"));

    std::string error;
    ASSERT_TRUE(rig.playlists->RenamePlaylist("C", "D", error));
    ASSERT_TRUE(rig.playlists->DuplicatePlaylist("D", "E", error)) << error;
    // A duplicate becomes the current playlist, whereas one made with CreatePlaylist does not.
    EXPECT_EQ(rig.playlists->GetCurrentPlaylist(), "E");
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"B:0", "D:1", "E:2"}));
}

TEST(PlaylistControllerTest, StepsThroughSongsWrapAndSkipEmptyOnes)
{
    PlaylistRig rig;
    rig.Make("Live", {{"A", 2}, {"Empty", 0}, {"C", 1}});
    rig.playlists->SetPlaylist("Live");
    // [A] Warm Saw [Empty] [C] Warm
    ASSERT_EQ(rig.Shape(), "[A] Warm Saw[Empty][C] Warm");
    // The arguments are song and preset numbers, each from 0, not an element number: preset 1 of
    // song 0 is Saw, element 2.
    ASSERT_TRUE(rig.playlists->SelectSongPreset(0, 1, true));
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 2);
    // Song 1 exists but is empty, so it has no preset 0 to select.
    EXPECT_FALSE(rig.playlists->SelectSongPreset(1, 0, true));

    // With false an empty song is a stop, and its header, element 3, is selected. With true it is
    // passed over: from 3 back to A's first preset at 1, then forward past Empty to C's preset at
    // 5.
    rig.playlists->SelectNextSong(false);
    EXPECT_EQ(rig.playlists->GetSelectedElement(), 3);
    rig.playlists->SelectPreviousSong(true);
    EXPECT_EQ(rig.playlists->GetSelectedElement(), 1);
    rig.playlists->SelectNextSong(true);
    EXPECT_EQ(rig.playlists->GetSelectedElement(), 5);
    EXPECT_EQ(rig.playlists->GetCurrentSongName(), "C");
    rig.playlists->SelectPreviousSong(false);
    EXPECT_EQ(rig.playlists->GetSelectedElement(), 3);

    rig.playlists->SetSongCursor(-1);
    // Without the plug-in the load is refused, but the target is reported.
    EXPECT_TRUE(rig.playlists->SelectPresetFromSongCursor(2));
    // The playlist holds three presets in all, so there is no target for 9 to report.
    EXPECT_FALSE(rig.playlists->SelectPresetFromSongCursor(9));
}

TEST(PlaylistControllerTest, ImportedConcertsBecomePlaylistsAndOrphanedRowsGo)
{
    PlaylistRig rig;
    // The importer places its copies under the new playlist's folder.
    const std::string folder = rig.Folder("Concert") + "/Set 1/1111-2222-3333-4444";
    fs::create_directories(folder);
    fs::copy_file(rig.pad, folder + "/Warm");
    ImportedPlaylistMap imported;
    // Each song has its index, name, a text left empty here and its presets; a preset has its
    // index, path, name and uuid. The second song has no preset and is not expected in the file.
    imported["Concert"] = {{0, "Set 1", "", {{0, folder + "/Warm", "Warm", "1111-2222-3333-4444"}}},
                           {1, "Nothing", "", {}}};
    rig.playlists->WriteImportedPlaylists(imported);
    {
        PlaylistFile file("Concert", "Morv V", *rig.controller, *rig.controller->GetModel(), true, false);
        ASSERT_EQ(file.GetData().songs.size(), 1u);
        // The copy already lies in a folder of this uuid, so the uuid is kept and not made anew.
        EXPECT_EQ(file.GetData().songs[0].presets.at(0).uuid, "1111-2222-3333-4444");
    }
    rig.Make("Kept", {});
    // The folder is deleted behind the controller's back, so the database still lists Concert
    // until the next call compares it with the disk.
    fs::remove_all(rig.Folder("Concert"));
    rig.playlists->RemovePlaylistsWithoutFolder();
    // Kept has no songs but does have a folder, and the folder is what counts.
    EXPECT_EQ(rig.Query("SELECT name FROM Playlists_V2"), "Kept\n");
}
TEST(PlaylistControllerTest, ArchivesCarryAPlaylistToAFreeNameWithFreshUuids)
{
    PlaylistRig rig;
    rig.Make("Gig", {{"A", 1}});
    const std::string archive = rig.root + "/Gig.bplst";
    Brenvik::testing::LogCapture log({"playlists"});
    ASSERT_TRUE(rig.playlists->Export("Gig", archive, "Gig"));
    // The target folder does not exist, so the archive cannot be written; the call returns false
    // and logs the path.
    EXPECT_FALSE(rig.playlists->Export("Gig", rig.root + "/missing/Gig.bplst", "Gig"));
    EXPECT_EQ(log.Matching("[PlaylistFile::Export] Couldn't zip : " + rig.root + "/missing/Gig.bplst").size(),
              1u);

    ASSERT_TRUE(rig.playlists->Import(archive));
    // The name Gig is still taken, so the import goes to the first free one and the original stays
    // as it was.
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Gig:0", "Gig (1):1"}));
    PlaylistFile original("Gig", "Morv V", *rig.controller, *rig.controller->GetModel(), true, false);
    PlaylistFile copy("Gig (1)", "Morv V", *rig.controller, *rig.controller->GetModel(), true, false);
    ASSERT_EQ(copy.GetData().songs.at(0).presets.size(), 1u);
    const JsonData::SongPreset& imported = copy.GetData().songs[0].presets[0];
    // Both playlists live side by side, so the imported copy needs a uuid of its own.
    EXPECT_NE(imported.uuid, original.GetData().songs[0].presets.at(0).uuid);
    EXPECT_TRUE(fs::exists(copy.GetFullPath(imported)));
    // The imported file is also known to the database, not just present on disk.
    EXPECT_GT(rig.KeyOf(copy.GetFullPath(imported)), 0);
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Presets"), "2\n");
    // The folder used for unpacking may be absent or empty, but nothing may stay in it.
    EXPECT_FALSE(fs::exists(rig.Root() + "/tmp") && !fs::is_empty(rig.Root() + "/tmp"));
}

// The archive holds the playlist's folders as well as its files, below the
// top folder, each under the one date, so that an empty song travels and
// the archive of one playlist is the same bytes whenever it is made.
TEST(PlaylistControllerTest, AnArchiveHoldsThePlaylistsFoldersAndFilesUnderOneDate)
{
    PlaylistRig rig;
    rig.Make("Gig", {{"A", 1}, {"Empty Song", 0}});
    const std::string archive = rig.root + "/Gig.bplst";
    ASSERT_TRUE(rig.playlists->Export("Gig", archive, "Gig"));
    PlaylistFile original("Gig", "Morv V", *rig.controller, *rig.controller->GetModel(), /*local=*/true,
                          /*keepIndexes=*/false);
    // The uuid is generated on each run, so the expected member names are built from the one
    // stored in the file.
    const std::string uuid = original.GetData().songs.at(0).presets.at(0).uuid;
    juce::ZipFile zip{juce::File(archive)};
    std::vector<std::string> names;
    // juce::Time counts months from 0, so this is 1 January 1980, the earliest date a ZIP entry
    // can hold. The last argument makes it local time.
    const juce::Time fixed(1980, 0, 1, 0, 0, 0, 0, true);
    for (int k = 0; k < zip.getNumEntries(); ++k)
    {
        names.push_back(zip.getEntry(k)->filename.toStdString());
        EXPECT_EQ(zip.getEntry(k)->fileTime, fixed) << names.back();
    }
    std::sort(names.begin(), names.end());
    // Folder entries end in a slash. Empty Song has no file below it, so its own entry is what
    // carries its folder in the archive.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Gig/", "Gig/A/", "Gig/A/" + uuid + "/", "Gig/A/" + uuid + "/Warm",
                                        "Gig/Empty Song/", "Gig/Gig.json"}));
    const std::string bytes = Brenvik::testing::ControllerEditRig::Bytes(archive);
    ASSERT_TRUE(rig.playlists->Export("Gig", archive, "Gig"));
    // The second export writes to the same path at a later moment; equal bytes mean that the time
    // of exporting is not stored.
    EXPECT_EQ(Brenvik::testing::ControllerEditRig::Bytes(archive), bytes);

    ASSERT_TRUE(rig.playlists->Import(archive));
    EXPECT_TRUE(fs::is_directory(rig.Folder("Gig (1)") + "/Empty Song"));
    PlaylistFile copy("Gig (1)", "Morv V", *rig.controller, *rig.controller->GetModel(), /*local=*/true,
                      /*keepIndexes=*/false);
    ASSERT_EQ(copy.GetData().songs.size(), 2u);
    EXPECT_EQ(copy.GetData().songs[1].name, "Empty Song");
}

// A playlist archive is known by its extension or, renamed without it, by
// its top folder holding its own JSON file; a bank's archive is not one.
TEST(PlaylistControllerTest, PlaylistArchivesAreKnownByNameOrContent)
{
    PlaylistRig rig;
    rig.Make("Gig", {{"A", 1}});
    // Written without the extension, so the archive has to be recognised by its content.
    ASSERT_TRUE(rig.playlists->Export("Gig", rig.root + "/Gig one", "Gig"));
    // The entry added below has a Gig/Gig.json, but one level down under User. The top folder User
    // holds no User.json, so the archive does not count as a playlist.
    juce::ZipFile::Builder bank;
    // The builder owns the stream.
    bank.addEntry(new juce::MemoryInputStream("preset", 6, false), 0, "User/Gig/Gig.json",
                  juce::Time::getCurrentTime());
    {
        // The block closes the stream, so the file is complete before it is examined.
        juce::FileOutputStream out(juce::File(rig.root + "/Bank.zip"));
        ASSERT_TRUE(bank.writeToStream(out, nullptr));
    }
    // Holds the right member name as plain text, but is no ZIP file.
    juce::File(rig.root + "/Notes.txt").replaceWithText("Gig/Gig.json");
    // Missing.bplst counts as a playlist archive although there is no such file: the extension
    // decides without opening it. Missing has neither extension nor content.
    const struct
    {
        const char* file;
        bool playlist;
    } cases[] = {{"Gig one", true},
                 {"Bank.zip", false},
                 {"Notes.txt", false},
                 {"Missing.bplst", true},
                 {"Missing", false}};
    for (const auto& c : cases)
        EXPECT_EQ(rig.playlists->IsPlaylistArchive(rig.root + "/" + c.file), c.playlist) << c.file;
    // The import too accepts an archive without the extension.
    ASSERT_TRUE(rig.playlists->Import(rig.root + "/Gig one"));
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Gig:0", "Gig (1):1"}));
}

TEST(PlaylistControllerTest, ArchivesOfOtherInstrumentsOrWithUnsafeMembersAreRefused)
{
    PlaylistRig rig;
    const std::string json = R"({"idx":0,"instrument":"Other","name":"Set","songs":[],"version":2})";
    struct Case
    {
        const char* what;
        // Pairs of member path and content, from which the archive of the case is written.
        std::vector<std::pair<std::string, std::string>> members;
        const char* message;
    };
    // Each case is meant to fail at its own step, told apart by the logged message. In the last
    // one the JSON file is valid and names the right instrument, so size is the one reason to
    // refuse: 16 << 20 is 16,777,216 zero bytes, which compress to very little.
    const Case cases[] = {
        {"another instrument",
         {{"Set/Set.json", json}},
         "[PlaylistController::Import] Wrong instrument : Other | Morv V"},
        {"a member that climbs out",
         {{"../Set.json", json}},
         "[PlaylistController::Import] Couldn't unzip : "},
        {"no JSON file",
         {{"Set/readme", "x"}},
         "[PlaylistController::Import] The playlist doesn't contain any JSON file"},
        {"no member at all",
         {},
         "[PlaylistController::Import] The playlist doesn't contain any JSON file : \""},
        {"not JSON", {{"Set/Set.json", "{"}}, "[PlaylistController::Import] Failed to load : "},
        // Some kilobytes that would unpack to 16 MiB, kept and reported as
        // an imported playlist.
        {"a member far larger than the archive",
         {{"Set/Set.json", R"({"idx":0,"instrument":"Morv V","name":"Set","songs":[],"version":2})"},
          {"Set/Song/zeros", std::string(16 << 20, '\0')}},
         "the archive unpacks to more than"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string archive = rig.root + "/Set.bplst";
        ASSERT_TRUE(Brenvik::testing::WriteArchive(archive, c.members));
        // A new capture for each case, so the count of one belongs to this case alone.
        Brenvik::testing::LogCapture log({"playlists"});
        EXPECT_FALSE(rig.playlists->Import(archive));
        EXPECT_EQ(log.Matching(c.message).size(), 1u) << ::testing::PrintToString(log.Lines());
        // Whatever the step that refused, there must be no playlist folder, no file unpacked next
        // to the archive and nothing left in the unpacking folder.
        EXPECT_FALSE(fs::exists(rig.Folder("Set")));
        EXPECT_FALSE(fs::exists(rig.root + "/Set.json"));
        EXPECT_FALSE(fs::exists(rig.Root() + "/tmp") && !fs::is_empty(rig.Root() + "/tmp"));
    }
    Brenvik::testing::LogCapture log({"playlists"});
    // An archive that does not exist is reported like one that cannot be unpacked.
    EXPECT_FALSE(rig.playlists->Import(rig.root + "/none.bplst"));
    EXPECT_EQ(log.Matching("[PlaylistController::Import] Couldn't unzip : ").size(), 1u);
    EXPECT_TRUE(rig.playlists->GetPlaylists().empty());
}

TEST(PlaylistControllerTest, ArchivesOfTheOlderLayoutBecomeOnePlaylistWithASongPerConcertPlaylist)
{
    PlaylistRig rig;
    const std::string preset = Brenvik::testing::ControllerEditRig::Bytes(rig.pad);
    // The old layout lists its presets in XML. Set names Warm and Gone, and Empty names none.
    const std::string concert = R"(<rootnode><playlist name="Set"><preset path="Warm"/><preset path="Gone"/>)"
                                R"(</playlist><playlist name="Empty"/></rootnode>)";
    const std::string archive = rig.root + "/Old.bplst";
    // Only Warm comes with a file, so Gone is named in the XML but has nothing to import.
    ASSERT_TRUE(Brenvik::testing::WriteArchive(archive, {{"Old.bplst/Playlist/plugin.concert.xml", concert},
                                                         {"Old.bplst/Playlist/Set/Warm", preset}}));
    ASSERT_TRUE(rig.playlists->Import(archive));
    // The playlist takes its name from the archive file, Old.bplst, while the name Set from the
    // XML becomes a song.
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Old:0"}));
    PlaylistFile file("Old", "Morv V", *rig.controller, *rig.controller->GetModel(), true, false);
    // Empty gives no song, and Gone is left out without failing the import, so one song with one
    // preset remains.
    ASSERT_EQ(file.GetData().songs.size(), 1u);
    EXPECT_EQ(file.GetData().songs[0].name, "Set");
    ASSERT_EQ(file.GetData().songs[0].presets.size(), 1u);
    EXPECT_GT(rig.KeyOf(file.GetFullPath(file.GetData().songs[0].presets[0])), 0);
    EXPECT_EQ(rig.Query("SELECT count(*) FROM Playlist_Presets"), "1\n");

    // A concert without one readable preset leaves nothing.
    ASSERT_TRUE(
        Brenvik::testing::WriteArchive(archive, {{"Old.bplst/Playlist/plugin.concert.xml", concert}}));
    // The archive was rewritten at the same path with the XML alone, so not one of the presets it
    // names has a file.
    Brenvik::testing::LogCapture log({"playlists"});
    EXPECT_FALSE(rig.playlists->Import(archive));
    EXPECT_EQ(log.Matching("[PlaylistController::ImportLegacy] Couldn't UpdatePathPresetToMove : ").size(),
              1u);
    // Old is already taken, so a second import would have gone to "Old (1)"; that is the folder
    // that must not exist.
    EXPECT_FALSE(fs::exists(rig.Folder("Old (1)")));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
