// Cost of moving a macro on the audio side: the propagation through the
// published mapping snapshot that the engine host bridge runs for each
// changed macro of a block. One macro drives 8 targets; each target is
// driven by 4 mappings (the moving macro and three others), each through a
// fully active 31-segment curve: rising, or turning back at its last point
// (positions out of order). The snapshot and the caller's lists are
// warm, as they are from the second block on. "allocations" counts heap
// allocations of the macro moves (0 expected).
//
// BM_MacroMoveThroughSnapshot times the move alone. One macro move per
// engine block is the worst case a host automation lane gives, so
// BM_MacroMoveShareOfEngineBlock sets the move against the product's engine
// rendering one block of the bench patch alone (the engine-alone path of
// wrapperlib_bench), the two taken in turn in the thread's CPU time so that
// a busy machine slows both alike: "pct_of_block" is the move's cost as a
// percentage of the block's (its time is that of one block and one batch
// of moves).
//
// Run from a Release build: build/release/wrapperlib/bench/wrapperlib_mapping_bench
// (--benchmark_repetitions=9 --benchmark_report_aggregates_only=true for
// medians).

#include <benchmark/benchmark.h>

#include <vector>

#include "basictools/testing/AllocationCounter.h"
#include "wrapperlib/bench/EngineBenchRig.h"
#include "wrapperlib/src/core/BrenvikProcessor/ScopedDenormalFlush.h"
#include "wrapperlib/src/core/Macros/MappingSnapshot.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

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
    // The macro's, swept over its range.
    float value = 0.0f;

    // turning: the curve's last point goes back.
    explicit Rig(bool turning)
    {
        vst.assign(kFirstTarget + kTargets, 0.5f);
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
                mapping.amountParamId = static_cast<int32_t>(kInternalParamFlag | (2 * m));
                mapping.minValueParamId = static_cast<int32_t>(kInternalParamFlag | (2 * m + 1));
                snapshot.records.push_back(mapping);
                // Amount 0.75, every segment active.
                MappingSnapshot::Curve curve;
                curve.depth = 0.5f;
                curve.points = kPoints;
                for (uint32_t p = 0; p < kPoints; ++p)
                {
                    curve.x[p] = static_cast<float>(p) / (kPoints - 1);
                    curve.y[p] = p % 2 == 0 ? 0.2f : 0.8f;
                }
                if (turning)
                    curve.x[kPoints - 1] = 0.5f;
                curve.Index();
                snapshot.curves.push_back(curve);
            }
            snapshot.targetIndexes[target.id] = t;
            snapshot.targets.push_back(target);
            snapshot.chainTargets.push_back(t);
            snapshot.baseValues.emplace_back(target.id, 0.3f);
        }
        internal.assign(2 * kMappingsPerTarget, 0.1f);
        snapshot.chains[0] = {0, kTargets};
        snapshot.Resolve();
        table[0] = {&vst, &internal};
        output.reserve(64);
        base.reserve(64);
    }

    // One block's macro move.
    void Move()
    {
        output.clear();
        base.clear();
        snapshot.CopyBaseValues(base);
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        snapshot.ComputeMappedValues(0, value, table, output, base);
        benchmark::DoNotOptimize(output.data());
    }
};

// range(0): 0 rising curves, 1 curves that turn back.
void BM_MacroMoveThroughSnapshot(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    Brenvik::testing::StartCountingAllocations();
    for (auto _ : state)
        rig.Move();
    state.counters["allocations"] = static_cast<double>(Brenvik::testing::StopCountingAllocations());
}

BENCHMARK(BM_MacroMoveThroughSnapshot)->Arg(0)->Arg(1);

// Macro moves per engine block, so that reading the clock costs little;
// the first of each batch only warms the caches the block cooled.
constexpr int kMovesPerBatch = 65;

void BM_MacroMoveShareOfEngineBlock(benchmark::State& state)
{
    EngineBenchRig& engine = ProductEngineRig();
    if (!engine.handler)
    {
        state.SkipWithError(engine.error.c_str());
        return;
    }
    Rig rig(state.range(0) != 0);
    HostBlock block(engine.blockSize);
    double moveSeconds = 0.0;
    double engineSeconds = 0.0;
    Brenvik::testing::StartCountingAllocations();
    Brenvik::testing::SwitchAllocationCounting(false);
    for (auto _ : state)
    {
        const double engineStart = BenchThreadSeconds();
        {
            // The host's audio thread runs with denormals flushed.
            const ScopedDenormalFlush flush;
            RenderDirect(*engine.direct, block.data);
        }
        const double engineEnd = BenchThreadSeconds();
        Brenvik::testing::SwitchAllocationCounting(true);
        rig.Move();
        const double moveStart = BenchThreadSeconds();
        for (int k = 1; k < kMovesPerBatch; ++k)
            rig.Move();
        const double moveEnd = BenchThreadSeconds();
        Brenvik::testing::SwitchAllocationCounting(false);
        benchmark::DoNotOptimize(block.left[0]);
        engineSeconds += engineEnd - engineStart;
        moveSeconds += moveEnd - moveStart;
    }
    const auto iterations = static_cast<double>(state.iterations());
    const double moveNs = moveSeconds * 1e9 / (iterations * (kMovesPerBatch - 1));
    const double blockNs = engineSeconds * 1e9 / iterations;
    state.counters["move_ns"] = moveNs;
    state.counters["engine_block_ns"] = blockNs;
    state.counters["pct_of_block"] = blockNs > 0.0 ? moveNs * 100.0 / blockNs : 0.0;
    state.counters["allocations"] = static_cast<double>(Brenvik::testing::StopCountingAllocations());
}

BENCHMARK(BM_MacroMoveShareOfEngineBlock)->Arg(0)->Arg(1);

} // namespace
} // namespace Brenvik::WrapperLib
