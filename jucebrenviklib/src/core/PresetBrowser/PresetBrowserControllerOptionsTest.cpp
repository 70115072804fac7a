#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/LoadingHost.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;

// Keeps the loads it would hand to the preset manager.
class OptionsController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    Names loads;
};

// Banks of every kind, typed presets, characteristics and tags in a real
// database file.
class BrowserOptionsTest : public ::testing::Test
{
protected:
    BrowserOptionsTest()
    {
        controller = std::make_unique<OptionsController>(path, nullptr, Names{"Morv V"},
                                                         testing::SystemSqliteLibrary());
        testing::StartRecordingLoads(*controller, controller->loads);
        effect = GetInstrumentIndexesOfKind().front();
        Sql("INSERT OR IGNORE INTO Instruments (key_id, name, display_name, version, category_id) VALUES "
            "(26, "
            "'Keys', 'Keys', '1', 0), (" +
            effect +
            ", 'Fx', 'Fx', '1', 9);"
            "INSERT OR IGNORE INTO Variations (key_id, name, display_name, instrument_id) VALUES (1, "
            "'Morv', 'Morv V', 51);"
            "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
            "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Keys');"
            "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1), (2, 'Empty Factory', 1), "
            "(3, 'Keys Only', 1), (4, 'Mine', 0), (5, 'Mine Too', 0);"
            "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, type_v2, "
            "file_path, time_last_save, mode) VALUES (1, 'a', 51, 1, 1, 1, '/a', '0', 0), (2, 'b', 51, 1, "
            "1, 2, '/b', '0', 0), (3, 'c', 51, 1, 1, 1, '/c', '0', 0), (4, 'k', 26, 1, 3, 1, '/k', '0', "
            "0), (5, 'm', 26, 1, 5, 1, '/m', '0', 0), (6, 'fx', " +
            effect +
            ", 1, 1, 1, '/fx', '0', 0);"
            "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Characteristics');"
            "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Zesty', 1), (2, 'Vintage "
            "Factory', 1), (3, 'apple', 1), (4, 'Only In Effects', 1);"
            "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, 1), (1, 2), (2, "
            "3), "
            "(6, 4);"
            "INSERT INTO Tags_V2 (key_id, idx, name, display_name, show_in_menu) VALUES (1, 1, 'red', 'Red', "
            "1), "
            "(2, 0, 'gray', 'Gray', 1), (3, 2, 'hidden', 'Hidden', 0);");
    }
    void Sql(const std::string& sql) const { testing::RunSqliteShell(path, sql); }
    static Names Dump(const PresetBrowserController::BrowsingNode& node)
    {
        Names lines;
        for (const auto& child : node.children)
        {
            lines.push_back(child->name + ":" + std::to_string(child->kind));
            for (const std::string& line : Dump(*child))
                lines.push_back("  " + line);
        }
        return lines;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempFolder folder;
    std::string path = folder / "db.db3";
    std::string effect;
    std::unique_ptr<OptionsController> controller;
};

TEST_F(BrowserOptionsTest, BankNamesByKind)
{
    struct Case
    {
        int32_t kind;
        Names banks;
    };
    // Single presets of instrument 26 alone make no factory bank; a bank
    // without presets is listed.
    const Case cases[] = {
        {0, {"Factory", "Empty Factory"}},
        {1, {"Mine", "Mine Too"}},
        {2, {"Factory", "Empty Factory", "Mine"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controller->GetBankNames(c.kind), c.banks) << c.kind;
    EXPECT_TRUE(controller->HasBank("Mine"));
    EXPECT_FALSE(controller->HasBank("Factory"));
    EXPECT_FALSE(controller->HasBank("mine"));
}

TEST_F(BrowserOptionsTest, CharacteristicsByTypeCompleteTheBuiltInOnes)
{
    std::map<std::string, Names> byType;
    controller->GetCharacteristicNamesByType(byType);
    Names expected{"Vintage Factory", "apple", "Zesty"};
    for (const std::string& word : InstrumentCharacteristics().at("Characteristics"))
        if (std::find(expected.begin(), expected.end(), word) == expected.end())
            expected.push_back(word);
    EXPECT_EQ(byType.at("Characteristics"), expected);
    EXPECT_EQ(byType.size(), InstrumentCharacteristics().size());

    Names all;
    controller->GetCharacteristicNames(all);
    EXPECT_EQ(all.front(), "Vintage Factory");
    EXPECT_EQ(std::count(all.begin(), all.end(), "Only In Effects"), 0);
}

TEST_F(BrowserOptionsTest, TheBrowsingTreeFollowsTheEnabledLists)
{
    controller->Hardware().BuildTree();
    const Names full{"Types:1",
                     "  :2",
                     "    :5",
                     "My Favorites:6",
                     "  Liked Sounds:7",
                     "  Gray:8",
                     "  Red:8",
                     "Characteristics:4",
                     "  :5",
                     "Sound Banks:3",
                     "  :5",
                     "Artists:11",
                     "  :5"};
    EXPECT_EQ(Dump(controller->Hardware().Tree().Root()), full);

    // Rebuilt tags keep their one branch, in its place.
    controller->Hardware().UpdateTagsList();
    EXPECT_EQ(Dump(controller->Hardware().Tree().Root()), full);

    controller->FilterLists().Types().enabled = false;
    controller->FilterLists().Artists().enabled = false;
    controller->Hardware().BuildTree();
    EXPECT_EQ(Dump(controller->Hardware().Tree().Root()),
              (Names{"My Favorites:6", "  Liked Sounds:7", "  Gray:8", "  Red:8", "Characteristics:4", "  :5",
                     "Sound Banks:3", "  :5"}));
}

TEST_F(BrowserOptionsTest, QuickTypesFilterAndLoadTheFirstPreset)
{
    controller->UpdateSmartFilledControllers(true);
    ASSERT_EQ(controller->GetRows().size(), 3u);
    struct Case
    {
        int32_t current;
        int32_t pressed;
        std::set<std::string> types;
        size_t rows;
    };
    const Case cases[] = {
        {0, 5, {"Bass"}, 2},
        // The same button again clears the filter.
        {5, 5, {}, 3},
        {0, 8, {"Keys"}, 1},
        {8, 5, {"Bass"}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pressed);
        controller->loads.clear();
        EXPECT_TRUE(controller->Hardware().SelectQuickTypeFilter(c.current, c.pressed));
        EXPECT_EQ(controller->FilterLists().Types().GetSelection(), c.types);
        EXPECT_EQ(controller->GetRows().size(), c.rows);
        EXPECT_EQ(controller->loads.size(), c.rows > 0 ? 1u : 0u);
        if (c.rows > 0)
        {
            EXPECT_EQ(controller->loads[0], controller->GetRows()[0].filePath);
        }
    }
    EXPECT_EQ(controller->Hardware().Tree().GetQuickType(), 5);
    controller->Hardware().SelectQuickTypeFilter(5, 9);
    EXPECT_EQ(controller->FilterLists().Variations().GetSelection(), (std::set<std::string>{"Multi"}));
    EXPECT_TRUE(controller->FilterLists().Types().GetSelection().empty());
}

// A quick type leaves the live playlist for the library, and a screen
// reader hears the type or the instrument chosen.
TEST_F(BrowserOptionsTest, AQuickTypeLeavesTheLivePlaylistAndIsAnnounced)
{
    controller->UpdateSmartFilledControllers(true);
    controller->GetPlaylistController()->SetPlaylistViewOpen(true);
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(true);
    testing::LogCapture log({"gui"});
    controller->Hardware().SelectQuickTypeFilter(0, 5);
    controller->Hardware().SelectQuickTypeFilter(5, 9);
    controller->Hardware().SelectQuickTypeFilter(9, 9);
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(false);
    EXPECT_FALSE(controller->IsPlaylistActive());
    EXPECT_EQ(log.Matching("announced: Select ").size(), 2u);
    EXPECT_EQ(log.Matching("announced: Select Bass").size(), 1u);
    EXPECT_EQ(log.Matching("announced: Select Multi").size(), 1u);
}

TEST_F(BrowserOptionsTest, PreviousAndNextLoadTheNeighbouringRows)
{
    controller->UpdateSmartFilledControllers(true);
    ASSERT_EQ(controller->GetRows().size(), 3u);
    ASSERT_TRUE(controller->LoadPresetAtIndex(0));
    controller->loads.clear();
    controller->SelectNext(true);
    controller->SelectNext(true);
    controller->SelectNext(true);
    controller->SelectPrevious(true);
    const auto row = [this](size_t i) { return controller->GetRows()[i].filePath; };
    EXPECT_EQ(controller->loads, (Names{row(1), row(2), row(0), row(2)}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
