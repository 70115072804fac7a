/*
 * Turns mouse and key input on the editor's empty area into curve edits. A plain press adds a
 * point and passes the later drag and release on to it, a command drag selects points and segment
 * handles with a rubber band, and a right press opens a menu. The pressed point, the selection
 * lists and the suppress flag carry state from one event to the next, so the handlers rely on the
 * order press, drag, release. The selection outlives the release and is what the delete key and
 * the menu then act on.
 */
#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/widgets/CopyBlockComponent.h"
#include "jucebrenviklib/src/widgets/FunctionEditor.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Identifiers 1 to 5 belong to the editor's own menu entries, so the copy entries start right
// above them. A new fixed entry needs this number raised.
constexpr int32_t kFirstCopyItem = 6;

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
    // Tested before the right button, so a press with Ctrl or Cmd held neither opens the menu nor
    // adds a point, and leaves the drag free for the rubber band.
    if (menuShowing || e.mods.isCtrlDown() || e.mods.isCommandDown())
        return;
    if (e.mods.isPopupMenu())
    {
        RunEditorMenu();
        return;
    }
    // With a selection present, a press only clears it. The suppress flag then lasts until the
    // release, so the rest of this gesture moves no point.
    if (!selectedPoints.empty() || !selectedSegments.empty())
    {
        ClearSelection();
        pressedPoint = nullptr;
        drawSuppressed = true;
        return;
    }
    AddPointAt(juce::roundToInt(e.position.x), juce::roundToInt(e.position.y));
    // The added point is picked up through pressedPoint; when that is null there is nothing to
    // drag and the press ends here.
    DraggablePoint* point = pressedPoint;
    if (point == nullptr)
        return;
    // The new point is pressed as if the click had landed on it, so it
    // follows the mouse until the release.
    point->mouseDown(e.getEventRelativeTo(point));
    point->SetCircled(circleAround);
    // The point was added at rounded coordinates and now moves to the exact ones: a press at x
    // 10.4 adds at 10 and then moves to 10.4.
    points.MovePoint(point->GetIndex(), e.position.x, e.position.y, false);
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
        if (pressedPoint != nullptr && !drawSuppressed)
            pressedPoint->mouseDrag(e.getEventRelativeTo(pressedPoint));
        return;
    }
    const juce::Point<int> down = e.mouseDownPosition.roundToInt();
    const auto x1 = static_cast<int32_t>(e.position.x);
    const auto y1 = static_cast<int32_t>(e.position.y);
    // Taking the smaller corner and absolute lengths lets the drag go in any direction. From (50,
    // 40) to (20, 60) the band is at (20, 40), 30 wide and 20 high.
    rubberBand = {std::min(down.x, x1), std::min(down.y, y1), std::abs(down.x - x1), std::abs(down.y - y1)};
    SelectInRubberBand();
    repaint();
}

void FunctionEditor::SelectInRubberBand()
{
    // The selection is rebuilt on every drag step, so a point that the band no longer covers drops
    // out again.
    selectedPoints.clear();
    selectedSegments.clear();
    const auto inside = [this](int32_t cx, int32_t cy)
    {
        // The right and bottom edges are excluded: a band from 20 to 50 takes a centre at 20 but
        // not one at 50. An empty band therefore selects nothing.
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
        // A hidden handle is never selected, even if its centre lies inside the band.
        if (handle.isVisible() &&
            inside(handle.getX() + handle.getWidth() / 2, handle.getY() + handle.getHeight() / 2))
        {
            selectedSegments.push_back(&handle);
            handle.SetColour(curveColour.brighter(0.6f));
        }
        else
        {
            handle.SetColour(curveColour);
        }
        handle.repaint();
    }
}

void FunctionEditor::mouseUp(const juce::MouseEvent& e)
{
    // Read and cleared before the early return, so that an editor disabled during a press does not
    // carry the suppression into a later one.
    const bool suppressed = drawSuppressed;
    drawSuppressed = false;
    if (IgnoresMouse())
        return;
    SmartComponent::mouseUp(e);
    if (pressedPoint != nullptr && !suppressed)
    {
        DraggablePoint* point = pressedPoint;
        point->mouseUp(e.getEventRelativeTo(point));
        // Once the pointer has left the point, its ring stays only if the point is selected and
        // rings are switched on.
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
}

bool FunctionEditor::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    const bool deletes =
        key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;
    // Without selected points the delete keys go to the base class like any other key.
    if (!deletes || selectedPoints.empty())
        return SmartComponent::keyPressed(key);
    DeleteSelectedPoints();
    return true;
}

void FunctionEditor::RunEditorMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    if (!selectedPoints.empty())
    {
        menu.addItem(5, "Delete selected points");
    }
    else
    {
        menu.addItem(1, "Reset");
        menu.addItem(2, "Duplicate");
        menu.addItem(3, "Horizontal Flip");
        menu.addItem(4, "Vertical Flip");
        if (copyButton != nullptr)
        {
            juce::PopupMenu copyMenu;
            copyButton->FillCopyMenu(copyMenu, kFirstCopyItem, "");
            menu.addSubMenu("Copy to", copyMenu);
        }
    }
    // Set before the menu opens, so presses are ignored until the callback clears it.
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
                                                            // A menu closed without a choice reports 0, which
                                                            // matches no case and is too low for a copy entry,
                                                            // so nothing happens.
                                                            self->RunEditorMenuItem(chosen);
                                                        });
                       });
}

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
