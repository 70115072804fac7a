/*
 * Takes whole controllers through initialize, use, terminate and release, and checks what a stage
 * leaves behind: parameters, buses, presets, the vendor sink, threads, the mapped engine library.
 * FakeProduct puts contents and engine link in place and locates them before a test calls
 * initialize; tests that need several controllers, the product's own engine or broken contents
 * work on a ControllerRig directly. Changes that take effect on the message thread are sent with
 * CallSync or awaited with Flush, so that a check reads the value after the handler has run.
 */
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/GUI/NksHostNotifier.h"
#include "wrapperlib/src/core/VST3/BaseControllerInitFirst.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;
using fixture::Flush;
using fixture::TestController;

// Joined to the resources folder it gives the path without an ending; Locate derives the file
// names from it, such as "Morv V_actions.xml".
constexpr const char* kBase = "/Morv V";

// A controller whose resources are the fake engine's contents.
struct FakeProduct
{
    FakeProduct(const std::string& contents = fixture::FakeContents())
    {
        rig.Write("Morv V.xml", contents);
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        controller = new TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + kBase);
    }
    // Some tests arrive here after their own terminate or after a failed initialize, so terminate
    // has to bear a repeated call and one without a complete start. The rig is a member and is
    // destroyed after this body, which keeps the resources in place until the controller is
    // released.
    ~FakeProduct()
    {
        controller->terminate();
        controller->release();
    }

    ControllerRig rig;
    TestController* controller = nullptr;
};

TEST(BaseControllerLifecycleTest, InitializeTerminateInitialize)
{
    FakeProduct product;
    TestController& controller = *product.controller;
    // Counted after the constructor and before initialize, so the comparison after terminate
    // covers the threads that initialize started, not those the constructor may have.
    const int32_t threadsBefore = ControllerRig::ThreadCount();

    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    EXPECT_TRUE(controller.mInitialised);
    EXPECT_FALSE(controller.GetHostState().IsInitialising());
    // InitializeSteps gives slot 0 the product's own instrument id when the slot has none; the
    // descriptor lookups in these tests use the same 51.
    EXPECT_EQ(controller.GetParameters().GetSlotInstrumentId(0), 51);
    EXPECT_GT(controller.getParameterCount(), 3);
    ASSERT_NE(controller.GetPlugInsManager(), nullptr);
    EXPECT_FALSE(controller.GetPlugInsManager()->ActiveSlot(0).IsEmpty());
    ASSERT_NE(controller.mPresetManager, nullptr);
    ASSERT_NE(controller.mPresetManager->GetBrowserController(), nullptr);
    // InitProcessing empties the bus lists and then adds one stereo output and one event input
    // itself; inputs for audio depend on what the engine reports.
    EXPECT_EQ(controller.getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput), 1);
    EXPECT_EQ(controller.getBusCount(Steinberg::Vst::kEvent, Steinberg::Vst::kInput), 1);
    // SlotActive1 follows slot 0's instrument.
    EXPECT_EQ(
        controller.GetParameters().GetParamFloatValue(*controller.GetParameters().GetInternalParamId(2, 0)),
        1.0f);

    // Directly hosted: a second call changes nothing.
    EXPECT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);

    {
        // The capture is limited to this block, so exactly one entry trace and one exit trace of
        // terminate may be found in it.
        Brenvik::testing::LogCapture log({"exit"});
        EXPECT_EQ(controller.terminate(), Steinberg::kResultOk);
        EXPECT_EQ(log.Matching("In : BaseController:1492 [terminate] ").size(), 1u);
        EXPECT_EQ(log.Matching("Out : BaseController:1602 [terminate] ").size(), 1u);
    }
    EXPECT_FALSE(controller.mInitialised);
    // The flag stays set after terminate has returned; the next initialize has to clear it, as the
    // last check of this test shows.
    EXPECT_TRUE(controller.mTerminating.load());
    // The object itself lives until release, so it can still be queried here: it must answer with
    // zero counts and null managers instead of values from the ended run.
    EXPECT_EQ(controller.getParameterCount(), 0);
    EXPECT_EQ(controller.getUnitCount(), 0);
    EXPECT_EQ(controller.GetPlugInsManager(), nullptr);
    EXPECT_EQ(controller.mPresetManager, nullptr);
    EXPECT_EQ(controller.getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput), 0);
    // A joined thread's task can stay listed for a moment after the join
    // returns: the kernel wakes the joiner before it removes the task.
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return ControllerRig::ThreadCount() == threadsBefore; }))
        << ControllerRig::ThreadCount() << " threads, " << threadsBefore << " before";

    // InitializeSteps returns early for a directly hosted controller while mInitialised is set. A
    // result of kResultOk alone would therefore prove little; the parameter count rising from 0 to
    // above 3 shows that the steps ran again.
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    EXPECT_GT(controller.getParameterCount(), 3);
    EXPECT_FALSE(controller.mTerminating.load());
}

