/*
 * Shows an equaliser curve with one marker per active band and lets the mouse change each band's
 * frequency, gain and Q parameters. Create checks the XML and configures the widget; UpdateAll
 * then reads the parameters into per-band arrays and rebuilds the curve, which painting and hit
 * testing use. Mouse handlers write to the parameters, not the arrays, and call ParamChanged to
 * read them back. A press that grabs a marker opens an edit on the band's parameters, and the
 * release or the destructor closes it. Bands are numbered from 1, while the arrays start at 0.
 */
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedParamEQ.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

DeprecatedParamEQ::DeprecatedParamEQ(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    // Listeners learn of a click as the press lands.
    SetClickOnMouseDown(true);
    // The curve needs its band count before UpdateAll sets the individual bands.
    mCurve.SetBandCount(kBandCount);
    // With this value the gain axis is labelled from -40 to 40 dB.
    mGeometry.gainRange = 40;
}

DeprecatedParamEQ::~DeprecatedParamEQ()
{
    DeclarativeUI::GuardCallback("DeprecatedParamEQ::~DeprecatedParamEQ",
                                 [this]
                                 {
                                     // Destroyed in the middle of a drag: the edit opened by the
                                     // press is closed so that the controllers are not left inside
                                     // it.
                                     if (mDraggedBand >= 1)
                                         EditBand(false);
                                 });
}

// Gives the places of a band's parameters in the id list. A q of -1 marks a band without that
// parameter, so callers test it before using it as an index. Any number other than 1 to 3 gets the
// last band's places, so a dragged band of -1 must be ruled out before asking.
ParamEqCurve::BandPositions DeprecatedParamEQ::PositionsOf(int32_t band)
{
    switch (band)
    {
    case 1:
        return {0, 1, -1, 2};
    case 2:
        return {3, 4, 5, 6};
    case 3:
        return {7, 8, 9, 10};
    default:
        return {11, 12, -1, 13};
    }
}

