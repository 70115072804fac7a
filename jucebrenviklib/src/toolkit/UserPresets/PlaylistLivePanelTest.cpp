/*
 * Drives the stage view from the outside: a layout is built from XML, rows are clicked and keys
 * and slots used, then the controller's current element, the rows and the emitted texts are
 * compared. The fixture's constructor fills the playlists, a test calls Build before it touches
 * Panel or Live, and Listen before it reads the emitted texts. Rows are compared as strings with a
 * star for the on state, so one comparison covers order, labels and state.
 */
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistLivePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/BrowserViewFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using LiveNames = std::vector<std::string>;

const std::string kLiveStyle = R"(item-height="40" item-text-x-pos="8" item-text-color-active="ffffffff"
    item-text-color-inactive="ffa0a0a0" item-bg-color-active="ff3060a0" item-hover-color="ff303840")";

// The stage view over the rig's real database: "Gig" with "Intro" (three
// presets), "Ballad" (one) and "Empty" (none), and "Spare" with one song.
class PlaylistLivePanelTest : public testing::BrowserViewFixture
{
protected:
    PlaylistLivePanelTest()
    {
        playlists = dynamic_cast<PlaylistController*>(rig.browser->GetPlaylistController());
        const std::string alpha = rig.root + "/Morv V/Factory/Bright/Alpha";
        const std::string gamma = rig.root + "/Morv V/User/Mine/Gamma";
        std::string error;
        for (const char* name : {"Gig", "Spare"})
        {
            std::string created = name;
            // EXPECT, not ASSERT, because googletest's ASSERT macros return from the function and
            // cannot be used in a constructor.
            EXPECT_TRUE(playlists->CreatePlaylist(created, error, false, {})) << error;
        }
        // Song headers and presets share one numbering, so the order here fixes the element
        // numbers below: Intro 0, its presets 1 to 3, Ballad 4, its preset 5, Empty 6.
        for (const char* song : {"Intro", "Ballad", "Empty"})
            EXPECT_TRUE(playlists->AddSong("Gig", song, error, false)) << error;
        // Alpha goes in twice on purpose: a repeated preset keeps its own row and element, so only
        // the element number tells the two apart.
        for (const std::string& preset : {alpha, gamma, alpha})
            playlists->AddPresetToSong(preset, "Gig", "Intro");
        playlists->AddPresetToSong(gamma, "Gig", "Ballad");
        EXPECT_TRUE(playlists->AddSong("Spare", "Solo", error, false)) << error;
        playlists->AddPresetToSong(gamma, "Spare", "Solo");
        // Makes the playlist current but loads no preset, so the tests start at element -1.
        playlists->SetPlaylist("Gig");
    }

    // Returns the build's error text, empty on success. The parameter swaps the element kind of
    // the content component while its title stays the same, so a test can put a wrong kind where
    // the panel looks for its companion.
    std::string Build(const std::string& live = "liveplaylistcomponent")
    {
        return BuildView(
            R"(<zoomablecomponent title="Playlist Live Viewport" attached_comp="Live Songs" zooming="0"
                x="0" y="0" w="200" h="300">
              <liveplaylistpanel title="Live Songs" x="0" y="0" w="200" h="300" )" +
            kLiveStyle + R"(/></zoomablecomponent>
            <zoomablecomponent title="Playlist Content Viewport" attached_comp="Live Playlist Component"
                zooming="0" x="200" y="0" w="300" h="300">
              <)" +
            live + R"( title="Live Playlist Component" x="0" y="0" w="300" h="300" )" + kLiveStyle +
            R"(/></zoomablecomponent>
            <button title="Stage Choose Playlist Menu Button" x="0" y="310" w="100" h="20"/>)");
    }
    // Only valid after a successful Build, as the result of the cast is dereferenced unchecked.
    PlaylistLivePanel& Panel()
    {
        return *dynamic_cast<PlaylistLivePanel*>(builder.FindComponent("Live Songs"));
    }
    PlaylistLiveComponent& Live() { return *Panel().GetLiveComponent(); }
    LiveNames Listen()
    {
        // The lambda may keep the bare name pointer, since it points to a string literal. The
        // inner parentheses are needed: two character pointers cannot be added, so the space must
        // join the string first.
        for (const char* name : {"song-name-changed", "preset-name-changed", "preset-comments-changed",
                                 "song-preset-name-changed"})
            connections.emplace_back(ButtonTesting::ButtonSignal<void(const std::string&)>(Panel(), name)
                                         .connect([this, name](const std::string& text)
                                                  { signals.push_back(name + (" " + text)); }));
        // Empties the record, so that later reads see only what was emitted after Listen.
        return TakeSignals();
    }
    // The rows as "label" with "*" when on.
    static LiveNames Rows(const std::vector<PlaylistLiveRow*>& rows)
    {
        LiveNames names;
        for (const PlaylistLiveRow* row : rows)
            names.push_back(row->label + (row->GetToggleState() ? "*" : ""));
        return names;
    }
    LiveNames SongRows()
    {
        std::vector<PlaylistLiveRow*> rows;
        for (const auto& row : Panel().GetSongRows())
            rows.push_back(row.get());
        return Rows(rows);
    }
    LiveNames PresetRows()
    {
        std::vector<PlaylistLiveRow*> rows;
        for (const auto& row : Live().GetRows())
            rows.push_back(row.get());
        return Rows(rows);
    }
    // Sends a full press and release, then runs the message queue, so that work the click posted
    // is done before the caller checks. The row is not used after the release.
    static void Click(DeclarativeUI::SmartComponent& row)
    {
        const juce::MouseEvent event = row.MakeSyntheticMouseEvent();
        row.mouseDown(event);
        row.mouseUp(event);
        ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    }
    int32_t Current() const { return playlists->GetCurrentElement(); }

    PlaylistController* playlists = nullptr;
};

