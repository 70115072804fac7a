// A host that keeps the module in a static object, as small stand-alone hosts
// do: the module, its factory (with the host's context handed to it) and,
// when asked, a whole instance stay loaded until the process's exit destroys
// that object, after the module's own statics have gone.
//
//   morv_static_host MODULE factory   an instance plays and goes in main;
//                                     the factory goes at the exit
//   morv_static_host MODULE instance  the instance, active, goes at the exit too
//
// Exits 0 once the module is released; 2 when the module cannot be used.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

namespace
{

namespace Vst = Steinberg::Vst;

constexpr Steinberg::int32 kBlock = 512;
constexpr double kRate = 48000.0;

// One active instance: component and processor of the same object.
struct Instance
{
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;

    bool Start(Steinberg::IPluginFactory& factory, Steinberg::FUnknown* context)
    {
        Steinberg::PClassInfo info;
        if (factory.getClassInfo(0, &info) != Steinberg::kResultOk)
            return false;
        void* object = nullptr;
        if (factory.createInstance(info.cid, Vst::IComponent::iid, &object) != Steinberg::kResultOk)
            return false;
        component = static_cast<Vst::IComponent*>(object);
        if (component->initialize(context) != Steinberg::kResultOk)
            return false;
        void* audio = nullptr;
        if (component->queryInterface(Vst::IAudioProcessor::iid, &audio) != Steinberg::kResultOk)
            return false;
        processor = static_cast<Vst::IAudioProcessor*>(audio);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, kRate};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        return Play();
    }

    // A few silent blocks, as a running audio engine asks for them.
    bool Play()
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        Vst::AudioBusBuffers output;
        output.numChannels = 2;
        output.channelBuffers32 = channels;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlock;
        data.numOutputs = 1;
        data.outputs = &output;
        for (int block = 0; block < 8; ++block)
        {
            if (processor->process(data) != Steinberg::kResultOk)
                return false;
        }
        return true;
    }

    void Stop()
    {
        if (processor != nullptr)
        {
            processor->setProcessing(false);
            processor->release();
            processor = nullptr;
        }
        if (component != nullptr)
        {
            component->setActive(false);
            component->terminate();
            component->release();
            component = nullptr;
        }
    }
};

// What the host keeps in its static object. Its context outlives the factory
// it was handed to, as a member declared before the module's.
struct HeldModule
{
    Vst::HostApplication context;
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Instance instance;

    ~HeldModule()
    {
        instance.Stop();
        if (factory != nullptr)
            factory->release();
        if (handle != nullptr)
        {
            if (auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
                moduleExit();
            dlclose(handle);
        }
        std::fputs("module released\n", stdout);
        std::fflush(stdout);
    }
};

HeldModule gHeld;

int Fail(const char* what)
{
    std::fprintf(stderr, "morv_static_host: %s\n", what);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "factory") != 0 && std::strcmp(argv[2], "instance") != 0))
        return Fail("usage: morv_static_host MODULE factory|instance");
    gHeld.handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (gHeld.handle == nullptr)
        return Fail(dlerror());
    auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(gHeld.handle, "ModuleEntry"));
    auto getFactory =
        reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(gHeld.handle, "GetPluginFactory"));
    if (moduleEntry == nullptr || getFactory == nullptr || !moduleEntry(gHeld.handle))
        return Fail("no module entries");
    gHeld.factory = getFactory();
    if (gHeld.factory == nullptr)
        return Fail("no factory");
    void* factory3 = nullptr;
    if (gHeld.factory->queryInterface(Steinberg::IPluginFactory3::iid, &factory3) == Steinberg::kResultOk)
    {
        static_cast<Steinberg::IPluginFactory3*>(factory3)->setHostContext(&gHeld.context);
        static_cast<Steinberg::IPluginFactory3*>(factory3)->release();
    }
    if (!gHeld.instance.Start(*gHeld.factory, &gHeld.context))
        return Fail("the instance did not start");
    if (std::strcmp(argv[2], "factory") == 0)
        gHeld.instance.Stop();
    std::fputs("main returns\n", stdout);
    std::fflush(stdout);
    return 0;
}
