/*
 * Checks the instrument table, the display names built on it, and the taxonomy and variation
 * lookups that take the same ids. A namespace-scope object reads the tables before main, and a
 * test later compares what it saw. Other tests walk the whole table, so a new row is checked for a
 * unique versioned name, a product id and a known category without being listed here. The fixed
 * counts, such as 37 effects and 11 successions, have to be updated when rows or pairs are added.
 */
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Read by this unit's own start-up, before any test runs: the tables are
// built whatever the order in which the units start.
struct EarlyTableReader
{
    std::string name = GetInstrumentName(51, true);
    // Makes the reverse name index get built during start-up, which in turn reads every row of the
    // table.
    int32_t fromName = GetInstrumentIdFromName("Halvec V");
    std::string shortName = DisplayNameOfInstrument(60);
    // Dereferenced without a check, so id 79 must have variations; otherwise the program would
    // fail before a test could report it.
    size_t variations = FindInstrumentVariations(79)->variationNames.size();
    size_t superseded = SupersededInstruments().size();
    size_t categories = InstrumentCategoryNames().size();
};
// Its members call functions at run time, so it is initialised during start-up and not as constant
// data.
const EarlyTableReader kEarlyTableReader;

TEST(InstrumentTable, ReadByAnotherUnitsStartUp)
{
    EXPECT_EQ(kEarlyTableReader.name, "Morv V");
    EXPECT_EQ(kEarlyTableReader.fromName, 60);
    EXPECT_EQ(kEarlyTableReader.shortName, "Multi");
    EXPECT_EQ(kEarlyTableReader.variations, 3u);
    EXPECT_EQ(kEarlyTableReader.superseded, 11u);
    EXPECT_EQ(kEarlyTableReader.categories, 11u);
}

TEST(InstrumentTable, EffectsAreTheRowsOfTheEffectsCategory)
{
    std::vector<int32_t> effects;
    // Runs from -1 to 105 so that the ids just outside both ends are tried as well.
    for (int32_t id = -1; id <= kInstrumentCount; ++id)
    {
        if (IsEffectInstrument(id))
            effects.push_back(id);
    }
    ASSERT_EQ(effects.size(), 37u);
    EXPECT_EQ(effects.front(), 20);
    EXPECT_EQ(effects.back(), 104);
    EXPECT_EQ(GetInstrumentTable()[51].category, 1);
    EXPECT_EQ(GetInstrumentTable()[60].category, 8);
    EXPECT_EQ(GetInstrumentTable()[48].category, 10);
}

TEST(InstrumentTable, EffectsReadTheirOwnTaxonomyAndVocabulary)
{
    struct Case
    {
        int32_t id;
        bool effect;
    };
    const Case cases[] = {{51, false}, {20, true}, {104, true}, {0, false}, {105, false}, {-1, false}};
    for (const Case& c : cases)
    {
        // Compares addresses, not contents: each id has to get the very same shared object, and
        // equal copies would fail.
        EXPECT_EQ(&TaxonomyForInstrument(c.id), c.effect ? &EffectTypeSubtypes() : &SoundTypeSubtypes())
            << c.id;
        EXPECT_EQ(&CharacteristicsForInstrument(c.id),
                  c.effect ? &EffectCharacteristics() : &InstrumentCharacteristics())
            << c.id;
    }
    EXPECT_EQ(InstrumentCharacteristics().at("Genres").size(), 51u);
    EXPECT_NE(InstrumentCharacteristics().at("Genres"), EffectCharacteristics().at("Genres"));
}