DeprecatedParamEQ* DeprecatedParamEQ::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    // Attributes are read and nearly all checks made before the widget exists; the one failure
    // after that, a missing pin image, is covered by the unique pointer.
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    const juce::Colour colour = read.Colour("color", juce::Colour(0x00000000u));
    constexpr int32_t kMaxValue = 1000000;
    const int32_t pointSize = read.Integer("point-size", 10, 1000);
    const bool hasMin = read.Find("min-freq") != nullptr;
    const bool hasMax = read.Find("max-freq") != nullptr;
    // The two ends come as a pair: both given, or neither, which means 12 to 20000.
    if (hasMin != hasMax)
        BRENVIK_THROW("One of the attributes (freq-min or freq-max) is not defined");
    const int32_t freqLow = hasMin ? std::atoi(read.Text("min-freq", "12").c_str()) : 12;
    const int32_t freqHigh = hasMax ? std::atoi(read.Text("max-freq", "20000").c_str()) : 20000;
    // The axis is logarithmic over the integer ratio of its ends.
    if (freqLow <= 0 || freqHigh / freqLow < 2)
        BRENVIK_THROW("param-eq " + name + ": max-freq (" + std::to_string(freqHigh) +
                      ") must be at least twice min-freq (" + std::to_string(freqLow) + "), both above 0");
    const int32_t dbLines = read.Integer("dB-lines", 2, 1000);
    const int32_t freqLines = read.Integer("freq-lines", 11, 1000);
    const bool drawGrid = ParamEqCurve::ReadsAsOne(read, "draw-grid", "1");
    const bool drawGlow = ParamEqCurve::ReadsAsOne(read, "draw-glow", "0");
    const std::string pin = read.Text("pin-image", "");
    // Parameters are addressed by fixed places in this list, so a short list has to be refused
    // before the first read.
    if (parameters.ids.size() < kRequiredParams)
        BRENVIK_THROW("param-eq " + name + ": " + std::to_string(kRequiredParams) +
                      " parameters are needed, " + std::to_string(parameters.ids.size()) + " given");
    // Painting the grid divides by both counts. A dB-lines of 0 is let through when no grid is
    // drawn, because nothing divides by it then.
    if (freqLines < 1 || (drawGrid && dbLines < 1))
        BRENVIK_THROW("param-eq " + name + ": freq-lines and dB-lines must be at least 1");

    auto editor = std::make_unique<DeprecatedParamEQ>(name, shared.mGenerator, parameters.ids);
    DeprecatedParamEQ& e = *editor;
    if (!pin.empty() && !e.SetImagePath("pin-image", pin, false))
        BRENVIK_THROW("Can't find image " + pin + " for param-eq ");
    for (size_t k = 0; k < kBandCount; ++k)
    {
        const std::string band = std::to_string(k + 1);
        // Attributes count from 1, so min1 and max1 belong to array entry 0. A missing limit stays
        // at -1.
        e.mRangeMin[k] = read.Integer(("min" + band).c_str(), -1, kMaxValue);
        e.mRangeMax[k] = read.Integer(("max" + band).c_str(), -1, kMaxValue);
    }
    e.mColour = colour;
    e.mGridColour = colour.withAlpha(static_cast<juce::uint8>(0x80));
    e.mPointSize = pointSize;
    e.mDbLines = dbLines;
    e.mFreqLines = freqLines;
    e.mDrawGrid = drawGrid;
    e.mDrawGlow = drawGlow;
    ParamEqCurve::Geometry& geo = e.mGeometry;
    geo.freqLow = freqLow;
    geo.freqHigh = freqHigh;
    // The grid needs room for dB labels on the left and frequency labels below. The right and top
    // margins then follow the marker size: a size of 10 gives 10 and 5.
    geo.marginLeft = drawGrid ? 35 : 0;
    geo.marginBottom = drawGrid ? 14 : 0;
    geo.marginRight = drawGrid ? pointSize : 1;
    geo.marginTop = drawGrid ? pointSize / 2 : 1;
    e.IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // Reads the geometry, band limits and parameters set up above, so it has to come after them.
    e.UpdateAll();
    ParamTooltipManager::AddComponent(&e, e, shared.mParamTooltipManager, parameters);
    // Ownership passes to the caller.
    return editor.release();
}

// Goes from the normalised value to a table frequency, through the band's own limits, to a pixel
// column. UpdateAll applies the same limits for the curve, which keeps marker and curve together.
float DeprecatedParamEQ::FrequencyToX(int32_t band, float normalised) const
{
    const auto k = static_cast<size_t>(band - 1);
    const float table = ParamEqCurve::TableFrequency(normalised, mGeometry.freqLow, mGeometry.freqHigh);
    return static_cast<float>(mGeometry.Column(
        ParamEqCurve::IntoRange(table, static_cast<float>(mRangeMin[k]), static_cast<float>(mRangeMax[k]))));
}

// Takes the steps of FrequencyToX in reverse, starting from a whole pixel column. The result is
// not limited here; the mouse handlers clamp it to 0 to 1.
float DeprecatedParamEQ::XToNormalisedFrequency(int32_t band, float x) const
{
    const auto k = static_cast<size_t>(band - 1);
    const float hz =
        ParamEqCurve::OutOfRange(mGeometry.FrequencyAt(std::floor(x)), static_cast<float>(mRangeMin[k]),
                                 static_cast<float>(mRangeMax[k]));
    return ParamEqCurve::NormalisedFrequency(hz, mGeometry.freqLow, mGeometry.freqHigh);
}

// A gain of 1 lies at the top margin and 0 a full plot height below. With a margin of 5 and a plot
// height of 200, a gain of 0.5 is at y = 105.
juce::Point<float> DeprecatedParamEQ::MarkerCentre(int32_t band) const
{
    const auto k = static_cast<size_t>(band - 1);
    return {FrequencyToX(band, mFreqNorm[k]),
            (1.0f - mGainNorm[k]) * mGeometry.PlotHeight() + static_cast<float>(mGeometry.marginTop)};
}

