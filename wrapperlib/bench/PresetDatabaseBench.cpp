// Speed of bringing preset files into the preset database, in a Release
// build: build/release/wrapperlib/bench/preset_database_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace
{

using namespace Brenvik;
using namespace Brenvik::JuceBrenvikLib;

// A product folder of count preset files in banks of 100.
struct PresetFolder
{
    testing::TempFolder folder;
    std::string product = folder / "preset/Morv";

    explicit PresetFolder(int64_t count)
    {
        PresetData preset;
        preset.id.instrumentId = 1;
        preset.id.soundDesigner = "Designer";
        preset.id.type = "Keys";
        preset.id.subtype = "Piano";
        preset.id.variationIndex = 0;
        preset.id.characteristics = {{"Mood", {"Warm", "Dark"}}, {"Timbre", {"Soft"}}};
        for (int64_t i = 0; i < count; ++i)
        {
            const std::string bank = product + "/User/Bank " + std::to_string(i / 100);
            std::filesystem::create_directories(bank);
            preset.id.artist = "Artist " + std::to_string(i % 40);
            PresetData::WritePresetFile(bank + "/Preset " + std::to_string(i) + ".preset", preset);
        }
    }
    std::string DatabasePath() const { return folder / "preset/db.db3"; }
};

void RemoveDatabase(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
}

// Every file new: read, registered and written.
void BM_ProcessPresetsCold(benchmark::State& state)
{
    PresetFolder presets(state.range(0));
    const std::string library = testing::SystemSqliteLibrary();
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveDatabase(presets.DatabasePath());
        PresetBrowserModel model(presets.DatabasePath(), library);
        KnownPresetFiles known;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ProcessPresetsFiles(model, presets.product, known, {}, false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProcessPresetsCold)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// No file changed: one status read and one map look-up per file.
void BM_ProcessPresetsWarm(benchmark::State& state)
{
    PresetFolder presets(state.range(0));
    RemoveDatabase(presets.DatabasePath());
    PresetBrowserModel model(presets.DatabasePath(), testing::SystemSqliteLibrary());
    KnownPresetFiles first;
    ProcessPresetsFiles(model, presets.product, first, {}, false);
    for (auto _ : state)
    {
        KnownPresetFiles known = GetKnownPresetFiles(model);
        benchmark::DoNotOptimize(ProcessPresetsFiles(model, presets.product, known, {}, false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProcessPresetsWarm)->Arg(5000)->Unit(benchmark::kMillisecond);

// Opening a filled database, as every start does: the schema check reads
// every page to find damage before the session relies on the file.
void BM_OpenFilledDatabase(benchmark::State& state)
{
    PresetFolder presets(state.range(0));
    RemoveDatabase(presets.DatabasePath());
    const std::string library = testing::SystemSqliteLibrary();
    {
        PresetBrowserModel model(presets.DatabasePath(), library);
        KnownPresetFiles known;
        ProcessPresetsFiles(model, presets.product, known, {}, /*hide=*/false);
    }
    for (auto _ : state)
    {
        PresetBrowserModel model(presets.DatabasePath(), library);
        benchmark::DoNotOptimize(model.GetDatabase());
    }
}
BENCHMARK(BM_OpenFilledDatabase)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
