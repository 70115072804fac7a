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
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "tools/morv-render/EngineRenderer.h"
#include "tools/morv-render/ParameterFile.h"
#include "tools/morv-render/Workloads.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/BrenvikProcessor/ScopedDenormalFlush.h"
#include "wrapperlib/src/BrenvikProcessor/fixtures/FakeEngineLibrary.h"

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

// The thread's own CPU time: on a shared machine the wall clock counts the
// time other processes hold the core, which swamps a difference of a few
// per cent.
double BridgeBenchThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
using Processor::IProcessor_V9;
using Processor::MidiEvent;
using Processor::ParamChange;

constexpr float kSampleRate = 48000.0f;
// Host blocks per timed batch, so that reading the clock costs little.
constexpr int kBatch = 16;
// The patch's settle after loading, in engine blocks, as the renderer lets
// a preset settle.
constexpr uint32_t kSettleBlocks = 100;

// The slot's record and its output buffers.
struct HostBlock
{
    ProcessDataWithBuffers data;
    std::vector<float> left = std::vector<float>(4096);
    std::vector<float> right = std::vector<float>(4096);
    float* outputs[2] = {left.data(), right.data()};

    explicit HostBlock(uint32_t frames)
    {
        data.outputs = outputs;
        data.outputCount = 2;
        data.frameCount = frames;
        data.sampleRate = kSampleRate;
        data.playing = 1;
    }
    void Clear()
    {
        data.midiEventCount = 0;
        data.paramChangeCount = 0;
        data.outParamChangeCount = 0;
        data.midiOutCount = 0;
    }
    void AddChange(uint32_t id, int32_t offset, float value)
    {
        data.paramChanges[data.paramChangeCount++] = ParamChange{static_cast<int32_t>(id), offset, value};
    }
    void AddMidi(const MidiEvent& event) { data.midiEvents[data.midiEventCount++] = event; }
    // Automation on the given number of parameters with the given number
    // of points each.
    void Fill(uint64_t block, uint32_t parameters, uint32_t points)
    {
        Clear();
        for (uint32_t id = 0; id < parameters && points > 0; ++id)
        {
            for (uint32_t point = 0; point < points; ++point)
            {
                const auto offset = static_cast<int32_t>(point * data.frameCount / points);
                AddChange(id, offset, static_cast<float>((block + point) % 100) * 0.01f);
            }
        }
    }
};

// What the bridge asks of the engine for one engine block, called directly.
void RenderDirect(IProcessor_V9& processor, ProcessDataWithBuffers& record)
{
    processor.BeginBlock();
    const uint32_t changes = std::min(record.paramChangeCount, ProcessDataWithBuffers::kParamCapacity);
    for (uint32_t i = 0; i < changes; ++i)
        processor.SetParameter(static_cast<uint32_t>(record.paramChanges[i].id), record.paramChanges[i].value);
    processor.EndParameterInput();
    const uint32_t events = std::min(record.midiEventCount, ProcessDataWithBuffers::kMidiCapacity);
    for (uint32_t i = 0; i < events; ++i)
        processor.PushMidiEvent(&record.midiEvents[i]);
    processor.Process(&record);
    ParamChange* output = nullptr;
    int32_t count = 0;
    processor.GetOutputParameterChanges(&output, &count);
}

// One engine with a handler for the bridge and a second processor of the
// same factory for the engine-alone figures.
struct Bench
{
    DynamicLibrary library;
    PlugInHandler::FactoryPair factories;
    std::unique_ptr<PlugInHandler> handler;
    IProcessor_V9* direct = nullptr;
    uint32_t blockSize = 0;
    std::string error;

