/*
 * Turns mouse input on the spectrum into parameter changes for filter bands, and draws the
 * editable layer: curves, control points and dB legend. A press finds the band under the pointer
 * and remembers where it was grabbed, drags convert the pointer's column and row back into
 * parameter values, and a release ends the drag but keeps the selection. Hit testing, dragging and
 * drawing share GetControlPointPosition, whose y counts upward from the bottom edge, so users of
 * it flip it with the height. The curve type decides how many bands exist and which parameters
 * each one moves.
 */
#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/widgets/EQSpectrum.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Distance at scale 1, in pixels; users multiply it by the widget's scale, so at scale 1.5 a point
// reacts within 30 pixels.
constexpr float kHitRadius = 20.0f;

} // namespace

// Zero bands for Feedback switches editing off: the loops over bands do nothing and HitBand finds
// no point.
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

// Slot 0 moves the point horizontally and slot 1 vertically; slots a curve type doesn't use hold
// kNoParamId. The band must lie in 0 to BandCount() - 1, as nothing here checks it. ForceEq packs
// three ids per band, so band 1 reads entries 3, 4 and 5.
std::array<uint32_t, 3> EQSpectrum::BandParams(int32_t band) const
{
    const auto b = static_cast<size_t>(band);
    if (mCurveType == ForceEq)
        return {mForceEqParamIds[3 * b], mForceEqParamIds[3 * b + 1], mForceEqParamIds[3 * b + 2]};
    if (mCurveType == ForceFilter)
        return {mFilterParamIds[2 * b], mFilterParamIds[2 * b + 1], kNoParamId};
    // Band 0 is the high-pass and band 1 the low-pass, which relies on the low-pass id following
    // the high-pass id directly in the array.
    return {mFilterParamIds[kSimpleHighPassFrequency + b], kNoParamId, kNoParamId};
}

// Gives the share of the axis at which a frequency lies. With a range of 20 to 20000, 200 lies at
// about 1/3 on the logarithmic axis and at about 0.009 on the linear one. Frequencies outside the
// range give results below 0 or above 1.
float EQSpectrum::FrequencyPosition(float f) const
{
    const float lo = mAnalysis.LowFrequency();
    const float hi = mAnalysis.HighFrequency();
    // Written as negated comparisons so that NaN also ends here, before it reaches a division or a
    // logarithm.
    if (!(hi > lo) || !(f > 0.0f))
        return 0.0f;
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
    // The maximum with 1 comes before the subtraction because the count is unsigned: with no
    // points, 0 - 1 would wrap to a huge number. With 501 points and t = 0.5, x is 250.
    float x = static_cast<float>(std::max<size_t>(mAnalysis.pointCount, 1) - 1) * t;
    float y = 0.8f * h;
    // ForceEq spreads the value over the full height, ForceFilter over the upper half only: at
    // height 200, a value of 0.5 gives y = 150. The simple filter has no vertical parameter, so
    // its points stay at 80% of the height and shift right by the side padding.
    if (mCurveType == ForceEq)
        y = h * Normalised(ids[1]);
    else if (mCurveType == ForceFilter)
        y = h * (0.5f * Normalised(ids[1]) + 0.5f);
    else
        x += w * mPaddingRatio;
    return {x, y};
}

// Tests the stored mouse position, so handlers must update it first. The first band in test order
// within reach wins, even if another is nearer; -1 means none.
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

// Drops infinities and NaN, which the conversions in the drag code could yield, before they reach
// a controller. An id with no bound controller is ignored.
void EQSpectrum::SetNormalised(uint32_t paramId, bool notify, float value)
{
    if (!std::isfinite(value))
        return;
    if (IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId)))
        controller->SetValue(notify, value);
}

void EQSpectrum::mouseMove(const juce::MouseEvent& e)
{
    mMousePosition = e.getPosition();
    repaint();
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
                // The offset keeps the point from jumping to the pointer. Its y is set so that
                // mouse y plus offset gives the point's distance from the top: at height 200 with
                // the point at y = 150 and the mouse at 53, the offset is 147 - 150 = -3, and the
                // drag starts from row 50, which is 1 - 50/200 = 0.75 again.
                const juce::Point<float> p = GetControlPointPosition(band);
                mDraggedBand = mSelectedBand = band;
                mGrabOffset = {static_cast<int>(p.x) - mMousePosition.x,
                               (getHeight() - mMousePosition.y) - static_cast<int>(p.y)};
            }
            else
            {
                mDraggedBand = -1;
                mGrabOffset = {};
            }
            // Publishes the selection as a normalised value: 0, 0.5 and 1 for three bands, 0 and 1
            // for two. A press on empty space keeps the earlier selection and sends that again.
            if (mSelectedBand >= 0 && mEditedBandParamId != kNoParamId)
                SetNormalised(mEditedBandParamId, false,
                              static_cast<float>(mSelectedBand) / (mCurveType == ForceEq ? 2.0f : 1.0f));
            repaint();
        });
}