// A host context that offers the NKS vendor-message sink and records what
// reaches it.
class SinkContext : public IVendorMessageSink
{
public:
    // Follows the COM rule that a successful query hands out a reference. QueryVendorSink takes
    // that reference over with Steinberg::owned and adds none of its own, so leaving out addRef
    // here would make the count fall below the context's own 1.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, HostMessageSinkInterfaceId.toTUID()))
        {
            addRef();
            *object = static_cast<IVendorMessageSink*>(this);
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        // A query for IHostApplication ends here as well, so HostNameOf returns an empty host name
        // for this context.
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++references); }
    // Counts but does not delete at zero: the object lives on the test's stack, and the test reads
    // the count afterwards.
    Steinberg::uint32 PLUGIN_API release() override { return static_cast<Steinberg::uint32>(--references); }
    // Keeps the index and the first byte of the data, so data must point to at least one byte.
    intptr_t PLUGIN_API OnVendorMessage(int32_t index, intptr_t, void* data, float) override
    {
        messages.push_back({index, static_cast<const uint8_t*>(data)[0]});
        return 1;
    }

    // Starts at 1 for the test's own reference. Finding 1 again after terminate means that each
    // reference the controller took has been given back.
    int32_t references = 1;
    std::vector<std::pair<int32_t, uint8_t>> messages;
};

TEST(BaseControllerLifecycleTest, TheHostContextSinkCarriesNksMessagesUntilTerminate)
{
    SinkContext context; // outlives the controller that may hold it
    FakeProduct product;
    TestController& controller = *product.controller;

    ASSERT_EQ(controller.initialize(&context), Steinberg::kResultOk);
    // Refers to a part of the controller, so it stays valid after terminate and until FakeProduct
    // releases the controller.
    NKSHostNotifier& notifier = controller.GetNKSHostNotifier();
    EXPECT_EQ(notifier.GetSink(), &context);
    EXPECT_TRUE(notifier.SendOp22(7));
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0], std::make_pair(static_cast<int32_t>(0x4B490016), uint8_t{7}));

    ASSERT_EQ(controller.terminate(), Steinberg::kResultOk);
    EXPECT_EQ(notifier.GetSink(), nullptr);
    // With the sink gone a send reports false and the recorded messages stay at one.
    EXPECT_FALSE(notifier.SendOp22(7));
    EXPECT_EQ(context.messages.size(), 1u);
    // The context holds only its own reference again.
    EXPECT_EQ(context.references, 1);

    // Without a context there is no sink.
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    // A directly hosted controller asks for the sink anew in each initialize. QueryVendorSink
    // returns null for a null context, and holding that null leaves the notifier without a sink.
    EXPECT_EQ(controller.GetNKSHostNotifier().GetSink(), nullptr);
}

