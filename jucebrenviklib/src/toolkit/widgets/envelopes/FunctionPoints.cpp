/*
 * Inserting, moving, mirroring, doubling and shifting breakpoints all take the same path: change
 * the normalised or the pixel position, derive the other, place the dot, then place the tension
 * handles. Dots come before handles because a handle is laid out from the component bounds of the
 * dot that ends its segment. The vector order is the x order; the indexes and next links mirror it
 * and are rebuilt whenever records are inserted or reordered. A segment's tension lives in its
 * handle's curvature, with tensionNorm kept as a derived copy.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionPoints.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// 1 / (e^1.5 - 1): the S-curve exponent reaches 1 + maxTension at the limit.
constexpr float kSCurveScale = 0.28721693f;
constexpr float kSCurvePi = 3.1415927f;

// Also serves as half the height, since AddPoint gives a point equal sides. The division is an
// integer one: 40 px gives 20.
int32_t HalfWidth(const juce::Component& c)
{
    return c.getWidth() / 2;
}

} // namespace

void ScreenProperty::SetScreenSize(float newWidth, float newHeight, float newMargin)
{
    width = newWidth;
    height = newHeight;
    margin = newMargin;
}

// Records already present keep the pixels computed for the earlier size. A 264 x 124 surface with
// margin 12 leaves 240 x 100, so the thresholds become 3.75 and about 4.17 px.
void FunctionPoints::SetScreenSize(float newWidth, float newHeight, float newMargin)
{
    ScreenProperty::SetScreenSize(newWidth, newHeight, newMargin);
    // Reads the members that the base call has just stored, so it has to come second.
    snapThreshold = {(width - 2.0f * margin) / 64.0f, (height - 2.0f * margin) / 24.0f};
}

// Positive tension stays near y1 for longer, negative tension hurries towards y2. Zero is a
// straight line in the exponential mode and a plain half cosine in the S-curve mode.
float FunctionPoints::GetCurveValue(float x1, float y1, float x2, float y2, float x, float t) const
{
    // A vertical segment would divide by zero below in either mode.
    if (x1 == x2)
        return y1;
    if (sCurveTension)
    {
        // The fraction of the segment covered. Callers keep x between x1 and x2: a negative base
        // makes std::pow return NaN for a fractional exponent.
        const float u = (x - x1) / (x2 - x1);
        const float k = maxTension;
        if (t >= 0.0f)
        {
            // The exponent runs from 1 at t = 0 to 1 + k at t = k. With k = 1000 and t = 500 it is
            // about 322, which holds the curve at y1 until u is close to 1.
            const float p = 1.0f + k * kSCurveScale * (std::exp(1.5f * t / k) - 1.0f);
            return y1 + (y2 - y1) * (0.5f - 0.5f * std::cos(kSCurvePi * std::pow(u, p)));
        }
        // The positive case turned around: the same exponent for the same magnitude, applied to
        // the distance left to the end.
        const float p = 1.0f + k * kSCurveScale * (std::exp(-1.5f * t / k) - 1.0f);
        return y1 + (y2 - y1) * (0.5f + 0.5f * std::cos(kSCurvePi * std::pow(1.0f - u, p)));
    }
    // The formula below would be 0 / 0 at zero tension.
    if (t == 0.0f)
        return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    if (t >= kTensionLimit)
        return y1;
    if (t <= -kTensionLimit)
        return y2;
    float y = 0.0f;
    // Each sign is measured from the end that keeps the exponents negative, so large tensions
    // cannot overflow std::exp. For t = 1 halfway from 0 to 1 the ratio is expm1(-0.5) / expm1(-1)
    // = 0.622, giving y = 0.378.
    if (t > 0.0f)
        y = y2 + (y1 - y2) * std::expm1(-t * (x2 - x) / (x2 - x1)) / std::expm1(-t);
    else
        y = y1 + (y2 - y1) * std::expm1(t * (x - x1) / (x2 - x1)) / std::expm1(t);
    // Rounding must not push y past an end value. The bounds are ordered first because y1 may be
    // the larger one and std::clamp needs low before high.
    return std::clamp(y, std::min(y1, y2), std::max(y1, y2));
}

// With 264 x 124 and margin 12, the value (1, 0) lands on (252, 112), the bottom right corner of
// the drawable area. Input is not clamped here.
juce::Point<float> FunctionPoints::ToPixel(juce::Point<float> v) const
{
    return {margin + v.x * (width - 2.0f * margin), margin + (1.0f - v.y) * (height - 2.0f * margin)};
}

juce::Point<float> FunctionPoints::ToValue(juce::Point<float> p) const
{
    const float w = width - 2.0f * margin;
    const float h = height - 2.0f * margin;
    // No drawable area, for instance before a size is set: return the origin instead of dividing
    // by zero.
    if (w <= 0.0f || h <= 0.0f)
        return {};
    return {std::clamp((p.x - margin) / w, 0.0f, 1.0f), std::clamp(1.0f - (p.y - margin) / h, 0.0f, 1.0f)};
}

// Only the component gets the rounded centre; record.pixel keeps its fraction.
void FunctionPoints::PlacePoint(FunctionPoint& record) const
{
    DraggablePoint& point = *record.point;
    const float cx = std::round(record.pixel.x);
    const float cy = std::round(record.pixel.y);
    // The relative position is a fraction of the parent's size, so it is left alone while the
    // point has no parent or the parent has no size.
    if (const juce::Component* parent = point.getParentComponent();
        parent != nullptr && parent->getWidth() > 0 && parent->getHeight() > 0)
        point.SetRelativePosition(
            {cx / static_cast<float>(parent->getWidth()), cy / static_cast<float>(parent->getHeight())});
    // Uses the current width, so the point must have its final size before it is placed.
    const int32_t half = HalfWidth(point);
    point.setTopLeftPosition(static_cast<int32_t>(cx) - half, static_cast<int32_t>(cy) - half);
}

void FunctionPoints::SetTension(FunctionPoint& record, float tension) const
{
    record.handle->SetCurvature(std::clamp(tension, -maxTension, maxTension));
    // Read back from the handle so that the clamped tension counts: 500 in a range of 1000 gives
    // 0.75.
    record.tensionNorm = (record.tensionRange + record.handle->GetCurvature()) / (2.0f * record.tensionRange);
}

// Needs the pixel of this record and the placed dot of the next one. An index outside the vector
// is ignored.
void FunctionPoints::PlaceSegmentHandle(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= size())
        return;
    const auto i = static_cast<size_t>(index);
    FunctionPoint& record = (*this)[i];
    const float x1 = record.pixel.x;
    const float y1 = record.pixel.y;
    const DraggablePoint& next = *(*this)[(i + 1) % size()].point;
    // The last segment ends at the first point one period later, so its x2 may lie beyond the
    // drawable area.
    const float x2 = i + 1 == size() ? width - 2.0f * margin + (*this)[0].pixel.x
                                     : static_cast<float>(next.getX() + HalfWidth(next));
    const auto y2 = static_cast<float>(next.getY() + HalfWidth(next));
    // A vertical segment has no curve to evaluate, so its handle sits midway between the two ends.
    const float y = x1 == x2 ? (y1 + y2) / 2.0f
                             : GetCurveValue(x1, y1, x2, y2, (x1 + x2) / 2.0f,
                                             std::clamp(record.Tension(), -maxTension, maxTension));
    float hx = (x1 + x2) / 2.0f;
    // A middle outside the area is brought back by one period: 192 to 372 has its middle at 282,
    // which becomes 42 for a 240 px period. The first test pins a segment lying wholly on the left
    // edge to that edge.
    if (x1 <= margin + 1.0f && x2 <= margin + 1.0f)
        hx = margin;
    else if (hx < margin)
        hx += width - 2.0f * margin;
    else if (hx > std::ceil(width - margin))
        hx -= width - 2.0f * margin;
    const float half = static_cast<float>(handleSize) * 0.5f * uiScale;
    record.handle->setTopLeftPosition(static_cast<int32_t>(hx - half), static_cast<int32_t>(y - half));
    record.handle->repaint();
}

// Callers pass the lowest position whose index may have changed; records before it are not
// touched.
void FunctionPoints::Renumber(size_t first)
{
    for (size_t k = first; k < size(); ++k)
    {
        FunctionPoint& record = (*this)[k];
        record.index = static_cast<int32_t>(k);
        record.point->SetIndex(record.index);
        record.handle->SetIndex(record.index);
    }
}

void FunctionPoints::UpdateLastHandleVisibility()
{
    if (empty())
        return;
    // A point appended at the end turns the former last segment into the second to last, so that
    // handle is shown as well. A lone point has its handle hidden even when periodic.
    if (size() >= 2 && edgeContinuity)
    {
        back().handle->setVisible(true);
        (*this)[size() - 2].handle->setVisible(true);
    }
    else
    {
        back().handle->setVisible(false);
    }
}

// The returned pointers stay owned by the new record. They survive later insertions, because the
// vector moves the unique_ptrs and not the components.
std::pair<DraggablePoint*, BendableSegment*> FunctionPoints::AddPoint(DraggablePoint::Owner* pointOwner,
                                                                      BendableSegment::Owner* handleOwner,
                                                                      bool beforeEqual, float x, float y,
                                                                      float tension)
{
    // NaN goes to the left edge and the bottom rather than out of order.
    x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    y = std::isnan(y) ? 0.0f : std::clamp(y, 0.0f, 1.0f);
    // Both searches rely on the records being sorted by x; they differ only in which side of equal
    // x values they return.
    const auto at = beforeEqual
                        ? std::lower_bound(begin(), end(), x,
                                           [](const FunctionPoint& r, float v) { return r.value.x < v; })
                        : std::upper_bound(begin(), end(), x,
                                           [](float v, const FunctionPoint& r) { return v < r.value.x; });
    const size_t n = size();
    const auto pos = static_cast<size_t>(at - begin());
    const juce::Point<float> pixel = ToPixel({x, y});

    FunctionPoint record;
    record.point = std::make_unique<DraggablePoint>(
        "Point", pointOwner, static_cast<int32_t>(pos),
        juce::Point<int>(static_cast<int32_t>(pixel.x), static_cast<int32_t>(pixel.y)), kInitialPointSize);
    record.handle = std::make_unique<BendableSegment>("Segment", handleOwner, static_cast<int32_t>(pos));
    // The owner's limit takes precedence; maxTension is used only without an owner.
    const float limit = handleOwner != nullptr ? handleOwner->GetMaxCurvature() : maxTension;
    record.handle->SetCurvature(std::clamp(tension, -limit, limit));
    record.handle->repaint();
    record.index = static_cast<int32_t>(pos);
    record.next = record.point.get();
    record.owner = this;
    // Insertion may reallocate, so earlier references to records, including the old lastInserted,
    // are no longer valid.
    auto inserted = insert(begin() + static_cast<std::ptrdiff_t>(pos), std::move(record));
    lastInserted = &*inserted;
    FunctionPoint& added = *inserted;

    // Sized before PlacePoint, which centres the dot by its width.
    const auto side = static_cast<int32_t>(static_cast<float>(pointSize) * uiScale);
    added.point->setSize(side, side);
    added.value = {x, y};
    added.pixel = pixel;
    PlacePoint(added);
    added.tensionNorm = (added.tensionRange + tension) / (2.0f * added.tensionRange);
    added.handle->SetCurvature(std::clamp(tension, -limit, limit));

    // n is the count before insertion and so the last index now: a new first point is preceded
    // cyclically by the last one.
    const size_t previous = pos == 0 ? n : pos - 1;
    (*this)[previous].next = added.point.get();
    added.next = (*this)[(pos + 1) % (n + 1)].point.get();
    Renumber(pos == 0 ? 0 : pos - 1);
    // Inserting splits one segment in two, so both the one ending here and the one starting here
    // need their handles placed.
    PlaceSegmentHandle(static_cast<int32_t>(previous));
    PlaceSegmentHandle(static_cast<int32_t>(pos));
    const auto handle = static_cast<int32_t>(static_cast<float>(handleSize) * uiScale);
    added.handle->setSize(handle, handle);
    UpdateLastHandleVisibility();
    return {added.point.get(), added.handle.get()};
}

// The point cannot pass a neighbour, so the vector stays sorted and no index changes.
void FunctionPoints::MovePoint(int32_t index, float px, float py, bool noSnap)
{
    if (index < 0 || static_cast<size_t>(index) >= size())
        return;
    const auto i = static_cast<size_t>(index);
    // Snapping runs before the limits, so a grid line beyond a neighbour cannot pull the point
    // past it.
    if (snapActive && !noSnap)
    {
        const juce::Point<float> snapped = SnapToGrid({px, py});
        px = snapped.x;
        py = snapped.y;
    }
    // A lone point may use the whole width. When not periodic, the first and last points have
    // equal left and right limits, which pins them to the edges.
    const size_t last = size() - 1;
    float left = margin;
    float right = width - margin;
    if (i == 0 && i != last)
        right = edgeContinuity ? (*this)[1].pixel.x : margin;
    else if (i > 0 && i < last)
    {
        left = (*this)[i - 1].pixel.x;
        right = (*this)[i + 1].pixel.x;
    }
    else if (i == last && i > 0)
        left = edgeContinuity ? (*this)[i - 1].pixel.x : width - margin;
    px = std::max(std::min(px, right), left);
    py = std::max(std::min(py, height - margin), margin);

    FunctionPoint& record = (*this)[i];
    record.pixel = {px, py};
    record.value = ToValue(record.pixel);
    PlacePoint(record);
    // The segment before this point ends at its dot, so its handle moves too; before the first
    // point that is the last segment.
    PlaceSegmentHandle(i == 0 ? static_cast<int32_t>(last) : index - 1);
    PlaceSegmentHandle(index);
}

juce::Point<float> FunctionPoints::SnapToGrid(juce::Point<float> pixel) const
{
    const auto snap = [](float p, float m, float span, uint32_t count, float threshold)
    {
        if (span <= 0.0f || count == 0)
            return p;
        const auto n = static_cast<float>(count);
        // Nearest of count + 1 lines. With margin 12, span 240 and 16 columns, 30 gives round(1.2)
        // = 1 and the line at 27; it is 3 px away, within 3.75, so it snaps.
        const float s = std::round((p - m) * n / span) * span / n + m;
        return std::abs(s - p) <= threshold ? s : p;
    };
    return {snap(pixel.x, margin, width - 2.0f * margin, gridCountX, snapThreshold.x),
            snap(pixel.y, margin, height - 2.0f * margin, gridCountY, snapThreshold.y)};
}

void FunctionPoints::MirrorHorizontal()
{
    const size_t n = size();
    if (n == 0)
        return;
    for (FunctionPoint& record : *this)
    {
        record.value.x = 1.0f - record.value.x;
        record.pixel = ToPixel(record.value);
        PlacePoint(record);
        record.index = static_cast<int32_t>(n) - 1 - record.index;
    }
    std::reverse(begin(), end());
    Renumber(0);
    // Saved because the loop overwrites the first record's tension before the last record needs
    // it.
    const float firstTension = front().Tension();
    for (size_t k = 0; k < n; ++k)
    {
        // After the reversal, the segment starting at k is the one that used to start at the
        // record now following it, run backwards, hence the negated tension. Tensions 100, -250,
        // 600 become 250, -100, -600.
        FunctionPoint& record = (*this)[k];
        const size_t following = (k + 1) % n;
        record.next = (*this)[following].point.get();
        record.handle->SetCurvature(std::clamp(-(*this)[following].Tension(), -maxTension, maxTension));
    }
    back().handle->SetCurvature(std::clamp(-firstTension, -maxTension, maxTension));
    for (FunctionPoint& record : *this)
        record.tensionNorm = (record.tensionRange + record.Tension()) / (2.0f * record.tensionRange);
    // Runs after every dot and tension is final, as each handle depends on both.
    for (size_t k = 0; k < n; ++k)
        PlaceSegmentHandle(static_cast<int32_t>(k));
    // The record now in front was last and may have been hidden. With a single point the next call
    // hides it again.
    front().handle->setVisible(true);
    UpdateLastHandleVisibility();
}

std::vector<std::pair<DraggablePoint*, BendableSegment*>>
FunctionPoints::DoubleCurve(DraggablePoint::Owner* pointOwner, BendableSegment::Owner* handleOwner,
                            uint32_t limit)
{
    std::vector<std::pair<DraggablePoint*, BendableSegment*>> added;
    const size_t n = size();
    // Integer halving: a limit of 8 or 9 allows four points. Nothing has been changed yet when
    // this returns.
    if (n == 0 || n > limit / 2)
        return added;
    for (FunctionPoint& record : *this)
    {
        record.value.x /= 2.0f;
        record.pixel = ToPixel(record.value);
        PlacePoint(record);
    }
    const float last = back().value.x;
    // n is the count before doubling, so copies are not copied again. The record is fetched anew
    // on each pass because AddPoint may reallocate the vector.
    for (size_t i = 0; i < n; ++i)
    {
        PlaceSegmentHandle(static_cast<int32_t>(i));
        // The copies land after every original point.
        const FunctionPoint& original = (*this)[i];
        added.push_back(AddPoint(pointOwner, handleOwner, false, std::max(original.value.x + 0.5f, last),
                                 original.value.y, original.Tension()));
    }
    PlaceSegmentHandle(static_cast<int32_t>(size()) - 1);
    UpdateLastHandleVisibility();
    return added;
}

int32_t FunctionPoints::Shift(int32_t direction)
{
    if (empty())
        return 0;
    // Coarse grids use finer steps: fewer than three columns move by a quarter of the period,
    // three by a sixth.
    const uint32_t steps = gridCountX > 3 ? gridCountX : gridCountX == 3 ? 6u : 4u;
    const float step = (direction == -1 ? -1.0f : 1.0f) / static_cast<float>(steps);
    int32_t wraps = 0;
    std::vector<std::pair<bool, FunctionPoint>> moved;
    moved.reserve(size());
    for (FunctionPoint& record : *this)
    {
        // Noted before the move, since a point at 1 and one at 0 both land on 0.0625 after a step
        // of 1/16 and could not be told apart afterwards.
        const bool atEnd = record.value.x >= 1.0f;
        float x = record.value.x + step;
        // Landing exactly on 1 or 0 is not a wrap; only passing the edge is.
        if (x > 1.0f)
        {
            x -= 1.0f;
            ++wraps;
        }
        else if (x < 0.0f)
        {
            x += 1.0f;
            --wraps;
        }
        record.value.x = x;
        record.pixel = ToPixel(record.value);
        PlacePoint(record);
        moved.emplace_back(atEnd, std::move(record));
    }
    // A point that sat on the end of the period comes before one it now meets.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const auto& a, const auto& b)
                     {
                         return a.second.value.x < b.second.value.x ||
                                (a.second.value.x == b.second.value.x && a.first && !b.first);
                     });
    clear();
    // The records were moved out, so the old address no longer names one.
    lastInserted = nullptr;
    for (auto& entry : moved)
        push_back(std::move(entry.second));
    Renumber(0);
    for (size_t k = 0; k < size(); ++k)
    {
        (*this)[k].next = (*this)[(k + 1) % size()].point.get();
        PlaceSegmentHandle(static_cast<int32_t>(k));
    }
    return wraps;
}

} // namespace Brenvik::JuceBrenvikLib
