#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/FakeBrowserView.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/LoadingHost.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;

// Keeps what it would hand to the preset manager and the hardware.
class WalkController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    Names loads;
    std::vector<BrowsingInfo> sent;
    std::vector<PresetDataId> sentPresets;
    void SendBrowsingInfoToHardware(const BrowsingInfo& info) override { sent.push_back(info); }
    void SendPresetInfoToHardware(const PresetDataId& id) override { sentPresets.push_back(id); }
    std::string GetHardwareLikedMark() override { return "F "; }
};

// Two types with their subtypes, and banks, in a real database file.
class BrowsingWalkTest : public ::testing::Test
{
protected:
    BrowsingWalkTest()
    {
        controller =
            std::make_unique<WalkController>(path, nullptr, Names{"Morv V"}, testing::SystemSqliteLibrary());
        testing::StartRecordingLoads(*controller, controller->loads);
        testing::RunSqliteShell(
            path,
            "INSERT OR IGNORE INTO Variations (key_id, name, display_name, instrument_id) VALUES (1, "
            "'Morv', 'Morv V', 51);"
            "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
            "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Keys');"
            "INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (1, 'Deep', 1), (2, 'Rubber', 1), "
            "(3, 'Grand', 2);"
            "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1), (2, 'Mine', 0);"
            "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, type_v2, subtype_v2, "
            "file_path, time_last_save, mode) VALUES (1, 'a', 51, 1, 1, 1, 1, '/a', '0', 0), "
            "(2, 'b', 51, 1, 2, 1, 2, '/b', '0', 0), (3, 'c', 51, 1, 1, 2, 3, '/c', '0', 0);");
        controller->UpdateSmartFilledControllers(true);
        controller->Hardware().BuildTree();
    }
    // Title and item on the display.
    static std::string Shown(const PresetBrowserController::BrowsingInfo& info)
    {
        return info.secondText + "/" + info.firstText + (info.current ? "*" : "");
    }
    std::string Shown() const { return Shown(controller->Hardware().GetBrowsingInfo()); }

    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempFolder folder;
    std::string path = folder / "db.db3";
    std::unique_ptr<WalkController> controller;
};

TEST_F(BrowsingWalkTest, TheEncoderWalksCategoriesItemsAndBack)
{
    EXPECT_EQ(Shown(), "/");
    controller->Hardware().StartBrowsing();
    EXPECT_TRUE(controller->Hardware().Tree().IsHardwareBrowsing());
    ASSERT_EQ(controller->sent.size(), 1u);
    EXPECT_EQ(Shown(controller->sent[0]), "Types/Bass");

    // Steps clamp at the ends of the list; fractions add up, and a turn
    // leaves its remainder (-0.6 steps back and leaves 0.4).
    struct Step
    {
        BrowseDelta delta;
        std::string shown;
    };
    const Step steps[] = {{{1, 0.0f}, "Types/Keys"},  {{1, 0.0f}, "Types/Keys"}, {{0, -0.3f}, "Types/Keys"},
                          {{0, -0.3f}, "Types/Bass"}, {{0, 0.1f}, "Types/Bass"}, {{0, 0.1f}, "Types/Keys"},
                          {{-1, 0.0f}, "Types/Bass"}};
    for (const Step& step : steps)
        EXPECT_EQ(Shown(controller->Hardware().BrowseStep(step.delta, true)), step.shown);

    // Entering a type filters by it and titles its subtypes by it.
    EXPECT_EQ(Shown(controller->Hardware().BrowseEnter(true)), "Bass/Deep");
    EXPECT_EQ(controller->FilterLists().Types().GetSelection(), (std::set<std::string>{"Bass"}));
    EXPECT_EQ(controller->GetRows().size(), 2u);
    EXPECT_EQ(Shown(controller->Hardware().BrowseStep({1, 0.0f}, true)), "Bass/Rubber");

    // Entering a subtype narrows the list to it; the leaf shows no item.
    EXPECT_EQ(Shown(controller->Hardware().BrowseEnter(true)), "Rubber/");
    EXPECT_EQ(controller->FilterLists().Subtypes().GetSelection(), (std::set<std::string>{"Rubber"}));
    ASSERT_EQ(controller->GetRows().size(), 1u);
    EXPECT_EQ(controller->GetRows()[0].filePath, "/b");

    // Without leaf browsing a step on the leaf goes back to the types,
    // with the filters cleared.
    EXPECT_EQ(Shown(controller->Hardware().BrowseStep({1, 0.0f}, true)), "Types/Bass");
    EXPECT_TRUE(controller->FilterLists().Subtypes().GetSelection().empty());

    const PresetDataId browsed = controller->Hardware().StopBrowsing();
    EXPECT_FALSE(controller->Hardware().Tree().IsHardwareBrowsing());
    EXPECT_EQ(controller->Hardware().Tree().Current(), nullptr);
    EXPECT_EQ(Shown(), "/");
    ASSERT_EQ(controller->sentPresets.size(), 1u);
    EXPECT_EQ(controller->sentPresets[0].name, browsed.name);
}