void DeprecatedParamEQ::UpdateAll()
{
    // The size must be current before the curve is rebuilt from the geometry.
    mGeometry.width = getWidth();
    mGeometry.height = getHeight();
    for (int32_t band = 1; band <= static_cast<int32_t>(kBandCount); ++band)
    {
        const auto k = static_cast<size_t>(band - 1);
        const ParamEqCurve::BandPositions at = PositionsOf(band);
        mFreqNorm[k] = ParamEqCurve::ValueAt(*this, at.freq);
        mGainNorm[k] = ParamEqCurve::ValueAt(*this, at.gain);
        // Shelf bands have no Q, so the array starts at band 2: band 2 uses entry 0 and band 3
        // entry 1.
        if (at.q >= 0)
            mQNorm[k - 1] = ParamEqCurve::ValueAt(*this, at.q);
        // Rounding up makes any toggle value above 0 count as on: 0.2 becomes 1.
        mActive[k] = static_cast<int32_t>(std::ceil(ParamEqCurve::ValueAt(*this, at.toggle)));
    }
    const float c = ParamEqCurve::QScale(mGeometry.Ratio());
    // The curve is flat when the first band's gain is at its midpoint and each later band is
    // either off or at its midpoint too. The first band is judged by gain alone.
    bool flat = mGainNorm[0] == 0.5f;
    for (size_t k = 0; k < kBandCount; ++k)
    {
        const ParamEqCurve::Kind kind =
            k == 0 ? ParamEqCurve::kLowShelf
                   : (k == kBandCount - 1 ? ParamEqCurve::kHighShelf : ParamEqCurve::kBell);
        // Only bell bands carry a Q, scaled by the frequency ratio; shelves get a fixed 1.
        const float q = kind == ParamEqCurve::kBell ? ParamEqCurve::QOf(mQNorm[k - 1]) * c : 1.0f;
        const float hz = ParamEqCurve::IntoRange(
            ParamEqCurve::TableFrequency(mFreqNorm[k], mGeometry.freqLow, mGeometry.freqHigh),
            static_cast<float>(mRangeMin[k]), static_cast<float>(mRangeMax[k]));
        mCurve.SetBand(k, kind, hz, ParamEqCurve::GainDb(mGainNorm[k]), q, mActive[k] > 0);
        if (k > 0)
            flat = flat && (mActive[k] <= 0 || mGainNorm[k] == 0.5f);
    }
    mCurve.Rebuild(mGeometry, flat);
}

// The id is ignored: any change reads all bands again. That is why the mouse handlers and the
// resize can pass 0.
void DeprecatedParamEQ::ParamChanged(uint32_t)
{
    DeclarativeUI::GuardCallback("DeprecatedParamEQ::ParamChanged",
                                 [&]
                                 {
                                     UpdateAll();
                                     repaint();
                                 });
}

void DeprecatedParamEQ::UpdateAfterChildrenLoading()
{
    // The height at loading is the reference by which the curve stroke and pin image scale later.
    mRefHeight = getHeight();
    const juce::Image& pin = GetImage("pin-image");
    // A height of 0 stands for no pin, both when painting and when testing for a hit.
    mPinImageHeight = pin.isValid() ? pin.getHeight() : 0;
}

void DeprecatedParamEQ::UpdateChildrenBounds()
{
    // A new size changes the geometry, so the curve is rebuilt just as for a parameter change.
    ParamChanged(0);
}