void EQSpectrum::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "EQSpectrum::mouseDrag",
        [&]
        {
            if (!isEnabled() || mDraggedBand < 0)
                return;
            mMousePosition = e.getPosition();
            const int w = getWidth();
            const int h = getHeight();
            const int x = mMousePosition.x + mGrabOffset.x;
            float column = 0.0f;
            if (mCurveType == SimpleHpLp)
            {
                // Turns the pointer into a column of the unpadded plot. At width 500 and ratio
                // 0.1, x is held to 50..449 and the column becomes 0..399. The inner maximum keeps
                // the upper bound from falling below the lower one in a narrow widget, which
                // std::clamp does not allow.
                const float pad = static_cast<float>(w) * mPaddingRatio;
                column = std::clamp(static_cast<float>(x), pad,
                                    std::max(pad, (1.0f - mPaddingRatio) * static_cast<float>(w) - 1.0f)) -
                         pad;
            }
            else
                column = static_cast<float>(std::clamp(x, 0, std::max(w - 1, 0)));
            // A column past the end of the frequency table reads as frequency 0 instead of
            // indexing out of bounds.
            const auto index = static_cast<size_t>(column);
            const std::vector<float>& frequencies = mAnalysis.pointFrequencies;
            const float f = index < frequencies.size() ? frequencies[index] : 0.0f;
            const int yS = mMousePosition.y + mGrabOffset.y;
            const std::array<uint32_t, 3> ids = BandParams(mDraggedBand);
            if (mCurveType == ForceEq)
            {
                if (mRightClickControl && (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
                    SetNormalised(ids[2], true, Normalised(ids[2]));
                else if (h > 0)
                {
                    SetNormalised(ids[0], true, NormalisedOf(ids[0], f));
                    SetNormalised(ids[1], true, 1.0f - static_cast<float>(yS) / static_cast<float>(h));
                }
            }
            else if (mCurveType == ForceFilter)
            {
                // The inverse of the upper-half mapping in GetControlPointPosition: at height 200,
                // row 50 gives 1 - 50/100 = 0.5. Testing h / 2 rather than h also covers a height
                // of 1, where the integer half is zero.
                SetNormalised(ids[0], true, NormalisedOf(ids[0], f));
                if (h / 2 > 0)
                    SetNormalised(ids[1], true, 1.0f - static_cast<float>(yS) / static_cast<float>(h / 2));
            }
            else if (mCurveType == SimpleHpLp)
            {
                // Each point stops at the other's frequency, so a drag can't make them cross: with
                // the low-pass at 200, pulling the high-pass to 500 stores 200.
                const uint32_t highPass = mFilterParamIds[kSimpleHighPassFrequency];
                const uint32_t lowPass = mFilterParamIds[kSimpleLowPassFrequency];
                if (mDraggedBand == 0)
                    SetNormalised(highPass, true, NormalisedOf(highPass, std::min(f, DisplayValue(lowPass))));
                else
                    SetNormalised(lowPass, true, NormalisedOf(lowPass, std::max(f, DisplayValue(highPass))));
            }
            repaint();
        });
}

void EQSpectrum::mouseUp(const juce::MouseEvent& e)
{
    // Only the drag ends here; mSelectedBand stays, so the point is still drawn as selected.
    mMousePosition = e.getPosition();
    mDraggedBand = -1;
}

