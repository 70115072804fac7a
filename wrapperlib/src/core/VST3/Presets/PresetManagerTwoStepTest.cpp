#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/EditRecorder.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;
using fixture::TestController;
using JuceBrenvikLib::PresetData;

// Until done gives true or 20 s passed; false on time-out.
bool WaitForTwoStep(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// An initialised controller over the fake engine, with a host that records
// the edit path.
struct TwoStepProduct
{
    TwoStepProduct()
    {
        rig.Write("Morv V.xml", fixture::FakeContents());
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        controller = new TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
        MessageThread::CallSync([&] { controller->setComponentHandler(&host); });
    }
    ~TwoStepProduct()
    {
        MessageThread::CallSync([&] { controller->setComponentHandler(nullptr); });
        controller->terminate();
        controller->release();
    }

    uint32_t Id(const std::string& name) const { return *ParameterDescriptors::FindParamIdByName(51, name); }
    float Value(const std::string& name) const
    {
        return controller->GetParameters().GetParamFloatValue(Id(name));
    }
    float LiveValue(const std::string& name) const
    {
        return controller->GetLivePresets().GetSlotParamPair(0, Id(name)).second->GetValue().GetFloat();
    }
    void Set(const std::string& name, float value) const
    {
        ParamValue parameterValue(value);
        controller->GetParameters().SetParamValueFromSource(ParamSource::kController, Id(name),
                                                            parameterValue);
    }
    PresetManager& Presets() const { return *controller->GetPresetManager(); }
    UndoSystem& Undo() const { return controller->GetUndo().GetUndoSystem(); }
    // An asynchronous request; message thread.
    void Request(const std::string& path, bool asynchronous = true) const
    {
        JuceBrenvikLib::PresetToLoad request;
        request.path = path;
        request.asynchronous = asynchronous;
        Presets().LoadRequest(request);
    }
    // A preset file of the two sounding values.
    std::string WritePreset(const std::string& name, float level, float volume) const
    {
        PresetData preset;
        preset.id.name = name;
        preset.id.pack = "Factory";
        preset.paramValues = {{"Osc1Level", level}, {"Volume", volume}};
        const std::string path = rig.Resources() + "/" + name;
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
        return path;
    }
    // The loader has nothing left and the message thread ran what it posted.
    void Settle() const
    {
        EXPECT_TRUE(WaitForTwoStep([&] { return Presets().GetPresetLoader()->IsIdle(); }));
        MessageThread::CallSync([] {});
    }

    ControllerRig& rig = fixture::SharedRig();
    TestController* controller = nullptr;
    fixture::EditRecorder host;
};

// What an editor widget of a parameter hears.
struct TwoStepHeardValues : IParamListener
{
    std::vector<float> values;
    std::vector<bool> onMessageThread;
    void OnParamChanged(uint32_t /*id*/, const ParamValue& value, ParamSource /*origin*/) override
    {
        values.push_back(value.GetFloat());
        onMessageThread.push_back(MessageThread::IsMessageThread());
    }
};

struct TwoStepLoadsHeard : JuceBrenvikLib::IPresetManager::IListener
{
    std::atomic<int> loads{0};
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override { ++loads; }
};

// The first step puts the values into the live-preset tables on the worker;
// until the second step runs on the message thread the sound is the old one.
// The second step sets them through the normal road (widgets, host), as one
// undo step framed by "PresetLoading", which undo takes back.
TEST(PresetManagerTwoStepTest, AnAsynchronousLoadSwapsTheLiveValuesInOnTheMessageThread)
{
    TwoStepProduct product;
    const std::string brass = product.WritePreset("Brass", 0.9f, 0.1f);
    TwoStepHeardValues widget;
    TwoStepLoadsHeard listener;
    int32_t steps = 0;
    MessageThread::CallSync(
        [&]
        {
            product.controller->GetUndo().SetUndoEnabled(false, false);
            product.Set("Osc1Level", 0.3f);
            product.Set("Volume", 0.7f);
            product.controller->GetUndo().SetUndoEnabled(true, false);
            product.controller->GetParameters().GetListenerRegistry().AddListener(product.Id("Osc1Level"),
                                                                                  &widget);
            product.Presets().AddListener(&listener);
            steps = product.Undo().GetNumberOfTransactions();
        });
    // The host heard the set-up's edits on its own thread, from its loop.
    product.host.Clear();
    MessageThread::CallSync(
        [&]
        {
            product.Request(brass);
            // The second step waits behind this call.
            ASSERT_TRUE(WaitForTwoStep([&] { return product.Presets().IsSecondStepPending(); }));
            EXPECT_FLOAT_EQ(product.LiveValue("Osc1Level"), 0.9f);
            EXPECT_FLOAT_EQ(product.LiveValue("Volume"), 0.1f);
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.3f);
            EXPECT_FLOAT_EQ(product.Value("Volume"), 0.7f);
            EXPECT_TRUE(widget.values.empty());
            EXPECT_EQ(listener.loads, 0);
        });
    product.Settle();
    MessageThread::CallSync(
        [&]
        {
            EXPECT_EQ(listener.loads, 1);
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.9f);
            EXPECT_FLOAT_EQ(product.Value("Volume"), 0.1f);
            ASSERT_EQ(widget.values.size(), 1u);
            EXPECT_FLOAT_EQ(widget.values[0], 0.9f);
            EXPECT_TRUE(widget.onMessageThread[0]);
            EXPECT_FALSE(product.controller->GetHostState().IsPresetLoading());
            EXPECT_EQ(product.Presets().GetCurrentPreset().id.name, "Brass");
            EXPECT_FALSE(product.Presets().IsCurrentPresetModified());
            EXPECT_EQ(product.Undo().GetNumberOfTransactions(), steps + 1);
        });
    // The host hears the new values once, as a values-changed restart.
    EXPECT_EQ(product.host.Count('p'), 0u);
    EXPECT_EQ(product.host.Restarts(), std::vector<Steinberg::int32>{Steinberg::Vst::kParamValuesChanged});
    MessageThread::CallSync([&] { product.Undo().Undo(); });
    product.Settle();
    MessageThread::CallSync(
        [&]
        {
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.3f);
            EXPECT_FLOAT_EQ(product.Value("Volume"), 0.7f);
            product.controller->GetParameters().GetListenerRegistry().RemoveListener(product.Id("Osc1Level"),
                                                                                     &widget);
            product.Presets().RemoveListener(&listener);
        });
}

