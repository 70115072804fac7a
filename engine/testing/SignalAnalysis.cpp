/*
 * Turns rendered samples into figures that tests can compare. PowerSpectrum windows overlapping
 * stretches, transforms each in place with Fft and averages the bins; SplitHarmonics then sorts
 * those bins, so it needs the same fftSize. The remaining measurements read the samples directly.
 * No state is kept between calls.
 */
#include "engine/testing/SignalAnalysis.h"

#include <utility>

namespace Brenvik::dsp::testing
{

// Iterative radix-2 transform, in place and unscaled; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& data)
{
    // j counts in bit-reversed order beside i: for n = 8, i = 1 gives j = 4. Swapping only when i
    // < j keeps a pair from being swapped back.
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * M_PI / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = data[i + k];
                const std::complex<double> v = data[i + k + len / 2] * w;
                data[i + k] = u + v;
                data[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

double BlackmanHarris(size_t i, size_t n)
{
    // Dividing by n, not n - 1, makes the window periodic: it peaks at 1 for i = n / 2.
    const double x = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
    return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}

std::vector<double> PowerSpectrum(const std::vector<float>& signal, size_t fftSize)
{
    std::vector<double> power(fftSize / 2 + 1, 0.0);
    size_t segments = 0;
    std::vector<std::complex<double>> frame(fftSize);
    // Samples after the last full segment are ignored; a signal shorter than fftSize gives all
    // zeros.
    for (size_t start = 0; start + fftSize <= signal.size(); start += fftSize / 2)
    {
        for (size_t i = 0; i < fftSize; ++i)
            frame[i] = signal[start + i] * BlackmanHarris(i, fftSize);
        Fft(frame);
        for (size_t i = 0; i < power.size(); ++i)
            power[i] += std::norm(frame[i]);
        ++segments;
    }
    for (double& p : power)
        p /= static_cast<double>(segments == 0 ? 1 : segments);
    return power;
}

HarmonicSplit SplitHarmonics(const std::vector<double>& power, double fundamentalHz, double sampleRate,
                             size_t fftSize, int halfWidth)
{
    std::vector<bool> isHarmonic(power.size(), false);
    const double binHz = sampleRate / static_cast<double>(fftSize);
    // The fundamental must be above zero, or the loop never ends. Rounding each multiple afresh
    // keeps errors from adding up: with bins of 46.875 Hz, 1000 Hz falls on bin 21 and 2000 Hz on
    // 43.
    for (double f = fundamentalHz; f < sampleRate / 2; f += fundamentalHz)
    {
        const long centre = std::lround(f / binHz);
        for (long i = centre - halfWidth; i <= centre + halfWidth; ++i)
            if (i >= 0 && i < static_cast<long>(power.size()))
                isHarmonic[static_cast<size_t>(i)] = true;
    }
    HarmonicSplit split;
    // With halfWidth 3 the sums start at bin 4, leaving out DC and its spread.
    for (size_t i = static_cast<size_t>(halfWidth) + 1; i < power.size(); ++i)
        (isHarmonic[i] ? split.harmonic : split.other) += power[i];
    return split;
}

double ZeroCrossingFrequency(const std::vector<float>& signal, double sampleRate)
{
    double first = -1.0;
    double last = -1.0;
    long count = 0;
    for (size_t i = 1; i < signal.size(); ++i)
    {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // From -0.25 to 0.75 the crossing lies 0.25 of a sample after i - 1.
            const double t = static_cast<double>(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (count == 0)
                first = t;
            last = t;
            ++count;
        }
    }
    // n crossings span n - 1 periods, so one alone gives no frequency.
    if (count < 2)
        return 0.0;
    return static_cast<double>(count - 1) * sampleRate / (last - first);
}

double ToneAmplitude(const std::vector<float>& signal, double frequency, double sampleRate, size_t begin,
                     size_t end)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        const double phase = 2.0 * M_PI * frequency * i / sampleRate;
        re += signal[i] * std::cos(phase);
        im += signal[i] * std::sin(phase);
    }
    // The factor 2 / length gives a sine's peak amplitude when the range holds whole periods; the
    // range must not be empty.
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(end - begin);
}

double Rms(const std::vector<float>& signal, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(signal[i]) * signal[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

} // namespace Brenvik::dsp::testing
