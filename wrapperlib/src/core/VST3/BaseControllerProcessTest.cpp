#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/FakeBrowserView.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "jucebrenviklib/src/model/Utils/StandaloneHostNotifier.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/SafetyClip.h"
#include "wrapperlib/src/core/VST3/StandaloneShellLink.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;
using testing::FakeEventList;
using testing::FakeParamChanges;
namespace Vst = Steinberg::Vst;

constexpr int32_t kProcessBlock = 64;

class ProcessController : public fixture::TestController
{
public:
    using BaseController::mPlugInsManager;
    using BaseController::mProcessDataManager;
    using BaseController::mSlots;
    using BaseController::SetParamValueFromSource;

    // Records what the engine's values set (message thread).
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override
    {
        if (source == ParamSource::kEngine)
            engineSets.emplace_back(id, value.IsFloat() ? value.GetFloat() : -1.0f);
        return BaseController::SetParamValueFromSource(source, id, value);
    }
    std::vector<std::pair<uint32_t, float>> engineSets;

    // As a product's engine cache would, prepares the engine a swap
    // switches to, when asked.
    ProcessController()
    {
        GetEngineSwitch().SetBeforeSwapHook(
            [this](uint32_t slot)
            {
                if (!prepareOnSwap)
                    return;
                mPlugInsManager->PutProcessorInstanceInSlot(mPlugInsManager->ExchangeSlot(slot),
                                                            mPlugInsManager->ActiveSlot(slot).processorId,
                                                            PlugInsManager::kMainInstrumentIndex);
                prepared = mPlugInsManager->ExchangeSlot(slot).handler.get();
            });
    }
    bool prepareOnSwap = false;
    PlugInHandler* prepared = nullptr;
};

// A controller over the fake engine (or over no engine at all), set up and
// active at a rate.
struct ProcessProduct
{
    // Instances that share a rig share the product's files, as instances
    // in one host do: the contents file is read once per path and process.
    explicit ProcessProduct(bool withEngine = true, const FakeEngineConfig* config = nullptr,
                            ControllerRig* sharedRig = nullptr, const std::string& extraVst = {},
                            const std::string& extraInternal = {})
        : rig(sharedRig != nullptr ? *sharedRig : ownRig.emplace())
    {
        rig.Write("Morv V.xml", fixture::FakeContents(extraVst, extraInternal));
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        if (withEngine)
            rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        if (config != nullptr)
            fake.Configure(*config);
        controller = new ProcessController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        initResult = controller->initialize(nullptr);
    }
    ~ProcessProduct()
    {
        controller->setActive(false);
        controller->terminate();
        controller->release();
    }
    // A parameter's value, read on the message thread: the drain's timer
    // reads the parameters there too, and a read counts references.
    float Value(uint32_t id)
    {
        float value = 0.0f;
        MessageThread::CallSync([&] { value = controller->GetParameters().GetParamFloatValue(id); });
        return value;
    }
    void Start(double rate = 48000.0, Steinberg::tresult expected = Steinberg::kResultOk,
               int32_t maxBlock = kProcessBlock)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, rate};
        ASSERT_EQ(controller->setupProcessing(setup), expected);
        controller->setActive(true);
    }
    std::string BusName(Vst::MediaType type, Vst::BusDirection direction, int32_t index)
    {
        Vst::BusInfo info{};
        if (controller->getBusInfo(type, direction, index, info) != Steinberg::kResultOk)
            return "";
        std::string name;
        for (int k = 0; info.name[k] != 0; ++k)
            name += static_cast<char>(info.name[k]);
        return name;
    }

    testing::FakeEngineLibrary fake;
    std::optional<ControllerRig> ownRig;
    ControllerRig& rig;
    ProcessController* controller = nullptr;
    Steinberg::tresult initResult = Steinberg::kResultFalse;
};

// Host buffers of one stereo output (and optionally a stereo input).
struct ControllerHostBlock
{
    explicit ControllerHostBlock(bool withInput = false, bool inPlace = false,
                                 int32_t samples = kProcessBlock)
    {
        for (auto* channel : {&left, &right})
            channel->assign(static_cast<size_t>(samples), 9.0f);
        for (auto* channel : {&inLeft, &inRight})
            channel->assign(static_cast<size_t>(samples), 0.5f);
        outPointers = {left.data(), right.data()};
        inPointers = inPlace ? outPointers : std::array<float*, 2>{inLeft.data(), inRight.data()};
        output.numChannels = 2;
        output.channelBuffers32 = outPointers.data();
        input.numChannels = 2;
        input.channelBuffers32 = inPointers.data();
        data.numSamples = samples;
        data.symbolicSampleSize = Vst::kSample32;
        data.numOutputs = 1;
        data.outputs = &output;
        data.numInputs = withInput ? 1 : 0;
        data.inputs = withInput ? &input : nullptr;
        data.inputEvents = &events;
    }
    bool IsSilent() const
    {
        for (const auto* channel : {&left, &right})
            for (float v : *channel)
                if (v != 0.0f)
                    return false;
        return true;
    }

    std::vector<float> left, right, inLeft, inRight;
    std::array<float*, 2> outPointers{};
    std::array<float*, 2> inPointers{};
    Vst::AudioBusBuffers output{};
    Vst::AudioBusBuffers input{};
    FakeEventList events;
    Vst::ProcessData data{};
};

// A host's audio thread: block after block, a millisecond apart, until
// stopped, each with the host's list of parameter changes (a point of each
// automated parameter, else empty); whether the last block sounded.
class HostAudioThread
{
public:
    explicit HostAudioThread(ProcessController& controller, const std::vector<Vst::ParamID>& automated = {})
        : mThread(
              [this, &controller, automated]
              {
                  ControllerHostBlock block;
                  FakeParamChanges changes;
                  for (const Vst::ParamID id : automated)
                      changes.Add(id, {{0, 0.5}});
                  block.data.inputParameterChanges = &changes;
                  while (!mStop)
                  {
                      controller.process(block.data);
                      mSounding = !block.IsSilent();
                      // Read here, on the thread that writes it.
                      mFadeKind = controller.GetEngineSwitch().GetTransitionState().fadeKind[0];
                      mBlocks.fetch_add(1);
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
              })
    {
    }
    ~HostAudioThread() { Stop(); }
    HostAudioThread(const HostAudioThread&) = delete;
    HostAudioThread& operator=(const HostAudioThread&) = delete;
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    bool Sounding() const { return mSounding; }
    // Slot 0's fade after the last block.
    int32_t FadeKind() const { return mFadeKind; }
    // Waits for two more blocks: one may have started before the caller's step.
    bool PlaysOn()
    {
        const int64_t played = mBlocks.load();
        return Brenvik::testing::WaitFor([&] { return mBlocks.load() >= played + 2; });
    }

private:
    std::atomic<bool> mStop{false};
    std::atomic<int64_t> mBlocks{0};
    std::atomic<bool> mSounding{false};
    std::atomic<int32_t> mFadeKind{EngineTransitionState::kFadeNone};
    std::thread mThread;
};

// One host block whose points set each parameter at its start.
Steinberg::tresult PlayPoints(ProcessController& controller,
                              const std::vector<std::pair<uint32_t, double>>& points)
{
    FakeParamChanges changes;
    for (const auto& [id, value] : points)
        changes.Add(id, {{0, value}});
    ControllerHostBlock block;
    block.data.inputParameterChanges = &changes;
    return controller.process(block.data);
}

// The value slot 0's engine holds of the parameter id.
float EngineValue(ProcessController& controller, uint32_t id)
{
    float value = -1.0f;
    EXPECT_TRUE(controller.mPlugInsManager->ActiveSlot(0).handler->GetParameter(
        static_cast<uint32_t>(controller.GetParamDescriptorById(id).mEngineParamIndex), &value));
    return value;
}

TEST(BaseControllerProcessTest, SafetyClipCurve)
{
    // The knee is continuous with the straight part and the ceiling.
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f},         {2.5f, 2.5f},
        {-2.5f, -2.5f},       {2.5118864f, 2.5118864f},
        {3.0f, 2.9594582f},   {-3.0f, -2.9594582f},
        {-6.0f, -3.9810717f}, {5.4502573f, 3.9810717f},
        {1.0e9f, 3.9810717f}, {2.5118865f, 2.5118864f},
        {5.45f, 3.9810717f},
    };
    std::vector<float> samples;
    for (const auto& entry : cases)
        samples.push_back(entry.first);
    // An odd count covers the four-sample body and the tail.
    SafetyClip(samples.data(), static_cast<int32_t>(samples.size()));
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_NEAR(samples[k], cases[k].second, 2e-6f) << cases[k].first;
}

TEST(BaseControllerProcessTest, EngineCreationAndRenderedBlock)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ASSERT_NE(controller.GetPlugInsMixer(), nullptr);
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kOutput, 0), "Stereo Out");
    EXPECT_EQ(product.BusName(Vst::kEvent, Vst::kInput, 0), "Midi In");
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(controller.getBusCount(Vst::kEvent, Vst::kOutput), 0);

    product.Start();
    // Blocks are measured while the controller lives, without a recording.
    JuceBrenvikLib::Performance::IPerformanceManager* performance = controller.GetPerformanceManager();
    ASSERT_NE(performance, nullptr);
    EXPECT_TRUE(performance->IsAudioCollectionActive());
    ControllerHostBlock block;
    bool rendered = false;
    for (int k = 0; k < 8 && !rendered; ++k)
    {
        ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        rendered = !block.IsSilent();
    }
    ASSERT_TRUE(rendered);
    // The fake engine's running counter passes the ceiling: clipped.
    for (float v : block.left)
        EXPECT_LE(std::fabs(v), 3.9810718f);
    EXPECT_TRUE(controller.GetEngineHost().IsAudioProcessingRunning());
    // The blocks and the engine creation reach the controller's own
    // performance manager.
    std::string unit;
    float milliseconds = -1.0f;
    EXPECT_TRUE(performance->GetNamedDataPoint("Audio Engine Creation", unit, milliseconds));
    EXPECT_EQ(unit, "ms");
    EXPECT_GE(milliseconds, 0.0f);
    JuceBrenvikLib::Performance::AudioStatistics newest;
    ASSERT_TRUE(Brenvik::testing::WaitFor([&] { return performance->CopyAudioHistory(&newest, 1) > 0; }))
        << "no block statistics arrived";
    EXPECT_EQ(newest.numSamples, kProcessBlock);
    EXPECT_GT(newest.sampleRate, 0.0f);

    // Initialised again (as the wrapper hosts do), nothing is duplicated. On
    // the message thread, as initialize does, where the drain ticks.
    bool initialised = false;
    MessageThread::CallSync([&] { initialised = controller.InitProcessing(); });
    ASSERT_TRUE(initialised);
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(controller.getBusCount(Vst::kEvent, Vst::kInput), 1);
}