TEST(BaseControllerLifecycleTest, TheUsersOpeningPresetIsTheDefaultPresetUntilTerminate)
{
    FakeProduct product;
    TestController& controller = *product.controller;
    JuceBrenvikLib::PresetData opening;
    opening.id.name = "Opening";
    opening.id.pack = "Mine";
    const std::string path = HostState::GetDefaultPresetFilePath();
    // The expected path is joined without a separator, so the user folder must end with one. It is
    // the same "tmp" folder that CreateTemporaryFolder makes when the user folder is not empty.
    EXPECT_EQ(path, Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName()) +
                        "tmp/defaultpreset.pref");
    // The file has to exist before initialize, which is what would otherwise make this folder; an
    // ofstream does not create missing folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        // The inner scope closes the stream, so the whole preset is on disk when initialize reads
        // it.
        std::ofstream file(path, std::ios::binary);
        JuceBrenvikLib::WritePresetDataToStream(file, opening);
    }

    Brenvik::testing::LogCapture capture({"state"}, kLogInfo);
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    EXPECT_EQ(capture.Matching("[InitDefaultPreset] Bank: Preset:" + path).size(), 1u);
    EXPECT_EQ(controller.GetHostState().GetDefaultPreset().id.name, "Opening");
    EXPECT_EQ(controller.GetHostState().GetDefaultPreset().id.pack, "Mine");

    ASSERT_EQ(controller.terminate(), Steinberg::kResultOk);
    // terminate forgets the default preset, so a name found after another initialize was loaded
    // again and is no leftover.
    EXPECT_TRUE(controller.GetHostState().GetDefaultPreset().id.name.empty());
}

TEST(BaseControllerLifecycleTest, TheLiveSoundSavedAsOpeningPresetIsTheNextDefaultPreset)
{
    FakeProduct product;
    TestController& controller = *product.controller;
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    // Naming the current preset makes the saved one recognisable after the restart. Saving must
    // come before terminate, which destroys the preset manager.
    controller.mPresetManager->GetCurrentPreset().id.name = "Mine Now";
    controller.mPresetManager->GetCurrentPreset().id.pack = "Mine";
    ASSERT_TRUE(controller.mPresetManager->SaveCurrentPresetAsOpening());
    ASSERT_EQ(controller.terminate(), Steinberg::kResultOk);
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    EXPECT_EQ(controller.GetHostState().GetDefaultPreset().id.name, "Mine Now");
    ASSERT_EQ(controller.terminate(), Steinberg::kResultOk);
}

