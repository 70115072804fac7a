/*
 * Draws and edits a curve held as a row of child points in left-to-right order, and ties a
 * velocity variant of it to parameters. Presses and drags end in the point list, are held within
 * the editor and between neighbours, and then rebuild the stroke and fill paths that painting
 * uses. Point centres are integer pixels in the editor's own coordinates, with y growing
 * downwards. The size and height recorded once the children have loaded are the basis for later
 * scaling. In the velocity editor, user actions are written to the parameters and parameter
 * changes come back as new points, moved points or fading markers.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicCurveEditor.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int32_t kCurvePointReferenceSize = 26;
// Point size in pixels at the reference height, used when the element has no valid "bg-image".
constexpr int32_t kCurveDefaultPointSize = 50;
constexpr int kVelocityMarkerPeriodMs = 60;
// The top byte, alpha, is zero, so this colour is invisible until DrawBackground gives it the
// marker's current alpha.
constexpr juce::uint32 kVelocityMarkerColour = 0xD3D3D3u;

// True only for the integer 1, as the element's flags are written.
bool CurveEditorFlag(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, nullptr);
    // A missing attribute reads as false. So does "1.0", because the dot fails the character test
    // below, while " 01 " is trimmed and reads as true.
    if (attribute == nullptr)
        return false;
    const juce::String text = juce::String(std::string(ValueOf(attribute))).trim();
    return text.containsOnly("+0123456789") && text.getIntValue() == 1;
}

// The base and the velocity editor both test presses with this, so they agree on which ones may
// delete a point.
bool CurveRemovalClick(const juce::MouseEvent& e)
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

} // namespace

BasicCurveEditor::BasicCurveEditor(const std::string& name) : SmartComponent(name)
{
}

// The points were given this editor as their owner, so they are detached and destroyed while it
// still exists.
BasicCurveEditor::~BasicCurveEditor()
{
    ClearPoints();
}

// The caller takes ownership of the returned pointer. Until release() the unique_ptr holds the
// editor, so an exception in ReadFlags doesn't leak it.
BasicCurveEditor* BasicCurveEditor::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared&)
{
    auto editor = std::make_unique<BasicCurveEditor>(name);
    editor->ReadFlags(node);
    return editor.release();
}

void BasicCurveEditor::ReadFlags(const XmlNode* node)
{
    mSequenceConstraint = CurveEditorFlag(node, "seqxaxisconstraint");
    mFirstXFixed = CurveEditorFlag(node, "firstxaxisfixed");
    mLastXFixed = CurveEditorFlag(node, "lastxaxisfixed");
    // Without the attribute the gap stays 0 and the curve is one unbroken line. A negative value
    // such as "-5" also becomes 0.
    if (const XmlAttribute* gap = XMLUtils::GetAttribute("gap-size", node, nullptr))
        mGapSize = std::max(0, juce::String(std::string(ValueOf(gap))).getIntValue());
}

// Also ends a running drag, because mDraggedPoint is an index into the list being emptied.
void BasicCurveEditor::ClearPoints()
{
    for (const auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
    mDraggedPoint = -1;
}

// Point size for the current height: 50 at a reference height of 400 becomes 25 at a height of
// 200. Before the reference height is known the size is returned unscaled. The result can truncate
// to 0, so callers raise it to at least 1.
int32_t BasicCurveEditor::ScaledPointSize() const
{
    if (mReferenceHeight <= 0)
        return mPointSize;
    return static_cast<int32_t>(static_cast<float>(mPointSize) * static_cast<float>(getHeight()) /
                                static_cast<float>(mReferenceHeight));
}

// Centre in editor pixels, or (0, 0) for an index out of range. The half width serves for y too
// because points are always sized square here.
juce::Point<int> BasicCurveEditor::GetPointCentre(size_t index) const
{
    if (index >= mPoints.size())
        return {};
    const DraggablePoint& point = *mPoints[index];
    return {point.getX() + point.getWidth() / 2, point.getY() + point.getWidth() / 2};
}

void BasicCurveEditor::Centre(DraggablePoint& point, juce::Point<int> centre)
{
    // The relative position is a fraction of the editor's size, so it is left alone while either
    // dimension is zero, which would divide by zero.
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition({static_cast<float>(centre.x) / static_cast<float>(getWidth()),
                                   static_cast<float>(centre.y) / static_cast<float>(getHeight())});
    const auto half = static_cast<float>(point.getWidth()) * 0.5f;
    point.setTopLeftPosition(static_cast<int>(static_cast<float>(centre.x) - half),
                             static_cast<int>(static_cast<float>(centre.y) - half));
}

// Doesn't check mMaxPoints or constrain the position: mouseDown checks the limit first, and
// callers run ConstrainAll and RebuildPaths afterwards.
size_t BasicCurveEditor::AddPoint(float x, float y)
{
    // The index given here is provisional; the loop at the end renumbers the points once the
    // insert position is known.
    auto point = std::make_unique<DraggablePoint>(getName().toStdString() + std::to_string(mPoints.size()),
                                                  this, static_cast<int32_t>(mPoints.size()),
                                                  juce::Point<int>(), kCurvePointReferenceSize);
    const int32_t size = std::max(1, ScaledPointSize());
    // The size must be set before Centre, which works out the top left corner from the point's
    // width.
    point->setSize(size, size);
    Centre(*point, {static_cast<int>(x), static_cast<int>(y)});
    const std::string image = GetImagePath("bg-image");
    if (!image.empty() && image != kNoImage)
        point->SetImagePath("bg-image", image, false);
    const std::string hover = GetImagePath("bg-image-hover");
    if (!hover.empty() && hover != kNoImage)
        point->SetImagePath("bg-image-hover", hover, false);
    addAndMakeVisible(*point);
    size_t position = 0;
    // With <= a point sharing an x goes after those already there: with centres at 0, 100 and 200,
    // a new x of 100 lands at index 2. Points restored from parameters with equal x therefore keep
    // their order.
    while (position < mPoints.size() && GetPointCentre(position).x <= static_cast<int>(x))
        ++position;
    mPoints.insert(mPoints.begin() + static_cast<std::ptrdiff_t>(position), std::move(point));
    // PointDragged and PointPressed use the index they receive as a slot in mPoints, so each
    // insertion or removal has to renumber the points.
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int32_t>(i));
    return position;
}

void BasicCurveEditor::RemovePoint(size_t index)
{
    // The first and last points can't be removed. Written as index + 1, the test also covers an
    // empty list and an index past the end without unsigned underflow.
    if (index == 0 || index + 1 >= mPoints.size())
        return;
    removeChildComponent(mPoints[index].get());
    mPoints.erase(mPoints.begin() + static_cast<std::ptrdiff_t>(index));
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int32_t>(i));
    // The dragged point may be the one removed, or have moved down.
    if (mDraggedPoint == static_cast<int32_t>(index))
        mDraggedPoint = -1;
    else if (mDraggedPoint > static_cast<int32_t>(index))
        --mDraggedPoint;
    RebuildPaths();
}

// The arguments are pixels, not fractions, so the points start at (0, 1) and (1, 0). If the last x
// is fixed, ConstrainAll then moves the second point to the right edge.
void BasicCurveEditor::ResetPoints()
{
    ClearPoints();
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    ConstrainAll();
    RebuildPaths();
}

// Moves a point to the nearest allowed place. An inner point may reach a neighbour's x but not
// pass it, which keeps index order equal to x order. With neighbours at 100 and 200, a drag to x =
// 250 stops at 200.
void BasicCurveEditor::ConstrainPoint(size_t index, juce::Point<int> centre)
{
    if (index >= mPoints.size())
        return;
    const int w = getWidth();
    const int h = getHeight();
    const size_t last = mPoints.size() - 1;
    int low = 0;
    int high = w;
    if (index == 0)
    {
        // A fixed first point has the range 0 to 0, so it moves only vertically. A free one may go
        // as far right as its neighbour.
        high = mFirstXFixed ? 0 : (mPoints.size() > 1 ? GetPointCentre(1).x : w);
    }
    else if (index == last)
    {
        low = mLastXFixed ? w : GetPointCentre(index - 1).x;
        high = w;
    }
    else
    {
        low = GetPointCentre(index - 1).x;
        high = GetPointCentre(index + 1).x;
    }
    // std::clamp would be undefined if low exceeded high, which can happen while neighbours are
    // out of order. This form is defined there and lets the upper bound win: low 120 and high 100
    // give 100.
    const int x = std::min(std::max(centre.x, low), high);
    const int y = std::clamp(centre.y, 0, std::max(0, h));
    Centre(*mPoints[index], {x, y});
}

// Runs left to right, so each point is held against a left neighbour that is already corrected and
// a right one that is not yet.
void BasicCurveEditor::ConstrainAll()
{
    for (size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(i, GetPointCentre(i));
}

void BasicCurveEditor::RebuildPaths()
{
    // With fewer than two points there is no segment, and the previous paths are kept.
    if (mPoints.size() < 2)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    juce::Path curve;
    if (mGapSize <= 0)
    {
        curve.startNewSubPath(GetPointCentre(0).toFloat());
        for (size_t i = 1; i < mPoints.size(); ++i)
            curve.lineTo(GetPointCentre(i).toFloat());
    }
    else
    {
        // The gap is given for the reference height and shrinks or grows with the editor, as the
        // points do.
        const int m =
            mReferenceHeight > 0
                ? static_cast<int>(static_cast<float>(mGapSize) * h / static_cast<float>(mReferenceHeight))
                : mGapSize;
        for (size_t i = 0; i + 1 < mPoints.size(); ++i)
        {
            const juce::Point<float> s = GetPointCentre(i).toFloat();
            const juce::Point<float> e = GetPointCentre(i + 1).toFloat();
            const float length = s.getDistanceFrom(e);
            // Two points on the same spot have no direction, and the step below would divide by
            // zero.
            if (length == 0.0f)
                continue;
            // A vector m pixels long along the segment, used to trim both ends. From (0, 0) to
            // (100, 0) with m = 10, the drawn line runs from 10 to 90.
            const juce::Point<float> step = (e - s) * (static_cast<float>(m) / length);
            const juce::Point<float> a = s + step;
            const juce::Point<float> b = e - step;
            curve.startNewSubPath(std::trunc(a.x), std::trunc(a.y));
            curve.lineTo(std::trunc(b.x), std::trunc(b.y));
        }
        if (curve.isEmpty())
            return;
    }
    mCurvePath = curve;
    // The fill ignores the gaps. It climbs the left edge to the first point's height, follows the
    // centres, continues level to the right edge and closes along the bottom.
    mFillPath.clear();
    mFillPath.startNewSubPath(0.0f, h);
    mFillPath.lineTo(0.0f, static_cast<float>(GetPointCentre(0).y));
    for (size_t i = 0; i < mPoints.size(); ++i)
        mFillPath.lineTo(GetPointCentre(i).toFloat());
    mFillPath.lineTo(w, static_cast<float>(GetPointCentre(mPoints.size() - 1).y));
    mFillPath.lineTo(w, h);
    mFillPath.closeSubPath();
    repaint();
}

// The height recorded here is the one at which point size, gap and stroke widths count as
// unscaled. It and mPointSize must be set before ResetPoints, since AddPoint sizes points from
// them.
void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    mLastBounds = getBounds();
    const juce::Image& image = GetImage("bg-image");
    mPointSize = image.isValid() ? image.getWidth() : kCurveDefaultPointSize;
    ResetPoints();
}

void BasicCurveEditor::UpdateChildrenBounds()
{
    if (mPoints.empty())
        return;
    int size = ScaledPointSize();
    // An even size lets GetPointCentre return exactly what Centre was given. At size 25, a centre
    // of 20 gives a left edge of 7 and reads back as 19; at size 26 it reads back as 20.
    if (size % 2 != 0)
        ++size;
    const float sx = mLastBounds.getWidth() > 0
                         ? static_cast<float>(getWidth()) / static_cast<float>(mLastBounds.getWidth())
                         : 1.0f;
    const float sy = mLastBounds.getHeight() > 0
                         ? static_cast<float>(getHeight()) / static_cast<float>(mLastBounds.getHeight())
                         : 1.0f;
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        // The centre has to be read before setSize, which keeps the top left corner and so shifts
        // the centre. Going from a width of 400 to 600, a centre x of 100 moves to 150.
        const juce::Point<int> c = GetPointCentre(i);
        mPoints[i]->setSize(std::max(1, size), std::max(1, size));
        Centre(*mPoints[i], {static_cast<int>(static_cast<float>(c.x) * sx),
                             static_cast<int>(static_cast<float>(c.y) * sy)});
    }
    // The current bounds become the base for the next resize; updating them before the loop would
    // make both factors 1.
    mLastBounds = getBounds();
    ConstrainAll();
    RebuildPaths();
}

void BasicCurveEditor::DrawBackground(juce::Graphics& g)
{
    const float scale =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    const juce::Colour colour = GetCurrentDrawable().GetForeground().GetColour();
    ALookAndFeel::GetInstance()->StrokeGlowingPath(g, mCurvePath, colour, 3.0f * scale, 30.0f * scale);
    const auto h = static_cast<float>(getHeight());
    // Half the line colour's alpha, so 255 gives 128. The juce::uint8 type matters because
    // withAlpha also has a float overload that expects 0 to 1.
    const auto alpha = static_cast<juce::uint8>(std::min(255L, std::lround(colour.getAlpha() * 0.5f)));
    // The gradient runs from transparent at the bottom edge to that alpha at the top, so the fill
    // is stronger where the curve is high.
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(juce::uint8(0)), 0.0f, h, colour.withAlpha(alpha),
                                           0.0f, 0.0f, false));
    g.fillPath(mFillPath);
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback("BasicCurveEditor::mouseDown",
                                 [&]
                                 {
                                     // At the point limit the click is ignored and no drag starts.
                                     if (!e.mods.isLeftButtonDown() || mPoints.size() >= mMaxPoints)
                                         return;
                                     const size_t index =
                                         AddPoint(std::trunc(e.position.x), std::trunc(e.position.y));
                                     // JUCE sends the rest of this drag to the editor, where the
                                     // press began, so the index is kept for mouseDrag to forward
                                     // events to the new point. It is set before the press is
                                     // passed on because RemovePoint adjusts it.
                                     mDraggedPoint = static_cast<int32_t>(index);
                                     DraggablePoint* point = mPoints[index].get();
                                     const juce::Component::SafePointer<DraggablePoint> alive(point);
                                     // The event is converted because the point expects positions
                                     // relative to itself.
                                     point->mouseDown(e.getEventRelativeTo(point));
                                     // A Ctrl click removes the point it has just made.
                                     if (alive == nullptr)
                                         mDraggedPoint = -1;
                                     // A click to the right of the last point makes the new point
                                     // the last one; with a fixed last x, this step moves it to
                                     // the right edge.
                                     ConstrainAll();
                                     RebuildPaths();
                                 });
}

void BasicCurveEditor::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    // The index is checked again because points can be cleared or removed between two drag events.
    if (mDraggedPoint >= 0 && static_cast<size_t>(mDraggedPoint) < mPoints.size())
    {
        DraggablePoint* point = mPoints[static_cast<size_t>(mDraggedPoint)].get();
        point->mouseDrag(e.getEventRelativeTo(point));
    }
}

void BasicCurveEditor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    mDraggedPoint = -1;
}

void BasicCurveEditor::PointDragged(DraggablePoint&, int32_t index, juce::Point<int> centre,
                                    const juce::MouseEvent&)
{
    if (index < 0 || static_cast<size_t>(index) >= mPoints.size())
        return;
    ConstrainPoint(static_cast<size_t>(index), centre);
    RebuildPaths();
}

void BasicCurveEditor::PointPressed(DraggablePoint&, int32_t index, juce::Point<int>,
                                    const juce::MouseEvent& e)
{
    if (!CurveRemovalClick(e) || index < 0 || static_cast<size_t>(index) >= mPoints.size())
        return;
    // The point may be the one pressed: nothing of it is used after this.
    RemovePoint(static_cast<size_t>(index));
    RebuildPaths();
}

// ---- Velocity curve ----

VelocityCurveEditor::VelocityCurveEditor(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids)
    : BasicCurveEditor(name), IViewControlled(generator, ids, this)
{
    // Checked first because the subtraction below is unsigned and would wrap for a shorter list.
    if (ids.size() < kVelocities + 1)
        BRENVIK_THROW("Velocity curve editor - Wrong number of curve parameters");
    const size_t pairIds = ids.size() - kVelocities - 1;
    // Each point needs an x and a y id, and a curve needs at least two points. For example, 145
    // ids leave 16 after the 128 velocities and the count, which makes 8 pairs and a limit of 8
    // points.
    if (pairIds % 2 != 0 || pairIds < 4)
        BRENVIK_THROW("Velocity curve editor - Wrong number of curve parameters");
    mPairCount = pairIds / 2;
    mMaxPoints = mPairCount;
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    stopTimer();
}

VelocityCurveEditor* VelocityCurveEditor::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // A single id not given as a list is turned into a list of one, so the length check below
    // covers both forms.
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    if (ids.size() < kVelocities + 1)
        BRENVIK_THROW("Velocity curve editor - Wrong number of curve parameters");
    auto editor = std::make_unique<VelocityCurveEditor>(name, shared.mGenerator, ids);
    editor->ReadFlags(node);
    return editor.release();
}

void VelocityCurveEditor::UpdateAfterChildrenLoading()
{
    BasicCurveEditor::UpdateAfterChildrenLoading();
    // The count goes first so that the right number of points exists before coordinates are
    // applied; coordinates of points that don't exist are skipped. The coordinate pass is still
    // needed when the count is already 2, because no rebuild then happens and the default points
    // must be moved.
    ParamChanged(static_cast<uint32_t>(GetParamIdFromIdx(static_cast<int32_t>(kVelocities))));
    for (size_t p = 0; p < 2 * mPairCount; ++p)
        ParamChanged(static_cast<uint32_t>(GetParamIdFromIdx(static_cast<int32_t>(kVelocities + 1 + p))));
}

// Finds what to update from the id's position in the list: 0 to 127 are velocities, 128 is the
// count, then x and y alternate. The loop goes on after a match, so an id listed at several
// positions updates each of them.
void VelocityCurveEditor::ParamChanged(uint32_t paramId)
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // A missing controller or a value that isn't finite reads as 0, which keeps the casts to int
    // below well defined.
    const auto value = [this](size_t position)
    {
        const IParameterController* controller = At(position);
        const float v = controller != nullptr ? controller->GetValue() : 0.0f;
        return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    };
    for (size_t position = 0; position < entries.size(); ++position)
    {
        if (entries[position].paramId != static_cast<int32_t>(paramId) ||
            entries[position].controller == nullptr)
            continue;
        if (position < kVelocities)
        {
            const float v = entries[position].controller->GetValue();
            // Written as !(v > 0) so that NaN is rejected along with zero and negative values.
            if (!(v > 0.0f) || v > 1.0f)
                continue;
            // Each new report sets the marker back to full: 20 ticks of 60 ms, or about 1.2
            // seconds.
            mCounters[position] = kMarkerTicks;
            mVelocities[position] = v;
            startTimer(kVelocityMarkerPeriodMs);
        }
        else if (position == kVelocities)
        {
            const int32_t n = entries[position].controller->GetDiscreteIndex();
            // An unchanged count must not rebuild the list, since ClearPoints would destroy the
            // points and end a drag in progress. Counts below 2 or beyond the available pairs are
            // ignored.
            if (n < 2 || static_cast<size_t>(n) == mPoints.size() || static_cast<size_t>(n) > mPairCount)
                continue;
            ClearPoints();
            for (size_t j = 0; j < static_cast<size_t>(n); ++j)
            {
                const float x = value(kVelocities + 1 + 2 * j);
                const float y = value(kVelocities + 2 + 2 * j);
                // Parameter y grows upwards and pixel y downwards, hence 1 - y. In a 300 by 200
                // editor, (0.5, 0.75) becomes pixel (150, 50).
                AddPoint(static_cast<float>(static_cast<int>(w * x)),
                         static_cast<float>(static_cast<int>(h * (1.0f - y))));
            }
            ConstrainAll();
            RebuildPaths();
        }
        else
        {
            // Both halves of a pair map to the same point: positions 131 and 132 give (2 / 2) and
            // (3 / 2), so point 1.
            const size_t c = (position - kVelocities - 1) / 2;
            if (c >= mPoints.size())
                continue;
            float x = value(kVelocities + 1 + 2 * c);
            const float y = value(kVelocities + 2 + 2 * c);
            // The end points are always placed at the left and right edges, whatever their x
            // parameters hold.
            if (c == 0)
                x = 0.0f;
            else if (c + 1 == mPoints.size())
                x = 1.0f;
            const juce::Point<int> target(static_cast<int>(w * x), static_cast<int>(h * (1.0f - y)));
            // Skips the path rebuild and repaint when the point is already on that pixel.
            if (GetPointCentre(c) == target)
                continue;
            Centre(*mPoints[c], target);
            RebuildPaths();
        }
    }
}

// Writes the count as a fraction of the limit, so 3 points of 8 give 0.375, then each point
// rounded to steps of 1/127. At a width of 254, x = 100 becomes 50/127. The y value is turned over
// so that the top edge gives 1. Sizes are raised to at least 1 to avoid dividing by zero.
void VelocityCurveEditor::WritePointsToParameters()
{
    const auto w = static_cast<float>(std::max(1, getWidth()));
    const auto h = static_cast<float>(std::max(1, getHeight()));
    if (IParameterController* count = At(kVelocities))
        count->SetValue(false, mMaxPoints > 0
                                   ? static_cast<float>(mPoints.size()) / static_cast<float>(mMaxPoints)
                                   : 0.0f);
    for (size_t i = 0; i < mPoints.size() && i < mPairCount; ++i)
    {
        const juce::Point<int> c = GetPointCentre(i);
        if (IParameterController* x = At(kVelocities + 1 + 2 * i))
            x->SetValue(false,
                        std::clamp(std::round(static_cast<float>(c.x) * 127.0f / w) / 127.0f, 0.0f, 1.0f));
        if (IParameterController* y = At(kVelocities + 2 + 2 * i))
            y->SetValue(false, std::clamp(std::round(127.0f - static_cast<float>(c.y) * 127.0f / h) / 127.0f,
                                          0.0f, 1.0f));
    }
}

void VelocityCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    BasicCurveEditor::mouseDown(e);
    if (e.mods.isLeftButtonDown())
        DeclarativeUI::GuardCallback("VelocityCurveEditor::mouseDown", [this] { WritePointsToParameters(); });
}

void VelocityCurveEditor::PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                                       const juce::MouseEvent& e)
{
    // The base constrains the point first, so the parameters receive the permitted position and
    // not the raw mouse position.
    BasicCurveEditor::PointDragged(point, index, centre, e);
    WritePointsToParameters();
}

void VelocityCurveEditor::PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                                       const juce::MouseEvent& e)
{
    // Plain presses write nothing here. After a removal click the base call may have destroyed the
    // point, so its reference must not be used; the write below reads mPoints instead.
    if (!CurveRemovalClick(e))
        return;
    BasicCurveEditor::PointPressed(point, index, centre, e);
    WritePointsToParameters();
}

// Maps velocity 0 to 1 onto the width less half a point at each side. With a width of 400 and a
// point size of 50, velocity 0.5 gives 200 and velocity 1 gives 375.
float VelocityCurveEditor::MarkerX(float velocity) const
{
    const int a = mReferenceHeight > 0
                      ? static_cast<int>(static_cast<float>(getHeight()) * static_cast<float>(mPointSize) /
                                         static_cast<float>(mReferenceHeight))
                      : mPointSize;
    return static_cast<float>(
        static_cast<int>(static_cast<float>(getWidth() - a) * velocity + static_cast<float>(a / 2)));
}

void VelocityCurveEditor::DrawBackground(juce::Graphics& g)
{
    BasicCurveEditor::DrawBackground(g);
    const size_t n = mPoints.size();
    if (n < 2)
        return;
    const auto h = static_cast<float>(getHeight());
    for (size_t k = 0; k < kVelocities; ++k)
    {
        const int32_t counter = mCounters[k];
        if (counter <= 0)
            continue;
        const float level = static_cast<float>(counter) * 0.05f;
        // Opacity falls in a straight line with the counter: 20 is opaque and 10 gives 128.
        const auto alpha = level >= 1.0f
                               ? juce::uint8(255)
                               : static_cast<juce::uint8>(std::lround(static_cast<float>(counter) * 12.75f));
        const float x = MarkerX(mVelocities[k]);
        size_t i = 0;
        // Finds the segment whose right end lies beyond x. At or past the last point the search
        // runs off the end and is set back to the last segment, so the division always has two
        // points.
        while (i < n - 1 && !(x < static_cast<float>(GetPointCentre(i + 1).x)))
            ++i;
        if (i >= n - 1)
            i = n - 2;
        const juce::Point<float> a = GetPointCentre(i).toFloat();
        const juce::Point<float> b = GetPointCentre(i + 1).toFloat();
        // Linear interpolation along the segment: from (0, 100) to (200, 0), x = 50 gives y = 75.
        // A vertical segment uses its left point's y, since the slope would divide by zero.
        const float y = b.x != a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : a.y;
        // A curve at or below the bottom edge leaves no height for the bar.
        if (y < h)
        {
            g.setColour(juce::Colour(kVelocityMarkerColour).withAlpha(alpha));
            g.fillRect(juce::Rectangle<float>(x, y, 1.0f, h - y));
        }
    }
}

void VelocityCurveEditor::timerCallback()
{
    DeclarativeUI::GuardCallback("VelocityCurveEditor::timerCallback",
                                 [this]
                                 {
                                     bool any = false;
                                     for (int32_t& counter : mCounters)
                                     {
                                         if (counter > 0)
                                             --counter;
                                         any = any || counter > 0;
                                     }
                                     // The timer runs only while some marker is fading, and
                                     // ParamChanged starts it again. The repaint below still
                                     // follows the final tick, which wipes the last marker from
                                     // the screen.
                                     if (!any)
                                         stopTimer();
                                     repaint();
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
