#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3BrowseFiltersScreen.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

std::string FilterBytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int byte : bytes)
        out.push_back(static_cast<char>(byte));
    return out;
}

// key 0 text, 0.
std::string FilterText(const std::string& text)
{
    return FilterBytes({0}) + text + FilterBytes({0});
}

std::vector<std::string> FilterRowTexts(const DRV3BrowseFiltersScreen& screen)
{
    std::vector<std::string> texts;
    for (const auto& row : screen.model.rows)
        texts.push_back(row.text);
    return texts;
}

ControllerEvent FilterEvent(int32_t kind, int32_t number, bool pressed)
{
    ControllerEvent event;
    event.kind = kind;
    event.number = number;
    event.pressed = pressed;
    return event;
}

struct FiltersRig : testing::Drv3Rig
{
    explicit FiltersRig(const std::string& sql = testing::kFilterLevelsCatalogue)
    {
        UseCatalogue(sql);
        EXPECT_TRUE(BuildScreens(R"(<drv3_browser title="Browser"><drv3_browse_filters title="Filters"/>
</drv3_browser>)"));
        Messages();
    }
    DRV3BrowseFiltersScreen& Screen() { return Find<DRV3BrowseFiltersScreen>("Filters"); }
    // Sends what waits for the refresh period.
    std::vector<std::string> Flushed()
    {
        Run([&] { Screen().timerCallback(SysexComponent::kRefreshTimer); });
        return Messages();
    }
};

TEST(DRV3BrowseFiltersScreen, TheTypesAreListedWithTheirIcons)
{
    FiltersRig rig;
    DRV3BrowseFiltersScreen& screen = rig.Screen();
    rig.Run([&] { screen.UpdateScreenContent(true); });
    const std::vector<std::string> expected{
        FilterBytes({40}) + FilterText("TYPES") + FilterBytes({2, 0, 3, 0}),
        FilterBytes({21}) + FilterText("Bass") + FilterBytes({1, 1, 0, 2, 0, 0, 3, 0, 0, 0}),
        FilterBytes({21}) + FilterText("Keys") + FilterBytes({1, 5, 0, 2, 0, 0, 3, 0, 0, 0}),
        FilterBytes({21}) + FilterText("Pad") + FilterBytes({1, 8, 0, 2, 0, 0, 3, 0, 0, 0}),
    };
    EXPECT_EQ(rig.Flushed(), expected);
    EXPECT_TRUE(screen.HasRows());
}

TEST(DRV3BrowseFiltersScreen, AnEmptyFilterAsksToClearTheFiltersAndItsBackKeyReturns)
{
    FiltersRig empty("SELECT 1;");
    empty.Run(
        [&]
        {
            empty.Screen().UpdateScreenContent(true);
            EXPECT_FALSE(empty.Screen().HasRows());
        });
    EXPECT_EQ(empty.Flushed(),
              std::vector<std::string>{FilterBytes({13}) + FilterText("No presets found") +
                                       FilterBytes({1, 1, 0, 2, 1, 1, 1, 0}) + FilterBytes({3}) +
                                       "CLEAR BROWSING FILTERS" + FilterBytes({0, 4, 0, 0})});
    // Its back key returns to browsing presets; an empty list only validates.
    empty.Run(
        [&]
        {
            auto& browser = dynamic_cast<DRV3Browser&>(*empty.Hw().GetControllerBrowser());
            browser.SetState(DRV3Browser::BrowsingFilters, false);
            EXPECT_TRUE(empty.Screen().HandleEvent(FilterEvent(ControllerEvent::kBackButton, 0, true)));
            EXPECT_EQ(browser.GetState(), DRV3Browser::BrowsingPresets);
            EXPECT_FALSE(empty.Screen().HandleEvent(FilterEvent(ControllerEvent::kBackButton, 0, false)));
            EXPECT_TRUE(empty.Screen().HandleEvent(FilterEvent(ControllerEvent::kEncoderClick, 0, false)));
            EXPECT_EQ(empty.Hw().GetRememberedFilterItem(), "");
        });
}

TEST(DRV3BrowseFiltersScreen, CategoriesAndTypeNamesChooseTheListShown)
{
    FiltersRig rig;
    DRV3BrowseFiltersScreen& screen = rig.Screen();
    Brenvik::testing::LogCapture log({"controllers"}, kLogDebug);
    using Mode = DRV3BrowseFiltersScreen::FilteringMode;
    struct Case
    {
        std::string category;
        Mode mode;
        std::string title;
        std::vector<std::string> rows;
        std::string logged;
    };
    const std::vector<Case> cases{
        {"Characteristics", Mode::Genres, "GENRES", {"Warm"}, ""},
        {"Bass", Mode::Genres, "GENRES", {"Warm"}, "Cannot set filtering mode to Bass: unknown mode"},
        {"Sound Banks", Mode::SoundBanks, "BANKS", {"Mine", "Factory"}, ""},
        {"Types", Mode::Types, "TYPES", {"Bass", "Keys", "Pad"}, ""},
        {"Nope",
         Mode::Types,
         "TYPES",
         {"Bass", "Keys", "Pad"},
         "Cannot set filtering mode to Nope: unknown type"},
        {"Bass", Mode::TypeSubtypes, "Bass", {"Deep", "Rubber"}, "Setting selected type: Bass"},
        {"Keys", Mode::TypeSubtypes, "Bass", {"Deep", "Rubber"}, ""},
        {"Genres", Mode::Genres, "GENRES", {"Warm"}, ""},
        {"Instruments", Mode::Instruments, "INSTRUMENTS", {"Morv V"}, ""},
    };
    for (const Case& test : cases)
    {
        log.Clear();
        rig.Run([&] { screen.SetFilteringModeFromString(test.category); });
        EXPECT_EQ(screen.GetFilteringMode(), test.mode) << test.category;
        EXPECT_EQ(screen.model.title, test.title) << test.category;
        EXPECT_EQ(FilterRowTexts(screen), test.rows) << test.category;
        if (!test.logged.empty())
        {
            EXPECT_EQ(log.Matching(test.logged).size(), 1U) << test.category;
        }
    }

    // An instrument's icon comes from its display name.
    ASSERT_EQ(screen.model.rows.size(), 1U);
    EXPECT_EQ(screen.model.rows[0].icon, std::optional<uint16_t>(DRV3::kGenericInstrumentIcon));

    // The subtypes carry the type's icon as the default row icon.
    rig.Run(
        [&]
        {
            screen.SetFilteringModeFromString("Types");
            screen.SetFilteringModeFromString("Bass");
        });
    rig.Flushed();
    rig.Run([&] { screen.Display(false); });
    const std::vector<std::string> sent = rig.Flushed();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0], FilterBytes({40}) + FilterText("Bass") + FilterBytes({2, 0, 2, 0}));
    EXPECT_EQ(sent[2],
              FilterBytes({21}) + FilterText("Rubber") + FilterBytes({1, 1, 0, 2, 0, 0, 3, 0, 0, 0}));
    // From the subtypes back to the types asks no restore.
    rig.Run(
        [&]
        {
            rig.Hw().SetFilterRestorePending(false);
            screen.SetFilteringModeFromString("Types");
            EXPECT_FALSE(rig.Hw().IsFilterRestorePending());
            screen.SetFilteringModeFromString("Sound Banks");
            EXPECT_TRUE(rig.Hw().IsFilterRestorePending());
        });
}