TEST(BaseControllerLifecycleTest, TheChannelLayoutMessageLoadsItsBanksDefaultUnlessAStateWasRestored)
{
    FakeProduct product;
    TestController& controller = *product.controller;
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    const std::filesystem::path root = product.rig.Folder().Path() + "/presets";
    // initialize sets the factory root itself, so the test's folder can replace it only
    // afterwards.
    controller.mPresetManager->SetPresetsRootFolder(root.string());
    // Writes one preset into a bank folder and names the bank as its pack: ("Mono", "Mono Init")
    // becomes "Morv V/Factory/Mono/Mono Init" below the root.
    auto writePreset = [&](const std::string& bank, const std::string& name)
    {
        std::filesystem::create_directories(root / "Morv V/Factory" / bank);
        std::ofstream file(root / "Morv V/Factory" / bank / name, std::ios::binary);
        JuceBrenvikLib::PresetData preset;
        preset.id.name = name;
        preset.id.pack = bank;
        JuceBrenvikLib::WritePresetDataToStream(file, preset);
    };
    writePreset("Mono", "Mono Init");
    writePreset("Stereo", "Stereo Init");
    // Stands ready for the end of the test, where the bank that belongs to the message has been
    // removed.
    writePreset("Factory", "Factory Init");
    auto send = [&](float value)
    {
        // CallSync returns after the handler has run on the message thread, so the default preset
        // can be compared straight after send.
        MessageThread::CallSync(
            [&]
            {
                PostMessageToMessageQueue message(ControllerMessages::kLoadMonoStereoDefaultPreset, 0, 0,
                                                  ParamValue(value));
                controller.GetMessages().HandleControllerMessage(message);
            });
    };

    Brenvik::testing::LogCapture capture({"state", "preset"}, kLogInfo);
    // Mono to stereo has no bank of its own here: the stereo one stands in.
    const std::vector<std::pair<float, std::string>> cases = {{1.0f, "Mono Init"}, {0.5f, "Stereo Init"}};
    for (const auto& [value, expected] : cases)
    {
        send(value);
        EXPECT_EQ(controller.GetHostState().GetDefaultPreset().id.name, expected) << value;
    }
    EXPECT_EQ(capture.Matching("[loadMonoStereoDefault] Bank:Mono Preset:Mono Init").size(), 1u);

    // Stereo (0.0) only for the one host kind that sends it.
    send(0.0f);
    EXPECT_EQ(capture.Matching("Unknown value sent to message eLoadMonoStereoDefaultPreset").size(), 1u);
    // The refused value leaves the default that the 0.5 case had set.
    EXPECT_EQ(controller.GetHostState().GetDefaultPreset().id.name, "Stereo Init");

    // Without the Mono bank, 1.0 would now lead to "Factory Init". That the name stays "Stereo
    // Init" while the state counts as restored is therefore due to the flag; once the flag is
    // cleared, the same message brings "Factory Init".
    std::filesystem::remove_all(root / "Morv V/Factory/Mono");
    controller.GetHostState().SetStateRestored(true);
    send(1.0f);
    EXPECT_EQ(controller.GetHostState().GetDefaultPreset().id.name, "Stereo Init") << "the host's state wins";
    controller.GetHostState().SetStateRestored(false);
    send(1.0f);
    EXPECT_EQ(controller.GetHostState().GetDefaultPreset().id.name, "Factory Init");
}

TEST(BaseControllerLifecycleTest, ProductResourcesWithTheEngineLibrary)
{
    ControllerRig rig;
    rig.CopyProductContents();
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.LinkEngine("libmorvProcessor.so", MORV_PROCESSOR_LIBRARY_PATH);
    // The library is looked for under its own file name, which may differ from the name it is
    // linked under in the resources folder.
    const std::string engineFile = std::filesystem::path(MORV_PROCESSOR_LIBRARY_PATH).filename().string();

    auto* controller = new TestController();
    controller->GetResourcePaths().Locate(rig.Resources() + kBase);
    EXPECT_EQ(controller->GetResourcePaths().mActionsXML, rig.Resources() + "/Morv V_actions.xml");

    // The second round shows that the library can be loaded again after it was unmapped.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk) << round;
        // Compared exactly with the descriptor table of instrument 51, where the fake contents are
        // merely checked for more than 3 parameters.
        EXPECT_EQ(static_cast<size_t>(controller->getParameterCount()),
                  ParameterDescriptors::GetVstParamCount(51));
        EXPECT_TRUE(ControllerRig::IsMapped(engineFile));
        EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
        // Release comes after the loop, so terminate alone must unload the engine while the
        // controller still exists.
        EXPECT_FALSE(ControllerRig::IsMapped(engineFile)) << "engine library still loaded";
    }
    controller->release();
}

