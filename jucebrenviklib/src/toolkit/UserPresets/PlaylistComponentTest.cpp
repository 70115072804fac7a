#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

std::string PlaylistPopupChildren(const std::string& name)
{
    std::string view = "<smartcomponent title=\"" + name + R"( Title" x="0" y="0" w="300" h="20"/>
        <smartcomponent title=")" +
                       name + R"( Title Icon" x="0" y="0" w="20" h="20"/>
        <smartcomponent title=")" +
                       name + R"( Message" x="0" y="20" w="300" h="40"/>)";
    for (int b = 1; b <= 2; ++b)
        view += "<smartcomponent title=\"" + name + " Buttons " + std::to_string(b) + "\" x=\"" +
                std::to_string(10 + 100 * (b - 1)) + R"(" y="100" w="80" h="20"/>)";
    return view;
}

// The view as the editor builds it: in the container that scrolls it,
// beside its two labels and the shared popups.
std::string PlaylistView(const std::string& rowAttributes)
{
    return R"(<zoomablecomponent title="Playlist Zoomable" attached_comp="Playlist" zooming="0"
        scroll-x-on-drag="0" use-keyboard="0" x="0" y="0" w="400" h="240">
      <playlistcomponent title="Playlist" )" +
           rowAttributes + R"( minimum-height-component="Playlist Zoomable" x="0" y="0" w="400" h="240"/>
    </zoomablecomponent>
    <smartcomponent title="Playlist Current Playlist Name" x="0" y="250" w="200" h="20"/>
    <smartcomponent title="Playlist Current Playlist Info" x="200" y="250" w="200" h="20"/>
    <message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">)" +
           PlaylistPopupChildren("MessagePopup") +
           R"(</message-popup><text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150" hide="1">)" +
           PlaylistPopupChildren("TextInputPopup") +
           R"(<textbox title="TextInputPopup Text Entry" x="10" y="60" w="280" h="20" editable="1"/>)"
           "</text-input-popup>";
}

constexpr const char* kRowStyle =
    R"(item-h="30" text-fontsize="14" text-x="4" text-justify="l" text-color="0xFFFFFFFF"
    item-active-color="0xFF2F6FB0" text-color-active="0xFFFFFFFF" text-color-hover="0xFFFFFFFF"
    text-color-grey="0xFF9098A0" separator-color="0xFF404850" dragging-line-color="0xFFFFFFFF")";

// A playlist "Gig" of a real database: song "Intro" with three presets,
// then song "Ballad" with one, shown by the view the builder made.
struct PlaylistViewRig : PresetMenuTesting::PresetMenuRig
{
    PlaylistController* playlists = nullptr;
    DeclarativeUI::testing::ViewFolder folder;
    std::unique_ptr<DeclarativeUI::SmartComponent> window =
        std::make_unique<DeclarativeUI::SmartComponent>("window");
    std::unique_ptr<DeclarativeUI::UIBuilder> builder;
    PlaylistComponent* view = nullptr;
    juce::int64 time = 1;

    explicit PlaylistViewRig(const std::string& rowAttributes = kRowStyle)
    {
        playlists = dynamic_cast<PlaylistController*>(browser->GetPlaylistController());
        if (playlists == nullptr)
            throw std::runtime_error("no playlist controller");
        MakeGig();
        window->setBounds(0, 0, 400, 300);
        builder = std::make_unique<DeclarativeUI::UIBuilder>(&manager, nullptr, window.get(), 0);
        builder->BuildUI(folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                      PlaylistView(rowAttributes) +
                                                      "</components></rootnode>"));
        if (!builder->GetLastError().empty())
            throw std::runtime_error(builder->GetLastError());
        view = dynamic_cast<PlaylistComponent*>(builder->FindComponent("Playlist"));
        if (view == nullptr)
            throw std::runtime_error("no view");
    }
    ~PlaylistViewRig()
    {
        juce::ModifierKeys::currentModifiers = {};
        if (window->isOnDesktop())
            window->removeFromDesktop();
    }

    // Makes "Gig" and shows it.
    void MakeGig()
    {
        const std::string alpha = root + "/Morv V/Factory/Bright/Alpha";
        const std::string gamma = root + "/Morv V/User/Mine/Gamma";
        std::string name = "Gig";
        std::string error;
        if (!playlists->CreatePlaylist(name, error, false, {}) ||
            !playlists->AddSong("Gig", "Intro", error, false) ||
            !playlists->AddSong("Gig", "Ballad", error, false))
            throw std::runtime_error(error);
        for (const std::string& preset : {alpha, gamma, alpha})
            playlists->AddPresetToSong(preset, "Gig", "Intro");
        playlists->AddPresetToSong(gamma, "Gig", "Ballad");
        playlists->SetPlaylist("Gig");
    }

    std::string Rows() const
    {
        std::string text;
        for (int row = 0; row < view->GetRowCount(); ++row)
            text += view->IsSongRow(row) ? "[" + view->GetCellText(row, 0) + "]"
                                         : " " + view->GetCellText(row, 0) + "." + view->GetCellText(row, 1);
        return text;
    }

    // The editor's window: real mouse events reach the rows.
    juce::ComponentPeer* Show()
    {
        WrapperLib::InstallX11ErrorHandler();
        window->addToDesktop(0);
        window->setVisible(true);
        return window->getPeer();
    }
    // Where the middle of row lies in the window, at x 100 of the row.
    juce::Point<float> RowPoint(int row) const
    {
        const Button& item = *view->GetItems()[static_cast<size_t>(row)];
        return window->getLocalPoint(&item, juce::Point<int>(100, item.getHeight() / 2)).toFloat();
    }

    // Presses and releases on row with mods; moved: the pointer travels
    // 6 pixels with the button down.
    void Click(int row, juce::ModifierKeys mods = {}, bool moved = false)
    {
        juce::ComponentPeer* peer = window->getPeer();
        ASSERT_NE(peer, nullptr);
        const juce::Point<float> at = RowPoint(row);
        const auto send = [&](float dx, juce::ModifierKeys keys)
        {
            // The toolkit reads the keys from the current modifiers.
            juce::ModifierKeys::currentModifiers = keys;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.translated(dx, 0.0f),
                                   keys, juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, time);
            time += 10;
        };
        // Far enough apart not to count as double clicks.
        time += 1000;
        const juce::ModifierKeys down =
            mods.withFlags(mods.isRightButtonDown() ? 0 : juce::ModifierKeys::leftButtonModifier);
        send(0.0f, down);
        if (moved)
            send(6.0f, down);
        send(moved ? 6.0f : 0.0f, mods.withoutMouseButtons());
    }

    std::set<int32_t> Selection() const { return playlists->GetSelectedElements(); }
};

