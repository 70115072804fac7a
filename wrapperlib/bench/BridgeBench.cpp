// Cost of the engine host bridge per sample, over the engine alone: host
// blocks of 32 to 4096 samples go through PlugInHandler::Process (data
// packets, rebufferizer, one sub-block call per engine block, outputs),
// and the same number of engine blocks is rendered by calling the
// processor directly. "overhead_ns_per_sample" is the difference; the
// "allocations" counter counts heap allocations inside the bridge (0
// expected). "engine" 0 is the fake engine (a processor that only writes a
// counter), 1 the product's engine.
//
// Run from a Release build: build/release/wrapperlib/bench/wrapperlib_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "wrapperlib/src/BrenvikProcessor/PlugInHandler.h"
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

using Clock = std::chrono::steady_clock;
using Processor::IProcessor_V9;
using Processor::MidiEvent;
using Processor::ParamChange;

constexpr float kSampleRate = 44100.0f;
// Host blocks per timed batch, so that reading the clock costs little.
constexpr int kBatch = 16;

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
    static Bench* bench = new Bench(MORV_PROCESSOR_LIBRARY_PATH);
    return *bench;
}

Bench& BenchFor(int64_t engine)
{
    return engine == 0 ? FakeBench() : RealBench();
}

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
    // A note now and then, and automation on the given number of
    // parameters with the given number of points each.
    void Fill(uint64_t block, uint32_t parameters, uint32_t points)
    {
        data.midiEventCount = 0;
        data.paramChangeCount = 0;
        data.outParamChangeCount = 0;
        data.midiOutCount = 0;
        if (block % 8 == 0)
        {
            data.midiEvents[0] = MidiEvent{{0x90, 60, 100}, {}, 3};
            data.midiEventCount = 1;
        }
        for (uint32_t id = 0; id < parameters && points > 0; ++id)
        {
            for (uint32_t point = 0; point < points; ++point)
            {
                const auto offset = static_cast<int32_t>(point * data.frameCount / points);
                const float value = static_cast<float>((block + point) % 100) * 0.01f;
                data.paramChanges[data.paramChangeCount++] =
                    ParamChange{static_cast<int32_t>(id), offset, value};
            }
        }
    }
};

// What the bridge asks of the engine for one engine block, called directly.
void RenderDirect(Bench& bench, ProcessDataWithBuffers& record)
{
    IProcessor_V9* processor = bench.direct;
    processor->BeginBlock();
    processor->EndParameterInput();
    processor->Process(&record);
    ParamChange* changes = nullptr;
    int32_t count = 0;
    processor->GetOutputParameterChanges(&changes, &count);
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
        const auto bridgeStart = Clock::now();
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
        const auto engineStart = Clock::now();
        for (uint32_t i = 0; i < engineBlocks; ++i)
            RenderDirect(bench, engineOnly.data);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(host.left[frames - 1]);
        const double bridge = std::chrono::duration<double>(engineStart - bridgeStart).count();
        bridgeSeconds += bridge;
        engineSeconds += std::chrono::duration<double>(end - engineStart).count();
        state.SetIterationTime(bridge);
    }
    const double samples = static_cast<double>(state.iterations()) * kBatch * frames;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["bridge_ns_per_sample"] = bridgeSeconds * 1e9 / samples;
    state.counters["engine_ns_per_sample"] = engineSeconds * 1e9 / samples;
    state.counters["overhead_ns_per_sample"] = (bridgeSeconds - engineSeconds) * 1e9 / samples;
    state.counters["allocations"] = static_cast<double>(allocations);
}

// Host blocks that do not line up with the engine's 44-sample blocks.
void BM_BridgeOverhead(benchmark::State& state)
{
    Measure(state, false, 0, 0);
}
BENCHMARK(BM_BridgeOverhead)
    ->ArgNames({"engine", "frames"})
    ->ArgsProduct({{0, 1}, {32, 64, 100, 128, 256, 512, 1024, 2048, 4096}})
    ->UseManualTime();

// Fixed host blocks of whole engine blocks: no carried output.
void BM_BridgeOverheadAligned(benchmark::State& state)
{
    Measure(state, true, 0, 0);
}
BENCHMARK(BM_BridgeOverheadAligned)
    ->ArgNames({"engine", "frames"})
    ->ArgsProduct({{0, 1}, {44, 88, 440, 4092}})
    ->UseManualTime();

// Automation sampling: parameters with points in every host block of 256.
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
