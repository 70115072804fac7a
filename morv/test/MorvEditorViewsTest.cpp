// The editor's views of the current sound, as a musician meets them in the
// test host: whatever changed the sound (the preset bar, TYPES, a script,
// the host's state, a program change, a keyboard's undo), the open browser, the heart and the
// panels show the sound that plays, as an editor opened on it shows it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "BundleCopy.h"
#include "EditorTestSupport.h"
#include "OtherInstance.h"
#include "RemoteScript.h"
#include "TestHome.h"
#include "Vst3Host.h"
#include "basictools/testing/WaitFor.h"
#include "ipc/IPCClient.h"
#include "ipc/IPCType.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace
{

using namespace Brenvik::Morv::testing;

// The editor at 100 %: the preset bar, the browser's list and information,
// the two envelope displays and the spread display.
const juce::Point<int> kNextArrow{694, 26};
const juce::Point<int> kHeart{727, 26};
const juce::Point<int> kTypes{415, 26};
// TYPES' first column, All over the types, beside every preset: the
// second is Acid Line.
const juce::Rectangle<int> kTypesAll{392, 52, 140, 20};
const juce::Point<int> kTypesAcidLine{570, 83};
const juce::Rectangle<int> kBrowserList{270, 165, 312, 720};
const juce::Rectangle<int> kBrowserInfo{930, 100, 262, 110};
const juce::Rectangle<int> kEnvelopes[] = {{718, 112, 336, 46}, {718, 232, 336, 46}};
const juce::Rectangle<int> kSpreadDisplay{900, 720, 270, 110};
const juce::Rectangle<int> kSpreadTracks[] = {{900, 738, 270, 18}, {900, 773, 270, 18}, {900, 808, 270, 18}};
// The browser's playlists: NEW, the name it asks for with its OK, and the
// first playlist under it.
const juce::Point<int> kNewPlaylist{1150, 730};
const juce::Rectangle<int> kPlaylistName{420, 392, 360, 150};
const juce::Point<int> kPlaylistNameOk{713, 512};
const juce::Point<int> kFirstPlaylist{1054, 751};
// The bar's settings menu over a playlist's copy: its Delete Preset; the
// question it asks in the editor's message popup, with its OK.
const juce::Point<int> kDeletePresetEntry{783, 86};
const juce::Rectangle<int> kConfirmationBody{420, 470, 140, 16};
const juce::Point<int> kConfirmationOk{723, 500};
// MIDI learn: the bottom bar's switch, the assignments it opens with their
// Assign... and their list.
const juce::Point<int> kMidiLearnSwitch{1139, 924};
const juce::Point<int> kAssignFromList{1066, 681};
const juce::Rectangle<int> kMidiAssignments{782, 731, 392, 160};

// The list's row, while nothing filters or scrolls it: the featured Init
// first, then the presets in name order.
juce::Point<int> ListRow(int row)
{
    return {337, 179 + 26 * row};
}

// One instance with its editor, its control socket and its database, which
// every road of the table shares.
class ViewsRig
{
public:
    explicit ViewsRig(const std::string& bundle = kEditorBundle) : host(bundle)
    {
        // The engine runs as under a sound card, silent: what it reports
        // for the displays comes through its blocks.
        Brenvik::vst3host::RenderSettings settings;
        settings.seconds = 600.0;
        settings.offline = false;
        settings.realTime = true;
        settings.stop = &stop;
        running = std::thread([this, settings] { host.Render(juce::MidiMessageSequence(), settings); });
        host.AskForRemoteControl();
        client = std::make_unique<Brenvik::IPC::IPCClient>(
            "script", "Morv V.control", Brenvik::IPC::kIPCTypeSocket, nullptr, 20000, false, true);
        // The bank is listed before any road looks for its presets.
        Brenvik::testing::WaitFor(
            [&] { return Ask("list factory_only").find("Wobble Steps") != std::string::npos; },
            kEditorPaintLimit);
        Open();
    }

    ~ViewsRig()
    {
        stop = true;
        running.join();
    }
    ViewsRig(const ViewsRig&) = delete;
    ViewsRig& operator=(const ViewsRig&) = delete;

    std::string Ask(const std::string& line) { return AskPlugin(*client, line); }

    // The sound as the plug-in has it once no load is on its way.
    std::string Playing()
    {
        Brenvik::testing::WaitFor([&] { return Ask("is_loading_preset") == "false"; }, kEditorPaintLimit);
        const std::string preset = Ask("get_preset");
        return preset.substr(0, preset.find('\n'));
    }

    bool WaitForPlaying(const std::string& name)
    {
        return Brenvik::testing::WaitFor([&] { return Playing() == name; }, kEditorPaintLimit);
    }

    // The presets of the browser's first playlist, as its file lists them.
    std::string FirstPlaylist()
    {
        std::ifstream file(home.Path() + "/share/Brenvik/preset/Morv V/Playlists/Playlist 1/Playlist 1.json");
        const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string names;
        for (size_t at = json.find("\"name\":\""); at != std::string::npos; at = json.find("\"name\":\"", at))
        {
            at += 8;
            names += json.substr(at, json.find('"', at) - at) + ";";
        }
        return names;
    }

    // A right click at a point and the area of the menu it opens, below and
    // right of it within size; empty when none came.
    juce::Rectangle<int> MenuAt(juce::Point<int> at, juce::Point<int> size)
    {
        return OpenMenu(host, {at.x, at.y, size.x, size.y},
                        [&]
                        {
                            return Xdotool({"mousemove", "--window", window, std::to_string(at.x),
                                            std::to_string(at.y), "click", "3"});
                        });
    }

    bool OpenMenuAt(juce::Point<int> at, juce::Point<int> size) { return !MenuAt(at, size).isEmpty(); }

    // A row's context menu: Add To Playlist, then the first playlist in its
    // submenu, as a person's pointer goes.
    void AddToFirstPlaylist(int row)
    {
        const std::string listed = FirstPlaylist();
        const juce::Point<int> at = ListRow(row);
        ASSERT_TRUE(OpenMenuAt(at, {300, 240})) << "no menu on the row";
        const juce::Point<int> entry = at + juce::Point<int>(53, 153);
        const juce::Point<int> playlist = at + juce::Point<int>(173, 153);
        const juce::Image before = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
        juce::Image look = before;
        ASSERT_TRUE(Move(window, entry));
        ASSERT_TRUE(WaitForChangeIn(host, look, {entry.x - 20, entry.y - 3, 40, 6}));
        // The submenu opens once the pointer has rested on its entry: a
        // pointer that left before would close the menu.
        look = before;
        ASSERT_TRUE(WaitForChangeIn(host, look, {playlist.x - 20, playlist.y - 3, 40, 6}))
            << "no submenu of the playlists";
        ASSERT_TRUE(ChooseMenuEntry(host, window, playlist));
        ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return FirstPlaylist() != listed; }, kEditorPaintLimit))
            << "the playlist took no copy of row " << row;
    }

    // A playlist made with NEW and its OK, the list's third and fourth
    // presets added to it; from frame, the browser open.
    void FillFirstPlaylist()
    {
        juce::Image before = frame;
        ASSERT_TRUE(Click(window, kNewPlaylist));
        ASSERT_TRUE(WaitForChangeIn(host, before, kPlaylistName)) << "NEW asks no name";
        ASSERT_TRUE(Click(window, kPlaylistNameOk));
        ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return FirstPlaylist() == "Playlist 1;Song 1;"; },
                                              kEditorPaintLimit))
            << FirstPlaylist();
        AddToFirstPlaylist(2);
        AddToFirstPlaylist(3);
        ASSERT_TRUE(Brenvik::testing::WaitFor(
            [&] { return FirstPlaylist() == "Playlist 1;Song 1;Acid Line;Bell Tines;"; }, kEditorPaintLimit))
            << FirstPlaylist();
    }

    // The liked presets, as the database holds them.
    std::string Liked()
    {
        return Brenvik::testing::RunSqliteShell(
            home.Path() + "/share/Brenvik/preset/db.db3",
            "SELECT name FROM Preset_Id WHERE favorite = 1 ORDER BY name;");
    }

    bool WaitForLiked(const std::string& expected)
    {
        return Brenvik::testing::WaitFor([&] { return Liked() == expected; }, kEditorPaintLimit);
    }

    // The editor opened, its first settled frame painted, the browser open.
    void Open()
    {
        host.OpenEditor();
        frame = host.WaitForEditorFrame(kEditorPaintLimit);
        window = std::to_string(host.EditorWindow());
        ToggleBrowser();
    }

    // A click on BROWSE, and the settled frame after it.
    void ToggleBrowser()
    {
        juce::Image before = frame;
        ASSERT_TRUE(Click(window, kBrowseButton));
        ASSERT_TRUE(WaitForChangeIn(host, before, kEnvelopes[1]));
        frame = Settled();
    }

    // A frame that the next look repeats, with the pointer away from
    // anything that answers it.
    juce::Image Settled()
    {
        EXPECT_TRUE(Xdotool({"mousemove", "--window", window, "1190", "470"}));
        return host.WaitForEditorFrame(kEditorPaintLimit);
    }

    TestHome home;
    Brenvik::testing::ScopedEnvironment tmpdir{"TMPDIR", home.Path().c_str()};
    Brenvik::vst3host::Vst3Host host{kEditorBundle};
    std::unique_ptr<Brenvik::IPC::IPCClient> client;
    std::string window;
    juce::Image frame;

private:
    std::atomic<bool> stop{false};
    std::thread running;
};

// One road to a preset: what a musician or a host does, and the preset it
// leads to.
struct Road
{
    const char* name;
    // Loaded by the script before the road, when not empty.
    const char* from;
    std::function<void(ViewsRig&)> take;
    const char* to;
};