void DeprecatedParamEQ::DrawBackground(juce::Graphics& g)
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    const float s = mRefHeight > 0 ? static_cast<float>(h) / static_cast<float>(mRefHeight) : 1.0f;
    const ParamEqCurve::Geometry& geo = mGeometry;
    const int32_t end = geo.EndColumn();
    if (mDrawGrid)
    {
        g.setFont(juce::Font(8.0f));
        // Label width: a left margin of 35 gives 33, and half of that, 16, centres a label on its
        // column.
        const int32_t d = geo.marginLeft - 2;
        const int32_t h2 = d / 2;
        const int32_t labelTop = h - 8;
        const auto label = [&](const std::string& text, int x, int width)
        {
            g.setColour(mColour);
            g.drawText(text, x, labelTop, width, 8, juce::Justification::centred, false);
        };
        label(ParamEqCurve::FormatAxisValue(geo.freqLow) + "Hz", geo.marginLeft - h2, d);
        const auto ratio = static_cast<float>(geo.Ratio());
        for (int32_t i = 1; i <= mFreqLines; ++i)
        {
            // Lines are evenly spaced on the logarithmic axis. From 12 to 20000 the whole ratio is
            // 1666, so the last step computes 12 * 1666 = 19992; the final label therefore prints
            // the configured high end instead.
            const float f = static_cast<float>(geo.freqLow) *
                            std::pow(ratio, static_cast<float>(i) / static_cast<float>(mFreqLines));
            const int32_t x = geo.Column(f);
            if (i < mFreqLines)
            {
                g.setColour(mGridColour);
                g.fillRect(x, geo.marginTop, 1, h - geo.marginBottom - geo.marginTop);
                label(ParamEqCurve::FormatAxisValue(f), x - 3 - h2, d);
            }
            else
            {
                label(ParamEqCurve::FormatAxisValue(geo.freqHigh), x - h2 - 12, geo.marginRight + d);
            }
        }
        // With a range of 40 and 2 lines the step is 20, giving rows at -40, -20, 0, 20 and 40.
        const int32_t step = geo.gainRange / mDbLines;
        const int32_t lineEnd = static_cast<int32_t>(static_cast<float>(end) - 0.5f);
        for (int32_t j = -mDbLines; j <= mDbLines; ++j)
        {
            const auto y = static_cast<int32_t>(std::floor(geo.Row(static_cast<float>(step * j))));
            // The outermost rows get a label but no line, as the frame drawn below runs there. The
            // zero row stands out in the full colour.
            if (j > -mDbLines && j < mDbLines)
            {
                g.setColour(j == 0 ? mColour : mGridColour);
                g.fillRect(geo.marginLeft, y, std::max(0, lineEnd - geo.marginLeft), 1);
            }
            g.setColour(mColour);
            g.drawText(ParamEqCurve::FormatAxisValue(static_cast<double>(geo.gainRange) * j / mDbLines) +
                           " db",
                       0, y - 4, geo.marginLeft - 4, 8, juce::Justification::centred, false);
        }
        g.setColour(mColour);
        g.drawRoundedRectangle(static_cast<float>(geo.marginLeft), static_cast<float>(geo.marginTop),
                               static_cast<float>(end) - 1.5f - static_cast<float>(geo.marginLeft),
                               geo.PlotHeight() - 1.0f, 4.0f, 2.0f);
    }
    mCurve.StrokeCurve(g, mColour, s, mDrawGlow);
    if (!g.getClipBounds().isEmpty() && !mCurve.GetFillPath().isEmpty())
    {
        const juce::Colour fill = GetForeground().GetColour();
        const auto half = static_cast<juce::uint8>(std::min(255L, std::lround(fill.getAlpha() * 0.5f)));
        // The fill is strongest towards the top and bottom, at half the foreground's alpha, and
        // fades to nothing at mid-height.
        juce::ColourGradient gradient(fill.withAlpha(half), 0.0f, 0.75f * static_cast<float>(h),
                                      fill.withAlpha(half), 0.0f, 0.25f * static_cast<float>(h), false);
        gradient.addColour(0.5, fill.withAlpha(static_cast<juce::uint8>(0)));
        g.setGradientFill(gradient);
        g.fillPath(mCurve.GetFillPath());
    }
    g.setColour(mColour);
    const juce::Image& pin = mPinImageHeight > 0 ? GetImage("pin-image") : juce::Image();
    for (int32_t band = 1; band <= static_cast<int32_t>(kBandCount); ++band)
    {
        // Bands that are off have no marker, and mouseDown skips them in the same way.
        if (mActive[static_cast<size_t>(band - 1)] <= 0)
            continue;
        const juce::Point<float> centre = MarkerCentre(band);
        const auto x = static_cast<int32_t>(centre.x);
        const auto y = static_cast<int32_t>(centre.y);
        if (pin.isValid() && mRefHeight > 0)
        {
            // The pin scales with the widget and is drawn square: a height of 20 at a reference of
            // 200 becomes 30 at 300.
            const int32_t l = h * mPinImageHeight / mRefHeight;
            g.drawImage(pin, juce::Rectangle<int>(x - l / 2, y - l / 2, l, l).toFloat());
            continue;
        }
        // Without a pin the marker is a dot of constant size with the band number beneath it.
        const int32_t p = mPointSize;
        g.fillEllipse(static_cast<float>(x - p / 2), static_cast<float>(y - p / 2), static_cast<float>(p),
                      static_cast<float>(p));
        g.drawText(std::to_string(band), x - p / 2, y + p / 2 + 2, p, 10, juce::Justification::centred, true);
    }
    juce::ignoreUnused(w);
}

