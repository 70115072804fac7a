// Speed of reading preset ids (the head of a preset file) against whole
// presets, in a Release build: build/release/wrapperlib/bench/preset_id_bench
#include <benchmark/benchmark.h>

#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace
{

using namespace Brenvik;
using namespace Brenvik::JuceBrenvikLib;

// One consistent preset file (its name and pack match its place) holding
// count parameter values.
struct PresetFile
{
    testing::TempFolder folder;
    std::string path = folder / "User/Bank/Lead";

    explicit PresetFile(int64_t count)
    {
        PresetData preset;
        preset.id.name = "Lead";
        preset.id.pack = "Bank";
        preset.id.instrumentId = 51;
        preset.id.instrumentVersion = "1.7.4.6366";
        for (int64_t i = 0; i < count; ++i)
            preset.paramValues["Param " + std::to_string(i)] = 0.5f;
        PresetData::WritePresetFile(path, preset);
    }
};

void BM_ReadPresetId(benchmark::State& state)
{
    const PresetFile file(state.range(0));
    for (auto _ : state)
    {
        PresetDataId id;
        benchmark::DoNotOptimize(PresetData::ReadPresetId(file.path, id, PresetData::kReadCheckFileSystem));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadPresetId)->Arg(10)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_ReadPresetFile(benchmark::State& state)
{
    // The line each read logs is not what is timed.
    Logger().SetCategoryLevel("preset", kLogError);
    const PresetFile file(state.range(0));
    for (auto _ : state)
    {
        PresetData preset;
        benchmark::DoNotOptimize(
            PresetData::ReadPresetFile(file.path, preset, PresetData::kReadCheckFileSystem));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadPresetFile)->Arg(10)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace
