#pragma once

#include <benchmark/benchmark.h>

namespace Brenvik::bench
{

// "xRealTime": how many times faster than real time one core renders the
// audio of one iteration.
inline void ReportRealTime(benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["xRealTime"] =
        benchmark::Counter(audioSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

// "rt_pct": processing time as a percentage of the audio time rendered.
inline void ReportShareOfRealTime(benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["rt_pct"] =
        benchmark::Counter(audioSecondsPerIteration / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace Brenvik::bench