TEST(DRV3BrowseFiltersScreen, TheCursorFollowsTheBrowserAndTheValidatedValueComesBack)
{
    FiltersRig rig;
    DRV3BrowseFiltersScreen& screen = rig.Screen();
    auto& browser = *rig.presetBrowser;
    rig.Run(
        [&]
        {
            // The banks open (the user's first): the screen lists them under
            // the browser's item.
            const auto shown = [&]
            {
                const JuceBrenvikLib::PresetBrowserController::BrowsingInfo info =
                    browser.Hardware().GetBrowsingInfo();
                rig.Hw().ShowFilterInfo({info.firstText, info.secondText, info.thirdText, info.current});
            };
            rig.Hw().SetFilterCategory(2);
            shown();
            EXPECT_EQ(screen.GetFilteringMode(), DRV3BrowseFiltersScreen::SoundBanks);
            EXPECT_EQ(FilterRowTexts(screen), (std::vector<std::string>{"Mine", "Factory"}));
            EXPECT_EQ(screen.model.cursor, 0U);
            // The encoder moves the browser's selection; the cursor follows.
            EXPECT_TRUE(screen.HandleEvent(FilterEvent(ControllerEvent::kEncoderTurn, 1, false)));
            EXPECT_EQ(screen.model.cursor, 1U);
            ASSERT_NE(browser.Hardware().Tree().Current(), nullptr);
            EXPECT_EQ(browser.Hardware().Tree().Current()->highlighted, 1);
            EXPECT_TRUE(screen.HandleEvent(FilterEvent(ControllerEvent::kEncoderClick, 0, true)));
            EXPECT_TRUE(screen.HandleEvent(FilterEvent(ControllerEvent::kEncoderClick, 0, false)));
            EXPECT_EQ(rig.Hw().GetRememberedFilterItem(), "Factory");

            // Elsewhere and back: the browser is taken to the remembered bank.
            rig.Hw().SetFilterCategory(0);
            shown();
            EXPECT_EQ(screen.GetFilteringMode(), DRV3BrowseFiltersScreen::Types);
            EXPECT_EQ(rig.Hw().GetRememberedFilterItem(), "");
            rig.Hw().SetFilterCategory(2);
            ASSERT_NE(browser.Hardware().Tree().Current(), nullptr);
            EXPECT_EQ(browser.Hardware().Tree().Current()->highlighted, 0);
            shown();
            EXPECT_FALSE(rig.Hw().IsFilterRestorePending());
            EXPECT_EQ(screen.model.cursor, 1U);
            ASSERT_NE(browser.Hardware().Tree().Current(), nullptr);
            EXPECT_EQ(browser.Hardware().Tree().Current()->highlighted, 1);

            // The back key leaves a category's own list: the browser rests at
            // its root and the key goes on to the component after the screen.
            EXPECT_FALSE(screen.HandleEvent(FilterEvent(ControllerEvent::kBackButton, 0, true)));
            const auto* node = browser.Hardware().Tree().Current();
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node, &browser.Hardware().Tree().Root());
        });

    // A rebuild keeps the cursor on its value; a missing value is logged.
    Brenvik::testing::LogCapture log({"controllers"}, kLogError);
    rig.Run(
        [&]
        {
            screen.UpdateScreenContent(false);
            EXPECT_EQ(screen.model.cursor, 1U);
            screen.SetSelected("Elsewhere");
            EXPECT_EQ(screen.model.cursor, 1U);
        });
    EXPECT_EQ(log.Matching("Filter Elsewhere not found in list view").size(), 1U);
}

TEST(DRV3BrowseFiltersScreen, WithoutABrowserControllerTheRebuildFailsAndShowingItLogs)
{
    testing::Drv3Rig rig;
    ASSERT_TRUE(rig.BuildScreens(R"(<drv3_browser title="Browser"><drv3_browse_filters title="Filters"/>
</drv3_browser>)"));
    auto& screen = rig.Find<DRV3BrowseFiltersScreen>("Filters");
    rig.Run(
        [&]
        {
            rig.controller.GetPresetManager()->SetBrowserController(nullptr);
            EXPECT_THROW(screen.UpdateScreenContent(true), std::runtime_error);
            EXPECT_THROW(screen.OnFilterInfo({"Deep", "Bass", "", false}), std::runtime_error);
        });
    // Shown, it only logs.
    Brenvik::testing::LogCapture log({"controllers"}, kLogError);
    rig.Run(
        [&]
        {
            screen.SetVisible(false);
            EXPECT_NO_THROW(screen.SetVisible(true));
        });
    EXPECT_EQ(
        log.Matching("Filters: cannot list the filter values: The preset Browser Controller hasn't been "
                     "created yet")
            .size(),
        1U);
}

} // namespace
} // namespace Brenvik::WrapperLib
