#pragma once

#include <cstdint>
#include <functional>

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SmartComponent;
}

// What the animations of widgets share: the steady clock that places their
// frames (tests drive a clock of their own), the display's frame period, and
// drawing a moving widget from a snapshot of itself. Message thread only.
namespace AnimationFrames
{

// Steady-clock nanoseconds.
using Clock = std::function<int64_t()>;

// About one display frame: animations placed by elapsed time gain nothing
// from faster ticks but repaints.
constexpr int kDisplayFramePeriodMs = 16;

int64_t SteadyNanoseconds();

// The whole milliseconds between two readings of a clock.
int64_t ElapsedMs(int64_t from, int64_t to);

// The widget shows a snapshot of itself taken now instead of painting live,
// so that its contents are not drawn again on every frame.
void DrawFromSnapshot(DeclarativeUI::SmartComponent& widget);

// The widget paints live again; its next snapshot is taken afresh.
void StopDrawingFromSnapshot(DeclarativeUI::SmartComponent& widget);

} // namespace AnimationFrames

} // namespace Brenvik::JuceBrenvikLib
