/*
 * Drives the new playlist button with synthetic clicks, drag calls and its toolbar slot, then
 * reads the playlists back through the playlist controller. Each way in opens the name popup, and
 * nothing is created until Validate confirms a name there. The way in decides the content: a click
 * gives an empty song, a drop gives the dragged presets, and the toolbar slot gives the selected
 * rows or the current preset.
 */
#include "jucebrenviklib/src/PresetBrowser/NewPlaylistButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/PresetBrowser/fixtures/BrowserViewFixture.h"
#include "jucebrenviklib/src/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/widgets/TextBox.h"
#include "jucebrenviklib/src/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;

// The editor's two shared popups, as the browser's views find them.
const std::string kNewPlaylistPopups = R"(
    <message-popup title="MessagePopup" x="0" y="0" w="360" h="160" hide="1">
      <smartcomponent title="MessagePopup Title" x="40" y="8" w="300" h="24"/>
      <smartcomponent title="MessagePopup Message" x="10" y="44" w="340" h="60"/>
      <smartcomponent title="MessagePopup Buttons 1" x="110" y="120" w="100" h="28"/>
      <smartcomponent title="MessagePopup Buttons 2" x="220" y="120" w="100" h="28"/>
    </message-popup>
    <text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150" hide="1">
      <smartcomponent title="TextInputPopup Title" x="0" y="0" w="300" h="20"/>
      <smartcomponent title="TextInputPopup Title Icon" x="0" y="0" w="20" h="20"/>
      <smartcomponent title="TextInputPopup Message" x="0" y="20" w="300" h="10"/>
      <textbox title="TextInputPopup Text Entry" x="10" y="40" w="280" h="20" editable="1"/>
      <smartcomponent title="TextInputPopup Buttons 1" x="10" y="100" w="80" h="20"/>
      <smartcomponent title="TextInputPopup Buttons 2" x="200" y="100" w="80" h="20"/>
    </text-input-popup>)";

// Plays the list that a drag starts from. Both queries answer from the public vector, so a test
// sets the presets and their order directly. It is a Component as well because JUCE's drag details
// carry the source as a component pointer.
class NewPlaylistDragSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<DraggedPreset> GetDraggedPresets() override { return presets; }
    size_t GetDraggedPresetCount() override { return presets.size(); }
    std::vector<DraggedPreset> presets;
};

