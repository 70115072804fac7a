/*
 * Checks the row count and the row lookup against a small variation table and against the default
 * one. Both tests run through a list of cases with the table handed in, then ask again without it,
 * which uses InstrumentVariations().
 */
#include "jucebrenviklib/src/model/Preset/InstrumentListRows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Ids = std::vector<std::string>;

// Instrument 9 lists its three variations as instruments; 5 has variations
// that share its row.
std::map<int32_t, VariationInfo> ListingTable()
{
    std::map<int32_t, VariationInfo> table;
    table.emplace(0, VariationInfo{"", {"Undefined"}});
    table.emplace(5, VariationInfo{"Variations", {"Stereo", "Mono"}});
    table.emplace(9, VariationInfo{"Variations", {"A", "B", "C"}, true});
    return table;
}

TEST(InstrumentListRowsTest, OnlyVariationsListedAsInstrumentsTakeRowsOfTheirOwn)
{
    const auto table = ListingTable();
    struct Case
    {
        Ids ids;
        int32_t rows;
    };
    // Instrument 0 adds one row to the count: 5 and 9 make 1 + 1 + 3 = 5, and 9abc, read as 9,
    // makes 1 + 3 = 4. A repeated 5 counts once, and an unknown name falls on 0.
    for (const Case& c : {Case{{}, 1}, Case{{"0"}, 1}, Case{{"5", "5"}, 2}, Case{{"5", " 9"}, 5},
                          Case{{"9abc"}, 4}, Case{{"unknown"}, 1}})
        EXPECT_EQ(CountInstrumentListRows(c.ids, table), c.rows) << ::testing::PrintToString(c.ids);

    // The product's table lists no variation as an instrument, and its
    // browser lists its instrument by name.
    EXPECT_EQ(CountInstrumentListRows({"20", "26", "7"}), 4);
    EXPECT_EQ(CountInstrumentListRows({GetInstrumentName(51, true)}), 2);
}

TEST(InstrumentListRowsTest, AnInstrumentsRowFollowsTheRowsBeforeIt)
{
    const auto table = ListingTable();
    // Given out of order, since the rows follow the ids and not the list: 0 is row 0, 5 row 1 and
    // 9 rows 2 to 4.
    const Ids ids{"9", "5"};
    struct Case
    {
        uint32_t id;
        int32_t variation;
        int32_t row;
        std::string label;
    };
    const Case cases[] = {
        {5, 1, 1, GetInstrumentBaseName(5)},
        {9, 0, 2, "A"},
        {9, 2, 4, "C"},
        // Outside the variations: the instrument's own row and name.
        {9, 3, 2, GetInstrumentBaseName(9)},
        {9, -1, 2, GetInstrumentBaseName(9)},
        {0, 0, 0, ""},
        {7, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        const InstrumentListRow found = FindInstrumentListRow(ids, c.id, c.variation, table);
        EXPECT_EQ(found.row, c.row) << c.id << " " << c.variation;
        EXPECT_EQ(found.label, c.label) << c.id << " " << c.variation;
    }
    // In the default table 5 takes a single row, so 9 stands right after 0 and 5.
    EXPECT_EQ(FindInstrumentListRow({"5", "9"}, 9, 0).row, 2);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