TEST(BaseControllerLifecycleTest, BadParameterXmlFailsCleanlyAndStaysFailed)
{
    ControllerRig rig;
    // Ends in the middle of an element, so the parser has to reject it.
    rig.Write("Morv V.xml", "<rootnode version=\"1.0.0\"><vst><param name=\"A\"");
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    // Two controllers of one process: the second gets the stored failure.
    TestController* controllers[] = {new TestController(), new TestController()};
    Brenvik::testing::LogCapture capture({}, kLogError);
    for (TestController* controller : controllers)
    {
        controller->GetResourcePaths().Locate(rig.Resources() + kBase);
        // The failed load makes InitializeSteps return before it adds parameters or builds units,
        // which is why both counts stay 0.
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultFalse);
        EXPECT_FALSE(controller->mInitialised);
        EXPECT_EQ(controller->getUnitCount(), 0);
        EXPECT_EQ(controller->getParameterCount(), 0);
        // A host may end an instance whose start failed; that has to succeed as well.
        EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
    }
    EXPECT_EQ(capture.Matching("[XML] Error on parse file").size(), 1u) << "parsed once per process";
    // Released after both runs, so the first controller is still alive when the second one starts.
    for (TestController* controller : controllers)
        controller->release();
}

TEST(BaseControllerLifecycleTest, MissingFilesAndThrowingStepsNeverReachTheHost)
{
    struct Case
    {
        // Printed when a case fails. An empty gui means that the file is absent, and paramXml
        // false that the contents file is removed.
        const char* name;
        bool paramXml;
        std::string gui;
        bool expectOk;
    };
    const Case cases[] = {
        {"no parameter XML", false, fixture::GuiXml(), false},
        {"no GUI XML: no browser, start goes on", true, "", true},
        {"unknown instrument in GUI XML", true,
         fixture::GuiXml(R"(<database instruments="Morv V,,Halvec V"/>)"), false},
    };
    for (const Case& test : cases)
    {
        // A new product per case brings a folder of its own, so files removed for one case are
        // there again for the next.
        FakeProduct product;
        std::filesystem::remove(product.rig.Resources() + "/Morv V_gui.xml");
        if (!test.gui.empty())
            product.rig.Write("Morv V_gui.xml", test.gui);
        if (!test.paramXml)
            std::filesystem::remove(product.rig.Resources() + "/Morv V.xml");
        // FakeProduct located the resources while both files existed; the paths are worked out
        // again for the files that are left.
        product.controller->GetResourcePaths().Locate(product.rig.Resources() + kBase);
        // A step that throws is caught inside initialize and turned into kResultFalse, so returned
        // and thrown failures are compared alike.
        const Steinberg::tresult result = product.controller->initialize(nullptr);
        EXPECT_EQ(result == Steinberg::kResultOk, test.expectOk) << test.name;
    }
}

// Without its engine library the plug-in would load and play silence: the
// host is told that it failed, and the reason is logged. One resources
// folder for every run, as the process reads a contents file once.
TEST(BaseControllerLifecycleTest, WithoutItsEngineTheHostIsToldThePlugInFailed)
{
    ControllerRig rig;
    rig.Write("Morv V.xml", fixture::FakeContents());
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    // The third run follows a failure in the same process and must start normally, which shows
    // that a missing library is not remembered.
    for (const bool engine : {true, false, true})
    {
        SCOPED_TRACE(engine ? "with the engine" : "without the engine");
        if (engine)
            rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        else
            std::filesystem::remove(rig.Resources() + "/libfakeengine.so");
        auto* controller = new TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + kBase);
        Brenvik::testing::LogCapture log({"init"}, kLogError);
        EXPECT_EQ(controller->initialize(nullptr), engine ? Steinberg::kResultOk : Steinberg::kResultFalse);
        EXPECT_EQ(controller->mInitialised, engine);
        // LoadPlugInsFactories fails, InitProcessing logs it and returns false, and
        // InitializeSteps passes the failure on: one log line for the failed start, none for a
        // good one.
        EXPECT_EQ(log.Matching("mPlugInsManager->LoadPlugInsFactories() failed: ").size(), engine ? 0u : 1u);
        if (engine)
        {
            EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
            controller->release();
            continue;
        }
        // A host that scans drops the failed instance from its own thread
        // without terminate: the preset browser's and the engine queues'
        // timers stop on the message thread, before their objects go.
        std::thread([controller] { controller->release(); }).join();
    }
}