    explicit Bench(const std::string& path)
    {
        factories = PlugInHandler::LoadPlugIn(library, path);
        if (factories.processorFactory == nullptr)
        {
            error = "cannot load " + path;
            return;
        }
        handler = std::make_unique<PlugInHandler>("bench", 0, factories.processorFactory, nullptr);
        bool initialized = false;
        try
        {
            initialized = handler->Initialize(false);
        }
        catch (const std::exception& exception)
        {
            error = exception.what();
        }
        float rate = kSampleRate;
        if (!initialized || !handler->SetUpProcessing(rate))
        {
            error = "the engine cannot be initialised through the handler";
            handler.reset();
            return;
        }
        blockSize = static_cast<uint32_t>(handler->GetRebufferizer().GetInfo().mBlockSize);
        direct = static_cast<IProcessor_V9*>(factories.processorFactory->CreateProcessor());
        direct->Init(handler.get());
        // The host's set-up of a version 9 engine: block size into its record, then the rate.
        direct->info->mBlockSize = static_cast<int32_t>(blockSize);
        direct->SetSampleRate(rate);
    }
    ~Bench()
    {
        handler.reset();
        delete direct;
        delete factories.processorFactory;
        delete factories.preProcessorFactory;
    }

    // Loads the patch into both processors as a preset is loaded, lets it
    // settle and strikes the chord in both, each through its own path.
    void Play(const std::string& patchPath)
    {
        try
        {
            const std::map<std::string, uint32_t> names = render::ReadParameterNames(*direct);
            const std::vector<render::ResolvedParameter> patch =
                render::ResolveParameters(render::ReadParameterFile(patchPath), names, patchPath);
            const auto loading = names.find("PresetLoading");
            HostBlock bridgeBlock(blockSize);
            HostBlock directBlock(blockSize);
            const auto both = [&](auto&& fill)
            {
                for (HostBlock* block : {&bridgeBlock, &directBlock})
                {
                    block->Clear();
                    fill(*block);
                }
                handler->Process(bridgeBlock.data);
                RenderDirect(*direct, directBlock.data);
            };
            const ScopedDenormalFlush flush;
            both([&](HostBlock& block)
                 {
                     if (loading != names.end())
                         block.AddChange(loading->second, 0, 1.0f);
                     for (const render::ResolvedParameter& parameter : patch)
                         block.AddChange(parameter.id, 0, parameter.value);
                 });
            both([&](HostBlock& block)
                 {
                     if (loading != names.end())
                         block.AddChange(loading->second, 0, 0.0f);
                 });
            for (uint32_t k = 0; k < kSettleBlocks; ++k)
                both([](HostBlock&) {});
            both([&](HostBlock& block)
                 {
                     for (const render::TimedMidiEvent& event : render::ChordWorkload().events)
                         block.AddMidi(MidiEvent{{event.status, event.data1, event.data2}, {}, 0});
                 });
        }
        catch (const std::exception& exception)
        {
            error = exception.what();
            handler.reset();
        }
    }
};

Bench& FakeBench()
{
    static Bench* bench = []
    {
        testing::FakeEngineLibrary fake;
        FakeEngineConfig config = fake.DefaultConfig();
        config.quiet = 1;
        config.parameterCount = 2048;
        fake.Configure(config);
        return new Bench(fake.Path());
    }();
    return *bench;
}

Bench& RealBench()
{
    static Bench* bench = []
    {
        auto* real = new Bench(MORV_PROCESSOR_LIBRARY_PATH);
        if (real->handler)
            real->Play(MORV_BENCH_PATCH);
        return real;
    }();
    return *bench;
}

Bench& BenchFor(int64_t engine)
{
    return engine == 0 ? FakeBench() : RealBench();
}

void Measure(benchmark::State& state, bool fixed, uint32_t parameters, uint32_t points)
{
    Bench& bench = BenchFor(state.range(0));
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
        const double bridgeStart = BridgeBenchThreadSeconds();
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
        const double engineStart = BridgeBenchThreadSeconds();
        {
            // The host's audio thread runs with denormals flushed, as the
            // bridge's blocks do.
            const ScopedDenormalFlush flush;
            for (uint32_t i = 0; i < engineBlocks; ++i)
                RenderDirect(*bench.direct, engineOnly.data);
        }
        const double end = BridgeBenchThreadSeconds();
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
    state.counters["overhead_pct"] = engineSeconds > 0.0 ? (bridgeSeconds - engineSeconds) * 100.0 / engineSeconds : 0.0;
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

} // namespace
} // namespace Brenvik::WrapperLib
