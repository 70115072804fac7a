/*
 * Checks the browser's column arithmetic with plain numbers, without building a tree or any
 * widgets. The first test runs a table of inputs against one window function. The others call the
 * slot, margin and separator helpers directly and pin edge cases such as a zero pitch or a result
 * too large for 32 bits.
 */
#include <gtest/gtest.h>

#include <limits>

#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBColumnLayout.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(MCBColumnLayoutTest, RowsGetWidgetsThreeScreensAroundTheRowInQuestion)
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
    // A screen holds 300 / 30 = 10 rows, so row 40 gets 10 rows before it and a window of 30 in
    // all: 30 to 60, end excluded. The range is cut at the slot count, a pitch of 0 yields every
    // slot, and row 500 of 10 slots gives the empty range 10 to 10.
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

TEST(MCBColumnLayoutTest, SlotCountsAndScrollMargins)
{
    EXPECT_EQ(RowSlotsFor(-3, 5), 4u);
    EXPECT_EQ(RowSlotsFor(-3, 0), 0u);
    EXPECT_EQ(RowSlotsFor(-1, 5), 0u);
    EXPECT_EQ(RowSlotsFor(12, 5), 12u);
    EXPECT_EQ(ScrollMarginRows(300, 30, true, false), 6);
    EXPECT_EQ(ScrollMarginRows(300, 30, false, true), -2);
    EXPECT_EQ(ScrollMarginRows(300, 30, false, false), 3);
    EXPECT_EQ(ScrollMarginRows(10, 0, false, false), 3);
}

TEST(MCBColumnLayoutTest, SeparatorsSitAfterTheirRow)
{
    MCBSeparatorPlacement single;
    single.templateBox = {5, 7, 100, 2};
    single.rowHeight = 20;
    const MCBSeparatorBox third = SeparatorBoxAfterRow(2, single);
    EXPECT_EQ(third.x, 5);
    EXPECT_EQ(third.y, 64);
    EXPECT_EQ(third.width, 100);
    EXPECT_EQ(third.height, 2);

    MCBSeparatorPlacement grid = single;
    grid.columns = 3;
    grid.rowWidth = 50;
    EXPECT_EQ(SeparatorBoxAfterRow(4, grid).y, (7 + 20) * 1);
    grid.isVertical = true;
    const MCBSeparatorBox vertical = SeparatorBoxAfterRow(4, grid);
    EXPECT_EQ(vertical.x, (5 + 50) * 2);
    EXPECT_EQ(vertical.y, 7 * 1 + 0 * 20);

    MCBSeparatorPlacement loose = single;
    loose.columns = -1;
    loose.scale = 1.5f;
    const MCBSeparatorBox own = SeparatorBoxAfterRow(9, loose);
    // 5 * 1.5 = 7.5 and 7 * 1.5 = 10.5, so fractions are cut off, not rounded up.
    EXPECT_EQ(own.x, 7);
    EXPECT_EQ(own.y, 10);
    EXPECT_EQ(own.width, 150);

    // The offset no longer fits 32 bits; the test expects the lowest int32_t, not the low bits of
    // the result.
    single.rowHeight = int64_t{1} << 40;
    EXPECT_EQ(SeparatorBoxAfterRow(2, single).y, std::numeric_limits<int32_t>::min());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
