#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/envelopes/BendableSegment.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{

// The size of a drawing surface; the drawable area is inset by the margin
// on every side.
class ScreenProperty
{
public:
    virtual ~ScreenProperty() = default;
    virtual void SetScreenSize(float newWidth, float newHeight, float newMargin);

    float width = 0.0f;
    float height = 0.0f;
    float margin = 0.0f;
};

class FunctionPoints;

// One breakpoint of a function and the segment that starts at it. Moved,
// never copied: it owns its dot and its tension handle.
struct FunctionPoint
{
    std::unique_ptr<DraggablePoint> point;
    // Holds the tension of the segment that starts here.
    std::unique_ptr<BendableSegment> handle;
    int32_t index = 0;
    // The following record's point, cyclically.
    DraggablePoint* next = nullptr;
    // Centre in editor pixels, y downwards.
    juce::Point<float> pixel;
    // Normalised position; y = 1 is the top.
    juce::Point<float> value;
    // (tensionRange + tension) / (2 tensionRange): 0.5 is straight.
    float tensionNorm = 0.5f;
    FunctionPoints* owner = nullptr;
    float tensionRange = 1000.0f;

    float Tension() const { return handle != nullptr ? handle->GetCurvature() : 0.0f; }
};

// The breakpoints of one period of a drawn function, sorted by x, with the
// maths that evaluates a segment and places the dots and handles. The model
// keeps every point both normalised and in pixels; it never adds its
// components to a parent. Message thread only.
class FunctionPoints : public std::vector<FunctionPoint>, public ScreenProperty
{
public:
    // Exponential segments beyond this magnitude are steps.
    static constexpr float kTensionLimit = 1000.0f;
    // Side of a point before it is sized.
    static constexpr int32_t kInitialPointSize = 26;

    FunctionPoints(int32_t pointSize, int32_t handleSize) : pointSize(pointSize), handleSize(handleSize) {}

    // Also sets the snap thresholds to a 64th of the width and a 24th of the
    // height of the drawable area.
    void SetScreenSize(float newWidth, float newHeight, float newMargin) override;

    // y of the segment from (x1, y1) to (x2, y2) at x, in pixels.
    float GetCurveValue(float x1, float y1, float x2, float y2, float x, float tension) const;
    // Puts the handle of record index at the middle of its segment.
    void PlaceSegmentHandle(int32_t index);
    // Inserts a point at normalised (x, y), after points of the same x, or
    // before them with beforeEqual.
    std::pair<DraggablePoint*, BendableSegment*> AddPoint(DraggablePoint::Owner* pointOwner,
                                                          BendableSegment::Owner* handleOwner,
                                                          bool beforeEqual, float x, float y, float tension);
    // Moves a point to a pixel position within its neighbours and the
    // drawable area, snapping unless noSnap.
    void MovePoint(int32_t index, float px, float py, bool noSnap);
    // A pixel position taken to the nearest grid line on each axis that lies
    // within the snap threshold; snapActive is not looked at.
    juce::Point<float> SnapToGrid(juce::Point<float> pixel) const;
    // Mirrors the function left-right: segments run backwards.
    void MirrorHorizontal();
    // Squeezes the function into the first half of the period and repeats it
    // in the second; nothing when more than limit / 2 points. The new points
    // and handles, for the editor to show.
    std::vector<std::pair<DraggablePoint*, BendableSegment*>>
    DoubleCurve(DraggablePoint::Owner* pointOwner, BendableSegment::Owner* handleOwner, uint32_t limit);
    // Moves every point one grid column right (direction -1: left) around
    // the period. The number of points that wrapped past the end (negative
    // past the start): an index i now names the point at (i + wraps) mod n.
    int32_t Shift(int32_t direction);

    // The pixel of a normalised position, and back (clamped).
    juce::Point<float> ToPixel(juce::Point<float> value) const;
    juce::Point<float> ToValue(juce::Point<float> pixel) const;
    // Rounds the pixel centre of record i, stores its relative position and
    // centres its point there.
    void PlacePoint(FunctionPoint& record) const;
    // Record, point and handle indexes from first on.
    void Renumber(size_t first);
    // Shows the handles of the segments that exist: without edge continuity
    // there is none after the last point.
    void UpdateLastHandleVisibility();
    void SetTension(FunctionPoint& record, float tension) const;

    int32_t pointSize = 40;
    int32_t handleSize = 30;
    float uiScale = 1.0f;
    // Periodic: the last segment runs on to the first point one period later.
    bool edgeContinuity = true;
    bool snapActive = false;
    juce::Point<float> snapThreshold{10.0f, 10.0f};
    uint32_t gridCountX = 16;
    uint32_t gridCountY = 1;
    bool sCurveTension = false;
    float maxTension = kTensionLimit;
    FunctionPoint* lastInserted = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