TEST(BaseControllerProcessTest, EngineFlagsAddBusses)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.inputs = 2;
    config.sideInputs = 2;
    config.slotMidiOutputs = 1;
    ProcessProduct product(true, &config);
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kInput, 0), "Stereo In");
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kInput, 1), "Sidechain");
    Vst::BusInfo info{};
    ASSERT_EQ(product.controller->getBusInfo(Vst::kAudio, Vst::kInput, 1, info), Steinberg::kResultOk);
    EXPECT_EQ(info.busType, Vst::kAux);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(product.BusName(Vst::kEvent, Vst::kOutput, 0), "Midi Out");
    ASSERT_EQ(product.controller->getBusInfo(Vst::kEvent, Vst::kOutput, 0, info), Steinberg::kResultOk);
    EXPECT_EQ(info.channelCount, 0);
}

// The stand-alone shell hears the engine's rate range when the engine is
// made, kept for it until it attaches, in whole hertz.
TEST(BaseControllerProcessTest, EngineCreationTellsTheShellTheRateRange)
{
    struct RateShell : JuceBrenvikLib::StandaloneHostSink
    {
        void OnNotification(int32_t number, const void* data, size_t size) override
        {
            int32_t value = -1;
            if ((number == 17 || number == 18) && size == sizeof(value))
                std::memcpy(&value, data, sizeof(value));
            if (number == 17 || number == 18)
                received.emplace_back(number, value);
        }
        std::vector<std::pair<int32_t, int32_t>> received;
    } shell;
    ProcessProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    JuceBrenvikLib::StandaloneHostNotifier& notifier =
        product.controller->GetShellLink().GetStandaloneHostNotifier();
    MessageThread::CallSync([&] { notifier.AttachListener(&shell); });
    EXPECT_EQ(shell.received, (std::vector<std::pair<int32_t, int32_t>>{{17, 44100}, {18, 384000}}));
    MessageThread::CallSync([&] { notifier.DetachListener(); });
}

// Without its engine the start fails (logged); a host that plays the
// instance all the same gets silence.
TEST(BaseControllerProcessTest, MissingEngineFailsTheStartLogsAndStaysSilent)
{
    Brenvik::testing::LogCapture log({"init"});
    ProcessProduct product(false);
    ProcessController& controller = *product.controller;
    EXPECT_EQ(product.initResult, Steinberg::kResultFalse);
    EXPECT_FALSE(log.Matching("failed: ").empty());
    EXPECT_EQ(product.BusName(Vst::kAudio, Vst::kOutput, 0), "Stereo Out");
    EXPECT_EQ(product.BusName(Vst::kEvent, Vst::kInput, 0), "Midi In");
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(controller.GetMessages().GetMinSampleRate(), 44100.0f);
    EXPECT_EQ(controller.GetMessages().GetMaxSampleRate(), 384000.0f);

    product.Start();
    ControllerHostBlock block;
    Vst::Event on = FakeEventList::NoteOn(0, 69, 1.0f);
    block.events.addEvent(on);
    ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
    EXPECT_TRUE(block.IsSilent());
}

TEST(BaseControllerProcessTest, UnsupportedRateIsRefusedAtSetUpAndSilentWithOneNotice)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    // Refused at the rates the engine does not run at, with a reason in the
    // log once per stretch of them, however often the host asks.
    const struct
    {
        double rate;
        Steinberg::tresult result;
        size_t logLines;
    } rates[] = {{32000.0, Steinberg::kResultFalse, 1},  {22050.0, Steinberg::kResultFalse, 0},
                 {384001.0, Steinberg::kResultFalse, 0}, {44100.0, Steinberg::kResultOk, 0},
                 {22050.0, Steinberg::kResultFalse, 1},  {384000.0, Steinberg::kResultOk, 0}};
    for (const auto& c : rates)
    {
        Brenvik::testing::LogCapture log({"init"});
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kProcessBlock, c.rate};
        EXPECT_EQ(controller.setupProcessing(setup), c.result) << c.rate;
        EXPECT_EQ(log.Matching(" Hz refused: the engine runs from 44100 to 384000 Hz").size(), c.logLines)
            << c.rate;
    }
    product.Start(22050.0, Steinberg::kResultFalse);
    EXPECT_FALSE(controller.GetMessages().IsSampleRateSupported());
    EXPECT_FLOAT_EQ(controller.GetEngineSwitch().GetTransitionState().fastStep, 1.0f / 220.5f);
    EXPECT_FLOAT_EQ(controller.GetPlugInsMixer()->GetSampleRate(), 44100.0f);

    ControllerHostBlock block;
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        EXPECT_TRUE(block.IsSilent());
    }

    // A NaN rate is unsupported too; a good rate clears the state.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kProcessBlock, std::nan("")};
    EXPECT_EQ(controller.setupProcessing(setup), Steinberg::kResultFalse);
    EXPECT_FALSE(controller.GetMessages().IsSampleRateSupported());
    setup.sampleRate = 96000.0;
    EXPECT_EQ(controller.setupProcessing(setup), Steinberg::kResultOk);
    EXPECT_TRUE(controller.GetMessages().IsSampleRateSupported());
    EXPECT_FLOAT_EQ(controller.GetEngineSwitch().GetTransitionState().fastStep, 1.0f / 480.0f);
}

// Also in a block longer than the engines take at once, whose copies are
// made piece by piece.
TEST(BaseControllerProcessTest, InPlaceAndSeparateBuffersGiveEqualAudio)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.inputs = 2;
    ControllerRig rig;
    for (const int32_t samples : {kProcessBlock, 10000})
    {
        SCOPED_TRACE(samples);
        std::vector<float> results[2];
        for (int inPlace = 0; inPlace < 2; ++inPlace)
        {
            ProcessProduct product(/*withEngine=*/true, &config, &rig);
            product.Start(48000.0, Steinberg::kResultOk, samples);
            ControllerHostBlock block(/*withInput=*/true, inPlace != 0, samples);
            float** hostInputs = block.input.channelBuffers32;
            for (int k = 0; k < 6; ++k)
            {
                ASSERT_EQ(product.controller->process(block.data), Steinberg::kResultOk);
                EXPECT_EQ(block.input.channelBuffers32, hostInputs);
                results[inPlace].insert(results[inPlace].end(), block.left.begin(), block.left.end());
            }
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// The MIDI output to the keyboards (its library looked for, its thread
// started) is made when the host activates, never by a block on the audio
// thread.
TEST(BaseControllerProcessTest, TheMidiOutputIsMadeAtActivationNotByABlock)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kProcessBlock, 48000.0};
    ASSERT_EQ(controller.setupProcessing(setup), Steinberg::kResultOk);
    ControllerHostBlock block;
    Vst::Event on = FakeEventList::NoteOn(0, 69, 1.0f);
    block.events.addEvent(on);
    ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
    EXPECT_EQ(controller.GetHardwareControls().FindOutputMidiManager(), nullptr);
    controller.setActive(true);
    EXPECT_NE(controller.GetHardwareControls().FindOutputMidiManager(), nullptr);
}

// At a refused rate the engine still runs (its values, its engine changes)
// but is given no note, the host's nor the editor's keyboard's: what it
// shows of its sound (meters, scope, envelopes) is the silence the host gets.
TEST(BaseControllerProcessTest, AtARefusedRateTheEngineIsGivenNoNotes)
{
    const struct
    {
        double rate;
        Steinberg::tresult setUp;
        const char* played;
    } cases[] = {{48000.0, Steinberg::kResultOk, "90:60 90:69"}, {22050.0, Steinberg::kResultFalse, ""}};
    ControllerRig rig;
    for (const auto& c : cases)
    {
        ProcessProduct product(/*withEngine=*/true, nullptr, &rig);
        ASSERT_EQ(product.initResult, Steinberg::kResultOk) << c.rate;
        product.Start(c.rate, c.setUp);
        product.fake.ClearLog();
        Processor::MidiEvent key;
        key.data[0] = 0x90;
        key.data[1] = 60;
        key.data[2] = 100;
        ASSERT_TRUE(product.controller->GetProcessDataManager()->GetQueues(0).mUiMidiQueue.Push(key));
        ControllerHostBlock block;
        Vst::Event on = FakeEventList::NoteOn(0, 69, 1.0f);
        block.events.addEvent(on);
        ASSERT_EQ(product.controller->process(block.data), Steinberg::kResultOk);
        EXPECT_EQ(product.fake.NoteLog(), std::string(c.played)) << c.rate;
        EXPECT_NE(product.fake.CallLog(), "") << "the engine does not run at " << c.rate;
    }
}

TEST(BaseControllerProcessTest, TheProcessingFlagIsTakenOncePerRun)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    product.Start();
    controller.TakeProcessingFlag();
    EXPECT_FALSE(controller.TakeProcessingFlag());
    ControllerHostBlock block;
    ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
    EXPECT_TRUE(controller.TakeProcessingFlag());
    EXPECT_FALSE(controller.TakeProcessingFlag());
}

// The engine's reset is its set-up again, which resets its whole tree, and
// what it draws at a reset moves on with each: a reactivation resets an
// engine that played since its last set-up once, and a host's new rate,
// whose set-up resets it anyway, adds no second reset.
TEST(BaseControllerProcessTest, AReactivationResetsAnEngineThatPlayedOnce)
{
    struct Case
    {
        const char* what;
        bool played;
        // What the host does between the blocks and the next ones.
        std::function<void(ProcessController&)> host;
        // The engine's set-ups (operation 2) it brings.
        std::string engineSetUps;
    };
    const auto reconfigure = [](double rate, int32_t blockSize)
    {
        return [rate, blockSize](ProcessController& controller)
        {
            controller.setActive(false);
            Vst::ProcessSetup setUp{Vst::kRealtime, Vst::kSample32, blockSize, rate};
            ASSERT_EQ(controller.setupProcessing(setUp), Steinberg::kResultOk);
            controller.setActive(true);
        };
    };
    const auto restart = [](ProcessController& controller)
    {
        controller.setActive(false);
        controller.setActive(true);
    };
    const auto newRate = reconfigure(44100.0, kProcessBlock);
    const std::vector<Case> cases = {
        {"a restart after playing, and one more", true,
         [&](ProcessController& c)
         {
             restart(c);
             restart(c);
         },
         "2:48000"},
        {"a new block size after playing", true, reconfigure(48000.0, 2 * kProcessBlock), "2:48000"},
        {"a new rate after playing, and a restart", true,
         [&](ProcessController& c)
         {
             newRate(c);
             restart(c);
         },
         "2:44100"},
        {"a restart with nothing played", false, restart, ""},
        {"a new rate with nothing played", false, newRate, "2:44100"},
        {"an activation again while active", true, [](ProcessController& c) { c.setActive(true); }, ""},
    };
    // Products that share a rig share one engine library and its log.
    ControllerRig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProcessProduct product(/*withEngine=*/true, /*config=*/nullptr, &rig);
        ProcessController& controller = *product.controller;
        product.Start();
        ControllerHostBlock block;
        if (c.played)
        {
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        }
        product.fake.ClearLog();
        c.host(controller);
        std::string engineSetUps;
        std::istringstream calls(product.fake.CallLog());
        for (std::string call; calls >> call;)
            if (call.rfind("2:", 0) == 0)
                engineSetUps += (engineSetUps.empty() ? "" : " ") + call;
        EXPECT_EQ(engineSetUps, c.engineSetUps);
    }
}

