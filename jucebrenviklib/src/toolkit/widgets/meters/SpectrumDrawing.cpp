/*
 * Draws the grid, curves and labels of the spectrum, either wholly through juce::Graphics or with
 * the grid and curves in OpenGL and just the labels in juce::Graphics. Both ways take their shapes
 * from GridRectangles and UpdateCurveGeometry, in pixels with y counted upwards from the bottom
 * edge; the software way converts each shape to screen y, the OpenGL way sets a matching
 * projection. ForEachDrawnStream rebuilds the geometry of a stream just before it is drawn, which
 * under auto-scale also widens the dB range that curves, grid and labels share. DrawBackground and
 * RenderOpenGLWithinParentContext take the render lock before any of this.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Spectrum.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

// An unset range is inverted, the minimum at the largest float or the maximum at the lowest, so
// that the first level folded in by UpdateCurveGeometry replaces both. Until then the bounds are
// of no use for scaling.
bool RangeUnset(float minDb, float maxDb)
{
    return maxDb == std::numeric_limits<float>::lowest() || minDb == std::numeric_limits<float>::max();
}

juce::Rectangle<float> FlippedUp(juce::Rectangle<float> area, float height)
{
    return area.withY(height - area.getBottom());
}

} // namespace

// Sets one unit per pixel, with y growing upwards from the bottom, or downwards from the top when
// fromTop is set. Each call needs a PopProjection, or the caller's projection stays replaced. The
// matrix mode is left at modelview, which is why PopProjection selects the projection again.
void Spectrum::PushProjection(float width, float height, bool fromTop)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, fromTop ? height : 0.0, fromTop ? 0.0 : height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

void Spectrum::PopProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

std::pair<float, float> Spectrum::GridDbRange() const
{
    // Before the first level a stand-by range keeps hi above lo, so that callers can divide by
    // their difference.
    if (RangeUnset(mMinDb, mMaxDb))
        return {-220.0f, -180.0f};
    return {std::max(mMinDb, -280.0f), std::min(mMaxDb, 36.0f)};
}

float Spectrum::LabelHeight() const
{
    const float h = GetTextFont().getHeight();
    return h > 0.0f ? h : 14.0f * (GetScale() > 0.0f ? GetScale() : 1.0f);
}

std::vector<int> Spectrum::GetDbLineValues() const
{
    const auto [lo, hi] = GridDbRange();
    std::vector<int> values;
    const int top = static_cast<int>(hi);
    const int bottom = static_cast<int>(lo);
    // Starts at the multiple of the interval next to the top, towards zero: a top of 6 with an
    // interval of 12 gives 0, then -12, and the bottom itself is left out. For a negative top this
    // can lie above the range, as -20 gives -12; GridRectangles and DrawLabels drop such a value
    // by its distance from the top. The interval must be above 0, or the loop could not run down.
    for (int v = top - top % mDbLinesInterval; v > bottom; v -= mDbLinesInterval)
        values.push_back(v);
    return values;
}

// t is a level scaled to 0 to 1, and both ends map to themselves. With order 2, 0.5 becomes about
// 0.27, so a positive order dims the middle levels and a negative one lifts them. Order 0 would
// divide 0 by 0.
float Spectrum::AlphaMapping(float t) const
{
    if (!mWantExpAlphaMapping)
        return t;
    return (std::exp(mAlphaMappingOrder * t) - 1.0f) / (std::exp(mAlphaMappingOrder) - 1.0f);
}

bool Spectrum::IsDrawnWithOpenGL() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr && context->openGL != nullptr;
}

// Both are asked for because the labels are painted in software even when the grid and curves come
// from OpenGL.
void Spectrum::Redraw()
{
    repaint();
    TriggerOpenGLRepaint();
}

std::vector<Spectrum::GridRectangle> Spectrum::GridRectangles() const
{
    std::vector<GridRectangle> rectangles;
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    const float label = LabelHeight();
    const auto points = static_cast<float>(mAnalysis.pointCount);
    if (mDisplayMode != kGradient)
    {
        const auto [lo, hi] = GridDbRange();
        const float strip = mShowAmplitudeLabels ? 3.2f * label : 0.0f;
        for (const int v : GetDbLineValues())
        {
            const float y = (static_cast<float>(v) - lo) * h / (hi - lo);
            // Skips a line too close to the top of the range for its label. From -160 to 0 dB over
            // 200 pixels with a label of 14, -12 dB sits at 185, 15 from the top and under the
            // limit of 15.4, while -24 dB at 170 is kept. Mirroring also takes off s, because y
            // names the line's lower edge.
            if (h - y > 1.1f * label && points > strip)
                rectangles.push_back({{strip, mFlipCurve ? h - y - s : y, points - strip, s}, mGridColour});
        }
    }
    if (!mShowVerticalLines)
        return rectangles;
    const float labels = mShowFrequencyLabels ? label : 0.0f;
    for (size_t i = 0; i < mAnalysis.thinLineX.size(); ++i)
    {
        // The factor 1 ends the line where the label begins, 0 keeps its full height. As y counts
        // upwards, labels at the bottom raise the start of the line, while labels on top just
        // shorten it.
        const float cut = mAnalysis.thinLineShortened[i] * labels;
        rectangles.push_back(
            {{mAnalysis.thinLineX[i], mFrequencyLabelsOnTop ? 0.0f : cut, s, h - cut}, mGridColour});
    }
    for (const float x : mAnalysis.boldLineX)
        rectangles.push_back(
            {{x, mFrequencyLabelsOnTop ? 0.0f : labels, 2.0f * s, h - labels}, mBoldLinesColour});
    return rectangles;
}

// Returns false when there is nothing to draw: a stream number past the analysis, or a dB range
// without extent. The result holds for the present view height, scale, mode and range, so it is
// made anew for each drawing.
bool Spectrum::UpdateCurveGeometry(size_t stream)
{
    if (stream >= mAnalysis.levelsDb.size())
        return false;
    if (mGeometry.size() < mAnalysis.levelsDb.size())
        mGeometry.resize(mAnalysis.levelsDb.size());
    StreamGeometry& geometry = mGeometry[stream];
    const std::vector<float>& levels = mAnalysis.levelsDb[stream];
    const size_t n = std::min(mAnalysis.pointCount, levels.size());
    geometry.points.resize(n);
    geometry.rawPoints.resize(n);
    for (size_t j = 0; j < n; ++j)
    {
        const float v = levels[j];
        if (mDbAutoScale)
        {
            // The range can only widen here, within -280 and 36 dB. The streams share it, so one
            // loud stream also lowers the curves of the others.
            mMinDb = std::max(std::min(mMinDb, v), -280.0f);
            mMaxDb = std::min(std::max(mMaxDb, v), 36.0f);
        }
        geometry.points[j] = geometry.rawPoints[j] = {static_cast<float>(j), v};
    }
    // The negated comparison also refuses a NaN bound, ahead of the divisions by the range below.
    if (!(mMaxDb > mMinDb))
        return false;
    const auto h = static_cast<float>(getHeight());
    if (mDisplayMode != kGradient)
        for (juce::Point<float>& point : geometry.points)
        {
            const float v = mClipCurveInBounds ? std::clamp(point.y, mMinDb, mMaxDb) : point.y;
            // From -100 to 6 dB over 200 pixels, -47 dB becomes 53 * 200 / 106 = 100. Without
            // clipping, the result may lie below 0 or above h.
            point.y = (v - mMinDb) * h / (mMaxDb - mMinDb);
        }
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    geometry.stripVertices.clear();
    if (mDisplayMode == kCurve || mDisplayMode == kPlainCurveOutlined)
        OpenGLGraphicalUtility::MakeLineStripVertices(geometry.points, geometry.stripVertices,
                                                      s * mCurveThickness);
    geometry.fillPolygon.clear();
    if (mDisplayMode != kCurve)
    {
        for (const juce::Point<float>& point : geometry.points)
            geometry.fillPolygon.insert(geometry.fillPolygon.end(), {point.x, point.y});
        geometry.fillPolygon.insert(geometry.fillPolygon.end(),
                                    {static_cast<float>(mAnalysis.pointCount), 0.0f, 0.0f, 0.0f});
    }
    // In these modes rawPoints changes from dB to an opacity factor of 0 to 1, clamped even when
    // the curve itself is not.
    if (mDisplayMode == kGradient || mDisplayMode == kCurveGradient)
        for (juce::Point<float>& raw : geometry.rawPoints)
            raw.y = AlphaMapping((std::clamp(raw.y, mMinDb, mMaxDb) - mMinDb) / (mMaxDb - mMinDb));
    return true;
}

// The streams drawn, in order: with data, shown and, but in the outlined
// mode, not transparent.
template <typename Draw> void Spectrum::ForEachDrawnStream(Draw&& draw)
{
    for (size_t stream = 0; stream < mAnalysis.levelsDb.size() && stream < mColours.size(); ++stream)
    {
        if (!mAnalysis.hasData[stream] || !mAnalysis.shown[stream])
            continue;
        if (mDisplayMode != kPlainCurveOutlined && juce::Colour(mColours[stream]).getAlpha() == 0)
            continue;
        if (UpdateCurveGeometry(stream))
            draw(stream, mGeometry[stream]);
    }
}

void Spectrum::DrawBackground(juce::Graphics& g)
{
    // Painting is not read-only: it rebuilds mGeometry and may widen the range. The mutex is not
    // recursive, so nothing called from here may take it again.
    const std::unique_lock<std::mutex> lock = LockForRender();
    if (!IsDrawnWithOpenGL())
    {
        DrawGrid(g);
        DrawCurves(g);
    }
    DrawLabels(g);
}

void Spectrum::DrawGrid(juce::Graphics& g) const
{
    const auto h = static_cast<float>(getHeight());
    for (const GridRectangle& rectangle : GridRectangles())
    {
        g.setColour(juce::Colour(rectangle.colour));
        g.fillRect(FlippedUp(rectangle.area, h));
    }
}

void Spectrum::DrawCurves(juce::Graphics& g)
{
    const auto h = static_cast<float>(getHeight());
    // Screen y of a height measured from the bottom (or from the top when
    // the curve hangs).
    const auto screen = [&](float y) { return mFlipCurve ? y : h - y; };
    ForEachDrawnStream(
        [&](size_t stream, const StreamGeometry& geometry)
        {
            const juce::Colour colour(mColours[stream]);
            if (mDisplayMode == kGradient || mDisplayMode == kCurveGradient)
            {
                for (size_t j = 0; j < geometry.rawPoints.size(); ++j)
                {
                    // std::lround returns long, hence the long 255 for std::min. An alpha of 128
                    // at a factor of 0.5 gives 64.
                    g.setColour(colour.withAlpha(static_cast<uint8_t>(std::min(
                        255L,
                        std::lround(static_cast<float>(colour.getAlpha()) * geometry.rawPoints[j].y)))));
                    const auto x = static_cast<float>(j);
                    if (mDisplayMode == kGradient)
                        g.fillRect(x, 0.0f, 1.0f, h);
                    else
                    {
                        const float top = screen(geometry.points[j].y);
                        const float bottom = screen(0.0f);
                        // The curve lies above the baseline when upright and below it when it
                        // hangs, so the smaller y and the absolute height are needed for a
                        // rectangle that works both ways.
                        g.fillRect(x, std::min(top, bottom), 1.0f, std::abs(bottom - top));
                    }
                }
                return;
            }
            juce::Path curve;
            for (size_t j = 0; j < geometry.points.size(); ++j)
            {
                const juce::Point<float> at(geometry.points[j].x, screen(geometry.points[j].y));
                if (j == 0)
                    curve.startNewSubPath(at);
                else
                    curve.lineTo(at);
            }
            if (mDisplayMode == kPlainCurve || mDisplayMode == kPlainCurveOutlined)
            {
                // The area is closed on a copy, so that the stroke further down follows the curve
                // alone and not the sides and baseline.
                juce::Path fill(curve);
                fill.lineTo(static_cast<float>(geometry.points.size()), screen(0.0f));
                fill.lineTo(0.0f, screen(0.0f));
                fill.closeSubPath();
                if (mFillPrettyAlpha)
                    g.setGradientFill(juce::ColourGradient(
                        colour, 0.0f, screen(h), colour.withAlpha(uint8_t{0}), 0.0f, screen(0.0f), false));
                else
                    g.setColour(colour);
                g.fillPath(fill);
            }
            if (mDisplayMode == kCurve || mDisplayMode == kPlainCurveOutlined)
            {
                const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
                g.setColour(mDisplayMode == kCurve ? colour : juce::Colour(mOutlineColours[stream]));
                g.strokePath(curve, juce::PathStrokeType(s * mCurveThickness, juce::PathStrokeType::mitered,
                                                         juce::PathStrokeType::butt));
            }
        });
}

void Spectrum::DrawLabels(juce::Graphics& g) const
{
    const auto h = static_cast<float>(getHeight());
    const float label = LabelHeight();
    g.setFont(GetTextFont().withHeight(label));
    if (mShowFrequencyLabels)
    {
        g.setColour(juce::Colour(mGridHighlightColour));
        for (size_t i = 0; i < mAnalysis.boldLineX.size() && i < mAnalysis.frequencyLabels.size(); ++i)
        {
            const int x = static_cast<int>(mAnalysis.boldLineX[i] - 50.0f);
            const int top = mFrequencyLabelsOnTop ? 0 : static_cast<int>(h - 0.8f * label);
            g.drawText(mAnalysis.frequencyLabels[i], x, top, 100, static_cast<int>(label),
                       mFrequencyLabelsOnTop ? juce::Justification::centred
                                             : juce::Justification::centredBottom,
                       false);
        }
    }
    if (mDisplayMode == kGradient || !mShowAmplitudeLabels)
        return;
    const auto [lo, hi] = GridDbRange();
    g.setColour(juce::Colour(mAmplitudeLabelsColour));
    for (const int v : GetDbLineValues())
    {
        if (v == static_cast<int>(hi))
            continue;
        // This equals h - y in GridRectangles, so a label and its line are dropped by the same
        // limit.
        const float d = (hi - static_cast<float>(v)) * h / (hi - lo);
        if (d <= 1.1f * label)
            continue;
        // Centres the label on its line. With d 30, a label of 14 and h 200, the box starts at 23
        // when upright and at 163 when flipped, around the mirrored line at 170.
        const int top = mFlipCurve ? static_cast<int>(h - (d - 0.5f * label + label))
                                   : static_cast<int>(d - 0.5f * label);
        g.drawText(std::to_string(v) + "dB", 0, top, static_cast<int>(3.0f * label), static_cast<int>(label),
                   juce::Justification::centredRight, false);
    }
}

void Spectrum::RenderOpenGLWithinParentContext()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const std::unique_lock<std::mutex> lock = LockForRender();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    PushProjection(w, h, /*fromTop=*/false);
    for (const GridRectangle& rectangle : GridRectangles())
        OpenGLGraphicalUtility::FillRectangle(rectangle.area, rectangle.colour);
    // The grid rectangles are already mirrored, but the curve geometry is not; reversing the
    // projection hangs it from the top. Popping first keeps a single projection pushed, which the
    // one pop at the end undoes.
    if (mFlipCurve)
    {
        PopProjection();
        PushProjection(w, h, /*fromTop=*/true);
    }

    const juce::Rectangle<float> whole(0.0f, 0.0f, w, h);
    ForEachDrawnStream(
        [&](size_t stream, const StreamGeometry& geometry)
        {
            const uint32_t colour = mColours[stream];
            const auto count = static_cast<int>(geometry.fillPolygon.size() / 2);
            // The per-column bands of the gradients, each alpha from the level.
            const auto columns = [&]
            {
                const juce::Colour base(colour);
                for (size_t j = 0; j < geometry.rawPoints.size(); ++j)
                {
                    const auto alpha = static_cast<uint8_t>(std::min(
                        255L, std::lround(static_cast<float>(base.getAlpha()) * geometry.rawPoints[j].y)));
                    OpenGLGraphicalUtility::FillRectangle({static_cast<float>(j), 0.0f, 1.0f, h},
                                                          base.withAlpha(alpha).getARGB());
                }
            };
            const auto plainFill = [&]
            {
                if (!mFillPrettyAlpha)
                {
                    OpenGLGraphicalUtility::FillPath(geometry.fillPolygon, whole, colour, GL_TRIANGLE_FAN);
                    return;
                }
                // The stencil confines the gradient to the area under the curve. The mask clears
                // the alpha alone, 0xff3080c0 becoming 0x003080c0, so the fill fades out without
                // changing its hue.
                OpenGLGraphicalUtility::FillPolygonWithStencil(
                    geometry.fillPolygon.data(), count, 0, 0,
                    [&] {
                        OpenGLGraphicalUtility::FillVerticalGradient(w, 0.0f, colour & 0x00FFFFFFu, h,
                                                                     colour);
                    },
                    GL_TRIANGLE_FAN);
            };
            switch (mDisplayMode)
            {
            case kCurve:
                OpenGLGraphicalUtility::DrawTriangleStrip(geometry.stripVertices, colour);
                break;
            case kGradient:
                columns();
                break;
            case kPlainCurve:
                plainFill();
                break;
            case kCurveGradient:
                // The bands drawn by columns span the full height; the stencil cuts them off at
                // the curve.
                OpenGLGraphicalUtility::FillPolygonWithStencil(geometry.fillPolygon.data(), count, 0, 0,
                                                               columns, GL_TRIANGLE_FAN);
                break;
            case kPlainCurveOutlined:
                plainFill();
                OpenGLGraphicalUtility::DrawTriangleStrip(geometry.stripVertices, mOutlineColours[stream]);
                break;
            default:
                break;
            }
        });
    PopProjection();
}

} // namespace Brenvik::JuceBrenvikLib