void EQSpectrum::mouseDoubleClick(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("EQSpectrum::mouseDoubleClick",
                                 [&]
                                 {
                                     // Uses the position stored by the preceding mouse events, not
                                     // the one in e.
                                     const int32_t band = HitBand();
                                     if (band < 0)
                                         return;
                                     const auto reset = [this](uint32_t id)
                                     {
                                         IParameterController* controller =
                                             FindBoundController(static_cast<int32_t>(id));
                                         if (controller != nullptr && controller->IsResetable())
                                             controller->SetValue(true, controller->GetDefaultValue());
                                     };
                                     const std::array<uint32_t, 3> ids = BandParams(band);
                                     if (mCurveType == SimpleHpLp)
                                         reset(ids[0]);
                                     else if (mCurveType == ForceEq && mRightClickControl &&
                                              (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
                                         reset(ids[2]);
                                     else
                                     {
                                         // The vertical parameter is reset in this branch
                                         // regardless; the frequency only if mResetFrequency asks
                                         // for it.
                                         if (mResetFrequency)
                                             reset(ids[0]);
                                         reset(ids[1]);
                                     }
                                 });
}

void EQSpectrum::DrawBackground(juce::Graphics& g)
{
    // Painting order is stacking order: curves cover the base spectrum, and points and legend lie
    // over the curves.
    Spectrum::DrawBackground(g);
    DrawFilterCurves(g);
    DrawControlPoints(g);
    DrawLegend(g);
}

void EQSpectrum::DrawFilterCurves(juce::Graphics& g)
{
    const auto h = static_cast<float>(getHeight());
    const auto w = static_cast<size_t>(std::max(getWidth(), 0));
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    const float range = mFilterMaxDb - mFilterMinDb;
    const auto pathOf = [&](const std::vector<float>& curve)
    {
        juce::Path path;
        bool open = false;
        for (size_t k = 0; k < curve.size(); ++k)
        {
            // The maximum dB lands on row 0 and the minimum on row h: for -24 to 24 at height 240,
            // 0 dB lies at row 120.
            const float y = h - h * (curve[k] - mFilterMinDb) / range;
            // Columns past the frequency table can give infinities: the
            // curve breaks there instead of drawing garbage.
            if (!std::isfinite(y))
            {
                open = false;
                continue;
            }
            // Keeps steep curves from producing huge coordinates, yet leaves room of one height
            // above and below so that lines still run out of the widget.
            const juce::Point<float> at(static_cast<float>(k), std::clamp(y, -h, 2.0f * h));
            if (open)
                path.lineTo(at);
            else
                path.startNewSubPath(at);
            open = true;
        }
        return path;
    };
    // A zero range would divide by zero in the row formula.
    if (range != 0.0f && mCurveType != SimpleHpLp)
    {
        for (size_t f = 0; f < mFilterCurves.size(); ++f)
        {
            // Skips curves whose length doesn't match the present width. A curve that was just
            // hidden is still drawn until its fade counter drops below zero.
            if (mFilterCurves[f].size() != w || !mFilterValid[f] ||
                (!mFilterShown[f] && mFilterFades[f].counter < 0))
                continue;
            mFilterFades[f].Advance();
            g.setColour(juce::Colour(mFilterFades[f].current));
            g.strokePath(pathOf(mFilterCurves[f]), juce::PathStrokeType(mFilterThicknesses[f] * s));
        }
        for (const auto& [a, b] : mFillPairs)
        {
            if (a >= mFilterCurves.size() || b >= mFilterCurves.size() || !mFilterValid[a] ||
                !mFilterValid[b])
                continue;
            if (!(mFilterShown[a] && mFilterShown[b]) && mFillFade.counter < 0)
                continue;
            mFillFade.Advance();
            const std::vector<float>& upper = mFilterCurves[a];
            const std::vector<float>& lower = mFilterCurves[b];
            const size_t n = std::min(upper.size(), lower.size());
            juce::Path fill;
            // One quadrilateral per pair of neighbouring columns. Comparing k + 1 with n, not k
            // with n - 1, stays correct for n = 0, where the unsigned subtraction would wrap.
            for (size_t k = 0; k + 1 < n; ++k)
            {
                const float ya = h - h * (upper[k] - mFilterMinDb) / range;
                const float ya1 = h - h * (upper[k + 1] - mFilterMinDb) / range;
                const float yb = h - h * (lower[k] - mFilterMinDb) / range;
                const float yb1 = h - h * (lower[k + 1] - mFilterMinDb) / range;
                // An infinity or NaN in one of the four corners makes the sum non-finite, so one
                // test covers them all.
                if (!std::isfinite(ya + ya1 + yb + yb1))
                    continue;
                const auto x = static_cast<float>(k);
                fill.addQuadrilateral(x, ya, x + 1.0f, ya1, x + 1.0f, yb1, x, yb);
            }
            g.setColour(juce::Colour(mFillFade.current));
            g.fillPath(fill);
        }
    }
    if (mCurveType != SimpleHpLp)
        return;
    const juce::Point<float> p0 = GetControlPointPosition(0);
    const juce::Point<float> p1 = GetControlPointPosition(1);
    const float m = static_cast<float>(getWidth()) * mPaddingRatio;
    juce::Path shape;
    shape.startNewSubPath(p0.x - m, h);
    const float highPass = DisplayValue(mFilterParamIds[kSimpleHighPassFrequency]);
    const float lowPass = DisplayValue(mFilterParamIds[kSimpleLowPassFrequency]);
    if (highPass < lowPass)
    {
        shape.lineTo(p0.x, h - p0.y);
        shape.lineTo(p1.x, h - p1.y);
    }
    else if (highPass == lowPass)
        shape.lineTo(p0.x, h - p0.y);
    else if (m > 0.0f && p0.y + p1.y > 0.0f)
    {
        // The rising and the falling side cross below the two points.
        const float x = (p0.y * (p0.x - m) + p1.y * (p1.x + m)) / (p0.y + p1.y);
        // Height where the two sides meet, each rising from the base over a width of m. With
        // points at x = 120 and 100, both 80 high, and m = 50, they cross at x = 110 and height
        // 64.
        const float y = p0.y * p1.y * (p1.x - p0.x + 2.0f * m) / (m * (p0.y + p1.y));
        shape.lineTo(x, h - y);
    }
    shape.lineTo(p1.x + m, h);
    g.setColour(juce::Colour(mFilterColours[0]));
    g.strokePath(shape, juce::PathStrokeType(mFilterThicknesses[0] * s));
}

void EQSpectrum::DrawControlPoints(juce::Graphics& g) const
{
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    const auto h = static_cast<float>(getHeight());
    const juce::Colour colour(mControlPointsColour);
    const auto disc = [&](juce::Point<float> c, float r, juce::Colour fill)
    {
        g.setColour(fill);
        g.fillEllipse(c.x - r * s, c.y - r * s, 2.0f * r * s, 2.0f * r * s);
    };
    const auto ring = [&](juce::Point<float> c, float r, juce::Colour line)
    {
        g.setColour(line);
        g.drawEllipse(c.x - r * s, c.y - r * s, 2.0f * r * s, 2.0f * r * s, 2.0f * s);
    };
    const int32_t count = BandCount();
    for (int32_t band = 0; band < count; ++band)
    {
        const juce::Point<float> p = GetControlPointPosition(band);
        const juce::Point<float> at(p.x, h - p.y);
        // Uses the same radius as HitBand, but tests each point alone, so two overlapping points
        // can both look hovered.
        const bool hovered = mMousePosition.toFloat().getDistanceFrom(at) < kHitRadius * s;
        const bool selected = band == mSelectedBand;
        if (!mSimpleCirclePoints)
        {
            if (hovered || selected)
            {
                ring(at, 20.0f, colour);
                disc(at, 8.0f, colour);
            }
            else
            {
                ring(at, 14.0f, colour);
                ring(at, 8.0f, colour);
            }
        }
        else if (!selected)
            disc(at, hovered ? 16.0f : 9.0f, colour);
        else
        {
            const juce::Colour fill(mSelectedPointFillColour);
            disc(at, 16.0f, hovered ? fill : fill.withMultipliedBrightness(0.5f));
            ring(at, 16.0f, juce::Colour(mSelectedPointBorderColour));
        }
    }
}

std::vector<std::pair<int, int>> EQSpectrum::GetLegendRows() const
{
    std::vector<std::pair<int, int>> rows;
    const float range = mFilterMaxDb - mFilterMinDb;
    if (range == 0.0f)
        return rows;
    const auto h = static_cast<float>(getHeight());
    const float label = LabelHeight();
    // At least 1, since a zero step would break the remainder and never end the loop.
    const int step = std::max(mDbLinesInterval, 1);
    const int top = static_cast<int>(mFilterMaxDb);
    const int bottom = static_cast<int>(mFilterMinDb);
    // Starts at a multiple of the step: top 20 and step 6 give 18, 12, 6 and so on, stopping above
    // the bottom. For a negative top the remainder is negative and the start can lie above it, as
    // with -3 giving 0; its row is then negative and the test on y drops it.
    for (int v = top - top % step; v > bottom; v -= step)
    {
        if (v == top)
            continue;
        // For 24 to -24 at height 480, 18 dB lies on row 60; with a label height of 12 the text
        // starts at 54, centred on its line. Rows too close to the upper edge are left out.
        const float y = (mFilterMaxDb - static_cast<float>(v)) * h / range;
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