TEST(BaseControllerProcessTest, BlockWithoutSamplesAndNoteFlag)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    product.Start();

    // No samples: parameters only, the buffers stay as they were.
    ControllerHostBlock empty;
    FakeParamChanges changes;
    changes.Add(0, {{0, 0.5}});
    empty.data.numSamples = 0;
    empty.data.inputParameterChanges = &changes;
    ASSERT_EQ(controller.process(empty.data), Steinberg::kResultOk);
    EXPECT_EQ(empty.left[0], 9.0f);

    // A note-off alone marks MIDI activity.
    ControllerHostBlock block;
    Vst::Event off{};
    off.type = Vst::Event::kNoteOffEvent;
    block.events.addEvent(off);
    EXPECT_FALSE(controller.GetEngineHost().IsMidiEventPending());
    ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
    EXPECT_TRUE(controller.GetEngineHost().IsMidiEventPending());
    // The drain's next tick takes the flag (to "MidiEvent" where the
    // product has it).
    ASSERT_NE(controller.GetProcessDataManager(), nullptr);
    MessageThread::CallSync([&] { controller.GetProcessDataManager()->timerCallback(); });
    EXPECT_FALSE(controller.GetEngineHost().IsMidiEventPending());
}

TEST(BaseControllerProcessTest, StateRestoreSilencesEveryChannel)
{
    ProcessProduct product;
    ProcessController& controller = *product.controller;
    product.Start();
    controller.GetHostState().SetStateRestoring(true);
    ControllerHostBlock block(true);
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        EXPECT_TRUE(block.IsSilent());
    }
    controller.GetHostState().SetStateRestoring(false);
}

// A host that loads states while it plays: the blocks go on reading the
// values the states change (the MIDI channel the filter lets through, whether
// a preset is being applied) while the message thread writes them; once the
// last state is in, the filter follows it.
TEST(BaseControllerProcessTest, StatesLoadedWhileBlocksPlayReachTheBlocksWhole)
{
    ProcessProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    product.Start();
    const uint32_t channel =
        *controller.GetParameters().GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
    const auto stateWithChannel = [&](float value)
    {
        ParamValue selected(value);
        controller.GetParameters().SetParamValueFromSource(ParamSource::kController, channel, selected);
        fixture::Flush();
        Steinberg::MemoryStream stream;
        EXPECT_EQ(controller.getState(&stream), Steinberg::kResultOk);
        return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
    };
    // All channels, then channel 3 alone.
    const std::array<std::string, 2> states{stateWithChannel(0.0f), stateWithChannel(3.0f / 16.0f)};
    {
        HostAudioThread audio(controller);
        ASSERT_TRUE(audio.PlaysOn());
        for (int k = 0; k < 6; ++k)
        {
            Steinberg::MemoryStream stream;
            Steinberg::int32 written = 0;
            const std::string& state = states[static_cast<size_t>(k % 2)];
            stream.write(const_cast<char*>(state.data()), static_cast<Steinberg::int32>(state.size()),
                         &written);
            stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            ASSERT_EQ(controller.setState(&stream), Steinberg::kResultOk);
            ASSERT_TRUE(audio.PlaysOn());
        }
    }
    EXPECT_EQ(controller.GetParameters().GetParamFloatValue(channel), 3.0f / 16.0f);

    product.fake.ClearLog();
    ControllerHostBlock block;
    for (const int16_t key : {0, 2})
    {
        Vst::Event on = FakeEventList::NoteOn(key, static_cast<int16_t>(60 + key), 1.0f);
        block.events.addEvent(on);
    }
    ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
    EXPECT_EQ(product.fake.NoteLog(), "90:62") << "only channel 3 plays";
}

// The editor changes units and mappings on the message thread while the
// host automates parameters: the blocks read what no edit changes of a
// descriptor (its mapping roles), from the instrument's own table.
TEST(BaseControllerProcessTest, UnitAndMappingEditsWhileAutomationPlays)
{
    ProcessProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    product.Start();
    std::vector<Vst::ParamID> edited;
    for (Steinberg::int32 k = 0; k < controller.getParameterCount(); ++k)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(controller.getParameterInfo(k, info), Steinberg::kResultOk);
        edited.push_back(info.id);
    }
    const std::vector<Vst::ParamID> automated(edited.begin(), edited.begin() + 3);
    {
        HostAudioThread audio(controller, automated);
        ASSERT_TRUE(audio.PlaysOn());
        for (const std::string unit : {"dB", "%"})
        {
            MessageThread::CallSync(
                [&]
                {
                    for (const Vst::ParamID id : edited)
                    {
                        controller.GetParameters().SetParamUnit(id, unit);
                        controller.GetParameters().SetParamMapping(
                            id, controller.GetParamDescriptorById(id).mMapping);
                    }
                });
            ASSERT_TRUE(audio.PlaysOn());
        }
    }
    for (const Vst::ParamID id : edited)
        EXPECT_EQ(controller.GetParamDescriptorById(id).mUnit, "%") << id;
}

// A preset with parts, loaded while the host plays, gives slot 1 an
// instrument and takes it away again. Meanwhile a lane sets slot 1's blocks
// up as the mixer of several processor slots does, and the controller's
// per-block answers about the part (its instrument, a descriptor, a value)
// are those of a whole slot: the instrument before, the one after, or none
// while the slot is rebuilt.
TEST(BaseControllerProcessTest, APartChangedWhileItsBlocksAreSetUpIsReadWhole)
{
    constexpr int32_t kPart = 64;
    constexpr int32_t kLaneInstrument = 7393;
    ProcessProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    product.Start();
    const std::string name = JuceBrenvikLib::GetInstrumentName(kPart, /*withVersion=*/true);
    ASSERT_FALSE(name.empty());
    product.rig.Write(name + ".xml", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <vst>
    <param name="Brightness" display_name="Brightness" transmittedtoprocessor="0"/>
    <param name="Drive" display_name="Drive" transmittedtoprocessor="0"/>
  </vst>
  <internal/>
</rootnode>
)");
    const auto playerPreset = [](std::vector<int32_t> parts)
    {
        JuceBrenvikLib::PresetData data;
        data.id.name = "Pair";
        data.id.pack = "User";
        data.id.instrumentId = JuceBrenvikLib::kPresetPlayerInstrument;
        for (const int32_t part : parts)
        {
            JuceBrenvikLib::PresetDataId child;
            child.instrumentId = part;
            data.children.push_back(child);
        }
        return data;
    };

    testing::ProcessDataRig lane(kLaneInstrument);
    FakeEventList events;
    Vst::Event on = FakeEventList::NoteOn(0, 60, 1.0f);
    events.addEvent(on);
    lane.vst.inputEvents = &events;
    // What each answer was, over the whole run.
    struct Seen
    {
        std::mutex mutex;
        std::set<int32_t> instruments;
        std::set<std::string> names;
        std::set<float> values;
    } seen;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> passes{0};
    std::thread laneThread(
        [&]
        {
            ProcessDataManager& manager = *controller.mProcessDataManager;
            IProcessDataOwner& owner = *manager.GetOwner();
            int32_t midiState = 0;
            while (!stop)
            {
                manager.SetUpBrenvikProcessData(lane.vst, lane.pd, 1, *lane.handler, /*withParams=*/true);
                manager.SetUpMidi(lane.vst, lane.pd, 1, *lane.handler, midiState);
                const int32_t instrument = owner.GetSlotInstrumentId(1);
                const std::string drive = owner.GetParamDescriptorById(kParamIdsPerSlot + 1).mName;
                const float value = owner.GetParamFloatValue(kParamIdsPerSlot + 1);
                {
                    const std::lock_guard<std::mutex> lock(seen.mutex);
                    seen.instruments.insert(instrument);
                    seen.names.insert(drive);
                    seen.values.insert(value);
                }
                passes.fetch_add(1);
            }
        });
    const auto lanePlaysOn = [&]
    {
        const int64_t before = passes.load();
        return Brenvik::testing::WaitFor([&] { return passes.load() >= before + 2; });
    };
    for (int k = 0; k < 6; ++k)
    {
        const bool withPart = k % 2 == 0;
        JuceBrenvikLib::PresetData preset =
            playerPreset(withPart ? std::vector<int32_t>{kPart} : std::vector<int32_t>{});
        MessageThread::CallSync(
            [&] { controller.mPresetManager->LoadPreset(preset, PresetManager::LoadOptions{}, 0); });
        EXPECT_EQ(controller.GetParameters().GetSlotInstrumentId(1), withPart ? kPart : 0) << k;
        EXPECT_TRUE(lanePlaysOn()) << k;
    }
    stop = true;
    laneThread.join();
    const float byDefault =
        ParameterDescriptors::GetDescriptors(kPart).GetDescriptor(1).mDefaultValue.GetFloat();
    EXPECT_EQ(seen.instruments, (std::set<int32_t>{0, kPart}));
    EXPECT_EQ(seen.names, (std::set<std::string>{"", "Drive"}));
    EXPECT_EQ(seen.values, (std::set<float>{-1.0f, byDefault}));
}

