// Time and memory of reading a host state through the component's reader,
// in a Release build: build/release/wrapperlib/bench/wrapperlib_bench
// --benchmark_filter=HostState. Arg: the state's names beyond the preset's
// own, unknown to the product; past the archive's bound of 65 536 names the
// state is refused, after one copy of the host's bytes. "read_peak_mb" is
// the process's peak while reading less what it held before (the state
// itself and the host's stream of it).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <sstream>
#include <string>

#include <public.sdk/source/common/memorystream.h>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/bench/ProcessMemory.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"

namespace
{

using Brenvik::JuceBrenvikLib::PresetData;

std::string StateOfNames(int64_t names)
{
    PresetData preset;
    preset.id.name = "Bass 1";
    preset.id.pack = "User";
    preset.id.instrumentId = 51;
    for (int64_t k = 0; k < names; ++k)
        preset.paramValues["UnknownParameterName_" + std::to_string(k)] = 0.5f;
    std::ostringstream text;
    Brenvik::JuceBrenvikLib::WritePresetDataToStream(text, preset);
    return text.str();
}

using Brenvik::Bench::StatusMegabytes;

void BM_ReadHostState(benchmark::State& state)
{
    const std::string bytes = StateOfNames(state.range(0));
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
    // The peak from here on: what building the state took is given back.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusMegabytes("VmRSS");
    int32_t result = -1;
    for (auto _ : state)
    {
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        PresetData read;
        result = Brenvik::WrapperLib::HostState::readState(&stream, read);
    }
    state.counters["state_mb"] = static_cast<double>(bytes.size()) / 1048576.0;
    state.counters["read_peak_mb"] = StatusMegabytes("VmHWM") - before;
    state.counters["refused"] = result != 0 ? 1.0 : 0.0;
}
BENCHMARK(BM_ReadHostState)->Arg(2500)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