TEST(InstrumentTable, DisplayNamesCarryTheSuffixAndOnRequestTheVersion)
{
    struct Case
    {
        int32_t id;
        const char* plain;
        const char* versioned;
    };
    // Row 1 has a single blank as its suffix, which is why its plain name ends in a blank and its
    // versioned one reads "Halvec 4". Rows 4 and 72 share a plain name and differ only by version.
    const Case cases[] = {
        {51, "Morv V", "Morv V"},
        {1, "Halvec ", "Halvec 4"},
        {60, "Halvec V", "Halvec V"},
        {72, "Vasko V", "Vasko V4"},
        {4, "Vasko V", "Vasko V3"},
        {22, "Olvane", "Olvane"},
        {0, "", ""},
        {105, "", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetInstrumentName(c.id, false), c.plain) << c.id;
        EXPECT_EQ(GetInstrumentName(c.id, true), c.versioned) << c.id;
    }
    EXPECT_EQ(GetInstrumentBaseName(72), "Vasko");
    EXPECT_EQ(GetInstrumentBaseName(105), "");
    // The three versions of one piano product: three names, one plain name.
    EXPECT_EQ(std::set<std::string>(
                  {GetInstrumentName(16, true), GetInstrumentName(28, true), GetInstrumentName(73, true)})
                  .size(),
              3u);
    EXPECT_EQ(std::set<std::string>(
                  {GetInstrumentName(16, false), GetInstrumentName(28, false), GetInstrumentName(73, false)})
                  .size(),
              1u);
}

TEST(InstrumentTable, EveryVersionedNameLeadsBackToItsId)
{
    // Starts at 1 because row 0 has no name. Two rows with the same versioned name would fail here
    // for the later one, as the index keeps the first id.
    for (int32_t id = 1; id < kInstrumentCount; ++id)
    {
        const std::string name = GetInstrumentName(id, true);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_EQ(GetInstrumentIdFromName(name), id) << name;
        const InstrumentEntry& row = GetInstrumentTable()[static_cast<size_t>(id)];
        EXPECT_FALSE(row.productId.empty()) << id;
        EXPECT_EQ(row.productId.find(' '), std::string_view::npos) << id;
        EXPECT_EQ(row.slug.find(' '), std::string_view::npos) << id;
    }
    EXPECT_EQ(GetInstrumentIdFromName(""), 0);
    EXPECT_EQ(GetInstrumentIdFromName("Halvec V"), 60);
    EXPECT_EQ(GetInstrumentIdFromName("Halvec 4"), 1);
    EXPECT_EQ(GetInstrumentIdFromName("Vasko V"), 0) << "both rows carry their version";
    EXPECT_EQ(GetInstrumentIdFromName("morv v"), 0) << "exact and case-sensitive";
    EXPECT_EQ(GetInstrumentTable()[51].productId, "morv");
    EXPECT_EQ(GetInstrumentTable()[51].slug, "morv-v");
}

TEST(InstrumentTable, EffectIndexesAndCategoryNames)
{
    const std::vector<std::string> effects = GetInstrumentIndexesOfKind();
    ASSERT_EQ(effects.size(), 37u);
    EXPECT_EQ(effects.front(), "20");
    EXPECT_EQ(effects.back(), "104");
    EXPECT_EQ(InstrumentCategoryNames().size(), 11u);
    EXPECT_EQ(InstrumentCategoryNames().at(kEffectsCategory), "Effects");
    // Includes the empty row 0, whose category 0 must have a name too.
    for (const InstrumentEntry& row : GetInstrumentTable())
        EXPECT_EQ(InstrumentCategoryNames().count(row.category), 1u) << row.name;
}

TEST(InstrumentDisplayNames, ShortNamesAndTheirReverse)
{
    EXPECT_EQ(DisplayNameOfInstrument(60), "Multi");
    EXPECT_EQ(DisplayNameOfInstrument(51), "Morv");
    EXPECT_EQ(DisplayNameOfInstrument(105), "");
    // Row 69 has "Sampler" as its short name and "Sample Engine" in the table.
    EXPECT_EQ(ApplyProductRenameMap("Sampler"), GetInstrumentBaseName(69));
    EXPECT_EQ(ApplyProductRenameMap("Multi"), "Halvec");
    EXPECT_EQ(ApplyProductRenameMap("Morv V"), "Morv V");
    EXPECT_EQ(InstrumentShortNames().size(), 10u);
    // The abbreviated rows: the name's first three letters, a full stop, and
    // the distinguishing last word in capitals.
    for (const auto& [id, shortName] : InstrumentShortNames())
    {
        // "Multi" and "Sampler" are names of their own and do not follow the pattern.
        if (id == 60 || id == 69)
            continue;
        const std::string name = GetInstrumentBaseName(id);
        // "Veltris Harp" gives "Harp", then "HARP", and with the first three letters "Vel. HARP".
        // For a name without a blank, npos + 1 wraps to 0 and the whole name is taken.
        std::string word = name.substr(name.rfind(' ') + 1);
        // std::toupper is defined only for unsigned char values and EOF, hence the cast to
        // unsigned char first.
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(shortName, name.substr(0, 3) + ". " + word) << id;
    }
}

