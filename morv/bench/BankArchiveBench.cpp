// A bank's export, import and deletion through a running instance, as a
// script drives them over the remote control, with a user library of that
// bank's size:
// the peak memory above the idle instance while each runs, and the longest
// host call meanwhile (a parameter change, which the plug-in serves on its
// message thread, the thread a host's calls wait for). Release build:
// build/release/morv/bench/morv_bank_archive_bench
// Each size writes three copies of its bank (the presets, the archive, the
// imported bank): 5 000 presets take about 1.3 GB of the temporary folder.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "Vst3Host.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "ipc/IPCClient.h"
#include "ipc/IPCType.h"

namespace
{

using Brenvik::testing::ScopedEnvironment;
using Brenvik::testing::TempFolder;
using Clock = std::chrono::steady_clock;

const std::string kArchiveBenchBundle = MORV_BUNDLE;
constexpr const char* kBenchBank = "Bench Bank";

double StatusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0.0;
}

// The peak resident size starts again from the current one.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A home of its own: the user folders, the runtime folder of the socket.
struct ArchiveBenchHome
{
    TempFolder folder;
    ScopedEnvironment home{"HOME", folder.Path().c_str()};
    ScopedEnvironment data{"XDG_DATA_HOME", (folder / "share").c_str()};
    ScopedEnvironment config{"XDG_CONFIG_HOME", (folder / "config").c_str()};
    ScopedEnvironment machine{"XDG_DATA_DIRS", (folder / "machine").c_str()};
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", MakeRuntime(folder).c_str()};
    ScopedEnvironment temporary{"TMPDIR", folder.Path().c_str()};
    std::string presets = folder / "share/Brenvik/preset";

    static std::string MakeRuntime(const TempFolder& folder)
    {
        const std::string path = folder / "run";
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), 0700);
        return path;
    }
};

std::string AskInstance(Brenvik::IPC::IPCClient& client, const std::string& line)
{
    std::string reply;
    if (!client.SendRequest(line, /*autoConnect=*/true).IsOk() || !client.GetReply(reply).IsOk())
        throw std::runtime_error("no answer to " + line);
    return reply;
}

size_t ListedPresets(Brenvik::IPC::IPCClient& client, const std::string& bank = kBenchBank)
{
    const std::string listed = AskInstance(client, "list_presets user \"" + bank + "\"");
    // One line a preset, the last without its line feed.
    if (listed.empty() || listed.rfind("Error", 0) == 0)
        return 0;
    return static_cast<size_t>(std::count(listed.begin(), listed.end(), '\n')) +
           (listed.back() != '\n' ? 1 : 0);
}

// What one road costs: the peak memory above the instance before it, and
// the longest host call while it ran.
struct RoadFigures
{
    double peakMegabytes = 0.0;
    double longestCallMs = 0.0;
    double seconds = 0.0;
    std::string reply;
};

// command runs on a client thread while this thread, the host's, changes a
// parameter every 10 ms and times each change.
RoadFigures Drive(Brenvik::vst3host::Vst3Host& host, const std::string& probe, const std::string& command)
{
    const double idle = StatusMegabytes("VmRSS");
    ResetPeak();
    RoadFigures figures;
    const auto start = Clock::now();
    auto answer = std::async(std::launch::async,
                             [&command]
                             {
                                 Brenvik::IPC::IPCClient client("bench", "Morv V.control",
                                                                Brenvik::IPC::kIPCTypeSocket, nullptr, 600000,
                                                                /*privileged=*/false, /*connectNow=*/true);
                                 return AskInstance(client, command);
                             });
    float value = 0.4f;
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    {
        const auto before = Clock::now();
        host.SetParameter(probe, value);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        figures.longestCallMs = std::max(figures.longestCallMs, took);
        value = value == 0.4f ? 0.6f : 0.4f;
    }
    figures.reply = answer.get();
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.peakMegabytes = StatusMegabytes("VmHWM") - idle;
    return figures;
}

// Args: the bank's presets. One iteration: the library is written, the
// instance lists it, then exports the bank and imports the archive back.
void BM_BankExportAndImport(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    RoadFigures exported;
    RoadFigures imported;
    RoadFigures deleted;
    double idleMegabytes = 0.0;
    for (auto _ : state)
    {
        ArchiveBenchHome home;
        std::string bytes;
        {
            // A preset as the plug-in writes it.
            Brenvik::vst3host::Vst3Host first(kArchiveBenchBundle);
            std::ifstream file(first.SaveUserPreset("Template", "Template"), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        const std::string bank = home.presets + "/Morv V/User/" + kBenchBank;
        std::filesystem::create_directories(bank);
        for (size_t k = 0; k < count; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "/Bench %05zu", k);
            std::ofstream(bank + name, std::ios::binary) << bytes;
        }

        Brenvik::vst3host::Vst3Host host(kArchiveBenchBundle);
        host.AskForRemoteControl();
        Brenvik::IPC::IPCClient client("bench", "Morv V.control", Brenvik::IPC::kIPCTypeSocket, nullptr,
                                       600000, /*privileged=*/false, /*connectNow=*/true);
        while (ListedPresets(client) < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string probe;
        for (const Brenvik::vst3host::ParameterInfo& parameter : host.Parameters())
        {
            if (parameter.automatable)
            {
                probe = parameter.id;
                break;
            }
        }
        idleMegabytes = StatusMegabytes("VmRSS");

        const std::string archive = home.folder / "bench.bank";
        exported = Drive(host, probe, std::string("export \"") + kBenchBank + "\" \"" + archive + "\"");
        imported = Drive(host, probe, "import \"" + archive + "\"");
        // The import went to a new bank beside the one it came from.
        const std::string importedBank = std::string(kBenchBank) + "_1";
        const size_t importedListed = ListedPresets(client, importedBank);
        deleted = Drive(host, probe, "deletebank \"" + importedBank + "\"");
        // Once answered, the deleted bank is listed no more and the other
        // one whole.
        const size_t leftListed = ListedPresets(client, importedBank);
        const size_t keptListed = ListedPresets(client);
        if (exported.reply != "Export ok !" || !imported.reply.empty() ||
            deleted.reply.rfind("Deleted bank", 0) != 0 || importedListed != count || leftListed != 0 ||
            keptListed != count || std::filesystem::exists(home.presets + "/Morv V/User/" + importedBank))
            state.SkipWithError(("export: " + exported.reply + "; import: " + imported.reply + " (" +
                                 std::to_string(importedListed) + " listed); delete: " + deleted.reply +
                                 " (" + std::to_string(leftListed) + " left, " + std::to_string(keptListed) +
                                 " kept)")
                                    .c_str());
        state.counters["archive_mb"] = static_cast<double>(std::filesystem::file_size(archive)) / 1048576.0;
    }
    state.counters["idle_mb"] = idleMegabytes;
    state.counters["export_peak_over_idle_mb"] = exported.peakMegabytes;
    state.counters["export_longest_host_call_ms"] = exported.longestCallMs;
    state.counters["export_s"] = exported.seconds;
    state.counters["import_peak_over_idle_mb"] = imported.peakMegabytes;
    state.counters["import_longest_host_call_ms"] = imported.longestCallMs;
    state.counters["import_s"] = imported.seconds;
    state.counters["deletebank_longest_host_call_ms"] = deleted.longestCallMs;
    state.counters["deletebank_s"] = deleted.seconds;
}
BENCHMARK(BM_BankExportAndImport)->Arg(1000)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