// A preset that cannot be loaded (a damaged file, an empty one, one saved by
// a newer version) changes neither the sound, the current preset, the undo
// history nor the file.
TEST(PresetManagerTwoStepTest, AFailedAsynchronousLoadLeavesTheSoundAndTheFile)
{
    TwoStepProduct product;
    PresetData newer;
    newer.id.name = "Newer";
    newer.id.pack = "Factory";
    newer.id.instrumentId = 51;
    newer.id.instrumentVersion = "99.0";
    newer.paramValues = {{"Osc1Level", 0.9f}};
    // In its pack's folder: the read does not correct its pack.
    std::filesystem::create_directories(product.rig.Resources() + "/Factory");
    const std::string newerPath = product.rig.Resources() + "/Factory/Newer";
    ASSERT_TRUE(PresetData::WritePresetFile(newerPath, newer));
    const struct
    {
        std::string path;
    } cases[] = {
        {product.rig.Write("Damaged.preset", "22 serialization::archive 10 0 0 no")},
        {product.rig.Write("Empty.preset", "")},
        {newerPath},
    };
    TwoStepLoadsHeard listener;
    MessageThread::CallSync(
        [&]
        {
            product.Set("Osc1Level", 0.3f);
            product.Presets().GetCurrentPreset().id.name = "Init";
            product.Presets().AddListener(&listener);
        });
    for (const auto& c : cases)
    {
        std::ifstream in(c.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int32_t steps = 0;
        MessageThread::CallSync(
            [&]
            {
                steps = product.Undo().GetNumberOfTransactions();
                product.Request(c.path);
            });
        product.Settle();
        MessageThread::CallSync(
            [&]
            {
                EXPECT_FALSE(product.Presets().IsSecondStepPending()) << c.path;
                EXPECT_EQ(listener.loads, 0) << c.path;
                EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.3f) << c.path;
                EXPECT_EQ(product.Presets().GetCurrentPreset().id.name, "Init") << c.path;
                EXPECT_EQ(product.Undo().GetNumberOfTransactions(), steps) << c.path;
                EXPECT_FALSE(product.controller->GetHostState().IsPresetLoading()) << c.path;
            });
        std::ifstream again(c.path, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
                  bytes)
            << c.path;
    }
    MessageThread::CallSync([&] { product.Presets().RemoveListener(&listener); });
}

