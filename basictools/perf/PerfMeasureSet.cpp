/*
 * Collects samples for a group of named columns and renders them as text statistics and a
 * histogram. Samples go into one of two buffers, picked by the low bit of an index the set reads
 * through a pointer; after a flip, the retired buffer can be printed while new samples fill the
 * other. A column with a positive reference duration records ratios to it, otherwise plain
 * nanoseconds, and each buffer's statistics remember the mode so that printing matches what was
 * recorded. The set also holds a reference to the logger, which can be handed back during
 * tear-down.
 */
#include "basictools/perf/PerfMeasureSet.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "basictools/perf/PerfLogger.h"

namespace Brenvik
{
namespace
{

// Fill levels of one character cell, from blank at index 0 to full at the last index.
struct Glyphs
{
    const char* const* glyphs;
    int32_t levels;
};

constexpr const char* kFillBlockGlyphs[] = {" ",      "\u2581", "\u2582", "\u2583", "\u2584",
                                            "\u2585", "\u2586", "\u2587", "\u2588"};
constexpr const char* kShadedGlyphs[] = {" ", "\u2591", "\u2592", "\u2593", "\u2588"};
constexpr const char* kAsciiGlyphs[] = {" ", "_", ".", ":", "!", "|"};

// The level counts must match the array lengths, since the drawing uses levels - 1 as the index of
// the full glyph. An unknown charset number gets the block glyphs.
Glyphs GlyphsOf(int32_t charset)
{
    switch (charset)
    {
    case PerfLoggerConf::kShaded:
        return {kShadedGlyphs, 5};
    case PerfLoggerConf::kAscii:
        return {kAsciiGlyphs, 6};
    default:
        return {kFillBlockGlyphs, 9};
    }
}

// Pads on the left: "7|" at width 4 becomes "  7|". Longer text is returned uncut.
std::string RightAligned(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

PerfMeasureSet::PerfMeasureSet(const std::vector<std::string>& names, uint32_t unit,
                               const std::atomic<uint32_t>* bufferIndex, double tickFactor, bool enabled)
    : mUnit(unit), mBufferIndex(bufferIndex), mColumns(std::make_unique<Column[]>(names.size())),
      mColumnCount(static_cast<uint32_t>(names.size())), mTickFactor(tickFactor), mEnabled(enabled)
{
    for (uint32_t i = 0; i < mColumnCount; ++i)
        mColumns[i].name = names[i];
    // Both buffers get their full size here, so recording a sample never has to allocate.
    for (auto& buffer : mStatistics)
        buffer.resize(mColumnCount);
}

PerfMeasureSet::~PerfMeasureSet() = default;

// Returns microseconds per tick, by comparing the time stamp counter with the wall clock over a
// sleep of at least 10 ms. If 10000 us pass during 30000000 ticks, the factor is 1/3000.
double PerfMeasureSet::MeasureTickFactor()
{
    timeval wallBefore{};
    gettimeofday(&wallBefore, nullptr);
    const uint64_t ticksBefore = ReadTimeStampCounter();
    usleep(10000);
    timeval wallAfter{};
    gettimeofday(&wallAfter, nullptr);
    const uint64_t ticksAfter = ReadTimeStampCounter();
    // The microsecond part may be negative when a second boundary is crossed; the seconds make up
    // for it: from 1.995 s to 2.005 s is 1000000 - 990000 = 10000.
    const double micros = static_cast<double>(wallAfter.tv_sec - wallBefore.tv_sec) * 1e6 +
                          static_cast<double>(wallAfter.tv_usec - wallBefore.tv_usec);
    // Covers a wall clock that was set back and a counter that did not advance; 0 then means that
    // no rate is known.
    if (ticksAfter <= ticksBefore || micros <= 0.0)
        return 0.0;
    return micros / static_cast<double>(ticksAfter - ticksBefore);
}

void PerfMeasureSet::SetReferenceDuration(uint32_t column, int64_t nanoseconds)
{
    if (column >= mColumnCount)
        return;
    Column& entry = mColumns[column];
    const bool wasRatio = entry.reference.load(std::memory_order_relaxed) > 0;
    const bool isRatio = nanoseconds > 0;
    // Ratios and durations cannot share one set of statistics, so a change of mode starts the
    // active buffer afresh. Going from 1000 to 2000 keeps the mode and the samples; going from 0
    // to 1000 does not.
    if (wasRatio != isRatio)
        mStatistics[mBufferIndex->load(std::memory_order_acquire) & 1][column].Reset(isRatio);
    entry.reference.store(nanoseconds, std::memory_order_relaxed);
}

// Files one finished measurement, in nanoseconds, under its column. A column out of range is
// ignored, and with logging disabled only the column's running state is cleared.
void PerfMeasureSet::AddMeasure(uint32_t column, int64_t value)
{
    if (column >= mColumnCount)
        return;
    Column& entry = mColumns[column];
    if (mEnabled)
    {
        const uint32_t buffer = mBufferIndex->load(std::memory_order_acquire) & 1;
        Statistics& stats = mStatistics[buffer][column];
        const bool histogram = mHistogramEnabled && column == mHistogramColumn;
        // One past the last valid counter means that no histogram counter is to be raised.
        uint32_t counter = kCounterCount; // none
        const int64_t reference = entry.reference.load(std::memory_order_relaxed);
        if (reference > 0)
        {
            // In ratio mode this field counts overruns, not samples, which have a counter of their
            // own. A value equal to the reference is not an overrun.
            if (value > reference)
                ++stats.count;
            const double ratio = static_cast<double>(value) / static_cast<double>(reference);
            stats.totalRatio += ratio;
            stats.minimumRatio = std::min(stats.minimumRatio, ratio);
            stats.maximumRatio = std::max(stats.maximumRatio, ratio);
            ++stats.ratioSamples;
            if (histogram)
            {
                const double low = mHistogram.minRatio;
                const double high = mHistogram.maxRatio;
                // The range includes its lower bound and excludes its upper one. With 0.2 to 1.2
                // and 10 bars, a ratio of 0.75 gives 5.5 and lands in bar 5, while 1.2 counts as
                // above the range.
                if (ratio < low)
                    counter = kBelowRangeCounter;
                else if (ratio >= high)
                    counter = kAboveRangeCounter;
                else
                    counter = static_cast<uint32_t>((ratio - low) * mHistogram.barCount / (high - low));
            }
        }
        else
        {
            stats.minimum = std::min(stats.minimum, value);
            stats.maximum = std::max(stats.maximum, value);
            stats.total += value;
            ++stats.count;
            if (histogram)
            {
                if (value < mHistogram.minDuration)
                    counter = kBelowRangeCounter;
                else if (value >= mHistogram.maxDuration)
                    counter = kAboveRangeCounter;
                else
                    counter = static_cast<uint32_t>(
                        static_cast<__int128>(value - mHistogram.minDuration) * mHistogram.barCount /
                        (static_cast<__int128>(mHistogram.maxDuration) - mHistogram.minDuration));
            }
        }
        if (counter < kCounterCount)
            ++mCounters[buffer][counter];
    }
    // Done even when disabled, so that the next measurement of this column starts from zero.
    entry.start = 0;
    entry.accumulated = 0;
}

void PerfMeasureSet::ResetBuffer(uint32_t buffer)
{
    buffer &= 1;
    // The mode comes from the column's current reference, so a switch made while the other buffer
    // was active takes effect here.
    for (uint32_t i = 0; i < mColumnCount; ++i)
        mStatistics[buffer][i].Reset(mColumns[i].reference.load(std::memory_order_relaxed) > 0);
    mCounters[buffer].fill(0);
}

// Takes a copy of the settings and makes them usable for counting and drawing, both of which
// divide by the width of the range. After this, each maximum lies above its minimum.
void PerfMeasureSet::EnableHistogram(uint32_t column, const PerfLoggerConf& settings)
{
    if (column >= mColumnCount)
        return;
    mHistogram = settings;
    // The counters hold at most 20 bars, and the drawing divides by the rows.
    mHistogram.barCount = std::clamp(mHistogram.barCount, 0, PerfLoggerConf::kMaxBarCount);
    mHistogram.height = std::max(mHistogram.height, 1);
    if (mHistogram.minRatio > mHistogram.maxRatio)
        std::swap(mHistogram.minRatio, mHistogram.maxRatio);
    else if (mHistogram.minRatio == mHistogram.maxRatio)
        mHistogram.maxRatio = mHistogram.minRatio + 1.f;
    if (mHistogram.minDuration > mHistogram.maxDuration)
        std::swap(mHistogram.minDuration, mHistogram.maxDuration);
    else if (mHistogram.minDuration == mHistogram.maxDuration)
    {
        // Widens an empty range by 1 ns, downwards when the maximum is already the largest 64-bit
        // value and could not be raised.
        if (mHistogram.maxDuration < std::numeric_limits<int64_t>::max())
            ++mHistogram.maxDuration;
        else
            --mHistogram.minDuration;
    }
    mHistogramColumn = column;
    mHistogramEnabled = true;
    mCounters[mBufferIndex->load(std::memory_order_acquire) & 1].fill(0);
}

size_t PerfMeasureSet::GetLongestNameLength() const
{
    size_t longest = 0;
    for (uint32_t i = 0; i < mColumnCount; ++i)
        longest = std::max(longest, mColumns[i].name.size());
    return longest;
}

// Numbers beyond the known units read as milliseconds, matching the cap in ScaleToUnit.
const char* PerfMeasureSet::UnitText(uint32_t unit)
{
    switch (unit)
    {
    case kNanoseconds:
        return "ns";
    case kMicroseconds:
        return "us";
    default:
        return "ms";
    }
}

// The unit's number is the count of divisions by 1000, and each one truncates: 2999 ns in
// microseconds is 2.
int64_t PerfMeasureSet::ScaleToUnit(int64_t nanoseconds, uint32_t unit)
{
    const uint32_t steps = std::min<uint32_t>(unit, kMilliseconds);
    for (uint32_t i = 0; i < steps; ++i)
        nanoseconds /= 1000;
    return nanoseconds;
}

std::string PerfMeasureSet::FormatMeasureDuration(int64_t nanoseconds, uint32_t unit)
{
    return std::to_string(ScaleToUnit(nanoseconds, unit)) + UnitText(unit);
}

void PerfMeasureSet::PrintCentred(std::ostream& out, const std::string& text, size_t width)
{
    if (text.size() >= width)
    {
        out << text;
        return;
    }
    const size_t spare = width - text.size();
    // An odd spare column goes to the left: "10" in width 5 gets two spaces before it and one
    // after.
    out << std::string(spare - spare / 2, ' ') << text << std::string(spare / 2, ' ');
}

bool PerfMeasureSet::PrintStatistics(std::ostream& out, size_t nameWidth, uint32_t buffer, bool colour) const
{
    buffer &= 1;
    bool printed = false;
    for (uint32_t i = 0; i < mColumnCount; ++i)
    {
        const Statistics& stats = mStatistics[buffer][i];
        const std::string& name = mColumns[i].name;
        const bool hasLine =
            (stats.ratioMode && stats.ratioSamples > 0) || (!stats.ratioMode && stats.count > 0);
        // The set's name is printed only ahead of its first line, so a set without samples leaves
        // no trace in the output.
        if (hasLine && !printed && !mName.empty())
            out << mName << ":\n";
        if (stats.ratioMode && stats.ratioSamples > 0)
        {
            // The worst ratio picks the colour: red from 100%, yellow from 40%, green from 10%,
            // and no tint below that.
            const double peak = stats.maximumRatio * 100.0;
            const char* tint = "";
            if (colour)
            {
                if (peak >= 100.0)
                    tint = "\x1b[1;31m";
                else if (peak >= 40.0)
                    tint = "\x1b[1;33m";
                else if (peak >= 10.0)
                    tint = "\x1b[1;32m";
            }
            const char* reset = colour ? "\x1b[0m" : "";
            // The width applies to the name alone, because the colour codes are inserted
            // separately; otherwise they would count as visible characters and break the
            // alignment. setw lasts for one insertion and is therefore repeated, while the
            // precision stays in force.
            out << tint << std::left << std::setw(static_cast<int>(nameWidth)) << name << reset << std::right
                << "| Avg: " << std::fixed << std::setprecision(1) << std::setw(4)
                << stats.totalRatio * 100.0 / stats.ratioSamples << "%, Min: " << std::setw(4)
                << stats.minimumRatio * 100.0 << "%, Max: " << tint << std::setw(4) << peak << reset
                << "%. >100%: " << stats.count << ", N: " << stats.ratioSamples << ".\n";
            printed = true;
        }
        else if (!stats.ratioMode && stats.count > 0)
        {
            // The average is an integer division in nanoseconds, truncated once more when
            // converted to the unit. The condition above keeps the divisor from being zero.
            out << std::left << std::setw(static_cast<int>(nameWidth)) << name << std::right
                << "| Avg: " << FormatMeasureDuration(stats.total / stats.count, mUnit)
                << ", Min: " << FormatMeasureDuration(stats.minimum, mUnit)
                << ", Max: " << FormatMeasureDuration(stats.maximum, mUnit) << ", N: " << stats.count
                << ".\n";
            printed = true;
        }
    }
    return printed;
}

// Draws the retired buffer as rows of glyphs, with one cell per bar and an extra cell at either
// end for values outside the range. Returns false, having printed nothing, when no counter was
// raised.
bool PerfMeasureSet::PrintHistogram(std::ostream& out, uint32_t buffer) const
{
    buffer &= 1;
    if (!mHistogramEnabled)
        return false;
    const Counters& counters = mCounters[buffer];
    // The out-of-range counters take part in the peak, so they share the vertical scale of the
    // bars.
    const uint32_t peak = *std::max_element(counters.begin(), counters.end());
    if (peak == 0)
        return false;

    const std::string& name = mColumns[mHistogramColumn].name;
    if (!name.empty())
        out << name << ":\n";

    const int64_t bars = mHistogram.barCount;
    const bool ratio = mStatistics[buffer][mHistogramColumn].ratioMode;
    std::string lowLabel;
    std::string highLabel;
    std::string unitText;
    if (ratio)
    {
        lowLabel = std::to_string(std::llround(static_cast<double>(mHistogram.minRatio) * 100.0));
        highLabel = std::to_string(std::llround(static_cast<double>(mHistogram.maxRatio) * 100.0));
        unitText = "%";
    }
    else
    {
        lowLabel = std::to_string(ScaleToUnit(mHistogram.minDuration, mUnit));
        highLabel = std::to_string(ScaleToUnit(mHistogram.maxDuration, mUnit));
        unitText = UnitText(mUnit);
    }
    // One width serves both cells and labels, so the wider of the two bounds decides it: "0" and
    // "100" give 3.
    const size_t cellWidth = std::max(lowLabel.size(), highLabel.size());
    const std::string peakText = std::to_string(peak);
    // The left margin must hold either the peak with its "|" or the unit with " |".
    const size_t headWidth = std::max(peakText.size() + 1, unitText.size() + 2);

    // Never more rows than the peak, so each row stands for at least one sample. A peak of 10 with
    // height 4 gives 4 rows of 2, and counts of 8 or more fill the column.
    const uint32_t rows = std::min<uint32_t>(peak, static_cast<uint32_t>(mHistogram.height));
    const int64_t perRow = peak / rows;
    const Glyphs glyphs = GlyphsOf(mHistogram.charset);

    auto cell = [&](uint32_t count, uint32_t row)
    {
        // What remains of the count above the rows below this one. With 4 samples per row, a count
        // of 5 fills row 0 and leaves 1 for row 1; the six Ascii levels turn that into 1 * 6 / 4 =
        // 1, the "_".
        const int64_t rest = static_cast<int64_t>(count) - static_cast<int64_t>(row) * perRow;
        int64_t level = 0;
        if (rest <= 0)
            level = 0;
        else if (rest >= perRow)
            level = glyphs.levels - 1;
        else
        {
            level = rest * glyphs.levels / perRow;
            // Keeps a small but nonzero count visible: 1 sample at 100 per row would otherwise
            // round down to blank.
            if (level == 0 && row == 0)
                level = 1;
        }
        std::string text;
        // Built by repeated appending because a glyph may take several bytes in UTF-8.
        for (size_t i = 0; i < cellWidth; ++i)
            text += glyphs.glyphs[level];
        return text;
    };

    // Counts down from the top row. The test comes before the decrement, so the unsigned index
    // still ends cleanly after row 0.
    for (uint32_t row = rows; row-- > 0;)
    {
        out << RightAligned(row == rows - 1 ? peakText + "|" : std::string("|"), headWidth);
        out << cell(counters[kBelowRangeCounter], row);
        for (int64_t b = 0; b < bars; ++b)
            out << ' ' << cell(counters[static_cast<size_t>(b)], row);
        out << ' ' << cell(counters[kAboveRangeCounter], row) << "|\n";
    }

    out << RightAligned(unitText + " |", headWidth);
    // Shifts the labels by about half a cell, which puts each bar's lower bound under the gap to
    // its left. While the labels fit, both kinds of line have equal length: cells of width 3 with
    // 10 bars take 47 columns before the final "|".
    out << std::string((cellWidth + 1) / 2 + (cellWidth % 2 == 0 ? 1 : 0), ' ');
    for (int64_t b = 0; b < bars; ++b)
    {
        std::string label;
        if (ratio)
        {
            const double low = mHistogram.minRatio;
            const double high = mHistogram.maxRatio;
            // The bar's lower bound, rounded to whole percent: bar 5 of 10 between 0.2 and 1.2
            // reads 70.
            label =
                std::to_string(std::llround((low + (high - low) * static_cast<double>(b) / bars) * 100.0));
        }
        else
        {
            const __int128 low = mHistogram.minDuration;
            // 128 bits again, as the range times the bar number may exceed 64. Bar 3 of 10 over 0
            // to 1000000 ns starts at 300000 ns and reads 300 in microseconds.
            const __int128 span = static_cast<__int128>(mHistogram.maxDuration) - low;
            label = std::to_string(ScaleToUnit(static_cast<int64_t>(low + span * b / bars), mUnit));
        }
        PrintCentred(out, label, cellWidth);
        out << ' ';
    }
    PrintCentred(out, highLabel, cellWidth);
    if (cellWidth + 1 >= 2)
        out << std::string((cellWidth + 1) / 2, ' ');
    out << "|\n";
    return true;
}

void PerfMeasureSet::AttachLogger(std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> logger)
{
    mLogger = std::move(logger);
}

// Leaves the set without a reference and lets the caller choose when the logger's count drops, by
// destroying the returned pointer.
std::unique_ptr<CRefCountedSingleton<PerfLogger>::Ref> PerfMeasureSet::DetachLogger()
{
    return std::move(mLogger);
}

} // namespace Brenvik
