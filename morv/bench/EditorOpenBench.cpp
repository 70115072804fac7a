// The editor's opening as a host sees it: from the host's request for the
// view to the first frame the plug-in painted into the host's window.
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "ScopedXServer.h"
#include "Vst3Host.h"
#include "basictools/files/fixtures/TempFolder.h"

namespace
{

const std::string kEditorBenchBundle = MORV_BUNDLE;
constexpr std::chrono::milliseconds kEditorBenchPaintLimit{20000};

// A display and a home of the benchmark's own for the whole run.
struct EditorBenchWorld
{
    Brenvik::vst3host::ScopedXServer display;
    Brenvik::testing::TempFolder home;
    Brenvik::testing::ScopedEnvironment homeVariable{"HOME", home.Path().c_str()};
    Brenvik::testing::ScopedEnvironment config{"XDG_CONFIG_HOME", (home / "config").c_str()};
    Brenvik::testing::ScopedEnvironment data{"XDG_DATA_HOME", (home / "share").c_str()};
};

EditorBenchWorld& World()
{
    static EditorBenchWorld world;
    return world;
}

void TimeToFirstFrame(Brenvik::vst3host::Vst3Host& host, benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    host.OpenEditor();
    host.WaitForEditorFrame(kEditorBenchPaintLimit, false);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    host.CloseEditor();
}

// A fresh instance each time: its first editor loads the GUI from the view
// XML.
void BM_EditorFirstFrameCold(benchmark::State& state)
{
    World();
    for (auto _ : state)
    {
        Brenvik::vst3host::Vst3Host host(kEditorBenchBundle);
        TimeToFirstFrame(host, state);
    }
}
BENCHMARK(BM_EditorFirstFrameCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same instance again: the GUI stays loaded between editors.
void BM_EditorFirstFrameWarm(benchmark::State& state)
{
    World();
    Brenvik::vst3host::Vst3Host host(kEditorBenchBundle);
    host.OpenEditor();
    host.WaitForEditorFrame(kEditorBenchPaintLimit, false);
    host.CloseEditor();
    for (auto _ : state)
        TimeToFirstFrame(host, state);
}
BENCHMARK(BM_EditorFirstFrameWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
