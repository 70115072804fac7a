// Time of a fetched store catalogue on the message thread, in a Release
// build: build/release/wrapperlib/bench/wrapperlib_bench
// --benchmark_filter=StoreCatalogue. Arg: the catalogue's packs, up to the
// most the store accepts. The document is read on the fetch thread; the
// message thread compares its packs with the stored ones, writes them into a
// fresh store database (every pack new, the longest update) and refreshes
// the store's lists.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/core/SoundStore/StoreCatalogue.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace
{

using namespace Brenvik::JuceBrenvikLib;
using Brenvik::testing::TempFolder;

// Packs of the fields a store's page shows, about 400 bytes each.
std::string Catalogue(int64_t packs)
{
    std::string text = "{\"packs\": [";
    for (int64_t id = 1; id <= packs; ++id)
    {
        const std::string n = std::to_string(id);
        text += (id > 1 ? "," : "") + std::string("{\"product_id\": ") + n + ", \"name\": \"Pack " + n +
                "\", \"price\": \"$9\", \"base_price\": \"$19\", \"preset_count\": 40, \"icons_folder\": "
                "\"pack" +
                n +
                "\", \"sound_designer\": \"Ann\", \"description\": \"Forty sounds of slow pads and "
                "drones, each with its macros set.\", \"issued_on\": \"2026-05-01\", \"genres\": "
                "{\"Ambient\": [\"Drone\", \"Pad\"]}, \"presets\": [\"One " +
                n + "\", \"Two " + n + "\", \"Three " + n + "\"]}";
    }
    return text + "]}";
}

void BM_StoreCatalogueUpdate(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const std::optional<std::vector<PackRecord>> records = ParseStoreCatalogue(Catalogue(state.range(0)));
    if (!records || records->size() != static_cast<size_t>(state.range(0)))
    {
        state.SkipWithError("the catalogue was refused");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        const TempFolder folder;
        std::filesystem::create_directories(folder / "preset");
        auto store = std::make_unique<SoundStoreController>(
            folder / "preset/db.db3", nullptr, std::vector<std::string>{"Morv V"},
            Brenvik::testing::SystemSqliteLibrary(), folder / "tmp");
        store->Initialize(false, false, false);
        state.ResumeTiming();
        store->UpdateCatalogue(*records);
        store->RefreshPacks(true);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["packs"] = static_cast<double>(records->size());
}
BENCHMARK(BM_StoreCatalogueUpdate)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
