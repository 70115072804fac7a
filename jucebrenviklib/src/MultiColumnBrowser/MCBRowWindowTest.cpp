/*
 * Pins down the row arithmetic with literal numbers, so no window or widget is needed.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/MultiColumnBrowser/MCBRowWindow.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(MCBRowWindowTest, RowsGetWidgetsThreeScreensAroundTheRowInQuestion)
{
    struct Case
    {
        uint64_t row;
        int64_t height;
        int64_t pitch;
        uint64_t perLine;
        uint64_t slots;
        uint64_t first;
        uint64_t end;
    };
    // Besides the plain middle, top and bottom rows, the cases cover a list shorter than a screen,
    // a column lower than one row, a zero pitch, two rows per line and a row beyond the last slot,
    // which gives 10 to 10.
    const std::vector<Case> cases{
        {40, 300, 30, 1, 100, 30, 60},   {0, 300, 30, 1, 100, 0, 30},   {95, 300, 30, 1, 100, 85, 100},
        {5, 300, 30, 1, 3, 0, 3},        {40, 10, 30, 1, 100, 39, 42},  {40, 300, 0, 1, 100, 0, 100},
        {40, 300, 30, 2, 1000, 20, 140}, {500, 300, 30, 1, 10, 10, 10},
    };
    for (const Case& c : cases)
    {
        const MCBRowWindow window = RowWindowAround(c.row, c.height, c.pitch, c.perLine, c.slots);
        EXPECT_EQ(window.first, c.first) << c.row << " " << c.pitch;
        EXPECT_EQ(window.end, c.end) << c.row << " " << c.pitch;
    }
}

TEST(MCBRowWindowTest, SlotCountsAndScrollMargins)
{
    EXPECT_EQ(RowSlotsFor(-3, 5), 4u);
    EXPECT_EQ(RowSlotsFor(-3, 0), 0u);
    EXPECT_EQ(RowSlotsFor(-1, 5), 0u);
    EXPECT_EQ(RowSlotsFor(12, 5), 12u);
    EXPECT_EQ(ScrollMarginRows(300, 30, true, false), 6);
    EXPECT_EQ(ScrollMarginRows(300, 30, false, true), -2);
    EXPECT_EQ(ScrollMarginRows(300, 30, false, false), 3);
    // The zero pitch counts as 1, so 10 rows are visible and the margin is 10 / 4 + 1 = 3.
    EXPECT_EQ(ScrollMarginRows(10, 0, false, false), 3);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
