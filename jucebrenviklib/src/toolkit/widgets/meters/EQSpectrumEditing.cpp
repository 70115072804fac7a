/*
 * Turns mouse gestures on the band points into parameter changes, and draws filter curves, fills,
 * points and the dB legend over the spectrum. Moves, presses and drags store the mouse position
 * and rebuild a snapshot of marks and outline; the juce::Graphics path and the OpenGL path read
 * that snapshot under the render lock. Points and curves keep y measured up from the bottom edge,
 * while mouse positions and juce::Graphics count down from the top, hence the h - y conversions.
 * The same band index selects parameters, point, drag and selection, so the band order must agree
 * across these methods.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/EQSpectrum.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// In unscaled pixels. HitBand and RefreshBandMarks share it, so a point lights up at the same
// distance at which a press can grab it.
constexpr float kHitRadius = 20.0f;

} // namespace

// A count of 0 for Feedback keeps the band loops from running, so no point is drawn or hit in that
// mode.
int32_t EQSpectrum::BandCount() const
{
    switch (mCurveType)
    {
    case ForceEq:
        return 3;
    case ForceFilter:
    case SimpleHpLp:
        return 2;
    case Feedback:
        break;
    }
    return 0;
}

// Slot 0 is the frequency, slot 1 the parameter behind the point's height, slot 2 the extra one
// edited with a right or Ctrl click; unused slots hold kNoParamId. For the equaliser band 1 maps
// to entries 3, 4 and 5. The band must lie in 0 to BandCount() - 1, since a negative one would
// wrap to a huge index.
std::array<uint32_t, 3> EQSpectrum::BandParams(int32_t band) const
{
    const auto b = static_cast<size_t>(band);
    if (mCurveType == ForceEq)
        return {mForceEqParamIds[3 * b], mForceEqParamIds[3 * b + 1], mForceEqParamIds[3 * b + 2]};
    if (mCurveType == ForceFilter)
        return {mFilterParamIds[2 * b], mFilterParamIds[2 * b + 1], kNoParamId};
    return {mFilterParamIds[kSimpleHighPassFrequency + b], kNoParamId, kNoParamId};
}

float EQSpectrum::FrequencyPosition(float f) const
{
    const float lo = mAnalysis.LowFrequency();
    const float hi = mAnalysis.HighFrequency();
    // Written as negated comparisons so that NaN is caught too. An unbound frequency reads as 0
    // and lands at the left end.
    if (!(hi > lo) || !(f > 0.0f))
        return 0.0f;
    // With 20 Hz to 20 kHz, 200 Hz sits at log10(10) / log10(1000), a third of the way.
    // Frequencies outside the range give values below 0 or above 1.
    if (mAnalysis.logFrequencyAxis)
        return FastLog10(f / lo) / FastLog10(hi / lo);
    return (f - lo) / (hi - lo);
}

juce::Point<float> EQSpectrum::GetControlPointPosition(int32_t band) const
{
    const auto h = static_cast<float>(getHeight());
    const auto w = static_cast<float>(getWidth());
    const std::array<uint32_t, 3> ids = BandParams(band);
    const float t = FrequencyPosition(DisplayValue(ids[0]));
    // The floor of 1 stops the unsigned subtraction from wrapping when the analysis has no points
    // yet.
    float x = static_cast<float>(std::max<size_t>(mAnalysis.pointCount, 1) - 1) * t;
    // Simple mode has no height parameter, so its points stay at 80 % of the height.
    float y = 0.8f * h;
    if (mCurveType == ForceEq)
        y = h * Normalised(ids[1]);
    else if (mCurveType == ForceFilter)
        y = h * (0.5f * Normalised(ids[1]) + 0.5f);
    else
        x += w * mPaddingRatio;
    return {x, y};
}

// Tests the stored mMousePosition, so a handler must have set it first. The first band within
// reach wins, not the nearest one; -1 means none.
int32_t EQSpectrum::HitBand() const
{
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    const auto h = static_cast<float>(getHeight());
    const int32_t count = BandCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // The low-pass point lies over the high-pass one when they meet.
        const int32_t band = mCurveType == SimpleHpLp ? count - 1 - i : i;
        const juce::Point<float> p = GetControlPointPosition(band);
        if (mMousePosition.toFloat().getDistanceFrom({p.x, h - p.y}) < kHitRadius * s)
            return band;
    }
    return -1;
}

void EQSpectrum::SetNormalised(uint32_t paramId, bool notify, float value)
{
    // Drops NaN and infinities before they reach the host. Finite values are handed on without a
    // clamp.
    if (!std::isfinite(value))
        return;
    if (IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId)))
        controller->SetValue(notify, value);
}

void EQSpectrum::mouseMove(const juce::MouseEvent& e)
{
    mMousePosition = e.getPosition();
    // Hover is stored in the marks, so they must be rebuilt before the redraw for a point to light
    // up.
    RefreshBandMarks();
    Redraw();
}

void EQSpectrum::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "EQSpectrum::mouseDown",
        [&]
        {
            mMousePosition = e.getPosition();
            const int32_t band = HitBand();
            if (band >= 0)
            {
                const juce::Point<float> p = GetControlPointPosition(band);
                // A press that misses clears only the dragged band; the selection stays as it was.
                mDraggedBand = mSelectedBand = band;
                // Distance from the mouse to the point, in screen pixels on both axes, so that the
                // point does not jump to the cursor when the drag starts. A press 5 right of and 3
                // below the point gives about (-5, -3).
                mGrabOffset = {static_cast<int>(p.x) - mMousePosition.x,
                               (getHeight() - mMousePosition.y) - static_cast<int>(p.y)};
            }
            else
            {
                mDraggedBand = -1;
                mGrabOffset = {};
            }
            // Runs after a miss as well, so the current selection is sent again. Three equaliser
            // bands become 0, 0.5 and 1, two bands 0 and 1.
            if (mSelectedBand >= 0 && mEditedBandParamId != kNoParamId)
                SetNormalised(mEditedBandParamId, /*notify=*/false,
                              static_cast<float>(mSelectedBand) / (mCurveType == ForceEq ? 2.0f : 1.0f));
            RefreshBandMarks();
            Redraw();
        });
}

