// Cost of the spectrum views' analysis, in a Release build:
// build/release/wrapperlib/bench/spectrum_bench
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "jucebrenviklib/src/toolkit/widgets/meters/RealFft.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/SpectrumAnalysis.h"

namespace
{

using Brenvik::JuceBrenvikLib::RealFft;
using Brenvik::JuceBrenvikLib::SpectrumAnalysis;

std::vector<float> Noise(size_t count)
{
    std::vector<float> samples(count);
    uint32_t seed = 7;
    for (float& v : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return samples;
}

// One analysed window per iteration: a hop of new samples of each stream,
// windowed, transformed and mapped onto 2000 points. Args: window size,
// streams.
void AnalysedWindow(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const auto streams = static_cast<size_t>(state.range(1));
    SpectrumAnalysis analysis(streams);
    analysis.configuredWindowSize = n;
    analysis.SetNumberOfPoints(2000);
    analysis.SetSampleRate(48000.0f);
    const std::vector<float> samples = Noise(n);
    for (size_t s = 0; s < streams; ++s)
        analysis.PushSamples(s, samples.data(), n - analysis.hop);
    for (auto _ : state)
    {
        bool analysed = false;
        for (size_t s = 0; s < streams; ++s)
            analysed = analysis.PushSamples(s, samples.data(), analysis.hop) || analysed;
        benchmark::DoNotOptimize(analysed);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AnalysedWindow)->Args({4096, 1})->Args({16384, 1})->Args({32768, 1})->Args({16384, 3});

void ForwardFft(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    RealFft fft;
    fft.Init(n);
    const std::vector<float> input = Noise(n);
    std::vector<float> output(n + 2);
    for (auto _ : state)
    {
        fft.Forward(input.data(), output.data());
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(ForwardFft)->Arg(4096)->Arg(16384)->Arg(32768);

// The set-up that every resize pays: window, FFT plan, points and grid.
void SetUp(benchmark::State& state)
{
    SpectrumAnalysis analysis(1);
    analysis.configuredWindowSize = static_cast<size_t>(state.range(0));
    analysis.SetNumberOfPoints(2000);
    float rate = 44100.0f;
    for (auto _ : state)
    {
        rate = rate == 44100.0f ? 48000.0f : 44100.0f;
        analysis.SetSampleRate(rate);
    }
}
BENCHMARK(SetUp)->Arg(16384);

} // namespace