TEST(BaseControllerLifecycleTest, SampleRateNoticeOncePerStretchOfUnsupportedRates)
{
    FakeProduct product;
    TestController& controller = *product.controller;
    // Declared after the product and so destroyed before it. The controller has to drop it at the
    // end of the test, or the product's terminate would run with a handler that no longer exists.
    fixture::RecordingHandler handler;
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    controller.setComponentHandler(&handler);

    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, 22050.0};
    // The host's loop turns once the call and the notice it posted have
    // been handled: a restart both ask for reaches the host once.
    const auto setUp = [&](double rate)
    {
        // Sets the rate, waits for posted messages and lets the handler's loop turn; the count
        // read here is thrown away, because the running total is checked outside.
        setup.sampleRate = rate;
        controller.setupProcessing(setup);
        Flush();
        handler.LatencyRestarts();
    };
    setUp(22050.0);
    setUp(22050.0);
    // The first call starts the stretch of unsupported rates and brings one restart; the repeated
    // rate adds nothing.
    EXPECT_EQ(handler.LatencyRestarts(), 1);

    // From the total of 1, the change to 48000 adds one and the change to 500000 another, which
    // makes 3.
    setUp(48000.0);
    setUp(500000.0);
    // A new engine block (48 and 384 samples) each time; the notice asks
    // with the second, whose restart the host then makes once.
    EXPECT_EQ(handler.LatencyRestarts(), 3);

    // A supported rate that comes in before the message is handled cancels it.
    setup.sampleRate = 48000.0;
    MessageThread::CallSync(
        [&]
        {
            // Both checks run inside one call on the message thread, so a notice posted by the
            // first cannot be handled before the second arrives.
            controller.GetMessages().CheckSampleRate(22050.0);
            controller.GetMessages().CheckSampleRate(48000.0);
        });
    Flush();
    EXPECT_EQ(handler.LatencyRestarts(), 3);
    controller.setComponentHandler(nullptr);
}

TEST(BaseControllerLifecycleTest, ValueSetOnAWorkerThreadAppliesOnTheMessageThread)
{
    FakeProduct product;
    TestController& controller = *product.controller;
    ASSERT_EQ(controller.initialize(nullptr), Steinberg::kResultOk);
    const uint32_t volume = *ParameterDescriptors::FindParamIdByName(51, "Volume");

    // Held until the worker has posted, so the change cannot run early.
    std::promise<void> posted;
    std::shared_future<void> postedFuture = posted.get_future().share();
    // Blocks the message thread until the promise is fulfilled. The lambda keeps its own copy of
    // the shared future.
    MessageThread::Post([postedFuture] { postedFuture.wait(); });

    ParamValue value(0.25f);
    bool accepted = false;
    std::thread worker(
        [&]
        { accepted = controller.GetParameters().SetParamValue(ParamSource::kCompleteEdit, volume, value); });
    // Joined before accepted and value are read: both are plain variables that the worker writes.
    worker.join();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(value.EqualsFloat(0.0f)) << "the value moved into the message";
    // The message thread is still held, so an accepted value is so far posted and not applied.
    EXPECT_NE(controller.GetParameters().GetParamFloatValue(volume), 0.25f);
    // Must come before Flush: the message thread cannot reach the posted change while it waits for
    // this promise.
    posted.set_value();
    Flush();
    EXPECT_EQ(controller.GetParameters().GetParamFloatValue(volume), 0.25f);

    // An equal value changes nothing and is accepted.
    ParamValue same(0.25f);
    MessageThread::CallSync(
        [&]
        { EXPECT_TRUE(controller.GetParameters().SetParamValue(ParamSource::kCompleteEdit, volume, same)); });
}

