/*
 * Turns mouse, key and menu input on a curve editor into edits of its point list, its selection or
 * its drawn steps. The press settles the gesture: it opens the menu, drops a selection, draws a
 * step or adds a point that then follows the mouse, while dragging with Cmd selects by rubber
 * band. Drag and release rely on what the press left in pressedPoint, drawSuppressed and
 * lastDrawnColumn. Added points and drawn steps are written to the model and mark the curve dirty.
 * Step drawing needs the points sorted by x.
 */
#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CopyBlockComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/MiniFileBrowser.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The editor's own items use the ids 1 to 5. Filling the copy menu and carrying out the choice
// both get this base, so an id means the same in both.
constexpr int32_t kFirstCopyItem = 6;
// Points closer than this in x or value are at the same place.
constexpr float kSamePlace = 0.000001f;
// A ramp starts or ends its column at 0. Mode 0 draws nothing, and a mode other than 0, 2 and 3
// draws a flat step.
constexpr int32_t kRisingRamp = 2;
constexpr int32_t kFallingRamp = 3;

} // namespace

bool FunctionEditor::IgnoresMouse() const
{
    return !isEnabled() && !GetReactToMouseWhenDisabled();
}

void FunctionEditor::mouseDown(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    SmartComponent::mouseDown(e);
    // With Ctrl or Cmd down the press adds and clears nothing, so a rubber band can start from it.
    if (menuShowing || e.mods.isCtrlDown() || e.mods.isCommandDown())
        return;
    if (e.mods.isPopupMenu())
    {
        RunEditorMenu();
        return;
    }
    // With something selected, the press only drops the selection. drawSuppressed then keeps the
    // rest of this gesture from drawing steps or moving a point, until mouseUp lowers the flag.
    if (!selectedPoints.empty() || !selectedSegments.empty())
    {
        ClearSelection();
        pressedPoint = nullptr;
        drawSuppressed = true;
        return;
    }
    if (drawMode != 0)
    {
        DrawStepsAt(e);
        return;
    }
    AddPointAt(juce::roundToInt(e.position.x), juce::roundToInt(e.position.y));
    DraggablePoint* point = pressedPoint;
    if (point == nullptr)
        return;
    // The new point is pressed as if the click had landed on it, so it
    // follows the mouse until the release.
    point->mouseDown(e.getEventRelativeTo(point));
    // While it follows the mouse it is filled with its role's colour.
    const int32_t index = point->GetIndex();
    point->SetFillColour(index == sustainIndex     ? sustainColour
                         : index == loopStartIndex ? loopStartColour
                                                   : pointColour);
    point->SetCircled(circleAround);
    points.MovePoint(index, e.position.x, e.position.y, /*noSnap=*/false);
    WritePointsToModel();
    MarkCurveDirty();
}

void FunctionEditor::mouseDrag(const juce::MouseEvent& e)
{
    // Cmd is Ctrl here: only the right button is ignored, so the rubber band
    // stays reachable.
    if (IgnoresMouse() || e.mods.isPopupMenu())
        return;
    SmartComponent::mouseDrag(e);
    if (!e.mods.isCommandDown())
    {
        // Draw mode is asked first, because DrawColumn also sets pressedPoint and the drag would
        // otherwise move the point it added last.
        if (drawMode != 0)
            DrawStepsAt(e);
        else if (pressedPoint != nullptr && !drawSuppressed)
            pressedPoint->mouseDrag(e.getEventRelativeTo(pressedPoint));
        return;
    }
    const juce::Point<int> down = e.mouseDownPosition.roundToInt();
    const auto x1 = static_cast<int32_t>(e.position.x);
    const auto y1 = static_cast<int32_t>(e.position.y);
    // The corners come in either order, so the smaller one is the origin: from (200, 150) to (120,
    // 90) gives x 120, y 90, width 80, height 60.
    rubberBand = {std::min(down.x, x1), std::min(down.y, y1), std::abs(down.x - x1), std::abs(down.y - y1)};
    SelectInRubberBand();
    repaint();
}

// Builds the selection anew on each drag event, so what the band no longer covers drops out again.
// The centre of a point or handle decides. The right and bottom edges are outside, so a band
// without width or height selects nothing.
void FunctionEditor::SelectInRubberBand()
{
    selectedPoints.clear();
    selectedSegments.clear();
    const auto inside = [this](int32_t cx, int32_t cy)
    {
        return rubberBand.getX() <= cx && cx < rubberBand.getRight() && rubberBand.getY() <= cy &&
               cy < rubberBand.getBottom();
    };
    for (FunctionPoint& record : points)
    {
        DraggablePoint& point = *record.point;
        const int32_t half = point.getWidth() / 2;
        const bool selected = inside(point.getX() + half, point.getY() + half);
        if (selected)
            selectedPoints.push_back(&point);
        const bool ring = selected && circleAround;
        if (point.IsCircled() != ring)
        {
            point.SetCircled(ring);
            point.repaint();
        }
        BendableSegment& handle = *record.handle;
        // A selected handle shows its arrows for good, the others on hover.
        const bool handleSelected = handle.isVisible() && inside(handle.getX() + handle.getWidth() / 2,
                                                                 handle.getY() + handle.getHeight() / 2);
        if (handleSelected)
            selectedSegments.push_back(&handle);
        handle.SetColour(handleSelected ? curveColour.brighter(0.6f) : curveColour);
        handle.SetArrowsOnHoverOnly(!handleSelected);
        handle.repaint();
    }
}

