/*
 * Checks how the filter controllers turn database rows into lists, and selections into SQL
 * conditions. The first tests fill the database by hand, set up a controller of their own and pass
 * the result of BuildQuery to RefreshItems. The later ones use a ready catalogue and the browser's
 * own controllers, which depend on each other: the types' condition looks at the selected
 * subtypes, and the subtypes' visible list at the selected type. A condition is text with ? marks
 * plus the values to bind in the same order, so the tests compare both.
 */
#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/FilterListFixture.h"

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
        // The recursive query counts from first to first + count - 1: AddPresets(100, 40, 2, 1)
        // makes p100 to p139. The starting row is produced before the limit is tested, so count
        // must be at least 1. The number is also the key, so the calls of one test use separate
        // ranges.
        Sql("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
            " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(first + count - 1) +
            ") INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, "
            "file_path, time_last_save) SELECT i, 'p' || i, 51, " +
            std::to_string(designer) + ", " + std::to_string(pack) + ", '/p' || i, '0' FROM n;");
    }
};

TEST_F(FilterControllersTest, BanksListFactoryPacksFirstAndTheFactoryBankLast)
{
    Sql("INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
        "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1), (2, 'beta', 0), "
        "(3, 'Alpha', 1);"
        "INSERT INTO Purchasable_Packs (product_id, name, baseline, description, icons_folder) "
        "VALUES (12, 'Alpha', '', '', '/icons/'), (13, 'Other', '', '', '');");
    // Banks are found through the presets that use them. With one preset in pack 1, the other two
    // packs are not listed yet.
    AddPresets(1, 1, 1, 1);
    PacksController banks;
    FilterListDescription setup("Packs", "pack", "Banks", "p");
    setup.sortItems = false;
    banks.Setup(setup, browser.get());
    SimpleFilledComponent& home = View("home");
    banks.SetHomeComponent(&home);
    // The aliases must fit the rest of the query: pi is the preset table, and p is the alias also
    // given to Setup and BuildQuery.
    const std::string joins = " JOIN Packs p ON pi.pack = p.key_id ";

    banks.RefreshItems(banks.BuildQuery(joins, {}, "p", "", {}), false);
    EXPECT_EQ(banks.GetItems(), (TableNames{"Factory"}));
    // The factory bank alone is no choice on the home page.
    EXPECT_TRUE(Shown(home).empty());

    AddPresets(2, 1, 1, 2);
    AddPresets(3, 1, 1, 3);
    banks.RefreshItems(banks.BuildQuery(joins, {}, "p", "", {}), false);
    // Database order would be Factory, beta, Alpha. Alpha moves to the front as a factory pack,
    // while the bank named Factory goes last although it carries the factory flag too.
    EXPECT_EQ(banks.GetItems(), (TableNames{"Alpha", "beta", "Factory"}));
    EXPECT_EQ(Shown(home), banks.GetItems());
    // Store products are matched to listed banks by name. Alpha is both, Other is sold but is no
    // bank here, and beta and Factory are not sold.
    EXPECT_EQ(banks.GetProductIds(), (std::map<std::string, int32_t>{{"Alpha", 12}}));
    EXPECT_EQ(banks.GetIconsFolder(), "/icons/");

    // The other filters' values stay bound inside the store statement too.
    banks.RefreshItems(banks.BuildQuery(joins, {" WHERE pi.name = ?", {std::string("p2")}}, "p", "", {}),
                       false);
    // Preset p2 belongs to pack 2, so beta alone is left. It is not a store product, which empties
    // the product ids, yet the icons folder found earlier is kept.
    EXPECT_EQ(banks.GetItems(), (TableNames{"beta"}));
    EXPECT_TRUE(banks.GetProductIds().empty());
    EXPECT_EQ(banks.GetIconsFolder(), "/icons/");

    // Alpha is not in the list just refreshed, but its selection still finds its key.
    banks.SetSelectedItems({"Alpha", "beta"}, false);
    SqlFragment condition;
    std::string joinText;
    banks.GetCondition(" OR ", condition, joinText);
    EXPECT_EQ(condition.text, "(pack=? OR pack=?)");
    // The values are the keys of beta (2) and Alpha (3), so they do not follow the order in which
    // the names were selected.
    EXPECT_EQ(condition.values, (SqlValues{int64_t{2}, int64_t{3}}));
}

