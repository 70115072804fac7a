/*
 * Keeps a row of draggable points, the bend handles between them and optional randomness markers
 * in step with arrays of normalised values. Values are pulled from the getters into the arrays,
 * and placing a widget turns them into pixels. A mouse gesture goes the other way: pixels are
 * constrained, stored in the arrays, shown and then sent. The curve path is rebuilt from the
 * placed widgets, so points must be placed before handles. ReadAttributes has to run before the
 * children are built, because it sizes the arrays.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BendableSegment.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Widget sizes are in pixels before GetScale and widgets-scale are applied.
constexpr int32_t kEnvelopePointUnit = 64;
constexpr int32_t kEnvelopePointConstructionSize = 26;
constexpr int32_t kEnvelopeHandleWidth = 26;
constexpr int32_t kEnvelopeHandleHeight = 38;
// From this tension on, a segment is drawn as a step: a positive one holds the left level, a
// negative one jumps to the right level.
constexpr float kEnvelopeStepTension = 1000.0f;
// Below this absolute tension the path gets one straight line instead of a sample per pixel.
constexpr float kEnvelopeStraightTension = 0.0001f;
// Fraction of the handle's width left free between its two arrows: 8 pixels for a width of 26.
constexpr float kEnvelopeHandleGap = 0.30769232f;
constexpr float kEnvelopeGlowFactor = 8.0f;
// The curve path runs this far outside the component at both ends.
constexpr float kEnvelopePathOverhang = 5.0f;

// a mod n, never negative; n > 0.
int32_t EnvelopeModulo(int32_t a, int32_t n)
{
    // The % operator keeps the sign of a: -1 % 4 is -1, which becomes 3.
    const int32_t r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

// ---- Segment handle ----

IMultiPointEnvelopeEditor::BendableSegment::BendableSegment(const std::string& name,
                                                            IMultiPointEnvelopeEditor& owner, int32_t index)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    // Unscaled starting size; AddSegmentWidget sets the scaled one afterwards.
    setBounds(0, 0, kEnvelopeHandleWidth, kEnvelopeHandleHeight);
}

// Changes the handle alone. The owner's curve value follows when SetSegmentTension is called, and
// without that the next PlaceSegmentHandle puts the old tension back.
void IMultiPointEnvelopeEditor::BendableSegment::SetTension(float tension)
{
    const float t = mOwner.GetMaxTension();
    mTension = std::min(std::max(tension, -t), t);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    // DrawBackground draws the arrows at half opacity unless the mouse is over them, so entering
    // and leaving both need a repaint.
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback("MultiPointSegment::mouseDown",
                                 [&]
                                 {
                                     // Lets the drag go on past the screen edge, with the cursor
                                     // hidden from the start.
                                     e.source.enableUnboundedMouseMovement(true, false);
                                     // Drag steps are differences from this offset, so it is set
                                     // anew at each press.
                                     mLastDragOffset = std::round(e.position.y - e.mouseDownPosition.y);
                                 });
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback(
        "MultiPointSegment::mouseDrag",
        [&]
        {
            const float offset = std::round(e.position.y - e.mouseDownPosition.y);
            const bool fine = e.mods.isCtrlDown() || e.mods.isRightButtonDown();
            // Upward movement is positive. Moving up 25 pixels gives 0.5, or 0.05 in fine mode.
            double d =
                (static_cast<double>(mLastDragOffset) - static_cast<double>(offset)) / (fine ? 500.0 : 50.0);
            mLastDragOffset = offset;
            const auto& points = mOwner.GetPoints();
            // A left point higher on the screen than the right one reverses the step. The tops can
            // be compared in place of the centres because the points share one size.
            if (mIndex + 1 < static_cast<int32_t>(points.size()) &&
                points[static_cast<size_t>(mIndex)]->getY() < points[static_cast<size_t>(mIndex) + 1]->getY())
                d = -d;
            // The namespace is spelled out because this nested class hides the other
            // BendableSegment, which holds the bending arithmetic.
            mTension = JuceBrenvikLib::BendableSegment::BentCurvature(mTension, d, mOwner.GetMaxTension());
            // The order matters: this copies the new tension into the owner's curve value, and
            // PlaceSegmentHandle then sets the handle's tension from that value. Swapped, the drag
            // step would be lost.
            mOwner.SetSegmentTension(mIndex);
            mOwner.PlaceSegmentHandle(mIndex);
            if (!mOwner.mSetValueOnMouseUp)
                mOwner.SendSegmentCurve(mIndex);
        });
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback(
        "MultiPointSegment::mouseUp",
        [&]
        {
            // The handle has moved during the drag, so its present centre is passed on, in screen
            // coordinates.
            EndUnboundedMouseDrag(e, localPointToGlobal(juce::Point<int>(getWidth() / 2, getHeight() / 2)),
                                  true);
            // When values wait for the release, the drag has sent nothing, and this is the one
            // write of the new curve.
            if (mOwner.mSetValueOnMouseUp)
                mOwner.SendSegmentCurve(mIndex);
        });
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("MultiPointSegment::mouseDoubleClick",
                                 [&]
                                 {
                                     // Tension 0 is the straight line and is stored as curve value
                                     // 0.5.
                                     SetTension(0.0f);
                                     mOwner.SetSegmentTension(mIndex);
                                     mOwner.PlaceSegmentHandle(mIndex);
                                     // Written at once, even when values wait for the release.
                                     mOwner.SendSegmentCurve(mIndex);
                                     mOwner.RebuildCurvePath();
                                 });
}

void IMultiPointEnvelopeEditor::BendableSegment::DrawBackground(juce::Graphics& g)
{
    juce::Colour colour = mOwner.GetSegmentColour();
    if (!isMouseOver())
        colour = colour.withAlpha(juce::uint8(0x80));
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // At 26 by 38 pixels the gap is 8 and middle is 15, so the upper arrow spans 0 to 15 and the
    // lower one 23 to 38.
    const float gap = kEnvelopeHandleGap * w;
    const float middle = (h - gap) / 2.0f;
    juce::Path arrows;
    arrows.addTriangle(0.5f * w, 0.0f, 0.8f * w, middle, 0.2f * w, middle);
    arrows.addTriangle(0.2f * w, middle + gap, 0.8f * w, middle + gap, 0.5f * w, h);
    g.setColour(JuceBrenvikLib::BendableSegment::Lightened(colour));
    g.fillPath(arrows);
}

// ---- Editor ----

IMultiPointEnvelopeEditor::IMultiPointEnvelopeEditor(const std::string& name)
    : SmartComponent(name), mX(2), mY(2), mRandomX(2), mRandomY(2), mCurve(1, 0.5f)
{
    // The arrays start with room for two points and one straight segment, so they are usable
    // before ReadAttributes resizes them.
    RegisterSignal("PointMoved", e_void_int, &mPointMovedSignal);
}

IMultiPointEnvelopeEditor::~IMultiPointEnvelopeEditor()
{
    // Goes from the last child down so that a removal does not shift the indexes still to come.
    // The widgets are destroyed while the editor still exists, as the handles hold a reference to
    // it.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent(i);
    mSegments.clear();
    mMarkers.clear();
    mPoints.clear();
    mPointMovedSignal.disconnect_all_slots();
}

// Gives the height at x on the segment from A to B. Positive tension stays near yA and moves late,
// negative tension moves early. From 0 to 1 with tension 2, the middle is at about 0.27; with
// tension -2 it is at about 0.73.
float IMultiPointEnvelopeEditor::SegmentShape(float xA, float yA, float xB, float yB, float x, float tension,
                                              float maxTension)
{
    // Tested first, so a segment without width returns yB and the divisions by xB - xA are not
    // reached.
    if (xA == xB || x == xB)
        return yB;
    if (x == xA)
        return yA;
    const float g = std::min(std::max(tension, -maxTension), maxTension);
    float y = 0.0f;
    // Tension 0 needs its own line, since expm1(0) would be a zero divisor below.
    if (g == 0.0f)
        y = yA + (x - xA) * (yB - yA) / (xB - xA);
    else if (g >= kEnvelopeStepTension)
        y = yA;
    else if (g <= -kEnvelopeStepTension)
        y = yB;
    else if (g > 0.0f)
        y = yB + (yA - yB) * std::expm1(-g * (xB - x) / (xB - xA)) / std::expm1(-g);
    else
        y = yA + (yB - yA) * std::expm1(g * (x - xA) / (xB - xA)) / std::expm1(g);
    // Rounding in the quotient could step slightly outside the two end levels.
    return std::clamp(y, std::min(yA, yB), std::max(yA, yB));
}

void IMultiPointEnvelopeEditor::ReadAttributes(const ParametersAttributes&, const XmlNode* node,
                                               DeclarativeUI::SShared& shared)
{
    DraggablePoint::GetPointAttribute(*this, node, shared);
    const WidgetAttributeReader read(node, shared);
    const XmlAttribute* segmentColour = read.Find("segment-color");
    XMLUtils::RequireAttribute(segmentColour, __FILE__, __LINE__, "segment-color");
    mSegmentColour = AColour::GetColourFromAttribute(segmentColour, shared);
    // The segment colour is the fallback here, so it has to be read first.
    mBipolarLineColour = read.Colour("bipolar-line-color", mSegmentColour);
    mSegmentThickness = read.Number("segment-thickness", mSegmentThickness);
    mAlphaMultiplier = read.Number("alpha-multiplier", mAlphaMultiplier);
    mFillAlpha *= mAlphaMultiplier;
    // Point counts size the value arrays: bounded so that a view file cannot
    // ask for an absurd allocation.
    constexpr int32_t kMaxPoints = 4096;
    mCapacity = read.RequiredInteger("max-points", kMaxPoints);
    mMinPoints = read.Integer("min-points", mMinPoints, kMaxPoints);
    // The check applies from a capacity of 2 on; a smaller one could not hold the two points that
    // min-points asks for.
    if (mCapacity >= 2 && (mMinPoints < 2 || mMinPoints > mCapacity))
        BRENVIK_THROW("multipoint editor " + getName().toStdString() +
                      ": min-points must lie between 2 and " + std::to_string(mCapacity));
    // Even a capacity of 0 gets one entry, so index 0 exists in the point arrays.
    const auto capacity = static_cast<size_t>(std::max(mCapacity, 1));
    mX.assign(capacity, 0.0f);
    mY.assign(capacity, 0.0f);
    mRandomX.assign(capacity, 0.0f);
    mRandomY.assign(capacity, 0.0f);
    // There is one curve value fewer than points: 8 points have 7 segments. The value 0.5 is a
    // straight line.
    mCurve.assign(capacity > 1 ? capacity - 1 : 0, 0.5f);
    mPoints.reserve(capacity);
    mMaxTension = read.Number("max-tension", mMaxTension);
    mConstrainedLastPoint = read.Flag("constrained-last-point", mConstrainedLastPoint);
    mDrawAlpha = read.Flag("draw-alpha", mDrawAlpha);
    // Without draw-alpha the default stays in force; PaintCurve also consults it for the bipolar
    // line.
    if (mDrawAlpha)
        mPrettyAlpha = read.Flag("pretty-alpha", mPrettyAlpha);
    mDrawGlow = read.Flag("draw-glow", mDrawGlow);
    mFillBottom = read.Flag("fill-bottom", mFillBottom);
    mBipolar = read.Flag("bipolar", mBipolar);
    if (const XmlAttribute* scale = read.Find("widgets-scale"))
    {
        // A plain number: the scale is no expression.
        double value = 0.0;
        // Accepts values above 0 and up to 100. Written as a negated comparison, the test also
        // rejects NaN.
        if (!XMLUtils::ReadWholeNumber(ValueOf(scale), value) || !(value > 0.0) || value > 100.0)
            BRENVIK_THROW("multipoint editor " + getName().toStdString() + ": bad widgets-scale " +
                          std::string(ValueOf(scale)));
        mWidgetsScale = static_cast<float>(value);
    }
    mSetValueOnMouseUp = read.Flag("set-value-on-mouse-up", false);
    // The attribute is the negative of the member: without-level="true" turns the level off, and
    // points then sit at half height.
    mHasLevel = !read.Flag("without-level", false);
    mUsingRates = read.Flag("using-rates", mUsingRates);
    mInvertedRates = read.Flag("inverted-rates", mInvertedRates);
    mXRelative = read.Flag("x-relative", mXRelative);
    mForceRelativeMove = read.Flag("force-relative-move", mForceRelativeMove);
}

// Null is ignored, and a listener added twice is still called once per event. The list holds bare
// pointers and does not own the listeners.
void IMultiPointEnvelopeEditor::AddListener(EnvelopeListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

int32_t IMultiPointEnvelopeEditor::GetPointSize() const
{
    // Cut to whole pixels: a combined scale of 0.5 gives 32.
    return static_cast<int32_t>(static_cast<float>(kEnvelopePointUnit) * GetScale() * mWidgetsScale);
}

juce::Point<int> IMultiPointEnvelopeEditor::GetHandleSize() const
{
    const float scale = GetScale() * mWidgetsScale;
    // Both sides are cut down, so a scale of 0.75 gives 19 by 28.
    return {static_cast<int>(static_cast<float>(kEnvelopeHandleWidth) * scale),
            static_cast<int>(static_cast<float>(kEnvelopeHandleHeight) * scale)};
}

juce::Point<int> IMultiPointEnvelopeEditor::GetPointCentre(int32_t index) const
{
    // The test is against the widgets that exist, not the active count. RebuildCurvePath takes the
    // negative x as the end of the curve.
    if (index < 0 || index >= static_cast<int32_t>(mPoints.size()))
        return {-1, -1};
    const DraggablePoint& point = *mPoints[static_cast<size_t>(index)];
    return {point.getX() + point.getWidth() / 2, point.getY() + point.getHeight() / 2};
}

// Stretches a pixel height about the middle when bipolar, otherwise about the bottom. With height
// 100 and scale 0.5, y = 20 becomes 35 when bipolar and 60 when not. A negative scale mirrors
// instead: at -1, y = 20 becomes 80.
float IMultiPointEnvelopeEditor::ScaledY(float y) const
{
    const auto h = static_cast<float>(getHeight());
    if (mBipolar)
        return (y - h / 2.0f) * mVerticalScale + h / 2.0f;
    const float anchor = mVerticalScale < 0.0f ? 0.0f : h;
    return (y - anchor) * mVerticalScale + h;
}

float IMultiPointEnvelopeEditor::BaseLine() const
{
    const auto h = static_cast<float>(getHeight());
    if (mBipolar)
        return h * 0.5f;
    // Without fill-bottom the base is half a point above the edge, the height SetPointCount
    // computes for level 0: 168 for a height of 200 and points of 64.
    return mFillBottom ? h : h - static_cast<float>(GetPointSize() / 2);
}

bool IMultiPointEnvelopeEditor::MouseAllowed() const
{
    return isEnabled() || GetReactToMouseWhenDisabled();
}

// ---- Child widgets ----

void IMultiPointEnvelopeEditor::SizeMarker(RandomnessMarker& marker, int32_t index)
{
    marker.setSize(getWidth() / 4, getHeight() / 2);
    marker.SetMinimumSize(GetPointSize());
    // The amounts come from the arrays, so the entry at index must be filled before this runs.
    marker.SetHorizontalAmount(mRandomX[static_cast<size_t>(index)]);
    marker.SetVerticalAmount(mRandomY[static_cast<size_t>(index)]);
}

// Appends at the back, so index must equal the number of points already there. While mShowRandom
// is on, each point gets a marker at the same index.
void IMultiPointEnvelopeEditor::AddPointWidget(int32_t index, juce::Point<int> centre)
{
    const int32_t size = GetPointSize();
    auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(index), this, index, centre,
                                                  kEnvelopePointConstructionSize);
    point->setSize(size, size);
    addAndMakeVisible(*point);
    mPoints.push_back(std::move(point));
    if (mShowRandom)
    {
        auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(index));
        marker->SetIndex(index);
        marker->SetColour(mSegmentColour);
        SizeMarker(*marker, index);
        addAndMakeVisible(*marker);
        mMarkers.push_back(std::move(marker));
    }
}

void IMultiPointEnvelopeEditor::AddSegmentWidget(int32_t index)
{
    std::unique_ptr<BendableSegment> handle = CreateSegmentHandle("Segment " + std::to_string(index), index);
    const juce::Point<int> size = GetHandleSize();
    handle->setSize(size.x, size.y);
    // A neutral start; PlaceSegmentHandle later gives the handle the tension that belongs to its
    // curve value.
    handle->SetTension(0.0f);
    addAndMakeVisible(*handle);
    // Handles stay behind the points, which must remain clickable.
    handle->toBack();
    mSegments.push_back(std::move(handle));
}

std::unique_ptr<IMultiPointEnvelopeEditor::BendableSegment>
IMultiPointEnvelopeEditor::CreateSegmentHandle(const std::string& name, int32_t index)
{
    return std::make_unique<BendableSegment>(name, *this, index);
}

void IMultiPointEnvelopeEditor::UpdateAfterChildrenLoading()
{
    // PaintCurve divides the current height by this one, so line widths grow and shrink with the
    // editor.
    mReferenceHeight = getHeight();
    RebuildChildren(false);
}

// Throws away the child widgets and builds them again from the getters. With notify on, a
// constrained last point is also sent, because its x was forced to 1 here and may differ from what
// the getter holds.
void IMultiPointEnvelopeEditor::RebuildChildren(bool notify)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. The next line then limits the count to the arrays.
    mActiveCount = std::clamp(GetPointCount(), mMinPoints, std::max(mCapacity, mMinPoints));
    mActiveCount = std::min(mActiveCount, static_cast<int32_t>(mX.size()));
    while (!mPoints.empty() || !mMarkers.empty())
    {
        // Each widget leaves the component tree before its owner pointer destroys it.
        if (!mMarkers.empty())
        {
            removeChildComponent(mMarkers.back().get());
            mMarkers.pop_back();
        }
        if (!mPoints.empty())
        {
            removeChildComponent(mPoints.back().get());
            mPoints.pop_back();
        }
    }
    while (!mSegments.empty())
    {
        removeChildComponent(mSegments.back().get());
        mSegments.pop_back();
    }
    mSelectedPoint = std::min(mSelectedPoint, mActiveCount - 1);
    for (int32_t i = 0; i < mActiveCount; ++i)
    {
        const auto u = static_cast<size_t>(i);
        // The random amounts are read before AddPointWidget because a new marker takes them from
        // the arrays.
        mRandomX[u] = GetPointRandomX(i);
        mRandomY[u] = GetPointRandomY(i);
        AddPointWidget(i, {0, 0});
        mY[u] = GetPointY(i);
        mX[u] = mConstrainedLastPoint && i == mActiveCount - 1 ? 1.0f : GetPointX(i);
    }
    for (int32_t i = 0; i + 1 < mActiveCount; ++i)
    {
        AddSegmentWidget(i);
        mCurve[static_cast<size_t>(i)] = GetSegmentCurve(i);
    }
    if (notify && mConstrainedLastPoint)
        SendPoint(mActiveCount - 1);
    // The new widgets carry no selection yet, so the first point is selected again.
    SelectPoint(0, true);
    // Points come before handles, since a handle is placed from the centres of both its
    // neighbours.
    for (int32_t i = 0; i < mActiveCount; ++i)
        PlacePoint(i);
    for (int32_t i = 0; i + 1 < mActiveCount; ++i)
        PlaceSegmentHandle(i);
}

// Puts a point at a pixel position and returns its index, or -1 when the editor is full. The
// widgets are not reordered: one is added at the end, the values move up by one, and placing shows
// each widget at its new value.
int32_t IMultiPointEnvelopeEditor::InsertPointAt(int32_t x, int32_t y, bool notify, float leftCurve,
                                                 float rightCurve)
{
    if (mActiveCount >= mCapacity || mActiveCount >= static_cast<int32_t>(mX.size()))
        return -1;
    if (!mHasLevel)
        y = getHeight() / 2;
    int32_t k = mActiveCount;
    // Finds the first point to the right of x. At an equal x the new point goes behind the
    // existing one, and with no point to the right it goes to the end.
    for (int32_t i = 0; i < mActiveCount; ++i)
        if (GetPointCentre(i).x > x)
        {
            k = i;
            break;
        }
    // Raised before the placing below, which ignores indexes outside the active count.
    ++mActiveCount;
    const int32_t last = mActiveCount - 1;
    AddPointWidget(last, {x, y});
    if (mActiveCount >= 2)
        AddSegmentWidget(mActiveCount - 2);
    // Runs from the end so that no value is overwritten before it is copied. Inserting at 2 among
    // 4 points moves point 3 to 4 and 2 to 3, and curve 2 to 3 and 1 to 2. Curves 1 and 2 are then
    // set from leftCurve and rightCurve.
    for (int32_t j = last; j > k; --j)
    {
        const auto u = static_cast<size_t>(j);
        mX[u] = mX[u - 1];
        mY[u] = mY[u - 1];
        mRandomX[u] = mRandomX[u - 1];
        mRandomY[u] = mRandomY[u - 1];
        if (j >= 2)
            mCurve[u - 1] = mHasTension ? mCurve[u - 2] : 0.5f;
    }
    const auto uk = static_cast<size_t>(k);
    mX[uk] = PixelToX(x, k - 1);
    mY[uk] = std::clamp(PixelToY(y), 0.0f, 1.0f);
    mRandomX[uk] = 0.0f;
    mRandomY[uk] = 0.0f;
    // In relative timing the next point gives up what the new one takes: 0.5 with a new 0.2
    // becomes 0.3. Rates count the other way, as 1 minus the distance: 0.5 with a new 0.8 becomes
    // 0.7.
    if (mXRelative && k < last)
        mX[uk + 1] = mUsingRates ? std::clamp(1.0f - mX[uk] + mX[uk + 1], 0.0f, 1.0f) : mX[uk + 1] - mX[uk];
    if (k > 0)
    {
        mCurve[uk - 1] = leftCurve;
        if (k < last)
            mCurve[uk] = rightCurve;
    }
    // Loops over a copy, so a listener that changes the list during the call does not invalidate
    // the iteration.
    for (EnvelopeListener* listener : std::vector<EnvelopeListener*>(mListeners))
        listener->PointInserted(k);
    // Starts one point early because the segment left of the new point has changed as well.
    for (int32_t j = std::max(k - 1, 0); j < mActiveCount; ++j)
        PlacePoint(j);
    for (int32_t j = std::max(k - 1, 0); j + 1 < mActiveCount; ++j)
        PlaceSegmentHandle(j);
    if (notify)
        OnPointAdded(k);
    return k;
}

// Undoes what InsertPointAt does to the arrays. It returns without a change when the count is at
// its minimum, when the index is out of range, or when the last point is not free to go.
void IMultiPointEnvelopeEditor::RemovePoint(int32_t index, bool notify)
{
    if (mActiveCount <= mMinPoints || index < 0 || index >= mActiveCount)
        return;
    if (index == mActiveCount - 1 && (mConstrainedLastPoint || !AreEndPointsFree()))
        return;
    // The listeners are asked before any value changes, and the first one to return false stops
    // the removal.
    for (EnvelopeListener* listener : std::vector<EnvelopeListener*>(mListeners))
        if (!listener->PointRemoving(index))
            return;
    const auto ui = static_cast<size_t>(index);
    // The next point takes over the removed distance, so it keeps its place: 0.2 and 0.3 become
    // 0.5. As rates, 0.8 and 0.7 also become 0.5.
    if (mXRelative && index < mActiveCount - 1)
        mX[ui + 1] = mUsingRates ? std::clamp(mX[ui + 1] - 1.0f + mX[ui], 0.0f, 1.0f) : mX[ui + 1] + mX[ui];
    for (auto j = ui; j + 1 < static_cast<size_t>(mActiveCount); ++j)
    {
        mX[j] = mX[j + 1];
        mY[j] = mY[j + 1];
        mRandomX[j] = mRandomX[j + 1];
        mRandomY[j] = mRandomY[j + 1];
        // The segment left of the removed point keeps its curve and the one on its right is
        // dropped: removing point 2 of 5 leaves curve 1 and moves curve 3 to 2.
        if (j + 1 < mCurve.size())
            mCurve[j] = mCurve[j + 1];
    }
    // The last widget of each kind goes, whichever index was removed, since a widget stands for an
    // index and takes its value when placed.
    removeChildComponent(mPoints.back().get());
    mPoints.pop_back();
    if (!mSegments.empty())
    {
        removeChildComponent(mSegments.back().get());
        mSegments.pop_back();
    }
    if (!mMarkers.empty())
    {
        removeChildComponent(mMarkers.back().get());
        mMarkers.pop_back();
    }
    --mActiveCount;
    if (mSelectedPoint >= mActiveCount)
        mSelectedPoint = mActiveCount - 1;
    for (int32_t j = std::max(index - 1, 0); j < mActiveCount; ++j)
        PlacePoint(j);
    if (index < mActiveCount)
        for (int32_t j = std::max(index - 1, 0); j + 1 < mActiveCount; ++j)
            PlaceSegmentHandle(j);
    // Selects the point on the left. For index 0 this asks for -1, which SelectPoint ignores, so
    // the selection stays.
    SelectPoint(index - 1, true);
    // Called last, when arrays, widgets and count agree again.
    if (notify)
        OnPointRemoved(index);
}

// Follows a count set from elsewhere: points are inserted or removed without notification, and
// then all values are read again from the getters.
void IMultiPointEnvelopeEditor::SetPointCount(int32_t count)
{
    count = std::clamp(count, mMinPoints, std::min(mCapacity, static_cast<int32_t>(mX.size())));
    if (count == mActiveCount)
        return;
    const int32_t old = mActiveCount;
    if (count > old)
    {
        const int32_t size = GetPointSize();
        // Curve i belongs to the segment that starts at point i, so the first new point needs the
        // curve of the segment before it.
        float left = old > 0 && old - 1 < mCapacity - 1 ? GetSegmentCurve(old - 1) : 0.5f;
        for (int32_t i = old; i < count; ++i)
        {
            const float x = GetPointX(i);
            const float y = GetPointY(i);
            const float right = i < mCapacity - 1 ? GetSegmentCurve(i) : 0.5f;
            // Level 1 maps to half a point below the top and level 0 to half a point above the
            // bottom, in whole pixels.
            InsertPointAt(static_cast<int32_t>(x * static_cast<float>(getWidth())),
                          static_cast<int32_t>((1.0f - y) * static_cast<float>(getHeight() - 2 * (size / 2)) +
                                               static_cast<float>(size / 2)),
                          false, left, right);
            left = right;
        }
    }
    else
    {
        // The last point stays; those before it go.
        for (int32_t j = old - 2, n = old - count; n > 0; --n, --j)
            RemovePoint(j, false);
    }
    // Replaces what the steps above derived from whole pixels, or shifted, with the exact values.
    for (int32_t i = 0; i < mActiveCount; ++i)
    {
        const auto u = static_cast<size_t>(i);
        mX[u] = GetPointX(i);
        mY[u] = GetPointY(i);
        mRandomX[u] = GetPointRandomX(i);
        mRandomY[u] = GetPointRandomY(i);
        if (u < mMarkers.size())
            SizeMarker(*mMarkers[u], i);
    }
    for (int32_t i = 0; i + 1 < mActiveCount; ++i)
        mCurve[static_cast<size_t>(i)] = GetSegmentCurve(i);
    for (int32_t i = 0; i < mActiveCount; ++i)
        PlacePoint(i);
    for (int32_t i = 0; i + 1 < mActiveCount; ++i)
        PlaceSegmentHandle(i);
}

void IMultiPointEnvelopeEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const int32_t size = GetPointSize();
    const juce::Point<int> handle = GetHandleSize();
    // All sizes are set before anything is placed, because PlacePoint centres points and markers
    // by their current size.
    for (auto& point : mPoints)
        point->setSize(size, size);
    for (auto& segment : mSegments)
        segment->setSize(handle.x, handle.y);
    for (size_t i = 0; i < mMarkers.size(); ++i)
        SizeMarker(*mMarkers[i], static_cast<int32_t>(i));
    for (int32_t i = 0; i < mActiveCount; ++i)
        PlacePoint(i);
    for (int32_t i = 0; i + 1 < mActiveCount; ++i)
        PlaceSegmentHandle(i);
}

// ---- Values and placement ----

void IMultiPointEnvelopeEditor::OnPointAdded(int32_t index)
{
    // The values go last: the points behind the new one have moved up by one, so they are all sent
    // again from index on.
    SendAddedPoint(index);
    SendPointCount();
    SendValuesFrom(index);
}

void IMultiPointEnvelopeEditor::OnPointRemoved(int32_t index)
{
    SendRemovedPoint(index);
    SendPointCount();
    SendValuesFrom(index);
}

// Sends everything that an insertion or removal at first can have changed, including the segment
// leading to it. With 5 points and first = 2 that is curve 1, points 2 and 3 with their curves,
// then point 4.
void IMultiPointEnvelopeEditor::SendValuesFrom(int32_t first)
{
    if (mActiveCount < 1)
        return;
    // After the last point is removed, its index lies one past the end and is brought back to the
    // new last point.
    first = std::clamp(first, 0, mActiveCount - 1);
    if (first > 0)
        SendSegmentCurve(first - 1);
    for (int32_t i = first; i + 1 < mActiveCount; ++i)
    {
        SendPoint(i);
        SendSegmentCurve(i);
        SendPointRandom(i);
    }
    SendPoint(mActiveCount - 1);
    SendPointRandom(mActiveCount - 1);
}

// Moves one point to a pixel position within its limits. In a relative move the later points shift
// along with it; otherwise they keep their places. The result is sent if send is set, though
// neighbours changed on the way are sent in either case.
void IMultiPointEnvelopeEditor::MovePointTo(int32_t px, int32_t py, int32_t index, bool send, bool relative)
{
    if (!ValidPoint(index))
        return;
    relative = mForceRelativeMove || relative;
    const bool constrainFlag = relative && (mXRelative || (!mUsingRates && !mConstrainedLastPoint));
    const int32_t cx = ConstrainPointX(index, px, constrainFlag);
    const auto u = static_cast<size_t>(index);
    const float old = mX[u];
    const float v = PixelToX(cx, index - 1);
    // Absolute positions must not fall below the previous point's, which converting from whole
    // pixels could otherwise cause.
    const float stored = !mUsingRates && !mXRelative && index > 0 ? std::max(mX[u - 1], v) : v;
    const float delta = v - old;
    mX[u] = stored;
    if (!relative && mXRelative && index < mActiveCount - 1)
    {
        // In relative timing the next point keeps its absolute place.
        mX[u + 1] -= delta;
        SendPoint(index + 1);
    }
    const int32_t cy = SnapPointY(index, py);
    mY[u] = mHasLevel ? std::clamp(PixelToY(cy), 0.0f, 1.0f) : 0.5f;
    PlacePoint(index);
    NotifyPointMoved(index);
    const auto placeTail = [this](int32_t from)
    {
        // Runs to the capacity; PlacePoint ignores the indexes past the active count.
        for (int32_t j = from; j < mCapacity; ++j)
            PlacePoint(j);
        // The test keeps the divisor at 1 or more. The loop goes one past the last handle, and the
        // modulo brings that index back to 0.
        if (from + 1 < mActiveCount)
            for (int32_t j = from; j <= static_cast<int32_t>(mSegments.size()); ++j)
                PlaceSegmentHandle(EnvelopeModulo(j, mActiveCount - 1));
    };
    if (relative && mXRelative)
    {
        // Later points store their distance to the one before, so their values stay as they are
        // and need no sending; just their pixels change.
        placeTail(index);
        for (int32_t j = index; j < mActiveCount; ++j)
            NotifyPointMoved(j);
    }
    else if (relative && !mUsingRates && index > 0 && !mConstrainedLastPoint &&
             GetPointCentre(index - 1).x < GetPointCentre(index).x)
    {
        // Absolute positions have to be changed one by one. With a delta of 0.2, points at 0.5 and
        // 0.9 go to 0.7 and 1.0; the clamp keeps the order and the end of the range.
        for (int32_t j = index + 1; j < mActiveCount; ++j)
        {
            const auto uj = static_cast<size_t>(j);
            mX[uj] = std::clamp(mX[uj] + delta, mX[uj - 1], 1.0f);
            SendPoint(j);
            NotifyPointMoved(j);
        }
        placeTail(index);
    }
    if (send)
        SendPoint(index);
}

// Returns the pixel x that the point may take, between its left neighbour and an upper limit that
// depends on the kind of move. The first point stays at 0, and a constrained last point at the
// full width.
int32_t IMultiPointEnvelopeEditor::ConstrainPointX(int32_t index, int32_t px, bool relative)
{
    if (index < 1)
        return 0;
    const int32_t w = getWidth();
    int32_t upper = w;
    if (index >= mActiveCount - 1)
    {
        if (mConstrainedLastPoint)
            return w;
    }
    else if (relative)
    {
        // The whole tail moves along, so the limit is the room behind the last point: at width
        // 400, with this point at 100 and the last at 350, it may go to 150.
        if (mXRelative)
            upper = GetPointCentre(index).x + w - GetPointCentre(mActiveCount - 1).x;
        else if (GetPointCentre(mActiveCount - 1).x == w)
            upper = GetPointCentre(index + 1).x;
    }
    else
    {
        upper = GetPointCentre(index + 1).x;
    }
    // The upper limit is tested first and therefore wins over the left neighbour.
    if (px >= upper)
        return upper;
    return std::max(px, GetPointCentre(index - 1).x);
}

int32_t IMultiPointEnvelopeEditor::SnapPointY(int32_t, int32_t py)
{
    return py;
}

// An invalid index leaves the selection as it is. The old point is cleared before the new one is
// set, so selecting the same point again leaves it selected.
void IMultiPointEnvelopeEditor::SelectPoint(int32_t index, bool)
{
    if (!ValidPoint(index))
        return;
    if (ValidPoint(mSelectedPoint) && static_cast<size_t>(mSelectedPoint) < mPoints.size())
    {
        mPoints[static_cast<size_t>(mSelectedPoint)]->SetSelected(false);
        if (mShowRandom && static_cast<size_t>(mSelectedPoint) < mMarkers.size())
            mMarkers[static_cast<size_t>(mSelectedPoint)]->SetHighlighted(false);
    }
    mSelectedPoint = index;
    if (static_cast<size_t>(index) < mPoints.size())
        mPoints[static_cast<size_t>(index)]->SetSelected(true);
    if (mShowRandom && static_cast<size_t>(index) < mMarkers.size())
        mMarkers[static_cast<size_t>(index)]->SetHighlighted(true);
}

void IMultiPointEnvelopeEditor::SetSegmentTension(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mSegments.size() ||
        static_cast<size_t>(index) >= mCurve.size())
        return;
    const float g = mSegments[static_cast<size_t>(index)]->GetTension();
    // Maps -max..max to 0..1: with a maximum of 10, tension 5 becomes 0.75. A maximum of 0 would
    // divide by zero, so it is handled apart.
    mCurve[static_cast<size_t>(index)] =
        2.0f * mMaxTension == 0.0f ? 0.0f : (mMaxTension + g) / (2.0f * mMaxTension);
}

void IMultiPointEnvelopeEditor::SetBipolar(bool bipolar)
{
    if (bipolar == mBipolar)
        return;
    mBipolar = bipolar;
    // Both the base line and the vertical scaling depend on the flag, so the path has to be built
    // again.
    RebuildCurvePath();
}

void IMultiPointEnvelopeEditor::OnPointDoubleClicked(int32_t index)
{
    if (!ValidPoint(index))
        return;
    mY[static_cast<size_t>(index)] = ResetLevel();
    SendPoint(index);
    PlacePoint(index);
    NotifyPointMoved(index);
}

void IMultiPointEnvelopeEditor::NotifyPointMoved(int32_t index)
{
    mPointMovedSignal(index);
}

// Carries a point's stored value to the screen: widget, signal, listeners, marker and curve path,
// in that order. Listeners therefore see the widget at its new place.
void IMultiPointEnvelopeEditor::PlacePoint(int32_t index)
{
    if (!ValidPoint(index) || static_cast<size_t>(index) >= mPoints.size())
        return;
    DraggablePoint& point = *mPoints[static_cast<size_t>(index)];
    const int32_t y = YToPixel(index);
    int32_t x = 0;
    if (index == 0)
        x = 0;
    else if (index == mActiveCount - 1 && mConstrainedLastPoint)
        x = getWidth();
    else
        x = XToPixel(index);
    // Before the first layout the size can be 0, and the fractions would then divide by it.
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition({static_cast<float>(x) / static_cast<float>(getWidth()),
                                   static_cast<float>(y) / static_cast<float>(getHeight())});
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    point.setBounds(static_cast<int>(static_cast<float>(x) - half),
                    static_cast<int>(static_cast<float>(y) - half), point.getWidth(), point.getHeight());
    mPointMovedSignal(index);
    for (EnvelopeListener* listener : std::vector<EnvelopeListener*>(mListeners))
        listener->PointPlaced(point, index);
    if (mShowRandom && static_cast<size_t>(index) < mMarkers.size())
    {
        RandomnessMarker& marker = *mMarkers[static_cast<size_t>(index)];
        marker.setTopLeftPosition(x - marker.getWidth() / 2, y - marker.getHeight() / 2);
        // InsertPointAt and RemovePoint shift the random values without touching the markers, so
        // the amounts are refreshed here.
        marker.SetHorizontalAmount(mRandomX[static_cast<size_t>(index)]);
        marker.SetVerticalAmount(mRandomY[static_cast<size_t>(index)]);
    }
    RebuildCurvePath();
}

// Centres the handle on the curve, halfway between its two points, and gives it the tension of its
// curve value. The array has the last word: a tension set on the handle alone is overwritten here.
void IMultiPointEnvelopeEditor::PlaceSegmentHandle(int32_t index)
{
    if (index < 0 || index + 1 >= mActiveCount || static_cast<size_t>(index) >= mSegments.size() ||
        static_cast<size_t>(index) + 1 >= mPoints.size())
    {
        std::cout << "out of bounds dragging" << std::endl;
        return;
    }
    const juce::Point<int> a = GetPointCentre(index);
    const juce::Point<int> b = GetPointCentre(index + 1);
    const auto xA = static_cast<float>(a.x);
    const auto xB = static_cast<float>(b.x);
    const float yA = ScaledY(static_cast<float>(a.y));
    const float yB = ScaledY(static_cast<float>(b.y));
    const juce::Point<int> size = GetHandleSize();
    // Inverse of SetSegmentTension: 0.5 gives 0, and 0.75 with a maximum of 10 gives 5.
    const float g = mMaxTension * (2.0f * mCurve[static_cast<size_t>(index)] - 1.0f);
    const float middle = (xA + xB) / 2.0f;
    const int left = static_cast<int>(middle - static_cast<float>(size.x) / 2.0f);
    int top = 0;
    // On a vertical segment SegmentShape would return the right point's height, so the middle is
    // computed directly.
    if (g == 0.0f || xA == xB)
        top = static_cast<int>((yA + yB - static_cast<float>(size.y)) / 2.0f);
    else
        top = static_cast<int>(SegmentShape(xA, yA, xB, yB, middle, g, mMaxTension) -
                               static_cast<float>(size.y) / 2.0f);
    BendableSegment& handle = *mSegments[static_cast<size_t>(index)];
    handle.setTopLeftPosition(left, top);
    // Must precede the rebuild, which reads the tension from the handle.
    handle.SetTension(g);
    RebuildCurvePath();
}

// ---- Curve ----

void IMultiPointEnvelopeEditor::RebuildCurvePath()
{
    // The outline starts and ends at the base outside the editor, so its upright ends stay out of
    // view. The same path serves the line and the fill.
    juce::Path path;
    const float base = BaseLine();
    const auto count = std::min(static_cast<size_t>(mActiveCount), mPoints.size());
    if (count == 0)
    {
        if (!mCurvePath.isEmpty())
        {
            mCurvePath.clear();
            repaint();
        }
        return;
    }
    const auto centreOf = [this](size_t i)
    {
        const juce::Point<int> c = GetPointCentre(static_cast<int32_t>(i));
        return juce::Point<float>(static_cast<float>(c.x), ScaledY(static_cast<float>(c.y)));
    };
    juce::Point<float> last = centreOf(0);
    path.startNewSubPath(-kEnvelopePathOverhang, base);
    path.lineTo(-kEnvelopePathOverhang, last.y);
    path.lineTo(last);
    for (size_t i = 0; i + 1 < count; ++i)
    {
        const juce::Point<float> a = centreOf(i);
        const juce::Point<float> b = centreOf(i + 1);
        // A negative x is how GetPointCentre reports a point without a widget, so the curve ends
        // there.
        if (a.x < 0.0f || b.x < 0.0f)
            break;
        last = b;
        if (a.x == b.x)
        {
            path.lineTo(b);
            continue;
        }
        const float g = i < mSegments.size()
                            ? std::min(std::max(mSegments[i]->GetTension(), -mMaxTension), mMaxTension)
                            : 0.0f;
        if (std::fabs(g) < kEnvelopeStraightTension)
        {
            path.lineTo(b);
            continue;
        }
        // One sample per pixel; the value at x is drawn at x + 1.
        for (float x = a.x; x < b.x; x += 1.0f)
        {
            const float y = std::fabs(g) >= kEnvelopeStepTension
                                ? (g > 0.0f ? a.y : b.y)
                                : SegmentShape(a.x, a.y, b.x, b.y, x, g, mMaxTension);
            path.lineTo(x + 1.0f, y);
        }
        // Ends exactly on the point; for a positive step this is the jump itself.
        path.lineTo(b);
    }
    const auto w = static_cast<float>(getWidth());
    path.lineTo(w + kEnvelopePathOverhang, last.y);
    path.lineTo(w + kEnvelopePathOverhang, base);
    // PlacePoint and PlaceSegmentHandle rebuild after each widget, so an unchanged path returns
    // here without a repaint.
    if (path == mCurvePath)
        return;
    mCurvePath.swapWithPath(path);
    repaint();
}

void IMultiPointEnvelopeEditor::DrawBackground(juce::Graphics& g)
{
    PaintCurve(g);
}

namespace
{

// The part of an open curve path between left and right, closed down to base
// beyond right, so that only the repainted columns are stroked and filled.
juce::Path TrimmedEnvelopePath(const juce::Path& path, float left, float right, float base, bool bipolar)
{
    juce::Path trimmed;
    trimmed.startNewSubPath(bipolar ? left - kEnvelopePathOverhang : -kEnvelopePathOverhang, base);
    juce::Point<float> previous;
    bool open = true;
    // Height where the line from previous to the given point crosses x: from (10, 40) to (20, 60),
    // x = 15 gives 50. An upright line has no single answer and yields its starting height.
    const auto yAt = [&previous](juce::Point<float> to, float x)
    {
        if (previous.x == to.x)
            return previous.y;
        return previous.y + (to.y - previous.y) * (x - previous.x) / (to.x - previous.x);
    };
    for (juce::Path::Iterator it(path); it.next();)
    {
        const juce::Point<float> to(it.x1, it.y1);
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
        {
            if (to.x > right)
                break;
            if (to.x >= left)
            {
                trimmed.startNewSubPath(to);
                open = true;
            }
            previous = to;
        }
        else if (it.elementType == juce::Path::Iterator::lineTo)
        {
            // This line crosses the right edge, so it is cut there. The cut point becomes
            // previous, from which the closing lines after the loop start.
            if (to.x > right)
            {
                if (open)
                {
                    if (previous.x < left)
                        trimmed.lineTo(left, yAt(to, left));
                    trimmed.lineTo(right, yAt(to, right));
                    previous = {right, yAt(to, right)};
                }
                break;
            }
            if (to.x >= left)
            {
                if (open)
                {
                    // A line coming in from the left gets a point exactly on the edge, so its
                    // slope inside the region is unchanged.
                    if (previous.x < left)
                        trimmed.lineTo(left, yAt(to, left));
                }
                else
                {
                    trimmed.startNewSubPath(left, yAt(to, left));
                    open = true;
                }
                trimmed.lineTo(to);
            }
            // Lines wholly left of the region add nothing but still move previous on, which the
            // next crossing is computed from.
            previous = to;
        }
        else if (it.elementType == juce::Path::Iterator::closePath)
        {
            if (open)
                trimmed.closeSubPath();
            open = false;
        }
    }
    if (open)
    {
        // Leaves the region before turning down, so the upright closing line falls outside it.
        trimmed.lineTo(right + kEnvelopePathOverhang, previous.y);
        trimmed.lineTo(right + kEnvelopePathOverhang, base);
    }
    return trimmed;
}

} // namespace

void IMultiPointEnvelopeEditor::PaintCurve(juce::Graphics& g)
{
    if (mPoints.empty())
        return;
    const int w = getWidth();
    const int h = getHeight();
    if (mBipolar && w > 0)
    {
        const juce::Colour line =
            mPrettyAlpha ? GetBorder().GetColour().withAlpha(juce::uint8(0x33)) : mBipolarLineColour;
        g.setColour(line);
        // Drawn first, so the curve and its fill lie over the centre line.
        g.fillRect(juce::Rectangle<float>(0.0f, static_cast<float>(h / 2), static_cast<float>(w), 1.0f));
    }
    // An editor loaded at height 100 and now 200 high draws its lines twice as thick.
    const float v =
        mReferenceHeight > 0 ? static_cast<float>(h) / static_cast<float>(mReferenceHeight) : 1.0f;
    const float thickness = mSegmentThickness * v;
    const float glow = kEnvelopeGlowFactor * v * mSegmentThickness;
    // A line just outside the clip still reaches into it by its width. With a thickness of 2 at
    // the original height, the glow asks for 16 pixels on each side.
    const auto margin = static_cast<int>(std::ceil(mDrawGlow ? glow : thickness));
    const juce::Rectangle<int> clip = g.getClipBounds();
    const int left = clip.getX() - margin;
    const int top = clip.getY() - margin;
    const int right = left + std::max(0, clip.getWidth() + 2 * margin);
    const int bottom = top + std::max(0, clip.getHeight() + 2 * margin);
    const juce::Rectangle<float> bounds = mCurvePath.getBounds();
    // If the whole curve lies in the widened clip, the stored path is used and no trimmed one is
    // built.
    const bool inside = std::floor(bounds.getX()) >= static_cast<float>(left) &&
                        std::floor(bounds.getY()) >= static_cast<float>(top) &&
                        std::ceil(bounds.getRight()) <= static_cast<float>(right) &&
                        std::ceil(bounds.getBottom()) <= static_cast<float>(bottom);
    const juce::Path trimmed = inside ? juce::Path()
                                      : TrimmedEnvelopePath(mCurvePath, static_cast<float>(left),
                                                            static_cast<float>(right), BaseLine(), mBipolar);
    const juce::Path& path = inside ? mCurvePath : trimmed;

    if (mDrawGlow)
    {
        ALookAndFeel::GetInstance()->StrokeGlowingPath(g, path, mSegmentColour, thickness, glow);
    }
    else
    {
        g.setColour(mSegmentColour);
        g.strokePath(
            path, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    if (!mDrawAlpha)
        return;
    juce::uint8 alpha = 0;
    // Limits the alpha to 0..255 before the cast to a byte; 0.25 gives 64.
    if (mFillAlpha >= 1.0f)
        alpha = 255;
    else if (mFillAlpha > 0.0f)
        alpha = static_cast<juce::uint8>(std::nearbyint(255.0f * mFillAlpha));
    const juce::Colour opaque = mSegmentColour.withAlpha(alpha);
    const juce::Colour clear = mSegmentColour.withAlpha(juce::uint8(0));
    if (mPrettyAlpha)
    {
        const auto fh = static_cast<float>(h);
        // Fades from the top to nothing at 90% of the height. When bipolar, both edges are opaque
        // and the extra stop makes the middle clear.
        juce::ColourGradient gradient(opaque, 0.0f, 0.0f, mBipolar ? opaque : clear, 0.0f,
                                      mBipolar ? fh : 0.9f * fh, false);
        if (mBipolar)
            gradient.addColour(0.5, clear);
        g.setGradientFill(gradient);
    }
    else
    {
        g.setColour(opaque);
    }
    // The path is open, and filling joins its two ends, which both lie on the base line.
    g.fillPath(path);
}

// ---- Mouse ----

void IMultiPointEnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!MouseAllowed())
        return;
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback(
        "IMultiPointEnvelopeEditor::mouseDown",
        [&]
        {
            if (!mEditable || !e.mods.isLeftButtonDown() || mActiveCount >= mCapacity)
                return;
            // The same search as in InsertPointAt, done beforehand because the old curve must be
            // read before the values shift.
            const int x = e.getPosition().x;
            int32_t k = mActiveCount;
            for (int32_t i = 0; i < mActiveCount; ++i)
                if (GetPointCentre(i).x > x)
                {
                    k = i;
                    break;
                }
            // The new point splits the segment: its left part keeps the old
            // curve, its right part is straight.
            const float left = k > 0 && k < mActiveCount ? mCurve[static_cast<size_t>(k) - 1] : 0.5f;
            const int32_t index = InsertPointAt(x, e.getPosition().y, true, left, 0.5f);
            // A refused insertion gives -1, and then neither the selection nor the later drag and
            // release act on a point.
            mDraggedPoint = index;
            SelectPoint(index, true);
            if (index >= 0 && static_cast<size_t>(index) < mPoints.size())
            {
                DraggablePoint& point = *mPoints[static_cast<size_t>(index)];
                // Passes the press on to the new point, so the same gesture can go on to drag it.
                // The event is converted to the point's own coordinates.
                point.mouseDown(e.getEventRelativeTo(&point));
            }
        });
}

void IMultiPointEnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (!MouseAllowed())
        return;
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback("IMultiPointEnvelopeEditor::mouseDrag",
                                 [&]
                                 {
                                     if (mDraggedPoint >= 0 &&
                                         static_cast<size_t>(mDraggedPoint) < mPoints.size())
                                     {
                                         DraggablePoint& point = *mPoints[static_cast<size_t>(mDraggedPoint)];
                                         point.mouseDrag(e.getEventRelativeTo(&point));
                                     }
                                 });
}

void IMultiPointEnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    if (!MouseAllowed())
        return;
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback("IMultiPointEnvelopeEditor::mouseUp",
                                 [&]
                                 {
                                     const int32_t dragged = mDraggedPoint;
                                     // Reset before the point hears of the release, and also when
                                     // editing is off, so no later drag reaches this point.
                                     mDraggedPoint = -1;
                                     if (mEditable && dragged >= 0 &&
                                         static_cast<size_t>(dragged) < mPoints.size())
                                     {
                                         DraggablePoint& point = *mPoints[static_cast<size_t>(dragged)];
                                         point.mouseUp(e.getEventRelativeTo(&point));
                                     }
                                 });
}

void IMultiPointEnvelopeEditor::PointPressed(DraggablePoint&, int32_t index, juce::Point<int>,
                                             const juce::MouseEvent& e)
{
    // PointExited selects this point again, so a pressed point stays selected after the mouse
    // leaves it.
    mRememberedPoint = index;
    // Arms the removal, which PointReleased carries out. The first point is excluded.
    if (index > 0 && index < mActiveCount && (e.mods.isCtrlDown() || e.mods.isRightButtonDown()))
        mRemoveOnRelease = true;
}

void IMultiPointEnvelopeEditor::PointDragged(DraggablePoint&, int32_t index, juce::Point<int> centre,
                                             const juce::MouseEvent& e)
{
    MovePointTo(centre.x, centre.y, index, !mSetValueOnMouseUp, e.mods.isShiftDown());
    RecordDrag(XToPixel(index), index, e);
    // A listener may delete the editor, so the pointer is tested before the editor's list is
    // touched again. The loop runs over a copy and skips listeners that an earlier call has
    // removed.
    const juce::Component::SafePointer<IMultiPointEnvelopeEditor> self(this);
    for (DeclarativeUI::ISmartComponentListener* listener :
         std::vector<DeclarativeUI::ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        if (self != nullptr && GetListeners().count(listener) != 0)
            listener->onSmartComponentMouseDrag(this, e);
}

void IMultiPointEnvelopeEditor::PointReleased(DraggablePoint&, int32_t index, juce::Point<int>,
                                              const juce::MouseEvent& e)
{
    // The deferred value goes out before a possible removal, while the index still means this
    // point.
    if (mSetValueOnMouseUp)
        SendPoint(index);
    if (mRemoveOnRelease)
    {
        // Cleared first, so the request applies to this release and not to the next one.
        mRemoveOnRelease = false;
        RemovePoint(index, true);
    }
    const juce::Component::SafePointer<IMultiPointEnvelopeEditor> self(this);
    for (DeclarativeUI::ISmartComponentListener* listener :
         std::vector<DeclarativeUI::ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        if (self != nullptr && GetListeners().count(listener) != 0)
            listener->onSmartComponentMouseUp(this, e);
}

void IMultiPointEnvelopeEditor::PointEntered(DraggablePoint&, int32_t index, const juce::MouseEvent&)
{
    // Hovering selects for a while: the earlier selection is kept here and PointExited restores
    // it.
    mRememberedPoint = mSelectedPoint;
    SelectPoint(index, true);
}

void IMultiPointEnvelopeEditor::PointExited(DraggablePoint&, int32_t, const juce::MouseEvent&)
{
    SelectPoint(mRememberedPoint, true);
}

void IMultiPointEnvelopeEditor::PointDoubleClicked(DraggablePoint&, int32_t index, const juce::MouseEvent&)
{
    OnPointDoubleClicked(index);
}

DraggablePoint* IMultiPointEnvelopeEditor::GetDraggedComponent(int32_t index)
{
    // Index 0 gives null just like an index out of range. The pointer stays owned by mPoints and
    // ends with the widget.
    return index > 0 && index < static_cast<int32_t>(mPoints.size())
               ? mPoints[static_cast<size_t>(index)].get()
               : nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