// Every view of the sound after each road, against the views an editor
// opened on that sound shows; the heart marks the preset the bar shows.
TEST(MorvEditorViewsTest, EveryViewFollowsTheSoundWhicheverRoadChangedIt)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    // A host's project saved on one sound and restored on another.
    ASSERT_EQ(rig.Ask("load \"Bell Tines\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Bell Tines"));
    const std::vector<uint8_t> bellTines = rig.host.SaveState();

    // The envelopes in sight while the bar's arrow loads the next preset:
    // each shows what a whole repaint of the panels shows, nothing of the
    // last preset's curve.
    rig.ToggleBrowser();
    for (const auto& [from, to] :
         {std::pair{"Accent Steps", "Acid Line"}, std::pair{"Pluck Bass", "Pulse Cascade"}})
    {
        SCOPED_TRACE(to);
        EXPECT_EQ(rig.Ask(std::string("load \"") + from + "\""), "");
        ASSERT_TRUE(rig.WaitForPlaying(from));
        rig.Settled();
        ASSERT_TRUE(Click(rig.window, kNextArrow));
        ASSERT_TRUE(rig.WaitForPlaying(to)) << rig.Playing();
        const juce::Image loaded = rig.Settled();
        rig.frame = loaded;
        rig.ToggleBrowser();
        rig.ToggleBrowser();
        for (const juce::Rectangle<int>& envelope : kEnvelopes)
        {
            const juce::Rectangle<int> area = envelope.expanded(6);
            const juce::Rectangle<int> stale =
                UnlikeArea(loaded, rig.frame, area).getUnion(UnlikeArea(rig.frame, loaded, area));
            EXPECT_TRUE(stale.isEmpty()) << "the last curve stays at " << stale.toString();
            if (!stale.isEmpty())
            {
                WritePng(loaded, std::string("MorvEditorViews-") + to + "-stale.png");
                WritePng(rig.frame, std::string("MorvEditorViews-") + to + "-repainted.png");
            }
        }
    }
    rig.ToggleBrowser();

    const Road roads[] = {
        {"the bar's arrow", "Pluck Bass", [](ViewsRig& r) { ASSERT_TRUE(Click(r.window, kNextArrow)); },
         "Pulse Cascade"},
        {"a script's next", nullptr,
         [](ViewsRig& r) { EXPECT_EQ(r.Ask("next"), "Loaded preset: Random Steps"); }, "Random Steps"},
        {"TYPES", "Bell Tines",
         [](ViewsRig& r)
         {
             juce::Image before = r.frame;
             ASSERT_TRUE(Click(r.window, kTypes));
             ASSERT_TRUE(WaitForChangeIn(r.host, before, kTypesAll)) << "TYPES opens no list";
             ASSERT_TRUE(Click(r.window, kTypesAcidLine));
         },
         "Acid Line"},
        {"a script's load", "Hypersaw", [](ViewsRig& r) { EXPECT_EQ(r.Ask("load \"Init\""), ""); }, "Init"},
        {"the host's state", nullptr, [&](ViewsRig& r) { r.host.LoadState(bellTines); }, "Bell Tines"},
        // A playlist of the list's third and fourth presets, opened; a
        // keyboard's program change 0 picks the first of its song, as the
        // host hands it over.
        {"a program change", "Hypersaw",
         [](ViewsRig& r)
         {
             r.FillFirstPlaylist();
             juce::Image before = r.Settled();
             ASSERT_TRUE(Click(r.window, kFirstPlaylist));
             ASSERT_TRUE(WaitForChangeIn(r.host, before, kBrowserList)) << "the playlist does not open";
             r.host.SetParameter("VST_ProgramChange_0", 0.0f);
         },
         "Acid Line"},
        // A keyboard's undo button, learned through Assign... with the
        // mouse; its press and release undo the load. The controller reaches
        // the plug-in as a VST 3 host hands it over: on the parameter the
        // plug-in's MIDI mapping names for it.
        {"the keyboard's undo", "Hypersaw",
         [](ViewsRig& r)
         {
             // The assignments open over the panels, under the browser.
             r.ToggleBrowser();
             juce::Image before = r.frame;
             ASSERT_TRUE(Click(r.window, kMidiLearnSwitch));
             ASSERT_TRUE(
                 WaitForChangeIn(r.host, before, {kAssignFromList.x - 30, kAssignFromList.y - 8, 60, 16}))
                 << "MIDI learn opens no assignments";
             const juce::Rectangle<int> menu =
                 OpenMenu(r.host, {300, 0, 900, 934}, [&] { return Click(r.window, kAssignFromList); });
             ASSERT_FALSE(menu.isEmpty()) << "Assign... opens no menu";
             // The list ends with the keyboard's undo and redo: Up from no
             // entry lights the last one, Up again the undo.
             ASSERT_TRUE(Xdotool({"key", "--delay", "60", "Up", "Up", "Return"}));
             before = r.Settled();
             r.host.SetParameter("MIDI CC helper 20 [1]", 1.0f);
             r.host.SetParameter("MIDI CC helper 20 [1]", 0.0f);
             ASSERT_TRUE(WaitForChangeIn(r.host, before, kMidiAssignments))
                 << "the controller is not learned";
             ASSERT_TRUE(Click(r.window, kMidiLearnSwitch));
             r.ToggleBrowser();

             EXPECT_EQ(r.Ask("load \"Init\""), "");
             ASSERT_TRUE(r.WaitForPlaying("Init"));
             r.host.SetParameter("MIDI CC helper 20 [1]", 1.0f);
             r.host.SetParameter("MIDI CC helper 20 [1]", 0.0f);
         },
         "Hypersaw"},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        if (road.from != nullptr)
        {
            EXPECT_EQ(rig.Ask(std::string("load \"") + road.from + "\""), "");
            ASSERT_TRUE(rig.WaitForPlaying(road.from));
            rig.frame = rig.Settled();
        }
        road.take(rig);
        ASSERT_TRUE(rig.WaitForPlaying(road.to)) << rig.Playing();
        const juce::Image browsing = rig.Settled();

        // The heart marks what the bar shows, and takes the mark back.
        ASSERT_TRUE(Click(rig.window, kHeart));
        EXPECT_TRUE(rig.WaitForLiked(std::string(road.to) + "\n")) << rig.Liked();
        ASSERT_TRUE(Click(rig.window, kHeart));
        EXPECT_TRUE(rig.WaitForLiked("")) << rig.Liked();

        rig.frame = browsing;
        rig.ToggleBrowser();
        const juce::Image panels = rig.frame;
        for (const juce::Rectangle<int>& track : kSpreadTracks)
        {
            if (std::string(road.to) == "Init")
            {
                EXPECT_LE(StretchWidth(panels, track), 12) << "the spread of another preset stays";
            }
        }

        rig.host.CloseEditor();
        rig.Open();
        const juce::Image freshBrowsing = rig.frame;
        rig.ToggleBrowser();
        const juce::Image freshPanels = rig.frame;
        const std::string name = std::string("MorvEditorViews-") + road.to;
        const auto expectLike = [&](const juce::Image& now, const juce::Image& fresh,
                                    juce::Rectangle<int> area, const char* what, int slack = 0)
        {
            // Both ways: a text that is not there is no text laid out aside.
            const juce::Rectangle<int> unlike =
                UnlikeArea(now, fresh, area, slack).getUnion(UnlikeArea(fresh, now, area, slack));
            EXPECT_TRUE(unlike.isEmpty()) << what << " differs at " << unlike.toString();
            if (!unlike.isEmpty())
            {
                WritePng(now, name + "-" + what + ".png");
                WritePng(fresh, name + "-" + what + "-fresh.png");
            }
        };
        expectLike(browsing, freshBrowsing, kBrowserList, "list", 2);
        expectLike(browsing, freshBrowsing, kBrowserInfo, "information", 2);
        expectLike(panels, freshPanels, kEnvelopes[0], "envelope-1");
        expectLike(panels, freshPanels, kEnvelopes[1], "envelope-2");
        expectLike(panels, freshPanels, kSpreadDisplay, "spread");
        rig.ToggleBrowser();
    }
    rig.host.CloseEditor();
}

// TYPES' columns at 100 %: the types under All, and the presets beside them.
const juce::Point<int> kTypesAllRow{460, 61};
const juce::Point<int> kTypesLeadRow{460, 149};
const juce::Point<int> kTypesFirstPreset{570, 61};
const juce::Rectangle<int> kTypesPresets{540, 52, 150, 232};
// The browser's types, under its banks; the type Keys; the chips of Pad,
// whose last, Evolving Pad, takes a second line; the banks; the search
// field's text; the information's DELETE, the question it asks and its OK.
const juce::Rectangle<int> kBrowserTypes{14, 262, 240, 566};
const juce::Point<int> kBrowserKeys{40, 443};
const juce::Point<int> kPadChips{100, 597};
const juce::Point<int> kEvolvingPad{133, 614};
const juce::Rectangle<int> kSearchText{268, 107, 316, 19};
const juce::Rectangle<int> kBrowserBanks{14, 120, 240, 200};
// Brass Bank, the first of BANKS' rows once User has gone.
const juce::Point<int> kUserBankRow{60, 133};
const juce::Point<int> kInfoDelete{1116, 481};
const juce::Rectangle<int> kDeleteQuestion{420, 392, 360, 150};
const juce::Point<int> kDeleteOk{723, 501};

// The first bank's row right-clicked, as a person opens its menu; the area
// the menu took, empty when none came.
juce::Rectangle<int> OpenFirstBankMenu(ViewsRig& rig)
{
    return rig.MenuAt(kUserBankRow, {240, 90});
}

// The pixels of area that are text on the dark ground.
int LitPixels(const juce::Image& frame, juce::Rectangle<int> area)
{
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour c = frame.getPixelAt(x, y);
            lit += (c.getRed() + c.getGreen() + c.getBlue()) / 3 > 120 ? 1 : 0;
        }
    return lit;
}

// TYPES opened and All clicked, after what filtered the list: All's
// presets show beside the types.
void ExpectAllShowsEveryPreset(ViewsRig& rig, const std::string& after)
{
    SCOPED_TRACE(after);
    juce::Image before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kTypes));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kTypesAll)) << "TYPES opens no list";
    ASSERT_TRUE(Click(rig.window, kTypesAllRow));
    const juce::Image all = rig.Settled();
    // Thirteen rows of names light some 1 500 pixels; an empty column none.
    EXPECT_GT(LitPixels(all, kTypesPresets), 500) << "All's presets are gone";
    WritePng(all, "MorvEditorViews-types-all-" + after + ".png");
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
}

