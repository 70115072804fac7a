#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include "wrapperlib/src/core/BrenvikProcessor/IEngineHostController.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/HostEvents.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib::testing
{

// The controller as the engine host sees it, recording what reaches it.
struct FakeEngineHost : IEngineHostController
{
    struct Received
    {
        ParamSource source;
        uint32_t id;
        ParamValue value;
        bool inlineData;
    };

    bool IsAudioProcessingRunning() override { return processing; }
    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override
    {
        const auto found = descriptors.find(id);
        return found != descriptors.end() ? found->second : unknown;
    }
    int32_t GetSlotInstrumentId(uint32_t /*slot*/) const override { return instrument; }
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        const bool inside = value.GetData() >= bytes && value.GetData() < bytes + sizeof(value);
        received.push_back({source, id, value, !value.IsFloat() && inside});
        return true;
    }
    void ResendCachedParamValues() override { ++resends; }
    bool IsTransportLatched() override { return latched; }
    void SetTransportLatched(bool on) override { latched = on; }
    void ResetControllerValueTable() override { ++tableResets; }
    float GetParamFloatValue(uint32_t) override { return -1.0f; }
    bool GetInternalParamRaw(uint32_t, uint64_t&, const void*&) override { return false; }
    std::optional<uint32_t> GetInternalParamId(int32_t, int32_t) override { return std::nullopt; }
    std::optional<uint32_t> GetReservedInternalParamId(int32_t, int32_t) override { return std::nullopt; }

    ParamDescriptor& Add(uint32_t id, const std::string& name, const ParamValue& defaultValue)
    {
        ParamDescriptor& descriptor = descriptors[id];
        descriptor.mName = name;
        descriptor.mDefaultValue = defaultValue;
        return descriptor;
    }

    std::map<uint32_t, ParamDescriptor> descriptors;
    ParamDescriptor unknown;
    bool processing = false;
    int32_t instrument = fixture::Standard::kInstrument;
    std::vector<Received> received;
    int resends = 0;
    bool latched = false;
    int tableResets = 0;
};

// One host block: a stereo output bus, a playing transport at the rate.
struct HostBlock
{
    explicit HostBlock(float rate = 48000.0f)
    {
        context.sampleRate = rate;
        context.tempo = 120.0;
        context.state =
            Steinberg::Vst::ProcessContext::kTempoValid | Steinberg::Vst::ProcessContext::kPlaying;
        bus.numChannels = 2;
        bus.channelBuffers32 = channels.data();
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.processContext = &context;
        data.inputEvents = &events;
    }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;

    Steinberg::Vst::ProcessData& Block(int32_t samples)
    {
        left.assign(static_cast<size_t>(std::max(samples, 1)), 0.0f);
        right.assign(static_cast<size_t>(std::max(samples, 1)), 0.0f);
        channels = {left.data(), right.data()};
        data.numSamples = samples;
        return data;
    }

    std::vector<float> left;
    std::vector<float> right;
    std::array<float*, 2> channels{};
    Steinberg::Vst::AudioBusBuffers bus{};
    Steinberg::Vst::ProcessContext context{};
    HostEvents events;
    Steinberg::Vst::ProcessData data{};
};

struct NullPlugInsOwner : IPlugInsOwner
{
};

// Three processor slots of the fake engine, a process data manager set up
// with a test controller and the fake controller, and the mixer.
struct MixerRig
{
    static constexpr int32_t kInstrument = PlugInsManager::kMainInstrumentIndex;

    // configure, when given, shapes the engines before any is made.
    explicit MixerRig(int32_t engineInputs = 4, bool fillSlots = true, int kinds = 2,
                      const std::function<void(FakeEngineConfig&)>& configure = {})
    {
        fixture::EnsureStandardInstrument();
        // The engines' instrument must be known to the descriptor tables; its
        // parameters are left to the tests that need them.
        fixture::InstrumentBuilder product(kInstrument);
        FakeEngineConfig config = fake.DefaultConfig();
        config.inputs = engineInputs;
        config.quiet = 1;
        if (configure)
            configure(config);
        fake.Configure(config);
        descriptors.AddDescriptor(MORV_FAKE_ENGINE_PATH, "Main", true);
        for (int i = 1; i < kinds; ++i)
            descriptors.AddDescriptor(MORV_FAKE_ENGINE_PATH, "Other", false);
        manager = std::make_unique<PlugInsManager>(&descriptors);
        manager->Init(&owner, nullptr);
        manager->LoadPlugInsFactories();
        if (fillSlots)
            for (size_t slot = 1; slot < manager->GetSlotCount(); ++slot)
                manager->PutProcessorInstanceInActiveSlot(slot, 1, kInstrument);
        // Set up where its drain timer ticks, which starts with it.
        MessageThread::RunForHostCall(
            [this]
            {
                processData = std::make_unique<ProcessDataManager>();
                mixer = std::make_unique<PlugInsMixer>(*manager, *processData);
                processData->SetEngineHost(&host);
                processData->SetUp(&controller->GetEngineHost(), mixer.get());
            });
    }
    ~MixerRig()
    {
        // The manager's drain timer ticks on the message thread, which earlier
        // tests of the process may have left running: it goes there, so that
        // no tick runs into it while it is destroyed.
        MessageThread::RunForHostCall(
            [this]
            {
                mixer.reset();
                processData.reset();
                manager.reset();
            });
    }

    // Puts an engine into slot's transition record, as an engine change does.
    void AddOutgoingEngine(size_t slot)
    {
        manager->LockTransitionSlot(slot);
        manager->PutProcessorInstanceInSlot(manager->TransitionSlot(slot), 0, kInstrument);
        manager->UnlockTransitionSlot(slot);
    }

    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    NullPlugInsOwner owner;
    FakeEngineHost host;
    Steinberg::IPtr<fixture::TestController> controller{new fixture::TestController, false};
    std::unique_ptr<PlugInsManager> manager;
    std::unique_ptr<ProcessDataManager> processData;
    std::unique_ptr<PlugInsMixer> mixer;
};

} // namespace Brenvik::WrapperLib::testing