// The editor's shared message and text popups, as the view finds them.
struct PlaylistPopupsRig : PlaylistViewRig
{
    MessagePopup& Messages() { return *view->GetMessagePopup(); }
    TextInputPopup& TextInput() { return *view->GetTextInputPopup(); }
    // The message popup's text while it shows; empty when hidden.
    std::string Asked() { return Messages().isVisible() ? Messages().GetMessageComponent()->GetText() : ""; }
    void Answer(IMessagePopup& popup, int button) { popup.OnButtonClicked(popup.GetButtonComponent(button)); }
    // Types into the shown text popup and confirms; false when none shows.
    bool Type(const std::string& text)
    {
        if (!TextInput().isVisible())
            return false;
        TextInput().GetTextBox()->SetText(text);
        Answer(TextInput(), 0);
        return true;
    }
};

// Writes the view's picture, on the browser's dark panel as the editor
// shows it, into folder.
void LeavePicture(juce::Component& view, const char* folder, const char* name)
{
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        view.paintEntireComponent(g, false);
    }
    ::Brenvik::JuceBrenvikLib::testing::WriteSnapshotPng(
        image, juce::File(folder).getChildFile(name).getFullPathName().toStdString());
}

// A result list's drag as the playlist view sees it: files by path.
class PlaylistDragSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<DraggedPreset> GetDraggedPresets() override { return presets; }
    size_t GetDraggedPresetCount() override { return presets.size(); }
    std::vector<DraggedPreset> presets;
};

// Where drags of the view start.
struct PlaylistDragHost : juce::Component, juce::DragAndDropContainer
{
};

TEST(PlaylistComponentTest, RowsFollowTheModelsPlaylist)
{
    PlaylistViewRig rig;
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Alpha 2.Gamma 3.Alpha[Ballad] 1.Gamma");
    EXPECT_EQ(rig.view->GetCellText(1, 2), "Keys");
    // A rename in the model reaches the view through its notification.
    std::string error;
    ASSERT_TRUE(rig.playlists->RenameSong("Gig", "Ballad", "Encore", error)) << error;
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Alpha 2.Gamma 3.Alpha[Encore] 1.Gamma");
    // An empty playlist shows no rows.
    std::string name = "Empty";
    ASSERT_TRUE(rig.playlists->CreatePlaylist(name, error, false, {})) << error;
    rig.playlists->SetPlaylist("Empty");
    EXPECT_EQ(rig.view->GetRowCount(), 0);
    EXPECT_EQ(rig.view->GetCellText(0, 0), "");
}