void EQSpectrum::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "EQSpectrum::mouseDrag",
        [&]
        {
            // The press itself does not look at the enabled state; the drag is held back here.
            if ((!isEnabled() && !GetReactToMouseWhenDisabled()) || mDraggedBand < 0)
                return;
            mMousePosition = e.getPosition();
            const int w = getWidth();
            const int h = getHeight();
            const int x = mMousePosition.x + mGrabOffset.x;
            float column = 0.0f;
            if (mCurveType == SimpleHpLp)
            {
                // The column counts from the left padding, matching the shift in
                // GetControlPointPosition. With a width of 800 and a ratio of 0.05, x is held in
                // 40 to 759 and the column in 0 to 719.
                const float pad = static_cast<float>(w) * mPaddingRatio;
                // The inner max keeps the upper bound from falling below the lower one on a narrow
                // component, which std::clamp does not allow.
                column = std::clamp(static_cast<float>(x), pad,
                                    std::max(pad, (1.0f - mPaddingRatio) * static_cast<float>(w) - 1.0f)) -
                         pad;
            }
            else
                column = static_cast<float>(std::clamp(x, 0, std::max(w - 1, 0)));
            const auto index = static_cast<size_t>(column);
            const std::vector<float>& frequencies = mAnalysis.pointFrequencies;
            const float f = index < frequencies.size() ? frequencies[index] : 0.0f;
            const int yS = mMousePosition.y + mGrabOffset.y;
            const std::array<uint32_t, 3> ids = BandParams(mDraggedBand);
            if (mCurveType == ForceEq)
            {
                if (mRightClickControl && (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
                    SetNormalised(ids[2], /*notify=*/true, Normalised(ids[2]));
                else if (h > 0)
                {
                    // Inverse of GetControlPointPosition: yS counts from the top, so 50 of 200
                    // gives a gain setting of 0.75.
                    SetNormalised(ids[0], /*notify=*/true, NormalisedOf(ids[0], f));
                    SetNormalised(ids[1], /*notify=*/true,
                                  1.0f - static_cast<float>(yS) / static_cast<float>(h));
                }
            }
            else if (mCurveType == ForceFilter)
            {
                SetNormalised(ids[0], /*notify=*/true, NormalisedOf(ids[0], f));
                // Integer halving makes this 0 for a height of 1, so the test guards the division
                // below.
                if (h / 2 > 0)
                    SetNormalised(ids[1], /*notify=*/true,
                                  1.0f - static_cast<float>(yS) / static_cast<float>(h / 2));
            }
            else if (mCurveType == SimpleHpLp)
            {
                const uint32_t highPass = mFilterParamIds[kSimpleHighPassFrequency];
                const uint32_t lowPass = mFilterParamIds[kSimpleLowPassFrequency];
                // Each filter stops at the other's current frequency: with the low-pass at 2000
                // Hz, dragging the high-pass to 5000 Hz leaves it at 2000 Hz. Only drags are held
                // this way; RefreshBandMarks still handles crossed values.
                if (mDraggedBand == 0)
                    SetNormalised(highPass, /*notify=*/true,
                                  NormalisedOf(highPass, std::min(f, DisplayValue(lowPass))));
                else
                    SetNormalised(lowPass, /*notify=*/true,
                                  NormalisedOf(lowPass, std::max(f, DisplayValue(highPass))));
            }
            // Must follow the parameter writes, because the marks are computed from the
            // controllers' new values.
            RefreshBandMarks();
            Redraw();
        });
}

