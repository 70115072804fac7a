/*
 * Drives the button through clicks, drops, the toolbar slot and the result list's menu, and checks
 * the playlists that come out. The tests work on the view built in SetUp, confirm a name with
 * Validate and read the outcome back through PlaylistNames or Songs. Songs gives one string per
 * song, its name and a colon followed by its presets in order, so "Song 1:" stands for a song
 * without presets.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/NewPlaylistButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/UserListsFixture.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;

// The button in the browser view over the rig's real database and
// playlist files.
class NewPlaylistButtonTest : public testing::UserListsFixture
{
protected:
    void SetUp() override
    {
        // The hover-color given to the button here is the fill the drop test expects while a drag
        // is over it, so the two have to change together.
        ASSERT_EQ(BuildView(R"(
            <presetbrowser title="Preset Browser" x="0" y="0" w="1000" h="600">
              <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="200" h="20" item-h="20"/>
              <smartfilledcomponent title="Grid Types Filter" x="0" y="20" w="200" h="20" item-h="20"/>
              <presetbrowserresultlist title="PRL Body" x="200" y="80" w="800" h="480" )" +
                            testing::kResultListStyle + R"(/>
              <newplaylistbutton title="New Playlist" x="0" y="60" w="120" h="24" text="New"
                  bg-color="ff202020" hover-color="ff406080"/>
            </presetbrowser>)" +
                            testing::kUserListPopups),
                  "");
        button = dynamic_cast<NewPlaylistButton*>(builder.FindComponent("New Playlist"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use button
        // without checking it.
        ASSERT_NE(button, nullptr);
        FindPopups();
    }

    Names PlaylistNames() const
    {
        Names names;
        for (const PlaylistInfo& info : playlists->GetPlaylists())
            names.push_back(info.name);
        return names;
    }

    NewPlaylistButton* button = nullptr;
};

TEST_F(NewPlaylistButtonTest, AClickProposesTheFirstFreeNameAndMakesAPlaylistWithOneSong)
{
    Press(*button);
    EXPECT_EQ(textPopup->GetTitleLabelText(), "New Playlist");
    EXPECT_EQ(textPopup->GetTextBox()->GetText(), "Playlist 1");
    Validate("Playlist 1");
    EXPECT_FALSE(textPopup->isVisible());
    EXPECT_EQ(PlaylistNames(), Names{"Playlist 1"});
    EXPECT_EQ(Songs("Playlist 1"), Names{"Song 1:"});

    // A taken name gets the first free number.
    for (const char* expected : {"Playlist 1 (1)", "Playlist 1 (2)"})
    {
        Press(*button);
        Validate("Playlist 1");
        EXPECT_EQ(PlaylistNames().back(), expected);
        EXPECT_EQ(Songs(expected), Names{"Song 1:"});
    }
    // With "Playlist 1" and "Playlist 2" both taken, the next proposal is "Playlist 3". The "(1)"
    // and "(2)" names made above do not count towards the number.
    std::string name = "Playlist 2";
    std::string error;
    ASSERT_TRUE(playlists->CreatePlaylist(name, error, false, {}));
    Press(*button);
    EXPECT_EQ(textPopup->GetTextBox()->GetText(), "Playlist 3");
}

TEST_F(NewPlaylistButtonTest, ARefusedNameShowsTheErrorAndKeepsTheNamePopupOpen)
{
    Press(*button);
    // The leading dot makes the controller refuse the name. CreateNamedPlaylist then returns
    // false, which leaves the name popup up together with the error message.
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
    testing::PresetDragStub source;
    // Gamma comes before Alpha, against the alphabet, so a list sorted on its way to the playlist
    // would be noticed. The preset data stays empty, since the button passes presets on by path.
    for (const char* name : {"Gamma", "Alpha"})
        source.presets.push_back({{}, PathOf(name)});
    const juce::DragAndDropTarget::SourceDetails details({}, &source, {10, 10});
    EXPECT_TRUE(button->isInterestedInDragSource(details));
    EXPECT_FALSE(button->isInterestedInDragSource({{}, &root, {10, 10}}));
    const juce::Colour normal = button->GetBackground().GetColour();
    button->itemDragEnter(details);
    button->itemDragMove(details);
    EXPECT_TRUE(button->IsDragOver());
    EXPECT_EQ(button->GetBackground().GetColour(), juce::Colour(0xff406080));
    // Leaving keeps the fill until the drag ends.
    button->itemDragExit(details);
    EXPECT_FALSE(button->IsDragOver());
    EXPECT_EQ(button->GetBackground().GetColour(), juce::Colour(0xff406080));
    ButtonTesting::ButtonSlot<void()>(*button, "DragEnded")();
    EXPECT_EQ(button->GetBackground().GetColour(), normal);

    // No new enter is needed after the exit, as itemDragMove arms the drop by itself.
    button->itemDragMove(details);
    button->itemDropped(details);
    EXPECT_FALSE(button->IsDragOver());
    EXPECT_EQ(button->GetBackground().GetColour(), normal);
    // The drop has only opened the name popup; the playlist appears once the name is confirmed.
    Validate("Dropped");
    EXPECT_EQ(Songs("Dropped"), Names{"Song 1: Gamma Alpha"});
}

TEST_F(NewPlaylistButtonTest, TheToolbarSlotTakesTheSelectionOfTwoRowsElseTheCurrentPreset)
{
    auto* browser = dynamic_cast<PresetBrowser*>(builder.FindComponent("Preset Browser"));
    ASSERT_NE(browser, nullptr);
    PresetBrowserResultList& list = *browser->GetResultList();
    // The first row must differ from the loaded "Beta", or the one-row case could not tell the
    // selection from the current preset.
    ASSERT_EQ(list.GetCellText(0, 0), "Alpha");
    ASSERT_TRUE(PresetData::ReadPresetFile(PathOf("Beta"), rig.manager.GetCurrentPreset(),
                                           PresetData::kReadForManager));
    const auto fromToolbar = ButtonTesting::ButtonSlot<void()>(*button, "NewPlaylistFromToolbar");

    // One row is below the limit of two, so the loaded Beta wins over the selected Alpha.
    list.SetSelection({0}, false);
    fromToolbar();
    Validate("One");
    EXPECT_EQ(Songs("One"), Names{"Song 1: Beta"});

    // Rows 0 and 3 are not neighbours, which also shows that the rows between them are left out.
    list.SetSelection({0, 3}, false);
    fromToolbar();
    Validate("Two");
    EXPECT_EQ(Songs("Two"), Names{"Song 1: " + list.GetCellText(0, 0) + " " + list.GetCellText(3, 0)});
}

// The result list's "Add To Playlist" > "+ New Playlist", wired to the
// toolbar slot as the editor wires it, makes the playlist of the rows the
// menu was opened on, one or more, not of the loaded preset.
TEST_F(NewPlaylistButtonTest, TheResultListsMenuMakesThePlaylistOfItsRows)
{
    auto* browser = dynamic_cast<PresetBrowser*>(builder.FindComponent("Preset Browser"));
    ASSERT_NE(browser, nullptr);
    PresetBrowserResultList& list = *browser->GetResultList();
    ASSERT_TRUE(PresetData::ReadPresetFile(PathOf("Beta"), rig.manager.GetCurrentPreset(),
                                           PresetData::kReadForManager));
    ASSERT_NE(list.GetCellText(2, 0), "Beta") << "a row that is not the loaded preset";
    SignalInfo signal;
    ASSERT_TRUE(list.GetSignal("CreateNewPlaylist", signal));
    // The signal arrives type-erased as a pointer to a signal the list exposes. The scoped
    // connection drops the link when the test body ends, before the fixture is torn down.
    const boost::signals2::scoped_connection wired =
        boost::any_cast<boost::signals2::signal<void()>*>(signal.object)
            ->connect(ButtonTesting::ButtonSlot<void()>(*button, "NewPlaylistFromToolbar"));
    // Plays the user opening the menu on the given rows: it builds the menu without showing it and
    // runs the action of the entry directly.
    const auto chooseNewPlaylist = [&list](const std::vector<int>& rows)
    {
        list.SetSelection(rows, /*scrollTo=*/false);
        const juce::PopupMenu menu = list.BuildContextMenu(rows, list.BuildPresetSelectionInfo(rows));
        // The iterator does not enter submenus unless told to, so a second one walks the submenu.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == "Add To Playlist" && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator inner(*it.getItem().subMenu); inner.next();)
                    if (inner.getItem().text == "+ New Playlist" && inner.getItem().action)
                        return inner.getItem().action();
        // Reached only when the entry is missing or has no action, as a hit returns from the
        // lambda.
        ADD_FAILURE() << "no + New Playlist";
    };
    // "One Row" is the telling case: by selection alone a single row would lose to the loaded
    // Beta, so the right song proves that the menu's own paths were used.
    const struct
    {
        const char* playlist;
        std::vector<int> rows;
    } cases[] = {{"One Row", {2}}, {"Two Rows", {0, 3}}};
    for (const auto& [playlist, rows] : cases)
    {
        SCOPED_TRACE(playlist);
        chooseNewPlaylist(rows);
        Validate(playlist);
        std::string song = "Song 1:";
        for (const int row : rows)
            song += " " + list.GetCellText(row, 0);
        EXPECT_EQ(Songs(playlist), Names{song});
        // Paths left behind would win over the selection and the current preset the next time the
        // toolbar slot runs.
        EXPECT_TRUE(list.GetNewPlaylistPresetPaths().empty());
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