void FunctionEditor::mouseUp(const juce::MouseEvent& e)
{
    // Copied and lowered before any return, so an ignored release cannot leave the next gesture
    // suppressed. The copy still keeps this release from reaching the point.
    const bool suppressed = drawSuppressed;
    drawSuppressed = false;
    if (IgnoresMouse())
        return;
    SmartComponent::mouseUp(e);
    if (pressedPoint != nullptr && !suppressed)
    {
        DraggablePoint* point = pressedPoint;
        point->mouseUp(e.getEventRelativeTo(point));
        if (!point->isMouseOver())
            point->SetCircled(std::find(selectedPoints.begin(), selectedPoints.end(), point) !=
                                  selectedPoints.end() &&
                              circleAround);
        point->SetFillColour(unselectedFillColour);
        point->repaint();
    }
    if (!rubberBand.isEmpty())
    {
        rubberBand = {};
        repaint();
    }
    // -1 means no column drawn yet in this gesture, so the next press draws its own column and
    // does not fill the gap from this one.
    lastDrawnColumn = -1;
}

// ---- Step drawing ----

void FunctionEditor::DrawStepsAt(const juce::MouseEvent& e)
{
    if (drawSuppressed)
        return;
    const float m = margin;
    const float w = static_cast<float>(getWidth()) - 2.0f * m;
    const float h = static_cast<float>(getHeight()) - 2.0f * m;
    if (w <= 0.0f || h <= 0.0f)
        return;
    const int32_t columns = std::max<int32_t>(gridStepsX, 1);
    const float across = std::clamp((e.position.x - m) / w, 0.0f, 1.0f);
    // The clamp is for the right edge: with 16 columns, across 0.21875 gives 3.5 and column 3,
    // while 1.0 gives 16, which is taken back to 15.
    const int32_t c =
        std::clamp(static_cast<int32_t>(std::floor(across * static_cast<float>(columns))), 0, columns - 1);
    const float level = std::clamp(1.0f - (e.position.y - m) / h, 0.0f, 1.0f);
    const bool fits = pointsLimit >= points.size() + 4;
    // Inside the column drawn last, or without room for four more points, the level of existing
    // points is changed and none is added.
    if ((lastDrawnColumn >= 0 && c == lastDrawnColumn) || !fits)
    {
        RelevelColumn(c, columns, level);
        return;
    }
    batchEdit = true;
    // A fast drag leaves no column out between the last one drawn and this.
    const int32_t step = lastDrawnColumn < 0 || c > lastDrawnColumn ? 1 : -1;
    // Starts next to the last drawn column and ends on c: from 8 to 12 it draws 9, 10, 11 and 12.
    // It is sure to meet c, because an unchanged column returned above.
    for (int32_t i = lastDrawnColumn < 0 ? c : lastDrawnColumn + step;; i += step)
    {
        if (pointsLimit < points.size() + 4)
            break;
        DrawColumn(i, columns, level);
        if (i == c)
            break;
    }
    batchEdit = false;
    RecolourPoints();
    WritePointsToModel();
    MarkCurveDirty();
    lastDrawnColumn = c;
}

// Interpolates in a straight line between the last point at or before x and the next one, ignoring
// any bend. With edge continuity the neighbour beyond an end is the point at the other end, one
// period away: for (0.2, 0) and (0.8, 1), x 0.9 lies between (0.8, 1) and (1.2, 0) and gives 0.75.
float FunctionEditor::LinearValueAt(float x) const
{
    if (points.empty())
        return 0.0f;
    const auto n = static_cast<int32_t>(points.size());
    int32_t a = -1;
    for (int32_t k = 0; k < n && points[static_cast<size_t>(k)].value.x <= x; ++k)
        a = k;
    const int32_t b = a + 1;
    juce::Point<float> left =
        a >= 0 ? points[static_cast<size_t>(a)].value : points.back().value - juce::Point<float>(1.0f, 0.0f);
    juce::Point<float> right =
        b < n ? points[static_cast<size_t>(b)].value : points.front().value + juce::Point<float>(1.0f, 0.0f);
    if (!edgeContinuity)
    {
        // Without a period the ends hold their levels.
        if (a < 0)
            return points.front().value.y;
        if (b >= n)
            return points.back().value.y;
    }
    const float span = right.x - left.x;
    return span <= kSamePlace ? right.y : left.y + (right.y - left.y) * (x - left.x) / span;
}

