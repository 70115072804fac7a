#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(SqlTextTest, QuotesListsAndConditions)
{
    EXPECT_EQ(EscapeSqlQuotes("a'b"), "a''b");
    EXPECT_EQ(EscapeSqlQuotes("''"), "''''");
    EXPECT_EQ(EscapeSqlQuotes("50%_x"), "50%_x");
    EXPECT_EQ(EscapeSqlQuotes(""), "");

    EXPECT_EQ(JoinStrings("','", std::vector<std::string>{"a", "b'c"}, EscapeSqlQuotes), "a','b''c");
    EXPECT_EQ(JoinStrings("','", std::set<std::string>{}, EscapeSqlQuotes), "");

    std::ostringstream where;
    AppendSqlCondition(where, "x = 1");
    AppendSqlCondition(where, "");
    AppendSqlCondition(where, "y = 2");
    EXPECT_EQ(where.str(), " WHERE x = 1 AND y = 2");

    EXPECT_EQ(SqlPlaceholders(0), "");
    EXPECT_EQ(SqlPlaceholders(3), "?, ?, ?");
}

TEST(SqlTextTest, SortAndOrderByClauses)
{
    EXPECT_EQ(BuildSortColumn(2, true), "LOWER(t.name) DESC , LOWER(st.name) DESC ");
    EXPECT_EQ(BuildSortColumn(0, false), "");
    EXPECT_EQ(BuildSortColumn(7, false), "");
    EXPECT_EQ(BuildSortColumn(5, false),
              "(CASE WHEN pi.halvec_factory > 0 THEN LOWER('Halvec Factory') ELSE LOWER(p.name) END) ASC ");
    EXPECT_EQ(
        BuildOrderByClause(true, true, 1, false, 3, false, true),
        " ORDER BY is_allowed.value DESC,  cast(search_found as text) ASC,  favorite DESC, f.featured_idx "
        "DESC, LOWER(pi.name) ASC , LOWER(sd.name) ASC ");
    EXPECT_EQ(BuildOrderByClause(true, true, 1, false, 0, false, true),
              " ORDER BY f.featured_idx DESC, LOWER(pi.name) ASC ");
    EXPECT_EQ(BuildOrderByClause(true, false, 0, false, 3, false, true), "");
}

TEST(SqlTextTest, SearchValuesAreBoundNotWritten)
{
    EXPECT_TRUE(BuildSearchFoundColumn("").text.empty());
    const SqlFragment search = BuildSearchFoundColumn("Bass O'Neil");
    EXPECT_EQ(
        search.text,
        ", CASE WHEN LOWER(pi.name) LIKE ? THEN 1 WHEN LOWER(pi.comment) LIKE ? THEN 2 END search_found ");
    EXPECT_EQ(search.values, (SqlValues{std::string("%bass o'neil%"), std::string("%bass o'neil%")}));
    const SqlFragment head = BuildSearchQueryHead("x");
    EXPECT_EQ(head.text.rfind("SELECT DISTINCT(pi.key_id), pi.name AS pName,", 0), 0u);
    EXPECT_NE(head.text.find("a.name AS artistName, CASE WHEN"), std::string::npos);
    EXPECT_EQ(head.text.substr(head.text.size() - 19), " FROM Preset_Id pi ");
}

TEST(SqlTextTest, PresetListRowsAreReadByColumn)
{
    std::array<std::string, 28> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = std::to_string(i);
    std::array<char*, 28> values{};
    for (size_t i = 0; i < texts.size(); ++i)
        values[i] = texts[i].data();
    std::string one = "1";
    values[12] = one.data();
    values[13] = nullptr; // a user bank
    values[15] = nullptr; // not featured
    values[25] = one.data();

    std::vector<PresetListEntry> rows;
    for (const int columns : {25, 26, 27, 30})
        PresetListRowCallback(&rows, columns, values.data(), nullptr);
    EXPECT_EQ(PresetListRowCallback(nullptr, 27, values.data(), nullptr), 0);
    ASSERT_EQ(rows.size(), 2u);
    const PresetListEntry& entry = rows[1];
    EXPECT_EQ(entry.id.name, "1");
    EXPECT_EQ(entry.id.type, "2");
    EXPECT_EQ(entry.id.pack, "3");
    EXPECT_EQ(entry.key, 4);
    EXPECT_EQ(entry.filePath, "5");
    EXPECT_EQ(entry.id.soundDesigner, "6");
    EXPECT_EQ(entry.id.subtype, "8");
    EXPECT_EQ(entry.id.instrumentId, 11);
    EXPECT_TRUE(entry.id.isFavorite);
    EXPECT_FALSE(entry.id.isFactory);
    EXPECT_EQ(entry.id.mode, 14);
    EXPECT_FALSE(entry.featured);
    EXPECT_EQ(entry.id.variationIndex, 17);
    EXPECT_EQ(entry.id.variationIndexPart2, 21);
    EXPECT_EQ(entry.id.instrumentVersionPart2, "24");
    EXPECT_TRUE(entry.presetPlayerFactory);
    EXPECT_EQ(entry.id.artist, "26");
    EXPECT_EQ(rows[0].id.artist, "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