// The button in the browser view over the rig's real database and
// playlist files.
class NewPlaylistButtonTest : public testing::BrowserViewFixture
{
protected:
    void SetUp() override
    {
        // BuildView must return an empty text here; any other result stops the set-up. The popups
        // are siblings of the browser in the markup, not its children.
        ASSERT_EQ(BuildView(R"(
            <presetbrowser title="Preset Browser" x="0" y="0" w="1000" h="600">
              <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="200" h="20" item-h="20"/>
              <smartfilledcomponent title="Grid Types Filter" x="0" y="20" w="200" h="20" item-h="20"/>
              <presetbrowserresultlist title="PRL Body" x="200" y="80" w="800" h="480" )" +
                            testing::kResultListStyle + R"(/>
              <newplaylistbutton title="New Playlist" x="0" y="60" w="120" h="24" text="New"
                  bg-color="ff202020" hover-color="ff406080"/>
            </presetbrowser>)" +
                            kNewPlaylistPopups),
                  "");
        // The cast gives null for a missing title and for a component of another type alike, so
        // the assertions cover both before a test uses the pointers.
        button = dynamic_cast<NewPlaylistButton*>(builder.FindComponent("New Playlist"));
        ASSERT_NE(button, nullptr);
        textPopup = dynamic_cast<TextInputPopup*>(builder.FindComponent("TextInputPopup"));
        messagePopup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
        ASSERT_NE(textPopup, nullptr);
        ASSERT_NE(messagePopup, nullptr);
        // Borrowed: the browser controller owns the playlist controller.
        playlists = rig.browser->GetPlaylistController();
    }

    void Click()
    {
        // The same event serves as press and release, at one position, which makes it a click.
        const juce::MouseEvent event = button->MakeSyntheticMouseEvent();
        button->mouseDown(event);
        button->mouseUp(event);
    }
    // Types the name into the open popup and presses its "Ok".
    void Validate(const std::string& text)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(textPopup->isVisible());
        textPopup->GetTextBox()->SetText(text);
        DeclarativeUI::SmartComponent& ok = *textPopup->GetButtonComponent(0);
        const juce::MouseEvent event = ok.MakeSyntheticMouseEvent();
        ok.mouseDown(event);
        ok.mouseUp(event);
    }
    Names PlaylistNames() const
    {
        Names names;
        for (const PlaylistInfo& info : playlists->GetPlaylists())
            names.push_back(info.name);
        return names;
    }
    // "song: preset preset ..." per song.
    Names Songs(const std::string& playlist)
    {
        std::vector<PlaylistSong> songs;
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. A failed
        // load is recorded and the songs read so far are returned.
        EXPECT_TRUE(playlists->LoadSongs(playlist, songs));
        Names text;
        for (const PlaylistSong& song : songs)
        {
            // A song without presets keeps the bare colon, as in "Song 1:".
            std::string line = song.name + ":";
            for (const PlaylistPresetRecord& preset : song.presets)
                line += " " + preset.name;
            text.push_back(line);
        }
        return text;
    }
    std::string PathOf(const std::string& name)
    {
        // Searches the rows listed at the moment, so a preset that is filtered out counts as
        // missing. The failure is recorded and an empty path returned.
        for (const PresetListEntry& row : rig.browser->GetRows())
            if (row.id.name == name)
                return row.filePath;
        ADD_FAILURE() << name;
        return {};
    }

    NewPlaylistButton* button = nullptr;
    TextInputPopup* textPopup = nullptr;
    MessagePopup* messagePopup = nullptr;
    IPlaylistController* playlists = nullptr;
};

TEST_F(NewPlaylistButtonTest, AClickProposesTheFirstFreeNameAndMakesAPlaylistWithOneSong)
{
    Click();
    EXPECT_EQ(textPopup->GetTitleLabelText(), "New Playlist");
    // With no playlists yet, the proposal starts at number 1.
    EXPECT_EQ(textPopup->GetTextBox()->GetText(), "Playlist 1");
    Validate("Playlist 1");
    EXPECT_FALSE(textPopup->isVisible());
    EXPECT_EQ(PlaylistNames(), Names{"Playlist 1"});
    EXPECT_EQ(Songs("Playlist 1"), Names{"Song 1:"});

    // A taken name gets the first free number.
    for (const char* expected : {"Playlist 1 (1)", "Playlist 1 (2)"})
    {
        // Each round types the same name and meets the playlists of the rounds before: the first
        // finds "Playlist 1" taken and gets (1), the second finds (1) taken too and gets (2). The
        // new playlist is expected last in the list.
        Click();
        Validate("Playlist 1");
        EXPECT_EQ(PlaylistNames().back(), expected);
        EXPECT_EQ(Songs(expected), Names{"Song 1:"});
    }
    std::string name = "Playlist 2";
    std::string error;
    // Made directly through the controller, without the popup. Numbers 1 and 2 are now taken, and
    // the copies "Playlist 1 (1)" and "(2)" use up no number of their own, so the next proposal is
    // 3.
    ASSERT_TRUE(playlists->CreatePlaylist(name, error, false, {}));
    Click();
    EXPECT_EQ(textPopup->GetTextBox()->GetText(), "Playlist 3");
}

