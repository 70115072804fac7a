// Speed of the preset browser's database work over generated presets, in a
// Release build: build/release/wrapperlib/bench/preset_browser_bench
// Population of the whole presets root, one filter click (the result list
// and the instruments among the results; and the whole click through the
// browser controller, with the filter lists' refresh), and the longest wait
// of a message-thread statement while the population writes on its own
// thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace
{

using namespace Brenvik;
using namespace Brenvik::JuceBrenvikLib;

const char* const kMoods[] = {"Warm", "Dark", "Bright", "Soft", "Hard", "Airy"};
const char* const kTypes[] = {"Keys", "Bass", "Lead", "Pad", "Brass", "Strings", "Pluck", "Sequence"};

// A presets root with count preset files of the product in banks of 100.
struct PresetsRoot
{
    testing::TempFolder folder;
    std::string root = folder / "preset";

    explicit PresetsRoot(int64_t count)
    {
        PresetData preset;
        preset.id.instrumentId = 51;
        preset.id.variationIndex = 0;
        for (int64_t i = 0; i < count; ++i)
        {
            const std::string bank = root + "/Morv V/User/Bank " + std::to_string(i / 100);
            if (i % 100 == 0)
                std::filesystem::create_directories(bank);
            preset.id.soundDesigner = "Designer " + std::to_string(i % 25);
            preset.id.artist = "Artist " + std::to_string(i % 40);
            preset.id.type = kTypes[i % 8];
            preset.id.subtype = std::string(kTypes[i % 8]) + " " + std::to_string(i % 3);
            preset.id.comment = "Generated preset number " + std::to_string(i);
            preset.id.characteristics = {
                {"Mood", {kMoods[i % 6], kMoods[(i / 6) % 6], kMoods[(i / 36) % 6]}}};
            PresetData::WritePresetFile(bank + "/Preset " + std::to_string(i) + ".preset", preset);
        }
    }
    std::string DatabasePath() const { return root + "/db.db3"; }
    PopulationSettings Settings() const
    {
        PopulationSettings settings;
        settings.presetsRoot = root;
        settings.productFolder = "Morv V";
        return settings;
    }
    void RemoveDatabase() const
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(DatabasePath() + suffix);
    }
};

// Generating the files takes longer than the work measured: one root per size.
PresetsRoot& Root(int64_t count)
{
    static std::map<int64_t, std::unique_ptr<PresetsRoot>> roots;
    auto& root = roots[count];
    if (root == nullptr)
        root = std::make_unique<PresetsRoot>(count);
    return *root;
}

// Every file new: the first start of the plug-in.
void BM_PopulationCold(benchmark::State& state)
{
    PresetsRoot& presets = Root(state.range(0));
    const std::string library = testing::SystemSqliteLibrary();
    for (auto _ : state)
    {
        state.PauseTiming();
        presets.RemoveDatabase();
        PresetBrowserModel model(presets.DatabasePath(), library);
        state.ResumeTiming();
        DatabasePopulation(model, presets.Settings()).Run();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PopulationCold)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Nothing changed since the last start.
void BM_PopulationWarm(benchmark::State& state)
{
    PresetsRoot& presets = Root(state.range(0));
    presets.RemoveDatabase();
    PresetBrowserModel model(presets.DatabasePath(), testing::SystemSqliteLibrary());
    DatabasePopulation(model, presets.Settings()).Run();
    for (auto _ : state)
        DatabasePopulation(model, presets.Settings()).Run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PopulationWarm)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

// One click in a filter list: the result list and the instruments among
// the results. Arg 1: 0 no filter, 1 three characteristics, 2 search text.
void BM_FilterClick(benchmark::State& state)
{
    PresetsRoot& presets = Root(state.range(0));
    presets.RemoveDatabase();
    PresetBrowserModel model(presets.DatabasePath(), testing::SystemSqliteLibrary());
    DatabasePopulation(model, presets.Settings()).Run();
    PresetListQueryInput input;
    input.instrumentKeys = {51};
    PresetFilterConditions filters;
    if (state.range(1) == 1)
        AddCharacteristicsCondition(filters, {"Warm", "Dark", "Soft"});
    if (state.range(1) == 2)
        input.searchText = "number 1";
    size_t rows = 0;
    for (auto _ : state)
    {
        const PresetListQuery query = BuildPresetListQuery(input, filters);
        rows = RunPresetListQuery(model, query).size();
        benchmark::DoNotOptimize(RunResultInstrumentsQuery(model, query));
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FilterClick)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// One click in a filter list through the browser controller: the result
// list, then every filter list's available items. Arg 1: 0 no filter, 1 one
// type selected.
void BM_ControllerFilterClick(benchmark::State& state)
{
    PresetsRoot& presets = Root(state.range(0));
    presets.RemoveDatabase();
    PresetBrowserController browser(presets.DatabasePath(), nullptr, {"Morv V"},
                                    testing::SystemSqliteLibrary());
    browser.Initialize(false, false, false);
    DatabasePopulation(*browser.GetModel(), presets.Settings()).Run();
    browser.UpdateSmartFilledControllers(false);
    if (state.range(1) == 1)
        browser.FilterLists().Types().SelectItem("Keys", {});
    for (auto _ : state)
        browser.OnFiltersChanged(&browser.FilterLists().Types());
    state.counters["rows"] = static_cast<double>(browser.GetRows().size());
}
BENCHMARK(BM_ControllerFilterClick)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The message thread's statements while the population runs beside them:
// the longest single wait, in milliseconds.
void BM_MessageThreadDuringPopulation(benchmark::State& state)
{
    PresetsRoot& presets = Root(state.range(0));
    const std::string library = testing::SystemSqliteLibrary();
    double longest = 0;
    for (auto _ : state)
    {
        presets.RemoveDatabase();
        PresetBrowserModel model(presets.DatabasePath(), library);
        DatabasePopulation population(model, presets.Settings());
        population.Start();
        PresetListQueryInput input;
        input.instrumentKeys = {51};
        while (!population.HasEnded())
        {
            const auto start = std::chrono::steady_clock::now();
            std::string value;
            uint64_t timestamp = 0;
            model.GetStatus(kUpdateCounterStatus, value, timestamp);
            const auto end = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(end - start).count());
        }
        population.Wait();
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_MessageThreadDuringPopulation)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