void EQSpectrum::mouseUp(const juce::MouseEvent& e)
{
    mMousePosition = e.getPosition();
    mDraggedBand = -1;
}

void EQSpectrum::mouseDoubleClick(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "EQSpectrum::mouseDoubleClick",
        [&]
        {
            // Uses the position stored by an earlier move or press, not the one in e.
            const int32_t band = HitBand();
            if (band < 0)
                return;
            const auto reset = [this](uint32_t id)
            {
                IParameterController* controller = FindBoundController(static_cast<int32_t>(id));
                if (controller != nullptr && controller->IsResetable())
                    controller->SetValue(/*notify=*/true, controller->GetDefaultValue());
            };
            const std::array<uint32_t, 3> ids = BandParams(band);
            // This mode has one parameter for each band, so its frequency is reset whatever
            // mResetFrequency says.
            if (mCurveType == SimpleHpLp)
                reset(ids[0]);
            else if (mCurveType == ForceEq && mRightClickControl &&
                     (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
                reset(ids[2]);
            else
            {
                if (mResetFrequency)
                    reset(ids[0]);
                reset(ids[1]);
            }
        });
}

// Rebuilds what the drawing code needs from the controllers and the mouse. The work is done on
// local vectors, so the render lock is held only for the two moves at the end and a frame sees
// marks and outline that belong together.
void EQSpectrum::RefreshBandMarks()
{
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    std::vector<BandMark> marks;
    const int32_t count = BandCount();
    for (int32_t band = 0; band < count; ++band)
    {
        const juce::Point<float> p = GetControlPointPosition(band);
        // The centre is stored with y up, but the distance is measured in screen coordinates,
        // where the mouse lives.
        marks.push_back({p, mMousePosition.toFloat().getDistanceFrom({p.x, h - p.y}) < kHitRadius * s,
                         band == mSelectedBand});
    }
    OpenGLGraphicalUtility::Polyline shape;
    if (mCurveType == SimpleHpLp && count == 2)
    {
        const juce::Point<float> p0 = marks[0].centre;
        const juce::Point<float> p1 = marks[1].centre;
        const float m = static_cast<float>(getWidth()) * mPaddingRatio;
        const float highPass = DisplayValue(mFilterParamIds[kSimpleHighPassFrequency]);
        const float lowPass = DisplayValue(mFilterParamIds[kSimpleLowPassFrequency]);
        // The outline climbs from the bottom edge over the padding width to the high-pass point,
        // runs across to the low-pass point and falls to the bottom edge over the same width.
        shape.emplace_back(p0.x - m, 0.0f);
        if (highPass < lowPass)
        {
            shape.push_back(p0);
            shape.push_back(p1);
        }
        else if (highPass == lowPass)
            shape.push_back(p0);
        else if (m > 0.0f && p0.y + p1.y > 0.0f)
            // The rising and the falling side cross below the two points.
            shape.emplace_back((p0.y * (p0.x - m) + p1.y * (p1.x + m)) / (p0.y + p1.y),
                               p0.y * p1.y * (p1.x - p0.x + 2.0f * m) / (m * (p0.y + p1.y)));
        shape.emplace_back(p1.x + m, 0.0f);
    }
    // Pairs with the lock taken in DrawBackground and RenderOpenGLWithinParentContext, which read
    // these two members.
    const std::unique_lock<std::mutex> lock = LockForRender();
    mBandMarks = std::move(marks);
    mSimpleShape = std::move(shape);
}

// Translates the marks into circles in drawing order, shared by both drawing paths so that they
// look alike. The caller must already hold the render lock; taking it here would lock a
// non-recursive mutex twice.
std::vector<EQSpectrum::PointCircle> EQSpectrum::PointCircles() const
{
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    std::vector<PointCircle> circles;
    const auto add = [&](juce::Point<float> centre, float radius, uint32_t colour, bool ring) {
        // Radii are given unscaled below and scaled once here.
        circles.push_back({centre, radius * s, colour, ring});
    };
    for (const BandMark& mark : mBandMarks)
    {
        if (!mSimpleCirclePoints)
        {
            if (mark.hovered || mark.selected)
            {
                add(mark.centre, 20.0f, mControlPointsColour, true);
                add(mark.centre, 8.0f, mControlPointsColour, false);
            }
            else
            {
                add(mark.centre, 14.0f, mControlPointsColour, true);
                add(mark.centre, 8.0f, mControlPointsColour, true);
            }
        }
        else if (!mark.selected)
            add(mark.centre, mark.hovered ? 16.0f : 9.0f, mControlPointsColour, false);
        else
        {
            const juce::Colour fill(mSelectedPointFillColour);
            add(mark.centre, 16.0f, (mark.hovered ? fill : fill.withMultipliedBrightness(0.5f)).getARGB(),
                false);
            add(mark.centre, 16.0f, mSelectedPointBorderColour, true);
        }
    }
    return circles;
}

// One point for each curve value, so index and x stay equal to the column and two curves can be
// paired by index in the fills. With -30 to +20 dB on a height of 200, 0 dB lies at 120 and +100
// dB is held at 400 instead of 520.
OpenGLGraphicalUtility::Polyline EQSpectrum::FilterPoints(size_t f) const
{
    const auto h = static_cast<float>(getHeight());
    // May be 0; the points are then unusable, and IsFilterDrawn and IsFillDrawn both refuse to
    // draw them.
    const float range = mFilterMaxDb - mFilterMinDb;
    OpenGLGraphicalUtility::Polyline points;
    const std::vector<float>& curve = mFilterCurves[f];
    points.reserve(curve.size());
    for (size_t k = 0; k < curve.size(); ++k)
    {
        // Columns past the frequency table can give infinities: they stay
        // out of the drawing; far values are held near the component.
        const float y = h * (curve[k] - mFilterMinDb) / range;
        points.emplace_back(static_cast<float>(k), std::isfinite(y) ? std::clamp(y, -h, 2.0f * h) : y);
    }
    return points;
}

// The curve must have one value for each column, which keeps out a curve still sized for another
// width. A hidden curve is still drawn while its fade runs, that is while the counter is 0 or
// more.
bool EQSpectrum::IsFilterDrawn(size_t f) const
{
    return mCurveType != SimpleHpLp && mFilterMaxDb != mFilterMinDb &&
           mFilterCurves[f].size() == static_cast<size_t>(std::max(getWidth(), 0)) && mFilterValid[f] &&
           (mFilterShown[f] || mFilterFades[f].counter >= 0);
}

bool EQSpectrum::IsFillDrawn(size_t a, size_t b) const
{
    // The index checks come before the lookups because a pair may name a curve that does not
    // exist.
    return mCurveType != SimpleHpLp && mFilterMaxDb != mFilterMinDb && a < mFilterCurves.size() &&
           b < mFilterCurves.size() && mFilterValid[a] && mFilterValid[b] &&
           ((mFilterShown[a] && mFilterShown[b]) || mFillFade.counter >= 0);
}

void EQSpectrum::DrawBackground(juce::Graphics& g)
{
    Spectrum::DrawBackground(g);
    // With OpenGL the curves and points are drawn in RenderOpenGLWithinParentContext instead; the
    // legend is drawn here in both cases.
    if (!IsDrawnWithOpenGL())
    {
        const std::unique_lock<std::mutex> lock = LockForRender();
        DrawFilterCurves(g);
        DrawControlPoints(g);
    }
    DrawLegend(g);
}

// Needs the render lock held by the caller. Fades move on one step for each drawing, so their
// speed follows the redraw rate.
void EQSpectrum::DrawFilterCurves(juce::Graphics& g)
{
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    for (size_t f = 0; f < mFilterCurves.size(); ++f)
    {
        if (!IsFilterDrawn(f))
            continue;
        mFilterFades[f].Advance();
        juce::Path path;
        bool open = false;
        for (const juce::Point<float>& point : FilterPoints(f))
        {
            if (!std::isfinite(point.y))
            {
                // Ends the current stretch, so the next finite point starts a new sub-path and no
                // line crosses the gap.
                open = false;
                continue;
            }
            const juce::Point<float> at(point.x, h - point.y);
            if (open)
                path.lineTo(at);
            else
                path.startNewSubPath(at);
            open = true;
        }
        g.setColour(juce::Colour(mFilterFades[f].current));
        g.strokePath(path, juce::PathStrokeType(mFilterThicknesses[f] * s));
    }
    for (const auto& [a, b] : mFillPairs)
    {
        if (!IsFillDrawn(a, b))
            continue;
        mFillFade.Advance();
        const OpenGLGraphicalUtility::Polyline upper = FilterPoints(a);
        const OpenGLGraphicalUtility::Polyline lower = FilterPoints(b);
        juce::Path fill;
        for (size_t k = 0; k + 1 < std::min(upper.size(), lower.size()); ++k)
        {
            // One infinite or NaN corner makes the whole sum non-finite, so a single test covers
            // the four corners.
            if (!std::isfinite(upper[k].y + upper[k + 1].y + lower[k].y + lower[k + 1].y))
                continue;
            // The corners go round the outline, along the first curve and back along the second;
            // another order would make a bow tie.
            fill.addQuadrilateral(upper[k].x, h - upper[k].y, upper[k + 1].x, h - upper[k + 1].y,
                                  lower[k + 1].x, h - lower[k + 1].y, lower[k].x, h - lower[k].y);
        }
        g.setColour(juce::Colour(mFillFade.current));
        g.fillPath(fill);
    }
    // The outline is empty outside simple mode. This return skips the rest of the method, so
    // anything added later must go before it.
    if (mSimpleShape.size() < 2)
        return;
    juce::Path shape;
    shape.startNewSubPath(mSimpleShape.front().x, h - mSimpleShape.front().y);
    for (size_t k = 1; k < mSimpleShape.size(); ++k)
        shape.lineTo(mSimpleShape[k].x, h - mSimpleShape[k].y);
    g.setColour(juce::Colour(mFilterColours[0]));
    g.strokePath(shape, juce::PathStrokeType(mFilterThicknesses[0] * s));
}

void EQSpectrum::DrawControlPoints(juce::Graphics& g) const
{
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    const auto h = static_cast<float>(getHeight());
    for (const PointCircle& circle : PointCircles())
    {
        const juce::Rectangle<float> box(circle.centre.x - circle.radius, h - circle.centre.y - circle.radius,
                                         2.0f * circle.radius, 2.0f * circle.radius);
        g.setColour(juce::Colour(circle.colour));
        if (circle.ring)
            g.drawEllipse(box, 2.0f * s);
        else
            g.fillEllipse(box);
    }
}

void EQSpectrum::RenderOpenGLWithinParentContext()
{
    Spectrum::RenderOpenGLWithinParentContext();
    // Leaves before the projection is pushed, so push and pop stay balanced.
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    using namespace juce::gl;
    const std::unique_lock<std::mutex> lock = LockForRender();
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    // The origin is at the bottom here, so the stored points are used without the h - y flip.
    PushProjection(static_cast<float>(getWidth()), static_cast<float>(getHeight()), /*fromTop=*/false);
    mFilterVertices.resize(mFilterCurves.size());
    std::vector<OpenGLGraphicalUtility::Polyline> points(mFilterCurves.size());
    for (size_t f = 0; f < mFilterCurves.size(); ++f)
    {
        // Computed before the visibility test because a fill may use the points of a curve whose
        // own line is skipped.
        points[f] = FilterPoints(f);
        if (!IsFilterDrawn(f))
            continue;
        mFilterFades[f].Advance();
        OpenGLGraphicalUtility::Polyline finite;
        // Non-finite points are taken out before the line strip is built from the rest.
        std::copy_if(points[f].begin(), points[f].end(), std::back_inserter(finite),
                     [](const juce::Point<float>& point) { return std::isfinite(point.y); });
        OpenGLGraphicalUtility::MakeLineStripVertices(finite, mFilterVertices[f], mFilterThicknesses[f] * s);
        OpenGLGraphicalUtility::DrawTriangleStrip(mFilterVertices[f], mFilterFades[f].current);
    }
    for (const auto& [a, b] : mFillPairs)
    {
        if (!IsFillDrawn(a, b))
            continue;
        mFillFade.Advance();
        std::vector<float> quads;
        const OpenGLGraphicalUtility::Polyline& upper = points[a];
        const OpenGLGraphicalUtility::Polyline& lower = points[b];
        // Eight floats make four vertices for each pair of neighbouring columns.
        for (size_t k = 0; k + 1 < std::min(upper.size(), lower.size()); ++k)
            if (std::isfinite(upper[k].y + upper[k + 1].y + lower[k].y + lower[k + 1].y))
                quads.insert(quads.end(), {upper[k].x, upper[k].y, upper[k + 1].x, upper[k + 1].y,
                                           lower[k + 1].x, lower[k + 1].y, lower[k].x, lower[k].y});
        if (quads.empty())
            continue;
        OpenGLGraphicalUtility::SetColour(mFillFade.current);
        // With a buffer bound, glVertexPointer would read its pointer as an offset into that
        // buffer. The vertices come from quads, which must stay alive until glDrawArrays has run.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quads.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (mSimpleShape.size() >= 2)
    {
        std::vector<float> shape;
        OpenGLGraphicalUtility::MakeLineStripVertices(mSimpleShape, shape, mFilterThicknesses[0] * s);
        OpenGLGraphicalUtility::DrawTriangleStrip(shape, mFilterColours[0]);
    }
    for (const PointCircle& circle : PointCircles())
    {
        if (circle.ring)
            OpenGLGraphicalUtility::DrawEllipseOutline(circle.colour, circle.centre, circle.radius,
                                                       circle.radius, 2.0f * s);
        else
            OpenGLGraphicalUtility::FillEllipse(circle.colour, circle.centre, circle.radius, circle.radius);
    }
    PopProjection();
}

// Pairs of a dB value and the top of its text, from the highest value down. Empty when the range
// is 0, which would otherwise divide by zero.
std::vector<std::pair<int, int>> EQSpectrum::GetLegendRows() const
{
    std::vector<std::pair<int, int>> rows;
    const float range = mFilterMaxDb - mFilterMinDb;
    if (range == 0.0f)
        return rows;
    const auto h = static_cast<float>(getHeight());
    const float label = LabelHeight();
    // At least 1, since a zero interval would break the remainder and keep the loop from ending.
    const int step = std::max(mDbLinesInterval, 1);
    const int top = static_cast<int>(mFilterMaxDb);
    const int bottom = static_cast<int>(mFilterMinDb);
    // Starts at the multiple of the step next to the maximum towards zero: for 20 and a step of 12
    // that is 12, then 0, -12 and -24 down to a bottom of -30.
    for (int v = top - top % step; v > bottom; v -= step)
    {
        if (v == top)
            continue;
        const float y = (mFilterMaxDb - static_cast<float>(v)) * h / range;
        // Leaves out labels that would touch the upper edge, and values above a negative maximum,
        // whose y is negative.
        if (y > 1.1f * label)
            rows.emplace_back(v, static_cast<int>(y - 0.5f * label));
    }
    return rows;
}

void EQSpectrum::DrawLegend(juce::Graphics& g) const
{
    const float label = LabelHeight();
    const int w = getWidth();
    g.setColour(juce::Colour(mLegendColour));
    g.setFont(GetTextFont().withHeight(label));
    for (const auto& [v, top] : GetLegendRows())
        g.drawText(std::to_string(v) + "dB", w - static_cast<int>(3.0f * label), top,
                   static_cast<int>(3.0f * label), static_cast<int>(label), juce::Justification::centredRight,
                   false);
}

} // namespace Brenvik::JuceBrenvikLib
