/*
 * Builds result lists over a small database and compares them with the names expected, in their
 * order. Except for the shuffle test, each test makes its own ListRig, changes the rig's input,
 * and sends it through BuildPresetListQuery and RunPresetListQuery. Some also check the
 * statement's text, where the order of its parts or the missing DISTINCT matters. The expected
 * strings depend on the four presets the rig adds, so a change to those reaches nearly every test.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "jucebrenviklib/src/model/PresetDatabase/fixtures/PresetDatabaseFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Four presets of instrument 51 that the expectations are worked out from. Alpha and Beta are
// factory presets, Gamma and Delta are not; Beta and Gamma are favourites. Alpha and Gamma carry
// Warm, Dark and Soft, Beta lacks Soft, and Delta carries none.
struct ListRig : testing::PresetDatabaseFolder
{
    PresetListQueryInput input;
    ListRig()
    {
        input.instrumentKeys = {51};
        // As the population registers them.
        model->RegisterInstrument(51);
        model->RegisterVariation(0, 51, true);
        Add("Alpha", "Factory", true, false, {"Warm", "Dark", "Soft"}, "a soft pad");
        Add("Beta", "Factory", true, true, {"Warm", "Dark"});
        Add("Gamma", "Mine", false, true, {"Warm", "Dark", "Soft"});
        Add("Delta", "Mine", false, false, {}, "gamma like");
    }
    void Add(const std::string& name, const std::string& bank, bool factory, bool favourite,
             const std::vector<std::string>& characteristics, const std::string& comment = {})
    {
        PresetDataId id;
        id.name = name;
        id.pack = bank;
        id.isFactory = factory;
        id.isFavorite = favourite;
        id.instrumentId = 51;
        id.soundDesigner = "Ann";
        id.type = "Keys";
        id.subtype = "Piano";
        id.comment = comment;
        if (!characteristics.empty())
            id.characteristics = {{"Mood", characteristics}};
        // Two metadata rows for each preset, so that a join on them meets every preset twice.
        id.metadata = {{"x", "1"}, {"y", "2"}};
        const int64_t key =
            model->AddOrUpdatePreset(id, root + "/Morv V/" + bank + "/" + name + ".preset", 1);
        // Linking needs the key that adding the preset returned, so it comes second.
        model->LinkPresetToCharacteristics(id.characteristics, key, model->LoadCharacteristicKeys());
    }
    // The listed names in row order, each followed by a space, which is why the expected strings
    // end in one. A statement that fails gives no rows and so an empty string.
    std::string List(const PresetFilterConditions& filters = {}) const
    {
        std::string names;
        for (const PresetListEntry& row : RunPresetListQuery(*model, BuildPresetListQuery(input, filters)))
            names += row.id.name + " ";
        return names;
    }
};

// Wraps the condition under test, so a test can pass a set of names straight to List.
PresetFilterConditions Characteristics(const std::set<std::string>& names)
{
    PresetFilterConditions filters;
    AddCharacteristicsCondition(filters, names);
    return filters;
}

TEST(PresetListQueryTest, TheListFollowsModesFiltersAndSearch)
{
    ListRig rig;
    // The default options sort by name, ascending, whatever the order the presets were added in.
    EXPECT_EQ(rig.List(), "Alpha Beta Delta Gamma ");
    // Beta has only two of the three names and drops out: a preset must carry all of them, not
    // just one.
    EXPECT_EQ(rig.List(Characteristics({"Warm", "Dark", "Soft"})), "Alpha Gamma ");
    EXPECT_EQ(rig.List(Characteristics({"Dark"})), "Alpha Beta Gamma ");

    PresetFilterConditions banks;
    // The condition refers to the statement's own alias pi, and its value is bound to the question
    // mark.
    banks.banks = {"(pi.pack = (SELECT key_id FROM Packs WHERE name = ?))", {std::string("Mine")}};
    EXPECT_EQ(rig.List(banks), "Delta Gamma ");

    rig.input.options.listMode = kListFavourites;
    EXPECT_EQ(rig.List(), "Beta Gamma ");
    rig.input.options.listMode = kListUserPresets;
    EXPECT_EQ(rig.List(), "Delta Gamma ");
    rig.input.options.listMode = kListTag;
    // The quote in the name would end an SQL text literal, so this tag is found only if the name
    // reaches the statement intact.
    rig.model->InsertTag("O'Brien", "O'Brien", 0, true, "FFFFFF");
    rig.model->InsertTag("Red", "Red", 1, true, "FF0000");
    // The keys 1 and 2 written here and below are those of the two tags just inserted, in that
    // order.
    rig.model->GetDatabase()->execute(
        "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) SELECT key_id, "
        "1, '0' FROM Preset_Id WHERE name IN ('Beta', 'Delta')");
    // Red is on all four presets, so a list that took tagged presets without regard to selectedTag
    // would show Alpha and Gamma too.
    rig.model->GetDatabase()->execute(
        "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) SELECT key_id, "
        "2, '0' FROM Preset_Id");
    rig.input.selectedTag = "O'Brien";
    EXPECT_EQ(rig.List(), "Beta Delta ");

    // Name matches come before comment matches.
    rig.input.options.listMode = kListAllPresets;
    // Upper case on purpose, as the search ignores case. Gamma matches by name and Delta by its
    // comment "gamma like"; sorted by name alone, Delta would lead.
    rig.input.searchText = "GAMMA";
    EXPECT_EQ(rig.List(), "Gamma Delta ");
    // Only Alpha's comment contains the word. Gamma passes the Warm filter and carries the
    // characteristic Soft, but the search does not look there.
    rig.input.searchText = "soft";
    EXPECT_EQ(rig.List(Characteristics({"Warm"})), "Alpha ");
}

// A preset with neither type, subtype, designer nor characteristics must survive the joins that
// fetch those columns; a join that demanded a match would drop it.
TEST(PresetListQueryTest, PresetsWithoutTypeOrDesignerAreListed)
{
    ListRig rig;
    PresetDataId bare;
    bare.name = "Bare";
    bare.pack = "Mine";
    bare.instrumentId = 51;
    rig.model->AddOrUpdatePreset(bare, rig.root + "/Morv V/Mine/Bare.preset", 1);
    EXPECT_EQ(rig.List(), "Alpha Bare Beta Delta Gamma ");
    rig.input.options.listMode = kListUserPresets;
    EXPECT_EQ(rig.List(), "Bare Delta Gamma ");
}

TEST(PresetListQueryTest, TheStatementHasItsPartsInOrder)
{
    ListRig rig;
    PresetListQuery query = BuildPresetListQuery(rig.input, {});
    // A reference into query, so it reads the new statement once query is assigned again further
    // down.
    const std::string& text = query.statement.text;
    // With the position 0, rfind looks at the start only, so a result of 0 means the text begins
    // with these words.
    EXPECT_EQ(text.rfind("SELECT pi.key_id, pi.name AS pName", 0), 0u);
    // ORDER BY follows the conditions directly: without a characteristics condition there is no
    // grouping between them.
    EXPECT_NE(text.find(" WHERE (pi.hide_in_browser = 0) AND (pi.instrument_key=?) ORDER BY "),
              std::string::npos);
    EXPECT_EQ(query.where.text, " WHERE (pi.hide_in_browser = 0) AND (pi.instrument_key=?)");

    // A condition in the joined form of a filter list groups the rows.
    PresetFilterConditions three;
    // The alias c0 has to match the one that the HAVING clause counts names on.
    three.joins = " JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
                  "pc0.characteristic_key = c0.key_id ";
    // IN alone keeps a preset that has any of the names. Counting the distinct ones makes it all
    // of them: Beta reaches 2 of 3 and is dropped, Alpha and Gamma reach 3.
    three.characteristics = {"c0.name IN (?, ?, ?)",
                             {std::string("Warm"), std::string("Dark"), std::string("Soft")}};
    three.characteristicCount = 3;
    query = BuildPresetListQuery(rig.input, three);
    // A filter's joins may repeat rows.
    EXPECT_EQ(query.statement.text.rfind("SELECT DISTINCT(pi.key_id), pi.name AS pName", 0), 0u);
    EXPECT_NE(query.statement.text.find(" GROUP BY pi.key_id HAVING COUNT(DISTINCT c0.name) = 3 "),
              std::string::npos);
    EXPECT_EQ(RunPresetListQuery(*rig.model, query).size(), 2u);
    // The first match only still carries every selected characteristic: a
    // pair that no preset carries both of finds none.
    rig.input.limitOne = true;
    query = BuildPresetListQuery(rig.input, three);
    EXPECT_NE(query.statement.text.find(" GROUP BY pi.key_id HAVING COUNT(DISTINCT c0.name) = 3 "),
              std::string::npos);
    // The ending " LIMIT 1 " is nine characters long with both its spaces.
    EXPECT_EQ(query.statement.text.substr(query.statement.text.size() - 9), " LIMIT 1 ");
    EXPECT_EQ(RunPresetListQuery(*rig.model, query).size(), 1u);
    PresetFilterConditions unmatched = three;
    // No preset carries Cold, so Alpha and Gamma reach a count of 1 where 2 is needed.
    unmatched.characteristics = {"c0.name IN (?, ?)", {std::string("Soft"), std::string("Cold")}};
    unmatched.characteristicCount = 2;
    EXPECT_TRUE(RunPresetListQuery(*rig.model, BuildPresetListQuery(rig.input, unmatched)).empty());

    // Several instruments go through a WITH clause, in both statements.
    rig.input.limitOne = false;
    // Instrument 52 has no presets here, so the list keeps its four rows, and they share a single
    // instrument triple.
    rig.input.instrumentKeys = {51, 52};
    query = BuildPresetListQuery(rig.input, {});
    EXPECT_EQ(query.statement.text.rfind("WITH ", 0), 0u);
    EXPECT_EQ(RunPresetListQuery(*rig.model, query).size(), 4u);
    EXPECT_EQ(RunResultInstrumentsQuery(*rig.model, query).size(), 1u);
}

TEST(PresetListQueryTest, AMetadataConditionBindsItsValuesAndListsEachPresetOnce)
{
    ListRig rig;
    // The doubled quote is SQL's way to write one, so the stored value is "it's 80s", as bound in
    // the first case.
    ASSERT_EQ(rig.model->GetDatabase()->execute(
                  "INSERT INTO Preset_Metadata (preset_key, name, value) SELECT key_id, 'era', 'it''s 80s' "
                  "FROM Preset_Id WHERE name = 'Alpha'"),
              0);
    // Each case pairs a condition with the list it must give. The last value looks like SQL but is
    // bound, so it is compared as plain text and equals no stored value.
    const struct
    {
        SqlFragment condition;
        const char* listed;
    } cases[] = {
        {{"(metadata.name = ? AND metadata.value = ?)", {std::string("era"), std::string("it's 80s")}},
         "Alpha "},
        // Every preset has two metadata rows that match.
        {{"(metadata.value = ? OR metadata.value = ?)", {std::string("1"), std::string("2")}},
         "Alpha Beta Delta Gamma "},
        {{"(metadata.value = ?)", {std::string("' OR 1=1 --")}}, ""},
    };
    for (const auto& c : cases)
    {
        rig.input.metadataCondition = c.condition;
        EXPECT_EQ(rig.List(), c.listed) << c.condition.text;
        const PresetListQuery query = BuildPresetListQuery(rig.input, {});
        // The instruments statement must follow the same condition: one triple when the expected
        // list has a first character, none when it is empty.
        EXPECT_EQ(RunResultInstrumentsQuery(*rig.model, query).size(), *c.listed != 0 ? 1u : 0u);
    }
}

TEST(PresetListQueryTest, APresetFeaturedTwiceIsListedOnceAtItsFirstPlace)
{
    ListRig rig;
    // As a featured file naming Alpha first and again after Gamma leaves it.
    ASSERT_EQ(rig.model->GetDatabase()->execute(
                  "INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT idx, 51, key_id "
                  "FROM Preset_Id JOIN (SELECT 'Alpha' AS n, 7 AS idx UNION ALL SELECT 'Gamma', 5 UNION ALL "
                  "SELECT 'Alpha', 3) ON n = name"),
              0);
    // Alpha has the places 7 and 3, Gamma has 5. The lower one counts, so Alpha (3) leads Gamma
    // (5); by 7 it would follow. Beta and Delta have no place and come after, by name.
    rig.input.options.featuredOrder = true;
    const std::vector<PresetListEntry> rows =
        RunPresetListQuery(*rig.model, BuildPresetListQuery(rig.input, {}));
    std::string listed;
    // A star marks the rows that are reported as featured.
    for (const PresetListEntry& row : rows)
        listed += row.id.name + (row.featured ? "* " : " ");
    EXPECT_EQ(listed, "Alpha* Gamma* Beta Delta ");
    // Sorting by name again must not bring Alpha's second place back as a second row.
    rig.input.options.featuredOrder = false;
    EXPECT_EQ(rig.List(), "Alpha Beta Delta Gamma ");
}

TEST(PresetListQueryTest, ShufflingKeepsTheRowsAndTheLeadingFavourites)
{
    std::vector<PresetListEntry> rows(20);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The keys 0 to 19 record the first order, and the favourites are exactly those below 5.
        rows[i].key = static_cast<int64_t>(i);
        rows[i].id.isFavorite = i < 5;
    }
    // A fixed seed gives the same random numbers in each run, so the check for a changed order
    // cannot fail now and then.
    std::mt19937 random(7);
    std::vector<PresetListEntry> shuffled = rows;
    ShufflePresetRows(shuffled, true, random);
    const auto keys = [](const std::vector<PresetListEntry>& list)
    {
        std::vector<int64_t> result;
        for (const PresetListEntry& row : list)
            result.push_back(row.key);
        return result;
    };
    std::vector<int64_t> order = keys(shuffled);
    EXPECT_NE(order, keys(rows));
    EXPECT_TRUE(std::all_of(order.begin(), order.begin() + 5, [](int64_t key) { return key < 5; }));
    // Sorted, the keys must be 0 to 19 again, which shows that no row was lost or doubled.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, keys(rows));

    // The smallest list with a row in it, outside favourites mode.
    std::vector<PresetListEntry> one(1);
    ShufflePresetRows(one, false, random);
    EXPECT_EQ(one.size(), 1u);
}

// The statement leaves out DISTINCT when no filter is set. This runs it with and without on data
// that joins could repeat, and expects the same rows in the same order.
TEST(PresetListQueryTest, TheListWithoutDistinctRowsIsTheListWithThem)
{
    ListRig rig;
    // Rows that several joins meet: two featured places, two tags.
    Database& database = *rig.model->GetDatabase();
    database.execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT 3, 51, key_id "
                     "FROM Preset_Id WHERE name IN ('Alpha', 'Gamma'); INSERT INTO Featured (featured_idx, "
                     "instrument_key, preset_key) SELECT 7, 51, key_id FROM Preset_Id WHERE name = 'Alpha'");
    // Pairs every preset with every tag: four presets and two tags make eight links.
    database.execute("INSERT INTO Tags_V2 (name, display_name) VALUES ('t1', 'T1'), ('t2', 'T2'); INSERT "
                     "INTO Preset_Tags_V2 SELECT pi.key_id, t.key_id, '0' FROM Preset_Id pi, Tags_V2 t");
    // Runs SQL text directly, since the DISTINCT variant is made here and not by the builder. The
    // values stay the same because the change adds no placeholder.
    const auto rows = [&](const std::string& sql, const SqlValues& values)
    {
        std::vector<PresetListEntry> entries;
        EXPECT_EQ(database.execute(sql, values, PresetListRowCallback, &entries), 0) << sql;
        std::string text;
        for (const PresetListEntry& entry : entries)
            text += entry.id.name + "/" + entry.id.pack + "/" + std::to_string(entry.featured) + " ";
        return text;
    };
    struct Case
    {
        int32_t mode;
        bool featuredOrder;
        const char* search;
    };
    const Case cases[] = {
        {kListAllPresets, false, ""}, {kListAllPresets, true, ""},  {kListFavourites, false, ""},
        {kListTag, false, ""},        {kListUserPresets, true, ""}, {kListAllPresets, false, "a"},
    };
    for (const Case& c : cases)
    {
        rig.input.options.listMode = c.mode;
        rig.input.options.featuredOrder = c.featuredOrder;
        rig.input.selectedTag = "t2";
        rig.input.searchText = c.search;
        const PresetListQuery query = BuildPresetListQuery(rig.input, {});
        const std::string plain = "SELECT pi.key_id,";
        // Must hold before going on, as the substr below cuts off exactly this beginning.
        ASSERT_EQ(query.statement.text.rfind(plain, 0), 0u);
        const std::string distinct =
            "SELECT DISTINCT(pi.key_id)," + query.statement.text.substr(plain.size());
        const std::string listed = rows(query.statement.text, query.statement.values);
        // Two empty lists would be equal and show nothing.
        EXPECT_FALSE(listed.empty()) << c.mode;
        EXPECT_EQ(listed, rows(distinct, query.statement.values)) << c.mode << " " << c.search;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