TEST(BaseControllerProcessTest, BusArrangements)
{
    ProcessProduct product(false);
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    Vst::SpeakerArrangement none = 0;
    Vst::SpeakerArrangement surround = Vst::SpeakerArr::k51;
    struct Case
    {
        Vst::SpeakerArrangement* in;
        int32_t inCount;
        Vst::SpeakerArrangement* out;
        int32_t outCount;
        Steinberg::tresult expected;
    };
    const Case cases[] = {
        {nullptr, 0, &stereo, 1, Steinberg::kResultOk},  {&stereo, 1, &stereo, 1, Steinberg::kResultOk},
        {nullptr, 0, &mono, 1, Steinberg::kResultFalse}, {&mono, 1, &stereo, 1, Steinberg::kResultFalse},
        {nullptr, 0, &none, 1, Steinberg::kResultFalse}, {nullptr, 0, &surround, 1, Steinberg::kResultFalse},
        {nullptr, 0, nullptr, 0, Steinberg::kResultOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(product.controller->setBusArrangements(c.in, c.inCount, c.out, c.outCount), c.expected);
}

// Slot 0 of a started product with a second engine prepared in its
// incoming holder, switched through the engine cache.
struct SwapProduct : ProcessProduct
{
    explicit SwapProduct(ControllerRig* sharedRig = nullptr) : ProcessProduct(true, nullptr, sharedRig)
    {
        Start();
        PlugInsManager& manager = *controller->mPlugInsManager;
        oldEngine = manager.ActiveSlot(0).handler.get();
        const bool prepared = manager.PutProcessorInstanceInSlot(
            manager.ExchangeSlot(0), manager.ActiveSlot(0).processorId, PlugInsManager::kMainInstrumentIndex);
        newEngine = manager.ExchangeSlot(0).handler.get();
        ready = prepared && oldEngine != nullptr && newEngine != nullptr && newEngine != oldEngine;
        controller->mSlots[0].mUsesEngineCache = true;
    }
    PlugInsManager& Manager() { return *controller->mPlugInsManager; }
    int32_t SwapState() { return controller->mSlots[0].mEngineSwapState.load(); }

    PlugInHandler* oldEngine = nullptr;
    PlugInHandler* newEngine = nullptr;
    bool ready = false;
};

TEST(BaseControllerProcessTest, EngineSwapRequestIsServedByTheNextBlock)
{
    SwapProduct product;
    ASSERT_TRUE(product.ready);
    ControllerSlot& slot = product.controller->mSlots[0];
    slot.mCurrentEngineId = 4;
    slot.mRequestedEngineId = 9;
    slot.mEngineSwapState = 1;
    ControllerHostBlock block;
    product.controller->process(block.data);
    EXPECT_EQ(product.SwapState(), 3);
    EXPECT_EQ(product.Manager().ActiveSlot(0).handler.get(), product.newEngine);
    EXPECT_EQ(product.Manager().TransitionSlot(0).handler.get(), product.oldEngine);
    EXPECT_EQ(slot.mPreviousEngineId.load(), 4);
    EXPECT_EQ(slot.mCurrentEngineId.load(), 9);

    // A slot the message thread holds is left for a later block.
    slot.mEngineSwapState = 1;
    product.Manager().LockActiveSlot(0);
    product.controller->process(block.data);
    EXPECT_EQ(product.SwapState(), 1);
    product.Manager().UnlockActiveSlot(0);
    product.controller->process(block.data);
    EXPECT_EQ(product.SwapState(), 3);
}

TEST(BaseControllerProcessTest, EngineSwapHandshakeWithARunningAudioThread)
{
    SwapProduct product;
    ASSERT_TRUE(product.ready);
    Brenvik::testing::LogCapture log({"internal"});
    // Only an audio thread that never comes may time the wait out.
    product.controller->GetEngineSwitch().mEngineSwapWait =
        std::chrono::duration_cast<std::chrono::milliseconds>(Brenvik::testing::kHangBound);
    HostAudioThread audio(*product.controller);
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return product.controller->GetEngineSwitch().mProcessingStarted != 0; }))
        << "the audio thread never processed";
    MessageThread::CallSync([&] { product.controller->GetEngineSwitch().SwapSlotEngine(0, 12, 0); });
    audio.Stop();
    EXPECT_EQ(product.SwapState(), 0);
    EXPECT_EQ(product.Manager().ActiveSlot(0).handler.get(), product.newEngine);
    // The replaced engine was retired on the message thread.
    EXPECT_TRUE(product.Manager().TransitionSlot(0).IsEmpty());
    EXPECT_EQ(product.controller->mSlots[0].mCurrentEngineId.load(), 12);
    EXPECT_TRUE(log.Matching("Timeout before end of engine swap").empty());
}

TEST(BaseControllerProcessTest, EngineSwapWithoutCacheOrWithoutProcessing)
{
    struct Case
    {
        const char* name;
        bool usesCache;
        bool processing;
        bool swapped;
    };
    const Case cases[] = {
        {"no engine cache, processing", false, true, false},
        {"no engine cache, stopped", false, false, false},
        {"engine cache, never processed", true, false, true},
    };
    ControllerRig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwapProduct product(&rig);
        ASSERT_TRUE(product.ready);
        product.controller->mSlots[0].mUsesEngineCache = c.usesCache;
        product.controller->GetEngineSwitch().mProcessingStarted = c.processing ? 1 : 0;
        MessageThread::CallSync([&] { product.controller->GetEngineSwitch().SwapSlotEngine(0, 5, 0); });
        EXPECT_EQ(product.SwapState(), 0);
        EXPECT_EQ(product.Manager().ActiveSlot(0).handler.get(),
                  c.swapped ? product.newEngine : product.oldEngine);
        EXPECT_EQ(product.controller->mSlots[0].mCurrentEngineId.load(), c.swapped ? 5 : 0);
    }
}

TEST(BaseControllerProcessTest, EngineSwapTimesOutWhenTheHostStopsAndTheTimerFinishesIt)
{
    SwapProduct product;
    ASSERT_TRUE(product.ready);
    product.controller->GetEngineSwitch().mProcessingStarted = 1;
    // No block will come: the length of the wait changes nothing.
    product.controller->GetEngineSwitch().mEngineSwapWait = std::chrono::milliseconds(1);
    Brenvik::testing::LogCapture log({"internal"});
    MessageThread::CallSync(
        [&] {
            product.controller->GetEngineSwitch().SwapEnginesForAllSlots({3, 0, 0}, 0);
        });
    EXPECT_EQ(log.Matching("Timeout before end of engine swap").size(), 1u);
    EXPECT_EQ(product.SwapState(), 1);
    EXPECT_EQ(product.Manager().ActiveSlot(0).handler.get(), product.oldEngine);

    product.controller->setActive(false);
    EXPECT_EQ(product.SwapState(), 3);
    MessageThread::CallSync(
        [&] { product.controller->GetMessages().OnControllerTimer(ControllerMessages::kEngineSwapTimer); });
    EXPECT_EQ(product.SwapState(), 0);
    // The engine prepared for the swap that never ran is retired too.
    MessageThread::CallSync([&] { product.controller->GetEngineSwitch().ApplyPendingEngineSwaps(); });
    EXPECT_TRUE(product.Manager().ExchangeSlot(0).IsEmpty());
}

// What a widget of a parameter sees of slot 0's processing lock when the
// parameter changes.
// Whether slot 0's engine was kept from a value when it changed: its
// values held back for the faded change, or the audio thread kept off it.
struct SlotHoldProbe : IParamListener
{
    explicit SlotHoldProbe(ProcessController& owner) : controller(owner) {}
    void OnParamChanged(uint32_t /*id*/, const ParamValue& /*value*/, ParamSource /*origin*/) override
    {
        held.push_back(controller.GetEngineSwitch().HoldsSlotValues(0) ||
                       controller.GetEngineSwitch().mSlotLockHeld[0]);
    }
    ProcessController& controller;
    std::vector<bool> held;
};

// With the engine cache switching slot 0 and a host playing, a preset load,
// synchronous or asynchronous, asks the engine whether it is ready, switches
// to the engine the cache prepared, keeps the preset's values from the
// engine until they are all there, and leaves no request, lock or swap open.
TEST(BaseControllerProcessTest, APresetLoadSwitchesToThePreparedEngineWhileTheSlotIsHeld)
{
    SwapProduct product;
    ASSERT_TRUE(product.ready);
    ProcessController& controller = *product.controller;
    // A cache that waits for loading engines: loads ask the engine first.
    // Asynchronous loads read the live set's switch.
    product.Manager().SetTransitionSettings(0, true);
    controller.GetParameters().GetSlot(0, true).mUsesEngineCache = true;
    controller.GetEngineSwitch().mEngineSwapWait =
        std::chrono::duration_cast<std::chrono::milliseconds>(Brenvik::testing::kHangBound);
    Brenvik::testing::LogCapture log({"internal", "audio_engine"});
    HostAudioThread audio(controller);
    EXPECT_TRUE(
        Brenvik::testing::WaitFor([&] { return controller.GetEngineSwitch().mProcessingStarted != 0; }));
    const uint32_t volume = *ParameterDescriptors::FindParamIdByName(51, "Volume");
    SlotHoldProbe probe(controller);
    MessageThread::CallSync(
        [&] { controller.GetParameters().GetListenerRegistry().AddListener(volume, &probe); });
    controller.prepareOnSwap = true;

    PresetManager& presets = *controller.GetPresetManager();
    for (const bool asynchronous : {false, true})
    {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "synchronous");
        PlugInHandler* playing = product.Manager().ActiveSlot(0).handler.get();
        JuceBrenvikLib::PresetData preset;
        preset.id.name = asynchronous ? "Later" : "Now";
        preset.id.pack = "Factory";
        preset.id.instrumentId = 51;
        preset.paramValues = {{"Volume", asynchronous ? 0.25f : 0.75f}};
        const std::string path = product.rig.Resources() + "/" + preset.id.name;
        ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(path, preset));
        probe.held.clear();

        JuceBrenvikLib::PresetToLoad request;
        request.path = path;
        request.asynchronous = asynchronous;
        MessageThread::CallSync([&] { EXPECT_TRUE(presets.RequestPresetLoad(request)); });
        EXPECT_TRUE(Brenvik::testing::WaitFor(
            [&] { return presets.GetPresetLoader() == nullptr || presets.GetPresetLoader()->IsIdle(); }));
        bool current = false;
        MessageThread::CallSync([&] { current = presets.GetCurrentPreset().id.name == preset.id.name; });
        EXPECT_TRUE(current);

        EXPECT_EQ(controller.GetParameters().GetParamFloatValue(volume), preset.paramValues["Volume"]);
        EXPECT_EQ(probe.held, std::vector<bool>{true}) << "the value changed with the slot held";
        ASSERT_NE(controller.prepared, nullptr);
        EXPECT_EQ(product.Manager().ActiveSlot(0).handler.get(), controller.prepared);
        EXPECT_NE(controller.prepared, playing);
        // The replaced engine and the one prepared at the start were retired.
        EXPECT_TRUE(product.Manager().TransitionSlot(0).IsEmpty());
        EXPECT_TRUE(product.Manager().ExchangeSlot(0).IsEmpty());
        EXPECT_EQ(controller.mSlots[0].mCurrentEngineId.load(), 51);
        EXPECT_EQ(controller.mSlots[0].mEngineRequest.load(), 0);
        EXPECT_EQ(product.SwapState(), 0);
        EXPECT_FALSE(controller.GetEngineSwitch().mSlotLockHeld[0]);
        EXPECT_EQ(controller.GetEngineSwitch().mSlotLockDepth[0], 0);
    }
    audio.Stop();
    MessageThread::CallSync(
        [&] { controller.GetParameters().GetListenerRegistry().RemoveListener(volume, &probe); });
    EXPECT_TRUE(log.Matching("Timeout").empty());
    EXPECT_TRUE(log.Matching("did not say it was ready").empty());
}

// A request for slot 0 served under a transition kind, then driven block by
// block; the fast fade at 48 kHz takes 240 samples.
struct TransitionProduct : SwapProduct
{
    explicit TransitionProduct(int32_t kind, ControllerRig* sharedRig = nullptr) : SwapProduct(sharedRig)
    {
        Manager().SetTransitionSettings(kind, false);
        controller->mSlots[0].mRequestedEngineId = 7;
    }
    const EngineTransitionState& State() { return controller->GetEngineSwitch().GetTransitionState(); }
    void Block(bool noteOn = false)
    {
        ControllerHostBlock block;
        if (noteOn)
        {
            Vst::Event on = FakeEventList::NoteOn(0, 60, 1.0f);
            block.events.addEvent(on);
        }
        controller->process(block.data);
    }
    // Serves a play-both request and plays its first note: both engines
    // play and the outgoing one, with no held note left, fades slowly.
    void StartPlayBoth()
    {
        controller->mSlots[0].mEngineSwapState = 1;
        Block();
        Block(true);
        Block();
    }
    // Blocks until slot 0's swap state is 3, at most limit.
    int BlocksUntilDone(int limit)
    {
        for (int k = 1; k <= limit; ++k)
        {
            Block();
            if (SwapState() == 3)
                return k;
        }
        return -1;
    }
};

