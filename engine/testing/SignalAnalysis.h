#pragma once

// Measurements on rendered signals for the engine's tests: spectra, band
// powers, periods, tone amplitudes and levels. The loops over whole signals
// live in SignalAnalysis.cpp, which compiles optimised like the code under
// test: unoptimised, a filter test spent most of its time in the spectra.

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace Brenvik::dsp::testing
{

void Fft(std::vector<std::complex<double>>& data);

// Four-term Blackman-Harris window: side lobes below -92 dB, so harmonics do
// not leak into the bins where alias products are measured.
double BlackmanHarris(size_t i, size_t n);

// Averaged power spectrum (half overlap), fftSize / 2 + 1 bins.
std::vector<double> PowerSpectrum(const std::vector<float>& signal, size_t fftSize);

inline double BandPower(const std::vector<double>& power, double binCentre, int halfWidth)
{
    double sum = 0.0;
    const long centre = std::lround(binCentre);
    for (long i = centre - halfWidth; i <= centre + halfWidth; ++i)
        if (i >= 0 && i < static_cast<long>(power.size()))
            sum += power[static_cast<size_t>(i)];
    return sum;
}

// Power of the partials at multiples of the fundamental, and of everything
// else (aliases and noise), above a few bins from DC.
struct HarmonicSplit
{
    double harmonic = 0.0;
    double other = 0.0;
};

HarmonicSplit SplitHarmonics(const std::vector<double>& power, double fundamentalHz, double sampleRate,
                             size_t fftSize, int halfWidth);

// Frequency from the upward zero crossings between the first and the last
// one, with linear interpolation of each crossing time.
double ZeroCrossingFrequency(const std::vector<float>& signal, double sampleRate);

inline double PowerDecibels(double powerRatio)
{
    return 10.0 * std::log10(powerRatio);
}

inline double Decibels(double amplitudeRatio)
{
    return 20.0 * std::log10(amplitudeRatio);
}

// Amplitude of one frequency over [begin, end) (a single-bin DFT).
double ToneAmplitude(const std::vector<float>& signal, double frequency, double sampleRate, size_t begin,
                     size_t end);

double Rms(const std::vector<float>& signal, size_t begin, size_t end);

// Gain in dB per band of a system driven by noise: output power over input
// power, from averaged spectra of both.
struct Transfer
{
    std::vector<double> in;
    std::vector<double> out;
    double binHz = 1.0;

    Transfer(const std::vector<float>& input, const std::vector<float>& output, double sampleRate,
             size_t fftSize)
        : in(PowerSpectrum(input, fftSize)), out(PowerSpectrum(output, fftSize)),
          binHz(sampleRate / static_cast<double>(fftSize))
    {
    }

    double At(double hz) const
    {
        const double bin = hz / binHz;
        return PowerDecibels(BandPower(out, bin, 3) / BandPower(in, bin, 3));
    }

    // The lowest frequency above reference where the gain has fallen by drop
    // dB below the gain at reference, interpolated between points 1 % apart.
    double FrequencyBelow(double reference, double drop) const
    {
        const double level = At(reference) - drop;
        double previous = reference;
        double previousGain = At(reference);
        for (double hz = reference * 1.01; hz < 20000.0; hz *= 1.01)
        {
            const double gain = At(hz);
            if (gain <= level)
                return previous * std::pow(hz / previous, (previousGain - level) / (previousGain - gain));
            previous = hz;
            previousGain = gain;
        }
        return 0.0;
    }
};

} // namespace Brenvik::dsp::testing