// What a musician reaches in the lists and pop-ups: BANKS offers every
// bank again after a delete under a filter, every subtype shows, a pane
// holding more than it shows scrolls to its last chip under the wheel
// wherever the pointer is, TYPES opens a type's presets as the pointer
// rests on it (and All's after a type, a subtype or a search filtered the
// list, the search field then empty), and a modulated knob's tile waits
// for a slow hand and stays while the hand rests anywhere on it.
TEST(MorvEditorViewsTest, PanesScrollMenusOpenOnHoverAndTheTileWaitsForTheHand)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);

    // The only preset of the bank User deleted while a type filters the
    // list, then a preset of All chosen in TYPES: BANKS offers every bank
    // that holds a preset, as a fresh editor's does.
    ASSERT_EQ(rig.Ask("load \"Bell Tines\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Bell Tines"));
    ASSERT_EQ(rig.Ask("saveas User Lone"), "saved");
    ASSERT_EQ(rig.Ask("load \"Brass Section\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Brass Section"));
    ASSERT_EQ(rig.Ask("saveas \"Brass Bank\" Horn"), "saved");
    juce::Image before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kBrowserKeys));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kBrowserList)) << "Keys filters nothing";
    // Bell Tines, then Lone.
    before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, ListRow(1)));
    ASSERT_TRUE(rig.WaitForPlaying("Lone"));
    before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kInfoDelete));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kDeleteQuestion)) << "DELETE asks nothing";
    before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kDeleteOk));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kBrowserList)) << "the preset stays";
    before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kTypes));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kTypesAll)) << "TYPES opens no list";
    ASSERT_TRUE(Click(rig.window, kTypesAllRow));
    ASSERT_TRUE(Click(rig.window, kTypesFirstPreset));
    ASSERT_TRUE(rig.WaitForPlaying("Accent Steps"));
    const juce::Image banks = rig.Settled();
    rig.host.CloseEditor();
    rig.Open();
    rig.ToggleBrowser();
    const juce::Rectangle<int> unlike = UnlikeArea(banks, rig.frame, kBrowserBanks, 2)
                                            .getUnion(UnlikeArea(rig.frame, banks, kBrowserBanks, 2));
    EXPECT_TRUE(unlike.isEmpty()) << "BANKS differs at " << unlike.toString();
    if (!unlike.isEmpty())
    {
        WritePng(banks, "MorvEditorViews-banks.png");
        WritePng(rig.frame, "MorvEditorViews-banks-fresh.png");
    }
    // A user bank's row has its menu (delete, rename, export the bank).
    EXPECT_FALSE(OpenFirstBankMenu(rig).isEmpty()) << "Brass Bank has no menu";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));

    // Every subtype of a type shows, on as many lines as its names take:
    // the last of Pad's filters the list to its one preset.
    before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kEvolvingPad));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kBrowserList)) << "Evolving Pad filters nothing";
    rig.Settled();
    ASSERT_TRUE(Click(rig.window, ListRow(0)));
    EXPECT_TRUE(rig.WaitForPlaying("Rising Steps")) << rig.Playing();
    ExpectAllShowsEveryPreset(rig, "subtyped");

    // A search filters the list; All in TYPES then shows every preset, and
    // the search field shows no search, as before it was typed.
    const juce::Image unsearched = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kSearchBox));
    ASSERT_TRUE(Xdotool({"type", "Bell"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(rig.WaitForPlaying("Bell Tines"));
    ExpectAllShowsEveryPreset(rig, "searched");
    const juce::Image cleared = rig.Settled();
    const juce::Rectangle<int> searchText = UnlikeArea(cleared, unsearched, kSearchText, 2)
                                                .getUnion(UnlikeArea(unsearched, cleared, kSearchText, 2));
    EXPECT_TRUE(searchText.isEmpty()) << "the search field still shows a search at " << searchText.toString();
    if (!searchText.isEmpty())
        WritePng(cleared, "MorvEditorViews-search-cleared.png");

    // The browser's types, wheeled down over a type's chips until they
    // move no more: the last rows come into the pane.
    ASSERT_TRUE(Move(rig.window, kPadChips));
    const juce::Image top = rig.host.WaitForEditorFrame(kEditorPaintLimit);
    ASSERT_TRUE(Xdotool({"click", "--repeat", "40", "--delay", "20", "5"}));
    const juce::Image types = rig.host.WaitForEditorFrame(kEditorPaintLimit);
    EXPECT_FALSE(UnlikeArea(types, top, kBrowserTypes).isEmpty()) << "the types do not scroll";
    // The pane's foot holds a row, not the empty end of a list cut short.
    const juce::Rectangle<int> foot = kBrowserTypes.withTrimmedTop(kBrowserTypes.getHeight() - 60);
    EXPECT_GT(LitPixels(types, foot), 40);
    WritePng(types, "MorvEditorViews-types-scrolled.png");
    rig.ToggleBrowser();

    // TYPES: resting on a type shows its presets in place of All's.
    before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kTypes));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kTypesAll)) << "TYPES opens no list";
    juce::Image all = rig.host.WaitForEditorFrame(kEditorPaintLimit);
    ASSERT_TRUE(Move(rig.window, kTypesLeadRow + juce::Point<int>(0, -6)));
    ASSERT_TRUE(Move(rig.window, kTypesLeadRow));
    juce::Image lead = all;
    EXPECT_TRUE(WaitForChangeIn(rig.host, lead, kTypesPresets)) << "resting on Lead shows nothing";
    // A Lead preset chosen there filters the list by its type; All then
    // still shows every preset.
    ASSERT_TRUE(Click(rig.window, kTypesLeadRow));
    ASSERT_TRUE(Click(rig.window, kTypesFirstPreset));
    ASSERT_TRUE(rig.WaitForPlaying("Accent Steps"));
    ExpectAllShowsEveryPreset(rig, "typed");

    // The tile under the cutoff knob, reached at a slow hand's pace: 15
    // pixels every 80 ms.
    ASSERT_EQ(rig.Ask("load \"Unison Sheet\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Unison Sheet"));
    before = rig.Settled();
    ASSERT_TRUE(Move(rig.window, kCutoffKnob + juce::Point<int>(0, 10)));
    ASSERT_TRUE(Move(rig.window, kCutoffKnob));
    juce::Image tile;
    ASSERT_FALSE(
        WaitForArea(
            rig.host, [&](const juce::Image& frame) { return MenuArea(before, frame, kModTile); }, tile)
            .isEmpty())
        << "no tile under the knob";
    std::vector<std::string> slowly;
    for (int y = kCutoffKnob.y + 15; y <= kCutoffKnob.y + 75; y += 15)
        slowly.insert(slowly.end(), {"mousemove", "--window", rig.window, std::to_string(kCutoffKnob.x - 40),
                                     std::to_string(y), "sleep", "0.08"});
    ASSERT_TRUE(Xdotool(slowly));
    EXPECT_FALSE(MenuArea(before, rig.host.WaitForEditorFrame(kEditorPaintLimit), kModTile).isEmpty())
        << "the tile went before the pointer reached it";
    // Resting on the tile between its knobs, longer than a hand may take to
    // travel to it, keeps it as well.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", rig.window, std::to_string(kCutoffKnob.x),
                         std::to_string(kCutoffKnob.y + 105), "sleep", "2"}));
    EXPECT_FALSE(MenuArea(before, rig.host.WaitForEditorFrame(kEditorPaintLimit), kModTile).isEmpty())
        << "the tile went while the pointer rested on it";

    rig.host.CloseEditor();
}

// The editor at 100 %: the bar's name, the information panel's NAME's top
// border (the accent shows it edited) and its text, the overwrite question
// and its OK, the rename entry of the first bank's menu and the question's
// field.
const juce::Rectangle<int> kBarName{456, 14, 180, 24};
const juce::Rectangle<int> kInfoNameBorder{953, 117, 200, 10};
const juce::Rectangle<int> kInfoNameText{938, 126, 230, 16};
const juce::Rectangle<int> kOverwriteQuestion{420, 420, 360, 100};
const juce::Point<int> kOverwriteOk{723, 506};
const juce::Point<int> kRenameBankEntry{140, 162};
const juce::Rectangle<int> kBankQuestion{420, 392, 360, 150};
const juce::Point<int> kBankQuestionField{600, 466};

juce::Rectangle<int> ListRowArea(int row)
{
    return {270, 171 + 26 * row, 630, 16};
}

juce::Rectangle<int> HeartCell(int row)
{
    return {282, 170 + 26 * row, 24, 18};
}

// The information panel's NAME clicked, and text typed over its name and
// entered, as a person renames the preset it describes.
void RenameInInfoPanel(ViewsRig& rig, const std::string& text)
{
    rig.Settled();
    ASSERT_TRUE(Click(rig.window, kInfoName));
    juce::Image frame;
    ASSERT_FALSE(WaitForArea(
                     rig.host,
                     [&](const juce::Image& look) {
                         return EditBorderIn(look, kInfoNameBorder) ? kInfoNameBorder
                                                                    : juce::Rectangle<int>();
                     },
                     frame)
                     .isEmpty())
        << "NAME shows no edit";
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", text}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
}

// The first bank of BANKS renamed through its row's menu, as a person does.
void RenameFirstBank(ViewsRig& rig, const std::string& name)
{
    ASSERT_FALSE(OpenFirstBankMenu(rig).isEmpty()) << "the bank has no menu";
    juce::Image before = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
    ASSERT_TRUE(ChooseMenuEntry(rig.host, rig.window, kRenameBankEntry));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kBankQuestion)) << "Rename asks no name";
    ASSERT_TRUE(Click(rig.window, kBankQuestionField));
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", name}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
}

// Every view of the sound, at once, against what a script and a fresh
// editor read: the bar's name, the lit row (the row-th of the list), the
// information panel and get_preset.
void ExpectEveryViewShows(ViewsRig& rig, const std::string& name, const std::string& bank, int row)
{
    SCOPED_TRACE(name + " in " + bank);
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return rig.Ask("get_preset") == name + "\n" + bank; },
                                          kEditorPaintLimit))
        << rig.Ask("get_preset");
    const juce::Image now = rig.Settled();
    EXPECT_GT(ColourShare(now, ListRowArea(row), juce::Colour(kLitRow)), 0.5) << "the row is not lit";
    EXPECT_GT(LitPixels(now, kInfoNameText), 20) << "the information panel is blank";
    // The editor opens again with the browser closed, as before.
    rig.frame = now;
    rig.ToggleBrowser();
    rig.host.CloseEditor();
    rig.Open();
    const std::string file = "MorvEditorViews-" + name;
    for (const auto& [area, what] : {std::pair{kBarName, "bar"}, std::pair{kBrowserInfo, "information"},
                                     std::pair{kBrowserList, "list"}})
    {
        const juce::Rectangle<int> unlike =
            UnlikeArea(now, rig.frame, area, 2).getUnion(UnlikeArea(rig.frame, now, area, 2));
        EXPECT_TRUE(unlike.isEmpty()) << what << " differs from a fresh editor's at " << unlike.toString();
        if (!unlike.isEmpty())
        {
            WritePng(now, file + "-" + what + ".png");
            WritePng(rig.frame, file + "-" + what + "-fresh.png");
        }
    }
}

// A rename of the sound that plays, in the information panel, after a
// script's load with the browser open, and of its bank in BANKS: the bar,
// the lit row, the information panel and a script's get_preset follow at
// once, and SAVE offers the new name.
TEST(MorvEditorViewsTest, EveryViewOfTheSoundFollowsARenameAtOnce)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    const std::filesystem::path user = rig.home.Path() + "/share/Brenvik/preset/Morv V/User";
    ASSERT_EQ(rig.Ask("saveas \"WM Bank\" \"Beta Slow\""), "saved");
    ASSERT_EQ(rig.Ask("load \"Beta Slow\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Beta Slow"));

    // The fifth row: Init, Accent Steps, Acid Line, Bell Tines.
    RenameInInfoPanel(rig, "Beta Renamed");
    const std::filesystem::path renamed = user / "WM Bank" / "Beta Renamed";
    ASSERT_TRUE(
        Brenvik::testing::WaitFor([&] { return std::filesystem::exists(renamed); }, kEditorPaintLimit))
        << "the name took no rename";
    ExpectEveryViewShows(rig, "Beta Renamed", "WM Bank", 4);

    // SAVE offers the sound's name: saving over it asks first, then writes
    // its file, and no file of the old name comes back.
    const auto written = std::filesystem::last_write_time(renamed);
    rig.Settled();
    ASSERT_TRUE(Click(rig.window, kSaveButton));
    juce::Image popup;
    ASSERT_FALSE(WaitForArea(
                     rig.host,
                     [&](const juce::Image& look)
                     {
                         return ColourShare(look, kSaveBody, juce::Colour(kPopupBody)) >= 0.8
                                    ? kSaveBody
                                    : juce::Rectangle<int>();
                     },
                     popup)
                     .isEmpty())
        << "SAVE opens no popup";
    ASSERT_TRUE(Click(rig.window, kSaveConfirm));
    juce::Image question;
    EXPECT_FALSE(WaitForArea(
                     rig.host,
                     [&](const juce::Image& look) { return MenuArea(popup, look, kOverwriteQuestion); },
                     question)
                     .isEmpty())
        << "SAVE offered a name no preset has";
    ASSERT_TRUE(Click(rig.window, kOverwriteOk));
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::filesystem::last_write_time(renamed) != written; }, kEditorPaintLimit))
        << "the renamed preset was not saved";
    EXPECT_FALSE(std::filesystem::exists(user / "WM Bank" / "Beta Slow"));

    // A script's load with the browser open, then a second rename.
    ASSERT_EQ(rig.Ask("load \"Init\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Init"));
    ASSERT_EQ(rig.Ask("load \"Beta Renamed\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Beta Renamed"));
    RenameInInfoPanel(rig, "Beta Again");
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::filesystem::exists(user / "WM Bank" / "Beta Again"); }, kEditorPaintLimit))
        << "the second rename did not take";
    ExpectEveryViewShows(rig, "Beta Again", "WM Bank", 4);

    // The bank renamed through its row's menu in BANKS.
    RenameFirstBank(rig, "Moved Bank");
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::filesystem::exists(user / "Moved Bank" / "Beta Again"); }, kEditorPaintLimit))
        << "the bank was not renamed";
    ExpectEveryViewShows(rig, "Beta Again", "Moved Bank", 4);
    rig.host.CloseEditor();
}

