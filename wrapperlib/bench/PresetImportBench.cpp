// Time and memory of importing an exchange archive of 200 presets into the
// preset database, in a Release build:
// build/release/wrapperlib/bench/preset_import_bench
// Run one benchmark a process for the peak memory figure: it is the
// process's peak so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/fixtures/BankImportManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace
{

using namespace Brenvik;
using namespace Brenvik::JuceBrenvikLib;

constexpr int32_t kParameters = 300;

// An archive of count presets of one bank, with extraBytes of carried file
// beside the first.
struct Archive
{
    testing::TempFolder folder;
    std::string path = folder / "bank.zip";

    Archive(int64_t count, int64_t extraBytes)
    {
        std::vector<PresetData> presets(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
        {
            PresetData& preset = presets[static_cast<size_t>(i)];
            preset.id.name = "Preset " + std::to_string(i);
            preset.id.pack = "Imported";
            preset.id.instrumentId = 51;
            preset.id.soundDesigner = "Ann";
            preset.id.type = "Keys";
            for (int32_t p = 0; p < kParameters; ++p)
                preset.paramValues["Param " + std::to_string(p)] = 0.5f;
        }
        const std::string extra = folder / "extra.bin";
        std::ofstream(extra, std::ios::binary) << std::string(static_cast<size_t>(extraBytes), 'x');
        const auto carry = [&](PresetData& preset, std::vector<FileToExport>& files)
        {
            if (extraBytes > 0 && preset.id.name == "Preset 0")
                files.push_back({extra, "Samples/extra.bin", {}});
        };
        if (!PresetData::Export(path, presets, carry, folder / "none").success)
            throw std::runtime_error("the archive could not be written");
    }
};

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What an import run does with the archive.
enum class ImportRun
{
    // Its members read into memory.
    kRead,
    // Read whole, then every preset saved into a free bank with its row.
    kSave,
    // As the browser and remote control run it: on a task's thread, member
    // by member, its rows committed a few at a time.
    kTask,
};

// Args: presets, carried bytes.
void RunImport(benchmark::State& state, ImportRun run)
{
    const Archive archive(state.range(0), state.range(1));
    size_t saved = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto folder = std::make_unique<testing::TempFolder>();
        testing::BankImportManager manager(folder->Path(), /*withDatabase=*/true);
        state.ResumeTiming();
        if (run == ImportRun::kTask)
        {
            const std::shared_ptr<BankImportTask> task =
                manager.StartBankImport(archive.path, /*keepInstrumentVersion=*/true);
            task->WaitFor(std::chrono::hours(1));
            saved = task->GetImported().size();
        }
        else
        {
            std::vector<PresetData> presets;
            std::vector<PresetDataId> failed;
            manager.Import(archive.path, presets, failed);
            if (run == ImportRun::kSave)
                manager.AddPresetsToDataBase(presets, /*keepInstrumentVersion=*/true);
            saved = presets.size();
        }
        state.PauseTiming();
        manager.model.reset();
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["presets"] = static_cast<double>(saved);
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

void BM_ImportArchive(benchmark::State& state)
{
    RunImport(state, ImportRun::kSave);
}
BENCHMARK(BM_ImportArchive)
    ->Args({200, 0})
    ->Args({200, 10 << 20})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ImportArchiveTask(benchmark::State& state)
{
    RunImport(state, ImportRun::kTask);
}
BENCHMARK(BM_ImportArchiveTask)->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading alone (the archive's members, their extra files), which the
// browser runs off the message thread.
void BM_ReadArchive(benchmark::State& state)
{
    RunImport(state, ImportRun::kRead);
}
BENCHMARK(BM_ReadArchive)->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
