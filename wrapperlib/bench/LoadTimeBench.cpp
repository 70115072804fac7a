// Time from opening the plug-in's module to its first rendered block, as a
// host meets it: dlopen and the module entry, the factory, initialize,
// setupProcessing, setActive and one process call, for each of a number of
// instances in one process (the first pays for the module, the others show
// what is shared). A first instance exists once per process, so this is a
// program run several times, not a Google Benchmark: see loadtime.sh.
// With --probe an instance is created, initialized and released first, as
// hosts do to read a plug-in's details before they load it for good: the
// first instance's figure then counts it too. Each line also gives the
// process's resident memory after that instance's first block and what the
// instance added to it: the added instances show what one more instance in
// a host costs (--instances 8).
//
// Run from a Release build: build/release/wrapperlib/bench/wrapperlib_load_bench

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "wrapperlib/bench/ProcessMemory.h"

namespace
{

constexpr int kLoadBenchBlock = 512;
constexpr double kLoadBenchRate = 48000.0;
constexpr int kLoadBenchMaxInstances = 64;

double LoadBenchSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct LoadBenchInstance
{
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

// Creates the audio module class and runs it up to its first block; an
// error message, or empty.
std::string StartInstance(Steinberg::IPluginFactory& factory, LoadBenchInstance& instance)
{
    Steinberg::PClassInfo info;
    int32_t found = -1;
    for (int32_t k = 0; k < factory.countClasses() && found < 0; ++k)
        if (factory.getClassInfo(k, &info) == Steinberg::kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0)
            found = k;
    if (found < 0)
        return "the factory lists no audio module class";
    void* object = nullptr;
    if (factory.createInstance(info.cid, Steinberg::Vst::IComponent::iid, &object) != Steinberg::kResultOk ||
        object == nullptr)
        return "createInstance failed";
    instance.component = static_cast<Steinberg::Vst::IComponent*>(object);
    if (instance.component->initialize(nullptr) != Steinberg::kResultOk)
        return "initialize failed";
    object = nullptr;
    if (instance.component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, &object) !=
        Steinberg::kResultOk)
        return "no audio processor";
    instance.processor = static_cast<Steinberg::Vst::IAudioProcessor*>(object);

    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, kLoadBenchBlock,
                                       kLoadBenchRate};
    if (instance.processor->setupProcessing(setup) != Steinberg::kResultOk)
        return "setupProcessing failed";
    if (instance.component->setActive(true) != Steinberg::kResultOk)
        return "setActive failed";
    instance.processor->setProcessing(true);

    std::vector<float> left(kLoadBenchBlock);
    std::vector<float> right(kLoadBenchBlock);
    float* channels[2] = {left.data(), right.data()};
    Steinberg::Vst::AudioBusBuffers output;
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = kLoadBenchBlock;
    data.numOutputs = 1;
    data.outputs = &output;
    if (instance.processor->process(data) != Steinberg::kResultOk)
        return "process failed";
    return {};
}

// An instance made and released again at once; an error message, or empty.
std::string ProbeInstance(Steinberg::IPluginFactory& factory)
{
    Steinberg::PClassInfo info;
    for (int32_t k = 0; k < factory.countClasses(); ++k)
    {
        if (factory.getClassInfo(k, &info) != Steinberg::kResultOk ||
            std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        void* object = nullptr;
        if (factory.createInstance(info.cid, Steinberg::Vst::IComponent::iid, &object) !=
                Steinberg::kResultOk ||
            object == nullptr)
            return "createInstance failed";
        auto* component = static_cast<Steinberg::Vst::IComponent*>(object);
        const bool initialized = component->initialize(nullptr) == Steinberg::kResultOk;
        component->terminate();
        component->release();
        return initialized ? std::string() : "initialize failed";
    }
    return "the factory lists no audio module class";
}

void StopInstance(LoadBenchInstance& instance)
{
    if (instance.processor != nullptr)
    {
        instance.processor->setProcessing(false);
        instance.processor->release();
    }
    if (instance.component != nullptr)
    {
        instance.component->setActive(false);
        instance.component->terminate();
        instance.component->release();
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string module = MORV_BUNDLE_MODULE;
    int instances = 2;
    bool probe = false;
    for (int k = 1; k < argc; ++k)
    {
        const std::string option = argv[k];
        if (option == "--module" && k + 1 < argc)
            module = argv[++k];
        else if (option == "--instances" && k + 1 < argc)
            instances = std::atoi(argv[++k]);
        else if (option == "--probe")
            probe = true;
        else
        {
            std::fprintf(stderr, "usage: %s [--module PATH] [--instances 1..%d] [--probe]\n", argv[0],
                         kLoadBenchMaxInstances);
            return 2;
        }
    }
    if (instances < 1 || instances > kLoadBenchMaxInstances)
    {
        std::fprintf(stderr, "--instances must be 1 to %d\n", kLoadBenchMaxInstances);
        return 2;
    }

    double wall = LoadBenchSeconds(CLOCK_MONOTONIC);
    double cpu = LoadBenchSeconds(CLOCK_PROCESS_CPUTIME_ID);
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        std::fprintf(stderr, "cannot open %s: %s\n", module.c_str(), dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    if (entry == nullptr || getFactory == nullptr || !entry(handle))
    {
        std::fprintf(stderr, "%s has no usable module entry\n", module.c_str());
        return 1;
    }
    Steinberg::IPluginFactory* factory = getFactory();
    if (factory == nullptr)
    {
        std::fprintf(stderr, "%s gives no factory\n", module.c_str());
        return 1;
    }

    if (probe)
    {
        if (const std::string error = ProbeInstance(*factory); !error.empty())
        {
            std::fprintf(stderr, "probe: %s\n", error.c_str());
            return 1;
        }
    }
    std::vector<LoadBenchInstance> started(static_cast<size_t>(instances));
    int status = 0;
    double resident = Brenvik::Bench::StatusMegabytes("VmRSS");
    for (int k = 0; k < instances; ++k)
    {
        const std::string error = StartInstance(*factory, started[static_cast<size_t>(k)]);
        const double wallNow = LoadBenchSeconds(CLOCK_MONOTONIC);
        const double cpuNow = LoadBenchSeconds(CLOCK_PROCESS_CPUTIME_ID);
        if (!error.empty())
        {
            std::fprintf(stderr, "instance %d: %s\n", k + 1, error.c_str());
            status = 1;
            break;
        }
        const double residentNow = Brenvik::Bench::StatusMegabytes("VmRSS");
        // Process CPU: the plug-in's own threads count too.
        std::printf("instance %d: wall_ms %.1f cpu_ms %.1f rss_mb %.1f added_mb %.1f\n", k + 1,
                    (wallNow - wall) * 1e3, (cpuNow - cpu) * 1e3, residentNow, residentNow - resident);
        resident = residentNow;
        std::fflush(stdout);
        wall = wallNow;
        cpu = cpuNow;
    }
    for (LoadBenchInstance& instance : started)
        StopInstance(instance);
    factory->release();
    if (exit != nullptr)
        exit();
    dlclose(handle);
    return status;
}
