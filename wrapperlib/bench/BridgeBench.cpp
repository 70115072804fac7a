// Cost of the engine host bridge over the engine alone: host blocks of 32
// to 4096 samples go through PlugInHandler::Process (data packets,
// rebufferizer, one sub-block call per engine block, outputs), and the same
// number of engine blocks is rendered by calling a second processor of the
// same factory directly, in turn with the bridge, batch by batch, each timed
// in the thread's CPU time. Both
// processors play the same patch (the EffectsOff bench set) and hold the
// same sixteen-note chord from the start, so that both render the same
// work. "overhead_pct" is the bridge's extra time as a percentage of the
// engine's own; "allocations" counts heap allocations inside the bridge (0
// expected). "engine" 0 is the fake engine (a processor that only writes a
// counter: the bridge's own cost in ns per sample), 1 the product's engine.
//
// Run from a Release build: build/release/wrapperlib/bench/wrapperlib_bench
// (--benchmark_repetitions=9 --benchmark_report_aggregates_only=true for
// medians).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "wrapperlib/bench/EngineBenchRig.h"
#include "wrapperlib/src/core/BrenvikProcessor/ScopedDenormalFlush.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"

namespace
{

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* CountedAllocate(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return CountedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace Brenvik::WrapperLib
{
namespace
{

// Host blocks per timed batch, so that reading the clock costs little.
constexpr int kBatch = 16;

EngineBenchRig& FakeBench()
{
    static EngineBenchRig* bench = []
    {
        testing::FakeEngineLibrary fake;
        FakeEngineConfig config = fake.DefaultConfig();
        config.quiet = 1;
        config.parameterCount = 2048;
        fake.Configure(config);
        return new EngineBenchRig(fake.Path());
    }();
    return *bench;
}

EngineBenchRig& BenchFor(int64_t engine)
{
    return engine == 0 ? FakeBench() : ProductEngineRig();
}

void Measure(benchmark::State& state, bool fixed, uint32_t parameters, uint32_t points)
{
    EngineBenchRig& bench = BenchFor(state.range(0));
    if (!bench.handler)
    {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    const auto frames = static_cast<uint32_t>(state.range(1));
    bench.handler->SetFixedBlockSize(fixed ? std::optional<uint32_t>(frames) : std::nullopt);
    bench.handler->ClearBuffers();
    HostBlock host(frames);
    HostBlock engineOnly(bench.blockSize);

    uint64_t block = 0;
    double bridgeSeconds = 0.0;
    double engineSeconds = 0.0;
    long allocations = 0;
    for (auto _ : state)
    {
        uint32_t engineBlocks = 0;
        const double bridgeStart = BenchThreadSeconds();
        for (int i = 0; i < kBatch; ++i, ++block)
        {
            host.Fill(block, parameters, points);
            gAllocations = 0;
            gCounting = true;
            bench.handler->Process(host.data);
            gCounting = false;
            allocations += gAllocations.load();
            engineBlocks += bench.handler->GetRebufferizer().GetBlocksThisCall();
        }
        const double engineStart = BenchThreadSeconds();
        {
            // The host's audio thread runs with denormals flushed, as the
            // bridge's blocks do.
            const ScopedDenormalFlush flush;
            for (uint32_t i = 0; i < engineBlocks; ++i)
                RenderDirect(*bench.direct, engineOnly.data);
        }
        const double end = BenchThreadSeconds();
        benchmark::DoNotOptimize(host.left[frames - 1]);
        benchmark::DoNotOptimize(engineOnly.left[0]);
        const double bridge = engineStart - bridgeStart;
        bridgeSeconds += bridge;
        engineSeconds += end - engineStart;
        state.SetIterationTime(bridge);
    }
    const double samples = static_cast<double>(state.iterations()) * kBatch * frames;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["bridge_ns_per_sample"] = bridgeSeconds * 1e9 / samples;
    state.counters["engine_ns_per_sample"] = engineSeconds * 1e9 / samples;
    state.counters["overhead_ns_per_sample"] = (bridgeSeconds - engineSeconds) * 1e9 / samples;
    state.counters["overhead_pct"] =
        engineSeconds > 0.0 ? (bridgeSeconds - engineSeconds) * 100.0 / engineSeconds : 0.0;
    state.counters["allocations"] = static_cast<double>(allocations);
}

// Host blocks that do not line up with the engine's blocks.
void BM_BridgeOverhead(benchmark::State& state)
{
    Measure(state, false, 0, 0);
}
BENCHMARK(BM_BridgeOverhead)
    ->ArgNames({"engine", "frames"})
    ->ArgsProduct({{0, 1}, {32, 64, 100, 128, 256, 512, 1024, 2048, 4096}})
    ->UseManualTime();

// Fixed host blocks of whole engine blocks (48 samples at 48 kHz): no
// carried output.
void BM_BridgeOverheadAligned(benchmark::State& state)
{
    Measure(state, true, 0, 0);
}
BENCHMARK(BM_BridgeOverheadAligned)
    ->ArgNames({"engine", "frames"})
    ->ArgsProduct({{0, 1}, {48, 96, 480, 4080}})
    ->UseManualTime();

// Automation sampling: parameters with points in every host block of 256
// (the engine-alone path gets no automation: the bridge's own sampling cost).
void BM_BridgeAutomation(benchmark::State& state)
{
    Measure(state, false, static_cast<uint32_t>(state.range(2)), static_cast<uint32_t>(state.range(3)));
}
BENCHMARK(BM_BridgeAutomation)
    ->ArgNames({"engine", "frames", "parameters", "points"})
    ->ArgsProduct({{0}, {256}, {10, 100, 1000}, {1, 16}})
    ->UseManualTime();

// The output history: the audio side's write of one host block (the mean of
// two channels, never waiting) and the scope's 20 ms fetch (960 values at
// 48 kHz, holding the spin flag), each alone.
void BM_OutputHistoryWrite(benchmark::State& state)
{
    JuceBrenvikLib::AudioHistoryBuffer history;
    history.SetRate(48000.0f);
    const auto frames = static_cast<uint64_t>(state.range(0));
    std::vector<float> left(frames, 0.25f);
    std::vector<float> right(frames, 0.5f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(history.Write(left.data(), right.data(), frames));
        history.Discard();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OutputHistoryWrite)->Arg(64)->Arg(256)->Arg(1024);

void BM_OutputHistoryFetch(benchmark::State& state)
{
    JuceBrenvikLib::AudioHistoryBuffer history;
    history.SetRate(48000.0f);
    std::vector<float> block(960, 0.5f);
    std::vector<float> fetched;
    fetched.reserve(960);
    for (auto _ : state)
    {
        state.PauseTiming();
        history.Write(block.data(), nullptr, block.size());
        fetched.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(history.Read(fetched, 960));
    }
}
BENCHMARK(BM_OutputHistoryFetch);

} // namespace
} // namespace Brenvik::WrapperLib
