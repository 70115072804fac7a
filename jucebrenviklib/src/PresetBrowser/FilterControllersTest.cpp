/*
 * Checks the bank and designer filter lists against a real database. Each test inserts rows with
 * plain SQL, lets a controller build its query, refreshes the list from it and compares the names
 * in order. Both descriptions switch sortItems off, so the order seen is the controllers' own.
 * Presets stay in the database for the rest of a test, so later steps count the earlier ones too.
 */
#include "jucebrenviklib/src/PresetBrowser/FilterControllers.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/PresetBrowser/fixtures/FilterListFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using TableNames = std::vector<std::string>;

// A real database file whose presets are made by the shell.
class FilterControllersTest : public testing::FilterListFixture<>
{
protected:
    // count presets of designer and pack, numbered from first.
    void AddPresets(int first, int count, int designer, int pack) const
    {
        // The recursion runs from first to first + count - 1: AddPresets(200, 15, 3, 1) makes keys
        // 200 to 214. The key also gives the name and path, so key 2 is preset p2 at /p2.
        Sql("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
            " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(first + count - 1) +
            ") INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, "
            "file_path, time_last_save) SELECT i, 'p' || i, 51, " +
            std::to_string(designer) + ", " + std::to_string(pack) + ", '/p' || i, '0' FROM n;");
    }
};

TEST_F(FilterControllersTest, BanksListFactoryPacksFirstAndTheFactoryBankLast)
{
    // The store row 'Other' matches no pack, so its product id 13 must stay out of the map.
    Sql("INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
        "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1), (2, 'beta', 0), "
        "(3, 'Alpha', 1);"
        "INSERT INTO Purchasable_Packs (product_id, name, baseline, description, icons_folder) "
        "VALUES (12, 'Alpha', '', '', '/icons/'), (13, 'Other', '', '', '');");
    AddPresets(1, 1, 1, 1);
    PacksController banks;
    FilterListDescription setup("Packs", "pack", "Banks", "p");
    setup.sortItems = false;
    banks.Setup(setup, browser.get());
    SimpleFilledComponent& home = View("home");
    banks.SetHomeComponent(&home);
    const std::string joins = " JOIN Packs p ON pi.pack = p.key_id ";

    // Only pack 1 has a preset so far; the join drops the two empty packs.
    banks.RefreshItems(banks.BuildQuery(joins, {}, "p", "", {}), false);
    EXPECT_EQ(banks.GetItems(), (TableNames{"Factory"}));
    // The factory bank alone is no choice on the home page.
    EXPECT_TRUE(Shown(home).empty());

    AddPresets(2, 1, 1, 2);
    AddPresets(3, 1, 1, 3);
    banks.RefreshItems(banks.BuildQuery(joins, {}, "p", "", {}), false);
    // Alpha leads as a factory pack, beta follows as a user pack, and Factory closes the list
    // although it is a factory pack too.
    EXPECT_EQ(banks.GetItems(), (TableNames{"Alpha", "beta", "Factory"}));
    EXPECT_EQ(Shown(home), banks.GetItems());
    EXPECT_EQ(banks.GetProductIds(), (std::map<std::string, int32_t>{{"Alpha", 12}}));
    EXPECT_EQ(banks.GetIconsFolder(), "/icons/");

    // The other filters' values stay bound inside the store statement too.
    banks.RefreshItems(banks.BuildQuery(joins, {" WHERE pi.name = ?", {std::string("p2")}}, "p", "", {}),
                       false);
    // Preset p2 is in beta, which has no store row: Alpha's id goes from the map, while the icons
    // folder keeps its earlier value.
    EXPECT_EQ(banks.GetItems(), (TableNames{"beta"}));
    EXPECT_TRUE(banks.GetProductIds().empty());
    EXPECT_EQ(banks.GetIconsFolder(), "/icons/");

    banks.SetSelectedItems({"Alpha", "beta"}, false);
    SqlFragment condition;
    std::string joinText;
    banks.GetCondition(" OR ", condition, joinText);
    EXPECT_EQ(condition.text, "(pack=? OR pack=?)");
    // The keys come in database order, beta's 2 before Alpha's 3, not in the order of selection.
    EXPECT_EQ(condition.values, (SqlValues{int64_t{2}, int64_t{3}}));
}

TEST_F(FilterControllersTest, DesignersWithFewPresetsAreNotListed)
{
    Sql("INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Few'), (2, 'Most'), "
        "(3, 'Edge'), (4, 'Under');"
        "INSERT INTO Packs (key_id, name) VALUES (1, 'User');");
    // The counts straddle kMinimumPresets: 15 keeps Edge, 14 drops Under.
    AddPresets(1, 3, 1, 1);
    AddPresets(100, 40, 2, 1);
    AddPresets(200, 15, 3, 1);
    AddPresets(300, 14, 4, 1);
    FilterDesignersController designers;
    FilterListDescription setup("Sound_Designers", "sound_designer", "Sound Designers", "sd");
    setup.sortItems = false;
    designers.Setup(setup, browser.get());
    designers.RefreshItems(
        designers.BuildQuery(" JOIN Sound_Designers sd ON pi.sound_designer = sd.key_id ", {}, "sd", "", {}),
        false);
    EXPECT_EQ(designers.GetItems(), (TableNames{"Most", "Edge"}));

    // Without a ranking every designer is listed, in database order.
    std::vector<std::string> unranked{"b", "a"};
    FilterDesignersController().SortItems(unranked);
    EXPECT_EQ(unranked, (TableNames{"b", "a"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