// Each row is a button named after the view, one under the other at the
// item height (85 unless the view says otherwise); the list is never
// shorter than its container, and tells whether it is empty.
TEST(PlaylistComponentTest, RowsAreNamedButtonsAtTheItemHeightAndTheListTellsWhenEmpty)
{
    PlaylistViewRig rig(R"(text-fontsize="14")");
    std::vector<int> emptied;
    ButtonTesting::ButtonSignal<void(int)>(*rig.view, "IsEmpty")
        .connect([&emptied](int empty) { emptied.push_back(empty); });
    rig.playlists->RefreshCurrentPlaylist();
    ASSERT_EQ(rig.view->GetRowCount(), 6);
    for (int row = 0; row < 6; ++row)
    {
        const Button& item = *rig.view->GetItems()[static_cast<size_t>(row)];
        EXPECT_EQ(item.getName().toStdString(), "Playlist_Item_" + std::to_string(row));
        EXPECT_EQ(item.getBounds(), juce::Rectangle<int>(0, 85 * row, rig.view->getWidth(), 85));
    }
    EXPECT_EQ(rig.view->getHeight(), 6 * 85);
    EXPECT_EQ(emptied.front(), 1);
    EXPECT_EQ(emptied.back(), 0);
    std::string name = "Empty";
    std::string error;
    ASSERT_TRUE(rig.playlists->CreatePlaylist(name, error, false, {})) << error;
    rig.playlists->SetPlaylist("Empty");
    EXPECT_EQ(emptied.back(), 1);
    EXPECT_EQ(rig.view->getHeight(), rig.builder->FindComponent("Playlist Zoomable")->getHeight());
    EXPECT_EQ(rig.builder->FindComponent("Playlist Current Playlist Name")->GetText(), "Empty");
}

// The view needs the container that scrolls it; without the browser it
// stays empty.
TEST(PlaylistComponentTest, TheViewNeedsItsContainerAndStaysEmptyWithoutTheBrowser)
{
    PresetMenuTesting::PresetMenuRig rig;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    const auto build = [&](WrapperLib::PresetManager* manager, const std::string& components)
    {
        root.ClearRecordedChildren();
        root.setBounds(0, 0, 400, 300);
        DeclarativeUI::UIBuilder builder{manager, nullptr, &root, 0};
        builder.BuildUI(folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" + components +
                                                     "</components></rootnode>"));
        return builder.GetLastError();
    };
    const std::string view = R"(<playlistcomponent title="Playlist" x="0" y="0" w="100" h="100"/>)";
    {
        // Without the browser the editor still builds; the view is empty and
        // the log says why.
        Brenvik::testing::LogCapture log({"gui"}, kLogError);
        EXPECT_EQ(build(nullptr, PlaylistView("")), "");
        EXPECT_EQ(log.Matching("Playlist: The preset Browser Controller hasn't been created yet").size(), 1u);
    }
    EXPECT_NE(build(&rig.manager, view).find("Playlist Zoomable"), std::string::npos);
    EXPECT_NE(
        build(&rig.manager, view + R"(<smartcomponent title="Playlist Zoomable" x="0" y="0" w="9" h="9"/>)")
            .find("[playlistcomponent] Mandatory component Playlist Zoomable has wrong type."),
        std::string::npos);
    EXPECT_EQ(build(&rig.manager, PlaylistView("")), "");
}

// On a highlighted row the preset's name takes the active text colour; its
// number and type stay grey.
TEST(PlaylistComponentTest, AHighlightedPresetsNumberAndTypeStayGrey)
{
    PlaylistViewRig rig;
    rig.view->SelectElement(2);
    const Button& row = *rig.view->GetItems()[2];
    ASSERT_TRUE(row.GetToggleState());
    juce::Image image(juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
    {
        juce::Graphics g(image);
        const_cast<Button&>(row).paintEntireComponent(g, false);
    }
    // The brightest red of the columns' pixels: white text reaches 255, the
    // grey 0x90 at most.
    const auto brightest = [&](int from, int to)
    {
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = from; x < to; ++x)
                most = std::max(most, static_cast<int>(image.getPixelAt(x, y).getRed()));
        return most;
    };
    EXPECT_LE(brightest(0, 40), 0x90);
    EXPECT_GE(brightest(60, 160), 0xF0);
    EXPECT_LE(brightest(175, row.getWidth()), 0x90);
}