TEST_F(PlaylistLivePanelTest, APlaylistWithoutSongsHidesBothColumns)
{
    ASSERT_EQ(Build(), "");
    // The song column marks the shown song, here the first, even though no preset is current; the
    // preset column has no star for that reason.
    EXPECT_EQ(SongRows(), (LiveNames{"Intro*", "Ballad", "Empty"}));
    EXPECT_EQ(PresetRows(), (LiveNames{"Alpha", "Gamma", "Alpha"}));
    // Rows of 40 from the top, the font at 0.44 of that.
    EXPECT_EQ(Panel().getHeight(), 120);
    // Two rows of 40 lie above the third.
    EXPECT_EQ(Panel().GetSongRows()[2]->getY(), 80);
    EXPECT_FLOAT_EQ(Live().GetRows()[0]->font.getHeight(), 0.44f * 40.0f);
    Listen();
    std::string error;
    std::string name = "Bare";
    ASSERT_TRUE(playlists->CreatePlaylist(name, error, false, {})) << error;
    playlists->SetPlaylist("Bare");
    // Without rows a column is 1 high, not 0, and hidden.
    EXPECT_EQ(Panel().getHeight(), 1);
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(Live().getHeight(), 1);
    EXPECT_FALSE(Live().isVisible());
    const LiveNames said = TakeSignals();
    EXPECT_NE(std::find(said.begin(), said.end(), "song-name-changed "), said.end());
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // emitted.
    ASSERT_FALSE(said.empty());
    // Both names are empty, so the text is just " : "; with the separating space from Listen that
    // gives two spaces before the colon.
    EXPECT_EQ(said.back(), "song-preset-name-changed  : ");
}

TEST_F(PlaylistLivePanelTest, ClicksOnSongsAndPresetsShowAndLoad)
{
    ASSERT_EQ(Build(), "");
    Listen();
    // A preset row loads its preset; its song's row tells its name.
    Click(*Live().GetRows()[1]);
    // Row 1 is element 2, because the header of Intro takes element 0.
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(PresetRows(), (LiveNames{"Alpha", "Gamma*", "Alpha"}));
    LiveNames said = TakeSignals();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "song-preset-name-changed Intro : Gamma");
    // The song of the current preset only shows; another song loads its
    // first preset; a song without presets shows without loading.
    Click(*Panel().GetSongRows()[0]);
    EXPECT_EQ(Current(), 2);
    Click(*Panel().GetSongRows()[1]);
    EXPECT_EQ(Panel().GetShownSong(), 1);
    // Ballad's header is 4, so its first preset is 5.
    EXPECT_EQ(Current(), 5);
    EXPECT_EQ(SongRows(), (LiveNames{"Intro", "Ballad*", "Empty"}));
    EXPECT_EQ(PresetRows(), (LiveNames{"Gamma*"}));
    // Writes a picture only when the variable is set and checks nothing. The image is 500 by 300,
    // which covers both viewports but not the button at y 310.
    if (const char* shots = std::getenv("MORV_SNAPSHOT_DIR"))
    {
        juce::Image image(juce::Image::ARGB, 500, 300, true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colour(0xFF1C2026));
            root.paintEntireComponent(g, false);
        }
        ::Brenvik::JuceBrenvikLib::testing::WriteSnapshotPng(
            image, juce::File(shots).getChildFile("playlist-live.png").getFullPathName().toStdString());
    }
    Click(*Panel().GetSongRows()[2]);
    EXPECT_EQ(Panel().GetShownSong(), 2);
    // Empty has nothing to load, so Ballad's preset stays current while another song is shown.
    EXPECT_EQ(Current(), 5);
    EXPECT_TRUE(PresetRows().empty());
    // "next-song" on the last song does nothing; "previous-song" goes back.
    ButtonTesting::ButtonSlot<void()>(Panel(), "next-song")();
    EXPECT_EQ(Panel().GetShownSong(), 2);
    ButtonTesting::ButtonSlot<void()>(Panel(), "previous-song")();
    EXPECT_EQ(Panel().GetShownSong(), 1);
}