TEST_F(FilterControllersTest, AStorePacksIconBecomesItsBanksIcon)
{
    namespace fs = std::filesystem;
    const fs::path icons = fs::path(folder.Path()) / "icons";
    const fs::path banksFolder = fs::path(folder.Path()) / "banks";
    fs::create_directories(icons);
    fs::create_directories(banksFolder);
    const auto png = [this](const std::string& name, juce::Colour colour)
    { WritePicture(name, 2, 2, [colour](juce::Image& image) { image.clear(image.getBounds(), colour); }); };
    // Store icons are named after the product id, not after the bank: 12 is Alpha, 13 is Mine and
    // 14 is ../Out in the rows below.
    png("icons/12.png", juce::Colours::red);
    png("icons/13.png", juce::Colours::red);
    png("icons/14.png", juce::Colours::red);
    // The user's own picture of a bank.
    png("banks/Mine.png", juce::Colours::blue);
    const auto mine = fs::file_size(banksFolder / "Mine.png");
    Sql("INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
        "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Alpha', 1), (2, 'Mine', 0), (3, '../Out', 0), "
        "(4, 'Plain', 0);"
        "INSERT INTO Purchasable_Packs (product_id, name, baseline, description, icons_folder) VALUES "
        "(12, 'Alpha', '', '', '" +
        icons.string() + "/'), (13, 'Mine', '', '', '" + icons.string() + "/'), (14, '../Out', '', '', '" +
        icons.string() + "/');");
    // One preset per pack, as a pack without presets would not be listed.
    for (int pack = 1; pack <= 4; ++pack)
        AddPresets(pack, 1, 1, pack);
    ASSERT_EQ(Build(R"(<simplefilledcomponent title="bank icons" x="0" y="0" w="300" h="20" item-h="20" )"
                    R"(image-path="banks/" image-type="png"/>)"),
              "");
    auto* view = Find<SimpleFilledComponent>("bank icons");
    ASSERT_NE(view, nullptr);
    PacksController banks;
    FilterListDescription setup("Packs", "pack", "Banks", "p");
    setup.sortItems = false;
    banks.Setup(setup, browser.get());
    // The view supplies the picture folder and type: a bank's image path is made of image-path,
    // the bank's name and image-type, as in "banks/Alpha.png".
    banks.AddComponent(view);
    banks.RefreshItems(banks.BuildQuery(" JOIN Packs p ON pi.pack = p.key_id ", {}, "p", "", {}),
                       /*prune=*/false);
    // Alpha, Mine and ../Out all match a store product. The missing picture of ../Out below is
    // therefore due to its name, not to a missing store entry.
    ASSERT_EQ(banks.GetProductIds().size(), 3u);

    EXPECT_EQ(banks.GetItemImagePath("Alpha"), "banks/Alpha.png");
    // The test wrote no such file itself; the picture came from icons/12.png.
    EXPECT_TRUE(fs::is_regular_file(banksFolder / "Alpha.png"));
    EXPECT_EQ(banks.GetItemImagePath("Mine"), "banks/Mine.png");
    EXPECT_EQ(fs::file_size(banksFolder / "Mine.png"), mine);
    // A pack name never leads out of the folder; a bank the store does not
    // sell gets no picture.
    EXPECT_EQ(banks.GetItemImagePath("../Out"), "");
    // This is where "banks/../Out.png" would have ended up.
    EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / "Out.png"));
    EXPECT_EQ(banks.GetItemImagePath("Plain"), "");
}

TEST_F(FilterControllersTest, DesignersWithFewPresetsAreNotListed)
{
    Sql("INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Few'), (2, 'Most'), "
        "(3, 'Edge'), (4, 'Under');"
        "INSERT INTO Packs (key_id, name) VALUES (1, 'User');");
    // The four designers get 3, 40, 15 and 14 presets. Edge with 15 is listed and Under with 14 is
    // not, which pins the minimum at 15.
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
    // A controller that was never set up or refreshed has no preset counts to rank by, so the
    // names must come back untouched.
    FilterDesignersController().SortItems(unranked);
    EXPECT_EQ(unranked, (TableNames{"b", "a"}));
}

using FilterListsByTableTest = testing::FilterCatalogueFixture;

// The expected order is not alphabetical: Electric Piano comes after Piano, and Organ closes the
// list.
TEST_F(FilterListsByTableTest, TypesFollowTheDisplayOrder)
{
    // Pluck has no place in the order; the pianos keep theirs whatever the
    // database's.
    EXPECT_EQ(browser->FilterLists().Types().GetItems(),
              (TableNames{"Bass", "Keys", "Piano", "Electric Piano", "Organ"}));
}

