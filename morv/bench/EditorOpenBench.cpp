// The editor's opening as a host sees it: from the host's request for the
// view to the first frame the plug-in painted into the host's window; and
// what the instance costs at rest, its editor open or closed.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <benchmark/benchmark.h>

#undef None
#undef Status
#undef Bool
#undef Success
#undef Always

#include "MessageThread.h"
#include "ScopedXServer.h"
#include "Vst3Host.h"
#include "Watchdog.h"
#include "basictools/files/fixtures/TempFolder.h"

namespace
{

const std::string kEditorBenchBundle = MORV_BUNDLE;
constexpr std::chrono::milliseconds kEditorBenchPaintLimit{20000};

// With MORV_BENCH_REFRESH_HZ set, the display's screen reports that refresh
// rate through RandR and a work area, as a desktop's does (a bare Xvfb
// reports neither), for as long as this holds its connection: RandR drops a
// client's modes with it.
class EditorBenchRefreshRate
{
public:
    EditorBenchRefreshRate()
    {
        const char* asked = std::getenv("MORV_BENCH_REFRESH_HZ");
        const int hz = asked != nullptr ? std::atoi(asked) : 0;
        if (hz <= 0)
            return;
        mDisplay = XOpenDisplay(nullptr);
        if (mDisplay == nullptr || !SetRate(hz))
            std::fprintf(stderr, "the display does not take a refresh rate of %d Hz: it reports its own\n",
                         hz);
        else
            std::fprintf(stderr, "the display reports %d Hz\n", hz);
    }
    ~EditorBenchRefreshRate()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    EditorBenchRefreshRate(const EditorBenchRefreshRate&) = delete;
    EditorBenchRefreshRate& operator=(const EditorBenchRefreshRate&) = delete;

private:
    bool SetRate(int hz)
    {
        const ::Window root = DefaultRootWindow(mDisplay);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(mDisplay, root);
        if (resources == nullptr)
            return false;
        bool set = false;
        if (resources->ncrtc > 0 && resources->noutput > 0)
        {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(mDisplay, resources, resources->crtcs[0]);
            if (crtc != nullptr && crtc->width > 0 && crtc->height > 0)
            {
                // Blanking as reduced-blanking timings have it; the clock
                // makes the rate.
                XRRModeInfo mode{};
                mode.width = crtc->width;
                mode.height = crtc->height;
                mode.hSyncStart = crtc->width + 48;
                mode.hSyncEnd = crtc->width + 80;
                mode.hTotal = crtc->width + 160;
                mode.vSyncStart = crtc->height + 3;
                mode.vSyncEnd = crtc->height + 9;
                mode.vTotal = crtc->height + 31;
                mode.dotClock = static_cast<unsigned long>(hz) * mode.hTotal * mode.vTotal;
                std::string name = std::to_string(crtc->width) + "x" + std::to_string(crtc->height) + "_" +
                                   std::to_string(hz);
                mode.name = name.data();
                mode.nameLength = static_cast<unsigned int>(name.size());
                const RRMode id = XRRCreateMode(mDisplay, root, &mode);
                XRRAddOutputMode(mDisplay, resources->outputs[0], id);
                set =
                    XRRSetCrtcConfig(mDisplay, resources, resources->crtcs[0], CurrentTime, crtc->x, crtc->y,
                                     id, crtc->rotation, &resources->outputs[0], 1) == RRSetConfigSuccess;
                // The toolkit reads the displays' rates only with the work
                // area that a window manager sets.
                const long area[4] = {0, 0, static_cast<long>(crtc->width), static_cast<long>(crtc->height)};
                XChangeProperty(mDisplay, root, XInternAtom(mDisplay, "_NET_WORKAREA", False), XA_CARDINAL,
                                32, PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
                XSync(mDisplay, False);
            }
            if (crtc != nullptr)
                XRRFreeCrtcInfo(crtc);
        }
        XRRFreeScreenResources(resources);
        return set;
    }

    ::Display* mDisplay = nullptr;
};

// A display and a home of the benchmark's own for the whole run.
struct EditorBenchWorld
{
    EditorBenchWorld()
    {
        // The host's own threads, its toolkit's timer thread among them,
        // exist before any plug-in is loaded: the threads that come later
        // are the instance's. The toolkit starts its timer thread from the
        // message loop, after the first timer: a timer that fired shows it
        // runs.
        const auto fired = std::make_shared<std::promise<void>>();
        hostThread->Run("starting the host's timers",
                        [fired] { juce::Timer::callAfterDelay(1, [fired] { fired->set_value(); }); });
        fired->get_future().wait();
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            hostThreads.insert(entry.path().filename().string());
    }