// A synchronous load made while an asynchronous one waits for its second
// step is newer: the waiting step is dropped and the synchronous preset
// stays, one undo step.
TEST(PresetManagerTwoStepTest, ASynchronousLoadDropsAWaitingSecondStep)
{
    TwoStepProduct product;
    const std::string brass = product.WritePreset("Brass", 0.9f, 0.1f);
    const std::string lead = product.WritePreset("Lead", 0.4f, 0.5f);
    int32_t steps = 0;
    MessageThread::CallSync(
        [&]
        {
            steps = product.Undo().GetNumberOfTransactions();
            product.Request(brass);
            ASSERT_TRUE(WaitForTwoStep([&] { return product.Presets().IsSecondStepPending(); }));
            product.Request(lead, false);
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.4f);
        });
    product.Settle();
    MessageThread::CallSync(
        [&]
        {
            EXPECT_FALSE(product.Presets().IsSecondStepPending());
            EXPECT_FLOAT_EQ(product.Value("Osc1Level"), 0.4f);
            EXPECT_FLOAT_EQ(product.Value("Volume"), 0.5f);
            EXPECT_EQ(product.Presets().GetCurrentPreset().id.name, "Lead");
            EXPECT_EQ(product.Undo().GetNumberOfTransactions(), steps + 1);
        });
}

// An old preset is brought up to date once per load, whichever way it is
// loaded: its rules are not to be run twice (a gain of 0.6 saved before
// 0.90.1.B becomes 0.7; twice, 0.9).
TEST(PresetManagerTwoStepTest, ALoadBringsAnOldPresetUpToDateOnce)
{
    TwoStepProduct product;
    PresetData old;
    old.id.name = "Old Gain";
    old.id.pack = "Factory";
    old.id.instrumentId = 51;
    old.id.instrumentVersion = "0.90.1.B";
    old.paramValues = {{"Osc1Level", 0.3f}, {"FX1_Compressor_InputGain", 0.6f}};
    const std::string path = product.rig.Resources() + "/Old Gain";
    ASSERT_TRUE(PresetData::WritePresetFile(path, old));
    for (const bool asynchronous : {false, true})
    {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "synchronous");
        MessageThread::CallSync([&] { product.Request(path, asynchronous); });
        product.Settle();
        MessageThread::CallSync(
            [&]
            {
                const PresetData& current = product.Presets().GetCurrentPreset();
                ASSERT_EQ(current.id.name, "Old Gain");
                EXPECT_FLOAT_EQ(current.paramValues.at("FX1_Compressor_InputGain"), 0.7f);
            });
    }
}

// Each step of a load reports its time under the preset's name, the first
// step saying whether it ran on the loader's thread.
TEST(PresetManagerTwoStepTest, EachLoadStepReportsItsTimeUnderThePresetsName)
{
    TwoStepProduct product;
    struct Case
    {
        bool asynchronous;
        const char* preset;
        const char* firstStep;
        const char* otherFirstStep;
    };
    for (const Case& c :
         {Case{true, "Timed Brass", "Load 'Timed Brass' Step 1 Async", "Load 'Timed Brass' Step 1 Sync"},
          Case{false, "Timed Lead", "Load 'Timed Lead' Step 1 Sync", "Load 'Timed Lead' Step 1 Async"}})
    {
        const std::string path = product.WritePreset(c.preset, 0.4f, 0.6f);
        MessageThread::CallSync([&] { product.Request(path, c.asynchronous); });
        product.Settle();
        ASSERT_NEAR(product.Value("Osc1Level"), 0.4f, 1e-6f) << c.preset;
        JuceBrenvikLib::Performance::IPerformanceManager* performance =
            product.controller->GetPerformanceManager();
        ASSERT_NE(performance, nullptr);
        for (const std::string& name :
             {std::string(c.firstStep), "Load '" + std::string(c.preset) + "' Step 2"})
        {
            std::string unit;
            float milliseconds = -1.0f;
            EXPECT_TRUE(performance->GetNamedDataPoint(name, unit, milliseconds)) << name;
            EXPECT_EQ(unit, "ms") << name;
            EXPECT_GE(milliseconds, 0.0f) << name;
        }
        std::string unit;
        float milliseconds = 0.0f;
        EXPECT_FALSE(performance->GetNamedDataPoint(c.otherFirstStep, unit, milliseconds));
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
