// Cost of the voice envelopes and the effect rack's own work, reported as
// "xRealTime": how many times faster than real time one core renders them
// at 48 kHz.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/bench/BenchCounters.h"
#include "engine/fx/rack/FXContainer.h"
#include "engine/fx/rack/RackTestSlots.h"
#include "engine/modulation/Envelopes.h"
#include "engine/testing/ScopedFlushDenormals.h"
#include "engine/testing/TestRates.h"

namespace
{

using namespace Brenvik;

using dsp::testing::kBlock;
using dsp::testing::kRate;

// Sixteen voices' envelope pairs, every one moving on curved segments
// (Gate on: attack then decay) or holding the sustain.
void BM_SixteenEnvelopePairs(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const bool moving = state.range(0) != 0;
    std::vector<std::unique_ptr<Processor::Envelopes>> voices;
    for (int v = 0; v < 16; ++v)
    {
        auto pair = std::make_unique<Processor::Envelopes>();
        for (uint32_t base : {0u, Processor::LoudnessEnvelope::kParameterCount})
        {
            // Long curved segments keep every step on the exponential path.
            pair->SetParameterValue(base + dsp::ADSR::kAttack, moving ? 10.0f : 0.002f);
            pair->SetParameterValue(base + dsp::ADSR::kDecay, 10.0f);
            pair->SetParameterValue(base + dsp::ADSR::kSustain, 0.5f);
        }
        pair->SetParameter(Processor::Envelopes::kEnv1Volume, 1.0f);
        pair->SetSampleRate(kRate, kBlock);
        pair->SetParameter(10, 1.0f);
        pair->SetParameter(28, 1.0f);
        voices.push_back(std::move(pair));
    }
    std::vector<float> storage(3 * kBlock);
    float* outputs[3] = {storage.data(), storage.data() + kBlock, storage.data() + 2 * kBlock};
    std::array<float*, 10> inputs{};
    dsp::ProcessContext context;
    context.inputs = inputs.data();
    context.inputCount = 10;
    context.outputs = outputs;
    context.outputCount = 3;
    context.frameCount = kBlock;
    if (!moving)
    {
        // Settle into the sustain stage first.
        for (int b = 0; b < 2000; ++b)
            for (auto& pair : voices)
                dsp::ProcessSubModule(*pair, context);
    }
    for (auto _ : state)
    {
        for (auto& pair : voices)
            dsp::ProcessSubModule(*pair, context);
        benchmark::DoNotOptimize(storage.data());
    }
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_SixteenEnvelopePairs)->Arg(1)->Arg(0)->ArgNames({"moving"});

// The rack's own work around its slots: three pass-through slots in series
// or in parallel, with one slot cross-fading its bypass all the time.
void BM_RackAroundPassThroughSlots(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    using Rack = Processor::FXContainerOf<Processor::testing::StubSlot>;
    auto rack = std::make_unique<Rack>();
    constexpr uint32_t kSlot = Processor::testing::StubSlot::kParameterCount;
    constexpr uint32_t kOwn = Processor::testing::StubSlot::kChildParameterCount;
    rack->SetParameterValue(3 * kSlot, static_cast<float>(state.range(0)));
    rack->SetParameterValue(3 * kSlot + 1, 1.0f);
    rack->SetParameterValue(kOwn + Processor::testing::StubSlot::kCopyOnBypass, 1.0f);
    rack->SetParameterValue(kOwn + Processor::testing::StubSlot::kCrossfadeOnBypass, 1.0f);
    rack->SetSampleRate(kRate, kBlock);
    std::vector<float> storage(4 * (kBlock + 1), 0.25f);
    std::array<float*, 8> inputs{};
    inputs[0] = storage.data() + 1;
    inputs[1] = storage.data() + kBlock + 2;
    float* outputs[2] = {storage.data() + 2 * (kBlock + 1) + 1, storage.data() + 3 * (kBlock + 1) + 1};
    dsp::ProcessContext context;
    context.inputs = inputs.data();
    context.inputCount = 8;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = kBlock;
    float bypass = 0.0f;
    uint32_t blocks = 0;
    for (auto _ : state)
    {
        // Toggle slot 1's bypass once its 50 ms fade is over.
        if (++blocks % 50 == 0)
        {
            bypass = 1.0f - bypass;
            rack->SetParameterValue(kOwn + Processor::testing::StubSlot::kBypass, bypass);
        }
        dsp::ProcessSubModule(*rack, context);
        benchmark::DoNotOptimize(outputs[0]);
    }
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_RackAroundPassThroughSlots)->Arg(0)->Arg(1)->ArgNames({"parallel"});

} // namespace