TEST_F(NewPlaylistButtonTest, ARefusedNameShowsTheErrorAndKeepsTheNamePopupOpen)
{
    Click();
    // The leading dot makes the name invalid. The error popup comes on top of the name popup, and
    // no playlist is left behind.
    Validate(".hidden");
    EXPECT_TRUE(textPopup->isVisible());
    EXPECT_TRUE(messagePopup->isVisible());
    EXPECT_EQ(messagePopup->GetTitleLabelText(), "Error");
    EXPECT_EQ(messagePopup->GetMessageComponent()->GetText(),
              "This Playlist name cannot start or end with a dot.");
    EXPECT_TRUE(PlaylistNames().empty());
}

TEST_F(NewPlaylistButtonTest, DroppedPresetsBecomeThePlaylistInDragOrder)
{
    NewPlaylistDragSource source;
    // Gamma before Alpha is not alphabetical, so a playlist that sorted its presets would fail the
    // last check.
    for (const char* name : {"Gamma", "Alpha"})
        source.presets.push_back({{}, PathOf(name)});
    const juce::DragAndDropTarget::SourceDetails details({}, &source, {10, 10});
    EXPECT_TRUE(button->isInterestedInDragSource(details));
    // The view's root is refused as a source, at the same position.
    EXPECT_FALSE(button->isInterestedInDragSource({{}, &root, {10, 10}}));
    // Taken before the drag starts, to compare with once the highlight is gone.
    const juce::Colour normal = button->GetBackground().GetColour();
    button->itemDragEnter(details);
    button->itemDragMove(details);
    EXPECT_TRUE(button->IsDragOver());
    EXPECT_EQ(button->GetBackground().GetColour(), juce::Colour(0xff406080));
    // Leaving keeps the fill until the drag ends.
    button->itemDragExit(details);
    EXPECT_FALSE(button->IsDragOver());
    EXPECT_EQ(button->GetBackground().GetColour(), juce::Colour(0xff406080));
    // Calls the slot by hand, as no real drag runs here to end and report it.
    ButtonTesting::ButtonSlot<void()>(*button, "DragEnded")();
    EXPECT_EQ(button->GetBackground().GetColour(), normal);

    // The second drag ends in a drop, which restores the fill without a DragEnded call and opens
    // the name popup.
    button->itemDragMove(details);
    button->itemDropped(details);
    EXPECT_FALSE(button->IsDragOver());
    EXPECT_EQ(button->GetBackground().GetColour(), normal);
    Validate("Dropped");
    EXPECT_EQ(Songs("Dropped"), Names{"Song 1: Gamma Alpha"});
}

TEST_F(NewPlaylistButtonTest, TheToolbarSlotTakesTheSelectionOfTwoRowsElseTheCurrentPreset)
{
    auto* browser = dynamic_cast<PresetBrowser*>(builder.FindComponent("Preset Browser"));
    ASSERT_NE(browser, nullptr);
    PresetBrowserResultList& list = *browser->GetResultList();
    // Row 0 must not be Beta: otherwise the playlist "One" could not show whether its preset came
    // from the row or from the manager.
    ASSERT_EQ(list.GetCellText(0, 0), "Alpha");
    // Makes Beta the manager's current preset without touching the list's selection.
    ASSERT_TRUE(PresetData::ReadPresetFile(PathOf("Beta"), rig.manager.GetCurrentPreset(),
                                           PresetData::kReadForManager));
    const auto fromToolbar = ButtonTesting::ButtonSlot<void()>(*button, "NewPlaylistFromToolbar");

    // A single selected row does not count as a selection, so Beta is taken instead of Alpha.
    list.SetSelection({0}, false);
    fromToolbar();
    Validate("One");
    EXPECT_EQ(Songs("One"), Names{"Song 1: Beta"});

    // Two rows are enough. The expected names are read from the list, so the test does not depend
    // on which preset stands in row 3.
    list.SetSelection({0, 3}, false);
    fromToolbar();
    Validate("Two");
    EXPECT_EQ(Songs("Two"), Names{"Song 1: " + list.GetCellText(0, 0) + " " + list.GetCellText(3, 0)});
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
