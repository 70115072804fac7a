/*
 * Does the arithmetic of a browser column: which rows get widgets, how many slots to prepare,
 * where separators go and how far to scroll. The functions keep no state, and their results depend
 * only on their arguments. The widget window and the scroll margin share one measure of a screen,
 * so they agree on how many rows are visible.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBColumnLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The inner limit prevents a division by zero, and the outer one makes a column shorter than a row
// still count as one row.
int64_t VisibleRows(int64_t columnHeight, int64_t rowPitch)
{
    return std::max<int64_t>(columnHeight / std::max<int64_t>(rowPitch, 1), 1);
}

int32_t ToCoordinate(double value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is caught too;
    // converting such values to an integer would be undefined.
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

MCBRowWindow RowWindowAround(uint64_t row, int64_t columnHeight, int64_t rowPitch, uint64_t rowsPerLine,
                             uint64_t slotCount)
{
    const uint64_t lines = std::max<uint64_t>(rowsPerLine, 1);
    const uint64_t span = static_cast<uint64_t>(VisibleRows(columnHeight, rowPitch)) * lines;
    MCBRowWindow window;
    // Example with one row per line: height 100 and pitch 20 give a span of 5, so row 12 of 40
    // gets the window 7 to 22. The comparison keeps the unsigned subtraction from wrapping near
    // the top.
    window.first = std::min(row > span ? row - span : 0, slotCount);
    window.end = std::min(window.first + 3 * span * lines, slotCount);
    return window;
}

uint64_t RowSlotsFor(int64_t requested, uint64_t current)
{
    // An empty column stays at 0 instead of wrapping around.
    if (requested == -3)
        return current > 0 ? current - 1 : 0;
    return requested < 0 ? 0 : static_cast<uint64_t>(requested);
}

MCBSeparatorBox SeparatorBoxAfterRow(uint64_t index, const MCBSeparatorPlacement& placement)
{
    const double scale = placement.scale;
    const MCBSeparatorBox& box = placement.templateBox;
    const double x0 = std::floor(box.x * scale);
    const double y0 = std::floor(box.y * scale);
    const double height = std::floor(box.height * scale);
    const double rowHeight = static_cast<double>(placement.rowHeight);
    const double rowWidth = static_cast<double>(placement.rowWidth);
    double x = x0;
    double y = y0;
    if (placement.columns >= 2)
    {
        const auto columns = static_cast<uint64_t>(placement.columns);
        const double line = static_cast<double>((index + 1) / columns);
        const double place = static_cast<double>((index + 1) % columns);
        if (placement.isVertical)
        {
            x = (x0 + rowWidth) * place;
            y = y0 * line + (line - 1) * rowHeight;
        }
        else
        {
            y = (y0 + rowHeight) * line;
        }
    }
    else if (placement.columns == 1)
    {
        // Counts the rows above and the separators already placed between them: index 2, row
        // height 20 and separator height 4 give 3 * 20 + 2 * 4 = 68.
        y = static_cast<double>(index + 1) * rowHeight + static_cast<double>(index) * height;
    }
    return {ToCoordinate(x), ToCoordinate(y), ToCoordinate(std::floor(box.width * scale)),
            ToCoordinate(height)};
}

int64_t ScrollMarginRows(int64_t columnHeight, int64_t rowPitch, bool centre, bool backward)
{
    const int64_t visible = VisibleRows(columnHeight, rowPitch);
    // With 8 visible rows the margins are 5 to centre, 3 forward and -2 backward.
    if (centre)
        return visible / 2 + 1;
    return backward ? -(visible / 4) : visible / 4 + 1;
}

} // namespace Brenvik::JuceBrenvikLib
