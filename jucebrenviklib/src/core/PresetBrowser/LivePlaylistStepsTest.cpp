#include "jucebrenviklib/src/core/PresetBrowser/LivePlaylistSteps.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/LoadingHost.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A browser whose live playlist "Live" is [A] Warm Saw [B] Pad, shown live,
// and whose loads are recorded by file name.
struct LiveRig : testing::ControllerEditRig
{
    WrapperLib::PresetManager manager{nullptr};
    std::unique_ptr<PresetBrowserController> browser;
    PlaylistController* playlists = nullptr;
    std::vector<std::string> loads;

    LiveRig()
    {
        const std::string warm = Write("Pads", "Warm");
        const std::string saw = Write("Leads", "Saw");
        const std::string pad = Write("Pads", "Pad");
        Start();
        controller.reset();
        browser = std::make_unique<PresetBrowserController>(
            database, &manager, std::vector<std::string>{"Morv V"}, testing::SystemSqliteLibrary());
        testing::StartRecordingLoads(*browser, loads);
        playlists = dynamic_cast<PlaylistController*>(browser->GetPlaylistController());
        std::string name = "Live";
        std::string error;
        if (playlists == nullptr || !playlists->CreatePlaylist(name, error, /*makeUnique=*/false, {}) ||
            !playlists->AddSong(name, "A", error, /*makeUnique=*/false) ||
            !playlists->AddSong(name, "B", error, /*makeUnique=*/false))
            throw std::runtime_error("no playlist: " + error);
        playlists->AddPresetToSong(warm, name, "A");
        playlists->AddPresetToSong(saw, name, "A");
        playlists->AddPresetToSong(pad, name, "B");
        playlists->SetPlaylist(name);
        playlists->SetPlaylistViewOpen(true);
    }
    // The names of the loaded files, and of the current element.
    std::vector<std::string> Loaded() const
    {
        std::vector<std::string> names;
        for (const std::string& path : loads)
            names.push_back(std::filesystem::path(path).filename().string());
        return names;
    }
    int32_t Current() const { return playlists->GetCurrentElement(); }
};

// An encoder browses the live playlist's presets, passing song headers and
// stopping at its ends; pushing it loads the browsed one.
TEST(LivePlaylistStepsTest, TheEncoderBrowsesThePlaylistAndPushingLoads)
{
    LiveRig rig;
    PresetBrowserController& browser = *rig.browser;
    ASSERT_EQ(rig.playlists->GetElements().size(), 5u);
    EXPECT_EQ(browser.GetBrowsedPresetId().name, "");

    struct Step
    {
        BrowseDelta step;
        int32_t current;
        std::string name;
    };
    const Step steps[] = {
        {{0, 0.0f}, 1, "Warm"},                        // none current: the first preset
        {{1, 0.0f}, 2, "Saw"},  {{1, 0.0f}, 4, "Pad"}, // the song header is passed
        {{1, 0.0f}, 4, "Pad"},                         // the end stops
        {{-3, 0.0f}, 2, "Saw"},                        // one element per step
        {{0, 0.9f}, 2, "Saw"},                         // a fraction moves nothing
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(std::to_string(s.step.steps) + " " + std::to_string(s.step.delta));
        EXPECT_EQ(browser.BrowsePreset(s.step).name, s.name);
        EXPECT_EQ(rig.Current(), s.current);
    }
    EXPECT_TRUE(rig.loads.empty());
    EXPECT_EQ(browser.GetBrowsedPresetId().name, "Saw");
    const PresetBrowserController::BrowsingInfo info = browser.Hardware().GetBrowsingInfo();
    EXPECT_EQ(info.secondText, "A");
    EXPECT_NE(info.firstText.find("Saw"), std::string::npos) << info.firstText;

    browser.LoadBrowsedPreset();
    EXPECT_EQ(rig.Loaded(), std::vector<std::string>{"Saw"});
}

