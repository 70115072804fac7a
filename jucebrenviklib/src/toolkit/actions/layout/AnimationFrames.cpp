/*
 * Supplies animations with a monotonic clock and whole-millisecond differences, and switches a
 * widget between painting from a snapshot and painting live. Both switches mark the snapshot as
 * dirty and ask for a repaint.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/AnimationFrames.h"

#include <chrono>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::AnimationFrames
{

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t ElapsedMs(int64_t from, int64_t to)
{
    // Integer division drops the fraction: 1,999,999 ns count as 1 ms.
    return (to - from) / 1000000;
}

void DrawFromSnapshot(DeclarativeUI::SmartComponent& widget)
{
    widget.SetPaintFromSnapshot({.fromSnapshot = true, .dirty = true});
    // Painting from a snapshot that does not exist yet would show nothing.
    widget.RefreshSnapshot();
    widget.repaint();
}

void StopDrawingFromSnapshot(DeclarativeUI::SmartComponent& widget)
{
    widget.SetPaintFromSnapshot({.dirty = true});
    widget.repaint();
}

} // namespace Brenvik::JuceBrenvikLib::AnimationFrames
