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

} // namespace Brenvik::JuceBrenvikLib