// ---- Mouse ----

bool DeprecatedParamEQ::Takes(const juce::MouseEvent&) const
{
    return isEnabled() || GetReactToMouseWhenDisabled();
}

// Opens or closes the edit on frequency, gain and Q together, even though one event writes only
// some of them: the popup state is read anew at each event, so a single drag can switch between
// moving and changing Q. Needs mDraggedBand to be a real band.
void DeprecatedParamEQ::EditBand(bool begin)
{
    const ParamEqCurve::BandPositions at = PositionsOf(mDraggedBand);
    for (const int32_t position : {at.freq, at.gain, at.q})
    {
        // Has to come before the cast, which would turn -1 into a huge index.
        if (position < 0)
            continue;
        if (IParameterController* controller = FindControllerAt(static_cast<size_t>(position)))
        {
            if (begin)
                controller->BeginEdit();
            else
                controller->EndEdit();
        }
    }
}

// The amount has two meanings. Without popup it is the new gain; with popup it is the distance
// dragged down, taken from the Q at the press. A Q of 0.6 and 50 pixels down in a plot of 200 give
// 0.6 - 0.25 = 0.35. A popup drag on a shelf writes nothing.
void DeprecatedParamEQ::SetBandFromMouse(int32_t band, float amount, bool popup, float normalised)
{
    const ParamEqCurve::BandPositions at = PositionsOf(band);
    if (!popup)
    {
        ParamEqCurve::WriteAt(*this, at.freq, normalised, true);
        ParamEqCurve::WriteAt(*this, at.gain, amount, true);
    }
    else if (at.q >= 0)
    {
        ParamEqCurve::WriteAt(*this, at.q, std::clamp(mQAtPress - amount, 0.0f, 1.0f), true);
    }
}

