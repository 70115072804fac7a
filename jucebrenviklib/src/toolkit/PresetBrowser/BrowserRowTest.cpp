/*
 * Checks the result list's rows: how a cell's text is picked, how a fill replaces the rows and how
 * favourite marks spread over a selection. The tests share a list of two rows with opposite flags,
 * so a flag read from the wrong place shows up.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserRow.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Row 0 has its first, third and fifth flags set and row 1 its second and fourth, so row 0 starts
// unmarked and row 1 starts as a favourite.
SRows<SBrowserRow> TwoBrowserRows()
{
    std::vector<SBrowserRow> rows;
    rows.emplace_back("Bass 1", "Bass / Sub", "Factory", true, false, true, false, true);
    rows.emplace_back("Pad", "Pad / Warm", "User", false, true, false, true, false);
    SRows<SBrowserRow> list;
    list.SetRows(std::move(rows));
    return list;
}

TEST(BrowserRowTest, CellTextsFollowTheColumnAndAreEmptyOutsideTheRows)
{
    const SRows<SBrowserRow> list = TwoBrowserRows();
    // Columns 5 and -1 give the third text, as a column other than 0 or 1 does; rows -1 and 2 lie
    // outside and give an empty text.
    const struct
    {
        int row, column;
        const char* text;
    } cells[] = {{0, 0, "Bass 1"}, {0, 1, "Bass / Sub"}, {0, 2, "Factory"}, {0, 5, "Factory"},
                 {1, -1, "User"},  {-1, 0, ""},          {2, 0, ""},        {1, 0, "Pad"}};
    for (const auto& c : cells)
        EXPECT_EQ(list.GetText(c.row, c.column), c.text) << c.row << "," << c.column;
    EXPECT_TRUE(list.HasThirdAndFifthFlags(0));
    EXPECT_FALSE(list.HasThirdAndFifthFlags(1));
    EXPECT_FALSE(list.HasThirdAndFifthFlags(7));
}

TEST(BrowserRowTest, TheConstructorKeepsEachFieldInItsPlace)
{
    const SBrowserRow row("a", "b", "c", true, false, false, true, false);
    EXPECT_EQ(std::make_tuple(row.mFirstText, row.mSecondText, row.mThirdText),
              std::make_tuple(std::string("a"), std::string("b"), std::string("c")));
    EXPECT_EQ(
        std::make_tuple(row.mFirstFlag, row.mFavourite, row.mThirdFlag, row.mFourthFlag, row.mFifthFlag),
        std::make_tuple(true, false, false, true, false));
}

TEST(BrowserRowTest, AFillReplacesTheRowsAndAnEmptyOneLeavesNone)
{
    SRows<SBrowserRow> list = TwoBrowserRows();
    std::vector<SBrowserRow> one;
    one.emplace_back("Lead", "Lead", "", false, false, true, false, false);
    list.SetRows(std::move(one));
    EXPECT_EQ(list.GetRowCount(), 1);
    EXPECT_EQ(list.GetText(0, 0), "Lead");
    // An empty fill is valid and leaves a list whose cells read as empty.
    list.SetRows({});
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetText(0, 0), "");
}

TEST(BrowserRowTest, FavouritesOfASelectionTakeTheOppositeOfTheFirstSelected)
{
    SRows<SBrowserRow> list = TwoBrowserRows();
    // Row 1 comes first and is marked, so both rows lose the mark; row 9 does not exist and is
    // skipped.
    list.ToggleFavourites({1, 0, 9});
    EXPECT_FALSE(list.GetRow(0)->mFavourite);
    EXPECT_FALSE(list.GetRow(1)->mFavourite);
    list.ToggleFavourites({0, 1});
    EXPECT_TRUE(list.GetRow(0)->mFavourite);
    EXPECT_TRUE(list.GetRow(1)->mFavourite);
    list.ToggleFavourites({});
    // The first selected row decides the new mark, so when it lies outside the list nothing
    // changes, not even for row 0.
    list.ToggleFavourites({-1, 0});
    EXPECT_TRUE(list.GetRow(0)->mFavourite);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