TEST_F(BrowsingWalkTest, ALeafBrowsesThePresetsWhenTheHardwareAsks)
{
    // A liked preset carries the hardware's mark beside it.
    testing::RunSqliteShell(path, "UPDATE Preset_Id SET favorite = 1 WHERE key_id = 1;");
    controller->Hardware().browsingOptions[0] = true;
    controller->Hardware().StartBrowsing();
    controller->Hardware().BrowseEnter(true);
    const PresetBrowserController::BrowsingInfo leaf = controller->Hardware().BrowseEnter(true);
    EXPECT_EQ(Shown(leaf), "Deep/a");
    EXPECT_EQ(leaf.thirdText, "F ");
    ASSERT_EQ(controller->GetRows().size(), 1u);
    // Entering the leaf loads the browsed preset, which then shows as current.
    controller->Hardware().BrowseEnter(true);
    EXPECT_EQ(controller->loads, (Names{"/a"}));
    EXPECT_EQ(Shown(), "Deep/a*");
}

TEST_F(BrowsingWalkTest, SteppingBackBeforeTheFirstSubtype)
{
    struct Case
    {
        int32_t option;
        std::string afterStep;
        std::string afterEnter;
    };
    // Marked: the display offers "Back", which the push takes.
    const Case cases[] = {
        {2, "Bass/Back", "Types/Bass"}, {5, "Bass/Deep", "Deep/"}, {-1, "Types/Bass", "Bass/Deep"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        controller->Hardware().browsingOptions = {};
        if (c.option >= 0)
            controller->Hardware().browsingOptions[static_cast<size_t>(c.option)] = true;
        controller->Hardware().StartBrowsing();
        ASSERT_EQ(Shown(controller->Hardware().BrowseEnter(true)), "Bass/Deep");
        EXPECT_EQ(Shown(controller->Hardware().BrowseStep({-1, 0.0f}, true)), c.afterStep);
        EXPECT_EQ(Shown(controller->Hardware().BrowseEnter(true)), c.afterEnter);
        controller->Hardware().StopBrowsing();
    }
}

// Another list mode under the walk: an item still listed keeps the
// highlight, one the new list lacks gives way; the display is told.
TEST_F(BrowsingWalkTest, AListModeChangeKeepsTheWalkOnAListedItem)
{
    controller->Hardware().StartBrowsing();
    controller->Hardware().BrowseStep({1, 0.0f}, /*clamp=*/true);
    ASSERT_EQ(Shown(), "Types/Keys");
    testing::RunSqliteShell(path, "UPDATE Preset_Id SET favorite = 1 WHERE name = 'a';");
    const size_t sent = controller->sent.size();
    controller->SetPresetListMode(kListFavourites, /*clearFilters=*/false);
    ASSERT_EQ(controller->sent.size(), sent + 1);
    EXPECT_EQ(Shown(controller->sent.back()), Shown());
    EXPECT_EQ(Shown(), "Types/Bass");
}

TEST_F(BrowsingWalkTest, CategoriesAreChosenByKind)
{
    // A screen reader hears the category and its item.
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(true);
    testing::LogCapture heard({"gui"});
    controller->Hardware().BrowseSoundBanks();
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(false);
    EXPECT_FALSE(controller->Hardware().Tree().IsHardwareBrowsing());
    ASSERT_FALSE(controller->sent.empty());
    EXPECT_EQ(Shown(controller->sent.back()),
              "Sound Banks/" + controller->FilterLists().Banks().GetItemAt(0));
    EXPECT_EQ(
        heard.Matching("announced: Browsing Sound Banks, " + controller->FilterLists().Banks().GetItemAt(0))
            .size(),
        1u);
    EXPECT_EQ(controller->Hardware().Tree().Current()->kind, PresetBrowserController::kSoundBanksNode);

    // A kind the tree lacks leaves the walk where going back put it.
    controller->FilterLists().Types().SetSelectedItems({"Keys"}, /*notify=*/true);
    const size_t sent = controller->sent.size();
    testing::LogCapture log({"controllers"});
    controller->Hardware().SetCurrentFilterCategory(PresetBrowserController::kInstrumentsNode,
                                                    /*resetFilters=*/true);
    EXPECT_EQ(log.Matching("[SetCurrentFilterCategory] : Subvisitable not found - " +
                           std::to_string(PresetBrowserController::kInstrumentsNode))
                  .size(),
              1u);
    EXPECT_EQ(controller->sent.size(), sent);
    EXPECT_EQ(Shown(), "Types/Bass");
    EXPECT_EQ(controller->GetRows().size(), 3u);
}

TEST_F(BrowsingWalkTest, BackToTheRootEntersTheFirstListUnlessTheHardwareKeepsItsDisplay)
{
    struct Case
    {
        bool keeps;
        std::string shown;
    };
    const Case cases[] = {{false, "Types/Bass"}, {true, "Root/Types"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keeps);
        controller->Hardware().hardwareKeepsRootDisplay = c.keeps;
        controller->Hardware().BrowseSoundBanks();
        controller->Hardware().BrowseBack(false);
        EXPECT_EQ(Shown(), c.shown);
        // At the root already, back stays there (or in the first list).
        controller->Hardware().BrowseBack(false);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(controller->Hardware().Tree().Current() == &controller->Hardware().Tree().Root(), c.keeps);
    }

    // Leaving filter browsing releases Shift and leaves no list current.
    controller->Hardware().shiftHeld = true;
    controller->Hardware().LeaveFilterBrowsing();
    EXPECT_FALSE(controller->Hardware().shiftHeld);
    EXPECT_EQ(controller->Hardware().Tree().Current(), nullptr);
}

TEST_F(BrowsingWalkTest, NextAndPreviousStepTheLevelAboveWhileBrowsing)
{
    controller->Hardware().StartBrowsing();
    controller->Hardware().BrowseEnter(true);
    ASSERT_EQ(Shown(controller->Hardware().BrowseEnter(true)), "Deep/");
    controller->loads.clear();
    struct Case
    {
        bool next;
        std::string shown;
        std::string row;
    };
    // The next subtype of the same type, clamped at the last one.
    const Case cases[] = {{true, "Rubber/", "/b"}, {true, "Rubber/", "/b"}, {false, "Deep/", "/a"}};
    for (const Case& c : cases)
    {
        if (c.next)
            controller->SelectNext(false);
        else
            controller->SelectPrevious(false);
        EXPECT_EQ(Shown(), c.shown);
        ASSERT_EQ(controller->GetRows().size(), 1u);
        EXPECT_EQ(controller->GetRows()[0].filePath, c.row);
    }
    EXPECT_TRUE(controller->loads.empty());
    // The step presets flag steps the list as without browsing.
    controller->SelectNext(true);
    EXPECT_EQ(controller->loads.size(), 1u);
}

TEST_F(BrowsingWalkTest, TheHighlightedItemBecomesTheOnlySelection)
{
    controller->FilterLists().Types().SetSelectedItems({"Bass", "Keys"}, /*notify=*/true);
    controller->FilterLists().SoundBanks().SetSelectedItems({"Mine"}, /*notify=*/false);
    controller->Hardware().SetCurrentFilterCategory(PresetBrowserController::kTypesNode,
                                                    /*resetFilters=*/false);
    controller->Hardware().BrowseStep({1, 0.0f}, /*clamp=*/true);
    controller->Hardware().ApplyHighlightedItem();
    EXPECT_EQ(controller->FilterLists().Types().GetSelection(), (std::set<std::string>{"Keys"}));
    EXPECT_EQ(controller->GetRows().size(), 1u);
}

// The hardware walks the lists and buttons of the browser view that binds,
// and a closed view's buttons are never touched by the walk.
TEST_F(BrowsingWalkTest, ABoundViewRebuildsTheTreeOverItsButtons)
{
    const auto names = [this]
    {
        Names found;
        for (const auto& node : controller->Hardware().Tree().Root().children)
            found.push_back(node->name);
        return found;
    };
    const Names before = names();
    ASSERT_EQ(std::count(before.begin(), before.end(), "Artists"), 1);
    controller->FilterLists().Artists().enabled = false;
    auto view = std::make_unique<testing::FakeBrowserView>();
    auto button = std::make_unique<juce::Component>("Types Filter Button");
    view->addAndMakeVisible(*button);
    controller->setBrowserComponent(view.get());
    EXPECT_EQ(names(), (Names{"Types", "My Favorites", "Characteristics", "Sound Banks"}));
    const auto& types = *controller->Hardware().Tree().Root().children.front();
    EXPECT_EQ(types.itemView.getComponent(), button.get());

    controller->SetBrowserOpen(false);
    button.reset();
    view.reset();
    EXPECT_EQ(types.itemView.getComponent(), nullptr);
    controller->Hardware().StartBrowsing();
    EXPECT_EQ(Shown(controller->Hardware().BrowseEnter(true)), "Bass/Deep");
    controller->Hardware().StopBrowsing();
}

// Entering a category from the root browses the list: a browser on its
// home page shows every preset; entering further down does not ask again.
TEST_F(BrowsingWalkTest, EnteringFromTheRootLeavesTheHomePage)
{
    struct HomeView : testing::FakeBrowserView
    {
        void ShowAllSoundsIfHome() override { ++asked; }
        int asked = 0;
    } view;
    controller->setBrowserComponent(&view);
    controller->Hardware().BuildTree();
    controller->Hardware().StartBrowsing();
    const int atStart = view.asked;
    EXPECT_GE(atStart, 1);
    controller->Hardware().BrowseEnter(true);
    EXPECT_EQ(view.asked, atStart);
    controller->Hardware().StopBrowsing();
    controller->SetBrowserOpen(false);
}

// The browser controller's lines, each read back with its category and
// level: the filter lists' refresh, a favourite that cannot be read, and
// what the hardware's browsing announces while accessibility is on (at
// debug level, after the place the line was written at).
TEST_F(BrowsingWalkTest, TheBrowserControllersLinesHaveTheirTextCategoryAndLevel)
{
    using Entry = testing::LogCapture::Entry;
    struct Case
    {
        std::function<void()> write;
        Entry expected;
    };
    controller->FilterLists().Banks().updateAvailability = true;
    const std::vector<Case> cases = {
        {[&] { controller->UpdateSmartFilledMatchingNames(); }, {"timing", "info", "Update Packs."}},
        {[&]
         {
             controller->SetFavorite(1, /*favourite=*/true, /*notifyViews=*/false, -1,
                                     /*updateDatabase=*/true);
         },
         {"preset", "error", "[PresetBrowserController::SetFavorite] Cannot read preset /a"}},
        {[&] { controller->Hardware().StartBrowsing(); },
         {"gui", "debug", "[Accessibility] announced: Browsing Types, Bass"}},
        {[&] {
             controller->Hardware().BrowseStep({1, 0.0f}, /*clamp=*/true);
         },
         {"gui", "debug", "[Accessibility] announced: Keys"}},
    };
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(true);
    for (const Case& c : cases)
    {
        testing::LogCapture log({"timing", "preset", "gui"}, kLogDebug);
        c.write();
        std::vector<std::string> seen;
        bool found = false;
        for (const std::string& line : log.Lines())
        {
            const Entry entry = testing::LogCapture::Split(line);
            seen.push_back(entry.category + "|" + entry.level + "|" + entry.text);
            // A debug line begins with the place it was written at.
            const std::string placed = "] " + c.expected.text;
            const bool text =
                entry.text == c.expected.text ||
                (entry.text.size() > placed.size() &&
                 entry.text.compare(entry.text.size() - placed.size(), placed.size(), placed) == 0);
            found =
                found || (entry.category == c.expected.category && entry.level == c.expected.level && text);
        }
        EXPECT_TRUE(found) << c.expected.text << " among:\n" << ::testing::PrintToString(seen);
    }
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(false);
    controller->Hardware().StopBrowsing();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
