/*
 * Turns pixel sizes into row counts for a browser column. VisibleRows feeds both the window and
 * the scroll margin, so they agree on what one screen is.
 */
#include "jucebrenviklib/src/MultiColumnBrowser/MCBRowWindow.h"

#include <algorithm>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Never below 1, so a column shorter than one row still gets widgets: height 10 at pitch 30 gives
// 1, not 0.
int64_t VisibleRows(int64_t columnHeight, int64_t rowPitch)
{
    return std::max<int64_t>(columnHeight / std::max<int64_t>(rowPitch, 1), 1);
}

} // namespace

MCBRowWindow RowWindowAround(uint64_t row, int64_t columnHeight, int64_t rowPitch, uint64_t rowsPerLine,
                             uint64_t slotCount)
{
    const uint64_t lines = std::max<uint64_t>(rowsPerLine, 1);
    const uint64_t span = static_cast<uint64_t>(VisibleRows(columnHeight, rowPitch)) * lines;
    MCBRowWindow window;
    // Comparing before subtracting keeps the unsigned value from wrapping near the top. A row
    // beyond the slots gives an empty window.
    window.first = std::min(row > span ? row - span : 0, slotCount);
    window.end = std::min(window.first + 3 * span * lines, slotCount);
    return window;
}

uint64_t RowSlotsFor(int64_t requested, uint64_t current)
{
    if (requested == -3)
        return current > 0 ? current - 1 : 0;
    return requested < 0 ? 0 : static_cast<uint64_t>(requested);
}

int64_t ScrollMarginRows(int64_t columnHeight, int64_t rowPitch, bool centre, bool backward)
{
    const int64_t visible = VisibleRows(columnHeight, rowPitch);
    if (centre)
        return visible / 2 + 1;
    return backward ? -(visible / 4) : visible / 4 + 1;
}

} // namespace Brenvik::JuceBrenvikLib
