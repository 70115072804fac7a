#include <benchmark/benchmark.h>

#include "basictools/perf/PerfLogger.h"

namespace
{

using Brenvik::PerfLogger;
using Brenvik::PerfMeasureSet;

// The recording path as the audio thread runs it: one column started and
// stopped. Logging stays off unless PERF_LOGGER is set by whoever runs this.
void BM_PerfMeasureStartStop(benchmark::State& state)
{
    PerfLogger::SetHolder set = PerfLogger::Register({"process", "slot0"}, PerfMeasureSet::kMicroseconds);
    for (auto _ : state)
    {
        set->Start(0);
        set->Stop(0);
    }
}
BENCHMARK(BM_PerfMeasureStartStop);

// The same into an enabled set with a histogram column, without the report
// thread (the set is measured on its own).
void BM_PerfMeasureStartStopEnabledHistogram(benchmark::State& state)
{
    std::atomic<uint32_t> index{0};
    PerfMeasureSet set({"process"}, PerfMeasureSet::kMicroseconds, &index,
                       PerfMeasureSet::MeasureTickFactor(), true);
    Brenvik::PerfLoggerConf conf;
    conf.barCount = 20;
    conf.height = 4;
    conf.minDuration = 0;
    conf.maxDuration = 1000;
    set.EnableHistogram(0, conf);
    for (auto _ : state)
    {
        set.Start(0);
        set.Stop(0);
    }
    benchmark::DoNotOptimize(set.GetStatistics(0, 0).count);
}
BENCHMARK(BM_PerfMeasureStartStopEnabledHistogram);

} // namespace