// A second instance on the same library, in a process of its own as a second
// project's: its save shows in this editor's open browser as a fresh
// editor shows it, and once this editor renamed the bank of the second's
// sound, the second's save goes to the bank as it is called now.
TEST(MorvEditorLibraryTest, ASecondInstancesSaveShowsInTheOpenBrowserAndItsSaveFollowsARenameHere)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    const OtherInstance second(MORV_VST3HOST, kEditorBundle, rig.home.Path() + "/second");
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&] { return second.Ask("list factory_only").find("Wobble Steps") != std::string::npos; },
        kEditorPaintLimit))
        << "the second instance does not answer";
    const std::filesystem::path user = rig.home.Path() + "/share/Brenvik/preset/Morv V/User";

    // The list's second row, after the featured Init.
    juce::Image look = rig.Settled();
    ASSERT_EQ(second.Ask("saveas \"Live Set\" \"Aaa From B\""), "saved");
    ASSERT_TRUE(WaitForChangeIn(rig.host, look, ListRowArea(1))) << "the open browser ignores the save";
    const juce::Image shown = rig.Settled();
    rig.frame = shown;
    rig.ToggleBrowser();
    rig.host.CloseEditor();
    rig.Open();
    const juce::Rectangle<int> unlike =
        UnlikeArea(shown, rig.frame, kBrowserList, 2).getUnion(UnlikeArea(rig.frame, shown, kBrowserList, 2));
    EXPECT_TRUE(unlike.isEmpty()) << "the list differs from a fresh editor's at " << unlike.toString();

    ASSERT_EQ(second.Ask("load \"Aaa From B\""), "");
    ASSERT_EQ(second.Ask("get_preset"), "Aaa From B\nLive Set");
    RenameFirstBank(rig, "Stage Set");
    const std::filesystem::path moved = user / "Stage Set" / "Aaa From B";
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return std::filesystem::exists(moved); }, kEditorPaintLimit))
        << "the bank was not renamed";
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return second.Ask("get_preset") == "Aaa From B\nStage Set"; },
                                          kEditorPaintLimit))
        << second.Ask("get_preset");
    const auto written = std::filesystem::last_write_time(moved);
    EXPECT_EQ(second.Ask("save"), "");
    EXPECT_FALSE(std::filesystem::exists(user / "Live Set")) << "the save made the renamed bank again";
    EXPECT_NE(std::filesystem::last_write_time(moved), written) << "the save did not write the preset";
    rig.host.CloseEditor();
}

// The tags under the information: All Sounds, Liked and the tags' rows.
const juce::Point<int> kAllSounds{1054, 537};
const juce::Point<int> kLikedTag{1054, 558};
const juce::Rectangle<int> kTagRows{936, 530, 236, 100};
// The browser's CLOSE, an empty stretch of the list and the chips of
// Lead's tile in the browser's types.
const juce::Point<int> kBrowserClose{1141, 80};
const juce::Rectangle<int> kLeadChips{30, 514, 205, 32};
const juce::Point<int> kEmptyList{590, 600};

// Every heart, tag and filter view follows the marks and filters, whichever
// control set them: the list's hearts after the bar's heart with the
// browser open; the tags after Liked and All Sounds; TYPES after a liked
// filter and the bar's arrow through it, then the list's Alt+Ctrl+L (every
// type with its subtypes, as in a fresh editor).
TEST(MorvEditorViewsTest, HeartsTagsAndFiltersFollowWhicheverControlChangedThem)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);

    // Two user presets liked with the bar's heart while the browser shows
    // them, rows 9 and 10 (after Init and Glass Choir): their hearts
    // show at once, as the list shows them when it opens again.
    for (const char* name : {"Heart One", "Heart Two"})
        ASSERT_EQ(rig.Ask(std::string("saveas \"WM Bank\" \"") + name + "\""), "saved");
    // Each loaded by a script, then the bar's heart clicked.
    const auto clickEachHeart = [&]
    {
        for (const char* name : {"Heart One", "Heart Two"})
        {
            ASSERT_EQ(rig.Ask(std::string("load \"") + name + "\""), "");
            ASSERT_TRUE(rig.WaitForPlaying(name));
            rig.Settled();
            ASSERT_TRUE(Click(rig.window, kHeart));
        }
    };
    clickEachHeart();
    ASSERT_TRUE(rig.WaitForLiked("Heart One\nHeart Two\n")) << rig.Liked();
    const juce::Image hearts = rig.Settled();
    rig.ToggleBrowser();
    rig.ToggleBrowser();
    for (const int row : {9, 10})
    {
        const juce::Rectangle<int> unlike = UnlikeArea(hearts, rig.frame, HeartCell(row))
                                                .getUnion(UnlikeArea(rig.frame, hearts, HeartCell(row)));
        EXPECT_TRUE(unlike.isEmpty()) << "row " << row << "'s heart differs from the reopened list's";
    }
    EXPECT_GT(LitPixels(hearts, HeartCell(9)), 10) << "Heart One shows no heart";
    if (HasFailure())
        WritePng(hearts, "MorvEditorViews-hearts.png");
    clickEachHeart();
    ASSERT_TRUE(rig.WaitForLiked("")) << rig.Liked();

    // Liked, then All Sounds: every preset listed and no tag left lit.
    ASSERT_EQ(rig.Ask("load \"Hypersaw\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Hypersaw"));
    rig.Settled();
    ASSERT_TRUE(Click(rig.window, kHeart));
    ASSERT_TRUE(rig.WaitForLiked("Hypersaw\n")) << rig.Liked();
    const juce::Image untagged = rig.Settled();
    juce::Image frame = untagged;
    ASSERT_TRUE(Click(rig.window, kLikedTag));
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kBrowserList)) << "Liked lists nothing else";
    rig.Settled();
    frame = rig.host.WaitForEditorFrame(kEditorPaintLimit);
    ASSERT_TRUE(Click(rig.window, kAllSounds));
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kBrowserList)) << "All Sounds lists nothing else";
    const juce::Image all = rig.Settled();
    const juce::Rectangle<int> lit =
        UnlikeArea(all, untagged, kTagRows).getUnion(UnlikeArea(untagged, all, kTagRows));
    EXPECT_TRUE(lit.isEmpty()) << "a tag stays lit at " << lit.toString();
    if (!lit.isEmpty())
        WritePng(all, "MorvEditorViews-all-sounds.png");

    // Liked chosen, the browser closed; the bar's arrow from Glass Choir
    // steps through the liked list to Hypersaw; the browser opened again
    // shows TYPES of the liked presets; the list clicked and Alt+Ctrl+L.
    frame = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kLikedTag));
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kBrowserList)) << "Liked lists nothing else";
    rig.Settled();
    ASSERT_TRUE(Click(rig.window, kBrowserClose));
    ASSERT_EQ(rig.Ask("load \"Glass Choir\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Glass Choir"));
    rig.frame = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kNextArrow));
    ASSERT_TRUE(rig.WaitForPlaying("Hypersaw")) << rig.Playing();
    rig.frame = rig.Settled();
    rig.ToggleBrowser();
    ASSERT_TRUE(Click(rig.window, kEmptyList));
    frame = rig.Settled();
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+l"}));
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kBrowserList)) << "Alt+Ctrl+L lists nothing else";
    const juce::Image unfiltered = rig.Settled();
    EXPECT_GT(LitPixels(unfiltered, kLeadChips), 40) << "Lead lists no subtypes";
    rig.frame = unfiltered;
    rig.ToggleBrowser();
    rig.host.CloseEditor();
    rig.Open();
    for (const auto& [area, what] : {std::pair{kBrowserTypes, "types"}, std::pair{kTagRows, "tags"}})
    {
        const juce::Rectangle<int> unlike =
            UnlikeArea(unfiltered, rig.frame, area, 2).getUnion(UnlikeArea(rig.frame, unfiltered, area, 2));
        EXPECT_TRUE(unlike.isEmpty()) << what << " differ from a fresh editor's at " << unlike.toString();
        if (!unlike.isEmpty())
        {
            WritePng(unfiltered, std::string("MorvEditorViews-") + what + ".png");
            WritePng(rig.frame, std::string("MorvEditorViews-") + what + "-fresh.png");
        }
    }
    rig.host.CloseEditor();
}

// The library as a musician meets it in the editor: the sound loaded
// after a macro drove two knobs, a bank exported from its menu, a
// playlist's copies and a tag's list.

// The editor at 100 %: MACROS, the panel's ADD DESTINATION and first macro
// knob, its destination rows; the filter's resonance and the master volume.
const juce::Point<int> kMacrosButton{971, 35};
const juce::Point<int> kAddDestination{1099, 423};
const juce::Point<int> kMacro1Knob{47, 423};
const juce::Rectangle<int> kMacroRow{27, 462, 268, 80};
constexpr int kMacroRowStep = 92;
const juce::Point<int> kResonanceKnob{643, 148};
const juce::Point<int> kVolumeKnob{1128, 128};
// A bank row's menu: its export; the file dialog's place in the editor.
const juce::Point<int> kExportBankEntry{79, 46};
const juce::Rectangle<int> kFileDialog{300, 217, 600, 500};
// A row's menu: the tag Red; the browser's tag Red; the list's count.
const juce::Point<int> kRedTagEntry{31, 27};
const juce::Point<int> kRedTagFilter{1054, 579};
const juce::Rectangle<int> kListCount{820, 108, 100, 18};

// A value as the plug-in holds it, normalised: "get" answers the plain value
// and, in brackets, the normalised one.
float Normalised(ViewsRig& rig, const std::string& name)
{
    const std::string answer = rig.Ask("get " + name);
    const size_t open = answer.find('(');
    return open == std::string::npos ? -1.0f : std::stof(answer.substr(open + 1));
}

// Macro 1 on the resonance and the volume, each added as a musician does,
// and turned up; the panel closed again.
void MapMacroOneOnTwoKnobs(ViewsRig& rig)
{
    juce::Image before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kMacrosButton));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, {kMacro1Knob.x - 20, kMacro1Knob.y - 20, 40, 40}))
        << "MACROS opens no panel";
    int row = 0;
    for (const juce::Point<int> knob : {kResonanceKnob, kVolumeKnob})
    {
        before = rig.Settled();
        ASSERT_TRUE(Click(rig.window, kAddDestination));
        // The knobs the macro may take light up.
        if (!WaitForChangeIn(rig.host, before, {knob.x - 15, knob.y - 15, 30, 30}))
        {
            WritePng(before, "MorvEditorLibrary-no-destinations.png");
            FAIL() << "ADD DESTINATION offers no knob";
        }
        before = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
        ASSERT_TRUE(Click(rig.window, knob));
        // The knob's row under the macros.
        ASSERT_TRUE(WaitForChangeIn(rig.host, before, kMacroRow.translated(0, kMacroRowStep * row)))
            << "the knob is no destination";
        ++row;
    }
    const float volume = Normalised(rig, "Master_Volume");
    ASSERT_TRUE(DragInWindow(rig.window, kMacro1Knob, kMacro1Knob + juce::Point<int>(0, -80)));
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return Normalised(rig, "Master_Volume") != volume; },
                                          kEditorPaintLimit))
        << "macro 1 does not drive the volume";
    before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kMacrosButton));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kMacroRow)) << "the panel stays";
}

// A preset loaded after a sound whose macro drove two knobs plays as its
// file says, whichever road loads it.
TEST(MorvEditorLibraryTest, APresetLoadedAfterMacroDestinationsPlaysItsOwnValuesByEveryRoad)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    struct Road
    {
        const char* name;
        const char* to;
        std::function<void(ViewsRig&)> take;
    };
    const Road roads[] = {
        {"a script's load", "Bell Tines", [](ViewsRig& r) { EXPECT_EQ(r.Ask("load \"Bell Tines\""), ""); }},
        {"a click in the browser", "Acid Line",
         [](ViewsRig& r)
         {
             r.ToggleBrowser();
             ASSERT_TRUE(Click(r.window, ListRow(2)));
         }},
        // Init's next in the list.
        {"the bar's arrow", "Accent Steps", [](ViewsRig& r) { ASSERT_TRUE(Click(r.window, kNextArrow)); }},
    };
    // What each preset plays loaded on a sound without macros.
    const char* const kChecked[] = {"Master_Volume", "Filter_Res"};
    std::map<std::string, std::vector<float>> own;
    for (const Road& road : roads)
    {
        ASSERT_EQ(rig.Ask(std::string("load \"") + road.to + "\""), "");
        ASSERT_TRUE(rig.WaitForPlaying(road.to));
        for (const char* name : kChecked)
            own[road.to].push_back(Normalised(rig, name));
    }
    rig.ToggleBrowser();
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(rig.Ask("load \"Init\""), "");
        ASSERT_TRUE(rig.WaitForPlaying("Init"));
        MapMacroOneOnTwoKnobs(rig);
        road.take(rig);
        ASSERT_TRUE(rig.WaitForPlaying(road.to)) << rig.Playing();
        for (size_t k = 0; k < std::size(kChecked); ++k)
            EXPECT_NEAR(Normalised(rig, kChecked[k]), own[road.to][k], 1e-4f) << kChecked[k];
        if (std::string(road.name) == "a click in the browser")
            rig.ToggleBrowser();
    }
    rig.host.CloseEditor();
}