TEST(PlaylistComponentTest, ClicksSelectAndLoadAsTheModifiersSay)
{
    PlaylistViewRig rig;
    ASSERT_NE(rig.Show(), nullptr);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);

    // A plain click on a song header selects it and loads nothing.
    rig.Click(0);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{0}));
    EXPECT_EQ(rig.view->GetSelectionKind(), PlaylistComponent::kSongs);
    EXPECT_EQ(rig.playlists->GetCurrentElement(), -1);

    // A click after which the pointer moved selects but loads nothing.
    rig.Click(2, {}, true);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{2}));
    EXPECT_EQ(rig.playlists->GetCurrentElement(), -1);

    // A plain click on a preset loads it; again on the only selected row, it
    // stays selected and current.
    for (int pass = 0; pass < 2; ++pass)
    {
        rig.Click(1);
        EXPECT_EQ(rig.Selection(), (std::set<int32_t>{1}));
        EXPECT_EQ(rig.playlists->GetCurrentElement(), 1);
        EXPECT_TRUE(rig.view->GetItems()[1]->GetToggleState());
    }

    // Shift from preset 1 to preset 5 takes the presets, not the header 4.
    rig.Click(5, shift);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{1, 2, 3, 5}));
    EXPECT_EQ(rig.view->GetSelectionKind(), PlaylistComponent::kPresets);
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 1);
    // The focus moves to the row Shift-clicked: the next range runs from it.
    EXPECT_EQ(rig.view->GetFocusedIndex(), 5);
    rig.Click(2, shift);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{2, 3, 5}));

    // Command on a selected row takes it out and leaves no focused row.
    rig.Click(3, command);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{2, 5}));
    EXPECT_EQ(rig.view->GetFocusedIndex(), -1);

    // Command on a song header while presets are selected replaces them.
    rig.Click(4, command);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{4}));
    EXPECT_EQ(rig.view->GetSelectionKind(), PlaylistComponent::kSongs);

    // Shift with Command keeps the earlier selection and adds headers only.
    rig.Click(0, juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier));
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{0, 4}));

    // A selection from the model replaces the view's.
    rig.view->SelectedElementChanged(2);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{2}));
    rig.view->SelectedElementChanged(99);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{}));
    EXPECT_EQ(rig.view->GetSelectionKind(), PlaylistComponent::kNothing);

    const char* shots = std::getenv("MORV_SNAPSHOT_DIR");
    if (shots != nullptr)
    {
        rig.Click(2);
        rig.Click(3, command);
        LeavePicture(*rig.view, shots, "playlist-view.png");
    }
}

TEST(PlaylistComponentTest, KeysStepCopyPasteAndDuplicate)
{
    PlaylistViewRig rig;
    PlaylistComponent& view = *rig.view;
    const auto command = [](char c)
    { return juce::KeyPress(c, juce::ModifierKeys::commandModifier, static_cast<juce::juce_wchar>(c)); };
    // Nothing selected: the editing keys are not used.
    EXPECT_FALSE(view.keyPressed(command('c')));
    // The arrows step over song headers from preset to preset.
    ASSERT_TRUE(rig.playlists->SetCurrentElement(3, false));
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 5);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 5);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 3);

    // Command+C copies the selected presets; Command+V pastes them after the
    // selection once the posted paste runs.
    view.SelectElement(1);
    view.ClickRow(2, juce::ModifierKeys(juce::ModifierKeys::commandModifier), false);
    EXPECT_TRUE(view.keyPressed(command('c')));
    ASSERT_EQ(rig.playlists->GetCopiedElements().size(), 2u);
    EXPECT_TRUE(view.keyPressed(command('v')));
    EXPECT_EQ(view.GetRowCount(), 6);
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Alpha 2.Gamma 3.Alpha 4.Gamma 5.Alpha[Ballad] 1.Gamma");

    // Command+D duplicates the selection behind it; a view gone before the
    // posted task runs leaves the playlist alone.
    view.SelectElement(7);
    EXPECT_TRUE(view.keyPressed(command('d')));
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Alpha 2.Gamma 3.Alpha 4.Gamma 5.Alpha[Ballad] 1.Gamma 2.Gamma");
    rig.view->SelectElement(1);
    EXPECT_TRUE(rig.view->keyPressed(command('d')));
    rig.window->ClearRecordedChildren();
    rig.builder->GetShared().mComponents.clear();
    rig.view = nullptr;
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    EXPECT_EQ(rig.playlists->GetElements().size(), 9u);
}

