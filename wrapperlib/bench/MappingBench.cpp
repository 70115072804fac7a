// Cost of moving a macro on the audio side: the propagation through the
// published mapping snapshot that the engine host bridge runs for each
// changed macro of a block. One macro drives 8 targets; each target is
// driven by 4 mappings (the moving macro and three others), each through a
// fully active 31-segment curve: rising, or turning back at its last point
// (positions out of order). The snapshot and the caller's lists are
// warm, as they are from the second block on. "allocations" counts heap allocations in the timed
// loop (0 expected).
//
// One iteration is one block's macro move: compare its time with the
// engine's own cost of a block
// (wrapperlib_bench, BM_BridgeOverhead, engine 1): one macro move per engine
// block is the worst case a host automation lane gives.
//
// Run from a Release build: build/release/wrapperlib/bench/wrapperlib_mapping_bench

#include <benchmark/benchmark.h>

#include <vector>

#include "basictools/testing/AllocationCounter.h"
#include "wrapperlib/src/Macros/MappingSnapshot.h"
#include "wrapperlib/src/Params/ParamIds.h"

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
};

// range(0): 0 rising curves, 1 curves that turn back.
void BM_MacroMoveThroughSnapshot(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    float value = 0.0f;
    Brenvik::testing::StartCountingAllocations();
    for (auto _ : state)
    {
        rig.output.clear();
        rig.base.clear();
        rig.snapshot.CopyBaseValues(rig.base);
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        rig.snapshot.ComputeMappedValues(0, value, rig.table, rig.output, rig.base);
        benchmark::DoNotOptimize(rig.output.data());
    }
    state.counters["allocations"] = static_cast<double>(Brenvik::testing::StopCountingAllocations());
}

} // namespace

BENCHMARK(BM_MacroMoveThroughSnapshot)->Arg(0)->Arg(1);