// A user bank exported from its row's menu: the dialog opens in the editor,
// a typed path and one Return write the archive, which imports back whole.
TEST(MorvEditorLibraryTest, ABanksExportFromItsMenuWritesAnArchiveThatImportsBackWhole)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    juce::Image before = rig.Settled();
    for (const auto& [from, name] :
         {std::pair{"Bell Tines", "Solo One"}, std::pair{"Pluck Bass", "Solo Two"}})
    {
        ASSERT_EQ(rig.Ask(std::string("load \"") + from + "\""), "");
        ASSERT_TRUE(rig.WaitForPlaying(from));
        ASSERT_EQ(rig.Ask(std::string("saveas \"Solo Bank\" \"") + name + "\""), "saved");
    }
    const std::string volume = rig.Ask("get Master_Volume");
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kBrowserBanks)) << "BANKS shows no new bank";
    // The home has no documents folder: the dialog opens on one that is there.
    const std::string archive = rig.home.Path() + "/Solo Bank.bank";
    ASSERT_TRUE(rig.OpenMenuAt(kUserBankRow, {240, 90})) << "Solo Bank has no menu";
    before = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
    ASSERT_TRUE(ChooseMenuEntry(rig.host, rig.window, kUserBankRow + kExportBankEntry));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kFileDialog)) << "no dialog in the editor";
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", archive}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            std::error_code error;
            return std::filesystem::file_size(archive, error) > 0 && !error;
        },
        kEditorPaintLimit))
        << "one Return writes no archive";

    EXPECT_EQ(rig.Ask("import \"" + archive + "\""), "");
    const std::string database = rig.home.Path() + "/share/Brenvik/preset/db.db3";
    EXPECT_EQ(Brenvik::testing::RunSqliteShell(
                  database,
                  "SELECT group_concat(name) FROM (SELECT pi.name FROM Preset_Id pi JOIN Packs p ON "
                  "p.key_id = pi.pack WHERE p.factory = 0 AND p.name != 'Solo Bank' ORDER BY "
                  "pi.name);"),
              "Solo One,Solo Two\n");
    const std::string bank = Brenvik::testing::RunSqliteShell(
        database, "SELECT p.name FROM Packs p WHERE p.factory = 0 AND p.name != 'Solo Bank';");
    EXPECT_EQ(rig.Ask("load \"Solo Two\" \"" + bank.substr(0, bank.find('\n')) + "\""), "");
    EXPECT_TRUE(rig.WaitForPlaying("Solo Two"));
    EXPECT_EQ(rig.Ask("get Master_Volume"), volume) << "the copy plays as its original";
    rig.host.CloseEditor();
}

// A playlist filled from the browser's rows: its copies are its own, no
// bank of the browser lists them, in this editor and in a fresh one.
TEST(MorvEditorLibraryTest, APlaylistsCopiesAreListedAsNoBank)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    const juce::Image empty = rig.Settled();
    rig.frame = empty;
    rig.FillFirstPlaylist();

    EXPECT_EQ(rig.Ask("list").find("\"User\""), std::string::npos) << "the script lists a bank User";
    EXPECT_EQ(rig.Ask("load \"Bell Tines\""), "") << "the script finds the copy too";
    EXPECT_EQ(Brenvik::testing::RunSqliteShell(rig.home.Path() + "/share/Brenvik/preset/db.db3",
                                               "SELECT COUNT(*) FROM Preset_Id WHERE hide_in_browser = 0 AND "
                                               "file_path LIKE '%/Playlists/%';"),
              "0\n");
    const auto expectAsBefore = [&](const juce::Image& now, const char* when)
    {
        // A count's digit lies within a pixel or two of another's: no slack.
        for (const auto& [area, what, slack] :
             {std::tuple{kBrowserBanks, "BANKS", 2}, std::tuple{kListCount, "the count", 0}})
        {
            const juce::Rectangle<int> unlike =
                UnlikeArea(empty, now, area, slack).getUnion(UnlikeArea(now, empty, area, slack));
            EXPECT_TRUE(unlike.isEmpty()) << what << " " << when << " differs at " << unlike.toString();
            if (!unlike.isEmpty())
                WritePng(now, std::string("MorvEditorLibrary-playlist-") + when + ".png");
        }
    };
    expectAsBefore(rig.Settled(), "filled");
    // Closed with the panels shown, the editor opens on them again.
    rig.ToggleBrowser();
    rig.host.CloseEditor();
    rig.Open();
    expectAsBefore(rig.frame, "reopened");
    rig.host.CloseEditor();
}

// A preset untagged while the browser shows its tag's presets leaves the
// list at once.
TEST(MorvEditorLibraryTest, AnUntagUnderItsTagsFilterEmptiesTheListAtOnce)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    const std::string database = rig.home.Path() + "/share/Brenvik/preset/db.db3";
    const auto tagged = [&]
    { return Brenvik::testing::RunSqliteShell(database, "SELECT COUNT(*) FROM Preset_Tags_V2;"); };
    // The row's menu toggles the tag Red; its entry once the menu is there.
    const auto toggleRed = [&](int row)
    {
        const juce::Point<int> at = ListRow(row);
        ASSERT_TRUE(rig.OpenMenuAt(at, {300, 240})) << "no menu on the row";
        ASSERT_TRUE(ChooseMenuEntry(rig.host, rig.window, at + kRedTagEntry));
    };
    // Brass Section tagged, then the browser shows Red's presets: it alone.
    toggleRed(4);
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return tagged() == "1\n"; }, kEditorPaintLimit)) << tagged();
    juce::Image before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kRedTagFilter));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kBrowserList)) << "Red shows nothing";
    const juce::Rectangle<int> firstRow{270, 166, 600, 26};
    const juce::Rectangle<int> secondRow = firstRow.translated(0, 26);
    before = rig.Settled();
    ASSERT_GT(LitPixels(before, firstRow), 40) << "Red's preset is not listed";
    EXPECT_EQ(LitPixels(before, secondRow), 0);

    toggleRed(0);
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return tagged() == "0\n"; }, kEditorPaintLimit)) << tagged();
    // The list follows at once: no second choice of the filter.
    juce::Image now = before;
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            now = rig.Settled();
            return LitPixels(now, firstRow) == 0;
        },
        kEditorPaintLimit))
        << "the untagged preset stays listed";
    EXPECT_FALSE(UnlikeArea(before, now, kListCount).isEmpty()) << "the count stays";
    if (LitPixels(now, firstRow) != 0)
        WritePng(now, "MorvEditorLibrary-untagged.png");
    rig.host.CloseEditor();
}

// The file dialog, the hearts, the list's Ctrl+L and count, and the preset
// bar's view attributes, as a musician meets them: real X events into the
// editor the host opened (ctest runs the suite on a bare display and under
// window managers).

// The editor at 100 %: the file dialog's up button, its Cancel and its list
// of files, light where the editor is dark; a playlist row's Export; the
// settings menu's Import...; the bar's heart and name.
const juce::Point<int> kDialogUp{865, 276};
const juce::Point<int> kDialogCancel{757, 692};
const juce::Rectangle<int> kDialogFiles{320, 300, 560, 300};
const juce::Point<int> kExportPlaylistEntry{970, 826};
const juce::Point<int> kSettingsButton{754, 26};
const juce::Point<int> kImportEntry{783, 106};
const juce::Rectangle<int> kBarHeart{716, 16, 22, 20};
const juce::Point<int> kBarNameButton{546, 26};

// Whether a frame shows the file dialog: its list of files covers the area.
bool DialogShows(const juce::Image& frame)
{
    int light = 0;
    for (int y = kDialogFiles.getY(); y < kDialogFiles.getBottom(); y += 4)
        for (int x = kDialogFiles.getX(); x < kDialogFiles.getRight(); x += 4)
            light += frame.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    return light * 16 > kDialogFiles.getWidth() * kDialogFiles.getHeight() * 8 / 10;
}

bool WaitForDialog(Brenvik::vst3host::Vst3Host& host, bool shown, const std::string& name)
{
    juce::Image frame;
    const bool came = Brenvik::testing::WaitFor(
        [&]
        {
            frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            return DialogShows(frame) == shown;
        },
        kEditorPaintLimit);
    if (!came)
        WritePng(frame, "MorvEditorDialogs-" + name + ".png");
    return came;
}

// Whether the bar's heart shows the accent of a liked preset.
bool BarHeartLit(const juce::Image& frame)
{
    return !BoundsWhere(kBarHeart,
                        [&](int x, int y)
                        {
                            const juce::Colour pixel = frame.getPixelAt(x, y);
                            return pixel.getRed() > 200 && pixel.getGreen() > 100 && pixel.getGreen() < 190 &&
                                   pixel.getBlue() < 100;
                        })
                .isEmpty();
}

// The files under folder, by their paths in it, leaving out what the
// plug-in keeps there of its own (its data, settings and socket).
std::set<std::string> FilesUnder(const std::filesystem::path& folder)
{
    std::set<std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
    {
        // Lexically: a file the plug-in is writing may be renamed away meanwhile.
        const std::string relative = it->path().lexically_relative(folder).string();
        if (relative.rfind("share", 0) == 0 || relative.rfind("config", 0) == 0 ||
            relative.rfind("Brenvik-", 0) == 0 || relative.rfind("machine", 0) == 0)
            continue;
        if (it->is_regular_file(error))
            files.insert(relative);
    }
    return files;
}

// A right click at a point of host's editor, then the entry of the menu it
// opens; false when no menu came or the entry did not light.
bool ChooseFromMenuAt(Brenvik::vst3host::Vst3Host& host, const std::string& window, juce::Point<int> at,
                      juce::Rectangle<int> menuArea, juce::Point<int> entry, const char* button = "3")
{
    return !OpenMenu(host, menuArea,
                     [&]
                     {
                         return Xdotool({"mousemove", "--window", window, std::to_string(at.x),
                                         std::to_string(at.y), "click", button});
                     })
                .isEmpty() &&
           ChooseMenuEntry(host, window, entry);
}

// The settings menu's Delete Preset for the playing copy of a playlist asks
// to take it out of the playlist, and OK does.
TEST(MorvEditorLibraryTest, TheBarsDeleteOfAPlaylistsCopyTakesItOutOfThePlaylist)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    rig.frame = rig.Settled();
    rig.FillFirstPlaylist();
    juce::Image before = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kFirstPlaylist));
    ASSERT_TRUE(WaitForChangeIn(rig.host, before, kBrowserList)) << "the playlist does not open";
    // A program change plays the song's first copy, as a keyboard picks it.
    rig.host.SetParameter("VST_ProgramChange_0", 0.0f);
    ASSERT_TRUE(rig.WaitForPlaying("Acid Line"));
    before = rig.Settled();
    const juce::Rectangle<int> menu =
        OpenMenu(rig.host, {730, 36, 200, 300}, [&] { return Click(rig.window, kSettingsButton); });
    ASSERT_FALSE(menu.isEmpty()) << "no settings menu";
    ASSERT_TRUE(ChooseMenuEntry(rig.host, rig.window, kDeletePresetEntry)) << "no Delete Preset";
    juce::Image frame = before;
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kConfirmationBody)) << "no question";
    ASSERT_TRUE(Click(rig.window, kConfirmationOk));
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return rig.FirstPlaylist() == "Playlist 1;Song 1;Bell Tines;"; }, kEditorPaintLimit))
        << rig.FirstPlaylist();
    rig.host.CloseEditor();
}