TEST(PlaylistComponentTest, DeleteAsksAboutTheTargetsAndRemovesWhatItAsked)
{
    PlaylistPopupsRig rig;
    PlaylistComponent& view = *rig.view;
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::KeyPress del(juce::KeyPress::deleteKey);
    // Nothing selected: neither Delete nor Backspace is used.
    EXPECT_FALSE(view.keyPressed(del));
    view.SelectElement(1);
    EXPECT_FALSE(view.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(rig.Asked(), "");

    struct Case
    {
        const char* name;
        std::vector<int> rows;
        int rightClicked;
        const char* asked;
        const char* left;
    };
    const Case cases[] = {
        {"three presets",
         {1, 2, 3},
         -1,
         "Are you sure you want to delete 3 Presets ?\n",
         "[Intro][Ballad] 1.Gamma"},
        // A right click beside the selection keeps it and acts on its row.
        {"right-clicked preset",
         {1, 2},
         5,
         "Are you sure you want to delete 1 Preset ?\n",
         "[Intro] 1.Alpha 2.Gamma 3.Alpha[Ballad]"},
        // And a song right-clicked beside selected presets is asked about
        // as the song it is.
        {"right-clicked song",
         {1, 2},
         4,
         "Are you sure you want to delete 1 Song ?\n",
         "[Intro] 1.Alpha 2.Gamma 3.Alpha"},
        {"one song",
         {4},
         -1,
         "Are you sure you want to delete 1 Song ?\n",
         "[Intro] 1.Alpha 2.Gamma 3.Alpha"},
        {"two songs", {0, 4}, -1, "Are you sure you want to delete 2 Songs ?\n", ""},
    };
    const std::string whole = rig.Rows();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(rig.Rows(), whole);
        view.SelectElement(c.rows.front());
        for (size_t k = 1; k < c.rows.size(); ++k)
            view.ClickRow(c.rows[k], command, false);
        if (c.rightClicked >= 0)
            view.ClickRow(c.rightClicked, right, false);
        EXPECT_TRUE(view.keyPressed(del));
        EXPECT_EQ(rig.Asked(), c.asked);
        // Cancel keeps everything; Ok removes the rows asked about.
        rig.Answer(rig.Messages(), 1);
        EXPECT_EQ(rig.Rows(), whole);
        EXPECT_TRUE(view.keyPressed(del));
        rig.Answer(rig.Messages(), 0);
        EXPECT_EQ(rig.Rows(), c.left);
        // The playlist back for the next case.
        ASSERT_TRUE(rig.playlists->DeletePlaylist("Gig"));
        rig.MakeGig();
    }

    // Rows that a rebuild gave to other elements while the question showed
    // are left alone.
    view.SelectElement(3);
    EXPECT_TRUE(view.keyPressed(del));
    rig.playlists->RemovePresets({1});
    rig.playlists->RefreshCurrentPlaylist();
    ASSERT_TRUE(view.IsSongRow(3));
    rig.Answer(rig.Messages(), 0);
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Gamma 2.Alpha[Ballad] 1.Gamma");

    // The slot asks about the loaded preset; with none loaded it shows nothing.
    rig.Messages().Hide();
    view.DeleteSelectedPresets();
    EXPECT_EQ(rig.Asked(), "");
    ASSERT_TRUE(rig.playlists->SetCurrentElement(2, false));
    view.DeleteSelectedPresets();
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{2}));
    EXPECT_EQ(rig.Asked(), "Are you sure you want to delete 1 Preset ?\n");
}

TEST(PlaylistComponentTest, MenusOfARowAndOfThePlaylist)
{
    PlaylistPopupsRig rig;
    PlaylistComponent& view = *rig.view;
    const auto items = [](const juce::PopupMenu& menu)
    {
        std::string text;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            text += std::to_string(it.getItem().itemID) + ":" + it.getItem().text.toStdString() +
                    (it.getItem().isEnabled ? " " : "(off) ");
        return text;
    };
    int paste = 0;
    // A song header: no Copy, no Duplicate, Paste off while nothing is copied.
    view.SelectElement(0);
    EXPECT_EQ(items(view.BuildItemContextMenu(0, paste)), "2:Rename 3:Paste(off) 4:Delete ");
    EXPECT_EQ(paste, PlaylistComponent::kNoPosition);
    view.SelectElement(1);
    view.CopyCurrentSelection();
    EXPECT_EQ(items(view.BuildItemContextMenu(1, paste)), "2:Rename 1:Copy 3:Paste 4:Delete 5:Duplicate ");
    // Paste lands after the row.
    EXPECT_EQ(paste, 1);
    view.OnItemContextMenuChosen(1, 3, paste);
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Alpha 2.Alpha 3.Gamma 4.Alpha[Ballad] 1.Gamma");
    // Copying song headers copies nothing.
    view.SelectElement(5);
    view.OnItemContextMenuChosen(5, 4, paste);
    EXPECT_EQ(rig.Asked(), "Are you sure you want to delete 1 Song ?\n");
    rig.Messages().Hide();
    view.CopyCurrentSelection();
    EXPECT_TRUE(rig.playlists->GetCopiedElements().empty());

    // Rename from the row menu: a name the model refuses shows its reason.
    view.OnItemContextMenuChosen(5, 2, paste);
    EXPECT_EQ(rig.TextInput().GetTitleLabelText(), "Rename Song");
    EXPECT_EQ(rig.TextInput().GetTextBox()->GetText(), "Ballad");
    ASSERT_TRUE(rig.Type("Intro"));
    EXPECT_TRUE(rig.Messages().isVisible());
    EXPECT_EQ(rig.Messages().GetTitleLabelText(), "Error");
    EXPECT_FALSE(rig.Asked().empty());
    rig.Messages().Hide();
    EXPECT_NE(rig.Rows().find("[Ballad]"), std::string::npos);

    // A right click on a song header beside selected presets gives the
    // song's menu: no Copy, no Duplicate.
    view.SelectElement(1);
    view.ClickRow(0, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), /*moved=*/false);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{1}));
    EXPECT_EQ(items(view.BuildItemContextMenu(0, paste)), "2:Rename 3:Paste(off) 4:Delete ");

    // The playlist menu, its signals and its copy.
    EXPECT_EQ(items(view.BuildPlaylistMenu()),
              "1:Rename Playlist 2:Save Playlist As 3:Export Playlist 4:Delete Playlist ");
    std::vector<std::string> said;
    for (const char* name : {"RenamePlaylist", "ExportPlaylist", "DeletePlaylist"})
        ButtonTesting::ButtonSignal<void()>(view, name).connect([&said, name] { said.push_back(name); });
    for (int chosen : {1, 3, 4, 0})
        view.OnPlaylistMenuChosen(chosen);
    EXPECT_EQ(said, (std::vector<std::string>{"RenamePlaylist", "ExportPlaylist", "DeletePlaylist"}));
    view.OnPlaylistMenuChosen(2);
    EXPECT_EQ(rig.TextInput().GetTitleLabelText(), "Save Playlist As");
    ASSERT_TRUE(rig.Type("Gig Copy"));
    EXPECT_TRUE(rig.playlists->PlaylistExists("Gig Copy"));
}

