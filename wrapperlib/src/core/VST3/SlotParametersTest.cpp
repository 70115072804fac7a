#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/HostParameterOrder.h"
#include "wrapperlib/src/core/VST3/fixtures/FakeHostCalls.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/GuiParamController.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::TestController;
namespace Standard = fixture::Standard;

class AccessorsListener : public IParamListener
{
public:
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override { ++calls; }
    int32_t calls = 0;
};

// A GUI control bound to one parameter through the controller.
class BoundControl : public GuiParamController
{
public:
    BoundControl(IParamManager* manager, uint32_t id) : GuiParamController(manager, id)
    {
        mOriginTag = manager->RegisterController(id, this);
    }
    ~BoundControl() override { mParamManager->UnregisterController(mParamId, this); }
    void OnValueChanged(const ParamValue&) override { ++changes; }
    void Rebind(uint32_t id)
    {
        mParamManager->ChangeRegisteredController(this, mParamId, id);
        mParamId = id;
    }
    int32_t changes = 0;
};

class SlotParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture::EnsureStandardInstrument();
        mController->Load(0, Standard::kInstrument);
    }

    void Change(uint32_t id, float value)
    {
        ParamValue newValue(value);
        mController->GetParameters().GetParameter(id)->SetParamValue(newValue, ParamSource::kController,
                                                                     BaseParameter::kNotifyAlways);
    }

    Steinberg::IPtr<TestController> mController{new TestController, false};
};

TEST_F(SlotParametersTest, IdLookupsStayInsideTheTables)
{
    TestController& controller = *mController;
    EXPECT_EQ(controller.GetParameters().GetInternalParamId(InternalParamIds::kMpeEnabled, 0),
              Standard::kMpeEnabled);
    EXPECT_EQ(controller.GetParameters().GetReservedInternalParamId(InternalParamIds::kMidiAssign, 0),
              Standard::kMidiAssign);
    EXPECT_EQ(controller.GetParameters().GetReservedVstParamId(3, 0), Standard::kProgramChange);
    const std::pair<int32_t, int32_t> outside[] = {{69, 0}, {0, 3}, {-1, 0}, {0, -1}};
    for (const auto& [index, slot] : outside)
        EXPECT_FALSE(controller.GetParameters().GetInternalParamId(index, slot)) << index << "," << slot;
    EXPECT_FALSE(controller.GetParameters().GetReservedVstParamId(34, 0));
    EXPECT_FALSE(controller.GetParameters().GetReservedInternalParamId(25, 0));
    EXPECT_TRUE(controller.GetParameters().HasReservedInternalParam(InternalParamIds::kMidiChannel, 0));
    EXPECT_FALSE(controller.GetParameters().HasReservedInternalParam(InternalParamIds::kCpu, 0));
}

