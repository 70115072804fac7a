/*
 * Edits a polyline through draggable child points and keeps two paths ready for painting: the
 * stroked line and the filled area below it. A point turns mouse input into calls on its owner,
 * which limits the move, renumbers when the list changes and rebuilds the paths from the points'
 * bounds. The point list stays sorted by left edge, and each point's stored index must match its
 * place there. Loading has to record the design height before any scaling takes effect, since
 * later sizes are ratios to it.
 */
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedBasicCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{

DeprecatedBasicCurveEditor::DeprecatedBasicPoint::DeprecatedBasicPoint(const std::string& name,
                                                                       DeprecatedBasicCurveEditor& owner)
    : SmartComponent(name), mOwner(owner)
{
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDown(const juce::MouseEvent& e)
{
    // The drag start, pressed flag and repaint come before the owner is told, because no member
    // may be touched once that call could have destroyed this point.
    mDragStart = getPosition();
    mPressed = true;
    repaint();
    // The owner may delete this point.
    DeclarativeUI::GuardCallback("DeprecatedBasicPoint::mouseDown",
                                 [&] { mOwner.OnPointPressed(mPointIndex, e); });
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDrag(const juce::MouseEvent& e)
{
    // The base handler may end in this point being deleted; the safe pointer then turns null and
    // the drag stops before any member is read.
    const juce::Component::SafePointer<DeprecatedBasicPoint> self(this);
    SmartComponent::mouseDrag(e);
    if (self == nullptr)
        return;
    // Both positions are in the point's own frame, so their difference is the whole movement since
    // the press. It is therefore added to the stored start and not to the current position.
    const juce::Point<float> moved = e.position - e.mouseDownPosition;
    // Only a coarse limit to the editor's area; PlacePoint narrows it. In a 200 wide editor a drag
    // of 400 from 0 gives 200 here, then 160 if the next point's left edge is there.
    const int x = std::clamp(mDragStart.x + juce::roundToInt(moved.x), 0, mOwner.getWidth());
    const int y = std::clamp(mDragStart.y + juce::roundToInt(moved.y), 0, mOwner.getHeight());
    DeclarativeUI::GuardCallback("DeprecatedBasicPoint::mouseDrag",
                                 [&] {
                                     mOwner.OnPointDragged(mPointIndex, {x, y});
                                 });
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseUp(const juce::MouseEvent&)
{
    mPressed = false;
    repaint();
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::DrawBackground(juce::Graphics& g)
{
    const juce::Image& hover = GetImage("bg-image-hover");
    // The hover image shows while the point is held down; otherwise the base class paints.
    if (mPressed && hover.isValid())
        g.drawImage(hover, getLocalBounds().toFloat());
    else
        SmartComponent::DrawBackground(g);
}

DeprecatedBasicCurveEditor::DeprecatedBasicCurveEditor(const std::string& name) : SmartComponent(name)
{
}

DeprecatedBasicCurveEditor::~DeprecatedBasicCurveEditor()
{
    // Points are children of this editor and hold a reference to it, so they are detached and
    // destroyed first.
    DeleteAllPoints();
}

void DeprecatedBasicCurveEditor::DeleteAllPoints()
{
    // Removing a child only detaches it; the unique pointers own the points, and clearing the list
    // destroys them.
    for (const std::unique_ptr<DeprecatedBasicPoint>& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

void DeprecatedBasicCurveEditor::Renumber()
{
    // Mouse callbacks carry only the stored index, so this must follow each insertion or erasure,
    // or a drag would move a neighbour.
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->mPointIndex = static_cast<int32_t>(i);
}

int32_t DeprecatedBasicCurveEditor::ScaledPointSize() const
{
    // Integer arithmetic, rounded down: 40 pixels designed for height 100 give 118 * 40 / 100 = 47
    // at height 118. Before loading, the design height is 0 and the size stays unscaled.
    return mDesignHeight > 0 ? getHeight() * mPointSize / mDesignHeight : mPointSize;
}

void DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading()
{
    // The design height and point size must be set before ResetPoints, which sizes the new points
    // from them.
    mDesignHeight = getHeight();
    mLastBounds = getBounds();
    int width = 0;
    int height = 0;
    mPointSize = GetImageSize("bg-image", width, height) && width > 0 ? width : 40;
    ResetPoints();
}

void DeprecatedBasicCurveEditor::ResetPoints()
{
    DeleteAllPoints();
    // With 40 pixel points in a 200 x 100 editor the two ends land at (0, 60) and (160, 0).
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    PlaceAllPoints();
    RebuildCurvePaths();
}

void DeprecatedBasicCurveEditor::AddPoint(float x, float y)
{
    const size_t k = mPoints.size();
    const int s = ScaledPointSize();
    // The name uses the count at creation, so a name can recur after a removal; the index
    // identifies a point, not its name.
    auto point = std::make_unique<DeprecatedBasicPoint>(getName().toStdString() + std::to_string(k), *this);
    // Positions are fractions of the free travel, the editor's side less the point's, so 1 puts
    // the point flush with the far edge. Values outside 0 to 1 are not limited here; the caller
    // runs PlaceAllPoints for that.
    const auto left = static_cast<int>(std::trunc(static_cast<float>(getWidth() - s) * x));
    const auto top = static_cast<int>(std::trunc(static_cast<float>(getHeight() - s) * y));
    point->setBounds(left, top, s, s);
    if (const std::string image = GetImagePath("bg-image"); !image.empty())
        point->SetImagePath("bg-image", image, false);
    if (const std::string hover = GetImagePath("bg-image-hover"); !hover.empty())
        point->SetImagePath("bg-image-hover", hover, false);
    addAndMakeVisible(point.get());
    point->toFront(false);
    // Goes before the first point further right, so equal left edges keep their order of arrival.
    // A point beyond either end becomes the new end, and the former end becomes an inner point.
    const auto at =
        std::find_if(mPoints.begin(), mPoints.end(),
                     [left](const std::unique_ptr<DeprecatedBasicPoint>& p) { return p->getX() > left; });
    mPoints.insert(at, std::move(point));
    Renumber();
}

void DeprecatedBasicCurveEditor::PlacePoint(int32_t index, int32_t x, int32_t y)
{
    const auto n = static_cast<int32_t>(mPoints.size());
    if (index < 0 || index >= n)
        return;
    const int s = ScaledPointSize();
    const auto leftOf = [this](int32_t i) { return mPoints[static_cast<size_t>(i)]->getX(); };
    int lo = 0;
    int hi = 0;
    // The first point is pinned to 0 when its axis is fixed or it stands alone; otherwise it may
    // go as far as the second.
    if (index == 0)
        hi = firstAxisFixed || n < 2 ? 0 : leftOf(1);
    else if (index == n - 1)
    {
        hi = getWidth() - s;
        lo = lastAxisFixed ? hi : leftOf(n - 2);
    }
    else
    {
        lo = leftOf(index - 1);
        hi = leftOf(index + 1);
    }
    // After the editor shrinks, a neighbour can lie past the right limit, making lo greater than
    // hi. std::clamp does not allow that; this form lets hi win.
    x = std::min(std::max(x, lo), hi);
    y = std::clamp(y, 0, std::max(0, getHeight() - s));
    mPoints[static_cast<size_t>(index)]->setTopLeftPosition(x, y);
}

void DeprecatedBasicCurveEditor::PlaceAllPoints()
{
    // Goes left to right, so each point's lower limit comes from a neighbour already placed.
    for (size_t i = 0; i < mPoints.size(); ++i)
        PlacePoint(static_cast<int32_t>(i), mPoints[i]->getX(), mPoints[i]->getY());
}

void DeprecatedBasicCurveEditor::RemovePoint(int32_t index)
{
    const auto n = static_cast<int32_t>(mPoints.size());
    // With two points or fewer no index passes, so the ends survive.
    if (index <= 0 || index >= n - 1)
        return;
    // The point may be the one whose press asked for this: its handler
    // touches nothing after telling the editor.
    const auto at = mPoints.begin() + index;
    removeChildComponent(at->get());
    mPoints.erase(at);
    Renumber();
    RebuildCurvePaths();
}

bool DeprecatedBasicCurveEditor::IsPopupClick(const juce::ModifierKeys& mods)
{
    // The right button, or Ctrl, which the toolkit leaves out of its popup
    // modifier on Linux.
    return mods.isPopupMenu() || mods.isRightButtonDown() || mods.isCtrlDown();
}

void DeprecatedBasicCurveEditor::OnPointPressed(int32_t index, const juce::MouseEvent& e)
{
    if (IsPopupClick(e.mods) && index >= 0 && index < static_cast<int32_t>(mPoints.size()))
    {
        // An end point also gets here on a popup press; RemovePoint leaves it alone and only the
        // paths are rebuilt.
        RemovePoint(index);
        RebuildCurvePaths();
    }
}

void DeprecatedBasicCurveEditor::OnPointDragged(int32_t index, juce::Point<int> position)
{
    // Past the end nothing moves.
    if (index < 0 || index >= static_cast<int32_t>(mPoints.size()))
        return;
    PlacePoint(index, position.x, position.y);
    RebuildCurvePaths();
}

void DeprecatedBasicCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<DeprecatedBasicCurveEditor> self(this);
    SmartComponent::mouseDown(e);
    // The limit counts the two end points as well. The empty check protects the front() call
    // below.
    if (self == nullptr || !e.mods.isLeftButtonDown() || mPoints.empty() ||
        static_cast<int32_t>(mPoints.size()) >= maxPoints)
        return;
    DeclarativeUI::GuardCallback("DeprecatedBasicCurveEditor::mouseDown",
                                 [&]
                                 {
                                     // Half a point is subtracted to centre it on the click. At
                                     // (100, 50) in a 200 x 100 editor with 40 pixel points, (100
                                     // - 20) / 160 and (50 - 20) / 60 both give 0.5, so the top
                                     // left is (80, 30).
                                     const auto w0 = static_cast<float>(mPoints.front()->getWidth());
                                     const juce::Point<int> p = e.getPosition();
                                     const float w = static_cast<float>(getWidth()) - w0;
                                     const float h = static_cast<float>(getHeight()) - w0;
                                     // No free travel is left, and the divisions below need a
                                     // positive divisor.
                                     if (w <= 0.0f || h <= 0.0f)
                                         return;
                                     AddPoint((static_cast<float>(p.x) - w0 * 0.5f) / w,
                                              (static_cast<float>(p.y) - w0 * 0.5f) / h);
                                     isModified = true;
                                     PlaceAllPoints();
                                     RebuildCurvePaths();
                                 });
}

void DeprecatedBasicCurveEditor::UpdateChildrenBounds()
{
    // Before loading there are no earlier bounds to scale from, and the divisions below need them
    // above 0.
    if (mPoints.empty() || mLastBounds.getWidth() <= 0 || mLastBounds.getHeight() <= 0 || mDesignHeight <= 0)
        return;
    int size = static_cast<int>(std::trunc(static_cast<float>(mPointSize) * static_cast<float>(getHeight()) /
                                           static_cast<float>(mDesignHeight)));
    // An even side puts the centre, taken as half the width, exactly in the middle: 47.2 becomes
    // 47, then 48.
    if (size % 2 != 0)
        ++size;
    for (const std::unique_ptr<DeprecatedBasicPoint>& point : mPoints)
    {
        // Multiplying first keeps the integer precision: 118 * 60 / 100 = 70. The previous bounds
        // must stay unchanged until the loop ends.
        const int left = getWidth() * point->getX() / mLastBounds.getWidth();
        const int top = getHeight() * point->getY() / mLastBounds.getHeight();
        point->setBounds(left, top, size, size);
    }
    mLastBounds = getBounds();
    PlaceAllPoints();
    RebuildCurvePaths();
}

void DeprecatedBasicCurveEditor::RebuildCurvePaths()
{
    std::vector<juce::Point<int>> centres;
    for (const std::unique_ptr<DeprecatedBasicPoint>& point : mPoints)
        centres.emplace_back(point->getX() + point->getWidth() / 2, point->getY() + point->getHeight() / 2);
    // Each early return in this method keeps the previous pair of paths, as they are replaced
    // together at the end.
    if (centres.empty())
        return;
    juce::Path curve;
    if (gapSize > 0)
    {
        if (centres.size() < 2)
            return;
        const float g =
            mDesignHeight > 0
                ? std::trunc(static_cast<float>(getHeight() * gapSize) / static_cast<float>(mDesignHeight))
                : static_cast<float>(gapSize);
        for (size_t i = 0; i + 1 < centres.size(); ++i)
        {
            const juce::Point<float> a = centres[i].toFloat();
            const juce::Point<float> b = centres[i + 1].toFloat();
            const float length = a.getDistanceFrom(b);
            // Points may share a centre; skipping the pair avoids dividing by zero.
            if (length == 0.0f)
                continue;
            // The gap as a vector along the segment. From (20, 80) to (180, 20) with a gap of 6 it
            // is about (5.6, -2.1), so the line runs from (25, 77) to (174, 22).
            const juce::Point<float> u = (b - a) * g / length;
            const juce::Point<float> from(std::trunc((a + u).x), std::trunc((a + u).y));
            const juce::Point<float> to(std::trunc((b - u).x), std::trunc((b - u).y));
            curve.startNewSubPath(from);
            curve.lineTo(to);
        }
        if (curve.isEmpty())
            return;
    }
    else
    {
        curve.startNewSubPath(centres.front().toFloat());
        for (size_t i = 1; i < centres.size(); ++i)
            curve.lineTo(centres[i].toFloat());
    }
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The fill ignores the gap: it follows the centres, extends level to both sides at the end
    // points' heights and drops to the bottom.
    juce::Path fill;
    fill.startNewSubPath(0.0f, h);
    fill.lineTo(0.0f, static_cast<float>(centres.front().y));
    for (const juce::Point<int>& c : centres)
        fill.lineTo(c.toFloat());
    fill.lineTo(w, static_cast<float>(centres.back().y));
    fill.lineTo(w, h);
    mCurvePath = std::move(curve);
    mFillPath = std::move(fill);
    repaint();
}

void DeprecatedBasicCurveEditor::DrawBackground(juce::Graphics& g)
{
    const juce::Colour colour = GetForeground().GetColour();
    const float scale =
        mDesignHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mDesignHeight) : 1.0f;
    ALookAndFeel::GetInstance()->StrokeGlowingPath(g, mCurvePath, colour, 3.0f * scale, 30.0f * scale);
    if (mFillPath.isEmpty() || g.getClipBounds().isEmpty())
        return;
    // The fill has half the line colour's alpha at the top and fades to none at the bottom: 200
    // becomes 100.
    const auto alpha = static_cast<juce::uint8>(
        std::min(255, juce::roundToInt(static_cast<float>(colour.getAlpha()) * 0.5f)));
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(juce::uint8(0)), 0.0f,
                                           static_cast<float>(getHeight()), colour.withAlpha(alpha), 0.0f,
                                           0.0f, false));
    g.fillPath(mFillPath);
}

} // namespace Brenvik::JuceBrenvikLib