TEST_F(FilterListsByTableTest, ASelectedSubtypeStandsInForItsType)
{
    // One selection of types and subtypes, with the condition it gives, the keys bound to it and
    // the presets then listed.
    struct Case
    {
        TableNames types;
        TableNames subtypes;
        std::string condition;
        SqlValues keys;
        TableNames listed;
    };
    // Sub Bass (key 11) belongs to Bass (key 1). In the first case it replaces Bass, while Keys
    // (key 2) has no subtype selected and stays a type condition; "soft", a Bass preset of another
    // subtype, drops out. In the last case both types are replaced, so "keys" drops out as well.
    const Case cases[] = {
        {{"Bass", "Keys"},
         {"Sub Bass"},
         "(type_v2=? OR subtype_v2=?)",
         {int64_t{2}, int64_t{11}},
         {"bells", "keys", "sub"}},
        {{}, {"Sub Bass"}, "(subtype_v2=?)", {int64_t{11}}, {"sub"}},
        {{"Bass"}, {}, "(type_v2=?)", {int64_t{1}}, {"soft", "sub"}},
        {{"Bass", "Keys"},
         {"Sub Bass", "Bells"},
         "(subtype_v2=? OR subtype_v2=?)",
         {int64_t{11}, int64_t{21}},
         {"bells", "sub"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.condition);
        // Both selections are set anew in each round, so nothing carries over from the case
        // before.
        browser->FilterLists().Types().SetSelectedItems(c.types, /*notify=*/false);
        browser->FilterLists().Subtypes().SetSelectedItems(c.subtypes, /*notify=*/false);
        SqlFragment condition;
        std::string joins;
        // The types controller is the one asked, and its answer already includes the selected
        // subtypes.
        browser->FilterLists().Types().GetCondition(" OR ", condition, joins);
        EXPECT_EQ(condition.text, c.condition);
        EXPECT_EQ(condition.values, c.keys);
        EXPECT_EQ(Listed(), c.listed);
    }
}

TEST_F(FilterListsByTableTest, SubtypesAreBrowsedWithinTheSelectedType)
{
    FilterTypesController& types = browser->FilterLists().Types();
    FilterSubtypesController& subtypes = browser->FilterLists().Subtypes();
    SimpleFilledComponent& view = View("subtypes");
    subtypes.AddComponent(&view);
    subtypes.UpdateComponents();
    EXPECT_EQ(subtypes.GetSubtypesOfType("Bass"), (TableNames{"Soft Bass", "Sub Bass"}));
    EXPECT_TRUE(subtypes.GetSubtypesOfType("Pluck").empty());
    // Without a type the whole list, and the view shows nothing to choose.
    EXPECT_EQ(subtypes.GetVisibleItems(), (TableNames{"Bells", "Soft Bass", "Sub Bass"}));
    EXPECT_TRUE(Shown(view).empty());

    types.SelectItem("Bass", {});
    EXPECT_EQ(Shown(view), (TableNames{"Soft Bass", "Sub Bass"}));
    // Indexes count within the visible list. In the whole list, which starts with Bells, the same
    // two subtypes would be 1 and 2.
    EXPECT_EQ(subtypes.GetVisibleItemIndexes(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(subtypes.GetVisibleItems(), (TableNames{"Soft Bass", "Sub Bass"}));
    // An index outside the visible list is clamped to its nearest end: 7 gives the last item and
    // -2 the first.
    EXPECT_EQ(subtypes.GetItemAt(7), "Sub Bass");
    EXPECT_EQ(subtypes.GetItemAt(-2), "Soft Bass");
    EXPECT_EQ(subtypes.GetNextVisibleIndex(0, 1, true), 1);

    // Another type in single choice: the subtype choice goes, the first
    // subtype is highlighted.
    subtypes.SelectItem("Sub Bass", {});
    types.SelectItem("Keys", {});
    EXPECT_TRUE(subtypes.GetSelection().empty());
    EXPECT_EQ(subtypes.GetHighlightedIndex(), 0);
    EXPECT_EQ(Shown(view), (TableNames{"Bells"}));

    // A subtype chosen without its type still shows its type's list.
    types.ClearSelection(false);
    subtypes.SetSelectedItems({"Sub Bass"}, false);
    EXPECT_EQ(Shown(view), (TableNames{"Soft Bass", "Sub Bass"}));
    // A list that offers "All" offers it first in each type's subtypes.
    subtypes.SetAllItem(/*show=*/true, /*hidden=*/false);
    // The "All" entry appears in the subtypes of each type after the controllers are refreshed.
    browser->UpdateSmartFilledControllers(false);
    EXPECT_EQ(subtypes.GetSubtypesOfType("Bass"), (TableNames{"All", "Soft Bass", "Sub Bass"}));
}

TEST_F(FilterListsByTableTest, PresetsCarryEverySelectedCharacteristic)
{
    FilterCharacteristicsController& traits = browser->FilterLists().Characteristics();
    EXPECT_EQ(traits.GetNamesByCategory(),
              (std::map<std::string, TableNames>{{"Genres", {"Lo'Fi"}}, {"Styles", {"Dark", "Warm"}}}));

    SqlFragment condition;
    // The "J" stands for joins already collected from other filters. With nothing selected it must
    // stay as it is; with a selection the new joins are appended after it.
    std::string joins = "J";
    traits.GetCondition(" AND ", condition, joins);
    EXPECT_TRUE(condition.text.empty());
    EXPECT_EQ(joins, "J");

    traits.SetSelectedItems({"Warm", "Dark"}, false);
    traits.GetCondition(" AND ", condition, joins);
    EXPECT_EQ(condition.text, "c0.name IN ( ?, ? )");
    // The names are bound in the order of the list, Dark before Warm, though they were selected
    // the other way round.
    EXPECT_EQ(condition.values, (SqlValues{std::string("Dark"), std::string("Warm")}));
    // Searching backwards from position 0 can match there alone, so this tests how the text starts
    // and leaves the rest of the joins open.
    EXPECT_EQ(joins.rfind("J JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key", 0), 0u);
    EXPECT_EQ(Listed(), (TableNames{"sub"}));
    // The apostrophe would end a quoted SQL text. Names travel as bound values, so it does no
    // harm.
    traits.SetSelectedItems({"Lo'Fi"}, false);
    EXPECT_EQ(Listed(), (TableNames{"bells"}));
    traits.ClearSelection(false);
    // The result is dropped; the call is made for its effect on the browser after the selection
    // was cleared.
    Listed();

    // Category views and the browsed category.
    SimpleFilledComponent& styles = View("styles");
    traits.AddCategoryComponent("Styles", &styles);
    EXPECT_EQ(Shown(styles), (TableNames{"Dark", "Warm"}));
    traits.currentCategory = "Genres";
    EXPECT_EQ(traits.GetVisibleItems(), (TableNames{"Lo'Fi"}));
    EXPECT_EQ(traits.GetItemAt(0), "Lo'Fi");
    // Indexes are relative to the current category, and a name not found there gives 0, the same
    // as the first item. Warm is 0 under Genres, where it does not occur, and 1 under Styles,
    // after Dark.
    EXPECT_EQ(traits.IndexOfItem("Warm"), 0);
    traits.currentCategory = "Styles";
    EXPECT_EQ(traits.IndexOfItem("Warm"), 1);
    EXPECT_EQ(traits.IndexOfItem("Nowhere"), 0);
}

TEST_F(FilterListsByTableTest, InstrumentsLeaveOutSupersededOnesAndMultiLayers)
{
    // The browser lists only its own instrument's presets.
    FilterVariationsController& instruments = browser->FilterLists().Variations();
    EXPECT_EQ(instruments.GetItems(), (TableNames{"Morv V"}));
    // This query filters on hidden presets alone, without the browser's restriction to its own
    // instrument, so presets of other instruments bring in Multi.
    instruments.RefreshItems(instruments.BuildQuery(" INNER JOIN Variations v ON v.key_id = "
                                                    "pi.instrument_variation_key_id ",
                                                    {" WHERE (pi.hide_in_browser = 0)", {}}, "v", "", {}),
                             true);
    EXPECT_EQ(instruments.GetItems(), (TableNames{"Morv V", "Multi"}));
    // The layering instrument's variation row as its registration writes it.
    browser->GetModel()->InsertInstruments({FilterVariationsController::kMultiInstrument});

    struct Case
    {
        TableNames selected;
        std::string condition;
        SqlValues values;
    };
    // "Multi" is a display name; the variation row is called "Halvec V". Selected alone, it asks
    // for that name and for both instrument parts to be set, which finds layered presets. Together
    // with another instrument it becomes a plain key, 2, beside Morv V's 1, and the test on the
    // parts is gone.
    const Case cases[] = {
        {{"Multi"},
         "(v.name=? AND pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0)",
         {std::string("Halvec V")}},
        {{"Multi", "Morv V"},
         "(instrument_variation_key_id=? OR instrument_variation_key_id=?)",
         {int64_t{1}, int64_t{2}}},
        {{"Morv V"}, "(instrument_variation_key_id=?)", {int64_t{1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.condition);
        instruments.SetSelectedItems(c.selected, false);
        SqlFragment condition;
        std::string joins;
        instruments.GetCondition(" OR ", condition, joins);
        EXPECT_EQ(condition.text, c.condition);
        EXPECT_EQ(condition.values, c.values);
    }

    // "Multi" alone finds the layered preset.
    instruments.SetSelectedItems({"Multi"}, /*notify=*/false);
    SqlFragment multi;
    std::string joins;
    instruments.GetCondition(" OR ", multi, joins);
    std::string found;
    // The condition names the aliases v and pi, so the statement around it has to join Variations
    // as v and call the preset table pi. The value for its ? mark is passed along separately.
    browser->GetModel()->GetDatabase()->execute("SELECT pi.name FROM Preset_Id pi INNER JOIN Variations v ON "
                                                "v.key_id = pi.instrument_variation_key_id "
                                                "WHERE " +
                                                    multi.text,
                                                multi.values, SingleTextRowCallback, &found);
    EXPECT_EQ(found, "layered");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