void DeprecatedParamEQ::mouseDown(const juce::MouseEvent& e)
{
    if (!Takes(e))
        return;
    DeclarativeUI::GuardCallback(
        "DeprecatedParamEQ::mouseDown",
        [&]
        {
            // Forgets any earlier band, so a press that misses cannot drag it.
            mDraggedBand = -1;
            const juce::Point<float> mouse{static_cast<float>(e.x), static_cast<float>(e.y)};
            int32_t candidate = -1;
            float best = 0.0f;
            for (int32_t band = 1; band <= static_cast<int32_t>(kBandCount); ++band)
            {
                if (mActive[static_cast<size_t>(band - 1)] <= 0)
                    continue;
                const juce::Point<float> offset = MarkerCentre(band) - mouse;
                const float d2 = offset.x * offset.x + offset.y * offset.y;
                // The nearest active marker wins, and on a tie the lower band stays. The first
                // candidate must lie within a squared distance of 100000, about 316 pixels.
                if ((candidate < 0 && d2 < 100000.0f) || (candidate >= 0 && d2 < best))
                {
                    candidate = band;
                    best = d2;
                }
            }
            if (candidate < 0)
                return;
            // The reach is compared with a squared distance: a marker size of 10 gives 30, about
            // 5.5 pixels from the centre. With a pin it is the square of half its drawn height.
            float reach = static_cast<float>(3 * mPointSize);
            if (mPinImageHeight >= 1 && mRefHeight > 0)
            {
                const float r = 0.5f * static_cast<float>(getHeight()) * static_cast<float>(mPinImageHeight) /
                                static_cast<float>(mRefHeight);
                reach = static_cast<float>(static_cast<int32_t>(r * r));
            }
            if (best > reach)
                return;
            // EditBand reads mDraggedBand, so this is set first, and the edit is open before any
            // value is written.
            mDraggedBand = candidate;
            EditBand(true);
            // Q is kept as it was at the press because drags report their total distance, not the
            // last step.
            if (candidate == 2 || candidate == 3)
                mQAtPress = mQNorm[static_cast<size_t>(candidate - 2)];
            const bool popup = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
            const float v =
                std::clamp(XToNormalisedFrequency(candidate, static_cast<float>(e.x)), 0.0f, 1.0f);
            const float plotH = mGeometry.PlotHeight() > 0.0f ? mGeometry.PlotHeight() : 1.0f;
            // A popup press passes 0, which leaves Q where it was. Otherwise this reverses
            // MarkerCentre: with a margin of 5 and a plot height of 200, y = 105 gives 0.5, so the
            // press alone already moves the marker to the mouse.
            const float gain =
                popup
                    ? 0.0f
                    : std::clamp((static_cast<float>(mGeometry.marginTop) - static_cast<float>(e.y)) / plotH +
                                     1.0f,
                                 0.0f, 1.0f);
            SetBandFromMouse(candidate, gain, popup, v);
            ParamChanged(0);
        });
    // The returns above leave only the lambda, so the base handler also runs for a press that hits
    // no marker, and after a hit it runs once the values are written.
    SmartComponent::mouseDown(e);
}

void DeprecatedParamEQ::mouseDrag(const juce::MouseEvent& e)
{
    if (!Takes(e))
        return;
    DeclarativeUI::GuardCallback(
        "DeprecatedParamEQ::mouseDrag",
        [&]
        {
            if (mDraggedBand < 1)
                return;
            const bool popup = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
            const float v =
                std::clamp(XToNormalisedFrequency(mDraggedBand, static_cast<float>(e.x)), 0.0f, 1.0f);
            // A plot without height would divide by zero, so 1 stands in for it.
            const float plotH = mGeometry.PlotHeight() > 0.0f ? mGeometry.PlotHeight() : 1.0f;
            float amount = 0.0f;
            // Positive when dragged down, which lowers Q. It is measured from the press and may
            // reach a full plot height either way.
            if (popup)
                amount = std::clamp(static_cast<float>(std::lround(e.getDistanceFromDragStartY())) / plotH,
                                    -1.0f, 1.0f);
            else
                amount = std::clamp(
                    (static_cast<float>(mGeometry.marginTop) - static_cast<float>(e.y)) / plotH + 1.0f, 0.0f,
                    1.0f);
            SetBandFromMouse(mDraggedBand, amount, popup, v);
            ParamChanged(0);
        });
    SmartComponent::mouseDrag(e);
}

void DeprecatedParamEQ::mouseUp(const juce::MouseEvent& e)
{
    if (!Takes(e))
        return;
    DeclarativeUI::GuardCallback("DeprecatedParamEQ::mouseUp",
                                 [&]
                                 {
                                     if (mDraggedBand < 1)
                                         return;
                                     // The edit must be closed before the band is cleared, since
                                     // EditBand looks the band up. Clearing it also keeps the
                                     // destructor from closing the edit again.
                                     EditBand(false);
                                     mDraggedBand = -1;
                                 });
    SmartComponent::mouseUp(e);
}

} // namespace Brenvik::JuceBrenvikLib