TEST(PlaylistComponentTest, TextPopupsAddSongsAndRenamePresets)
{
    WrapperLib::InstallX11ErrorHandler();
    PlaylistPopupsRig rig;
    PlaylistComponent& view = *rig.view;
    std::vector<std::string> done;
    ButtonTesting::ButtonSignal<void(const std::string&)>(view, "RenamePresetDone")
        .connect([&done](const std::string& name) { done.push_back(name); });

    // The slot proposes the first free default name.
    ButtonTesting::ButtonSlot<void()>(view, "CreateNewSong")();
    EXPECT_EQ(rig.TextInput().GetTitleLabelText(), "New Song");
    EXPECT_EQ(rig.TextInput().GetTextBox()->GetText(), "Song 1");
    ASSERT_TRUE(rig.Type("Song 1"));
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Alpha 2.Gamma 3.Alpha[Ballad] 1.Gamma[Song 1]");

    // Renaming the loaded preset tells; renaming another does not.
    ASSERT_TRUE(rig.playlists->SetCurrentElement(2, false));
    view.OpenPopupRenamePreset(1);
    EXPECT_EQ(rig.TextInput().GetTitleLabelText(), "Rename Preset");
    ASSERT_TRUE(rig.Type("Opener"));
    EXPECT_TRUE(done.empty());
    view.OpenPopupRenamePreset(2);
    ASSERT_TRUE(rig.Type("Main"));
    EXPECT_EQ(done, std::vector<std::string>{"Main"});
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Opener 2.Main 3.Alpha[Ballad] 1.Gamma[Song 1]");

    // A double click on a song header opens its rename once the posted task
    // runs; a rebuild in between leaves it shut.
    ASSERT_NE(rig.Show(), nullptr);
    rig.TextInput().Hide();
    const auto doubleClick = [&](int row)
    {
        rig.Click(row);
        rig.time -= 950;
        rig.Click(row);
    };
    doubleClick(4);
    std::string error;
    ASSERT_TRUE(rig.playlists->RenameSong("Gig", "Ballad", "Encore", error)) << error;
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    EXPECT_FALSE(rig.TextInput().isVisible());
    doubleClick(4);
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    ASSERT_TRUE(rig.TextInput().isVisible());
    EXPECT_EQ(rig.TextInput().GetTitleLabelText(), "Rename Song");
    EXPECT_EQ(rig.TextInput().GetTextBox()->GetText(), "Encore");
}

TEST(PlaylistComponentTest, DropPositionsFollowTheRowHalves)
{
    PlaylistViewRig rig;
    PlaylistComponent& view = *rig.view;
    const int h = view.GetRowHeight();
    const auto at = [h](int row, bool upper)
    { return juce::Point<int>(50, row * h + (upper ? h / 4 : 3 * h / 4)); };
    // Presets: the upper half is after the previous element, the lower
    // after this one; below the rows, after the last.
    view.SelectElement(1);
    EXPECT_EQ(view.GetElementIndexAt(at(2, true), true), 1);
    EXPECT_EQ(view.GetElementIndexAt(at(2, false), true), 2);
    EXPECT_EQ(view.GetElementIndexAt(at(0, true), true), 0);
    EXPECT_EQ(view.GetElementIndexAt({50, 6 * h + 5}, true), 5);
    EXPECT_EQ(view.GetElementIndexAt({50, -5}, true), PlaylistComponent::kNoPosition);
    // Songs over the list land just before the nearer song header, or at
    // the very start in the upper half of the first row.
    view.SelectElement(4);
    view.itemDragMove({PlaylistComponent::kDragDescription, &view, at(1, true)});
    EXPECT_EQ(view.GetDropIndex(at(0, true)), -1);
    EXPECT_EQ(view.GetDropIndex(at(1, false)), -1);
    EXPECT_EQ(view.GetDropIndex(at(3, false)), 3);
    view.itemDragExit({PlaylistComponent::kDragDescription, &view, {}});
    EXPECT_EQ(view.GetDragLineY(), -1);
}