constexpr int kFastFadeBlocks = (240 + kProcessBlock - 1) / kProcessBlock;
// A fade-in from silence first waits for the engine's sound of the new
// values, at most two of the fake engine's blocks of 48 samples.
constexpr int kFadeInBlocks = (240 + 2 * 48 + kProcessBlock - 1) / kProcessBlock;

TEST(BaseControllerProcessTest, TransitionStartsWithBothEnginesAndEndsAfterTheFastFade)
{
    TransitionProduct product(1);
    ASSERT_TRUE(product.ready);
    product.controller->mSlots[0].mEngineSwapState = 1;
    product.Block();
    // The replaced engine keeps playing from the outgoing holder while the
    // prepared one loads.
    EXPECT_EQ(product.SwapState(), 2);
    EXPECT_EQ(product.State().phase[0], 1);
    EXPECT_EQ(product.State().policy, 1);
    EXPECT_EQ(product.State().swappedThisBlock[0], 1);
    EXPECT_EQ(product.Manager().ActiveSlot(0).handler.get(), product.newEngine);
    EXPECT_EQ(product.Manager().TransitionSlot(0).handler.get(), product.oldEngine);
    EXPECT_EQ(product.controller->mSlots[0].mCurrentEngineId.load(), 7);

    // Until the first note, which starts the fast fade of the outgoing one.
    for (int k = 0; k < 3; ++k)
        product.Block();
    EXPECT_EQ(product.SwapState(), 2);
    EXPECT_EQ(product.State().fadeKind[0], 0);
    product.Block(true);
    EXPECT_EQ(product.State().fadeKind[0], 1);
    const int blocks = product.BlocksUntilDone(20);
    EXPECT_GE(blocks, 1);
    EXPECT_LE(blocks, kFastFadeBlocks);
    EXPECT_EQ(product.State().phase[0], 0);
    EXPECT_EQ(product.State().fadeKind[0], 0);
    EXPECT_EQ(product.State().transitionEnded, 1);
    EXPECT_EQ(product.controller->mSlots[0].mProcessingState.load(), 3);
    MessageThread::CallSync(
        [&] { product.controller->GetMessages().OnControllerTimer(ControllerMessages::kEngineSwapTimer); });
    EXPECT_EQ(product.SwapState(), 0);
    EXPECT_TRUE(product.Manager().TransitionSlot(0).IsEmpty());
}

TEST(BaseControllerProcessTest, TransitionWithARunningAudioThreadIsFinishedByTheSwapTimer)
{
    TransitionProduct product(1);
    ASSERT_TRUE(product.ready);
    Brenvik::testing::LogCapture log({"internal"});
    product.controller->GetEngineSwitch().mEngineSwapWait =
        std::chrono::duration_cast<std::chrono::milliseconds>(Brenvik::testing::kHangBound);
    std::atomic<bool> stop{false};
    std::atomic<bool> playNote{false};
    std::thread audio(
        [&]
        {
            while (!stop)
            {
                product.Block(playNote.exchange(false));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return product.controller->GetEngineSwitch().mProcessingStarted != 0; }))
        << "the audio thread never processed";
    // The request is served at once; the change itself waits for a note.
    MessageThread::CallSync([&] { product.controller->GetEngineSwitch().SwapSlotEngine(0, 12, 0); });
    EXPECT_TRUE(log.Matching("Timeout before end of engine swap").empty());
    EXPECT_NE(product.SwapState(), 1);
    playNote = true;
    Brenvik::testing::WaitFor([&] { return product.SwapState() == 0; });
    stop = true;
    audio.join();
    EXPECT_EQ(product.SwapState(), 0);
    EXPECT_EQ(product.Manager().ActiveSlot(0).handler.get(), product.newEngine);
    EXPECT_TRUE(product.Manager().TransitionSlot(0).IsEmpty()) << "retired on the message thread";
}

TEST(BaseControllerProcessTest, AutoTransitionKindFollowsTheEngineIdsOfAllSlots)
{
    struct Case
    {
        const char* name;
        std::array<int32_t, 3> previous;
        std::array<int32_t, 3> current;
        int32_t expected;
    };
    // Slot 0's previous id becomes its current one (4) when it is switched.
    const Case cases[] = {
        {"every slot had an engine before", {0, 2, 3}, {4, 5, 6}, 1},
        {"every slot has an engine now", {0, 0, 0}, {4, 5, 6}, 1},
        {"slot 2 has none", {0, 2, 0}, {4, 5, 0}, 2},
    };
    ControllerRig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TransitionProduct product(3, &rig);
        ASSERT_TRUE(product.ready);
        for (size_t k = 0; k < 3; ++k)
        {
            product.controller->mSlots[k].mPreviousEngineId = c.previous[k];
            product.controller->mSlots[k].mCurrentEngineId = c.current[k];
        }
        product.Block();
        EXPECT_EQ(product.State().policy, 0) << "unresolved until a request";
        product.controller->mSlots[0].mEngineSwapState = 1;
        product.Block();
        EXPECT_EQ(product.State().policy, c.expected);
        EXPECT_EQ(product.State().phase[0], 1);
    }
}

TEST(BaseControllerProcessTest, FadeOutSilencesTheSlotUntilItsFadeStateIsClearedThenFadesItIn)
{
    TransitionProduct product(0);
    ASSERT_TRUE(product.ready);
    std::atomic<int32_t>& fadeState = product.controller->mSlots[0].mProcessingState;
    ControllerHostBlock block;
    for (int k = 0; k < 8; ++k)
        product.controller->process(block.data);
    ASSERT_FALSE(block.IsSilent());

    fadeState = 1;
    int blocks = 0;
    while (fadeState != 3 && blocks < 20)
    {
        product.controller->process(block.data);
        ++blocks;
    }
    EXPECT_EQ(blocks, kFastFadeBlocks);
    EXPECT_EQ(product.SwapState(), 0) << "a fade alone ends no swap";
    product.controller->process(block.data);
    EXPECT_TRUE(block.IsSilent());

    // Cleared, the slot comes back at the pace of the fade.
    fadeState = 0;
    product.controller->process(block.data);
    EXPECT_EQ(block.left[0], 0.0f);
    EXPECT_EQ(product.State().fadeKind[0], EngineTransitionState::kFadeIn);
    product.controller->process(block.data);
    EXPECT_FALSE(block.IsSilent());
    for (int k = 2; k < kFadeInBlocks; ++k)
        product.controller->process(block.data);
    EXPECT_EQ(product.State().fadeKind[0], 0);
    EXPECT_EQ(product.State().fadeGain[0], 1.0f);
}

// A change of the whole sound while blocks play: what it sends the engine
// waits until its outermost scope ends; the old sound then fades out to the
// end of a block and the next block takes every value and fades in from 0
// once the engine's sound of them comes out. A change still open when processing
// stops lets its values go unfaded.
TEST(BaseControllerProcessTest, ASoundChangeReachesTheEngineWholeBetweenItsFadeOutAndItsFadeIn)
{
    ProcessProduct product(true, nullptr, nullptr, R"(<param name="Level" processor_paramname="Param2"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    product.Start();
    ProcessController& controller = *product.controller;
    ControllerHostBlock block;
    for (int k = 0; k < 8; ++k)
        controller.process(block.data);
    const uint32_t volume = *ParameterDescriptors::FindParamIdByName(51, "Level");
    const auto engineValue = [&] { return EngineValue(controller, volume); };
    const auto fadeKind = [&] { return controller.GetEngineSwitch().GetTransitionState().fadeKind[0]; };
    const float before = engineValue();
    ASSERT_NE(before, 0.75f);

    MessageThread::CallSync(
        [&]
        {
            {
                const BaseController::SoundChangeScope outer(controller, 0);
                {
                    const BaseController::SoundChangeScope inner(controller, 0);
                    controller.GetEngineHost().PushParamDataToProcessor(volume, ParamValue(0.75f));
                }
                controller.process(block.data);
                EXPECT_EQ(engineValue(), before) << "held until the outermost change ends";
                EXPECT_EQ(fadeKind(), EngineTransitionState::kFadeNone) << "the old sound plays on";
            }
            for (int k = 0; k < kFastFadeBlocks; ++k)
            {
                controller.process(block.data);
                EXPECT_FALSE(block.IsSilent()) << k;
                EXPECT_EQ(engineValue(), before) << k;
            }
            // The engine takes them at its next own block, within the fade-in.
            controller.process(block.data);
            EXPECT_TRUE(controller.GetProcessDataManager()->GetQueues(0).mParamInputQueue.IsEmpty());
            EXPECT_EQ(block.left[0], 0.0f);
            EXPECT_EQ(fadeKind(), EngineTransitionState::kFadeIn);
            controller.process(block.data);
            EXPECT_FALSE(block.IsSilent()) << "no silent block between";
            for (int k = 2; k < kFadeInBlocks; ++k)
                controller.process(block.data);
            EXPECT_FLOAT_EQ(engineValue(), 0.75f);
            EXPECT_EQ(fadeKind(), EngineTransitionState::kFadeNone);

            {
                const BaseController::SoundChangeScope change(controller, 0);
                controller.GetEngineHost().PushParamDataToProcessor(volume, ParamValue(0.25f));
                controller.setActive(false);
            }
            controller.setActive(true);
            // The engine takes them with its next own block, which may end in
            // the second host block.
            controller.process(block.data);
            controller.process(block.data);
            EXPECT_FLOAT_EQ(engineValue(), 0.25f) << "stopped, the values go unfaded";
            EXPECT_EQ(fadeKind(), EngineTransitionState::kFadeNone);
        });
}

// Changes one right after the other, as quick preset steps on a busy
// machine bring them: the newer begins while the sound of the earlier still
// fades out. The earlier values reach the engine and their sound comes back
// while the newer change lasts, instead of the slot staying silent until it
// ends.
TEST(BaseControllerProcessTest, AChangeRightAfterAnotherLetsTheEarlierSoundBackWhileItLasts)
{
    ProcessProduct product(/*withEngine=*/true, nullptr, nullptr,
                           R"(<param name="Level" processor_paramname="Param2"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    product.Start();
    ProcessController& controller = *product.controller;
    // Only an audio thread that never comes may time the wait out.
    controller.GetEngineSwitch().mEngineSwapWait =
        std::chrono::duration_cast<std::chrono::milliseconds>(Brenvik::testing::kHangBound);
    const uint32_t volume = *ParameterDescriptors::FindParamIdByName(51, "Level");
    const auto engineValue = [&] { return EngineValue(controller, volume); };
    HostAudioThread audio(controller);
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return audio.Sounding(); }))
        << "the audio thread never played";
    MessageThread::CallSync(
        [&]
        {
            {
                const BaseController::SoundChangeScope earlier(controller, 0);
                controller.GetEngineHost().PushParamDataToProcessor(volume, ParamValue(0.75f));
            }
            const BaseController::SoundChangeScope newer(controller, 0);
            EXPECT_TRUE(Brenvik::testing::WaitFor(
                [&]
                {
                    return engineValue() == 0.75f && audio.Sounding() &&
                           audio.FadeKind() == EngineTransitionState::kFadeNone;
                }))
                << "the earlier sound is back at full level while the newer change is open";
            controller.GetEngineHost().PushParamDataToProcessor(volume, ParamValue(0.25f));
        });
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return engineValue() == 0.25f; }));
    audio.Stop();
}

