/*
 * Reads a meter's bands and effects from XML and paints the bar with plain fills and gradients,
 * one segment for each stretch between thresholds. Create builds the meter and runs SetAttributes,
 * which stores the thresholds as positions and registers two slots that move them later. Painting
 * starts in DrawBackground, which cuts the level at the thresholds, hands each piece to
 * DrawSegment and lays the peak cursor on top. Level, peak and thresholds share one scale, with 0
 * at the empty end and 1 at the full end. The walk stops at the first band the level does not
 * exceed, so it relies on bands listed with rising thresholds.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/SoftVuMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The children of node named name, else those of the style node.
std::vector<const XmlNode*> BandNodes(const XmlNode* node, const XmlNode* style, const char* name)
{
    std::vector<const XmlNode*> found;
    for (const XmlNode* parent : {node, style})
    {
        if (parent == nullptr)
            continue;
        for (const XmlNode* child = parent->first_node(name); child != nullptr;
             child = child->next_sibling(name))
            found.push_back(child);
        // The first parent with a match wins outright: bands written on the node replace those of
        // the style, and the two sets are not merged.
        if (!found.empty())
            break;
    }
    return found;
}

} // namespace

SoftVuMeter::~SoftVuMeter() = default;

SoftVuMeter* SoftVuMeter::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The unique_ptr owns the meter while SetAttributes may still throw, for instance on a band
    // without a colour. Only a fully configured meter is released, and the caller then owns it.
    auto meter =
        std::make_unique<SoftVuMeter>(name, shared.mGenerator, VuMeterViews::GetParamId(node, name, shared));
    meter->SetAttributes(node, shared);
    return meter.release();
}

const DeclarativeUI::AttributesMap& SoftVuMeter::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once, on the first call, and shared by all later instances, so nothing in it may
    // depend on the state of one meter. The defaults repeat the member initialisers in the header;
    // change both together.
    static const AttributesMap map = [this]
    {
        AttributesMap result("softvumeter", SmartComponent::GetAttributesMap());
        result.DefReadWrite("backlight", &SoftVuMeter::mBacklight, 0.0f)
            .DefReadWrite("glow", &SoftVuMeter::mGlow, 0.0f)
            .DefReadWrite("glow-alpha", &SoftVuMeter::mGlowAlpha, 0.2f)
            .DefReadWrite("separation-thickness", &SoftVuMeter::mSeparationThickness, 1.0f);
        return result;
    }();
    return map;
}

void SoftVuMeter::SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    IVuMeter::SetAttributes(node, shared);
    const WidgetAttributeReader read(node, shared);
    mBacklight = read.Number("backlight", mBacklight);
    mGlow = read.Number("glow", mGlow);
    mGlowAlpha = read.Number("glow-alpha", mGlowAlpha);
    mSeparationThickness = read.Number("separation-thickness", mSeparationThickness);
    // Turns one band node into an OptionalColor. The colour is required, while the threshold falls
    // back to defaultDb and the gradient stays off unless its colour is given.
    const auto readBand = [&](const XmlNode* child, float defaultDb)
    {
        OptionalColor band;
        band.colour = AColour::GetColourAttribute("color", child, nullptr, shared, "");
        const WidgetAttributeReader own(child, shared);
        // The attribute is in decibels but is stored as a position, so painting can compare it
        // directly with the level. On the ppm scale -20 dB becomes 0.5 and -6 dB becomes 0.85.
        band.threshold = DbToPosition(XMLUtils::GetOptionalAttributeWithMax<float>(
            "threshold", child, nullptr, defaultDb, shared.GetNumericConstants(),
            std::numeric_limits<float>::max()));
        if (const auto gradient =
                AColour::GetOptionalColourAttribute("gradient-color", child, nullptr, shared))
        {
            band.gradientColour = *gradient;
            band.hasGradient = true;
        }
        return band;
    };
    // Emptied first, so reading the attributes again replaces the bands instead of appending to
    // them. The order of the nodes becomes the index that the slots below take.
    mOptionalColors.clear();
    for (const XmlNode* child : BandNodes(node, read.Style(), "optionalcolor"))
        mOptionalColors.push_back(readBand(child, 0.0f));
    const std::vector<const XmlNode*> clipping = BandNodes(node, read.Style(), "optionalclippingcolor");
    // Only the first clipping node counts. Without a threshold of its own it gets 1 dB, where an
    // ordinary band gets 0 dB.
    if (!clipping.empty())
        mClippingColor = readBand(clipping.front(), 1.0f);

    RegisterSlot("SetOptionalColorThresholdDB", e_void_double_int,
                 std::function<void(double, int)>(
                     [this](double dB, int index)
                     {
                         // The sign is tested before the cast, because a negative index would turn
                         // into a huge size_t. An index without a band is ignored.
                         if (index >= 0 && static_cast<size_t>(index) < mOptionalColors.size())
                             mOptionalColors[static_cast<size_t>(index)].threshold =
                                 DbToPosition(static_cast<float>(dB));
                     }));
    RegisterSlot("SetOptionalColorThreshold", e_void_double_int,
                 std::function<void(double, int)>(
                     [this](double value, int index)
                     {
                         if (index < 0 || static_cast<size_t>(index) >= mOptionalColors.size())
                             return;
                         const auto v = static_cast<float>(value);
                         // With the ppm mapping the value is an amplitude and is converted, so 0.1
                         // gives 0.5. With another mapping it is taken as the position itself.
                         mOptionalColors[static_cast<size_t>(index)].threshold =
                             mMapping == kPpm ? PpmPosition(v) : v;
                     }));
}

bool SoftVuMeter::NeedsRepaint(bool, float oldValue, float newValue) const
{
    // Falling to zero must repaint even within one pixel. On a length of 200, a level of 0.004
    // truncates to pixel 0 just as silence does, so the comparison below would leave the old bar
    // standing.
    if (newValue == 0.0f && oldValue != 0.0f)
        return true;
    const float length = Length();
    if (std::trunc(oldValue * length) == std::trunc(newValue * length))
        return false;
    // Drops a change that crosses a pixel boundary only by rounding noise.
    return std::abs(newValue - oldValue) > 0.00001f;
}

juce::Colour SoftVuMeter::SheenOf(juce::Colour c, float b)
{
    const auto lift = [b](uint8_t channel) {
        // Divides the channel's distance to white by b + 1. For 100 and b = 1 that is 255 - 155 /
        // 2 = 177.5, cut to 177; b = 0 leaves the channel as it is, and a larger b moves it closer
        // to 255.
        return static_cast<uint8_t>(std::trunc(255.0f - (255.0f - static_cast<float>(channel)) / (b + 1.0f)));
    };
    return juce::Colour(lift(c.getRed()), lift(c.getGreen()), lift(c.getBlue()), c.getAlpha());
}

void SoftVuMeter::FillAcross(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    if (mBacklight <= 0.0f)
    {
        g.setColour(c);
        g.fillRect(r);
        return;
    }
    // The gradient runs across the bar, not along it: both edges keep c and only the middle is
    // lifted, which makes the bar look rounded.
    juce::ColourGradient sheen =
        mVertical ? juce::ColourGradient(c, r.getX(), r.getBottom(), c, r.getRight(), r.getBottom(), false)
                  : juce::ColourGradient(c, r.getX(), r.getBottom(), c, r.getX(), r.getY(), false);
    sheen.addColour(0.5, SheenOf(c, mBacklight));
    g.setGradientFill(sheen);
    g.fillRect(r);
}

void SoftVuMeter::DrawSegment(juce::Graphics& g, const OptionalColor& band, bool isFirst, float start,
                              float end)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // Pixel coordinates grow downwards and to the right, so an upright vertical bar and an
    // inverted horizontal one must mirror their positions. The other two cases use them directly.
    const bool flip = mVertical != mInvert;
    const float a = flip ? 1.0f - start : start;
    const float e = flip ? 1.0f - end : end;
    // The glow takes its share from both sides: with mGlow 0.25 and a width of 20 the track is 10
    // wide and starts at x = 5.
    const float across = 1.0f - 2.0f * mGlow;
    const juce::Rectangle<float> track =
        mVertical ? juce::Rectangle<float>((w - across * w) / 2.0f, 0.0f, across * w, h)
                  : juce::Rectangle<float>(0.0f, (h - across * h) / 2.0f, w, across * h);
    // The rounded clip holds only until restoreState, since the glow further down has to reach
    // beyond the track.
    g.saveState();
    const float radius = GetCurrentDrawable().GetCornerSize() * (GetScale() > 0.0f ? GetScale() : 1.0f);
    if (radius > 0.0f)
    {
        juce::Path rounded;
        rounded.addRoundedRectangle(track, radius);
        g.reduceClipRegion(rounded);
    }
    // Only the first segment paints the track background; a later one doing so would wipe out the
    // segments already drawn.
    if (isFirst)
    {
        g.setColour(GetBackgroundFillColour());
        g.fillRect(track);
    }
    const float length = mVertical ? h : w;
    const float half = mSeparationThickness / 2.0f;
    // Half the separation is cut from each side of a boundary, but a vertical bar's first segment
    // keeps its base end. Upright, with height 200, separation 2 and a threshold of 0.5, the first
    // segment covers rows 101 to 199 and the next ends at row 98, which leaves rows 99 and 100 as
    // track.
    const float hs = isFirst && mVertical ? 0.0f : half;
    const float p = a * length - hs;
    const float q = e * length + half;
    const float from = std::min(p, q);
    const float size = std::max(0.0f, std::max(p, q) - from);
    const juce::Rectangle<float> segment =
        mVertical ? juce::Rectangle<float>(track.getX(), from, track.getWidth(), size)
                  : juce::Rectangle<float>(from, track.getY(), size, track.getHeight());
    // Backlight takes precedence over a band's gradient. The gradient spans the drawn segment, so
    // it stretches and shrinks with the level.
    if (mBacklight <= 0.0f && band.hasGradient)
    {
        g.setGradientFill(
            mVertical ? juce::ColourGradient(band.colour, segment.getX(), segment.getY(), band.gradientColour,
                                             segment.getX(), segment.getBottom(), false)
                      : juce::ColourGradient(band.colour, segment.getRight(), segment.getY(),
                                             band.gradientColour, segment.getX(), segment.getY(), false));
        g.fillRect(segment);
    }
    else
        FillAcross(g, segment, band.colour);
    g.restoreState();

    if (mGlow > 0.0f)
    {
        const juce::Colour soft = band.colour.withAlpha(static_cast<uint8_t>(
            std::min(255L, std::lround(static_cast<float>(band.colour.getAlpha()) * mGlowAlpha))));
        const juce::Rectangle<float> edge = mVertical ? juce::Rectangle<float>(0.0f, from, w, size)
                                                      : juce::Rectangle<float>(from, 0.0f, size, h);
        // Transparent at both outer edges, the fade reaches the soft colour where the track begins
        // and holds it across the track. Full alpha 255 with mGlowAlpha 0.2 gives a soft alpha of
        // 51.
        juce::ColourGradient fade =
            mVertical ? juce::ColourGradient(juce::Colours::transparentBlack, 0.0f, edge.getBottom(),
                                             juce::Colours::transparentBlack, w, edge.getBottom(), false)
                      : juce::ColourGradient(juce::Colours::transparentBlack, edge.getX(), h,
                                             juce::Colours::transparentBlack, edge.getX(), 0.0f, false);
        fade.addColour(mGlow, soft);
        fade.addColour(1.0f - mGlow, soft);
        g.setGradientFill(fade);
        g.fillRect(edge);
    }
    GetCurrentDrawable().PaintBorder(g);
}

void SoftVuMeter::DrawBackground(juce::Graphics& g)
{
    const float pk = std::clamp(mPeak, 0.0f, 1.0f);
    const float lv = std::clamp(mLevel, 0.0f, 1.0f);
    // The peak counts as well as the level, so a held peak keeps the whole bar in the clipping
    // colour after the level has dropped.
    const bool clipping = mClippingColor.has_value() && std::max(lv, pk) >= mClippingColor->threshold;
    OptionalColor base;
    base.colour = GetForeground().GetColour();
    // A foreground with its gradient on runs towards the background fill.
    if (GetForeground().GetUseGradient())
    {
        base.hasGradient = true;
        base.gradientColour = GetBackground().GetColour();
    }

    // Segment k runs up to band k's threshold, in the colour below it.
    float start = 0.0f;
    for (size_t k = 0;; ++k)
    {
        // With thresholds 0.5 and 0.85, a level of 0.9 gives segments 0 to 0.5, 0.5 to 0.85 and
        // 0.85 to 0.9. At least one segment is always drawn, which paints the track even at level
        // 0. A level equal to a threshold stays in the lower colour.
        const bool bandAbove = k < mOptionalColors.size() && lv > mOptionalColors[k].threshold;
        const float end = bandAbove ? mOptionalColors[k].threshold : lv;
        const OptionalColor& colour = clipping ? *mClippingColor : k == 0 ? base : mOptionalColors[k - 1];
        DrawSegment(g, colour, k == 0, start, end);
        if (!bandAbove)
            break;
        start = end;
    }

    // The cursor shows only above the bar. As pk is clamped to 1 and mLevel is not, a level of 1
    // or more hides it.
    if (!mShowPeak || !(pk > mLevel))
        return;
    juce::Colour cursor = clipping ? mClippingColor->colour : mHasPeakColour ? mPeakColour : base.colour;
    if (!mOptionalColors.empty() && pk > mOptionalColors.front().threshold)
    {
        if (mHasPeakColour)
            cursor = mPeakColour;
        else
        {
            size_t band = 0;
            // Finds the last band below the peak: with thresholds 0.5 and 0.85, a peak of 0.7
            // takes band 0 and one of 0.9 takes band 1.
            while (band + 1 < mOptionalColors.size() && mOptionalColors[band + 1].threshold < pk)
                ++band;
            cursor = mOptionalColors[band].colour;
        }
    }
    const int W = getWidth();
    const int H = getHeight();
    const float g1 = 1.0f - 2.0f * mGlow;
    int x;
    int y;
    int cw;
    int ch;
    if (mVertical)
    {
        ch = static_cast<int>(mCursorFraction * static_cast<float>(H));
        const float p = mInvert ? pk : 1.0f - pk;
        // Centres the cursor on the peak. With H = 200, a cursor 10 high and an upright peak of
        // 0.75, y is 50 - 5 = 45.
        y = static_cast<int>(p * static_cast<float>(H)) - ch / 2;
        cw = static_cast<int>(g1 * static_cast<float>(W));
        x = (W - cw) / 2;
    }
    else
    {
        cw = static_cast<int>(mCursorFraction * static_cast<float>(W));
        const float p = mInvert ? 1.0f - pk : pk;
        x = static_cast<int>(p * static_cast<float>(W)) - cw / 2;
        ch = static_cast<int>(g1 * static_cast<float>(H));
        y = (H - ch) / 2;
    }
    FillAcross(g, juce::Rectangle<int>(x, y, cw, ch).toFloat(), cursor);
}

} // namespace Brenvik::JuceBrenvikLib
