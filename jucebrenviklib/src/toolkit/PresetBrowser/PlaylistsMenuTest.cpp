/*
 * Drives the playlists menu inside a built view and checks its items, the controller's playlists
 * and the signals the menu emits. The tests create playlists through the controller, pump the
 * message queue so that the menu catches up, then click items, answer popups or call the drag
 * callbacks directly. Order matters: after a change to the playlists, items and signals are read
 * once the queue has been pumped, while the current playlist can be read straight after a click.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PlaylistsMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/DragHost.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/UserListsFixture.h"
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace juce
{
// JUCE defines this function in its own sources without a public header for it, so it is declared
// by hand; namespace and signature have to match JUCE's for the program to link.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;

// The playlist view as it drags its elements, reporting the copied ones.
class DraggingPlaylistView : public PlaylistComponent
{
public:
    using PlaylistComponent::PlaylistComponent;
    // Follows the controller's copied elements, not a selection in the view, so a test has to call
    // CopyElements before it drags. Just the file path is filled in.
    std::vector<DraggedPreset> GetDraggedPresets() override
    {
        std::vector<DraggedPreset> presets;
        for (const PlaylistElement& element : GetModel()->GetCopiedElements())
            presets.push_back({{}, element.preset.filePath});
        return presets;
    }
    // Reads the same list as GetDraggedPresets, so the count and the presets agree.
    size_t GetDraggedPresetCount() override { return GetModel()->GetCopiedElements().size(); }
};

// The menu over the rig's real database and playlist files; posted work
// of the controller runs when the test pumps the message queue.
class PlaylistsMenuTest : public testing::UserListsFixture
{
protected:
    void SetUp() override
    {
        // BuildView answers with an error text, empty on success. A fatal failure here makes gtest
        // skip the test body, so no test runs with a null menu.
        ASSERT_EQ(BuildView(R"(<playlistsmenu title="Menu" x="0" y="0" w="200" h="10" item-h="20"
                                  item-spacing="2" dragging-line-color="ffff8000"/>)" +
                            testing::kUserListPopups),
                  "");
        menu = dynamic_cast<PlaylistsMenu*>(builder.FindComponent("Menu"));
        ASSERT_NE(menu, nullptr);
        FindPopups();
        // Records the name of each signal as it fires, so a test can compare both which signals
        // came and in what order. Capturing the pointer is enough because the names are string
        // literals.
        for (const char* name : {"OpenPlaylistsView", "OpenAllSoundsView"})
            connections.emplace_back(ButtonTesting::ButtonSignal<void()>(*menu, name)
                                         .connect([this, name] { signals.push_back(name); }));
    }
    void TearDown() override
    {
        // Menus are dismissed before pumping, so that what their closing posts is handled while
        // the fixture's objects still exist.
        juce::PopupMenu::dismissAllActiveMenus();
        Pump();
    }
    static void Pump()
    {
        // Passing true makes the call return false on an empty queue instead of waiting. The limit
        // of 1000 ends the loop even if messages keep posting new ones.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
    }
    void Create(const std::vector<std::string>& names)
    {
        for (std::string name : names)
        {
            std::string error;
            // A failed assertion leaves this helper but not the calling test, which goes on with
            // the playlists made so far.
            ASSERT_TRUE(playlists->CreatePlaylist(name, error, false, {})) << error;
        }
        Pump();
    }
    Names Items() const
    {
        Names names;
        // One string per item: component name, text and top edge, as in "Menu_Item_1 Rehearsal
        // 22".
        for (const auto& item : menu->GetItems())
            names.push_back(item->getName().toStdString() + " " + item->GetText() + " " +
                            std::to_string(item->getY()));
        return names;
    }

    PlaylistsMenu* menu = nullptr;
};

TEST_F(PlaylistsMenuTest, ItemsFollowThePlaylistsTopToBottom)
{
    EXPECT_TRUE(menu->GetItems().empty());
    // The view declares a height of 10, but the menu sizes itself from item-h, which is 20.
    EXPECT_EQ(menu->getHeight(), 20) << "one item's height when empty";
    Create({"Gig", "Rehearsal", "Studio"});
    // An item's top is its index times item height plus spacing: 2 * (20 + 2) = 44.
    EXPECT_EQ(Items(), (Names{"Menu_Item_0 Gig 0", "Menu_Item_1 Rehearsal 22", "Menu_Item_2 Studio 44"}));
    // Three heights and the two gaps between them, 3 * 20 + 2 * 2 = 64; no spacing follows the
    // last item.
    EXPECT_EQ(menu->getHeight(), 64);
    EXPECT_EQ(PresetMenuTesting::MenuRows(menu->MakeItemMenu("Gig")),
              (Names{"Rename=1", "Duplicate=2", "Delete=3", "Export=4"}));

    // A click opens the playlist; the item shows it.
    Press(*menu->GetItems()[1]);
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "Rehearsal");
    Pump();
    EXPECT_EQ(TakeSignals(), Names{"OpenPlaylistsView"});
    EXPECT_TRUE(menu->GetItems()[1]->GetToggleState());
    EXPECT_FALSE(menu->GetItems()[0]->GetToggleState());
    menu->SetHighlightedPlaylist(2);
    EXPECT_TRUE(menu->GetItems()[2]->GetToggleState());
    EXPECT_FALSE(menu->GetItems()[1]->GetToggleState());
    ButtonTesting::ButtonSlot<void()>(*menu, "ExitPlaylists")();
    Pump();
    EXPECT_FALSE(playlists->IsPlaylistViewOpen());
    EXPECT_TRUE(menu->GetItems()[2]->GetToggleState()) << "the highlight decides alone";

    // By index, as the remote control asks; past the list nothing changes.
    menu->SelectPlaylistAt(0);
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "Gig");
    menu->SelectPlaylistAt(7);
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "Gig");
}

TEST_F(PlaylistsMenuTest, RenameDuplicateAndDeleteShowTheControllersRefusals)
{
    Create({"Gig", "Studio"});
    menu->OpenPopupRenamePlaylist("Gig");
    EXPECT_EQ(textPopup->GetTitleLabelText(), "Rename Playlist");
    EXPECT_EQ(textPopup->GetTextBox()->GetText(), "Gig");
    Validate("Studio");
    EXPECT_FALSE(textPopup->isVisible());
    EXPECT_EQ(Shown(), "Error: This playlist already exists");
    // Hidden by hand so that the next check of the shown text cannot pick up this refusal.
    messagePopup->Hide();
    menu->OpenPopupRenamePlaylist("Gig");
    // Keeping the old name is accepted silently when renaming, whereas duplicating under the same
    // name is refused further down.
    Validate("Gig");
    EXPECT_EQ(Shown(), "");
    menu->OpenPopupRenamePlaylist("Gig");
    Validate("Tour");
    Pump();
    // The renamed playlist keeps its place in the list.
    EXPECT_EQ(Items(), (Names{"Menu_Item_0 Tour 0", "Menu_Item_1 Studio 22"}));

    menu->OpenPopupDuplicatePlaylist("Tour");
    EXPECT_EQ(textPopup->GetTitleLabelText(), "Duplicate Playlist");
    Validate("Tour");
    EXPECT_EQ(Shown(), "Error: You must select a different name");
    messagePopup->Hide();

    // Deleting the playlist on show goes back to all sounds.
    playlists->SetPlaylist("Studio");
    Pump();
    // Discards the signals recorded so far, leaving those the deletions cause.
    TakeSignals();
    // Tour goes first while Studio is on show, so its deletion emits nothing; deleting Studio
    // gives the single signal expected below.
    for (const char* name : {"Tour", "Studio"})
    {
        menu->OpenPopupDeletePlaylist(name);
        EXPECT_EQ(messagePopup->GetMessageComponent()->GetText(),
                  "Are you sure you want to delete " + std::string(name) + " ?");
        Press(*messagePopup->GetButtonComponent(0));
    }
    Pump();
    EXPECT_EQ(TakeSignals(), Names{"OpenAllSoundsView"});
    EXPECT_TRUE(menu->GetItems().empty());
}

TEST_F(PlaylistsMenuTest, ADroppedPlaylistGoesAfterTheItemWhoseHalfItLandsIn)
{
    Create({"A", "B", "C"});
    // Items at 0-20, 22-42 and 44-64; the gap above an item is its own.
    const struct
    {
        int y;
        int after;
    } cases[] = {{5, -1}, {15, 0}, {21, 0}, {43, 1}, {50, 1}, {60, 2}, {63, 2}, {70, 2}};
    // The item middles are at 10, 32 and 54. For example, 21 lies in the gap owned by the second
    // item and above its middle, so the drop goes after item 0; 60 is below the third middle, so
    // it goes after item 2.
    for (const auto& c : cases)
        EXPECT_EQ(menu->GetDropIndex({10, c.y}), c.after) << c.y;
    menu->RefreshPlaylists(true);
    EXPECT_EQ(menu->GetDropIndex({10, 300}), 2) << "below the menu: after the last";
}

TEST_F(PlaylistsMenuTest, PresetsRestingOnAnItemOpenItOnceAndDropIntoIt)
{
    Create({"A", "B"});
    testing::PresetDragStub source;
    for (const char* name : {"Gamma", "Alpha"})
    {
        source.presets.push_back({{}, PathOf(name)});
        source.presets.back().preset.id = rig.Find(name);
    }
    // Reads the item's bounds at the time of the call, so the items must already exist.
    const auto at = [&](int item)
    {
        return juce::DragAndDropTarget::SourceDetails(
            PlaylistsMenu::kRowPresetDrag, &source,
            menu->GetItems()[static_cast<size_t>(item)]->getBounds().getCentre());
    };
    ASSERT_TRUE(menu->isInterestedInDragSource(at(0)));
    testing::PresetDragStub empty;
    EXPECT_FALSE(menu->isInterestedInDragSource({{}, &empty, {}}));

    // Moving on before the timer fires opens nothing.
    menu->itemDragEnter(at(0));
    menu->itemDragMove(at(0));
    EXPECT_EQ(menu->GetHoveredItem(), 0);
    EXPECT_TRUE(menu->IsHoverTimerRunning());
    menu->itemDragMove(at(1));
    EXPECT_EQ(menu->GetHoveredItem(), 1);
    // Hovering highlights the item although its playlist has not been opened yet.
    EXPECT_TRUE(menu->GetItems()[1]->GetToggleState());
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "");
    // Resting opens it, once.
    menu->timerCallback();
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "B");
    menu->itemDragMove(at(1));
    // A further move over the item already opened does not start the timer again.
    EXPECT_FALSE(menu->IsHoverTimerRunning());

    menu->itemDropped(at(1));
    EXPECT_FALSE(menu->GetHoveredItem());
    // B had no song, so the drop made "Song 1" and kept the order of the drag, Gamma before Alpha.
    EXPECT_EQ(Songs("B"), Names{"Song 1: Gamma Alpha"});
    EXPECT_EQ(Songs("A"), Names{});
    // Each dropped preset is reported with its description.
    std::vector<std::string> reported;
    for (const WrapperLib::UsageStatistics::Event& event : rig.manager.GetStatistics().GetEvents())
        if (event.mName == "DropInPlaylist")
            reported.push_back(event.mContent);
    EXPECT_EQ(reported, (Names{GetPresetDescriptionJson(rig.Find("Gamma"), false).dump(),
                               GetPresetDescriptionJson(rig.Find("Alpha"), false).dump()}));
    // The comparison above would also hold for descriptions that lack the preset, so the name is
    // looked for as well.
    EXPECT_NE(reported.front().find("Gamma"), std::string::npos) << reported.front();
}

TEST_F(PlaylistsMenuTest, CopiedPlaylistElementsDroppedOnAPlaylistWithoutSongsGetASong)
{
    Create({"Empty", "Gig"});
    std::string error;
    ASSERT_TRUE(playlists->AddSong("Gig", "Intro", error, false)) << error;
    playlists->AddPresetsAt({PathOf("Alpha"), PathOf("Delta")}, "Gig", -1);
    playlists->SetPlaylist("Gig");
    Pump();
    // The song counts as an element: Intro is 0, Alpha 1 and Delta 2, which is why copying index 2
    // below takes Delta.
    ASSERT_EQ(playlists->GetElements().size(), 3u);
    DraggingPlaylistView view("Playlist", playlists);
    playlists->CopyElements({2});
    const juce::DragAndDropTarget::SourceDetails details(PlaylistsMenu::kPlaylistElementsDrag, &view,
                                                         menu->GetItems()[0]->getBounds().getCentre());
    ASSERT_TRUE(menu->isInterestedInDragSource(details));
    menu->itemDragMove(details);
    menu->itemDropped(details);
    EXPECT_EQ(Songs("Empty"), Names{"Song 1: Delta"});
    // Dropping copies the element, so Gig keeps its own Delta.
    EXPECT_EQ(Songs("Gig"), Names{"Intro: Alpha Delta"});
}

TEST_F(PlaylistsMenuTest, ExportProposesTheDocumentsFolderAndReportsAFailure)
{
    Create({"Gig"});
    const PlaylistsMenu::ExportChoice choice = menu->MakeExportChoice("Gig");
    EXPECT_EQ(choice.title, "Export Playlist Gig");
    // The proposed name has no extension; that appears in the pattern alone.
    EXPECT_EQ(choice.proposed,
              juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile("Gig"));
    EXPECT_EQ(choice.pattern, "*.bplst");
    EXPECT_EQ(choice.flags, 134);

    // Puts the popup on show as it would be during an export, so that its closing can be observed.
    messagePopup->Show();
    menu->FinishExport("Gig", "");
    EXPECT_FALSE(messagePopup->isVisible()) << "a cancel only closes the wait";
    const std::string archive = rig.root + "/Gig.bplst";
    messagePopup->Show();
    menu->FinishExport("Gig", archive);
    EXPECT_TRUE(std::filesystem::exists(archive));
    EXPECT_FALSE(messagePopup->isVisible());
    // The parent folders do not exist, so the archive cannot be written.
    menu->FinishExport("Gig", rig.root + "/missing/folder/Gig.bplst");
    EXPECT_EQ(Shown(), "Error: An error occurred while exporting the bank.");
    EXPECT_TRUE(messagePopup->GetButtonComponent(0)->isVisible()) << "the error can be closed";
}

TEST_F(PlaylistsMenuTest, AnItemDraggedSevenPixelsMovesItsPlaylistWhereItIsDropped)
{
    Create({"A", "B", "C"});
    testing::DragHost host(root);
    const auto send = [&host](juce::Point<float> at, bool down) { host.Send(at, down); };
    // Mouse events are sent in the host's coordinates, so the item's centre is converted from the
    // menu's.
    const juce::Point<float> item2 =
        host.getLocalPoint(menu, menu->GetItems()[2]->getBounds().getCentre()).toFloat();
    // Six pixels is no drag yet; seven is.
    send(item2, true);
    send(item2.translated(6.0f, 0.0f), true);
    EXPECT_FALSE(host.isDragAndDropActive());
    // Both moves are offsets from the press position, not from each other, so this is a distance
    // of 7, equal to kDragStartDistance.
    send(item2.translated(7.0f, 0.0f), true);
    ASSERT_TRUE(host.isDragAndDropActive());
    EXPECT_EQ(host.getCurrentDragDescription().toString(), PlaylistsMenu::kMenuDrag);

    // Over the upper half of the first item: before it.
    const juce::DragAndDropTarget::SourceDetails details(PlaylistsMenu::kMenuDrag, menu, {10, 5});
    ASSERT_TRUE(menu->isInterestedInDragSource(details));
    menu->itemDragMove(details);
    EXPECT_TRUE(menu->GetDraggingLine().isVisible());
    // The line spans the menu's width at the top edge of the first item, where the playlist would
    // be inserted.
    EXPECT_EQ(menu->GetDraggingLine().getBounds(), juce::Rectangle<int>(0, 0, 200, 3));
    menu->itemDropped(details);
    EXPECT_FALSE(menu->GetDraggingLine().isVisible());
    // The drop was made by calling the menu directly, so the button is released here to finish the
    // host's own drag.
    send(item2.translated(7.0f, 0.0f), false);
    Pump();
    // Component names go by position, so C becomes Menu_Item_0 after moving to the front.
    EXPECT_EQ(Items(), (Names{"Menu_Item_0 C 0", "Menu_Item_1 A 22", "Menu_Item_2 B 44"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