TEST(BaseControllerProcessTest, PlayBothKeepsTheOutgoingEngineUntilItsSlowFadeEnds)
{
    TransitionProduct product(2);
    ASSERT_TRUE(product.ready);
    product.StartPlayBoth();
    EXPECT_EQ(product.State().phase[0], 2);
    EXPECT_EQ(product.State().fadeKind[0], 2);
    const int slowBlocks = 2 * 48000 / kProcessBlock;
    float lastGain = product.State().fadeGain[0];
    for (int k = 0; k < slowBlocks - 4; ++k)
    {
        product.Block();
        ASSERT_EQ(product.SwapState(), 2) << "block " << k;
        ASSERT_LT(product.State().fadeGain[0], lastGain);
        lastGain = product.State().fadeGain[0];
    }
    EXPECT_EQ(product.Manager().TransitionSlot(0).handler.get(), product.oldEngine);
    EXPECT_GT(product.BlocksUntilDone(10), 0);
    EXPECT_EQ(product.State().phase[0], 0);
}

TEST(BaseControllerProcessTest, RequestWaitingAtTheEndOfAFadeKeepsTheSwapOpen)
{
    TransitionProduct product(2);
    ASSERT_TRUE(product.ready);
    product.StartPlayBoth();
    ASSERT_EQ(product.State().phase[0], 2);
    // Two thirds into the slow fade.
    for (int k = 0; k < 1000; ++k)
        product.Block();
    const float slowGain = product.State().fadeGain[0];
    ASSERT_LT(slowGain, 0.4f);

    // A new request during the slow fade hurries it from where it is: the
    // fast fade ends the change, and the request waits for the next block.
    product.controller->mSlots[0].mRequestedEngineId = 8;
    product.controller->mSlots[0].mEngineSwapState = 1;
    int blocks = 0;
    while (product.State().phase[0] != 0 && blocks < 20)
    {
        product.Block();
        ++blocks;
        EXPECT_EQ(product.SwapState(), 1);
        EXPECT_LT(product.State().fadeGain[0], slowGain);
    }
    EXPECT_LE(blocks, kFastFadeBlocks);
    EXPECT_EQ(product.State().fadeKind[0], 0);
    EXPECT_EQ(product.State().transitionEnded, 1);

    product.Block();
    EXPECT_EQ(product.SwapState(), 2);
    EXPECT_EQ(product.State().phase[0], 1);
    EXPECT_EQ(product.controller->mSlots[0].mCurrentEngineId.load(), 8);
}

// A product whose contents add "Meter", a value the engine reports back.
struct MeterProduct : ProcessProduct
{
    MeterProduct()
        : ProcessProduct(true, nullptr, nullptr,
                         R"(<param name="Meter" processor_paramname="Param2" enginelistener="1"/>)")
    {
    }
    const ParameterDescriptors& Registry() const
    {
        return InstrumentParamDescArray::GetInstance()->At(
            static_cast<uint32_t>(controller->mSlots[0].mInstrumentId));
    }
    std::optional<uint32_t> Meter() const { return Registry().FindParamIndex("Meter"); }
};

TEST(BaseControllerProcessTest, EngineValuesAreSentBackOnlyWhenTheyDiffer)
{
    MeterProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    PlugInsManager& manager = *controller.mPlugInsManager;
    const std::optional<uint32_t> meter = product.Meter();
    ASSERT_TRUE(meter);
    const ParamDescriptor& bound = product.Registry().GetDescriptor(*meter);
    // The engine's value goes back when the mixer reads it, as in a block.
    const auto engineReports = [&](float value)
    {
        ASSERT_TRUE(manager.ActiveSlot(0).handler->SetParameter(bound, value));
        // Read in a later block, after the engine took everything sent.
        ASSERT_TRUE(manager.ReadBackSlot(
            0, {controller.mSlots[0].mLastChange.block + 1, controller.mProcessDataManager->ChangesSent(0)}));
        MessageThread::CallSync([&] { controller.GetEngineHost().ResendCachedParamValues(); });
    };
    const auto setsOfMeter = [&]
    {
        return std::count_if(controller.engineSets.begin(), controller.engineSets.end(),
                             [&](const auto& set) { return set.first == *meter; });
    };

    const float current = product.Value(*meter);
    engineReports(current);
    EXPECT_EQ(setsOfMeter(), 0) << "equal to the parameter's value";

    engineReports(0.75f);
    ASSERT_EQ(setsOfMeter(), 1);
    EXPECT_FLOAT_EQ(product.Value(*meter), 0.75f);
    MessageThread::CallSync([&] { controller.GetEngineHost().ResendCachedParamValues(); });
    EXPECT_EQ(setsOfMeter(), 1) << "the same value again";

    MessageThread::CallSync([&] { controller.GetHostState().ExchangePresetLoading(true); });
    engineReports(0.25f);
    EXPECT_EQ(setsOfMeter(), 1) << "nothing while a preset loads";
    MessageThread::CallSync([&] { controller.GetHostState().ExchangePresetLoading(false); });
}

// A value the engine reported before it took the controller's later change
// (a host edit or a preset loaded after the last read, a restored state still
// queued) is older than what will play: it never overwrites the change. A
// reading taken after the engine took it goes back as usual.
TEST(BaseControllerProcessTest, EngineValuesReadBeforeTheControllersChangesArrivedAreDropped)
{
    MeterProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    PlugInsManager& manager = *controller.mPlugInsManager;
    const std::optional<uint32_t> meter = product.Meter();
    ASSERT_TRUE(meter);
    const ParamDescriptor& bound = product.Registry().GetDescriptor(*meter);
    product.Start();
    // Blocks up to the mixer's next read-back, which comes every 30 ms; the
    // first carries the host's changes.
    const auto playUntilReadBack = [&](FakeParamChanges* changes)
    {
        for (int k = 0; k * kProcessBlock <= 48000 * 31 / 1000; ++k)
        {
            ControllerHostBlock block;
            block.data.inputParameterChanges = k == 0 ? changes : nullptr;
            ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        }
    };
    const auto resend = [&]
    { MessageThread::CallSync([&] { controller.GetEngineHost().ResendCachedParamValues(); }); };
    const auto value = [&] { return product.Value(*meter); };

    struct Case
    {
        const char* name;
        bool fromHost; // else pushed to the engine as a state is
    };
    for (const Case& c : {Case{"the host sets it", true}, Case{"a state restores it", false}})
    {
        SCOPED_TRACE(c.name);
        // The engine moves the value itself, and a block reads it.
        ASSERT_TRUE(manager.ActiveSlot(0).handler->SetParameter(bound, 0.25f));
        playUntilReadBack(nullptr);

        MessageThread::CallSync(
            [&]
            {
                if (!c.fromHost)
                    controller.GetHostState().EnterStateApply();
                controller.SetParamValueFromSource(c.fromHost ? ParamSource::kHost : ParamSource::kController,
                                                   *meter, ParamValue(0.75f));
                if (!c.fromHost)
                    controller.GetHostState().LeaveStateApply();
            });
        resend();
        EXPECT_FLOAT_EQ(value(), 0.75f) << "the earlier reading came back";

        FakeParamChanges changes;
        changes.Add(*meter, {{0, 0.75}});
        playUntilReadBack(c.fromHost ? &changes : nullptr);
        resend();
        EXPECT_FLOAT_EQ(value(), 0.75f);
        float engine = 0.0f;
        ASSERT_TRUE(manager.ActiveSlot(0).handler->GetParameter(
            static_cast<uint32_t>(bound.mEngineParamIndex), &engine));
        EXPECT_FLOAT_EQ(engine, 0.75f) << "the engine took the change";

        ASSERT_TRUE(manager.ActiveSlot(0).handler->SetParameter(bound, 0.25f));
        playUntilReadBack(nullptr);
        resend();
        EXPECT_FLOAT_EQ(value(), 0.25f) << "a fresh reading goes back";
    }

    // The same holds for the changes the engine side reports in a block.
    MessageThread::CallSync(
        [&] { controller.SetParamValueFromSource(ParamSource::kController, *meter, ParamValue(0.5f)); });
    ProcessDataManager& processData = *controller.mProcessDataManager;
    const uint32_t changed = controller.mSlots[0].mLastChange.block;
    const uint32_t sent = processData.ChangesSent(0);
    const auto report = [&](float reported, EngineReportStamp stamp)
    {
        ASSERT_TRUE(processData.GetQueues(0).mParamOutputQueue.Push(
            {static_cast<int32_t>(*meter), 0, reported, stamp}));
        MessageThread::CallSync([&] { processData.timerCallback(); });
    };
    report(0.25f, {changed, sent});
    EXPECT_FLOAT_EQ(value(), 0.5f) << "reported in the block the change was made in";
    report(0.25f, {changed + 1, sent - 1});
    EXPECT_FLOAT_EQ(value(), 0.5f) << "reported while the change waited in the queue";
    report(0.25f, {changed + 1, sent});
    EXPECT_FLOAT_EQ(value(), 0.25f) << "reported after the engine took it";
}