TEST_F(SlotParametersTest, ASlotWithoutInstrumentAnswersNullOrThrowsByName)
{
    TestController& controller = *mController;
    for (int32_t index = 0; index < 69; ++index)
        EXPECT_FALSE(controller.GetParameters().GetInternalParamId(index, 1));
    EXPECT_EQ(controller.GetParameters().GetInternalParamInterface(0, 1), nullptr);
    EXPECT_EQ(controller.GetParameters().GetConstInternalParamInterface(0, 1), nullptr);
    AccessorsListener listener;
    EXPECT_FALSE(controller.GetParameters().AddInternalListener(0, 1, &listener));
    EXPECT_FALSE(controller.GetParameters().AddReservedInternalListener(5, 1, &listener));
    EXPECT_FALSE(controller.GetParameters().RemoveInternalListener(0, 1, &listener));

    const auto messageOf = [](const auto& call)
    {
        try
        {
            call();
        }
        catch (const std::out_of_range& error)
        {
            return std::string(error.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(messageOf([&] { controller.GetParameters().GetReservedInternalParamInterface(5, 1); }),
              "ParamInterface for reserved internal MIDI Channel not found");
    EXPECT_EQ(messageOf([&] { controller.GetParameters().GetConstReservedInternalParamInterface(6, 0); }),
              "ParamInterface for reserved internal CPU not found");
    EXPECT_EQ(messageOf([&] { controller.GetParameters().GetReservedVstParamInterface(3, 2); }),
              "ParamInterface for reserved vst VST_ProgramChange_0 not found");
    EXPECT_EQ(messageOf([&] { controller.GetParameters().GetConstReservedVstParamInterface(5, 0); }),
              "ParamInterface for reserved vst Browse Preset not found");
}

TEST_F(SlotParametersTest, InterfacesByIndex)
{
    TestController& controller = *mController;
    ParamInterface* mpe =
        controller.GetParameters().GetInternalParamInterface(InternalParamIds::kMpeEnabled, 0);
    ASSERT_NE(mpe, nullptr);
    EXPECT_EQ(mpe->GetId(), Standard::kMpeEnabled);
    EXPECT_EQ(controller.GetParameters().GetConstInternalParamInterface(InternalParamIds::kMpeEnabled, 0),
              mpe);
    EXPECT_EQ(controller.GetParameters()
                  .GetReservedInternalParamInterface(InternalParamIds::kMidiChannel, 0)
                  .GetName(),
              "MIDI Channel");
    EXPECT_EQ(controller.GetParameters().GetConstReservedVstParamInterface(3, 0).GetId(),
              Standard::kProgramChange);
    EXPECT_EQ(&controller.GetParameters().GetReservedVstParamInterface(3, 0),
              &controller.GetParameters().GetConstReservedVstParamInterface(3, 0));
}

TEST_F(SlotParametersTest, UnknownIdsThrowAfterAReport)
{
    TestController& controller = *mController;
    Brenvik::testing::LogCapture capture({"internal"});
    const uint32_t unknown = kInternalParamFlag | 400u;
    try
    {
        controller.GetParameters().GetConstParamInterface(unknown);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_EQ(std::string(error.what()), "ParamInterface " + std::to_string(unknown) + " not found");
    }
    const std::vector<std::string> report = capture.Matching("paraminterface is null \n");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0].find("[LOG] ## inParamId = " + std::to_string(unknown) +
                             "\n[LOG] ## InternalParamIds::IsInternalParam(inParamId) = 1"),
              std::string::npos);

    EXPECT_THROW(controller.GetParameters().GetParamInterface(kInvalidParamId), std::out_of_range);
    EXPECT_THROW(controller.GetParameters().RegisterParamListener(kInvalidParamId, nullptr),
                 std::out_of_range);
    EXPECT_THROW(controller.GetParameters().RegisterParamListener(300, nullptr), std::out_of_range);
}

TEST_F(SlotParametersTest, ListenersRegisterOncePerId)
{
    TestController& controller = *mController;
    AccessorsListener listener;
    ParamInterface& first = controller.GetParameters().RegisterParamListener(Standard::kResonance, &listener);
    ParamInterface& second =
        controller.GetParameters().RegisterParamListener(Standard::kResonance, &listener);
    EXPECT_EQ(&first, &second);
    Change(Standard::kResonance, 0.3f);
    EXPECT_EQ(listener.calls, 1);

    // Without a listener the interface is still given.
    EXPECT_EQ(&controller.GetParameters().RegisterParamListener(Standard::kResonance, nullptr), &first);

    EXPECT_TRUE(
        controller.GetParameters().AddReservedInternalListener(InternalParamIds::kMidiChannel, 0, &listener));
    EXPECT_TRUE(controller.GetParameters().AddInternalListener(InternalParamIds::kMpeEnabled, 0, &listener));
    Change(Standard::kMidiChannel, 0.5f);
    Change(Standard::kMpeEnabled, 1.0f);
    EXPECT_EQ(listener.calls, 3);
    EXPECT_TRUE(controller.GetParameters().RemoveReservedInternalListener(InternalParamIds::kMidiChannel, 0,
                                                                          &listener));
    EXPECT_TRUE(
        controller.GetParameters().RemoveInternalListener(InternalParamIds::kMpeEnabled, 0, &listener));
    Change(Standard::kMidiChannel, 0.25f);
    Change(Standard::kMpeEnabled, 0.0f);
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(SlotParametersTest, LiveLoadsReadTheLiveTables)
{
    TestController& controller = *mController;
    fixture::InstrumentBuilder other(62);
    if (other.IsEmpty())
    {
        other.AddInternal("Spare");
        other.AddInternal("MPE_Enabled");
    }
    controller.Load(0, 62, true);
    AccessorsListener listener;
    PresetManager::LoadJob job;
    std::optional<uint32_t> liveId;
    uint32_t liveInterface = 0;
    std::thread(
        [&]
        {
            fixture::EnterLiveLoad(controller, job);
            liveId = controller.GetParameters().GetInternalParamId(InternalParamIds::kMpeEnabled, 0);
            liveInterface = controller.GetParameters()
                                .GetInternalParamInterface(InternalParamIds::kMpeEnabled, 0)
                                ->GetId();
            controller.GetParameters().AddInternalListener(InternalParamIds::kMpeEnabled, 0, &listener);
        })
        .join();

    EXPECT_EQ(liveId, kInternalParamFlag | 1u);
    EXPECT_EQ(liveInterface, kInternalParamFlag | 1u);
    // The live registration waits in the live bank; the normal parameter's
    // listeners are untouched.
    EXPECT_TRUE(controller.GetParameters().GetListenerRegistry().HasListener(
        kInternalParamFlag | 1u, &listener, ParamListenerRegistry::Bank::kSecondary));
    EXPECT_EQ(controller.GetParameters().GetInternalParamId(InternalParamIds::kMpeEnabled, 0),
              Standard::kMpeEnabled);
}

TEST_F(SlotParametersTest, RegistrationCodesAndRebinding)
{
    TestController& controller = *mController;
    BoundControl first(&controller.GetParameters(), Standard::kCutoff);
    EXPECT_EQ(first.GetOriginTag(), ParamSource::kFirstRegistered);
    EXPECT_EQ(controller.GetParameters().RegisterController(kInvalidParamId, &first), SourceOfCode(14));
    BoundControl second(&controller.GetParameters(), Standard::kResonance);
    EXPECT_EQ(second.GetOriginTag(), SourceOfCode(15));
    // Registering again adds nothing.
    EXPECT_EQ(controller.GetParameters().RegisterController(Standard::kCutoff, &first), SourceOfCode(16));
    Change(Standard::kCutoff, 0.4f);
    EXPECT_EQ(first.changes, 1);

    first.Rebind(Standard::kResonance);
    Change(Standard::kCutoff, 0.45f);
    Change(Standard::kResonance, 0.7f);
    EXPECT_EQ(first.changes, 2);
    EXPECT_EQ(first.GetOriginTag(), ParamSource::kFirstRegistered);
    EXPECT_EQ(second.changes, 1);
}

TEST_F(SlotParametersTest, UnregisteringAnUnknownIdIsReported)
{
    TestController& controller = *mController;
    BoundControl control(&controller.GetParameters(), Standard::kCutoff);
    Brenvik::testing::LogCapture capture({"internal"});
    controller.GetParameters().UnregisterController(300, &control);
    const std::vector<std::string> unregister = capture.Matching("SlotParameters::UnregisterController");
    ASSERT_EQ(unregister.size(), 1u);
    EXPECT_NE(unregister[0].find(
                  "\n[LOG] ## inParamId = 300\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = "
                  "300\nSlotParameters.cpp:"),
              std::string::npos);

    // Moved to an id no parameter has (not looked up), then back.
    control.Rebind(301);
    EXPECT_TRUE(capture.Matching("ChangeRegisteredController").empty());
    control.Rebind(Standard::kCutoff);
    EXPECT_EQ(capture.Matching("[LOG] ## inOldParamId = 301\n").size(), 1u);
    Change(Standard::kCutoff, 0.1f);
    EXPECT_EQ(control.changes, 1);
}

// The parameter model on slots, tables and host containers of its own, the
// rest borrowed from a controller that holds no instrument: the normal
// set's slot 0 builds the host's order through the product's ranks, the
// live set does not; a title change asks the host to read the titles again
// only once initialised, and never for an internal parameter.
TEST(SlotParametersAloneTest, BuildsOnItsOwnStateAndAsksTheHostForTitlesOnceInitialised)
{
    fixture::EnsureStandardInstrument();
    const Steinberg::IPtr<TestController> borrowed{new TestController, false};
    SlotParameters::Slots slots;
    SlotParameters::Slots liveSlots;
    Steinberg::Vst::ParameterContainer vst;
    Steinberg::Vst::ParameterContainer live;
    InternalParamIds tables{InternalParamIds::kNormalMode};
    InternalParamIds liveTables{InternalParamIds::kLiveMode};
    const ControllerDescriptors descriptors;
    const auto registry = std::make_unique<ParamListenerRegistry>();
    const std::unique_ptr<PresetManager> noPresets;
    const MpeSettings mpe;
    const std::atomic<uint8_t> multiCore{0};
    bool initialised = false;
    HostParameterOrder order;
    // The host hears the restarts; the product ranks each descriptor in turn.
    fixture::FakeHostCalls host;
    struct : IProductParamRules
    {
        void BeginEdit(ParamSource, uint32_t) override {}
        void EndEdit(ParamSource, uint32_t) override {}
        int64_t HostOrderRank(const ParamDescriptor&) const override { return ranked++; }
        bool OffersForHostAutomation(const ParamDescriptor&) const override { return true; }
        void CollectLinkedChanges(int32_t, uint32_t, std::vector<std::pair<uint32_t, float>>&, float) override
        {
        }
        mutable int32_t ranked = 0;
    } rules;
    const std::unique_ptr<EditorLink> noEditor;
    std::vector<int32_t>& restarts = host.restarts;
    int32_t& ranked = rules.ranked;
    SlotParameters parameters({slots,
                               liveSlots,
                               vst,
                               live,
                               tables,
                               liveTables,
                               descriptors,
                               registry,
                               noPresets,
                               mpe,
                               multiCore,
                               initialised,
                               borrowed->GetHostState(),
                               borrowed->GetValueSetter(),
                               borrowed->GetGestures(),
                               borrowed->GetMidiLearn(),
                               borrowed->GetMessages(),
                               order,
                               host,
                               rules,
                               noEditor});

    const auto slotData = [&](bool isLive)
    {
        SlotData data;
        data.mSlot = isLive ? &liveSlots[0] : &slots[0];
        data.mVstParameters = isLive ? &live : &vst;
        data.mListenerRegistry = registry.get();
        data.mLive = isLive;
        return data;
    };
    SlotData normal = slotData(false);
    ASSERT_TRUE(parameters.AddParameters(normal, tables, Standard::kInstrument));
    const int32_t rankedByNormal = ranked;
    EXPECT_GT(rankedByNormal, 0);
    SlotData liveData = slotData(true);
    ASSERT_TRUE(parameters.AddParameters(liveData, liveTables, Standard::kInstrument));
    EXPECT_EQ(ranked, rankedByNormal);
    EXPECT_EQ(slots[0].mInstrumentId, Standard::kInstrument);
    ASSERT_NE(parameters.GetParameter(Standard::kCutoff), nullptr);
    EXPECT_EQ(borrowed->GetParameters().GetParameter(Standard::kCutoff), nullptr);

    parameters.SetParamTitle(Standard::kCutoff, "Tone");
    EXPECT_TRUE(restarts.empty());
    initialised = true;
    parameters.SetParamTitle(Standard::kCutoff, "Brightness");
    parameters.SetParamTitle(Standard::kMidiChannel, "Channel");
    EXPECT_EQ(restarts, std::vector<int32_t>{Steinberg::Vst::kParamTitlesChanged});
    EXPECT_EQ(parameters.GetParameter(Standard::kCutoff)->GetName(), "Brightness");
    EXPECT_EQ(parameters.GetParameter(Standard::kMidiChannel)->GetName(), "Channel");
}

} // namespace
} // namespace Brenvik::WrapperLib
