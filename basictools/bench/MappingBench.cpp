/*
 * Times the mapping of 1024 knob positions for each row of a table of curves, once with a call per
 * value and once as a block. Each of these benchmarks gets a row index as its argument, builds the
 * mapping before the timed loop and reads the same shared positions. Block mapping overwrites its
 * input, so its loop refills the buffer, and a third benchmark times that copy alone. Rates are
 * reported in values per second.
 */
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/math/mapping/TablePotardMapping.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace
{

using namespace Brenvik::MappingTools;

constexpr std::uint32_t kCount = 1024;

struct Kind
{
    const char* name;
    MappingType type; // type 17 here stands for the table mapping
    float p1;
    float p2;
};

// One typical set of parameters per kind, in kind order.
constexpr Kind kKinds[] = {
    {"linear", 1, 0.0f, 0.0f},
    {"reverse", 13, 0.0f, 0.0f},
    {"power", 2, 3.0f, 0.0f},
    {"inverse power", 3, 3.0f, 0.0f},
    {"exponential", 4, 6.0f, 0.0f},
    {"bipolar exponential", 5, -4.5f, 0.0f},
    {"bipolar power", 6, 3.0f, 0.0f},
    {"bipolar centre power", 7, 3.0f, 0.25f},
    {"envelope time", 9, 0.0f, 0.0f},
    {"mixer time", 10, 0.0f, 0.0f},
    {"vu meter", 11, 0.0f, 0.0f},
    {"harmonic", 12, 8.0f, 0.0f},
    {"piecewise linear", 14, 0.5f, 0.0f},
    {"inverse", 15, 0.05f, 200.0f},
    {"semitone to frequency", 16, 440.0f, 13.0f},
    {"table", 17, 0.0f, 0.0f},
};

PotardMapping MakeMapping(const Kind& kind)
{
    static const TablePotardMapping table({0.0f, 0.1f, 0.5f, 2.0f, 8.0f, 20.0f, 100.0f, 1000.0f});
    // Tested before the factory call, because 17 is this file's own mark for the table and must
    // not be passed on as a type.
    if (kind.type == 17)
        return PotardMapping(table);
    return CreatePotardMapping(kind.type, -1, 0.0f, 1.0f, kind.p1, kind.p2);
}

struct Positions
{
    Positions()
    {
        // Dividing by kCount - 1 includes both ends: index 0 gives 0 and index 1023 gives 1023 /
        // 1023 = 1.
        for (std::uint32_t i = 0; i < kCount; ++i)
            values[i] = static_cast<float>(i) / static_cast<float>(kCount - 1);
    }
    alignas(16) float values[kCount];
};

const Positions& KnobPositions()
{
    // Filled on the first call, which the benchmarks make before their timed loop.
    static const Positions positions;
    return positions;
}

// One virtual Map call per value, as a parameter record does per change.
void BM_Map(benchmark::State& state)
{
    // The argument is a row, not a type: 1 picks "reverse", whose type is 13.
    const Kind& kind = kKinds[state.range(0)];
    const PotardMapping mapping = MakeMapping(kind);
    // Taken from mapping, which therefore stays in scope for the whole loop.
    const IPotardMapping& curve = mapping.GetMapping();
    const float* in = KnobPositions().values;
    alignas(16) float out[kCount];
    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < kCount; ++i)
            out[i] = curve.Map(in[i]);
        // Nothing reads out afterwards; without these two calls the compiler could drop the work
        // being timed.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    // The cast keeps the product in 64 bits: at 1024 values each, 2097152 iterations already reach
    // 2^31.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
    state.SetLabel(kind.name);
}

// The block form over 1024 values; the refill of the buffer is included
// (see BM_BlockRefillOnly for its share).
void BM_MapBlock(benchmark::State& state)
{
    const Kind& kind = kKinds[state.range(0)];
    const PotardMapping mapping = MakeMapping(kind);
    const float* in = KnobPositions().values;
    alignas(16) float values[kCount];
    for (auto _ : state)
    {
        // Without the refill, the second iteration would map the results of the first instead of
        // knob positions.
        std::copy(in, in + kCount, values);
        mapping.MapBlock(values, kCount);
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
    state.SetLabel(kind.name);
}

// Same copy and same barriers as BM_MapBlock, so its time can be subtracted from that one's.
void BM_BlockRefillOnly(benchmark::State& state)
{
    const float* in = KnobPositions().values;
    alignas(16) float values[kCount];
    for (auto _ : state)
    {
        std::copy(in, in + kCount, values);
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
}

// Taken from the table, so a new row is measured without further change.
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

// DenseRange includes its upper end, hence the - 1: 16 rows run as 0..15.
BENCHMARK(BM_Map)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_MapBlock)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_BlockRefillOnly);

} // namespace