TEST(PlaylistComponentTest, PresetsDraggedInLandAtTheDropPosition)
{
    PlaylistViewRig rig;
    PlaylistComponent& view = *rig.view;
    const int h = view.GetRowHeight();
    PlaylistDragSource source;
    for (const char* path : {"/Morv V/User/Mine/Gamma", "/Morv V/Factory/Bright/Alpha"})
        source.presets.push_back({{}, rig.root + path});
    const juce::DragAndDropTarget::SourceDetails details("ROW_PRESET_DRAG", &source, {50, 3 * h / 4});
    ASSERT_TRUE(view.isInterestedInDragSource(details));
    // Rows of another playlist view are refused.
    PlaylistComponent other("Other", rig.playlists);
    EXPECT_FALSE(view.isInterestedInDragSource({PlaylistComponent::kDragDescription, &other, {}}));
    EXPECT_FALSE(view.isInterestedInDragSource({"ROW_PRESET_DRAG", nullptr, {}}));

    // While they hover over a song's presets its header is marked.
    view.itemDragMove(details);
    EXPECT_EQ(view.GetDropTargetSongRow(), 0);
    EXPECT_EQ(view.GetDragLineY(), h - 1);
    if (const char* shots = std::getenv("MORV_SNAPSHOT_DIR"))
        LeavePicture(view, shots, "playlist-view-drop.png");
    std::vector<std::string> said;
    ButtonTesting::ButtonSignal<void()>(view, "ItemDropped").connect([&said] { said.push_back("dropped"); });
    view.itemDropped(details);
    EXPECT_EQ(said, std::vector<std::string>{"dropped"});
    EXPECT_EQ(view.GetDropTargetSongRow(), -1);
    EXPECT_EQ(view.GetDragLineY(), -1);
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Gamma 2.Alpha 3.Alpha 4.Gamma 5.Alpha[Ballad] 1.Gamma");
}

TEST(PlaylistComponentTest, RowsDraggedWithTheMouseMoveWithinTheList)
{
    WrapperLib::InstallX11ErrorHandler();
    PlaylistViewRig rig;
    PlaylistComponent& view = *rig.view;
    std::unique_ptr<PlaylistDragHost> host;
    juce::ComponentPeer* peer = nullptr;
    // A fresh container for each drop: the last one's picture fades out on
    // its own timer.
    const auto newHost = [&]
    {
        if (host != nullptr)
        {
            host->removeFromDesktop();
            host->removeChildComponent(rig.window.get());
        }
        host = std::make_unique<PlaylistDragHost>();
        host->setBounds(0, 0, 400, 300);
        host->addAndMakeVisible(*rig.window);
        host->addToDesktop(0);
        host->setVisible(true);
        peer = host->getPeer();
    };
    newHost();
    ASSERT_NE(peer, nullptr);
    const float h = static_cast<float>(view.GetRowHeight());
    const auto send = [&](juce::Point<float> p, bool down)
    {
        peer->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, p,
            down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, rig.time++);
    };
    // Presses row at x 100 and moves to y with the button held, then lets go.
    const auto drag = [&](int row, float y)
    {
        rig.time += 1000;
        const juce::Point<float> from(100.0f, (static_cast<float>(row) + 0.5f) * h);
        send(from, true);
        const float step = y > from.y ? 1.0f : -1.0f;
        for (float at = from.y; std::abs(at - y) >= 1.0f; at += step)
            send({100.0f, at}, true);
        send({100.0f, y}, true);
        send({100.0f, y}, false);
    };
    // Within 6 pixels it is still a click.
    drag(1, 1.5f * h + 6.4f);
    EXPECT_FALSE(host->isDragAndDropActive());
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{1}));
    // An unselected row drags alone and becomes the selection: the first
    // Alpha goes below the second.
    view.SelectElement(2);
    rig.time += 1000;
    const juce::Point<float> from(100.0f, 1.5f * h);
    send(from, true);
    for (int dy = 1; dy <= 10; ++dy)
        send(from.translated(0.0f, static_cast<float>(dy)), true);
    EXPECT_TRUE(host->isDragAndDropActive());
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{1}));
    ASSERT_EQ(rig.playlists->GetCopiedElements().size(), 1u);
    EXPECT_EQ(view.GetCopySourcePlaylist(), "Gig");
    EXPECT_EQ(view.GetDraggedPresetCount(), 1u);
    for (float y = from.y + 10.0f; y <= 3.75f * h; y += 2.0f)
        send({100.0f, y}, true);
    send({100.0f, 3.75f * h}, false);
    EXPECT_EQ(rig.Rows(), "[Intro] 1.Gamma 2.Alpha 3.Alpha[Ballad] 1.Gamma");
    // A song dragged above the first header goes first.
    newHost();
    drag(4, 0.1f * h);
    EXPECT_EQ(rig.Rows(), "[Ballad] 1.Gamma[Intro] 1.Gamma 2.Alpha 3.Alpha");
    host->removeFromDesktop();
    host->removeChildComponent(rig.window.get());
}