// Solo Bank's export from its row's menu in BANKS, and the dialog it opens.
void OpenBankExport(ViewsRig& rig)
{
    rig.Settled();
    ASSERT_TRUE(ChooseFromMenuAt(rig.host, rig.window, kUserBankRow,
                                 {kUserBankRow.x, kUserBankRow.y, 240, 90}, kUserBankRow + kExportBankEntry))
        << "Solo Bank has no export";
    ASSERT_TRUE(WaitForDialog(rig.host, /*shown=*/true, "bank-export")) << "no dialog in the editor";
}

// The file dialog as a person answers it: after a typed folder and a click
// on the up button, typing goes to the file name and Return writes that
// name in the folder shown, and nothing elsewhere; Escape with the name
// field focused closes the dialog and writes nothing.
TEST(MorvEditorDialogsTest, TheFileDialogWritesOnlyWhatItShowsAndEscapeWritesNothing)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    const juce::Image before = rig.Settled();
    ASSERT_EQ(rig.Ask("saveas \"Solo Bank\" \"Solo One\""), "saved");
    juce::Image frame = before;
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kBrowserBanks)) << "BANKS shows no new bank";
    const std::filesystem::path home(rig.home.Path());
    std::filesystem::create_directories(home / "Gigs" / "Deep");

    const struct
    {
        const char* name;
        std::function<void()> answer;
        std::set<std::string> files;
    } cases[] = {
        {"a typed folder, the up button, a typed name and Return",
         [&]
         {
             // Each step waits for the list to show its folder, as a person
             // looks before the next click.
             juce::Image shown = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
             ASSERT_TRUE(Xdotool({"type", "--delay", "20", (home / "Gigs" / "Deep").string()}));
             ASSERT_TRUE(Xdotool({"key", "Return"}));
             ASSERT_TRUE(WaitForChangeIn(rig.host, shown, kDialogFiles))
                 << "the typed folder was not entered";
             ASSERT_TRUE(Click(rig.window, kDialogUp));
             ASSERT_TRUE(WaitForChangeIn(rig.host, shown, kDialogFiles)) << "the up button did not go up";
             ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Typed Up"}));
             ASSERT_TRUE(Xdotool({"key", "Return"}));
         },
         {"Gigs/Typed Up"}},
        // The dialog opens where the last export went, its name selected.
        {"Escape in the name field",
         [&] {
             ASSERT_TRUE(Xdotool({"key", "Escape"}));
         },
         {"Gigs/Typed Up"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenBankExport(rig);
        c.answer();
        const bool closed = WaitForDialog(rig.host, /*shown=*/false, "closed");
        EXPECT_TRUE(closed) << "the dialog stays open";
        if (!closed)
        {
            ASSERT_TRUE(Click(rig.window, kDialogCancel));
            ASSERT_TRUE(WaitForDialog(rig.host, /*shown=*/false, "cancelled"));
        }
        // An export writes its archive on a task's thread: its file comes
        // once it ended.
        const std::set<std::string>& files = c.files;
        EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return FilesUnder(home) == files; }, kEditorPaintLimit))
            << ::testing::PrintToString(FilesUnder(home));
    }
    rig.host.CloseEditor();
}

// The file dialog at 100 %: its list's second row, its New Folder and the
// name box of the folder it asks for.
const juce::Point<int> kDialogSecondRow{380, 326};
const juce::Point<int> kDialogNewFolder{366, 692};
const juce::Rectangle<int> kNewFolderQuestion{400, 390, 400, 150};
const juce::Rectangle<int> kNewFolderName{420, 438, 360, 18};

// The file dialog's other roads, as a person takes them: a click on a file
// in the list, then a typed name and Return, writes the typed name and
// overwrites nothing; a folder made with New Folder holds the file named
// next; a folder typed as "~/..." is entered with the proposed name, which
// Return then writes there.
void ExpectTheFileDialogWritesWhatItShows(Painting painting)
{
    const PaintingChoice choice(painting);
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    juce::Image frame = rig.Settled();
    ASSERT_EQ(rig.Ask("saveas \"Solo Bank\" \"Solo One\""), "saved");
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kBrowserBanks)) << "BANKS shows no new bank";
    const std::filesystem::path home(rig.home.Path());
    std::filesystem::create_directories(home / "Gigs" / "Deep");
    const std::filesystem::path kept = home / "Gigs" / "existing.zip";
    std::ofstream(kept) << "kept";
    // Each step waits for the list to show what it did, as a person looks.
    const auto typeAndReturn = [&](const std::string& text)
    {
        ASSERT_TRUE(Xdotool({"type", "--delay", "30", text}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
    };
    const auto enterGigs = [&]
    {
        juce::Image shown = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
        typeAndReturn((home / "Gigs").string());
        ASSERT_TRUE(WaitForChangeIn(rig.host, shown, kDialogFiles)) << "Gigs was not entered";
    };
    const struct
    {
        const char* name;
        std::function<void()> answer;
        // Whether Gigs holds what the dialog wrote so far, besides
        // existing.zip.
        std::function<bool(const std::set<std::string>&)> holds;
    } cases[] = {
        {"a click on a file, a typed name and Return",
         [&]
         {
             enterGigs();
             juce::Image shown = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
             ASSERT_TRUE(Click(rig.window, kDialogSecondRow));
             ASSERT_TRUE(WaitForChangeIn(rig.host, shown, kDialogFiles)) << "the click lit no row";
             typeAndReturn("Clicked Over");
         },
         [](const std::set<std::string>& files) { return files == std::set<std::string>{"Clicked Over"}; }},
        {"New Folder nf, then a typed name",
         [&]
         {
             juce::Image shown = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
             ASSERT_TRUE(Click(rig.window, kDialogNewFolder));
             ASSERT_TRUE(WaitForChangeIn(rig.host, shown, kNewFolderQuestion)) << "New Folder asks nothing";
             ASSERT_TRUE(Xdotool({"type", "--delay", "30", "nf"}));
             EXPECT_TRUE(WaitForChangeIn(rig.host, shown, kNewFolderName))
                 << "the folder's name is not shown";
             WritePng(shown, "MorvEditorDialogs-new-folder-" + NameOf(painting) + ".png");
             ASSERT_TRUE(Xdotool({"key", "Return"}));
             ASSERT_TRUE(WaitForChangeIn(rig.host, shown, kDialogFiles)) << "the new folder was not entered";
             typeAndReturn("In nf");
         },
         [](const std::set<std::string>& files) {
             return files == std::set<std::string>{"Clicked Over", "nf/In nf"};
         }},
        {"a typed ~/ folder, then Return with the proposed name",
         [&]
         {
             juce::Image shown = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
             typeAndReturn("~/Gigs/Deep");
             ASSERT_TRUE(WaitForChangeIn(rig.host, shown, kDialogFiles)) << "Deep was not entered";
             // The name field's caret blinks: no frame settles.
             WritePng(rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false),
                      "MorvEditorDialogs-typed-folder-" + NameOf(painting) + ".png");
             ASSERT_TRUE(Xdotool({"key", "Return"}));
         },
         [](const std::set<std::string>& files)
         {
             return files.size() == 3 && files.count("nf/In nf") == 1 &&
                    std::any_of(files.begin(), files.end(),
                                [](const std::string& file)
                                { return file.rfind("Deep/Morv V_Bank_Solo Bank_", 0) == 0; });
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenBankExport(rig);
        c.answer();
        const bool closed = WaitForDialog(rig.host, /*shown=*/false, "closed");
        EXPECT_TRUE(closed) << "the dialog stays open";
        if (!closed)
        {
            ASSERT_TRUE(Click(rig.window, kDialogCancel));
            ASSERT_TRUE(WaitForDialog(rig.host, /*shown=*/false, "cancelled"));
        }
        std::set<std::string> files;
        EXPECT_TRUE(Brenvik::testing::WaitFor(
            [&]
            {
                files = FilesUnder(home / "Gigs");
                files.erase("existing.zip");
                return c.holds(files);
            },
            kEditorPaintLimit))
            << ::testing::PrintToString(files);
        EXPECT_EQ(Brenvik::testing::ReadWhole(kept.string()), "kept") << "the clicked file was overwritten";
    }
    rig.host.CloseEditor();
}

TEST(MorvEditorDialogsTest, TheFileDialogWritesWhatItShowsInSoftwarePainting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ExpectTheFileDialogWritesWhatItShows(Painting::kSoftware);
}

// The painting musicians get, in scripts/test's OpenGL pass.
TEST(MorvEditorDialogsOpenGLRenderTest, TheFileDialogWritesWhatItShowsInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ExpectTheFileDialogWritesWhatItShows(Painting::kOpenGL);
}

// A name popup's text and its start, where the proposed name shows; the
// playlist row's menu entry Rename; the information panel's COMMENT; the
// start of the save dialog's NAME text, and its BANK field, which a
// message over the dialog covers.
const juce::Rectangle<int> kNamePopupField{446, 458, 120, 16};
const juce::Rectangle<int> kNamePopupStart{453, 462, 12, 7};
const juce::Point<int> kRenamePlaylistEntry{970, 772};
const juce::Point<int> kInfoComment{1053, 356};
const juce::Rectangle<int> kSaveNameStart{512, 368, 12, 8};
const juce::Rectangle<int> kSaveBankField{590, 470, 100, 10};

// Whether a field's text in area shows selected with the keys: a focused
// field's selection lights the line behind its text, where the field's
// dark ground shows otherwise (and dimmed while another has the keys).
bool SelectedWithTheKeys(const juce::Image& frame, juce::Rectangle<int> area)
{
    constexpr juce::uint32 kFieldGround = 0xFF15171Bu;
    return ColourShare(frame, area, juce::Colour(kFieldGround)) < 0.1 &&
           ColourShare(frame, area, juce::Colours::white) > 0.15;
}

// Whether a message shows over the save dialog.
bool MessageOverSaveShows(const juce::Image& frame)
{
    return ColourShare(frame, kSaveBankField, juce::Colour(kPopupBody)) >= 0.8;
}

// Whether a playlist of that name has its folder and file.
bool PlaylistNamed(ViewsRig& rig, const std::string& name)
{
    return std::filesystem::exists(rig.home.Path() + "/share/Brenvik/preset/Morv V/Playlists/" + name + "/" +
                                   name + ".json");
}

// A name popup opened by open, once its field is being edited, then typed
// into and answered with Return.
void AnswerNamePopup(ViewsRig& rig, const std::function<bool()>& open, const std::string& typed)
{
    juce::Image frame = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
    ASSERT_TRUE(open());
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kPlaylistName)) << "no name popup";
    // Half a second after it opens its field edits: the proposed name
    // shows selected, or at least the caret comes.
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kNamePopupField)) << "the field does not edit";
    WritePng(frame, "MorvEditorDialogs-name-popup.png");
    EXPECT_TRUE(SelectedWithTheKeys(frame, kNamePopupStart)) << "the proposed name is not selected";
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", typed}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
}

