/*
 * Runs a VST3 edit controller, with no host around it, through its parameter lookups, values,
 * descriptors, titles and MPE settings. The fixture loads one standard instrument into slots 0 and
 * 1 and leaves slot 2 empty, so a test can compare a filled slot, a second slot with the same
 * instrument and a slot with nothing in it. Ids carry their slot, and the tests go from an id to a
 * parameter, then to its value or descriptor, mostly through GetParameters(). Other tests drive
 * the reactions that turn parameter changes into cached settings. Expected numbers such as 13
 * parameters or a Cutoff default of 0.25 come from that instrument, so a change to it shows up
 * here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/fixtures/EditRecorder.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::TestController;
namespace Standard = fixture::Standard;

// GoogleTest builds a new fixture object for each test, so titles, mappings and cached settings
// changed on the controller by one test do not reach the next through mController.
class ControllerParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instrument has to be registered before the two Load calls, which refer to it by its
        // id. Slot 2 is left out on purpose: tests use OfSlot(2, ...) as the id of a slot without
        // an instrument.
        fixture::EnsureStandardInstrument();
        mController->Load(0, Standard::kInstrument);
        mController->Load(1, Standard::kInstrument);
    }

    // A new VST3 object already starts with one reference. Passing false makes the pointer take
    // that one over instead of adding another, so the controller is freed when the fixture goes.
    Steinberg::IPtr<TestController> mController{new TestController, false};
};

// Builds the full id for an index inside a slot. The index may carry kInternalParamFlag, as in
// OfSlot(2, kInternalParamFlag) further down. Slots lie a million ids apart: DescriptorsOfAnyId
// shows 3000001 being read as slot 3.
uint32_t OfSlot(uint32_t slot, uint32_t inSlotIndex)
{
    return MakeParamId(slot, inSlotIndex);
}

// Covers host-visible and internal parameters in both filled slots. The lookup by id alone and the
// lookup through the slot's data must end at the same object, not just at equal values. For Cutoff
// and Resonance, GetName() gives the title, while the descriptor's mName stays "Cutoff".
TEST_F(ControllerParamsTest, FindsEveryKindOfParameter)
{
    TestController& controller = *mController;
    struct Case
    {
        uint32_t id;
        const char* name;
    };
    const Case cases[] = {
        {Standard::kCutoff, "Cutoff Title"},
        {OfSlot(1, Standard::kResonance), "Resonance Title"},
        {Standard::kMpeEnabled, "MPE_Enabled"},
        {OfSlot(1, Standard::kMidiChannel), "MIDI Channel"},
    };
    for (const Case& item : cases)
    {
        BaseParameter* parameter = controller.GetParameters().GetParameter(item.id);
        // Stops the test on a null pointer, since the next lines dereference it.
        ASSERT_NE(parameter, nullptr) << item.id;
        EXPECT_EQ(parameter->GetId(), item.id);
        EXPECT_EQ(parameter->GetName(), item.name);
        EXPECT_EQ(parameter, controller.GetParameters().FindParamEntry(
                                 item.id, controller.GetParameters().GetSlotData(GetSlotOfParamId(item.id))));
    }
    // Slot 0's host-visible parameters are the host container's entries.
    EXPECT_EQ(dynamic_cast<VstParam*>(controller.GetParameters().GetParameter(Standard::kCutoff)),
              controller.getParameterObject(Standard::kCutoff));
    // Slot 2 has no instrument; slot 3 does not exist.
    EXPECT_EQ(controller.GetParameters().GetParameter(OfSlot(2, Standard::kCutoff)), nullptr);
    EXPECT_EQ(controller.GetParameters().GetParameter(OfSlot(3, 0)), nullptr);
    EXPECT_EQ(controller.GetParameters().GetParameter(kInvalidParamId), nullptr);
}

// Id 500 belongs to slot 0, which is loaded, but its index 500 lies far past the 13 parameters of
// either kind. The lookup must return null and log a single report holding the values it worked
// with. The text is compared literally, so new wording, another order of the fields or one more
// parameter in the standard instrument means changing the expected string too.
TEST_F(ControllerParamsTest, AMissingParameterIsReportedWithItsLookupContext)
{
    Brenvik::testing::LogCapture capture({"internal"});
    EXPECT_EQ(mController->GetParameters().GetParameter(500), nullptr);
    const std::vector<std::string> report = capture.Matching("Param not found (wrong id) ");
    ASSERT_EQ(report.size(), 1u);
    const std::string expected = "\n[LOG] ## inParamId = 500"
                                 "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = 500"
                                 "\n[LOG] ## inSlotData.mSlot->mInternalParameters.size() = 13"
                                 "\n[LOG] ## inSlotData.mVstParameters->getParameterCount() = 13"
                                 "\n[LOG] ## inSlotData.mSlot->mInstrumentUI = "
                                 "\n[LOG] ## inSlotData.mSlotId = 0";
    EXPECT_NE(report[0].find(expected), std::string::npos) << report[0];
}

// A slot can hold a normal and a live set of parameters under the same ids. The live set is chosen
// only when two things hold together: the calling thread is marked as the live preset thread, and
// the current job's mode is kLiveLoad. The test takes away one condition at a time and expects the
// normal set back.
TEST_F(ControllerParamsTest, LiveLoadsOnTheLoaderThreadUseTheLiveSet)
{
    TestController& controller = *mController;
    // The third argument loads the live set next to the normal one already in slot 0. The pointer
    // fetched on the next line, from the unmarked test thread, still belongs to the normal set and
    // serves as the reference below.
    controller.Load(0, Standard::kInstrument, true);
    BaseParameter* normal = controller.GetParameters().GetParameter(Standard::kCutoff);
    controller.mPresetManager = std::make_unique<PresetManager>(&controller);
    PresetManager::LoadJob job;

    // The mode starts at -1 so that a lookup that never ran cannot pass for the 0 or 1 that
    // GetLivePresetMode gives.
    struct Seen
    {
        BaseParameter* parameter = nullptr;
        int32_t mode = -1;
        bool liveTables = false;
    };
    // Makes the job current with the given mode, then does the lookups on a new thread. Each call
    // needs its own thread, so that the unmarked case runs on one that has never called
    // MarkLivePresetThread. The join comes before the return because the thread writes into the
    // local seen by reference.
    const auto lookUpOnLoader = [&](bool mark, int32_t mode)
    {
        Seen seen;
        job.mMode = mode;
        controller.mPresetManager->GetLoadJobs().SetCurrent(&job);
        std::thread(
            [&]
            {
                if (mark)
                    PresetLoadJobs::MarkLivePresetThread();
                seen.parameter = controller.GetParameters().GetParameter(Standard::kCutoff);
                seen.mode = controller.GetParameters().GetLivePresetMode();
                seen.liveTables = controller.GetParameters().GetSlotData(0).mLive;
            })
            .join();
        return seen;
    };

    const Seen live = lookUpOnLoader(true, PresetManager::kLiveLoad);
    ASSERT_NE(live.parameter, nullptr);
    EXPECT_NE(live.parameter, normal);
    // The live object must be entry 0 of the live container itself, not merely something other
    // than the normal parameter.
    EXPECT_EQ(live.parameter,
              dynamic_cast<VstParam*>(controller.GetParameters().GetVstParameters(true).getParameter(0)));
    EXPECT_EQ(live.mode, 1);
    EXPECT_TRUE(live.liveTables);

    // A normal job, an unmarked thread or the message thread keep the
    // normal set.
    EXPECT_EQ(lookUpOnLoader(true, PresetManager::kNormalLoad).parameter, normal);
    EXPECT_EQ(lookUpOnLoader(false, PresetManager::kLiveLoad).parameter, normal);
    // The last helper call left a kLiveLoad job current, so only the missing thread mark keeps
    // this thread on the normal set.
    EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kCutoff), normal);
    EXPECT_EQ(controller.GetParameters().GetLivePresetMode(), 0);
}

// The read functions differ in how they say that there is no float. GetParamFloatValue gives -1
// for an unknown id, an empty slot and a data value, and logs nothing for data.
// GetParamFloatAndChanged gives -1 for an unknown id, but 0 and one log line for data.
// FindParamFloatValue with slot data returns an empty optional, which cannot be mixed up with a
// value.
TEST_F(ControllerParamsTest, FloatReadsOfFloatAndDataValues)
{
    TestController& controller = *mController;
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.25f);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(kInvalidParamId), -1.0f);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(OfSlot(2, 0)), -1.0f);

    {
        Brenvik::testing::LogCapture capture({"internal"});
        EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kData), -1.0f);
        EXPECT_TRUE(capture.Lines().empty());
    }

    // Starts as true, so the check after the call shows that an unknown id does not clear the
    // flag.
    bool changed = true;
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatAndChanged(kInvalidParamId, changed), -1.0f);
    EXPECT_TRUE(changed);
    {
        Brenvik::testing::LogCapture capture({"internal"});
        EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatAndChanged(Standard::kData, changed), 0.0f);
        EXPECT_EQ(capture.Matching("GetFloat called on a ParamValue containing data.").size(), 1u);
    }
    // Made with its default but never told to listeners.
    EXPECT_TRUE(changed);

    const SlotData slotData = controller.GetParameters().GetSlotData(0);
    EXPECT_EQ(controller.GetParameters().FindParamFloatValue(Standard::kCutoff, slotData), 0.25f);
    EXPECT_FALSE(controller.GetParameters().FindParamFloatValue(Standard::kData, slotData));
}

// What the engine host reads of the model when it binds an engine: the
// current values, a data value only as data, and the slot's "PresetLoading".
TEST_F(ControllerParamsTest, AnEngineBindingReadsTheValuesTheModelHolds)
{
    // Goes through the interface rather than the concrete class, so the calls below are the ones
    // an engine host can make.
    IPlugInsOwner& owner = mController->GetParameters();
    EXPECT_TRUE(owner.ProvidesCurrentValues());
    struct Case
    {
        uint32_t id;
        std::optional<float> value;
        bool data;
    };
    // Each row expects a float, data, or neither. Comparing the optionals directly means that
    // nullopt matches only an empty result, so a fallback such as -1 would fail the row.
    const Case cases[] = {
        {Standard::kCutoff, 0.25f, false},
        {OfSlot(1, Standard::kCutoff), 0.25f, false},
        {Standard::kData, std::nullopt, true},
        // Slot 2 holds no instrument.
        {OfSlot(2, Standard::kCutoff), std::nullopt, false},
        {kInvalidParamId, std::nullopt, false},
    };
    for (const Case& item : cases)
    {
        EXPECT_EQ(owner.FindParamFloatValue(item.id), item.value) << item.id;
        // Cleared for each row, so a pointer or size from the data row cannot carry over to the
        // ones after it.
        const void* data = nullptr;
        uint64_t size = 0;
        ASSERT_EQ(owner.FindParamData(item.id, data, size), item.data) << item.id;
        if (item.data)
        {
            ASSERT_EQ(size, 8u);
            EXPECT_EQ(std::memcmp(data, "xxxxxxxx", 8), 0);
        }
    }
    // Takes an internal id without a slot and returns the full id within the given slot, so slot 1
    // yields a different id from slot 0. For the empty slot 2 the result is an empty optional.
    EXPECT_EQ(owner.FindSlotInternalParamId(InternalParamIds::kPresetLoading, 0), Standard::kPresetLoading);
    EXPECT_EQ(owner.FindSlotInternalParamId(InternalParamIds::kPresetLoading, 1),
              OfSlot(1, Standard::kPresetLoading));
    EXPECT_FALSE(owner.FindSlotInternalParamId(InternalParamIds::kPresetLoading, 2));
}

// Reads values as raw bytes: 8 for the data parameter, 4 for a float. On failure the function must
// also reset its outputs to size 0, a null pointer and false, so a caller that ignores the result
// does not go on with old bytes.
TEST_F(ControllerParamsTest, RawInternalValues)
{
    TestController& controller = *mController;
    // Size and pointer start with values that no correct read gives, so an output left unwritten
    // is noticed.
    uint64_t size = 99;
    const void* data = &size;
    bool changed = false;

    EXPECT_TRUE(controller.GetParameters().GetInternalParamRaw(Standard::kData, size, data, changed));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(data, "xxxxxxxx", 8), 0);
    EXPECT_TRUE(changed);

    // The id counts as internal with or without the top bit.
    controller.GetParameters().GetInternalParamRaw(Standard::kMpeNoteChannels & ~kInternalParamFlag, size,
                                                   data);
    // The size must be known to be 4 before the copy below reads that many bytes. memcpy is used
    // because the pointer gives no promise of float alignment.
    ASSERT_EQ(size, 4u);
    float value = 0.0f;
    std::memcpy(&value, data, sizeof(value));
    EXPECT_FLOAT_EQ(value, 1.0f);

    // Three ways to miss: the invalid id, an internal index the loaded slot does not have, and an
    // internal id in the empty slot. The first of them meets size 4, a set pointer and a true flag
    // left by the reads above, so the resets are really seen.
    for (const uint32_t missing : {kInvalidParamId, kInternalParamFlag | 40u, OfSlot(2, kInternalParamFlag)})
    {
        EXPECT_FALSE(controller.GetParameters().GetInternalParamRaw(missing, size, data, changed));
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(data, nullptr);
        EXPECT_FALSE(changed);
    }
}

// Records the values it is told.
class Listener : public IParamListener
{
public:
    // The id is dropped, so an instance is only useful while registered for a single parameter.
    void OnParamChanged(uint32_t, const ParamValue& value, ParamSource origin) override
    {
        told.push_back({value, origin});
    }
    std::vector<std::pair<ParamValue, ParamSource>> told;
};

// AssignParamValue stores a value without calling listeners, but marks the parameter as changed.
// It refuses data for a float parameter, 9 bytes for the fixed 8-byte one, and an id without a
// parameter, even when the descriptor passed along is a valid one.
TEST_F(ControllerParamsTest, QuietAssignmentChecksKindAndSize)
{
    TestController& controller = *mController;
    const SlotData slotData = controller.GetParameters().GetSlotData(0);
    // The explicit return type hands on the controller's own descriptor. Without it the lambda
    // would return a copy.
    const auto& descriptorOf = [&](uint32_t id) -> const ParamDescriptor&
    { return controller.GetParamDescriptorById(id); };
    Listener listener;
    controller.GetParameters().RegisterParamListener(Standard::kCutoff, &listener);

    ParamValue data(std::string("1234"));
    EXPECT_FALSE(controller.GetParameters().AssignParamValue(
        slotData, descriptorOf(Standard::kCutoff), ParamSource::kController, Standard::kCutoff, data));
    ParamValue tooLong(std::string(9, 'y'));
    EXPECT_FALSE(controller.GetParameters().AssignParamValue(
        slotData, descriptorOf(Standard::kData), ParamSource::kController, Standard::kData, tooLong));
    // A refused value stays with the caller. The same 9 bytes are offered again below to the
    // variable-size parameter.
    EXPECT_EQ(tooLong.GetDataSize(), 9u);
    ParamValue orphan(0.5f);
    EXPECT_FALSE(controller.GetParameters().AssignParamValue(slotData, descriptorOf(Standard::kCutoff),
                                                             ParamSource::kController, 400, orphan));

    // A variable-size parameter takes longer data.
    EXPECT_TRUE(controller.GetParameters().AssignParamValue(slotData, descriptorOf(Standard::kVariableData),
                                                            ParamSource::kController, Standard::kVariableData,
                                                            tooLong));
    EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kVariableData)->GetValue().GetDataSize(), 9u);

    ParamValue value(0.75f);
    BaseParameter* cutoff = controller.GetParameters().GetParameter(Standard::kCutoff);
    ASSERT_TRUE(controller.GetParameters().AssignParamValue(
        slotData, descriptorOf(Standard::kCutoff), ParamSource::kController, Standard::kCutoff, value));
    // An accepted value is taken out of the argument, which is left as a 4-byte float 0. It does
    // not get the former 0.25 back, so callers must not read it as either the new or the old
    // value.
    EXPECT_TRUE(value.EqualsFloat(0.0f));
    EXPECT_EQ(value.GetDataSize(), 4u);
    EXPECT_FLOAT_EQ(cutoff->GetValue().GetFloat(), 0.75f);
    // The new value is visible to the host at once through getParamNormalized, while the listener
    // has heard nothing. The mark is what records that they are still to be told.
    EXPECT_TRUE(cutoff->HasChangedSinceNotified());
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(Standard::kCutoff), 0.75);
    EXPECT_TRUE(listener.told.empty());

    // Even an unchanged value is marked for the listeners.
    ParamValue same(0.75f);
    cutoff->SetParamValue(same, ParamSource::kController, BaseParameter::kNotifyAlways);
    // A new object is needed for each assignment, because a successful one empties its argument.
    ParamValue again(0.75f);
    ASSERT_TRUE(controller.GetParameters().AssignParamValue(
        slotData, descriptorOf(Standard::kCutoff), ParamSource::kController, Standard::kCutoff, again));
    EXPECT_TRUE(cutoff->HasChangedSinceNotified());
}

// A title change is stored in any state, but the host is told only for a host-visible parameter,
// when the text really differs, and when the controller is initialised and neither loading a
// preset nor initialising.
TEST_F(ControllerParamsTest, TitlesTellTheHostOnlyWhenTheyCan)
{
    TestController& controller = *mController;
    fixture::EditRecorder handler;
    controller.setComponentHandler(&handler);
    controller.mInitialised = true;

    // The title is already "Cutoff Title", so nothing is sent. "Brightness" sends one restart, and
    // the empty string, which brings back the instrument's own title, sends the second. That makes
    // the two entries of 16.
    controller.GetParameters().SetParamTitle(Standard::kCutoff, "Cutoff Title");
    EXPECT_TRUE(handler.Restarts().empty());
    controller.GetParameters().SetParamTitle(Standard::kCutoff, "Brightness");
    EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kCutoff)->GetName(), "Brightness");
    controller.GetParameters().SetParamTitle(Standard::kCutoff, "");
    EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kCutoff)->GetName(), "Cutoff Title");
    EXPECT_EQ(handler.Restarts(), (std::vector<Steinberg::int32>{16, 16}));

    // Each blocking state is undone before the next is set, so each one has to hold back the
    // message alone. Clearing the recorded calls first lets the single check at the end cover the
    // whole group.
    handler.calls.clear();
    controller.GetParameters().SetParamTitle(Standard::kMpeEnabled, "Internal");
    controller.GetHostState().ExchangePresetLoading(true);
    controller.GetParameters().SetParamTitle(Standard::kCutoff, "While loading");
    controller.GetHostState().ExchangePresetLoading(false);
    controller.GetHostState().SetInitialising(true);
    controller.GetParameters().SetParamTitle(Standard::kCutoff, "While initialising");
    controller.GetHostState().SetInitialising(false);
    controller.mInitialised = false;
    controller.GetParameters().SetParamTitle(Standard::kCutoff, "Before initialise");
    controller.GetParameters().SetParamTitle(400, "Missing");
    EXPECT_TRUE(handler.Restarts().empty());
    // The last title was stored although no restart was sent.
    EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kCutoff)->GetName(), "Before initialise");
    // The handler is a local that ends before the fixture's controller does, so it has to be
    // detached here.
    controller.setComponentHandler(nullptr);
}

// The setters reach differently far. A new default changes only the parameter, and its descriptor
// keeps 0.5. A new mapping or unit is written to both the parameter and the descriptor.
TEST_F(ControllerParamsTest, DefaultMappingAndUnitUpdates)
{
    TestController& controller = *mController;
    controller.GetParameters().SetParamDefaultValue(Standard::kResonance, 0.1f);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParameter(Standard::kResonance)->GetDefaultValue(), 0.1f);
    EXPECT_FLOAT_EQ(controller.GetParamDescriptorById(Standard::kResonance).mDefaultValue.GetFloat(), 0.5f);

    MappingTools::PotardMapping mapping;
    mapping.min = 20.0f;
    mapping.max = 20000.0f;
    controller.GetParameters().SetParamMapping(Standard::kCutoff, mapping);
    auto* cutoff = dynamic_cast<VstParam*>(controller.GetParameters().GetParameter(Standard::kCutoff));
    ASSERT_NE(cutoff, nullptr);
    // Normalized 1.0 must land on the new maximum, 20000, in the parameter's own mapping as well
    // as in the descriptor's.
    EXPECT_FLOAT_EQ(cutoff->GetMapping().ToPlain(1.0f), 20000.0f);
    EXPECT_FLOAT_EQ(controller.GetParamDescriptorById(Standard::kCutoff).mMapping.ToPlain(1.0f), 20000.0f);

    controller.GetParameters().SetParamUnit(OfSlot(1, Standard::kResonance), "dB");
    EXPECT_EQ(
        static_cast<BaseParameter*>(controller.GetParameters().GetParameter(OfSlot(1, Standard::kResonance)))
            ->GetUnit(),
        "dB");
    EXPECT_EQ(controller.GetParamDescriptorById(OfSlot(1, Standard::kResonance)).mUnit, "dB");
    // Slot 0 holds the same instrument and shares the edited descriptor.
    EXPECT_EQ(controller.GetParamDescriptorById(Standard::kResonance).mUnit, "dB");

    // Nothing to change: no parameter and no descriptor of its own.
    controller.GetParameters().SetParamUnit(OfSlot(2, 0), "m");
    // The lookup for an empty slot returns a descriptor with an empty unit. The "m" must not have
    // been written into it, or other ids without a descriptor could show it too.
    EXPECT_EQ(controller.GetParamDescriptorById(OfSlot(2, 0)).mUnit, "");
    // Nothing is checked afterwards: the call only has to return normally for an id that belongs
    // to no parameter.
    controller.GetParameters().SetParamUnit(kInvalidParamId, "m");
}

// A descriptor lookup returns a reference for any id, so callers get one with an empty name
// instead of a null to test for. The same holds for an instrument number that is not loaded, here
// 98.
TEST_F(ControllerParamsTest, DescriptorsOfAnyId)
{
    TestController& controller = *mController;
    EXPECT_EQ(controller.GetParamDescriptorById(Standard::kCutoff).mName, "Cutoff");
    EXPECT_EQ(controller.GetParamDescriptorById(Standard::kMpeSlideCC).mName, "MPE_SlideCC");
    EXPECT_EQ(controller.GetParameters().GetParamDescriptor(Standard::kCutoff, 98).mName, "");

    // Opened after the first lookups, so that the line counts below cover only the out-of-range
    // ids. The silent ids come first because the check for an empty log has to precede the one
    // that is reported.
    Brenvik::testing::LogCapture capture({"internal"});
    // Ids from 4000000 up fall back silently; slot 3 is reported.
    EXPECT_EQ(controller.GetParamDescriptorById(4000005).mName, "");
    EXPECT_EQ(controller.GetParamDescriptorById(kInternalParamFlag | 4000000).mName, "");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(controller.GetParamDescriptorById(3000001).mName, "");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("out of range param id 3000001. Deduced slot id :3"),
              std::string::npos);
}

// The yes or no answer and the default written to the out-argument are independent. "Cutoff" is
// not saved in the optimized way, yet its 0.25 is written. An unknown name writes nothing, and
// neither does a data parameter, even when the answer is true.
TEST_F(ControllerParamsTest, ChecksByName)
{
    TestController& controller = *mController;
    const int32_t instrument = Standard::kInstrument;
    // -5 lies outside the normalized range of 0 to 1, so finding it again proves that the call
    // left the argument alone.
    float defaultValue = -5.0f;

    EXPECT_TRUE(controller.GetParameters().FindParamIdByName("Cutoff", instrument));
    // The name is also found with a slot prefix in front of it.
    EXPECT_TRUE(controller.GetParameters().FindParamIdByName("_Slot1_Cutoff", instrument));
    EXPECT_FALSE(controller.GetParameters().FindParamIdByName("Cutoff", 51));
    EXPECT_FALSE(controller.GetParameters().IsParamSavedInState("Nothing", defaultValue, instrument));
    EXPECT_FLOAT_EQ(defaultValue, -5.0f);

    EXPECT_TRUE(controller.GetParameters().IsParamOptimizeSave("Optimized", defaultValue, instrument));
    EXPECT_FLOAT_EQ(defaultValue, 0.75f);
    EXPECT_FALSE(controller.GetParameters().IsParamOptimizeSave("Cutoff", defaultValue, instrument));
    EXPECT_FLOAT_EQ(defaultValue, 0.25f);

    EXPECT_TRUE(controller.GetParameters().IsParamSavedInState("Cutoff", defaultValue, instrument));
    EXPECT_FALSE(controller.GetParameters().IsParamSavedInState("MacroSaved", defaultValue, instrument));
    // Saved with a macro change only: not a plain preset value, default given.
    defaultValue = -5.0f;
    EXPECT_FALSE(controller.GetParameters().IsParamSavedInPreset("MacroSaved", defaultValue, instrument));
    EXPECT_FLOAT_EQ(defaultValue, 0.125f);
    EXPECT_TRUE(controller.GetParameters().IsParamSavedInPreset("Resonance", defaultValue, instrument));

    EXPECT_TRUE(controller.GetParameters().IsParamResetOnLoad("ResetOnLoad", instrument));
    EXPECT_FALSE(controller.GetParameters().IsParamResetOnLoad("Cutoff", instrument));

    // A data default leaves the out-argument alone.
    defaultValue = -5.0f;
    EXPECT_TRUE(controller.GetParameters().IsParamSavedInState("Data", defaultValue, instrument));
    EXPECT_FLOAT_EQ(defaultValue, -5.0f);
}

// CacheInternalSettingFromParam reads a parameter, turns its normalized value into the setting's
// own range, and returns true only if the cached number changed.
TEST_F(ControllerParamsTest, CachesTheMpeSettings)
{
    TestController& controller = *mController;
    struct Case
    {
        uint32_t id;
        float value;
        // A pointer to member lets one loop check three different fields of the cached settings.
        int32_t MpeSettings::*field;
        int32_t expected;
    };
    using Mpe = MpeSettings;
    // The rows sit at the ends and steps of each range. Slide CC gives 60 at one half, not 59. The
    // note channels stay within 1 to 15, with 0.9 still giving 14 and 0.94 already 15. The global
    // channel is either 0 or 15 and is still 0 at exactly 0.5.
    const Case cases[] = {
        {Standard::kMpeSlideCC, 1.0f, &Mpe::mSlideCC, 119},
        {Standard::kMpeSlideCC, 0.5f, &Mpe::mSlideCC, 60},
        {Standard::kMpeSlideCC, 0.0f, &Mpe::mSlideCC, 0},
        {Standard::kMpeNoteChannels, 0.0f, &Mpe::mNoteChannelCount, 1},
        {Standard::kMpeNoteChannels, 0.9f, &Mpe::mNoteChannelCount, 14},
        {Standard::kMpeNoteChannels, 0.94f, &Mpe::mNoteChannelCount, 15},
        {Standard::kMpeNoteChannels, 1.0f, &Mpe::mNoteChannelCount, 15},
        {Standard::kMpeGlobalChannel, 0.5f, &Mpe::mGlobalChannel, 0},
        {Standard::kMpeGlobalChannel, 0.51f, &Mpe::mGlobalChannel, 15},
    };
    for (const Case& item : cases)
    {
        ParamValue value(item.value);
        controller.GetParameters().GetParameter(item.id)->SetParamValue(value, ParamSource::kController, 0);
        // The expected answer depends on what was cached before. After the 0.94 row the count is
        // 15, and the 1.0 row gives 15 again, so there the call must return false.
        const int32_t before = controller.GetParameters().GetMpeSettings().*item.field;
        EXPECT_EQ(controller.GetReactions().CacheInternalSettingFromParam(item.id), before != item.expected)
            << item.value;
        EXPECT_EQ(controller.GetParameters().GetMpeSettings().*item.field, item.expected) << item.value;
        // Unchanged the second time.
        EXPECT_FALSE(controller.GetReactions().CacheInternalSettingFromParam(item.id));
    }

    // One half is enough to switch MPE on, unlike the global channel, which needs more than that
    // to move.
    ParamValue on(0.5f);
    controller.GetParameters()
        .GetParameter(Standard::kMpeEnabled)
        ->SetParamValue(on, ParamSource::kController, 0);
    EXPECT_TRUE(controller.GetReactions().CacheInternalSettingFromParam(Standard::kMpeEnabled));
    EXPECT_TRUE(controller.GetParameters().GetMpeSettings().mEnabled);
    EXPECT_FALSE(controller.GetReactions().CacheInternalSettingFromParam(Standard::kMpeEnabled));
    // An id that is not one of the cached settings also returns false.
    EXPECT_FALSE(controller.GetReactions().CacheInternalSettingFromParam(Standard::kCutoff));
}

// Calls OnParamChanged directly, as a listener would be called, and checks that the change reaches
// MIDI learn and the MPE cache.
TEST_F(ControllerParamsTest, ListensToItsOwnMidiAssignSwitch)
{
    TestController& controller = *mController;
    ParamValue on(1.0f);
    controller.GetReactions().OnParamChanged(Standard::kMidiAssign, on, ParamSource::kController);
    EXPECT_TRUE(controller.GetMidiLearn().IsMidiLearnModeOn());
    // A data value counts as off, whatever its text says: "on" ends the learn mode that 1.0
    // started.
    ParamValue data(std::string("on"));
    controller.GetReactions().OnParamChanged(Standard::kMidiAssign, data, ParamSource::kController);
    EXPECT_FALSE(controller.GetMidiLearn().IsMidiLearnModeOn());
    ParamValue slide(1.0f);
    // The parameter is set first here, unlike for the switch above, because caching works from the
    // parameter that the id names, as in the test before.
    controller.GetParameters()
        .GetParameter(Standard::kMpeSlideCC)
        ->SetParamValue(slide, ParamSource::kController, 0);
    controller.GetReactions().OnParamChanged(Standard::kMpeSlideCC, slide, ParamSource::kController);
    EXPECT_EQ(controller.GetParameters().GetMpeSettings().mSlideCC, 119);
}

} // namespace
} // namespace Brenvik::WrapperLib
