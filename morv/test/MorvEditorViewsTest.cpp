// The editor's views of the current sound, as a musician meets them in the
// test host: whatever changed the sound (the preset bar, TYPES, a script,
// the host's state, a program change, a keyboard's undo), the open browser, the heart and the
// panels show the sound that plays, as an editor opened on it shows it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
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
// MIDI learn: the bottom bar's switch, the assignments it opens with their
// Assign... and their list, and Assign...'s group of the keyboard's
// buttons with its undo.
const juce::Point<int> kMidiLearnSwitch{1139, 924};
const juce::Point<int> kAssignFromList{1066, 681};
const juce::Rectangle<int> kMidiAssignments{782, 731, 392, 160};
const juce::Point<int> kControllerButtons{990, 672};
const juce::Point<int> kUndoButton{812, 654};

// The list's row in name order, while nothing filters or scrolls it.
juce::Point<int> ListRow(int row)
{
    return {337, 179 + 26 * row};
}

// One instance with its editor, its control socket and its database, which
// every road of the table shares.
class ViewsRig
{
public:
    ViewsRig()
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

    // A row's context menu: Add To Playlist, then the first playlist in its
    // submenu, as a person's pointer goes.
    void AddToFirstPlaylist(int row)
    {
        const juce::Point<int> at = ListRow(row);
        ASSERT_FALSE(OpenMenu(host, {at.x, at.y, 300, 240},
                              [&]
                              {
                                  return Xdotool({"mousemove", "--window", window, std::to_string(at.x),
                                                  std::to_string(at.y), "click", "3"});
                              })
                         .isEmpty())
            << "no menu on the row";
        const juce::Point<int> entry = at + juce::Point<int>(53, 153);
        juce::Image unlit = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
        ASSERT_TRUE(Move(window, entry));
        ASSERT_TRUE(WaitForChangeIn(host, unlit, {entry.x - 20, entry.y - 3, 40, 6}));
        ASSERT_TRUE(ChooseMenuEntry(host, window, at + juce::Point<int>(173, 153)));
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
                WritePng(loaded, std::string("/tmp/MorvEditorViews-") + to + "-stale.png");
                WritePng(rig.frame, std::string("/tmp/MorvEditorViews-") + to + "-repainted.png");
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
        // A playlist of the list's second and third presets, opened; a
        // keyboard's program change 0 picks the first of its song, as the
        // host hands it over.
        {"a program change", "Hypersaw",
         [](ViewsRig& r)
         {
             juce::Image before = r.frame;
             ASSERT_TRUE(Click(r.window, kNewPlaylist));
             ASSERT_TRUE(WaitForChangeIn(r.host, before, kPlaylistName)) << "NEW asks no name";
             ASSERT_TRUE(Click(r.window, kPlaylistNameOk));
             ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return r.FirstPlaylist() == "Playlist 1;Song 1;"; },
                                                   kEditorPaintLimit))
                 << r.FirstPlaylist();
             r.AddToFirstPlaylist(1);
             r.AddToFirstPlaylist(2);
             ASSERT_TRUE(Brenvik::testing::WaitFor(
                 [&] { return r.FirstPlaylist() == "Playlist 1;Song 1;Acid Line;Bell Tines;"; },
                 kEditorPaintLimit))
                 << r.FirstPlaylist();
             before = r.Settled();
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
             juce::Image unlit = r.host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
             ASSERT_TRUE(Move(r.window, kControllerButtons));
             ASSERT_TRUE(WaitForChangeIn(r.host, unlit, {kUndoButton.x - 20, kUndoButton.y - 3, 40, 6}))
                 << "no submenu of the keyboard's buttons";
             ASSERT_TRUE(ChooseMenuEntry(r.host, r.window, kUndoButton));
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
        const std::string name = std::string("/tmp/MorvEditorViews-") + road.to;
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
    WritePng(all, "/tmp/MorvEditorViews-types-all-" + after + ".png");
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
        WritePng(banks, "/tmp/MorvEditorViews-banks.png");
        WritePng(rig.frame, "/tmp/MorvEditorViews-banks-fresh.png");
    }
    // A user bank's row has its menu (delete, rename, export the bank).
    EXPECT_FALSE(OpenMenu(rig.host, {kUserBankRow.x, kUserBankRow.y, 240, 90},
                          [&]
                          {
                              return Xdotool({"mousemove", "--window", rig.window,
                                              std::to_string(kUserBankRow.x), std::to_string(kUserBankRow.y),
                                              "click", "3"});
                          })
                     .isEmpty())
        << "Brass Bank has no menu";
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
        WritePng(cleared, "/tmp/MorvEditorViews-search-cleared.png");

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
    WritePng(types, "/tmp/MorvEditorViews-types-scrolled.png");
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

} // namespace