// The keys and fields as a musician uses them all afternoon: Return in the
// list after Down plays the row Down lit; after "Missing information" over
// the save dialog, typing goes to NAME again; the playlists' name popups
// propose a name that typing replaces; an edit of a preset's comment leaves
// its name as a script gave it, letters the name box does not take
// included, and SAVE proposes that name to save the sound where it is.
TEST(MorvEditorDialogsTest, KeysAndFieldsDoWhatTheMusicianMeant)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    rig.Settled();

    // Init, then in name order: Accent Steps, Acid Line, Bell Tines, Brass
    // Section, Classic Lead, Dark Drift.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", rig.window}));
    rig.host.SettleRunLoop();
    ASSERT_TRUE(Click(rig.window, ListRow(5)));
    ASSERT_TRUE(rig.WaitForPlaying("Classic Lead"));
    ASSERT_TRUE(Xdotool({"key", "Down"}));
    ASSERT_TRUE(rig.WaitForPlaying("Dark Drift"));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(rig.WaitForPlaying("Dark Drift"));
    EXPECT_EQ(rig.Playing(), "Dark Drift") << "Return played another row";

    // SAVE, NAME emptied, Return: the message over the dialog; Escape
    // closes it, and what is typed next is the name saved.
    juce::Image frame = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kSaveButton));
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kSaveBody)) << "no save dialog";
    // Half a second after it opens, NAME has the keys, its name selected.
    const bool editing = Brenvik::testing::WaitFor(
        [&]
        {
            return SelectedWithTheKeys(
                frame = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false), kSaveNameStart);
        },
        kEditorPaintLimit);
    WritePng(frame, "MorvEditorDialogs-save-name.png");
    ASSERT_TRUE(editing) << "NAME does not edit";
    ASSERT_TRUE(Xdotool({"key", "--delay", "100", "ctrl+a", "BackSpace", "Return"}));
    const bool message = Brenvik::testing::WaitFor(
        [&] {
            return MessageOverSaveShows(
                frame = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false));
        },
        kEditorPaintLimit);
    WritePng(frame, "MorvEditorDialogs-missing-information.png");
    ASSERT_TRUE(message) << "no message";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&]
        { return !MessageOverSaveShows(rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false)); },
        kEditorPaintLimit))
        << "Escape leaves the message";
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "After Message"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return rig.Ask("list_presets user").find("\"After Message\" \"User\"") != std::string::npos; },
        kEditorPaintLimit))
        << "typing after the message did not reach NAME: " << rig.Ask("list_presets user");

    rig.Settled();
    AnswerNamePopup(
        rig, [&] { return Click(rig.window, kNewPlaylist); }, "Gig");
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return PlaylistNamed(rig, "Gig"); }, kEditorPaintLimit))
        << "New Playlist kept its proposed name";
    rig.Settled();
    AnswerNamePopup(
        rig,
        [&]
        {
            return ChooseFromMenuAt(rig.host, rig.window, kFirstPlaylist, {880, 700, 320, 200},
                                    kRenamePlaylistEntry);
        },
        "Tour");
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return PlaylistNamed(rig, "Tour"); }, kEditorPaintLimit))
        << "Rename Playlist kept its proposed name";

    const std::string name = "\xc3\x87"
                             "af\xc3\xa9 \xc3\x9cn\xc3\xaf";
    ASSERT_EQ(rig.Ask("saveas \"Mine\" \"" + name + "\""), "saved");
    ASSERT_EQ(rig.Ask("load \"" + name + "\" Mine"), "");
    ASSERT_TRUE(rig.WaitForPlaying(name));
    const std::string database = rig.home.Path() + "/share/Brenvik/preset/db.db3";
    const auto comment = [&]
    {
        return Brenvik::testing::RunSqliteShell(
            database, "SELECT comment FROM Preset_Id WHERE file_path LIKE '%User/Mine/%';");
    };
    rig.Settled();
    ASSERT_TRUE(Click(rig.window, kInfoComment));
    ASSERT_TRUE(Xdotool({"key", "--delay", "60", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Warm and round"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return comment() == "Warm and round\n"; }, kEditorPaintLimit))
        << comment();
    EXPECT_EQ(rig.Ask("get_preset"), name + "\nMine");
    const std::string listed = rig.Ask("list_presets user");
    EXPECT_NE(listed.find("\"" + name + "\" \"Mine\" \"Morv V\""), std::string::npos) << listed;
    EXPECT_TRUE(std::filesystem::exists(rig.home.Path() + "/share/Brenvik/preset/Morv V/User/Mine/" + name));
    // SAVE proposes the sound's own name and bank: Return, then Ok to the
    // overwrite question, saves it where it is.
    frame = rig.Settled();
    ASSERT_TRUE(Click(rig.window, kSaveButton));
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            return SelectedWithTheKeys(
                frame = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false), kSaveNameStart);
        },
        kEditorPaintLimit))
        << "NAME does not edit";
    WritePng(frame, "MorvEditorDialogs-save-proposal.png");
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&]
        { return MessageOverSaveShows(rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false)); },
        kEditorPaintLimit))
        << "no overwrite question";
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&]
        { return !MessageOverSaveShows(rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false)); },
        kEditorPaintLimit));
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            return rig.Ask("list_presets user") ==
                   "\"After Message\" \"User\" \"Morv V\"\n\"" + name + "\" \"Mine\" \"Morv V\"";
        },
        kEditorPaintLimit))
        << rig.Ask("list_presets user");

    rig.host.CloseEditor();
}

// What the database holds of a preset of that name: its author, its artist
// and its comment, between bars.
std::string AuthorArtistAndComment(ViewsRig& rig, const std::string& name)
{
    return Brenvik::testing::RunSqliteShell(
        rig.home.Path() + "/share/Brenvik/preset/db.db3",
        "SELECT sd.name, COALESCE(a.name, ''), pi.comment FROM Preset_Id pi JOIN Sound_Designers sd ON "
        "sd.key_id = pi.sound_designer LEFT JOIN Artists a ON a.key_id = pi.artist WHERE pi.name = '" +
            name + "';");
}

// SAVE, then the keys of the save dialog as a musician presses them: Tab
// goes from NAME to AUTHOR to ARTIST, each field taking what is typed; a
// second SAVE goes round backwards from NAME to COMMENT and forwards from
// COMMENT to NAME.
void ExpectTabMovesThroughTheSaveDialog(Painting painting)
{
    const PaintingChoice choice(painting);
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    const auto openSave = [&]
    {
        juce::Image frame = rig.Settled();
        ASSERT_TRUE(Click(rig.window, kSaveButton));
        ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kSaveBody)) << "no save dialog";
        ASSERT_TRUE(Brenvik::testing::WaitFor(
            [&]
            {
                return SelectedWithTheKeys(
                    frame = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false),
                    kSaveNameStart);
            },
            kEditorPaintLimit))
            << "NAME does not edit";
    };
    const auto keys = [](const std::vector<std::string>& pressed)
    {
        std::vector<std::string> args{"key", "--delay", "80"};
        args.insert(args.end(), pressed.begin(), pressed.end());
        return Xdotool(args);
    };
    const auto type = [](const std::string& text) { return Xdotool({"type", "--delay", "80", text}); };

    ASSERT_NO_FATAL_FAILURE(openSave());
    ASSERT_TRUE(keys({"ctrl+a"}) && type("Tab Test") && keys({"Tab", "ctrl+a"}) && type("Me Myself") &&
                keys({"Tab"}) && type("Art Ist") && keys({"Return"}));
    std::string saved;
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            saved = AuthorArtistAndComment(rig, "Tab Test");
            return saved.rfind("Me Myself|Art Ist|", 0) == 0;
        },
        kEditorPaintLimit))
        << saved << rig.Ask("list_presets user");

    ASSERT_NO_FATAL_FAILURE(openSave());
    ASSERT_TRUE(keys({"shift+Tab", "ctrl+a"}) && type("Round") && keys({"Tab", "ctrl+a"}) &&
                type("Round Trip") && keys({"Return"}));
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return (saved = AuthorArtistAndComment(rig, "Round Trip")) == "Me Myself|Art Ist|Round\n"; },
        kEditorPaintLimit))
        << saved << rig.Ask("list_presets user");
    rig.host.CloseEditor();
}

TEST(MorvEditorDialogsTest, TabMovesThroughTheSaveDialogsFieldsInSoftwarePainting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ExpectTabMovesThroughTheSaveDialog(Painting::kSoftware);
}

// The painting musicians get, in scripts/test's OpenGL pass.
TEST(MorvEditorDialogsOpenGLRenderTest, TabMovesThroughTheSaveDialogsFieldsInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ExpectTabMovesThroughTheSaveDialog(Painting::kOpenGL);
}

// The editor at 100 %: the bottom bar's MIDI menu, which grows upwards with
// the configurations it lists, and its entries Import Config and Export
// Current Config from the menu's top left corner.
const juce::Point<int> kMidiMenuButton{1087, 923};
const juce::Rectangle<int> kMidiMenu{960, 400, 240, 520};
const juce::Point<int> kMidiImportEntry{53, 148};
const juce::Point<int> kMidiExportEntry{69, 166};