// The last controller of the process goes while work on the message thread
// logs (a sound store's catalogue answer, say, which a worker posted late):
// the logger stays for the threads that still log, silent again.
TEST(BaseControllerLifecycleTest, TheLastControllerGoesWhileTheMessageThreadLogs)
{
    // Declared first and so destroyed last, after the other locals of the test.
    const fixture::MessageLoopKeeper loop;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> turns{0};
    std::promise<void> ended;
    // Each turn logs and posts the next.
    std::function<void()> turn = [&]
    {
        BRENVIK_LOG("soundstore", kLogInfo, "catalogue answer ", turns.load());
        turns.fetch_add(1);
        // Ends the chain when asked to or when a message can no longer be posted. No turn follows
        // in either case, so the promise is set once; setting it twice would throw.
        if (stop || !MessageThread::Post(turn))
            ended.set_value();
    };
    const auto turnsGoOn = [&]
    {
        // Two more turns are needed, not one: a turn already running when the count is read may
        // have logged before that moment. The second one has started, and so logged, entirely
        // after it.
        const int64_t before = turns.load();
        return Brenvik::testing::WaitFor([&] { return turns.load() >= before + 2; });
    };

    auto* controller = new TestController();
    // Makes sure that this is the one controller of the process, so the release below is the last
    // one.
    ASSERT_EQ(BaseControllerInitFirst::GetControllerCount(), 1);
    auto logging = std::make_unique<CLog::Config>();
    logging->logInRelease = true;
    logging->categories = {{"soundstore", kLogError}};
    Logger().InstallConfig(std::move(logging));
    ASSERT_TRUE(MessageThread::Post(turn));
    ASSERT_TRUE(turnsGoOn());
    controller->release();
    EXPECT_TRUE(turnsGoOn());
    stop = true;
    // The turns use stop, turns and ended by reference, so the test must not return while one can
    // still run.
    ended.get_future().wait();
    // The test's configuration allowed this category at error level; after the last controller has
    // gone it must no longer apply.
    EXPECT_FALSE(Logger().ShouldLog("soundstore", kLogError));
}

// A host that loads a project's instances in parallel: the first two of the
// process are made at once on two threads (a process of its own, so that
// they are the process's first), and each has the product's tables.
TEST(BaseControllerLifecycleTest, InstancesMadeOnTwoThreadsAtOnceShareTheProcessWideTables)
{
    ControllerRig rig;
    rig.Write("Morv V.xml", fixture::FakeContents());
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
    std::array<TestController*, 2> controllers{};
    std::array<Steinberg::tresult, 2> results{};
    // The first latch lets both constructors begin together. The second holds initialize back
    // until both controllers are made and located, so the two starts also overlap as far as the
    // scheduler allows.
    std::latch start(static_cast<std::ptrdiff_t>(controllers.size()));
    std::latch made(static_cast<std::ptrdiff_t>(controllers.size()));
    std::array<std::thread, 2> hosts;
    for (size_t k = 0; k < hosts.size(); ++k)
        hosts[k] = std::thread(
            [&, k]
            {
                // Each thread writes its own array element, chosen by its copy of k, so the arrays
                // need no lock; the joins below come before the results are read.
                start.arrive_and_wait();
                controllers[k] = new TestController();
                controllers[k]->GetResourcePaths().Locate(rig.Resources() + kBase);
                made.arrive_and_wait();
                results[k] = controllers[k]->initialize(nullptr);
            });
    for (std::thread& host : hosts)
        host.join();
    for (size_t k = 0; k < controllers.size(); ++k)
    {
        ASSERT_NE(controllers[k], nullptr);
        EXPECT_EQ(results[k], Steinberg::kResultOk);
        // Ended on the test's thread, not on the thread that made the controller.
        controllers[k]->terminate();
        controllers[k]->release();
    }
    // Both controllers are released by now: the descriptor table belongs to the process and
    // outlives them.
    EXPECT_NE(ParameterDescriptors::FindDescriptors(51), nullptr);
}

} // namespace
} // namespace Brenvik::WrapperLib
