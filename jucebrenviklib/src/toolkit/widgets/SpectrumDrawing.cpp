/*
 * Paints a spectrum view in three layers: grid, one curve or gradient per stream, then the text.
 * Levels in dB become heights measured from the low end of the range, and a flip flag decides
 * whether that end is the bottom or the top of the view. The analysis result supplies one level
 * per pixel column along with the frequency line positions. The dB range is shared state: with
 * auto scale on, drawing the curves updates it, and the grid and label code read it through one
 * clamped accessor.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "jucebrenviklib/src/toolkit/widgets/Spectrum.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// These are the values a running maximum and minimum start from, so the exact comparison is meant:
// the first real level replaces both.
bool RangeUnset(float minDb, float maxDb)
{
    return maxDb == std::numeric_limits<float>::lowest() || minDb == std::numeric_limits<float>::max();
}

} // namespace

// While no level has set the range, a fixed one stands in so that the grid can still be drawn.
// Otherwise the ends are held to -280 and 36 dB, the limits auto scale uses too.
std::pair<float, float> Spectrum::GridDbRange() const
{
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
    // Starts at a multiple of the interval and leaves out the bottom value: from -180 down to -220
    // by 10 gives -180, -190, -200, -210. The interval must be positive, or the modulo or the loop
    // breaks down.
    for (int v = top - top % mDbLinesInterval; v > bottom; v -= mDbLinesInterval)
        values.push_back(v);
    return values;
}

// Height in pixels above the low end, not a screen y. With a range of -100 to 0 dB and h = 200,
// -25 dB gives 75 * 200 / 100 = 150. The maximum must exceed the minimum, which DrawCurves checks
// first.
float Spectrum::CurveY(float dB, float h) const
{
    const float v = mClipCurveInBounds ? std::clamp(dB, mMinDb, mMaxDb) : dB;
    return (v - mMinDb) * h / (mMaxDb - mMinDb);
}

void Spectrum::DrawBackground(juce::Graphics& g)
{
    // Each call paints over the one before, so the text ends up on top.
    DrawGrid(g);
    DrawCurves(g);
    DrawLabels(g);
}

void Spectrum::DrawGrid(juce::Graphics& g) const
{
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    const float label = LabelHeight();
    const auto points = static_cast<float>(mAnalysis.pointCount);
    if (mDisplayMode != kGradient)
    {
        const auto [lo, hi] = GridDbRange();
        // Keeps the left edge free for the amplitude labels, whose boxes are 3 label heights wide.
        const float strip = mShowAmplitudeLabels ? 3.2f * label : 0.0f;
        g.setColour(juce::Colour(mGridColour));
        for (const int v : GetDbLineValues())
        {
            const float y = (static_cast<float>(v) - lo) * h / (hi - lo);
            // Lines within 1.1 label heights of the high end are dropped. DrawLabels applies the
            // same limit, so a line and its text vanish together.
            if (h - y > 1.1f * label && points > strip)
                g.fillRect(strip, mFlipCurve ? y : h - y - s, points - strip, s);
        }
    }
    if (!mShowVerticalLines)
        return;
    const float labels = mShowFrequencyLabels ? label : 0.0f;
    g.setColour(juce::Colour(mGridColour));
    for (size_t i = 0; i < mAnalysis.thinLineX.size(); ++i)
    {
        // A factor of 0 leaves the thin line at full length, 1 shortens it by a whole label
        // height. With frequency labels off the cut is 0 for every line.
        const float cut = mAnalysis.thinLineShortened[i] * labels;
        g.fillRect(mAnalysis.thinLineX[i], mFrequencyLabelsOnTop ? cut : 0.0f, s, h - cut);
    }
    g.setColour(juce::Colour(mBoldLinesColour));
    for (const float x : mAnalysis.boldLineX)
        g.fillRect(x, mFrequencyLabelsOnTop ? labels : 0.0f, 2.0f * s, h - labels);
}

void Spectrum::DrawCurves(juce::Graphics& g)
{
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    const size_t n = mAnalysis.pointCount;
    if (n == 0)
        return;
    // Screen y of a height measured from the bottom (or from the top when
    // the curve hangs).
    const auto screen = [&](float y) { return mFlipCurve ? y : h - y; };
    // One index addresses the levels, flags and colours, so those lists must be at least as long
    // as levelsDb.
    for (size_t stream = 0; stream < mAnalysis.levelsDb.size(); ++stream)
    {
        const juce::Colour colour(mColours[stream]);
        if (!mAnalysis.hasData[stream] || !mAnalysis.shown[stream])
            continue;
        // A transparent stream has nothing to show, except in the outlined mode, whose stroke has
        // its own colour.
        if (mDisplayMode != kPlainCurveOutlined && colour.getAlpha() == 0)
            continue;
        const std::vector<float>& levels = mAnalysis.levelsDb[stream];
        // Only streams that get this far count towards the range; hidden or empty ones do not
        // stretch it.
        if (mDbAutoScale)
            for (const float v : levels)
            {
                mMinDb = std::max(std::min(mMinDb, v), -280.0f);
                mMaxDb = std::min(std::max(mMaxDb, v), 36.0f);
            }
        // Guards the divisions by the range in alphaOf and CurveY. Written as a negation, it also
        // skips the stream when an end is NaN.
        if (!(mMaxDb > mMinDb))
            continue;
        const size_t count = std::min(n, levels.size());
        const auto alphaOf = [&](float v)
        {
            const float t = (std::clamp(v, mMinDb, mMaxDb) - mMinDb) / (mMaxDb - mMinDb);
            if (!mWantExpAlphaMapping)
                return t;
            // Keeps 0 at 0 and 1 at 1 but bends the middle: with order 2, t = 0.5 gives 1.718 /
            // 6.389, about 0.27. The order must not be 0, which would give 0 / 0.
            return (std::exp(mAlphaMappingOrder * t) - 1.0f) / (std::exp(mAlphaMappingOrder) - 1.0f);
        };
        if (mDisplayMode == kGradient || mDisplayMode == kCurveGradient)
        {
            for (size_t j = 0; j < count; ++j)
            {
                const auto alpha = static_cast<uint8_t>(
                    std::min(255L, std::lround(static_cast<float>(colour.getAlpha()) * alphaOf(levels[j]))));
                g.setColour(colour.withAlpha(alpha));
                const auto x = static_cast<float>(j);
                if (mDisplayMode == kGradient)
                    g.fillRect(x, 0.0f, 1.0f, h);
                else
                {
                    const float top = screen(CurveY(levels[j], h));
                    const float bottom = screen(0.0f);
                    // The minimum and the absolute value serve both directions. For h = 200 and a
                    // height of 150 the bar spans 50 to 200 upright and 0 to 150 when flipped.
                    g.fillRect(x, std::min(top, bottom), 1.0f, std::abs(bottom - top));
                }
            }
            continue;
        }
        juce::Path curve;
        for (size_t j = 0; j < count; ++j)
        {
            const juce::Point<float> at(static_cast<float>(j), screen(CurveY(levels[j], h)));
            if (j == 0)
                curve.startNewSubPath(at);
            else
                curve.lineTo(at);
        }
        if (mDisplayMode == kPlainCurve || mDisplayMode == kPlainCurveOutlined)
        {
            // A copy, so that the stroke below follows the open curve without the edges that close
            // the fill.
            juce::Path fill(curve);
            fill.lineTo(static_cast<float>(count), screen(0.0f));
            fill.lineTo(0.0f, screen(0.0f));
            fill.closeSubPath();
            if (mFillPrettyAlpha)
                g.setGradientFill(juce::ColourGradient(colour, 0.0f, screen(h), colour.withAlpha(uint8_t{0}),
                                                       0.0f, screen(0.0f), false));
            else
                g.setColour(colour);
            g.fillPath(fill);
        }
        // Stroked after the fill, which would otherwise cover the inner half of the outline.
        if (mDisplayMode == kCurve || mDisplayMode == kPlainCurveOutlined)
        {
            g.setColour(mDisplayMode == kCurve ? colour : juce::Colour(mOutlineColours[stream]));
            g.strokePath(curve, juce::PathStrokeType(s * mCurveThickness, juce::PathStrokeType::mitered,
                                                     juce::PathStrokeType::butt));
        }
    }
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
            // The box is 100 wide, so starting 50 to the left centres the text on its line: a line
            // at 120 gives 70 to 170.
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
        // Distance from the high end, the same quantity as h - y in DrawGrid.
        const float d = (hi - static_cast<float>(v)) * h / (hi - lo);
        if (d <= 1.1f * label)
            continue;
        // Centres the text on its line. With h = 200, d = 50 and a label height of 14, the box
        // starts at 43 upright, and at 143 when flipped, around row 150.
        const int top = mFlipCurve ? static_cast<int>(h - (d - 0.5f * label + label))
                                   : static_cast<int>(d - 0.5f * label);
        g.drawText(std::to_string(v) + "dB", 0, top, static_cast<int>(3.0f * label), static_cast<int>(label),
                   juce::Justification::centredRight, false);
    }
}

} // namespace Brenvik::JuceBrenvikLib