// The MIDI configuration's file dialogs open inside the editor with the
// keys in their file field: a path typed at once and Return exports the
// configuration under the typed name, that file typed into Import becomes
// the current configuration, which the next export proposes by its name.
TEST(MorvEditorDialogsTest, TheMidiConfigurationsDialogsTakeATypedPathAtOnce)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    const std::filesystem::path home(rig.home.Path());
    const auto answer = [&](juce::Point<int> entry, const std::string& typed, const std::string& name)
    {
        rig.Settled();
        const juce::Rectangle<int> menu =
            OpenMenu(rig.host, kMidiMenu, [&] { return Click(rig.window, kMidiMenuButton); });
        ASSERT_FALSE(menu.isEmpty()) << "no menu for " << name;
        ASSERT_TRUE(ChooseMenuEntry(rig.host, rig.window, menu.getPosition() + entry))
            << "no entry for " << name;
        ASSERT_TRUE(WaitForDialog(rig.host, /*shown=*/true, name)) << "no dialog in the editor";
        if (!typed.empty())
            ASSERT_TRUE(Xdotool({"type", "--delay", "30", typed}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        ASSERT_TRUE(WaitForDialog(rig.host, /*shown=*/false, name + "-closed")) << "the dialog stays open";
    };
    const auto written = [&](const std::filesystem::path& file)
    { return Brenvik::testing::WaitFor([&] { return std::filesystem::exists(file); }, kEditorPaintLimit); };
    std::filesystem::create_directories(home / "Out");
    std::filesystem::create_directories(home / "In");
    const std::filesystem::path exported = home / "Out" / "First.midiconfig";
    ASSERT_NO_FATAL_FAILURE(answer(kMidiExportEntry, (home / "Out" / "First").string(), "midi-export"));
    ASSERT_TRUE(written(exported)) << ::testing::PrintToString(FilesUnder(home));
    std::filesystem::rename(exported, home / "In" / "First.midiconfig");
    ASSERT_NO_FATAL_FAILURE(
        answer(kMidiImportEntry, (home / "In" / "First.midiconfig").string(), "midi-import"));
    ASSERT_NO_FATAL_FAILURE(answer(kMidiExportEntry, "", "midi-export-proposed"));
    EXPECT_TRUE(written(exported)) << "the import did not make First current: "
                                   << ::testing::PrintToString(FilesUnder(home));
    rig.host.CloseEditor();
}

// The editor at 100 %: the body of the message popup, where the refused
// rate's notice shows, and its Ok.
const juce::Rectangle<int> kNoticeBody{420, 480, 140, 16};
const juce::Point<int> kNoticeOk{723, 506};

// A host that sets up at a rate the plug-in refuses, as a DAW at 22.05 kHz
// does: the set-up answers false and the host goes on.
void SetUpAtARefusedRate(Brenvik::vst3host::Vst3Host& host)
{
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = 22050.0;
    settings.seconds = 0.05;
    EXPECT_THROW(host.Render(juce::MidiMessageSequence(), settings), std::exception);
}

// The refused rate's notice closes by its Ok, by Return and by Escape, each
// in turn, also after a click on the editor behind it, and the editor then
// answers: a drag moves Cutoff.
TEST(MorvEditorDialogsTest, TheRefusedRatesNoticeClosesByOkReturnAndEscape)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    TestHome home;
    Brenvik::testing::ScopedEnvironment tmpdir{"TMPDIR", home.Path().c_str()};
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    SetUpAtARefusedRate(host);
    host.OpenEditor();
    host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    const auto noticeShows = [&](bool shown)
    {
        juce::Image frame;
        const bool came = Brenvik::testing::WaitFor(
            [&]
            {
                frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
                return (ColourShare(frame, kNoticeBody, juce::Colour(kPopupBody)) >= 0.8) == shown;
            },
            kEditorPaintLimit);
        if (!came)
            WritePng(frame,
                     std::string("MorvEditorDialogs-notice-") + (shown ? "missing" : "stays") + ".png");
        return came;
    };
    const struct
    {
        const char* name;
        std::function<bool()> close;
    } ways[] = {
        {"Ok", [&] { return Click(window, kNoticeOk); }},
        {"Return",
         [] {
             return Xdotool({"key", "Return"});
         }},
        {"Escape",
         [] {
             return Xdotool({"key", "Escape"});
         }},
        // A click on the dimmed editor behind leaves the keys with the notice.
        {"Return after a click behind",
         [&] {
             return Click(window, kCutoffKnob) && Xdotool({"key", "Return"});
         }},
        {"Escape after a click behind",
         [&] {
             return Click(window, kCutoffKnob) && Xdotool({"key", "Escape"});
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(noticeShows(true)) << "no notice";
        WritePng(host.WaitForEditorFrame(kEditorPaintLimit), "MorvEditorDialogs-notice.png");
        ASSERT_TRUE(way.close());
        EXPECT_TRUE(noticeShows(false)) << "the notice stays";
        const float cutoff = host.GetParameter("Filter Cutoff");
        ASSERT_TRUE(DragInWindow(window, kCutoffKnob, kCutoffKnob + juce::Point<int>(0, 40)));
        EXPECT_NE(WaitForChange(host, "Filter Cutoff", cutoff), cutoff) << "the knob does not move";
        // A supported rate, then the refused one again: the notice comes back.
        Brenvik::vst3host::RenderSettings supported;
        supported.seconds = 0.05;
        host.Render(juce::MidiMessageSequence(), supported);
        SetUpAtARefusedRate(host);
    }
    host.CloseEditor();
}

// The dialog results suite checks what an export, an import or a menu does,
// on a bare display alone: how keys reach a dialog under each window manager
// is the dialog suite's.

// A playlist exported from the editor's playlist menu carries its
// extension, and another instance's editor imports it back through Import.
TEST(MorvEditorDialogResultsTest, APlaylistExportedFromTheEditorImportsInAnotherInstance)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    rig.frame = rig.Settled();
    rig.FillFirstPlaylist();
    ASSERT_TRUE(
        ChooseFromMenuAt(rig.host, rig.window, kFirstPlaylist, {880, 700, 320, 200}, kExportPlaylistEntry))
        << "the playlist has no export";
    ASSERT_TRUE(WaitForDialog(rig.host, /*shown=*/true, "playlist-export")) << "no dialog in the editor";
    const std::string typed = rig.home.Path() + "/Gig one";
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", typed}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return std::filesystem::exists(typed + ".bplst"); },
                                          kEditorPaintLimit))
        << ::testing::PrintToString(FilesUnder(rig.home.Path()));
    rig.host.CloseEditor();

    const std::string database = rig.home.Path() + "/share/Brenvik/preset/db.db3";
    const auto playlists = [&]
    { return Brenvik::testing::RunSqliteShell(database, "SELECT COUNT(*) FROM Playlists_V2;"); };
    ASSERT_EQ(playlists(), "1\n");
    Brenvik::vst3host::Vst3Host other(kEditorBundle);
    other.OpenEditor();
    other.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(other.EditorWindow());
    ASSERT_TRUE(ChooseFromMenuAt(other, window, kSettingsButton, {730, 36, 200, 200}, kImportEntry, "1"))
        << "the settings menu has no Import...";
    ASSERT_TRUE(WaitForDialog(other, /*shown=*/true, "import")) << "no dialog in the other editor";
    const std::string file = std::filesystem::exists(typed + ".bplst") ? typed + ".bplst" : typed;
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", file}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return playlists() == "2\n"; }, kEditorPaintLimit))
        << "the other instance imported no playlist";
    other.CloseEditor();
}

// The list's heart on the playing preset's row lights the bar's heart, whose
// next click unlikes; Ctrl+L on a selected row likes it; a script's save
// with the browser open shows in the list's count.
TEST(MorvEditorDialogsTest, HeartsCtrlLAndTheCountFollowWhatWasDone)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    ViewsRig rig;
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    // Init, then in name order: Accent Steps, Acid Line, Bell Tines, Brass
    // Section.
    ASSERT_EQ(rig.Ask("load \"Bell Tines\""), "");
    ASSERT_TRUE(rig.WaitForPlaying("Bell Tines"));
    ASSERT_FALSE(BarHeartLit(rig.Settled()));
    const juce::Rectangle<int> heart = HeartCell(3);
    ASSERT_TRUE(Click(rig.window, heart.getCentre()));
    ASSERT_TRUE(rig.WaitForLiked("Bell Tines\n")) << rig.Liked();
    juce::Image frame;
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            frame = rig.Settled();
            return BarHeartLit(frame);
        },
        kEditorPaintLimit))
        << "the bar's heart stays unlit";
    if (!BarHeartLit(frame))
        WritePng(frame, "MorvEditorDialogs-bar-heart.png");
    ASSERT_TRUE(Click(rig.window, kHeart));
    EXPECT_TRUE(rig.WaitForLiked("")) << "the bar's click did not unlike: " << rig.Liked();
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return !BarHeartLit(rig.Settled()); }, kEditorPaintLimit));

    // A click selects (and plays) Brass Section's row; Ctrl+L likes it.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", rig.window}));
    rig.host.SettleRunLoop();
    ASSERT_TRUE(Click(rig.window, ListRow(4)));
    ASSERT_TRUE(rig.WaitForPlaying("Brass Section"));
    ASSERT_TRUE(Xdotool({"key", "ctrl+l"}));
    EXPECT_TRUE(rig.WaitForLiked("Brass Section\n")) << "Ctrl+L liked nothing: " << rig.Liked();

    frame = rig.Settled();
    ASSERT_EQ(rig.Ask("saveas \"Count Bank\" \"Counted\""), "saved");
    EXPECT_TRUE(WaitForChangeIn(rig.host, frame, kListCount)) << "the count stays";
    rig.host.CloseEditor();
}

// The bundle's view with attributes added to its preset bar's element;
// false when the view has no bar.
bool SetPresetBarAttributes(const BundleCopy& bundle, const std::string& attributes)
{
    const std::string header = "gui_xml/gui-header.xml";
    std::string view = Brenvik::testing::ReadWhole(bundle.Path() + "/Contents/Resources/" + header);
    const std::string anchor = "browser-button=\"Browse Button\"";
    const size_t at = view.find(anchor);
    if (at == std::string::npos)
        return false;
    view.insert(at + anchor.size(), " " + attributes);
    bundle.WriteResource(header, view);
    return true;
}

// The view's attributes of the preset bar shape the menu its name opens: the
// same keys through it (the first bank, then its first section after All
// Presets and Filter, then that section's first preset) choose by types
// where the view sets nothing, and by Keys' subtypes where the view asks
// for them; the choice shows in the browser and plays.
TEST(MorvEditorDialogResultsTest, AViewsPresetBarAttributesChangeWhatItsMenuOffers)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const struct
    {
        const char* attributes;
        const char* chosen;
    } cases[] = {{"", "Acid Line"}, {R"(popup-show-subtype-for-types="Keys")", "Pulse Cascade"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        BundleCopy bundle(kEditorBundle);
        ASSERT_TRUE(SetPresetBarAttributes(bundle, c.attributes));
        ViewsRig rig(bundle.Path());
        ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
        rig.Settled();
        ASSERT_FALSE(
            OpenMenu(rig.host, {430, 36, 600, 400}, [&] { return Click(rig.window, kBarNameButton); })
                .isEmpty())
            << "the bar's name opens no menu";
        ASSERT_TRUE(Xdotool({"key", "--delay", "150", "Down", "Right", "Down", "Down", "Right", "Return"}));
        EXPECT_TRUE(rig.WaitForPlaying(c.chosen)) << rig.Playing();
        rig.host.CloseEditor();
    }
}

// A view's "extension" names a bank's export: a name typed without it gets
// it, as the export's pattern says.
TEST(MorvEditorDialogResultsTest, AViewsPresetExtensionNamesABanksExport)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    BundleCopy bundle(kEditorBundle);
    ASSERT_TRUE(SetPresetBarAttributes(bundle, R"(extension="mvbank")"));
    ViewsRig rig(bundle.Path());
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    juce::Image frame = rig.Settled();
    ASSERT_EQ(rig.Ask("saveas \"Solo Bank\" \"Solo One\""), "saved");
    ASSERT_TRUE(WaitForChangeIn(rig.host, frame, kBrowserBanks)) << "BANKS shows no new bank";
    OpenBankExport(rig);
    const std::string typed = rig.home.Path() + "/Typed";
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", typed}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            std::error_code error;
            return std::filesystem::file_size(typed + ".mvbank", error) > 0 && !error;
        },
        kEditorPaintLimit))
        << ::testing::PrintToString(FilesUnder(rig.home.Path()));
    rig.host.CloseEditor();
}

// A bank's archive with one preset damaged on its way, imported from the
// settings menu: the other is imported and the error names the damaged one
// with why, under its message (the plug-in's log holds what it tells).
TEST(MorvEditorDialogResultsTest, AnImportOfAnArchiveWithADamagedPresetNamesIt)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const Brenvik::testing::TempFolder logs;
    BundleCopy bundle(kEditorBundle);
    bundle.WriteResource("log.conf", "OutputFile " + (logs / "morv.log") + "\n");
    ViewsRig rig(bundle.Path());
    ASSERT_EQ(rig.host.EditorBounds().getWidth(), 1200);
    for (const char* name : {"Kept One", "Broken One"})
        ASSERT_EQ(rig.Ask(std::string("saveas Gig \"") + name + "\""), "saved");
    const std::string archive = rig.home.Path() + "/Gig.bank";
    ASSERT_EQ(rig.Ask("export Gig \"" + archive + "\""), "Export ok !");
    // Bytes lost on the way: the damaged preset's signature no longer reads.
    std::string bytes = Brenvik::testing::ReadWhole(archive);
    const size_t member = bytes.find("Broken One");
    ASSERT_NE(member, std::string::npos);
    bytes.replace(member + 14, 16, std::string(16, '#'));
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
    // The settings menu of the bank's first sound.
    ASSERT_EQ(rig.Ask("load Init"), "");
    ASSERT_TRUE(rig.WaitForPlaying("Init"));
    rig.Settled();

    ASSERT_TRUE(
        ChooseFromMenuAt(rig.host, rig.window, kSettingsButton, {730, 36, 200, 200}, kImportEntry, "1"))
        << "the settings menu has no Import...";
    ASSERT_TRUE(WaitForDialog(rig.host, /*shown=*/true, "import")) << "no dialog in the editor";
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", archive}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    // The log's files, whatever their names.
    const auto logged = [&]
    {
        std::string text;
        for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(logs.Path()))
            text += Brenvik::testing::ReadWhole(file.path().string());
        return text;
    };
    const std::string told = "An error occured while importing " + archive + ". List of preset in error :";
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            const std::string text = logged();
            const size_t at = text.find(told);
            return at != std::string::npos &&
                   text.find("Broken One' could not be read: ", at) != std::string::npos;
        },
        kEditorPaintLimit))
        << "the import does not name the damaged preset";
    // The error's popup is told before it shows; with its details it reaches
    // further down than the progress popup or a short message.
    juce::Image shown;
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            shown = rig.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            return ColourShare(shown, {420, 541, 140, 4}, juce::Colour(kPopupBody)) > 0.8;
        },
        kEditorPaintLimit))
        << "no error popup with its details";
    WritePng(shown, "MorvEditorDialogs-left-out.png");
    EXPECT_NE(rig.Ask("list_presets user").find("Kept One"), std::string::npos);
    rig.host.CloseEditor();
}

} // namespace
