// Cost of the modulation matrix and the modulation manager per block,
// reported as "xRealTime": how many times faster than real time one core
// runs them with 48-sample blocks at 48 kHz.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bench/BenchCounters.h"
#include "engine/modulation/ModulationManager.h"
#include "engine/modulation/PolyModulations.h"
#include "engine/testing/ScopedFlushDenormals.h"
#include "engine/testing/TestRates.h"

namespace
{

using namespace Brenvik;
using Matrix = Processor::ModulationMatrix;

using dsp::testing::kBlock;
using dsp::testing::kRate;

// Sixteen active voices and one non-zero route into every destination.
std::unique_ptr<Matrix> LoadedMatrix()
{
    auto matrix = std::make_unique<Matrix>("Modulations");
    matrix->OnSampleRateChanged(kRate, kBlock);
    for (uint32_t voice = 0; voice < Matrix::kVoiceCount; ++voice)
    {
        matrix->PrepareVoice(voice);
        // The values differ by voice and source: voice 3 with source 5 gets 0.08, and only voice 0
        // with source 0 gets zero. Only the first element of the buffer is written.
        for (uint32_t s = 0; s < Matrix::kSourceCount; ++s)
            matrix->GetVoiceSourceBuffer(voice, s).second[0] = 0.01f * static_cast<float>(voice + s);
    }
    // The source index wraps round, so each destination gets exactly one route even where there
    // are more destinations than sources.
    for (uint32_t d = 0; d < Matrix::kDestinationCount; ++d)
        matrix->SetParameterValue(Matrix::Route(d, d % Matrix::kSourceCount), 0.5f);
    return matrix;
}

// The values are the benchmark's argument and must stay consecutive, because the registration
// walks from the first to the last. A load added after kEveryRouteChanged runs only if the
// registration's upper end moves too.
enum MatrixLoad : int64_t
{
    kNothingChanged = 0,
    kDefaultDynamicSources,
    kAllSourcesDynamic,
    kEveryRouteChanged,
};

void BM_ModulationMatrix(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const auto load = static_cast<MatrixLoad>(state.range(0));
    auto matrix = LoadedMatrix();
    // Only this load clears the default set; the other three keep it, so their cost includes those
    // sources.
    if (load == kNothingChanged)
        matrix->defaultDynamicSources = 0;
    dsp::ProcessContext context;
    context.frameCount = kBlock;
    // One block runs before the timing starts, so the first pass over the freshly set routes is
    // not measured.
    dsp::ProcessSubModule(*matrix, context);
    float amount = 0.25f;
    for (auto _ : state)
    {
        if (load == kAllSourcesDynamic)
            matrix->dynamicSources = Matrix::kAllSources;
        if (load == kEveryRouteChanged)
        {
            // Flipping the sign makes every write differ from the one before: the first iteration
            // writes -0.25, the next 0.25. The writes themselves are part of the measured time.
            amount = -amount;
            for (uint32_t route = 0; route < Matrix::kRouteCount; ++route)
                matrix->SetParameterValue(route, amount);
        }
        dsp::ProcessSubModule(*matrix, context);
        benchmark::DoNotOptimize(matrix->currentValues.data());
    }
    // An iteration renders 48 / 48000 = 1 ms of audio, so one that takes 20 microseconds reads as
    // 50.
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_ModulationMatrix)->DenseRange(kNothingChanged, kEveryRouteChanged)->ArgNames({"load"});

// The whole manager with its three LFOs and every LFO route switched on,
// sixteen sounding voices.
void BM_ModulationManager(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    std::vector<uint32_t> voices;
    for (uint32_t v = 0; v < Processor::ModulationManager::kVoiceCount; ++v)
        voices.push_back(v);
    auto manager = std::make_unique<Processor::ModulationManager>(voices);
    manager->SetSampleRate(kRate, kBlock);
    // This relies on the depth parameters having consecutive indices; one inserted between the two
    // ends would be turned fully up as well.
    for (uint32_t index = Processor::ModulationManager::kFrequencyDepth;
         index <= Processor::ModulationManager::kVibratoOsc2; ++index)
        manager->SetParameter(index, 1.0f);
    manager->SetParameter(Processor::ModulationManager::kModDispersion, 1.0f);
    for (uint32_t v = 0; v < Processor::ModulationManager::kVoiceCount; ++v)
        manager->Matrix().PrepareVoice(v);
    // The matrix's route indices go to the manager without an offset, so the matrix's parameters
    // must come first in the manager's numbering.
    for (uint32_t d = 0; d < Matrix::kDestinationCount; ++d)
        manager->SetParameterValue(Matrix::Route(d, d % Matrix::kSourceCount), 0.5f);
    dsp::ProcessContext context;
    context.frameCount = kBlock;
    context.tempo = 120.0f;
    for (auto _ : state)
    {
        dsp::ProcessSubModule(*manager, context);
        benchmark::DoNotOptimize(manager->voiceModulation.data());
    }
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_ModulationManager);

} // namespace
