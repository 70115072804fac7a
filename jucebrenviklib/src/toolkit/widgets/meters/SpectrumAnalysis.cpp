/*
 * Turns each stream's samples into one smoothed dB level per column of the view, and lays out the
 * frequency grid for the same columns. SetSampleRate derives the window, hop, smoothing and column
 * tables from the settings; it has to run again after the stream count, point count or a setting
 * changes. PushSamples collects samples until a window is full, and AnalyseWindow transforms it,
 * updates the levels and keeps the overlapping tail. The FFT and its buffers are shared by the
 * streams, and nothing here locks, so calls must not overlap.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/meters/RealFft.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Stands in for the logarithm of a zero level; a stream whose columns are all at or below it
// counts as having no data.
constexpr float kSilentDb = -300.0f;
constexpr float kWindowTwoPi = 6.2831853f;

} // namespace

float FastLog2(float x)
{
    int e = 0;
    const float f = std::frexp(x, &e); // x = f * 2^e, f in [0.5, 1)
    const float m = 2.0f * f - 1.0f;
    return static_cast<float>(e - 1) + m * (1.442695f + m * (-0.6067376f + m * 0.16404256f));
}

float FastLog10(float x)
{
    return FastLog2(x) * 0.30103f;
}

SpectrumAnalysis::SpectrumAnalysis(size_t streamCount)
{
    SetStreamCount(streamCount);
}

SpectrumAnalysis::~SpectrumAnalysis() = default;

// Existing streams keep their contents. New overlap buffers stay empty until SetSampleRate sizes
// them, so it must run before samples are pushed to an added stream.
void SpectrumAnalysis::SetStreamCount(size_t count)
{
    count = std::max<size_t>(count, 1);
    inputBuffers.resize(count, std::vector<float>(2 * windowSize, 0.0f));
    fillCounts.resize(count, 0);
    overlapBuffers.resize(count);
    smoothedLevels.resize(count, std::vector<float>(pointCount, 0.0f));
    levelsDb.resize(count, std::vector<float>(pointCount, kSilentDb));
    hasData.resize(count, false);
    shown.resize(count, true);
}

// Resizes and silences the levels only; the column tables keep their old length until
// SetSampleRate, which must follow before the next window.
void SpectrumAnalysis::SetNumberOfPoints(size_t count)
{
    pointCount = count;
    for (size_t s = 0; s < levelsDb.size(); ++s)
    {
        levelsDb[s].assign(count, kSilentDb);
        smoothedLevels[s].assign(count, 0.0f);
    }
}

float SpectrumAnalysis::HighFrequency() const
{
    // Stays a bin, rounded up to whole Hz, below half the sample rate: at 44100 Hz with a window
    // of 16384 a bin is about 2.69 Hz, so the limit is 22047.
    const float upper = 0.5f * sampleRate - std::ceil(binWidth);
    return std::min(maxFrequency, upper);
}

void SpectrumAnalysis::SetSampleRate(float rate)
{
    // The negation also turns away a NaN.
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    size_t n = configuredWindowSize;
    if (windowFollowsSampleRate)
    {
        // Keeps the window's duration roughly constant: 96000 Hz gives 1 and doubles the window
        // once, 192000 Hz gives 2. A lower rate gives zero or less and never shrinks it.
        const long k = std::lround(std::log2(rate / 44100.0f));
        for (long i = 0; i < k && n < kMaxWindowSize; ++i)
            n *= 2;
    }
    n = std::clamp(n, kMinWindowSize, kMaxWindowSize);
    if (mFft == nullptr || mFft->GetSize() != n)
    {
        mFft = std::make_unique<RealFft>();
        mFft->Init(n);
    }
    windowSize = n;
    mFftInput.assign(n, 0.0f);
    mFftOutput.assign(n + 4, 0.0f);
    // Samples gathered under the old settings are dropped, so each stream must fill a whole window
    // again.
    for (auto& input : inputBuffers)
        input.assign(2 * n, 0.0f);
    for (size_t& fill : fillCounts)
        fill = 0;

    window.resize(n);
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        window[k] = 0.5f - 0.5f * std::cos(kWindowTwoPi * static_cast<float>(k) / static_cast<float>(n - 1));
        sum += window[k];
    }
    // Makes up for what the tapered window takes away; for long windows it is close to 2.
    windowGain = static_cast<float>(static_cast<double>(n) / sum);

    // A hop of 0 would loop for ever and one above the window would leave
    // samples unanalysed, whatever the attributes ask.
    if (overlapFactor > 0.0f)
        hop = static_cast<size_t>(static_cast<float>(n) / overlapFactor);
    else if (hopSizeMs >= 0.0f)
        hop = std::min(n, static_cast<size_t>(hopSizeMs * 0.001f * rate));
    else
        hop = n / 2;
    // A window of 16384 with a factor of 4 hops 4096 samples; a factor of 0.5 asks for 32768 and
    // is cut to 16384.
    hop = std::clamp<size_t>(hop, 1, n);
    for (auto& overlap : overlapBuffers)
        overlap.assign(n - hop, 0.0f);

    const float hopMs =
        hopSizeMs >= 0.0f && overlapFactor <= 0.0f ? hopSizeMs : static_cast<float>(hop) / rate * 1000.0f;
    // Tied to the hop's duration, so that the curve settles at the same speed whatever the hop:
    // with an average of 70 ms, a hop of 10 ms gives about 0.27.
    smoothingCoefficient = 1.0f - std::exp(-2.2f * hopMs / std::max(timeAvgMs, 1e-3f));

    binCount = n / 2;
    // One element beyond the bins, so that interpolating from the last bin has a neighbour to
    // read.
    magnitudes.assign(binCount + 1, 0.0f);
    binWidth = 0.5f * rate / static_cast<float>(binCount);
    const float upper = 0.5f * rate - std::ceil(binWidth);
    const float lo = minFrequency;
    const float hi = std::max(HighFrequency(), lo);

    pointFrequencies.assign(pointCount, 0.0f);
    pointBoundaries.assign(pointCount + 1, 0.0f);
    tiltGains.assign(pointCount, 1.0f);
    if (pointCount > 0)
    {
        const float steps = static_cast<float>(std::max<size_t>(pointCount - 1, 1));
        if (logFrequencyAxis)
        {
            // Columns are evenly spaced by ratio, with boundaries half a step to either side: four
            // columns from 20 to 20000 Hz lie at 20, 200, 2000 and 20000, with the first
            // boundaries near 6.3 and 63.
            const float ratio = std::pow(hi / lo, 1.0f / steps);
            const float decades = FastLog10(hi / lo) / steps;
            pointFrequencies[0] = lo;
            for (size_t j = 1; j < pointCount; ++j)
                pointFrequencies[j] = pointFrequencies[j - 1] * ratio;
            for (size_t j = 0; j <= pointCount; ++j)
                pointBoundaries[j] = lo * std::pow(10.0f, decades * (static_cast<float>(j) - 0.5f));
        }
        else
        {
            const float step = (hi - lo) / steps;
            for (size_t j = 0; j < pointCount; ++j)
                pointFrequencies[j] = lo + static_cast<float>(j) * step;
            for (size_t j = 0; j <= pointCount; ++j)
                pointBoundaries[j] = lo + step * (static_cast<float>(j) - 0.5f);
        }
        // Half a step outside the axis can fall below zero, which must not reach the cast to a bin
        // index, or above the usable spectrum.
        pointBoundaries.front() = std::max(pointBoundaries.front(), 0.0f);
        pointBoundaries.back() = std::min(pointBoundaries.back(), upper);
        // The amount is in dB per octave from the centre: 3 multiplies the column an octave above
        // it by about 1.41, and the centre itself by 1.
        if (tiltAmount != 0.0f)
            for (size_t j = 0; j < pointCount; ++j)
                tiltGains[j] = std::pow(10.0f, tiltAmount / 20.0f *
                                                   std::log2(pointFrequencies[j] / tiltCentreFrequency));
    }
    LayOutGrid(lo, hi);
}

void SpectrumAnalysis::LayOutGrid(float lo, float hi)
{
    thinLineX.clear();
    thinLineShortened.clear();
    boldLineX.clear();
    frequencyLabels.clear();
    if (pointCount < 2 || !(hi > lo))
        return;
    if (logFrequencyAxis)
    {
        // Puts the lowest frequency at x 0 and the highest at pointCount - 1.
        const float scale = 0.30103f * static_cast<float>(pointCount - 1) / FastLog10(hi / lo);
        const float offset = FastLog2(1.0f / lo) * scale;
        const auto x = [&](float f) { return FastLog2(f) * scale + offset; };
        const int count = static_cast<int>(std::floor(hi * 0.0001f - 1.0f)) -
                          static_cast<int>(std::ceil(lo * 0.1f - 1.0f)) + 27;
        long h = 10 * static_cast<long>(std::ceil(lo * 0.1f + 0.000001f));
        long i = 100;
        long j = 10;
        for (int line = 0; line < count; ++line)
        {
            long k = h;
            // On reaching a decade the line jumps to twice its value, since 100, 1000 and 10000
            // get bold lines below: 90 is followed by 200.
            if (h >= i)
            {
                k = 2 * i;
                i *= 10;
                j *= 10;
            }
            thinLineX.push_back(x(static_cast<float>(k)));
            const long q = k / j;
            thinLineShortened.push_back(q == 8 || q == 9 ? 1.0f : 0.0f);
            h = k + j;
        }
        for (const float f : {100.0f, 1000.0f, 10000.0f})
        {
            boldLineX.push_back(x(f));
            frequencyLabels.push_back(f >= 1000.0f ? std::to_string(static_cast<int>(f * 0.001f)) + "kHz"
                                                   : std::to_string(static_cast<int>(f)) + "Hz");
        }
        return;
    }
    const float scale = static_cast<float>(pointCount) / (hi - lo);
    const auto x = [&](float f) { return (f - lo) * scale; };
    // Every fifth kHz line is bold and labelled, the others are thin: from 1 to 22047 Hz there are
    // 22 lines, 4 of them labelled.
    const long k = static_cast<long>(std::floor(hi * 0.001f)) - static_cast<long>(std::floor(lo * 0.001f));
    const long labelled = static_cast<long>(std::floor(0.2f * static_cast<float>(k)));
    float f = 1000.0f;
    for (long line = 0; line < k - labelled; ++line)
    {
        thinLineX.push_back(x(f));
        thinLineShortened.push_back(0.0f);
        // Steps over the multiples of 5 kHz: from 4000 the next line is 6000.
        f += std::fmod((f + 1000.0f) * 0.001f, 5.0f) < 0.5f ? 2000.0f : 1000.0f;
    }
    for (long line = 1; line <= labelled; ++line)
    {
        const float at = 5000.0f * static_cast<float>(line);
        boldLineX.push_back(x(at));
        frequencyLabels.push_back(std::to_string(static_cast<int>(at / 1000.0f)) + "kHz");
    }
}

void SpectrumAnalysis::Show(size_t stream, bool show)
{
    if (stream >= shown.size())
        return;
    // A hidden stream's levels are not updated, so they are cleared for the curve to rise from
    // zero instead of from an old state.
    if (show && !shown[stream])
        std::fill(smoothedLevels[stream].begin(), smoothedLevels[stream].end(), 0.0f);
    shown[stream] = show;
}

bool SpectrumAnalysis::PushSamples(size_t s, const float* samples, size_t count)
{
    if (sampleRate <= 0.0f || mFft == nullptr || s >= inputBuffers.size())
        return false;
    bool updated = false;
    const size_t n = windowSize;
    std::vector<float>& input = inputBuffers[s];
    size_t& fill = fillCounts[s];
    while (count > 0)
    {
        // Always at least 1, because each analysis removes hop samples and hop is never 0.
        const size_t taken = std::min(count, n - fill);
        std::copy_n(samples, taken, input.begin() + static_cast<std::ptrdiff_t>(fill));
        samples += taken;
        count -= taken;
        fill += taken;
        if (fill < n)
            break;
        AnalyseWindow(s);
        updated = true;
    }
    return updated;
}

void SpectrumAnalysis::SetLevel(size_t stream, size_t point, float level)
{
    smoothedLevels[stream][point] = level;
    levelsDb[stream][point] = level > 0.0f ? 20.0f * std::log10(level) : kSilentDb;
}

void SpectrumAnalysis::AnalyseWindow(size_t s)
{
    const size_t n = windowSize;
    std::vector<float>& input = inputBuffers[s];
    std::vector<float>& overlap = overlapBuffers[s];
    // The tail is saved before the buffer is rewritten; overlap holds exactly n - hop samples.
    if (hop < n)
        std::copy(input.begin() + static_cast<std::ptrdiff_t>(hop),
                  input.begin() + static_cast<std::ptrdiff_t>(n), overlap.begin());
    float sum = 0.0f;
    for (size_t k = 0; k < n; ++k)
    {
        mFftInput[k] = input[k] * window[k];
        sum += mFftInput[k];
    }
    std::vector<float>& levels = smoothedLevels[s];
    if (shown[s] && sum != 0.0f)
    {
        mFft->Forward(mFftInput.data(), mFftOutput.data());
        for (size_t k = 0; k < binCount; ++k)
            magnitudes[k] = std::hypot(mFftOutput[2 * k], mFftOutput[2 * k + 1]);
        magnitudes[binCount] = 0.0f;
        const float toLevel = windowGain / (0.5f * static_cast<float>(n));
        const size_t last = binCount - 1;
        const auto at = [&](float position, size_t i)
        { return magnitudes[i] + (magnitudes[i + 1] - magnitudes[i]) * (position - static_cast<float>(i)); };
        for (size_t j = 0; j < pointCount && j < levels.size(); ++j)
        {
            // A column takes the highest magnitude it covers, so narrow peaks survive where
            // columns span many bins. From 2.3 to 5.7 it compares both interpolated edges with
            // bins 3, 4 and 5; from 2.3 to 2.6 only the edges count.
            const float a = pointBoundaries[j] / binWidth;
            const float b = pointBoundaries[j + 1] / binWidth;
            const size_t i = std::min(static_cast<size_t>(a), last);
            const size_t m = std::min(static_cast<size_t>(b), last);
            float peak = std::max(at(a, i), at(b, m));
            for (size_t bin = i + 1; bin <= m; ++bin)
                peak = std::max(peak, magnitudes[bin]);
            if (tiltAmount != 0.0f)
                peak *= tiltGains[j];
            // Moves a fraction of the way to the new level: at 0.27 a jump from 0 to 1 reads 0.27,
            // then about 0.47.
            SetLevel(s, j, levels[j] + (peak * toLevel - levels[j]) * smoothingCoefficient);
        }
        hasData[s] = true;
    }
    else if (shown[s])
    {
        bool any = false;
        // Without a signal the levels fade at the same speed and no transform is run; data is
        // reported until the last column is silent.
        for (size_t j = 0; j < levels.size(); ++j)
        {
            SetLevel(s, j, levels[j] * (1.0f - smoothingCoefficient));
            any = any || levelsDb[s][j] > kSilentDb;
        }
        hasData[s] = any;
    }
    // Hidden streams slide too, which keeps their samples current. With n 16384 and hop 4096,
    // 12288 samples move to the front and the fill count drops to match.
    std::copy(overlap.begin(), overlap.end(), input.begin());
    std::fill(input.begin() + static_cast<std::ptrdiff_t>(n - hop), input.end(), 0.0f);
    fillCounts[s] -= hop;
}

} // namespace Brenvik::JuceBrenvikLib