    Brenvik::vst3host::ScopedXServer display;
    EditorBenchRefreshRate refreshRate;
    Brenvik::testing::TempFolder home;
    Brenvik::testing::ScopedEnvironment homeVariable{"HOME", home.Path().c_str()};
    Brenvik::testing::ScopedEnvironment config{"XDG_CONFIG_HOME", (home / "config").c_str()};
    Brenvik::testing::ScopedEnvironment data{"XDG_DATA_HOME", (home / "share").c_str()};
    Brenvik::testing::ScopedEnvironment machine{"XDG_DATA_DIRS", (home / "machine").c_str()};
    std::shared_ptr<Brenvik::vst3host::MessageThread> hostThread =
        Brenvik::vst3host::MessageThread::Acquire();
    std::set<std::string> hostThreads;
};

// Made on first use; gone before the program ends, so that the host's
// toolkit shuts down while everything it uses still exists.
std::unique_ptr<EditorBenchWorld> gEditorBenchWorld;

EditorBenchWorld& World()
{
    if (gEditorBenchWorld == nullptr)
        gEditorBenchWorld = std::make_unique<EditorBenchWorld>();
    return *gEditorBenchWorld;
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

namespace
{

// CPU time and context switches of every thread of this process, read from
// /proc: a thread's switches are its wake-ups (each time it sleeps and is
// woken, or is preempted).
struct ThreadUse
{
    std::string name;
    double cpuSeconds = 0.0;
    long long switches = 0;
};

std::map<std::string, ThreadUse> ReadThreadUse()
{
    std::map<std::string, ThreadUse> threads;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    {
        ThreadUse use;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
        {
            if (line.rfind("Name:", 0) == 0)
                use.name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                     line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                use.switches += std::stoll(line.substr(line.find(':') + 1));
        }
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the name's closing parenthesis: utime and stime are
        // the 12th and 13th.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long long utime = 0;
        long long stime = 0;
        for (int index = 0; index < 13 && fields >> field; ++index)
        {
            if (index == 11)
                utime = std::stoll(field);
            else if (index == 12)
                stime = std::stoll(field);
        }
        use.cpuSeconds = static_cast<double>(utime + stime) / ticks;
        threads[entry.path().filename().string()] = use;
    }
    return threads;
}

// Over window: the share of one core the process took and its wake-ups a
// second, and the same for the instance's own threads (those the host did
// not have before loading it, but for the host's watchdog, and for the
// host's audio thread when one is named: its figures are counters of their
// own), as counters; each thread's
// figures go to the standard error with MORV_BENCH_THREADS=1.
void MeasureIdle(benchmark::State& state, std::chrono::seconds window, const std::string& audioThread = {})
{
    const std::map<std::string, ThreadUse> before = ReadThreadUse();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const std::map<std::string, ThreadUse> after = ReadThreadUse();
    double cpu[2] = {0.0, 0.0};
    long long switches[2] = {0, 0};
    const bool print = std::getenv("MORV_BENCH_THREADS") != nullptr;
    for (const auto& [id, use] : after)
    {
        const auto earlier = before.find(id);
        const double threadCpu =
            use.cpuSeconds - (earlier != before.end() ? earlier->second.cpuSeconds : 0.0);
        const long long threadSwitches =
            use.switches - (earlier != before.end() ? earlier->second.switches : 0);
        if (id == audioThread)
        {
            state.counters["audio_thread_cpu_percent"] = 100.0 * threadCpu / elapsed.count();
            state.counters["audio_thread_wakeups_per_s"] =
                static_cast<double>(threadSwitches) / elapsed.count();
        }
        const bool host =
            World().hostThreads.count(id) != 0 || use.name == Brenvik::vst3host::Watchdog::kThreadName;
        const int instance = !host && id != audioThread ? 1 : 0;
        cpu[instance] += threadCpu;
        switches[instance] += threadSwitches;
        if (print && threadSwitches > 0)
            std::fprintf(stderr, "  %-8s %-16s %8.1f wake-ups/s %6.2f %%\n",
                         id == audioThread ? "audio"
                         : instance != 0   ? "instance"
                                           : "host",
                         use.name.c_str(), static_cast<double>(threadSwitches) / elapsed.count(),
                         100.0 * threadCpu / elapsed.count());
    }
    state.SetIterationTime(elapsed.count());
    state.counters["cpu_percent"] = 100.0 * (cpu[0] + cpu[1]) / elapsed.count();
    state.counters["wakeups_per_s"] = static_cast<double>(switches[0] + switches[1]) / elapsed.count();
    state.counters["instance_cpu_percent"] = 100.0 * cpu[1] / elapsed.count();
    state.counters["instance_wakeups_per_s"] = static_cast<double>(switches[1]) / elapsed.count();
}

constexpr std::chrono::seconds kIdleSettle{2};
constexpr std::chrono::seconds kIdleWindow{10};

// The editor open and left alone, no audio running: what its timers and
// the instance's threads cost at rest.
void BM_EditorIdleOpen(benchmark::State& state)
{
    World();
    Brenvik::vst3host::Vst3Host host(kEditorBenchBundle);
    host.OpenEditor();
    host.WaitForEditorFrame(kEditorBenchPaintLimit);
    std::this_thread::sleep_for(kIdleSettle);
    for (auto _ : state)
        MeasureIdle(state, kIdleWindow);
    host.CloseEditor();
}
BENCHMARK(BM_EditorIdleOpen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The same instance after its editor was opened and closed again.
void BM_EditorIdleClosed(benchmark::State& state)
{
    World();
    Brenvik::vst3host::Vst3Host host(kEditorBenchBundle);
    host.OpenEditor();
    host.WaitForEditorFrame(kEditorBenchPaintLimit);
    host.CloseEditor();
    std::this_thread::sleep_for(kIdleSettle);
    for (auto _ : state)
        MeasureIdle(state, kIdleWindow);
}
BENCHMARK(BM_EditorIdleClosed)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// An instance whose editor was never opened, as most tracks of a project
// are.
void BM_EditorIdleNeverOpened(benchmark::State& state)
{
    World();
    Brenvik::vst3host::Vst3Host host(kEditorBenchBundle);
    std::this_thread::sleep_for(kIdleSettle);
    for (auto _ : state)
        MeasureIdle(state, kIdleWindow);
}
BENCHMARK(BM_EditorIdleNeverOpened)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// An instance a host plays as a DAW does with the transport stopped: its
// editor never opened, blocks of 512 frames of silence at 48 kHz asked for
// at the pace a sound card asks for them. The host's audio thread wakes for
// every block whatever the plug-in does: its figures are apart.
void BM_EditorIdleProcessingSilence(benchmark::State& state)
{
    World();
    Brenvik::vst3host::Vst3Host host(kEditorBenchBundle);
    std::atomic<bool> stop{false};
    std::atomic<pid_t> audioThread{0};
    Brenvik::vst3host::RenderSettings settings;
    settings.offline = false;
    settings.realTime = true;
    settings.seconds = 3600.0;
    settings.stop = &stop;
    std::thread audio(
        [&]
        {
            audioThread = static_cast<pid_t>(::syscall(SYS_gettid));
            host.Render({}, settings, [](const juce::AudioBuffer<float>&, int) {});
        });
    std::this_thread::sleep_for(kIdleSettle);
    for (auto _ : state)
        MeasureIdle(state, kIdleWindow, std::to_string(audioThread.load()));
    stop = true;
    audio.join();
}
BENCHMARK(BM_EditorIdleProcessingSilence)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// A new instance's first blocks of 512 frames at 48 kHz, rendered as fast
// as it goes: one-off work done there (libraries looked for, threads
// started) shows as a first block dearer than the rest.
void BM_FirstBlockOfAnInstance(benchmark::State& state)
{
    World();
    for (auto _ : state)
    {
        Brenvik::vst3host::Vst3Host host(kEditorBenchBundle);
        std::vector<double> blocks;
        blocks.reserve(64);
        Brenvik::vst3host::RenderSettings settings;
        settings.seconds = 64 * 512 / settings.sampleRate;
        settings.blockSeconds = &blocks;
        host.Render({}, settings, [](const juce::AudioBuffer<float>&, int) {});
        state.SetIterationTime(blocks.front());
        std::vector<double> later(blocks.begin() + 1, blocks.end());
        std::nth_element(later.begin(), later.begin() + static_cast<std::ptrdiff_t>(later.size() / 2),
                         later.end());
        state.counters["first_block_us"] = 1e6 * blocks.front();
        state.counters["later_median_us"] = 1e6 * later[later.size() / 2];
    }
}
BENCHMARK(BM_FirstBlockOfAnInstance)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEditorBenchWorld.reset();
    return 0;
}