// A host may play its automation through the blocks alone, telling the
// controller late or never: the controller takes the value each block ends
// on; an edit of its own made after the block, or a gesture still open,
// keeps its value, whether the sound keeps the value or not (a pedal).
TEST(BaseControllerProcessTest, HostValuesPlayedThroughTheBlocksReachTheController)
{
    ProcessProduct product(/*withEngine=*/true, nullptr, nullptr,
                           R"(<param name="Cutoff" processor_paramname="Param1"/>)"
                           R"(<param name="Pedal" processor_paramname="Param2" savedinstate="0" )"
                           R"(savedinpreset="0"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    product.Start();
    for (const char* name : {"Cutoff", "Pedal"})
    {
        SCOPED_TRACE(name);
        const std::optional<uint32_t> id = InstrumentParamDescArray::GetInstance()
                                               ->At(static_cast<uint32_t>(controller.mSlots[0].mInstrumentId))
                                               .FindParamIndex(name);
        ASSERT_TRUE(id);
        const auto play = [&](std::vector<std::pair<int32_t, double>> points)
        {
            FakeParamChanges changes;
            changes.Add(*id, points);
            ControllerHostBlock block;
            block.data.inputParameterChanges = &changes;
            ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        };
        const auto held = [&] { return static_cast<float>(controller.getParamNormalized(*id)); };
        const auto tick = [&]
        { MessageThread::CallSync([&] { controller.mProcessDataManager->timerCallback(); }); };

        play({{0, 0.6}, {32, 0.3}});
        tick();
        EXPECT_FLOAT_EQ(held(), 0.3f) << "the value the block ends on";

        play({{0, 0.2}});
        MessageThread::CallSync(
            [&] { controller.SetParamValueFromSource(ParamSource::kController, *id, ParamValue(0.8f)); });
        tick();
        EXPECT_FLOAT_EQ(held(), 0.8f) << "an edit made after the block";

        // The host plays back an edit the player is still making.
        MessageThread::CallSync([&] { controller.BeginEdit(ParamSource::kController, *id); });
        play({{0, 0.4}});
        tick();
        EXPECT_FLOAT_EQ(held(), 0.8f) << "under the player's gesture";
        MessageThread::CallSync([&] { controller.EndEdit(ParamSource::kController, *id); });
        play({{0, 0.4}});
        tick();
        EXPECT_FLOAT_EQ(held(), 0.4f) << "after the gesture";
    }
}

// The player's edit of one value (a knob dragged under its gesture) makes
// the host's earlier values of that one older, not those of the others: a
// value the host automates beside the drag follows each block, and keeps
// its automation's last value when that ends during the drag. A preset's
// values set after a block keep over what the block played of them.
TEST(BaseControllerProcessTest, AnEditOfOneValueLeavesTheHostsValuesOfTheOthersLive)
{
    // The player's edits go to the host, which plays them back.
    fixture::RecordingHandler host;
    ProcessProduct product(/*withEngine=*/true, nullptr, nullptr,
                           R"(<param name="Cutoff" processor_paramname="Param1"/>)"
                           R"(<param name="Level" processor_paramname="Param2"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    controller.setComponentHandler(&host);
    product.Start();
    const ParameterDescriptors& registry = InstrumentParamDescArray::GetInstance()->At(
        static_cast<uint32_t>(controller.mSlots[0].mInstrumentId));
    const std::optional<uint32_t> cutoff = registry.FindParamIndex("Cutoff");
    const std::optional<uint32_t> level = registry.FindParamIndex("Level");
    ASSERT_TRUE(cutoff && level);
    // A block, the controller's change after it, then the drain: in one
    // message-thread task, so that the drain's own timer cannot come between.
    const auto playThenChange =
        [&](const std::vector<std::pair<uint32_t, double>>& points, const std::function<void()>& change)
    {
        MessageThread::CallSync(
            [&]
            {
                EXPECT_EQ(PlayPoints(controller, points), Steinberg::kResultOk);
                change();
                controller.mProcessDataManager->timerCallback();
            });
    };
    const auto held = [&](uint32_t id) { return controller.GetParameters().GetParamFloatValue(id); };

    constexpr ParamSource kKnob = ParamSource::kFirstRegistered;
    MessageThread::CallSync([&] { controller.BeginEdit(kKnob, *level); });
    // The host's ramp ends at the fourth step of the drag's six.
    for (int step = 0; step < 6; ++step)
    {
        SCOPED_TRACE(step);
        const float ramp = 0.1f * static_cast<float>(std::min(step, 3) + 1);
        std::vector<std::pair<uint32_t, double>> points = {{*level, 0.9}};
        if (step <= 3)
            points.emplace_back(*cutoff, ramp);
        const float dragged = 0.5f + 0.05f * static_cast<float>(step);
        playThenChange(points,
                       [&] { controller.SetParamValueFromSource(kKnob, *level, ParamValue(dragged)); });
        EXPECT_FLOAT_EQ(held(*cutoff), ramp) << "the host's value of the block";
        EXPECT_FLOAT_EQ(held(*level), dragged) << "the knob in the player's hand";
    }
    MessageThread::CallSync([&] { controller.EndEdit(kKnob, *level); });
    playThenChange({{*level, 0.9}},
                   [&] { controller.SetParamValueFromSource(kKnob, *level, ParamValue(0.2f)); });
    EXPECT_FLOAT_EQ(held(*level), 0.2f) << "an edit after the block";
    // So is what that block reports once the drain found the queue empty.
    MessageThread::CallSync(
        [&]
        {
            EngineReportStamp late = controller.mProcessDataManager->ReportStamp(0);
            late.hostValue = true;
            ASSERT_TRUE(controller.mProcessDataManager->GetQueues(0).mParamOutputQueue.Push(
                {static_cast<int32_t>(*level), 0, 0.9f, late}));
            controller.mProcessDataManager->timerCallback();
        });
    EXPECT_FLOAT_EQ(held(*level), 0.2f) << "reported late by the block before the edit";

    playThenChange({{*cutoff, 0.6}, {*level, 0.3}},
                   [&]
                   {
                       const BaseController::PresetApplyScope preset(controller);
                       controller.SetParamValueFromSource(ParamSource::kController, *cutoff,
                                                          ParamValue(0.15f));
                       controller.SetParamValueFromSource(ParamSource::kController, *level, ParamValue(0.7f));
                   });
    EXPECT_FLOAT_EQ(held(*cutoff), 0.15f) << "the preset's value";
    EXPECT_FLOAT_EQ(held(*level), 0.7f) << "the preset's value";

    // The controller forgets its changes once every report to come follows
    // them: not before the engine took the preset's values in a block.
    const std::unordered_map<uint32_t, ControllerSlot::ChangeStamp>& changes =
        controller.mSlots[0].mValueChanges;
    EXPECT_EQ(changes.count(*cutoff), 1u);
    for (int block = 0; block < 100 && !changes.empty(); ++block)
        playThenChange({}, [] {});
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(EngineValue(controller, *cutoff), 0.15f);
}

// What the controller changes in consequence of a value a block played (a
// macro's target, here a listener's follow-up sent to the engine) follows
// that value: the host's other values played in the same block still reach
// the controller, and so do those of the blocks before the engine took the
// follow-up.
struct FollowUp : IParamListener
{
    FollowUp(ProcessController& owner, uint32_t target) : controller(owner), follower(target) {}
    void OnParamChanged(uint32_t /*id*/, const ParamValue& value, ParamSource origin) override
    {
        if (origin == ParamSource::kEngine)
            controller.SetParamValueFromSource(ParamSource::kController, follower,
                                               ParamValue(value.GetFloat()));
    }
    ProcessController& controller;
    uint32_t follower;
};

TEST(BaseControllerProcessTest, WhatAPlayedValueSetsKeepsTheBlocksOtherValues)
{
    ProcessProduct product(/*withEngine=*/true, nullptr, nullptr,
                           R"(<param name="Cutoff" processor_paramname="Param1"/>)"
                           R"(<param name="Level" processor_paramname="Param2"/>)",
                           R"(<param name="Follower" processor_paramname="Param3"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    product.Start();
    const ParameterDescriptors& registry = InstrumentParamDescArray::GetInstance()->At(
        static_cast<uint32_t>(controller.mSlots[0].mInstrumentId));
    const std::optional<uint32_t> cutoff = registry.FindParamIndex("Cutoff");
    const std::optional<uint32_t> level = registry.FindParamIndex("Level");
    const std::optional<uint32_t> follower = registry.FindParamIndex("Follower");
    ASSERT_TRUE(cutoff && level && follower && IsInternalParamId(*follower));
    FollowUp followUp(controller, *follower);
    MessageThread::CallSync(
        [&] { controller.GetParameters().GetListenerRegistry().AddListener(*cutoff, &followUp); });
    const auto play = [&](const std::vector<std::pair<uint32_t, double>>& points)
    { ASSERT_EQ(PlayPoints(controller, points), Steinberg::kResultOk); };
    const auto held = [&](uint32_t id) { return product.Value(id); };

    const uint32_t sent = controller.mProcessDataManager->ChangesSent(0);
    play({{*cutoff, 0.6}, {*level, 0.3}});
    play({{*level, 0.2}});
    MessageThread::CallSync([&] { controller.mProcessDataManager->timerCallback(); });
    EXPECT_FLOAT_EQ(held(*follower), 0.6f);
    EXPECT_NE(controller.mProcessDataManager->ChangesSent(0), sent) << "the follow-up went to the engine";
    EXPECT_FLOAT_EQ(held(*level), 0.2f) << "the host's later value";
    MessageThread::CallSync(
        [&] { controller.GetParameters().GetListenerRegistry().RemoveListener(*cutoff, &followUp); });
}

// Offline renders run faster than real time: the engine's values are read
// back there only for Ableton Live (the application, not its older
// versions), never for Cubase; real-time blocks read them back in any host.
TEST(BaseControllerProcessTest, OfflineBlocksReadEngineValuesBackOnlyInAbletonLive)
{
    MeterProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    const std::optional<uint32_t> meter = product.Meter();
    ASSERT_TRUE(meter);
    const ParamDescriptor& bound = product.Registry().GetDescriptor(*meter);
    product.Start();

    struct Case
    {
        HostApplicationKind host;
        Vst::ProcessModes mode;
        bool readBack;
    };
    const Case cases[] = {
        {HostApplicationKind::kAbletonLive, Vst::kOffline, true},
        {HostApplicationKind::kCubase, Vst::kOffline, false},
        {HostApplicationKind::kAbletonLive8, Vst::kOffline, false},
        {HostApplicationKind::kCubase, Vst::kRealtime, true},
    };
    // Away from the value's default of 0.5.
    float reported = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(HostApplicationNames[ToCode(c.host)]);
        SCOPED_TRACE(c.mode == Vst::kOffline ? "offline" : "real time");
        controller.SetDetectedHost(c.host);
        reported += 0.2f;
        ASSERT_TRUE(controller.mPlugInsManager->ActiveSlot(0).handler->SetParameter(bound, reported));
        // Past the 30 ms read-back period at 48 kHz.
        for (int k = 0; k * kProcessBlock <= 48000 * 31 / 1000; ++k)
        {
            ControllerHostBlock block;
            block.data.processMode = c.mode;
            ASSERT_EQ(controller.process(block.data), Steinberg::kResultOk);
        }
        MessageThread::CallSync([&] { controller.GetEngineHost().ResendCachedParamValues(); });
        const float value = product.Value(*meter);
        EXPECT_EQ(std::fabs(value - reported) < 1e-5f, c.readBack) << value;
    }
}

// Binding an engine gives what the editor shows of it (values the engine
// reports and no file keeps) the engine's state, before any block has run,
// and one feedback ring per stream of the engine, at the processing rate.
TEST(BaseControllerProcessTest, ABoundEngineGivesItsReportsAndStreamsTheirStateAtOnce)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.feedback = 2;
    ProcessProduct product(true, &config, nullptr,
                           R"(<param name="Meter" processor_paramname="Param2" enginelistener="1"
                                     notsetmodified="1" ignoreonload="1" defaultvalnorm="0.9"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    const ParameterDescriptors& registry = InstrumentParamDescArray::GetInstance()->At(
        static_cast<uint32_t>(controller.mSlots[0].mInstrumentId));
    const std::optional<uint32_t> meter = registry.FindParamIndex("Meter");
    ASSERT_TRUE(meter);
    // The fake engine's values start at 0.25.
    EXPECT_FLOAT_EQ(product.Value(*meter), 0.25f);

    auto& rings = controller.GetProcessDataManager()->GetFeedbackRings(0);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0]->mCapacity, 1u);
    product.Start(48000.0);
    EXPECT_EQ(rings[1]->mCapacity, 9601u);
    // An engine bound again while processing is set up keeps the rate.
    MessageThread::CallSync(
        [&]
        {
            controller.mPlugInsManager->LockActiveSlot(0);
            controller.GetInstruments().SelectSlotEngine(controller.GetParameters().GetSlotData(0));
            controller.mPlugInsManager->UnlockActiveSlot(0);
        });
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0]->mCapacity, 9601u);
}