TEST(InstrumentDisplayNames, SuccessionAndRenames)
{
    EXPECT_EQ(SupersededInstruments().size(), 11u);
    EXPECT_FALSE(IsSupersededInstrument(73));
    EXPECT_TRUE(IsSupersededInstrument(16));
    EXPECT_TRUE(IsSupersededInstrument(28));
    EXPECT_FALSE(IsSupersededInstrument(-1));
    // The inner call gives 28 and the outer one 73, which has no successor of its own.
    EXPECT_EQ(GetSuccessorInstrument(GetSuccessorInstrument(16)), 73) << "two steps to the newest";
    EXPECT_EQ(GetSuccessorInstrument(51), 0);
    // A successor has to stay in the category of the version it replaces, so an upgrade cannot
    // turn an instrument into an effect.
    for (const auto& [former, superseded] : SupersededInstruments())
        EXPECT_EQ(GetInstrumentTable()[former].category, GetInstrumentTable()[superseded].category) << former;
    ASSERT_EQ(ProductRenames().size(), 3u);
    // Each current name has to be a versioned name of the table, such as "Rime Chorus" for row 90,
    // and must not be a former name itself, so that one lookup is enough.
    for (const auto& [former, current] : ProductRenames())
    {
        EXPECT_NE(GetInstrumentIdFromName(current), 0) << current;
        EXPECT_FALSE(IsFormerProductName(current)) << current;
        EXPECT_EQ(GetCurrentProductName(former), current);
    }
    EXPECT_EQ(GetCurrentProductName("Morv V"), "Morv V");
}

TEST(InstrumentVariations, IndexDerivedFromTheVariationParameter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int32_t id;
        float value;
        int32_t index;
    };
    // Values outside 0 .. 1 are held to the first or last row and NaN gives 0. Id 79 has three
    // rows, so 1.0 must give 2 and not 3; id 51 has a single row and gives 0 for 0.9.
    const Case cases[] = {
        {79, 0.5f, 1},  {79, 0.99f, 2}, {79, 1.0f, 2}, {30, 1.0f, 1}, {30, 0.0f, 0},
        {30, -3.0f, 0}, {30, 7.0f, 1},  {30, nan, 0},  {51, 0.9f, 0},
    };
    for (const Case& c : cases)
    {
        const std::map<std::string, float> values{{"Variations", c.value}};
        EXPECT_EQ(DeriveVariationIndex(c.id, values), c.index) << c.id << " " << c.value;
    }
    EXPECT_EQ(DeriveVariationIndex(79, {}), 0) << "without the parameter";
    // The prefix is put before "Variations" to form the key, so one map can hold the values of
    // several slots.
    EXPECT_EQ(DeriveVariationIndex(79, {{"_Slot2_Variations", 0.5f}}, "_Slot2_"), 1);
    EXPECT_FALSE(IsVariationIndexValid(30, 2));
    EXPECT_FALSE(IsVariationIndexValid(30, -1));
    EXPECT_TRUE(IsVariationIndexValid(30, 1));
    // Accepted although id 51 has a row count of 1, so the row count alone does not decide what is
    // valid.
    EXPECT_TRUE(IsVariationIndexValid(51, 7));
    EXPECT_EQ(GetVariationRowCount(30), 2);
    EXPECT_EQ(GetVariationRowCount(79), 3);
    EXPECT_EQ(GetVariationRowCount(26), 3);
    EXPECT_EQ(GetVariationRowCount(51), 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