// The hardware display shows one of the playlist's presets: with none
// current, the first becomes current without loading, and the playlist's
// views follow it.
TEST(LivePlaylistStepsTest, TheDisplayShowsTheFirstPresetWhenNoneIsCurrent)
{
    struct Recorder : IPlaylistController::IView
    {
        std::vector<std::string> told;
        void PlaylistContentChanged() override {}
        void CurrentElementChanged(int32_t element) override
        {
            told.push_back("current " + std::to_string(element));
        }
        void ShowElement(int32_t element) override { told.push_back("show " + std::to_string(element)); }
        void SelectedElementChanged(int32_t) override {}
    };
    LiveRig rig;
    Recorder view;
    rig.playlists->AddView(&view);
    ASSERT_EQ(rig.Current(), -1);

    PresetBrowserController::BrowsingInfo info = rig.browser->Hardware().GetBrowsingInfo();
    EXPECT_EQ(rig.Current(), 1);
    EXPECT_NE(info.firstText.find("Warm"), std::string::npos) << info.firstText;
    EXPECT_EQ(info.secondText, "A");
    EXPECT_NE(std::find(view.told.begin(), view.told.end(), "current 1"), view.told.end());
    EXPECT_NE(std::find(view.told.begin(), view.told.end(), "show 1"), view.told.end());
    EXPECT_TRUE(rig.loads.empty());

    // A current element stays.
    ASSERT_TRUE(rig.playlists->SetCurrentElement(4, true));
    info = rig.browser->Hardware().GetBrowsingInfo();
    EXPECT_EQ(rig.Current(), 4);
    EXPECT_NE(info.firstText.find("Pad"), std::string::npos) << info.firstText;
    rig.playlists->RemoveView(&view);
}

// The previous and next buttons and the arrow keys load the neighbouring
// preset of the playlist; while the hardware browses, the buttons go from
// song to song.
TEST(LivePlaylistStepsTest, ButtonsAndArrowsLoadTheNeighbouringPresets)
{
    LiveRig rig;
    PresetBrowserController& browser = *rig.browser;
    ASSERT_TRUE(rig.playlists->SetCurrentElement(2, true));
    browser.SelectNext(true);
    browser.SelectNext(true); // the last preset: nothing more
    EXPECT_EQ(rig.Loaded(), std::vector<std::string>{"Pad"});
    EXPECT_TRUE(browser.HandleKeyPress(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_FALSE(browser.HandleKeyPress(juce::KeyPress('a')));
    EXPECT_FALSE(
        browser.HandleKeyPress(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(rig.Loaded(), (std::vector<std::string>{"Pad", "Saw"}));
    EXPECT_EQ(rig.Current(), 2);

    browser.Hardware().StartBrowsing();
    browser.SelectNext(false);
    EXPECT_EQ(rig.Current(), 4);
    EXPECT_EQ(rig.Loaded().back(), "Pad");

    // Without the live playlist the keys are the list's.
    rig.playlists->SetPlaylistViewOpen(false);
    EXPECT_FALSE(browser.HandleKeyPress(juce::KeyPress(juce::KeyPress::downKey)));
}

// A host's bank select chooses a playlist, then a song, and its program
// change a preset of that song; a new playlist starts from its first song.
TEST(LivePlaylistStepsTest, BankSelectsAndProgramChangesChooseFromThePlaylists)
{
    LiveRig rig;
    PresetBrowserController& browser = *rig.browser;
    std::string name = "Short";
    std::string error;
    ASSERT_TRUE(rig.playlists->CreatePlaylist(name, error, false, {})) << error;
    ASSERT_TRUE(rig.playlists->AddSong(name, "Only", error, false)) << error;
    rig.playlists->AddPresetToSong(rig.root + "/Morv V/User/Leads/Saw", name, "Only");
    const std::vector<PlaylistInfo>& lists = rig.playlists->GetPlaylists();
    ASSERT_EQ(lists.size(), 2u);
    const int32_t shortIndex = lists[0].name == "Short" ? 0 : 1;

    EXPECT_FALSE(browser.SelectPlaylist(2));
    EXPECT_FALSE(browser.SelectPlaylist(-1));
    EXPECT_TRUE(browser.SelectSong(1));
    EXPECT_FALSE(browser.SelectSong(2));
    EXPECT_TRUE(browser.SelectPlaylistPreset(0));
    EXPECT_EQ(rig.Loaded(), std::vector<std::string>{"Pad"});

    EXPECT_TRUE(browser.SelectPlaylist(shortIndex));
    EXPECT_EQ(rig.playlists->GetCurrentPlaylist(), "Short");
    EXPECT_TRUE(browser.SelectPlaylistPreset(0));
    EXPECT_EQ(rig.Loaded(), (std::vector<std::string>{"Pad", "Saw"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
