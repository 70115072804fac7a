/*
 * Runs PresetQueries against a preset database built anew for each test and checks the names,
 * banks and presets it lists. QueriesRig supplies the database model, the filter state and Add,
 * which stores one preset; each test fills the rig, builds a PresetQueries over its model and
 * state, and compares the results. Several tests change rig.state after the queries object exists
 * and expect the next call to follow, so the state has to be read at call time and not copied
 * once. Results are compared as ordered lists, which makes the sort order part of each
 * expectation.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/PresetDatabaseFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;

// The rig registers only kProduct in state.instrumentKeys. kOther has presets in the database but
// stays unregistered until a test adds its key.
constexpr int32_t kProduct = 51;
constexpr int32_t kOther = 52;

// A preset database with the query state beside it. PresetQueries gets both from here, so the rig
// has to outlive the queries object built on it.
struct QueriesRig : testing::PresetDatabaseFolder
{
    PresetQueryState state;
    QueriesRig() { state.instrumentKeys = {kProduct}; }
    // Stores one preset and returns its key. The defaults make a factory preset of kProduct
    // without products or characteristics, so a test spells out only what differs.
    int64_t Add(const std::string& name, const std::string& bank, const std::string& type,
                std::map<std::string, std::vector<std::string>> characteristics = {},
                int32_t instrument = kProduct, bool factory = true, std::vector<int32_t> productIds = {})
    {
        PresetDataId id;
        id.name = name;
        id.pack = bank;
        id.isFactory = factory;
        id.instrumentId = instrument;
        id.soundDesigner = "Ann";
        id.type = type;
        id.subtype = type + " sub";
        id.characteristics = std::move(characteristics);
        // Two metadata rows for each preset, so that a query which joins the metadata would list a
        // preset twice unless it collapses the copies.
        id.metadata = {{"a", "1"}, {"b", "2"}};
        // The running count makes every path different: the first preset "a" of bank "Factory"
        // becomes root/Factory/a1.preset. Without it two presets of the same name and bank would
        // share a path.
        const int64_t key = model->AddOrUpdatePreset(
            id, root + "/" + bank + "/" + name + std::to_string(++count) + ".preset", 1, {0, productIds});
        // The characteristic keys are loaded afresh on each call, after the preset is stored,
        // because the link needs the key that the line above returned.
        model->LinkPresetToCharacteristics(id.characteristics, key, model->LoadCharacteristicKeys());
        return key;
    }
    int count = 0;
};

// Gives "name/pack" for each preset in result order. The pack is needed because two banks may hold
// presets of the same name.
std::vector<std::string> Names(const std::vector<PresetDataId>& presets)
{
    std::vector<std::string> names;
    for (const PresetDataId& id : presets)
        names.push_back(id.name + "/" + id.pack);
    return names;
}

// The type names come back sorted without regard to case: "keys" stands between "Bass" and "Lead",
// where a plain byte comparison would put it last.
TEST(PresetQueriesTest, TypeNamesFollowBankKindModeAndInstrument)
{
    QueriesRig rig;
    rig.Add("a", "Factory", "keys");
    rig.Add("b", "O'Neil", "Bass");
    rig.Add("c", "Mine", "Lead", {}, kProduct, false);
    rig.Add("d", "Factory", "Pad", {}, kOther);
    PresetQueries queries(*rig.model, rig.state);
    struct Case
    {
        std::string bank;
        int32_t factoryKind;
        int32_t instrument;
        std::vector<std::string> types;
    };
    // Kind 0 asks for factory presets, 1 for user presets and 2 for both. In the third row kind 1
    // leaves just preset "c", the one added with factory false, hence {"Lead"}. The bank "O'Neil"
    // checks that a quote in a name reaches the query intact.
    const Case cases[] = {
        {"", 2, PresetQueries::kAllInstruments, {"Bass", "keys", "Lead", "Pad"}},
        {"", 2, kProduct, {"Bass", "keys", "Lead"}},
        {"", 1, kProduct, {"Lead"}},
        {"", 0, kProduct, {"Bass", "keys"}},
        {"O'Neil", 2, kProduct, {"Bass"}},
        {"Factory", 0, kOther, {"Pad"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(queries.GetTypeNames(PresetModeFilter::kBoth, c.bank, c.factoryKind, c.instrument), c.types)
            << c.bank;
    // Add sets no mode, and asking for kMulti finds none of these presets.
    EXPECT_TRUE(queries.GetTypeNames(PresetModeFilter::kMulti, "", 2, kProduct).empty());
    // The search condition brings its own placeholder and value. The pattern fits the name of
    // preset "b" alone, so its type is the single one left.
    rig.state.searchCondition = {"(LOWER(pi.name) LIKE ?)", {std::string("%b%")}};
    EXPECT_EQ(queries.GetTypeNames(PresetModeFilter::kBoth, "", 2, kProduct),
              (std::vector<std::string>{"Bass"}));
}

// Several characteristics combine with AND: a preset has to carry all the names asked for,
// whatever group they belong to.
TEST(PresetQueriesTest, PresetsNeedEveryCharacteristicAskedFor)
{
    QueriesRig rig;
    rig.Add("both", "Factory", "Keys", {{"Mood", {"Warm"}}, {"Timbre", {"Soft"}}});
    rig.Add("both", "Second", "Keys", {{"Mood", {"Warm", "Dark"}}, {"Timbre", {"Soft"}}});
    rig.Add("one", "Factory", "Keys", {{"Mood", {"Warm"}}});
    rig.Add("none", "Factory", "Bass");
    PresetQueries queries(*rig.model, rig.state);
    // The characteristics are passed as bare names such as "Warm", without their group "Mood". An
    // empty type, bank or characteristics list sets no restriction.
    const auto query = [&](const std::vector<std::string>& characteristics, const std::string& type = {},
                           const std::string& bank = {})
    {
        return Names(queries.GetPresetsByTypesAndPacks(PresetModeFilter::kBoth, bank, 2, type, kProduct, {},
                                                       characteristics, false));
    };

    // Two presets of one name stay two presets.
    EXPECT_EQ(query({"Warm", "Soft"}), (std::vector<std::string>{"both/Factory", "both/Second"}));
    // Only the preset in "Second" has "Dark" as well; the one in "Factory" matches two of the
    // three names and drops out.
    EXPECT_EQ(query({"Warm", "Soft", "Dark"}), (std::vector<std::string>{"both/Second"}));
    // The preset in "Second" has two moods, yet it is listed once.
    EXPECT_EQ(query({"Warm"}), (std::vector<std::string>{"both/Factory", "both/Second", "one/Factory"}));
    EXPECT_EQ(query({}),
              (std::vector<std::string>{"both/Factory", "both/Second", "none/Factory", "one/Factory"}));
    EXPECT_EQ(query({}, "Bass"), (std::vector<std::string>{"none/Factory"}));
    EXPECT_EQ(query({"Warm"}, {}, "Second"), (std::vector<std::string>{"both/Second"}));
    // The search narrows the result and its metadata rows give no copies.
    rig.state.searchCondition = {"(LOWER(pi.name) LIKE ? OR metadata.value = ?)",
                                 {std::string("%on%"), std::string("1")}};
    // Every preset has the metadata value "1", so all four match. Joined with their metadata, the
    // two called "both" give one row each and "one" and "none", which also match by name, two
    // each: six rows that must collapse to four.
    EXPECT_EQ(query({}).size(), 4u);
    rig.state.searchCondition = {"(LOWER(pi.name) LIKE ?)", {std::string("%on%")}};
    EXPECT_EQ(query({}), (std::vector<std::string>{"none/Factory", "one/Factory"}));
}

// Covers the product filter, the sort direction and the query over several instruments. Presets
// "b" and "c" belong to products 7 and 8, "A" and "d" to none.
TEST(PresetQueriesTest, PresetsOfAnInstrumentFollowProductsAndSortOrder)
{
    QueriesRig rig;
    rig.Add("b", "Factory", "Keys", {}, kProduct, true, {7});
    rig.Add("A", "Factory", "Keys");
    rig.Add("c", "Factory", "Keys", {}, kOther, true, {8});
    rig.Add("d", "Factory", "Keys", {}, kOther);
    PresetQueries queries(*rig.model, rig.state);
    // Product 8 is absent because its preset belongs to kOther, which is not registered yet.
    EXPECT_EQ(queries.GetProductIds(), (std::set<int64_t>{7}));
    // A preset of a product that none of the registered instruments has is
    // left out; presets without product stay.
    EXPECT_EQ(Names(queries.GetPresets(PresetModeFilter::kBoth, PresetQueries::kAllInstruments)),
              (std::vector<std::string>{"A/Factory", "b/Factory", "d/Factory"}));
    EXPECT_EQ(Names(queries.GetPresets(PresetModeFilter::kBoth, kProduct)),
              (std::vector<std::string>{"A/Factory", "b/Factory"}));
    // Set on the shared state, not on the queries object, and expected to reverse the very next
    // result.
    rig.state.sortDescending = true;
    EXPECT_EQ(Names(queries.GetPresets(PresetModeFilter::kBoth, kProduct)),
              (std::vector<std::string>{"b/Factory", "A/Factory"}));

    // Several instruments go through a WITH clause before the SELECT.
    rig.state.instrumentKeys = {kProduct, kOther};
    // Capturing starts here so that the log lines of the earlier queries are not counted.
    LogCapture log({"database"});
    // With kOther registered, product 8 belongs to a registered instrument, so "c" appears too and
    // the count rises from three to four.
    EXPECT_EQ(queries.GetPresets(PresetModeFilter::kBoth, PresetQueries::kMultiInstrument).size(), 4u);
    const std::vector<std::string> lines = log.Matching("[GetPresets] WITH ");
    EXPECT_EQ(lines.size(), 1u);
}

// A former major version of an instrument is its successor's to show: its
// key drops out of the instrument conditions, and alone restricts nothing.
TEST(PresetQueriesTest, ASupersededInstrumentsKeyIsLeftOutOfTheInstrumentCondition)
{
    // Key 4 counts as a former version in BuildInstrumentCondition, unlike 51 and 52.
    constexpr int32_t kFormer = 4;
    QueriesRig rig;
    rig.Add("a", "Factory", "Keys");
    rig.Add("c", "Factory", "Keys", {}, kOther);
    rig.Add("e", "Factory", "Keys", {}, kFormer);
    PresetQueries queries(*rig.model, rig.state);
    rig.state.instrumentKeys = {kProduct, kFormer, kOther};
    EXPECT_EQ(Names(queries.GetPresets(PresetModeFilter::kBoth, PresetQueries::kMultiInstrument)),
              (std::vector<std::string>{"a/Factory", "c/Factory"}));
    // With the former key dropped a single key is left, so this also covers the change from
    // several instruments to one.
    rig.state.instrumentKeys = {kProduct, kFormer};
    EXPECT_EQ(Names(queries.GetPresets(PresetModeFilter::kBoth, PresetQueries::kMultiInstrument)),
              (std::vector<std::string>{"a/Factory"}));

    // The flag decides whether former keys are dropped. With true nothing remains of {4}, and the
    // condition becomes one that holds for every row; with false the key is kept and bound as a
    // value.
    EXPECT_EQ(BuildInstrumentCondition({kFormer}, true).condition.text, "(0=0)");
    EXPECT_EQ(BuildInstrumentCondition({kFormer}, false).condition.text, "(pi.instrument_key=?)");
    // Two kept keys no longer fit a single comparison: their values move to the prefix, the part
    // that comes before the SELECT.
    EXPECT_EQ(BuildInstrumentCondition({kFormer, 72}, false).prefix.values.size(), 2u);
}

// A sound saved from a preset without subtype, or with its fields emptied,
// stays in the menus.
TEST(PresetQueriesTest, PresetsWithoutTypeSubtypeOrDesignerAreListed)
{
    // The bare preset has no type, subtype or sound designer. If the query required a match in
    // those tables, the row would disappear from the list.
    QueriesRig rig;
    rig.Add("A", "Factory", "Keys");
    PresetDataId bare;
    bare.name = "Bare";
    bare.pack = "Factory";
    bare.isFactory = true;
    bare.instrumentId = kProduct;
    rig.model->AddOrUpdatePreset(bare, rig.root + "/Factory/Bare.preset", 1, {0, {}});
    PresetQueries queries(*rig.model, rig.state);
    EXPECT_EQ(Names(queries.GetPresets(PresetModeFilter::kBoth, kProduct)),
              (std::vector<std::string>{"A/Factory", "Bare/Factory"}));
}

// The two bank lists differ on purpose: GetBankNames also knows banks without presets, while
// GetBankNamesForProducts starts from the presets that may be shown.
TEST(PresetQueriesTest, BanksAreListedByKind)
{
    QueriesRig rig;
    // A bank without any preset, which can be seen only through the list of banks itself.
    rig.model->InsertPacks({{"Empty Factory", true}});
    rig.Add("a", "Factory", "Keys");
    rig.Add("b", "Mine", "Keys", {}, kProduct, false);
    // Instrument 26 is not registered. Its bank is missing from GetBankNames, yet
    // GetBankNamesForProducts lists it when all instruments are asked for.
    rig.Add("c", "Multi Only", "Keys", {}, 26);
    rig.Add("d", "Other's", "Keys", {}, kOther, false, {8});
    PresetQueries queries(*rig.model, rig.state);
    EXPECT_EQ(queries.GetBankNames(0, false), (std::vector<std::string>{"Empty Factory", "Factory"}));
    EXPECT_EQ(queries.GetBankNames(1, false), (std::vector<std::string>{"Mine", "Other's"}));
    EXPECT_EQ(queries.GetBankNames(2, false),
              (std::vector<std::string>{"Empty Factory", "Factory", "Mine", "Other's"}));
    // The second argument picks the kind: false finds the user bank "Mine" but not "Factory". The
    // name has to match in case as well, so "mine" is not found.
    EXPECT_TRUE(queries.HasBank("Mine", false));
    EXPECT_FALSE(queries.HasBank("Factory", false));
    EXPECT_FALSE(queries.HasBank("mine", false));
    // "Empty Factory" is left out for want of a preset, and "Other's" because its preset belongs
    // to product 8, which no registered instrument has.
    EXPECT_EQ(queries.GetBankNamesForProducts(2, PresetModeFilter::kBoth, PresetQueries::kAllInstruments),
              (std::vector<std::string>{"Factory", "Mine", "Multi Only"}));
    EXPECT_EQ(queries.GetBankNamesForProducts(1, PresetModeFilter::kBoth, kProduct),
              (std::vector<std::string>{"Mine"}));
}

TEST(PresetQueriesTest, NameSearchQueriesTakeOnlyPlainNames)
{
    QueriesRig rig;
    rig.Add("a", "Factory", "Keys", {{"Mood", {"Warm's"}}});
    rig.Add("b", "Factory", "Bass", {{"Mood", {"Cold"}}});
    rig.state.variationFilterOn = false;
    PresetQueries queries(*rig.model, rig.state);
    // Appends a LIMIT and runs the statement, so the built text must be one that can still be
    // extended: no closing semicolon and no LIMIT of its own.
    const auto run = [&](const SqlFragment& query)
    {
        AllColumnsList names;
        rig.model->GetDatabase()->execute(query.text + " LIMIT 5", query.values, AllColumnsListRowCallback,
                                          &names);
        return names.values;
    };
    // "KE" finds "Keys", so the search ignores case; "Bass" does not contain it.
    EXPECT_EQ(run(queries.BuildNameSearchQuery("KE", "Types_V2", "type_v2")),
              (std::vector<std::string>{"Keys"}));
    EXPECT_EQ(run(queries.BuildNameSearchQuery("m'", "Characteristics", "characteristic_key")),
              (std::vector<std::string>{"Warm's"}));
    LogCapture log({"database"});
    // Table and column names cannot be bound as values and end up in the statement text. Anything
    // but a plain name therefore yields an empty query, and each refusal writes one log line, two
    // in all.
    EXPECT_TRUE(queries.BuildNameSearchQuery("a", "Types_V2 t; DROP TABLE Packs", "type_v2").text.empty());
    EXPECT_TRUE(queries.BuildNameSearchQuery("a", "Types_V2", "x = 1 OR 1").text.empty());
    EXPECT_EQ(log.Matching("not a table or column name").size(), 2u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