// Changes the level only, so the order by x holds. Two segments meet at the point, the one it
// starts and the one before it, which for index 0 starts at the last point.
void FunctionEditor::SetPointValue(size_t index, float value)
{
    FunctionPoint& record = points[index];
    record.value.y = value;
    record.pixel = points.ToPixel(record.value);
    points.PlacePoint(record);
    const auto i = static_cast<int32_t>(index);
    points.PlaceSegmentHandle(i);
    points.PlaceSegmentHandle(i == 0 ? static_cast<int32_t>(points.size()) - 1 : i - 1);
}

// Puts a step over one column. An edge with a jump has two points at one x, the old level on the
// outer side and the new level on the inner side. Points strictly between the edges are removed.
// Writing to the model is left to the caller.
void FunctionEditor::DrawColumn(int32_t column, int32_t columns, float level)
{
    const float xs = static_cast<float>(column) / static_cast<float>(columns);
    const float xe = static_cast<float>(column + 1) / static_cast<float>(columns);
    const bool rising = drawMode == kRisingRamp;
    const bool falling = drawMode == kFallingRamp;
    const float start = rising ? 0.0f : level;
    const float end = falling ? 0.0f : level;
    const auto same = [](float a, float b) { return std::abs(a - b) <= kSamePlace; };

    struct Wanted
    {
        float x;
        float value;
        bool left;
    };
    std::vector<Wanted> wanted;
    if (points.size() < 2)
    {
        const float held = points.empty() ? 0.0f : points.front().value.y;
        // The flag goes back to its earlier value and not to false, so a call made while it is
        // raised leaves it raised.
        const bool wasUpdating = updatingFromModel;
        updatingFromModel = true;
        Clear(false);
        updatingFromModel = wasUpdating;
        // All four in this order, each after the points already at its x.
        wanted = {{xs, held, true}, {xs, start, true}, {xe, end, true}, {xe, held, true}};
    }
    else
    {
        // Both levels are read before any insertion, since a new point would change the
        // interpolation at the other edge.
        const float before = LinearValueAt(xs);
        const float after = LinearValueAt(xe);
        // At the left edge the inner point is the second of its pair, at the right edge the first;
        // the left flag tells them apart. A level of 0.25 on column 8 of 16 over level 0 gives
        // (0.5, 0), (0.5, 0.25), (0.5625, 0.25), (0.5625, 0).
        for (const Wanted& entry : {Wanted{xs, before, true}, Wanted{xe, after, false},
                                    Wanted{xs, start, true}, Wanted{xe, end, false}})
        {
            // Where the old and the new level agree there is no jump, so one point at that edge is
            // enough.
            const bool repeated =
                std::any_of(wanted.begin(), wanted.end(),
                            [&](const Wanted& earlier)
                            { return same(earlier.x, entry.x) && same(earlier.value, entry.value); });
            if (!repeated)
                wanted.push_back(entry);
        }
    }

    const bool fromScratch = points.size() < 2;
    const auto n = [this] { return static_cast<int32_t>(points.size()); };
    const auto at = [this](int32_t k) -> const FunctionPoint& { return points[static_cast<size_t>(k)]; };
    for (const Wanted& entry : wanted)
    {
        // A jump keeps at most two points at one x: the second takes the
        // new level instead. A point already there with that level is
        // reused only at the ends of the list.
        if (!fromScratch && entry.left)
        {
            int32_t upTo = 0;
            // upTo ends one past the last point at or before the edge. If the two points before it
            // share this x, they are an existing jump, and the second is the inner one.
            while (upTo < n() && at(upTo).value.x <= entry.x + kSamePlace)
                ++upTo;
            if (upTo >= 2 && same(at(upTo - 1).value.x, entry.x) && same(at(upTo - 2).value.x, entry.x))
            {
                SetPointValue(static_cast<size_t>(upTo - 1), entry.value);
                continue;
            }
            if (upTo == 1 && same(at(0).value.x, entry.x) && same(at(0).value.y, entry.value))
                continue;
        }
        else if (!fromScratch)
        {
            int32_t from = 0;
            while (from < n() && at(from).value.x < entry.x - kSamePlace)
                ++from;
            if (from + 1 < n() && same(at(from).value.x, entry.x) && same(at(from + 1).value.x, entry.x))
            {
                SetPointValue(static_cast<size_t>(from), entry.value);
                continue;
            }
            if (from == n() - 1 && same(at(from).value.x, entry.x) && same(at(from).value.y, entry.value))
                continue;
        }
        const auto [point, handle] = points.AddPoint(this, this, !entry.left, entry.x, entry.value, 0.0f);
        point->SetColour(pointColour);
        handle->SetColour(curveColour);
        ShowAdded(point, handle);
        pressedPoint = point;
        const int32_t index = point->GetIndex();
        // A point inserted at or before a marked point pushes it one place up, so its index
        // follows. The first point of an empty list pushes nothing.
        if (index <= sustainIndex && n() > 1)
            SetSustainPoint(sustainIndex + 1);
        if (index <= loopStartIndex && n() > 1)
            SetLoopStartPoint(loopStartIndex + 1);
    }
    // Backwards, because a deletion shifts the indexes after it. The tolerance keeps the points on
    // the two edges.
    for (int32_t k = n() - 1; k >= 0; --k)
    {
        const float x = points[static_cast<size_t>(k)].value.x;
        if (x > xs + kSamePlace && x < xe - kSamePlace)
            DeletePoint(k);
    }
    for (int32_t k = 0; k < n(); ++k)
        points.PlaceSegmentHandle(k);
    points.UpdateLastHandleVisibility();
}

