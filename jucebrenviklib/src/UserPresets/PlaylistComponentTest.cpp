#include "jucebrenviklib/src/UserPresets/PlaylistComponent.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "jucebrenviklib/src/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/dialogs/DialogTestFixture.h"
#include "wrapperlib/src/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

SResultListInfos PlaylistViewInfos()
{
    SResultListInfos infos;
    infos.fontSize = 14.0f;
    infos.rowHeight = 30.0f;
    infos.paddingX = 0.02f;
    infos.bgHoverColour = juce::Colour(0xFF303840);
    infos.bgActiveColour = juce::Colour(0xFF2F6FB0);
    infos.textHoverColour = juce::Colours::white;
    infos.textActiveColour = juce::Colours::white;
    infos.textGreyColour = juce::Colour(0xFF9098A0);
    return infos;
}

// A playlist "Gig" of a real database: song "Intro" with three presets,
// then song "Ballad" with one, shown by a view on the desktop.
struct PlaylistViewRig : PresetMenuTesting::PresetMenuRig
{
    PlaylistController* playlists = nullptr;
    std::unique_ptr<PlaylistComponent> view;
    juce::int64 time = 1;

    PlaylistViewRig()
    {
        playlists = dynamic_cast<PlaylistController*>(browser->GetPlaylistController());
        if (playlists == nullptr)
            throw std::runtime_error("no playlist controller");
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
        view = std::make_unique<PlaylistComponent>("Playlist", PlaylistViewInfos(), playlists);
        view->SetTextColour(juce::Colours::white);
        view->setBounds(0, 0, 400, 240);
    }
    ~PlaylistViewRig() { juce::ModifierKeys::currentModifiers = {}; }

    std::string Rows() const
    {
        std::string text;
        for (int row = 0; row < view->GetRowCount(); ++row)
            text += view->IsSongRow(row) ? "[" + view->GetCellText(row, 0) + "]"
                                         : " " + view->GetCellText(row, 0) + "." + view->GetCellText(row, 1);
        return text;
    }

    // Presses and releases on row with mods; moved: the pointer travels
    // 6 pixels with the button down.
    void Click(int row, juce::ModifierKeys mods = {}, bool moved = false)
    {
        juce::ComponentPeer* peer = view->getPeer();
        ASSERT_NE(peer, nullptr);
        const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(view->GetRowHeight());
        const auto send = [&](float x, juce::ModifierKeys keys)
        {
            // The toolkit reads the keys from the current modifiers.
            juce::ModifierKeys::currentModifiers = keys;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, keys,
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, time);
            time += 10;
        };
        // Far enough apart not to count as double clicks.
        time += 1000;
        const juce::ModifierKeys down = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        send(100.0f, down);
        if (moved)
            send(106.0f, down);
        send(moved ? 106.0f : 100.0f, mods);
    }

    std::set<int32_t> Selection() const { return playlists->GetSelectedElements(); }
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

TEST(PlaylistComponentTest, ClicksSelectAndLoadAsTheModifiersSay)
{
    WrapperLib::InstallX11ErrorHandler();
    PlaylistViewRig rig;
    rig.view->addToDesktop(0);
    rig.view->setVisible(true);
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
        EXPECT_EQ(rig.view->GetCurrentRow(), 1);
    }

    // Shift from preset 1 to preset 5 takes the presets, not the header 4.
    rig.Click(5, shift);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{1, 2, 3, 5}));
    EXPECT_EQ(rig.view->GetSelectionKind(), PlaylistComponent::kPresets);
    EXPECT_EQ(rig.playlists->GetCurrentElement(), 1);

    // Command on a selected row takes it out and leaves no focused row.
    rig.Click(3, command);
    EXPECT_EQ(rig.Selection(), (std::set<int32_t>{1, 2, 5}));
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
        // On the browser's dark panel, as the editor shows it.
        juce::Image image(juce::Image::ARGB, rig.view->getWidth(), rig.view->getHeight(), true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colour(0xFF1C2026));
            rig.view->paintEntireComponent(g, false);
        }
        juce::File file = juce::File(shots).getChildFile("playlist-view.png");
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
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
    rig.view.reset();
    ::Brenvik::JuceBrenvikLib::testing::PumpDialogMessages();
    EXPECT_EQ(rig.playlists->GetElements().size(), 9u);
}

TEST(PlaylistComponentTest, WithoutAModelTheViewIsEmptyAndIgnoresClicks)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PlaylistComponent view("Playlist", PlaylistViewInfos(), nullptr);
    view.setBounds(0, 0, 200, 100);
    EXPECT_EQ(view.GetRowCount(), 0);
    view.ClickRow(0, {}, false);
    view.RebuildRows();
    EXPECT_EQ(view.GetSelectionKind(), PlaylistComponent::kNothing);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
