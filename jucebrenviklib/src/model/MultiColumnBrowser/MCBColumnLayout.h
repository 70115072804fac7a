#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{

// Which rows of a browser column get widgets: three screens of rows from one
// screen before the row in question, so a long column costs a few dozen
// widgets. A pitch of 0 counts as 1 unit.
struct MCBRowWindow
{
    uint64_t first = 0;
    uint64_t end = 0;
};
MCBRowWindow RowWindowAround(uint64_t row, int64_t columnHeight, int64_t rowPitch, uint64_t rowsPerLine,
                             uint64_t slotCount);

// The row slots a column prepares for a requested count: -3 asks for one
// fewer than the column has; other negative counts give none.
uint64_t RowSlotsFor(int64_t requested, uint64_t current);

// How many rows beyond the pre-selected one a scroll brings into view:
// about half a screen to centre it, a quarter screen forward, or a quarter
// screen back (negative).
int64_t ScrollMarginRows(int64_t columnHeight, int64_t rowPitch, bool centre, bool backward);

// Where a copy of a separator template goes in a column: after row index,
// for a list of columns rows per line (2 or more: a grid, 1: one row per
// line, 0 or -1: the template's own place). The template's box and the row
// size are scaled by scale; a coordinate beyond 32 bits becomes the
// smallest 32-bit integer.
struct MCBSeparatorBox
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
struct MCBSeparatorPlacement
{
    MCBSeparatorBox templateBox;
    bool isVertical = false;
    int64_t columns = 1;
    int64_t rowHeight = 0;
    int64_t rowWidth = 0;
    float scale = 1.0f;
};
MCBSeparatorBox SeparatorBoxAfterRow(uint64_t index, const MCBSeparatorPlacement& placement);

} // namespace Brenvik::JuceBrenvikLib