// The processing set-up gives each parameter that declares a "stream"
// number the slot's history buffer of that number, as a handle the stream
// views resolve; a number the engine has no buffer for, a number given
// twice (the parameters before it are bound) and a slot without the
// parameter are told apart.
TEST(BaseControllerProcessTest, StreamParametersNameTheHistoryBufferOfTheirNumber)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.feedback = 2;
    ProcessProduct product(/*withEngine=*/true, &config, nullptr, {},
                           R"(<param name="Scope B" stream="1" datasize="8" transmittedtoprocessor="0"/>
        <param name="Scope A" stream="0" datasize="8" transmittedtoprocessor="0"/>
        <param name="Scope C" stream="5" datasize="8" transmittedtoprocessor="0"/>
        <param name="Scope D" stream="0" datasize="8" transmittedtoprocessor="0"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    const auto instrument = static_cast<uint32_t>(controller.mSlots[0].mInstrumentId);
    const auto handleOf = [&](const char* name)
    {
        const std::optional<uint32_t> id =
            InstrumentParamDescArray::GetInstance()->At(instrument).FindParamIndex(name);
        uint64_t size = 0;
        const void* data = nullptr;
        uint64_t handle = ~0ull;
        if (id)
            controller.GetParameters().GetInternalParamRaw(*id, size, data);
        if (data != nullptr && size == sizeof(handle))
            std::memcpy(&handle, data, sizeof(handle));
        return handle;
    };
    {
        Brenvik::testing::LogCapture log({"init"});
        product.Start(48000.0);
        EXPECT_EQ(log.Matching("Multiple streams define the same id for their \"stream\" attribute.").size(),
                  1u);
    }
    auto& rings = controller.GetProcessDataManager()->GetFeedbackRings(0);
    ASSERT_EQ(rings.size(), 2u);
    MessageThread::CallSync([] {});
    EXPECT_EQ(JuceBrenvikLib::AudioHistoryStreams::Find(handleOf("Scope A")), rings[0]);
    EXPECT_EQ(JuceBrenvikLib::AudioHistoryStreams::Find(handleOf("Scope B")), rings[1]);
    EXPECT_EQ(handleOf("Scope C"), 0u) << "the engine has no stream 5";
    EXPECT_EQ(handleOf("Scope D"), 0u) << "its number is taken";
    // A second set-up names the same buffers the same way.
    const uint64_t first = handleOf("Scope A");
    product.Start(44100.0);
    MessageThread::CallSync([] {});
    EXPECT_EQ(handleOf("Scope A"), first);

    Brenvik::testing::LogCapture log({"parameters"});
    MessageThread::CallSync([&] { controller.GetEngineHost().SendEngineStreamsToController(instrument, 1); });
    EXPECT_EQ(log.Matching("Can't send engine value to controller: param ").size(), 1u);
    EXPECT_EQ(log.Matching(" doesn't exist in slot 1").size(), 1u);

    MessageThread::CallSync([&] { controller.GetEngineHost().ClearEngineStreams(instrument, 0); });
    EXPECT_EQ(handleOf("Scope A"), 0u);
    EXPECT_EQ(handleOf("Scope B"), 0u);
}

// An engine that takes a slot's place, bound by a preset's switch or made
// active by the live exchange, gets the slot's streams named at once, not
// at the next processing set-up.
TEST(BaseControllerProcessTest, AnExchangedEngineHasItsStreamsBoundAgain)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.feedback = 2;
    ProcessProduct product(/*withEngine=*/true, &config, nullptr, {},
                           R"(<param name="Scope A" stream="0" datasize="8" transmittedtoprocessor="0"/>)");
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    ProcessController& controller = *product.controller;
    product.Start(48000.0);
    const auto instrument = static_cast<uint32_t>(controller.mSlots[0].mInstrumentId);
    const std::optional<uint32_t> id =
        InstrumentParamDescArray::GetInstance()->At(instrument).FindParamIndex("Scope A");
    ASSERT_TRUE(id);
    const auto handle = [&]
    {
        uint64_t size = 0;
        const void* data = nullptr;
        uint64_t value = ~0ull;
        controller.GetParameters().GetInternalParamRaw(*id, size, data);
        if (data != nullptr && size == sizeof(value))
            std::memcpy(&value, data, sizeof(value));
        return value;
    };
    PlugInsManager& manager = *controller.mPlugInsManager;
    const std::pair<const char*, std::function<void()>> exchanges[] = {
        {"engine selected",
         [&]
         {
             manager.LockActiveSlot(0);
             controller.GetInstruments().SelectSlotEngine(controller.GetParameters().GetSlotData(0));
             manager.UnlockActiveSlot(0);
         }},
        {"live exchange",
         [&]
         {
             ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.ExchangeSlot(0),
                                                            manager.ActiveSlot(0).processorId,
                                                            PlugInsManager::kMainInstrumentIndex));
             controller.mSlots[0].mEngineExchangePending = true;
             controller.GetLivePresets().SwapLiveSlot(0, /*exchangeParameters=*/false);
         }},
    };
    for (const auto& [name, exchange] : exchanges)
    {
        SCOPED_TRACE(name);
        MessageThread::CallSync([&] { controller.GetEngineHost().ClearEngineStreams(instrument, 0); });
        ASSERT_EQ(handle(), 0u);
        MessageThread::CallSync(exchange);
        EXPECT_EQ(JuceBrenvikLib::AudioHistoryStreams::Find(handle()),
                  controller.GetProcessDataManager()->GetFeedbackRings(0).at(0));
    }
}

TEST(BaseControllerProcessTest, SlotLockIsReentrantAndBounded)
{
    SwapProduct product;
    ASSERT_TRUE(product.ready);
    PlugInsManager& manager = product.Manager();
    BaseController& controller = *product.controller;
    MessageThread::CallSync(
        [&]
        {
            EXPECT_TRUE(controller.GetEngineSwitch().LockSlotProcessing(true, 0));
            EXPECT_TRUE(controller.GetEngineSwitch().LockSlotProcessing(true, 0));
            // Retiring under the held lock does not wait for itself.
            controller.GetEngineSwitch().ApplyPendingEngineSwaps();
            EXPECT_TRUE(controller.GetEngineSwitch().LockSlotProcessing(false, 0));
        });
    EXPECT_TRUE(manager.ExchangeSlot(0).IsEmpty());
    EXPECT_FALSE(manager.TryLockActiveSlotFromAudio(0)) << "the outer take still holds the slot";
    MessageThread::CallSync([&] { EXPECT_TRUE(controller.GetEngineSwitch().LockSlotProcessing(false, 0)); });
    ASSERT_TRUE(manager.TryLockActiveSlotFromAudio(0));

    // The audio side keeps the slot: the take gives up, logged, and its
    // release leaves the audio side's lock alone.
    Brenvik::testing::LogCapture log({"internal"});
    MessageThread::CallSync(
        [&]
        {
            EXPECT_FALSE(controller.GetEngineSwitch().LockSlotProcessing(true, 0));
            EXPECT_TRUE(controller.GetEngineSwitch().LockSlotProcessing(false, 0));
            EXPECT_FALSE(controller.GetEngineSwitch().LockSlotProcessing(false, 0)) << "unbalanced release";
        });
    EXPECT_EQ(log.Matching("Timeout before slot lock").size(), 1u);
    EXPECT_FALSE(manager.TryLockActiveSlotFromAudio(0));
    manager.UnlockActiveSlot(0);
}

TEST(BaseControllerProcessTest, ControllerTasksRunInOrderOnceEach)
{
    ProcessProduct product;
    BaseController& controller = *product.controller;
    std::vector<int> ran;
    controller.GetTasks().PushMidiTask([&](BaseController&) { ran.push_back(1); });
    controller.GetTasks().PushMidiTask(
        [&](BaseController&)
        {
            ran.push_back(2);
            throw std::runtime_error("task failed");
        });
    controller.GetTasks().PushMidiTask(
        [&](BaseController& self)
        {
            ran.push_back(3);
            // A task queued by a task runs in the same pass, after it.
            self.GetTasks().PushMidiTask([&](BaseController&) { ran.push_back(4); });
        });
    Brenvik::testing::LogCapture log({"internal"});
    controller.GetTasks().RunMidiTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(log.Matching("task failed").size(), 1u);
    EXPECT_EQ(controller.GetTasks().GetMidiTaskCount(), 0u);
    controller.GetTasks().RunMidiTasks();
    EXPECT_EQ(ran.size(), 4u);
}

TEST(BaseControllerProcessTest, MissingFilesNoticeWaitsForTheEditorAndNeedsTheBrowser)
{
    constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
    // Without initialize there is no preset manager and so no browser.
    Steinberg::IPtr<ProcessController> bare(new ProcessController(), false);
    bare->GetTasks().DisplayMissingFilePopup();
    bare->GetTasks().DisplayMissingFilePopup();
    EXPECT_EQ(bare->GetTasks().GetMidiTaskCount(), 2u);
    {
        Brenvik::testing::LogCapture log({"internal"});
        bare->GetTasks().RunMidiTasks();
        EXPECT_EQ(log.Matching(kNoBrowser).size(), 2u);
        EXPECT_EQ(bare->GetTasks().GetMidiTaskCount(), 0u);
    }

    ProcessProduct product;
    ASSERT_NE(product.controller->GetPresetManager(), nullptr);
    JuceBrenvikLib::PresetBrowserController* browser =
        product.controller->GetPresetManager()->GetBrowserController();
    ASSERT_NE(browser, nullptr);
    // Without a browser view there is nowhere to tell it.
    product.controller->GetTasks().DisplayMissingFilePopup();
    Brenvik::testing::LogCapture log({"internal"});
    product.controller->GetTasks().RunMidiTasks();
    EXPECT_TRUE(log.Matching(kNoBrowser).empty());
    EXPECT_EQ(product.controller->GetTasks().GetMidiTaskCount(), 0u);

    // The browser view shows it once per request.
    std::optional<Brenvik::testing::FakeBrowserView> view;
    MessageThread::CallSync(
        [&]
        {
            view.emplace();
            browser->setBrowserComponent(&*view);
        });
    product.controller->GetTasks().DisplayMissingFilePopup();
    product.controller->GetTasks().DisplayMissingFilePopup();
    EXPECT_EQ(view->missingFileNotices, 0) << "not before the editor runs the tasks";
    MessageThread::CallSync([&] { product.controller->GetTasks().RunMidiTasks(); });
    EXPECT_EQ(view->missingFileNotices, 2);
    MessageThread::CallSync(
        [&]
        {
            browser->SetBrowserOpen(false);
            view.reset();
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