TEST_F(PlaylistLivePanelTest, ArrowsStepThroughThePresetsAndAreConsumed)
{
    // keyPressed returning true stops JUCE from offering the key to parent components, so plain
    // arrows count as handled even when there is nowhere to step.
    ASSERT_EQ(Build(), "");
    const juce::KeyPress down(juce::KeyPress::downKey);
    const juce::KeyPress up(juce::KeyPress::upKey);
    // With nothing current, Up does nothing and Down loads the first preset.
    EXPECT_TRUE(Panel().keyPressed(up));
    EXPECT_EQ(Current(), -1);
    EXPECT_TRUE(Panel().keyPressed(down));
    // Stepping from -1 skips the header at 0.
    EXPECT_EQ(Current(), 1);
    // Down passes over song headers; on the last element it does nothing.
    ASSERT_TRUE(playlists->SetCurrentElement(3, false));
    EXPECT_TRUE(Panel().keyPressed(down));
    EXPECT_EQ(Current(), 5);
    EXPECT_TRUE(Panel().keyPressed(down));
    // Only the header of Empty follows at 6, so there is no further preset to step to.
    EXPECT_EQ(Current(), 5);
    EXPECT_TRUE(Panel().keyPressed(up));
    // Going up passes the header at 4 as well.
    EXPECT_EQ(Current(), 3);
    ButtonTesting::ButtonSlot<void()>(Panel(), "previous-preset")();
    EXPECT_EQ(Current(), 2);
    // Modified arrows are not the panel's.
    EXPECT_FALSE(
        Panel().keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(Current(), 2);
    // A preset made current elsewhere brings its song into the panel once
    // the posted scroll runs.
    ASSERT_TRUE(playlists->SetCurrentElement(5, false));
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    EXPECT_EQ(Panel().GetShownSong(), 1);
    EXPECT_EQ(PresetRows(), (LiveNames{"Gamma*"}));
}

TEST_F(PlaylistLivePanelTest, TheChooserMakesAnotherPlaylistCurrentAndLoadsItsFirstPreset)
{
    ASSERT_EQ(Build(), "");
    LiveNames items;
    const juce::PopupMenu menu = Panel().BuildChooserMenu();
    // The iterator starts before the first item, so next() has to run before getItem(). Ids start
    // at 1 because JUCE reports 0 for a menu closed without a choice.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(std::to_string(it.getItem().itemID) + ":" + it.getItem().text.toStdString() +
                        (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ(items, (LiveNames{"1:Gig*", "2:Spare"}));
    Panel().OnChooserChosen(1);
    // Choosing the playlist that is already current loads nothing; otherwise element 1 would be
    // current now.
    EXPECT_EQ(Current(), -1);
    Panel().OnChooserChosen(2);
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "Spare");
    // Numbering restarts in each playlist: Solo is 0 and its Gamma 1.
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(SongRows(), (LiveNames{"Solo*"}));
    EXPECT_EQ(PresetRows(), (LiveNames{"Gamma*"}));
}

TEST_F(PlaylistLivePanelTest, CompanionsOfAnotherKindFailTheBuild)
{
    const std::string wrong = Build("smartcomponent");
    // Searches for the message instead of comparing the whole text, so other build output around
    // it does not matter.
    EXPECT_NE(wrong.find("[liveplaylistpanel] Mandatory component Live Playlist Component has wrong type."),
              std::string::npos)
        << wrong;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
