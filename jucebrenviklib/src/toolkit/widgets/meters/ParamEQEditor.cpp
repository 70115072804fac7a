/*
 * Turns the editor's bound parameter values into a drawn equaliser curve and turns mouse gestures
 * on the band handles back into parameter values. UpdateAll is the hub: it takes the component's
 * size into the geometry, caches each band's values and places its handle, derives the filter
 * sections from those caches, and rebuilds the paths that DrawBackground paints. That order
 * matters, because each step reads what the one before it stored. Drags run the same frequency
 * mapping in reverse, write the parameters and then call UpdateAll, so handles and curve follow
 * what the parameters hold.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/ParamEQEditor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Eleven breakpoints in Hz bound ten segments, and a normalised value moves linearly within a
// segment. Over the whole table 0.5 lands on index 5, which is 2018 Hz.
constexpr std::array<float, 11> kFreqTable{20.0f,     130.105f,  319.81f, 661.677f,   1204.197f, 2018.0f,
                                           3242.058f, 5129.896f, 8095.8f, 12761.026f, 20000.0f};
// The integer parts of table entries 1 to 9, then 19999 so that 20000 exceeds all ten and gets
// index 10. Keep them in step with kFreqTable when either changes.
constexpr std::array<int32_t, 10> kFreqThresholds{130, 319, 661, 1204, 2017, 3242, 5129, 8095, 12761, 19999};
// Amplitude factors, not dB. Steps of 0.1 up to 1.0 and steps of 1 above it put unity at index 9,
// the exact middle, so a normalised gain of 0.5 means no change.
constexpr std::array<float, 19> kGainTable{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                           2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr std::array<float, 6> kQTable{1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};
constexpr int32_t kParamEqPointReference = 26;

// The thresholds that hz exceeds; -1 below 20 Hz.
int32_t TableIndex(int32_t hz)
{
    if (hz < 20)
        return -1;
    // 20 Hz exceeds none and gives 0, 131 Hz gives 1, 20000 Hz gives 10. The result is therefore
    // also the index of the last table entry at or below hz, give or take the fractions the
    // thresholds drop.
    return static_cast<int32_t>(
        std::count_if(kFreqThresholds.begin(), kFreqThresholds.end(), [hz](int32_t t) { return hz > t; }));
}

// Linear interpolation over equally spaced entries. v must not be negative, since it becomes an
// unsigned index; GainDb and QOf sort out such values before calling.
template <size_t N> float Interpolated(const std::array<float, N>& table, float v)
{
    const float y = v * static_cast<float>(N - 1);
    // Capped at the last segment so that table[k + 1] exists: v = 1 reads that segment at fraction
    // 1 and yields the last entry.
    const auto k = std::min(static_cast<size_t>(y), N - 2);
    return table[k] + (table[k + 1] - table[k]) * (y - static_cast<float>(k));
}

} // namespace

bool ParamEqCurve::ReadsAsOne(const WidgetAttributeReader& read, const char* name, const char* absent)
{
    // atoi stops at the first character that is no digit, so "1.5" counts as set, while "true",
    // "2" and an empty text do not.
    return std::atoi(read.Text(name, absent).c_str()) == 1;
}

// ---- Response ----

int32_t ParamEqCurve::Geometry::Ratio() const
{
    // Integer division: 20000 / 12 gives 1666, so the axis spans 12 Hz to 19992 Hz. The lower
    // bound of 2 also keeps log(Ratio()), a divisor in Column and EndColumn, above zero.
    return std::max(2, freqLow > 0 ? freqHigh / freqLow : 2);
}

// Equal frequency ratios take equal widths. hz and freqLow must be positive for the logarithm.
// With the default range and a plot width of 1000, 2018 Hz lands at 0.6908 of the width, column
// 690 plus the left margin.
int32_t ParamEqCurve::Geometry::Column(float hz) const
{
    return static_cast<int32_t>(
        std::floor(static_cast<float>(marginLeft) + PlotWidth() * std::log(hz / static_cast<float>(freqLow)) /
                                                        std::log(static_cast<float>(Ratio()))));
}

float ParamEqCurve::Geometry::FrequencyAt(float x) const
{
    // Stands in for an empty plot, so that a drag before layout does not divide by zero.
    const float w = PlotWidth() > 0.0f ? PlotWidth() : 1.0f;
    return static_cast<float>(freqLow) *
           std::pow(static_cast<float>(Ratio()), (x - static_cast<float>(marginLeft)) / w);
}

// Maps +gainRange to the top margin and -gainRange to the bottom one. With height 301, the default
// margins and a range of 30, 0 dB is row 151, +30 dB row 1 and +20 dB row 51.
float ParamEqCurve::Geometry::Row(float dB) const
{
    return static_cast<float>(height - marginBottom) -
           (static_cast<float>(gainRange) + dB) * PlotHeight() / (2.0f * static_cast<float>(gainRange));
}

int32_t ParamEqCurve::Geometry::EndColumn() const
{
    // Uses the real quotient freqHigh / freqLow over the truncated Ratio(), so it can lie slightly
    // beyond the plot width; in doubles, because the floor decides which column is last.
    return static_cast<int32_t>(
        std::floor(static_cast<double>(marginLeft) +
                   static_cast<double>(PlotWidth()) *
                       std::log(static_cast<double>(freqHigh) / static_cast<double>(freqLow)) /
                       std::log(static_cast<double>(Ratio()))));
}

// Only the table part from entry low + 1 on is used. For 12 to 20000 Hz, low is -1 and high is 10,
// giving ten segments: v = 0.5 gives y = 5, entry 5, 2018 Hz, and v = 0 gives 20 Hz although the
// axis starts at 12.
float ParamEqCurve::TableFrequency(float v, int32_t freqLow, int32_t freqHigh)
{
    const int32_t low = TableIndex(freqLow);
    const int32_t high = TableIndex(freqHigh);
    if (v >= 1.0f)
        return static_cast<float>(freqHigh);
    // A negative value takes the first usable entry, the same frequency as v = 0.
    if (v < 0.0f)
        return kFreqTable[static_cast<size_t>(low + 1)];
    const int32_t segments = std::max(1, high - low - 1);
    const float y = v * static_cast<float>(segments);
    const auto k = static_cast<int32_t>(y);
    // Kept within 0 to 9 so that the entry after it, read on the next line, is still in the table.
    const auto at = static_cast<size_t>(std::clamp(low + 1 + k, 0, 9));
    return kFreqTable[at] + (kFreqTable[at + 1] - kFreqTable[at]) * (y - static_cast<float>(k));
}

float ParamEqCurve::NormalisedFrequency(float hz, int32_t freqLow, int32_t freqHigh)
{
    const int32_t low = TableIndex(freqLow);
    const int32_t high = TableIndex(freqHigh);
    const int32_t segments = std::max(1, high - low - 1);
    // Searches from the top, so the first entry not above hz starts the segment that holds it. For
    // 12 to 20000 Hz, 2018 Hz stops at j = 5 with fraction 0, and (5 + 0) / 10 gives back 0.5.
    for (int32_t j = high; j >= low + 1 && j >= 0; --j)
    {
        const auto at = static_cast<size_t>(j);
        if (hz < kFreqTable[at])
            continue;
        // At or above the top entry there is no segment to interpolate in, and entry at + 1 may
        // not exist.
        if (j == high || at + 1 >= kFreqTable.size())
            return 1.0f;
        const float v = (static_cast<float>(j - low - 1) +
                         (hz - kFreqTable[at]) / (kFreqTable[at + 1] - kFreqTable[at])) /
                        static_cast<float>(segments);
        return std::clamp(v, 0.0f, 1.0f);
    }
    // Below the first usable entry: a handle dragged into the 12 to 20 Hz stretch of the axis
    // stores 0 and returns to 20 Hz.
    return 0.0f;
}

float ParamEqCurve::IntoRange(float hz, float rangeMin, float rangeMax)
{
    // An unset range (0, 0), a negative minimum or a reversed pair means no remapping. The negated
    // test also catches bounds that are NaN.
    if (!(rangeMin >= 0.0f && rangeMin < rangeMax))
        return hz;
    // The constants are 1 / 19980 and 20 / 19980, so the clamped term is (hz - 20) / 19980. With a
    // range of 20 to 1000, 10010 Hz gives 0.5 and is shown at 510 Hz.
    return rangeMin + (rangeMax - rangeMin) * std::clamp(hz * 5.005005e-05f - 0.001001001f, 0.0f, 1.0f);
}

float ParamEqCurve::OutOfRange(float hz, float rangeMin, float rangeMax)
{
    if (!(rangeMin >= 0.0f && rangeMin < rangeMax))
        return hz;
    // Undoes IntoRange: 510 Hz in a range of 20 to 1000 is 0.5 again and returns 10010 Hz.
    // Frequencies outside the range stick to its ends.
    return 20.0f + 19980.0f * std::clamp((hz - rangeMin) / (rangeMax - rangeMin), 0.0f, 1.0f);
}

// Reads an amplitude factor from the table and converts it: 0 gives -20 dB, 1 gives +20 dB, and
// 0.75 falls halfway between 5 and 6, about 14.8 dB. 0.5 gives exactly 0 dB, which SetBand and the
// flat test in UpdateAll rely on.
float ParamEqCurve::GainDb(float normalised)
{
    float a = 0.1f;
    if (normalised >= 1.0f)
        a = 10.0f;
    else if (normalised >= 0.0f)
        a = Interpolated(kGainTable, normalised);
    return 20.0f * std::log10(a);
}

// Five segments that mostly double: 0.5 gives y = 2.5, halfway between 4 and 8, a Q of 6. Values
// outside 0 to 1 take the end entries.
float ParamEqCurve::QOf(float normalised)
{
    if (normalised >= 1.0f)
        return 20.0f;
    if (normalised < 0.0f)
        return 1.0f;
    return Interpolated(kQTable, normalised);
}

float ParamEqCurve::QScale(int32_t ratio)
{
    // A ratio of 1000, three decades, gives 1. The default 1666 gives about 0.95, and a narrower
    // axis gives a larger factor: 1.59 for a ratio of 10.
    return std::pow(2.0f, 1.0f - std::log10(static_cast<float>(ratio)) / 3.0f);
}

std::string ParamEqCurve::FormatAxisValue(double x)
{
    const double v = x >= 1000.0 ? x / 1000.0 : x;
    // Truncated to one decimal; the small offset keeps 142.3 from reading
    // 142.2 through binary rounding.
    const double a = std::floor(v * 10.0 + 1e-9) * 0.1;
    char text[48];
    // Multiplying by 0.1 leaves rounding noise, so a whole number is recognised with a tolerance
    // and printed without a decimal: 20 rather than 20.0.
    if (std::abs(a - std::round(a)) > 1e-6)
        std::snprintf(text, sizeof(text), "%.1f", a);
    else
        std::snprintf(text, sizeof(text), "%.0f", std::round(a));
    return std::string(text) + (x >= 1000.0 ? "K" : "");
}

float ParamEqCurve::ValueAt(const IViewControlled& view, int32_t position)
{
    // The sign is tested before the cast, as -1, the mark for "no such parameter", would turn into
    // a huge index.
    const IParameterController* controller =
        position < 0 ? nullptr : view.FindControllerAt(static_cast<size_t>(position));
    const float value = controller == nullptr ? 0.0f : controller->GetValue();
    // A value that is no number would reach integer casts of the layout.
    return std::isfinite(value) ? value : 0.0f;
}

void ParamEqCurve::WriteAt(const IViewControlled& view, int32_t position, float value, bool notify)
{
    if (position < 0)
        return;
    if (IParameterController* controller = view.FindControllerAt(static_cast<size_t>(position)))
        controller->SetValue(notify, value);
}

void ParamEqCurve::SetBand(size_t band, Kind kind, float hz, float dB, float q, bool active)
{
    if (band >= mSections.size())
        return;
    // Resetting first leaves the identity section (b0 = 1, the rest 0). A band at 0 dB thus
    // multiplies the response by 1 even when active, and nothing of its previous shape survives.
    Section& s = mSections[band];
    s = {};
    s.active = active;
    if (dB == 0.0f)
        return;
    // The tangent places the analogue prototype's frequency exactly on hz after the bilinear
    // transform. hz has to stay below half the sample rate, 22050 Hz, where the tangent runs to
    // infinity.
    const double k = std::tan(juce::MathConstants<double>::pi * static_cast<double>(hz) / kSampleRate);
    // The size of the gain without its sign: +20 dB and -20 dB both give 10. The sections below
    // are built as boosts.
    const double v = std::pow(10.0, std::abs(static_cast<double>(dB)) / 20.0);
    const double k2 = k * k;
    const double r2 = std::sqrt(2.0);
    const double r2v = std::sqrt(2.0 * v);
    std::array<double, 3> num{};
    std::array<double, 3> den{};
    switch (kind)
    {
    // At 0 Hz the numerator sums to 4 * v * k2 and the denominator to 4 * k2, so the gain there is
    // v; far above hz it falls to 1.
    case kLowShelf:
        num = {1.0 + r2v * k + v * k2, 2.0 * (v * k2 - 1.0), 1.0 - r2v * k + v * k2};
        den = {1.0 + r2 * k + k2, 2.0 * (k2 - 1.0), 1.0 - r2 * k + k2};
        break;
    // The mirror image of the low shelf: v now sits on the terms that remain at half the sample
    // rate, where the quotient is 4 * v / 4, and the gain at 0 Hz is 1.
    case kHighShelf:
        num = {v + r2v * k + k2, 2.0 * (k2 - v), v - r2v * k + k2};
        den = {1.0 + r2 * k + k2, 2.0 * (k2 - 1.0), 1.0 - r2 * k + k2};
        break;
    default:
    {
        // Keeps the divisions by Q finite when a caller passes zero or a negative value.
        const double qq = std::max(1e-3, static_cast<double>(q));
        num = {1.0 + v * k / qq + k2, 2.0 * (k2 - 1.0), 1.0 - v * k / qq + k2};
        den = {1.0 + k / qq + k2, 2.0 * (k2 - 1.0), 1.0 - k / qq + k2};
        break;
    }
    }
    // A cut is the boost's reciprocal.
    if (dB < 0.0f)
        std::swap(num, den);
    // Divided by den[0] after the swap, so for a cut the divisor is the boost's numerator term.
    // GetMagnitude assumes a leading denominator coefficient of 1.
    s.b0 = num[0] / den[0];
    s.b1 = num[1] / den[0];
    s.b2 = num[2] / den[0];
    s.a1 = den[1] / den[0];
    s.a2 = den[2] / den[0];
}

// Evaluates each section on the unit circle, with z1 as the one-sample delay at hz. Multiplying
// magnitudes adds the bands in dB: two bands of +6 dB at the same frequency show +12 dB.
double ParamEqCurve::GetMagnitude(double hz) const
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / kSampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    double product = 1.0;
    for (const Section& s : mSections)
        if (s.active)
            product *= std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
    return product;
}

void ParamEqCurve::Rebuild(const Geometry& geometry, bool flat)
{
    // Cleared before the size check, so an editor without a plot area ends up with empty paths and
    // not with those of its former size.
    mCurvePath.clear();
    mFillPath.clear();
    if (geometry.width <= 0 || geometry.height <= 0 || geometry.PlotWidth() <= 0.0f)
        return;
    const float top = static_cast<float>(geometry.marginTop);
    const float bottom = top + geometry.PlotHeight();
    const auto rowOf = [&](double hz)
    {
        // The floor of 1e-12, or -240 dB, keeps the logarithm away from zero.
        const double magnitude = std::max(GetMagnitude(hz), 1e-12);
        const float row = geometry.Row(static_cast<float>(20.0 * std::log10(magnitude)));
        // The bounds are ordered first because margins larger than the height make PlotHeight
        // negative, and std::clamp needs its lower bound not to exceed the upper.
        return std::clamp(row, std::min(top, bottom), std::max(top, bottom));
    };
    const float halfPlot = 0.5f * geometry.PlotHeight();
    mCurvePath.startNewSubPath(static_cast<float>(geometry.marginLeft),
                               rowOf(static_cast<double>(geometry.freqLow)));
    // The fill hangs from this middle line: boosts are shaded upwards from it and cuts downwards.
    mFillPath.startNewSubPath(0.0f, halfPlot);

    // One sample per pixel column. rows[0] belongs to column marginLeft + 1, as the curve's start
    // point already covers marginLeft, and the last sample is column end - 1.
    const int32_t end = geometry.EndColumn();
    std::vector<float> rows;
    for (int32_t x = geometry.marginLeft + 1; static_cast<float>(x) < static_cast<float>(end) - 0.5f; ++x)
    {
        // A flat response has the same row everywhere, so one evaluation of the filters serves all
        // columns.
        if (flat && !rows.empty())
            rows.push_back(rows.front());
        else
            rows.push_back(rowOf(geometry.FrequencyAt(static_cast<float>(x))));
    }
    if (rows.empty())
        return;
    if (!flat)
    {
        // Averages from a copy, since writing into rows while reading it would feed smoothed
        // values into the next mean.
        const std::vector<float> raw = rows;
        const auto n = static_cast<int32_t>(raw.size());
        for (int32_t k = 0; k < n; ++k)
        {
            // The window shrinks towards the ends to stay centred and inside the data: the first
            // and last rows are kept, their neighbours average 3 rows and the others 5.
            const int32_t h = std::min({k, n - 1 - k, 2});
            float sum = 0.0f;
            for (int32_t i = k - h; i <= k + h; ++i)
                sum += raw[static_cast<size_t>(i)];
            rows[static_cast<size_t>(k)] = sum / static_cast<float>(2 * h + 1);
        }
    }
    mFillPath.lineTo(0.0f, rows.front());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto x = static_cast<float>(geometry.marginLeft + 1 + static_cast<int32_t>(i));
        mCurvePath.lineTo(x, rows[i]);
        mFillPath.lineTo(x, rows[i]);
    }
    // The fill continues at the last row to the right edge of the component, as it began at x = 0,
    // and so covers the side margins that the curve leaves free.
    mFillPath.lineTo(static_cast<float>(geometry.width), rows.back());
    mFillPath.lineTo(static_cast<float>(geometry.width), halfPlot);
    mFillPath.closeSubPath();
}

void ParamEqCurve::StrokeCurve(juce::Graphics& g, juce::Colour colour, float scale, bool glow) const
{
    if (glow)
    {
        ALookAndFeel::GetInstance()->StrokeGlowingPath(g, mCurvePath, colour, 3.0f * scale, 30.0f * scale);
        return;
    }
    g.setColour(colour);
    g.strokePath(mCurvePath, juce::PathStrokeType(3.0f * scale, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
}

// ---- Editor ----

ParamEQ::ParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    // Listeners learn of a click as the press lands.
    SetClickOnMouseDown(true);
    // SetBand ignores bands beyond this count, so the sections must exist before the first update.
    mCurve.SetBandCount(kBandCount);
}

ParamEQ::~ParamEQ()
{
    for (auto point = mPoints.rbegin(); point != mPoints.rend(); ++point)
        removeChildComponent(point->get());
    while (!mPoints.empty())
        mPoints.pop_back();
}

// Shelves take three parameters and bells four, as shelves have no Q. Band 2 gives 7, 8, 9 and 10;
// the five bands fill positions 0 to 17 without gaps, which is why kRequiredParams is 18.
ParamEqCurve::BandPositions ParamEQ::PositionsOf(size_t band)
{
    if (band == 0)
        return {0, 1, -1, 2};
    if (band == kBandCount - 1)
        return {15, 16, -1, 17};
    const auto i = static_cast<int32_t>(band);
    return {4 * i - 1, 4 * i, 4 * i + 1, 4 * i + 2};
}

ParamEQ* ParamEQ::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    const juce::Colour colour = read.Colour("color", juce::Colour(0x00000000u));
    constexpr int32_t kMaxLines = 1000;
    const int32_t pointSize = read.Integer("point-size", 10, 1000);
    const int32_t dbLines = read.Integer("dB-lines", 2, kMaxLines);
    const int32_t freqLines = read.Integer("freq-lines", 1, kMaxLines);
    const bool drawGrid = ParamEqCurve::ReadsAsOne(read, "draw-grid", "1");
    const bool drawGlow = ParamEqCurve::ReadsAsOne(read, "draw-glow", "0");
    const std::string pin = read.Text("pin-image", "");
    const bool invertedQ = ParamEqCurve::ReadsAsOne(read, "inverted-q", "0");
    if (parameters.ids.size() < kRequiredParams)
        BRENVIK_THROW("param-eq " + name + ": " + std::to_string(kRequiredParams) +
                      " parameters are needed, " + std::to_string(parameters.ids.size()) + " given");
    if (freqLines < 1)
        BRENVIK_THROW("mNumGridLines must be greater than 0. ParamEQEditor");
    // The dB spacing divides by it; a negative count draws no dB grid.
    if (drawGrid && dbLines == 0)
        BRENVIK_THROW("param-eq " + name + ": dB-lines must not be 0 with the grid drawn");

    // Held by a unique_ptr until the end, so a throw on the way frees the editor. The raw pointer
    // released at the end passes ownership to the caller.
    auto editor = std::make_unique<ParamEQ>(name, shared.mGenerator, parameters.ids);
    ParamEQ& e = *editor;
    if (!pin.empty() && !e.SetImagePath("pin-image", pin, false))
        BRENVIK_THROW("Can't find image " + pin + " for param-eq ");
    e.mColour = colour;
    // 0x33 is 51 of 255, a fifth of full opacity. It replaces the alpha of the colour and does not
    // scale it.
    e.mGridColour = colour.withAlpha(static_cast<juce::uint8>(0x33));
    e.mPointSize = pointSize;
    e.mDbLines = dbLines;
    e.mFreqLines = freqLines;
    e.mDrawGrid = drawGrid;
    e.mDrawGlow = drawGlow;
    e.mInvertedQ = invertedQ;
    for (size_t b = 0; b < kBandCount; ++b)
        if (const IParameterController* freq = e.FindControllerAt(static_cast<size_t>(PositionsOf(b).freq)))
        {
            const MappingTools::PotardMapping& mapping = freq->GetMapping();
            // A plain 0 to 1 mapping carries no range in Hz, so the band keeps its defaults: 20 to
            // 20000 for the first band, and 0, 0 for the others, which IntoRange passes through.
            if (mapping.min != 0.0f || mapping.max != 1.0f)
            {
                e.mRangeMin[b] = mapping.min;
                e.mRangeMax[b] = mapping.max;
            }
        }
    e.GetPointAttributes().colour = colour;
    const float scale = e.GetScale() > 0.0f ? e.GetScale() : 1.0f;
    const int side = std::max(1, static_cast<int>(static_cast<float>(pointSize) * scale));
    // The points must all exist before UpdateAll, because UpdateBand reaches into mPoints for
    // every band. The index given here is the band number that comes back in the Point callbacks.
    for (size_t i = 0; i < kBandCount; ++i)
    {
        auto point =
            std::make_unique<DraggablePoint>("Point " + std::to_string(i), &e, static_cast<int32_t>(i),
                                             juce::Point<int>(), kParamEqPointReference);
        point->setSize(side, side);
        point->SetColour(colour);
        e.addAndMakeVisible(*point);
        e.mPoints.push_back(std::move(point));
    }
    // The nineteenth parameter is optional. Without it the id is -1, which makes SelectBand do
    // nothing.
    e.mSelectedBandId = parameters.ids.size() > kSelectedBandPosition
                            ? static_cast<int32_t>(parameters.ids[kSelectedBandPosition])
                            : -1;
    e.IViewControlled::InitFromXML(node, name, shared, parameters, false);
    e.UpdateAll();
    return editor.release();
}

// Normalised value to table frequency, then into the band's range, then to a column. PointDragged
// walks the same chain backwards, so a change to one side needs the matching change to the other.
int32_t ParamEQ::FrequencyToX(size_t band, float normalised) const
{
    const float table = ParamEqCurve::TableFrequency(normalised, mGeometry.freqLow, mGeometry.freqHigh);
    return mGeometry.Column(ParamEqCurve::IntoRange(table, mRangeMin[band], mRangeMax[band]));
}

void ParamEQ::UpdateBand(size_t band)
{
    const ParamEqCurve::BandPositions at = PositionsOf(band);
    mFreqNorm[band] = ParamEqCurve::ValueAt(*this, at.freq);
    mGainNorm[band] = ParamEqCurve::ValueAt(*this, at.gain);
    // Only bells, bands 1 to 3, have a Q position, so band - 1 stays within the three entries of
    // mQNorm.
    if (at.q >= 0)
        mQNorm[band - 1] = ParamEqCurve::ValueAt(*this, at.q);
    // Rounded up, so that a toggle value anywhere above 0 and up to 1 counts as on.
    mActive[band] = static_cast<int32_t>(std::ceil(ParamEqCurve::ValueAt(*this, at.toggle)));
    DraggablePoint& point = *mPoints[band];
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    // Without a size the relative position would divide by zero. The values cached above are still
    // refreshed, so the next layout starts from current data.
    if (w > 0 && h > 0)
    {
        const auto x = static_cast<float>(FrequencyToX(band, mFreqNorm[band]));
        // The row is linear in the normalised gain and not in dB: gain 1 puts the handle at the
        // top margin, while the curve's +20 dB lies lower on a 30 dB scale. The two meet at 0.5.
        // PointDragged inverts this formula, not Row.
        const auto y = static_cast<float>(
            static_cast<int32_t>((1.0f - mGainNorm[band]) * mGeometry.PlotHeight()) + mGeometry.marginTop);
        point.SetRelativePosition({x / static_cast<float>(w), y / static_cast<float>(h)});
        const float half = static_cast<float>(point.getWidth()) / 2.0f;
        point.setBounds(static_cast<int>(x - half), static_cast<int>(y - half), point.getWidth(),
                        point.getHeight());
    }
    point.setVisible(mActive[band] > 0);
}

// Works only from the values UpdateBand cached, so it has to run after it. The frequency goes
// through the same steps as in FrequencyToX, which keeps a bell's peak in the column of its
// handle.
void ParamEQ::UpdateCoefficients()
{
    const float c = ParamEqCurve::QScale(mGeometry.Ratio());
    for (size_t b = 0; b < kBandCount; ++b)
    {
        const float hz = ParamEqCurve::IntoRange(
            ParamEqCurve::TableFrequency(mFreqNorm[b], mGeometry.freqLow, mGeometry.freqHigh), mRangeMin[b],
            mRangeMax[b]);
        const ParamEqCurve::Kind kind =
            b == 0 ? ParamEqCurve::kLowShelf
                   : (b == kBandCount - 1 ? ParamEqCurve::kHighShelf : ParamEqCurve::kBell);
        float q = 1.0f;
        // Inversion flips the normalised value before the table: 0.25 is read as 0.75. The scaling
        // follows last, so it applies alike in both directions.
        if (kind == ParamEqCurve::kBell)
            q = ParamEqCurve::QOf(mInvertedQ ? 1.0f - mQNorm[b - 1] : mQNorm[b - 1]) * c;
        mCurve.SetBand(b, kind, hz, ParamEqCurve::GainDb(mGainNorm[b]), q, mActive[b] > 0);
    }
}

void ParamEQ::UpdateAll()
{
    mGeometry.width = getWidth();
    mGeometry.height = getHeight();
    for (size_t b = 0; b < kBandCount; ++b)
        UpdateBand(b);
    UpdateCoefficients();
    // Straight when the low shelf is centred and each other band is off or centred. The low shelf
    // counts by its gain alone; if it is off but not centred, the full evaluation runs and yields
    // the same level line.
    bool flat = mGainNorm[0] == 0.5f;
    for (size_t b = 1; b < kBandCount; ++b)
        flat = flat && (mActive[b] <= 0 || mGainNorm[b] == 0.5f);
    mCurve.Rebuild(mGeometry, flat);
    repaint();
}

void ParamEQ::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("ParamEQ::ParamChanged",
                                 [&]
                                 {
                                     const auto id = static_cast<int32_t>(paramId);
                                     // A change of selection only moves the highlight, so it
                                     // returns before the rebuild. The test against -1 keeps an id
                                     // that casts to -1 from matching an editor with no selection
                                     // parameter.
                                     if (id != -1 && id == mSelectedBandId)
                                     {
                                         const IParameterController* selected =
                                             FindControllerAt(kSelectedBandPosition);
                                         if (selected != nullptr)
                                             SelectBand(selected->GetDiscreteIndex());
                                         return;
                                     }
                                     UpdateAll();
                                 });
}

void ParamEQ::SelectBand(int32_t band)
{
    // Indices from the parameter can be out of range and are dropped here. With no selection
    // parameter no point is highlighted either.
    if (band < 0 || band >= static_cast<int32_t>(kBandCount) || mSelectedBandId == -1)
        return;
    // The old point is cleared before the new one is marked; the other way round, selecting the
    // same band again would leave it unmarked.
    if (mSelectedBand >= 0 && mSelectedBand < static_cast<int32_t>(kBandCount))
        mPoints[static_cast<size_t>(mSelectedBand)]->SetSelected(false);
    mSelectedBand = band;
    mPoints[static_cast<size_t>(band)]->SetSelected(true);
    // Five bands over 0 to 1 are 0.25 apart, so band 3 is stored as 0.75. Notify is false here,
    // unlike in the drag writes, as this method also runs in answer to a change of this same
    // parameter.
    ParamEqCurve::WriteAt(*this, static_cast<int32_t>(kSelectedBandPosition),
                          static_cast<float>(band) * 0.25f, false);
}

void ParamEQ::UpdateAfterChildrenLoading()
{
    // The height at load is the reference for DrawBackground: an editor loaded at 300 and now 600
    // high draws its strokes and dashes at twice the size.
    mRefHeight = getHeight();
}

void ParamEQ::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    const int side = std::max(1, static_cast<int>(static_cast<float>(mPointSize) * scale));
    // Only the size is set here. UpdateAll then centres each point using its width, so the new
    // size has to be in place first.
    for (const auto& point : mPoints)
        point->setBounds(point->getX(), point->getY(), side, side);
    UpdateAll();
}

void ParamEQ::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    const int32_t h = getHeight();
    // Laid out without a height at load: drawn at scale 1.
    const float s = mRefHeight > 0 ? static_cast<float>(h) / static_cast<float>(mRefHeight) : 1.0f;
    const ParamEqCurve::Geometry& geo = mGeometry;
    const int32_t end = geo.EndColumn();
    const float dashes[] = {5.0f * s, 2.0f * s};
    const auto dashed = [&](float x0, float y0, float x1, float y1)
    {
        // Lines without a real length, as in a collapsed plot, are left out before they reach the
        // dash code.
        if (juce::Line<float>(x0, y0, x1, y1).getLength() < 0.1f)
            return;
        g.drawDashedLine(juce::Line<float>(x0, y0, x1, y1), dashes, 2, s);
    };
    if (mDrawGrid)
    {
        const juce::Font font = GetTextFont();
        g.setFont(font);
        const float fh = font.getHeight();
        const int top = static_cast<int>(static_cast<float>(h) - fh);
        const float ratio = static_cast<float>(geo.Ratio());
        // The labels stronger than the grid lines: at the grid's alpha they
        // would not read.
        const juce::Colour labelColour = mColour.withMultipliedAlpha(0.6f);
        for (int32_t i = 0; i <= mFreqLines; ++i)
        {
            // Equal steps in the exponent give equally spaced lines on the logarithmic axis. With
            // three divisions and a ratio of 1666 the inner lines fall near 142 Hz and 1686 Hz.
            const float f = static_cast<float>(geo.freqLow) *
                            std::pow(ratio, static_cast<float>(i) / static_cast<float>(mFreqLines));
            const auto x = static_cast<float>(geo.Column(f));
            std::string text;
            float left = 0.0f;
            int extra = 0;
            if (i == 0)
            {
                text = ParamEqCurve::FormatAxisValue(f) + "Hz";
                left = x;
            }
            else if (i < mFreqLines)
            {
                g.setColour(mGridColour);
                dashed(x + 0.5f, static_cast<float>(geo.marginTop), x + 0.5f,
                       static_cast<float>(h - geo.marginBottom));
                text = ParamEqCurve::FormatAxisValue(f);
                left = x - 20.0f;
            }
            else
            {
                // Labelled from freqHigh itself: the computed f is 12 * 1666 = 19992 at this end
                // and would read 19.9K instead of 20K.
                text = ParamEqCurve::FormatAxisValue(geo.freqHigh);
                left = x - 12.0f;
                extra = geo.marginRight;
            }
            const float tw = font.getStringWidthFloat(text);
            // Kept inside the editor: the end labels would be cut in half.
            const int width = static_cast<int>(std::ceil(tw)) + extra;
            // The inner maximum keeps the clamp's bounds in order when a label is wider than the
            // editor; it then starts at 0.
            const int labelLeft =
                std::clamp(static_cast<int>(left - tw / 2.0f), 0, std::max(0, getWidth() - width));
            g.setColour(labelColour);
            g.drawText(text, labelLeft, top, width, static_cast<int>(fh), juce::Justification::centred,
                       false);
        }
        g.setFont(juce::Font(8.0f));
        // With the defaults, 30 / 2 puts rows at -30, -15, 0, 15 and 30 dB. The two outermost get
        // no line, and the 0 dB row is solid where the others are dashed.
        const int32_t step = geo.gainRange / mDbLines;
        const int32_t lineEnd = static_cast<int32_t>(static_cast<float>(end) - 0.5f);
        for (int32_t j = -mDbLines; j <= mDbLines; ++j)
        {
            const auto y = static_cast<int>(std::floor(geo.Row(static_cast<float>(step * j))));
            if (j > -mDbLines && j < mDbLines)
            {
                g.setColour(mGridColour);
                // Through the pixel centres: one sharp row.
                const float row = static_cast<float>(y) + 0.5f;
                if (j == 0)
                    g.drawLine(static_cast<float>(geo.marginLeft), row, static_cast<float>(lineEnd), row,
                               1.0f);
                else
                    dashed(static_cast<float>(geo.marginLeft), row, static_cast<float>(lineEnd), row);
            }
            // The labels live in the left margin, less a gap of 4, so a margin of 4 or below, the
            // default 0 included, shows none.
            if (geo.marginLeft > 4)
            {
                g.setColour(mColour);
                g.drawText(ParamEqCurve::FormatAxisValue(static_cast<double>(geo.gainRange) * j / mDbLines) +
                               " db",
                           0, y - 4, geo.marginLeft - 4, 8, juce::Justification::centred, false);
            }
        }
    }
    mCurve.StrokeCurve(g, mColour, s, mDrawGlow);
    if (!g.getClipBounds().isEmpty() && !mCurve.GetFillPath().isEmpty())
    {
        // A fifth of the colour's own alpha, so an opaque colour fills at 51 and a translucent one
        // stays in proportion.
        g.setColour(mColour.withAlpha(static_cast<juce::uint8>(
            std::min(255L, std::lround(static_cast<float>(mColour.getAlpha()) * 0.2f)))));
        g.fillPath(mCurve.GetFillPath());
    }
}

// ---- Points ----

void ParamEQ::PointPressed(DraggablePoint&, int32_t index, juce::Point<int>, const juce::MouseEvent&)
{
    if (index < 0 || index >= static_cast<int32_t>(kBandCount))
        return;
    SelectBand(index);
    // Remembered for the bells only; a Q drag measures from this value until the next press.
    if (index >= 1 && index <= 3)
        mQAtPress = mQNorm[static_cast<size_t>(index) - 1];
}

void ParamEQ::PointDragged(DraggablePoint&, int32_t index, juce::Point<int> centre, const juce::MouseEvent& e)
{
    if (index < 0 || index >= static_cast<int32_t>(kBandCount))
        return;
    const auto band = static_cast<size_t>(index);
    const ParamEqCurve::BandPositions at = PositionsOf(band);
    const float plotH = mGeometry.PlotHeight() > 0.0f ? mGeometry.PlotHeight() : 1.0f;
    // Read anew on each drag event, so the modifiers held at that moment decide between moving the
    // band and changing its Q.
    const bool popup = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    if (!popup)
    {
        // The reverse of FrequencyToX: column to Hz, out of the band's range, then back through
        // the table to a normalised value.
        const float hz = ParamEqCurve::OutOfRange(mGeometry.FrequencyAt(static_cast<float>(centre.x)),
                                                  mRangeMin[band], mRangeMax[band]);
        const float v = ParamEqCurve::NormalisedFrequency(hz, mGeometry.freqLow, mGeometry.freqHigh);
        const float gain = std::clamp(
            (static_cast<float>(mGeometry.marginTop) - static_cast<float>(centre.y)) / plotH + 1.0f, 0.0f,
            1.0f);
        ParamEqCurve::WriteAt(*this, at.freq, v, true);
        ParamEqCurve::WriteAt(*this, at.gain, gain, true);
    }
    else if (at.q >= 0)
    {
        const auto dy = static_cast<float>(std::lround(e.getDistanceFromDragStartY()));
        // Based on the Q at the press and the whole distance since, so repeated events do not add
        // up. Moving up raises the value: from 0.5, 90 pixels up in a plot 300 high gives 0.8.
        // Shelves have no Q position and write nothing.
        ParamEqCurve::WriteAt(*this, at.q,
                              std::clamp(mQAtPress - std::clamp(dy / plotH, -1.0f, 1.0f), 0.0f, 1.0f), true);
    }
    // Reads the parameters back, so the handle settles where the stored values put it and not
    // simply where the mouse is.
    UpdateAll();
}

void ParamEQ::PointDoubleClicked(DraggablePoint&, int32_t index, const juce::MouseEvent& e)
{
    // Right-button and Ctrl clicks belong to the Q gesture and leave the gain alone.
    if (index < 0 || index >= static_cast<int32_t>(kBandCount) || e.mods.isRightButtonDown() ||
        e.mods.isCtrlDown())
        return;
    // 0.5 is the middle of the gain table, exactly 0 dB; frequency and Q stay as they are.
    ParamEqCurve::WriteAt(*this, PositionsOf(static_cast<size_t>(index)).gain, 0.5f, true);
    UpdateAll();
}

} // namespace Brenvik::JuceBrenvikLib