TEST(PlaylistComponentTest, DraggedPresetsAreReadFromTheirFilesAndTheImageShowsTheSelection)
{
    PlaylistViewRig rig;
    PlaylistComponent& view = *rig.view;
    view.SelectElement(1);
    view.ClickRow(5, juce::ModifierKeys(juce::ModifierKeys::commandModifier), false);
    rig.playlists->CopyElements({1, 5});
    const std::vector<PlaylistElement>& elements = rig.playlists->GetElements();
    EXPECT_EQ(view.GetDraggedPresetPath(), elements[1].preset.filePath);
    ASSERT_EQ(view.GetDraggedPresets().size(), 2u);
    // An unreadable file is left out; the others still come.
    std::filesystem::resize_file(elements[1].preset.filePath, 3);
    const std::vector<DraggedPreset> presets = view.GetDraggedPresets();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].path, elements[5].preset.filePath);
    // Two rows at 70 % of the selection's opacity.
    const juce::Image image = view.CreateRowsDragImage(1);
    EXPECT_EQ(image.getHeight(), 2 * view.GetRowHeight());
    EXPECT_NEAR(image.getPixelAt(2, 2).getAlpha(), 0.7 * 255, 1.0);
    // Song headers carry no presets.
    view.SelectElement(0);
    EXPECT_EQ(view.GetDraggedPresetCount(), 0u);
    EXPECT_TRUE(view.GetDraggedPresets().empty());
}

TEST(PlaylistComponentTest, ABrowserLoadLeavesNoPlaylistElementCurrent)
{
    PlaylistViewRig rig;
    // The playlist's own load keeps its element.
    ASSERT_TRUE(rig.playlists->SetCurrentElement(2, false));
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 2);
    EXPECT_FALSE(rig.playlists->GetCurrentElementUuid().empty());
    ASSERT_TRUE(rig.browser->LoadPresetFromPath(
        PresetLoadOrigin::kImmediate, 0, rig.root + "/Morv V/Factory/Bright/Alpha", PresetLoadFlags::kNone));
    EXPECT_EQ(rig.playlists->GetCurrentElement(), -1);
    EXPECT_TRUE(rig.playlists->GetCurrentElementUuid().empty());
}

// A preset saved by a newer version of the instrument shows at half
// opacity, and a click neither selects nor loads it.
TEST(PlaylistComponentTest, APresetThisBuildCannotPlayIsFadedAndNotLoaded)
{
    PlaylistViewRig rig;
    PresetData newer;
    newer.id.instrumentId = 51;
    newer.id.instrumentVersion = "99.0";
    newer.id.name = "Future";
    newer.id.pack = "Mine";
    newer.id.type = "Keys";
    newer.id.subtype = "Piano";
    newer.id.soundDesigner = "Ann";
    const std::string path = rig.root + "/Morv V/User/Mine/Future";
    ASSERT_TRUE(PresetData::WritePresetFile(path, newer));
    rig.playlists->AddPresetToSong(path, "Gig", "Ballad");
    ASSERT_EQ(rig.Rows(), "[Intro] 1.Alpha 2.Gamma 3.Alpha[Ballad] 1.Gamma 2.Future");

    juce::Image image(juce::Image::ARGB, rig.view->getWidth(), rig.view->getHeight(), true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        rig.view->paintEntireComponent(g, false);
    }
    // The brightest text of a row: white names on black.
    const auto brightest = [&](int row)
    {
        const int h = rig.view->GetRowHeight();
        juce::uint8 most = 0;
        for (int y = row * h + 1; y < (row + 1) * h - 2; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = std::max(most, image.getPixelAt(x, y).getRed());
        return static_cast<int>(most);
    };
    EXPECT_GT(brightest(5), 230);
    EXPECT_LT(brightest(6), 150);
    EXPECT_GT(brightest(6), 90);

    rig.view->ClickRow(5, {}, /*moved=*/false);
    ASSERT_EQ(rig.playlists->GetCurrentElement(), 5);
    rig.view->ClickRow(6, {}, /*moved=*/false);
    EXPECT_TRUE(rig.Selection().empty());
    EXPECT_EQ(rig.view->GetFocusedIndex(), -1);
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 5);
}

TEST(PlaylistComponentTest, WithoutAModelTheViewIsEmptyAndIgnoresClicks)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PlaylistComponent view("Playlist", nullptr);
    view.setBounds(0, 0, 200, 100);
    EXPECT_EQ(view.GetRowCount(), 0);
    view.ClickRow(0, {}, false);
    view.RebuildRows();
    EXPECT_EQ(view.GetSelectionKind(), PlaylistComponent::kNothing);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
