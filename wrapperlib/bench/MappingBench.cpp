// Cost of moving a macro on the audio side: the propagation through the
// published mapping snapshot that the engine host bridge runs for each
// changed macro of a block. One macro drives 8 targets; each target is
// driven by 4 mappings (the moving macro and three others), each through a
// 31-segment curve that is fully active, so that every mapping walks its
// whole curve. The snapshot and the caller's lists are warm, as they are from
// the second block on. "allocations" counts heap allocations in the timed
// loop (0 expected).
//
// One iteration is one block's macro move: compare its time with the
// engine's own cost of a block
// (wrapperlib_bench, BM_BridgeOverhead, engine 1): one macro move per engine
// block is the worst case a host automation lane gives.
//
// Run from a Release build: build/release/wrapperlib/bench/wrapperlib_mapping_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "wrapperlib/src/Macros/MappingSnapshot.h"
#include "wrapperlib/src/Params/ParamIds.h"

namespace
{

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{

using Brenvik::WrapperLib::kInternalParamFlag;
using Brenvik::WrapperLib::MappingSnapshot;
using Brenvik::WrapperLib::ParamMappingMgr;

constexpr uint32_t kTargets = 8;
constexpr uint32_t kMappingsPerTarget = 4;
constexpr uint32_t kPoints = 32;
// Host-visible: the 4 macros, then the targets.
constexpr uint32_t kFirstTarget = kMappingsPerTarget;

struct Rig
{
    MappingSnapshot snapshot;
    std::vector<float> vst;
    std::vector<float> internal;
    ParamMappingMgr::ValueTable table{};
    ParamMappingMgr::ValuePairs output;
    ParamMappingMgr::BaseValueList base;

    Rig()
    {
        vst.assign(kFirstTarget + kTargets, 0.5f);
        uint32_t next = 0;
        const auto internalId = [&](float value)
        {
            internal.push_back(value);
            return static_cast<int32_t>(kInternalParamFlag | next++);
        };
        for (uint32_t t = 0; t < kTargets; ++t)
        {
            MappingSnapshot::Target target;
            target.id = kFirstTarget + t;
            target.firstRecord = static_cast<uint32_t>(snapshot.records.size());
            target.recordCount = kMappingsPerTarget;
            for (uint32_t m = 0; m < kMappingsPerTarget; ++m)
            {
                ParamMappingMgr::TargetMapping mapping;
                mapping.sourceId = static_cast<int32_t>(m);
                mapping.amountParamId = internalId(0.75f);
                mapping.minValueParamId = internalId(0.1f);
                // Steps at 1.0: every segment is active.
                mapping.envelope.stepsParamId = internalId(1.0f);
                for (uint32_t p = 0; p < kPoints; ++p)
                    mapping.envelope.positionParamIds.Add(internalId(static_cast<float>(p) / (kPoints - 1)));
                for (uint32_t p = 0; p < kPoints; ++p)
                    mapping.envelope.levelParamIds.Add(internalId(p % 2 == 0 ? 0.2f : 0.8f));
                snapshot.records.push_back(mapping);
            }
            snapshot.targetIndexes[target.id] = t;
            snapshot.targets.push_back(target);
            snapshot.chainTargets.push_back(t);
            snapshot.baseValues.emplace_back(target.id, 0.3f);
        }
        snapshot.chains[0] = {0, kTargets};
        table[0] = {&vst, &internal};
        output.reserve(64);
        base.reserve(64);
    }
};

void BM_MacroMoveThroughSnapshot(benchmark::State& state)
{
    Rig rig;
    float value = 0.0f;
    gAllocations.store(0);
    gCounting.store(true);
    for (auto _ : state)
    {
        rig.output.clear();
        rig.base.clear();
        rig.snapshot.CopyBaseValues(rig.base);
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        rig.snapshot.ComputeMappedValues(0, value, rig.table, rig.output, rig.base);
        benchmark::DoNotOptimize(rig.output.data());
    }
    gCounting.store(false);
    state.counters["allocations"] = static_cast<double>(gAllocations.load());
}

} // namespace

BENCHMARK(BM_MacroMoveThroughSnapshot);