// Gives an existing step a new level. Its left inner point is the last one at or before the left
// edge, its right inner point the first one at or after the right edge. A ramp's end at 0 is left
// alone: the left one when rising, the right one when falling.
void FunctionEditor::RelevelColumn(int32_t column, int32_t columns, float level)
{
    const float xs = static_cast<float>(column) / static_cast<float>(columns);
    const float xe = static_cast<float>(column + 1) / static_cast<float>(columns);
    const auto n = static_cast<int32_t>(points.size());
    if (drawMode != kRisingRamp)
    {
        int32_t lastBefore = -1;
        bool beyond = false;
        for (int32_t k = 0; k < n; ++k)
        {
            const float x = points[static_cast<size_t>(k)].value.x;
            if (x <= xs + kSamePlace)
                lastBefore = k;
            else
                beyond = true;
        }
        if (lastBefore >= 0 && beyond)
            SetPointValue(static_cast<size_t>(lastBefore), level);
    }
    if (drawMode != kFallingRamp)
        for (int32_t k = 0; k < n; ++k)
            if (points[static_cast<size_t>(k)].value.x >= xe - kSamePlace)
            {
                SetPointValue(static_cast<size_t>(k), level);
                break;
            }
    WritePointsToModel();
    MarkCurveDirty();
}

bool FunctionEditor::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    const bool deletes =
        key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;
    if (!deletes || selectedPoints.empty())
        return SmartComponent::keyPressed(key);
    DeleteSelectedPoints();
    return true;
}

// The ids given here must agree with the cases in RunEditorMenuItem.
juce::PopupMenu FunctionEditor::BuildEditorMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    if (!selectedPoints.empty())
    {
        menu.addItem(5, "Delete selected points");
        return menu;
    }
    menu.addItem(1, "Reset");
    menu.addItem(2, "Duplicate");
    menu.addItem(3, "Horizontal Flip");
    menu.addItem(4, "Vertical Flip");
    if (fileBrowser != nullptr)
        fileBrowser->AddSaveAsMenuItem(menu, "Save as...", ".xml");
    if (copyButton != nullptr)
    {
        juce::PopupMenu copyMenu;
        copyButton->FillCopyMenu(copyMenu, kFirstCopyItem, "");
        menu.addSubMenu("Copy to", copyMenu);
    }
    return menu;
}

void FunctionEditor::RunEditorMenu()
{
    juce::PopupMenu menu = BuildEditorMenu();
    menuShowing = true;
    // No modal loop: the choice comes back once the menu has closed, and
    // only while the editor still exists.
    const juce::Component::SafePointer<FunctionEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [self](int chosen)
                       {
                           DeclarativeUI::GuardCallback("FunctionEditor menu",
                                                        [&]
                                                        {
                                                            if (self == nullptr)
                                                                return;
                                                            self->menuShowing = false;
                                                            self->RunEditorMenuItem(chosen);
                                                        });
                       });
}

// A menu closed without a choice reports 0, which reaches the default case and, being below the
// first copy id, does nothing.
void FunctionEditor::RunEditorMenuItem(int32_t item)
{
    switch (item)
    {
    case 1:
        Clear(true);
        if (functionResetSignal != nullptr)
            (*functionResetSignal)();
        break;
    case 2:
        DoubleCurve();
        break;
    case 3:
        MirrorHorizontal();
        break;
    case 4:
        MirrorVertical();
        break;
    case 5:
        DeleteSelectedPoints();
        break;
    default:
        if (item >= kFirstCopyItem && copyButton != nullptr)
            copyButton->PerformCopy(item, kFirstCopyItem);
        break;
    }
}

} // namespace Brenvik::JuceBrenvikLib
