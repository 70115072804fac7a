/*
 * Exercises the parameter model through its public interface: lookups by helper index, interfaces
 * and listeners, controller registration, logged reports and title changes. The fixture loads the
 * standard instrument into slot 0 of the normal set only, so slot 1 serves as the slot without
 * instrument. Values are changed directly on the parameter objects, past the model's own value
 * entry, so the counters show what listeners are told. Live-set behaviour is reached by entering a
 * thread's id in the rig's status as the live-load thread.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/fixtures/RolesRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/GuiParamController.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;

// Counts calls without looking at id or value, so one listener registered for several parameters
// gives a running total.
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
        // The code the manager hands out becomes the control's origin tag; it is stored once here
        // and not touched by Rebind.
        mOriginTag = manager->RegisterController(id, this);
    }
    // Unregisters under the current mParamId, so that member must follow each move; otherwise the
    // registry would keep a pointer to a destroyed control.
    ~BoundControl() override { mParamManager->UnregisterController(mParamId, this); }
    void OnValueChanged(const ParamValue&) override { ++changes; }
    // The manager needs the old id to find the registration, so mParamId is overwritten only after
    // the call.
    void Rebind(uint32_t id)
    {
        mParamManager->ChangeRegisteredController(this, mParamId, id);
        mParamId = id;
    }
    int32_t changes = 0;
};

// The parameter model on the controller's roles' fakes, the standard
// instrument in slot 0.
class SlotParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The descriptor tables must exist before the load, since AddParameters throws for an
        // instrument without them.
        fixture::EnsureStandardInstrument();
        rig.Load(0, Standard::kInstrument);
    }

    // The id must belong to a loaded parameter, as the pointer is used unchecked. The value is a
    // named local because SetParamValue takes it by non-const reference.
    void Change(uint32_t id, float value)
    {
        ParamValue newValue(value);
        parameters.GetParameter(id)->SetParamValue(newValue, ParamSource::kController,
                                                   BaseParameter::kNotifyAlways);
    }

    // Declared before the reference below, which is bound to a member of the rig.
    fixture::RolesRig rig;
    SlotParameters& parameters = rig.parameters;
};

TEST_F(SlotParametersTest, IdLookupsStayInsideTheTables)
{
    EXPECT_EQ(parameters.GetInternalParamId(InternalParamIds::kMpeEnabled, 0), Standard::kMpeEnabled);
    EXPECT_EQ(parameters.GetReservedInternalParamId(InternalParamIds::kMidiAssign, 0), Standard::kMidiAssign);
    EXPECT_EQ(parameters.GetReservedVstParamId(3, 0), Standard::kProgramChange);
    // Each pair breaks one bound: 69 is one past the last internal index, 3 one past the last
    // slot, and the negative values test the lower end of the signed arguments.
    const std::pair<int32_t, int32_t> outside[] = {{69, 0}, {0, 3}, {-1, 0}, {0, -1}};
    for (const auto& [index, slot] : outside)
        EXPECT_FALSE(parameters.GetInternalParamId(index, slot)) << index << "," << slot;
    EXPECT_FALSE(parameters.GetReservedVstParamId(34, 0));
    EXPECT_FALSE(parameters.GetReservedInternalParamId(25, 0));
    EXPECT_TRUE(parameters.HasReservedInternalParam(InternalParamIds::kMidiChannel, 0));
    // CPU is a valid index whose name the standard instrument lacks, so the answer comes from an
    // absent entry and not from the range check.
    EXPECT_FALSE(parameters.HasReservedInternalParam(InternalParamIds::kCpu, 0));
}

// Shows the two ways of reporting absence: functions returning an optional, a pointer or a bool
// answer with nothing, null or false, while those returning a reference have no such value and
// throw.
TEST_F(SlotParametersTest, ASlotWithoutInstrumentAnswersNullOrThrowsByName)
{
    for (int32_t index = 0; index < 69; ++index)
        EXPECT_FALSE(parameters.GetInternalParamId(index, 1));
    EXPECT_EQ(parameters.GetInternalParamInterface(0, 1), nullptr);
    EXPECT_EQ(parameters.GetConstInternalParamInterface(0, 1), nullptr);
    AccessorsListener listener;
    EXPECT_FALSE(parameters.AddInternalListener(0, 1, &listener));
    EXPECT_FALSE(parameters.AddReservedInternalListener(5, 1, &listener));
    EXPECT_FALSE(parameters.RemoveInternalListener(0, 1, &listener));

    // Turns the exception into its text, so one comparison covers type and wording. Anything other
    // than std::out_of_range escapes and fails the test.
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
    // The messages name the helper, as an absent one has no id to print. Two calls fail because
    // slots 1 and 2 are empty, two because the instrument in slot 0 lacks the name.
    EXPECT_EQ(messageOf([&] { parameters.GetReservedInternalParamInterface(5, 1); }),
              "ParamInterface for reserved internal MIDI Channel not found");
    EXPECT_EQ(messageOf([&] { parameters.GetConstReservedInternalParamInterface(6, 0); }),
              "ParamInterface for reserved internal CPU not found");
    EXPECT_EQ(messageOf([&] { parameters.GetReservedVstParamInterface(3, 2); }),
              "ParamInterface for reserved vst VST_ProgramChange_0 not found");
    EXPECT_EQ(messageOf([&] { parameters.GetConstReservedVstParamInterface(5, 0); }),
              "ParamInterface for reserved vst Browse Preset not found");
}

TEST_F(SlotParametersTest, InterfacesByIndex)
{
    ParamInterface* mpe = parameters.GetInternalParamInterface(InternalParamIds::kMpeEnabled, 0);
    ASSERT_NE(mpe, nullptr);
    EXPECT_EQ(mpe->GetId(), Standard::kMpeEnabled);
    // Comparing addresses shows that the const and the modifiable lookup give the same object, not
    // equal copies.
    EXPECT_EQ(parameters.GetConstInternalParamInterface(InternalParamIds::kMpeEnabled, 0), mpe);
    EXPECT_EQ(parameters.GetReservedInternalParamInterface(InternalParamIds::kMidiChannel, 0).GetName(),
              "MIDI Channel");
    EXPECT_EQ(parameters.GetConstReservedVstParamInterface(3, 0).GetId(), Standard::kProgramChange);
    EXPECT_EQ(&parameters.GetReservedVstParamInterface(3, 0),
              &parameters.GetConstReservedVstParamInterface(3, 0));
}

TEST_F(SlotParametersTest, UnknownIdsThrowAfterAReport)
{
    // The capture has to exist before the failing call, because the report is written on the way
    // to the exception.
    Brenvik::testing::LogCapture capture({"internal"});
    const uint32_t unknown = kInternalParamFlag | 400u;
    try
    {
        parameters.GetConstParamInterface(unknown);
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

    EXPECT_THROW(parameters.GetParamInterface(kInvalidParamId), std::out_of_range);
    // A null listener is accepted for a known parameter, but it does not spare an unknown id the
    // exception.
    EXPECT_THROW(parameters.RegisterParamListener(kInvalidParamId, nullptr), std::out_of_range);
    EXPECT_THROW(parameters.RegisterParamListener(300, nullptr), std::out_of_range);
}

TEST_F(SlotParametersTest, ListenersRegisterOncePerId)
{
    AccessorsListener listener;
    ParamInterface& first = parameters.RegisterParamListener(Standard::kResonance, &listener);
    // The same listener joins twice for one id, yet the single change below gives one call, not
    // two.
    ParamInterface& second = parameters.RegisterParamListener(Standard::kResonance, &listener);
    EXPECT_EQ(&first, &second);
    Change(Standard::kResonance, 0.3f);
    EXPECT_EQ(listener.calls, 1);

    // Without a listener the interface is still given.
    EXPECT_EQ(&parameters.RegisterParamListener(Standard::kResonance, nullptr), &first);

    EXPECT_TRUE(parameters.AddReservedInternalListener(InternalParamIds::kMidiChannel, 0, &listener));
    EXPECT_TRUE(parameters.AddInternalListener(InternalParamIds::kMpeEnabled, 0, &listener));
    Change(Standard::kMidiChannel, 0.5f);
    Change(Standard::kMpeEnabled, 1.0f);
    // One call from the resonance change plus one each from MIDI channel and MPE makes 3.
    EXPECT_EQ(listener.calls, 3);
    EXPECT_TRUE(parameters.RemoveReservedInternalListener(InternalParamIds::kMidiChannel, 0, &listener));
    EXPECT_TRUE(parameters.RemoveInternalListener(InternalParamIds::kMpeEnabled, 0, &listener));
    // Both values differ from the ones set before, so the unchanged total is due to the removal
    // and not to an equal value.
    Change(Standard::kMidiChannel, 0.25f);
    Change(Standard::kMpeEnabled, 0.0f);
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(SlotParametersTest, LiveLoadsReadTheLiveTables)
{
    fixture::InstrumentBuilder other(62);
    // Descriptor tables are shared by the whole process, so when the test runs again they are
    // already filled and must not get the same names twice.
    if (other.IsEmpty())
    {
        // Takes index 0, so that MPE_Enabled gets index 1 and thereby the id kInternalParamFlag |
        // 1 expected below.
        other.AddInternal("Spare");
        other.AddInternal("MPE_Enabled");
    }
    rig.Load(0, 62, /*live=*/true);
    AccessorsListener listener;
    std::optional<uint32_t> liveId;
    uint32_t liveInterface = 0;
    std::string liveName;
    // The live-set rule goes by the calling thread, so the lookups need a thread of their own.
    // Joining at once keeps the captured locals alive and lets the results be read without a lock.
    std::thread(
        [&]
        {
            // Must come first: until the status holds this thread's id, its lookups would go to
            // the normal tables.
            rig.status.liveLoadThread = std::this_thread::get_id();
            liveId = parameters.GetInternalParamId(InternalParamIds::kMpeEnabled, 0);
            // Described by the live slot's instrument.
            liveName = parameters.GetParamDescriptorById(kInternalParamFlag | 1u).mName;
            liveInterface = parameters.GetInternalParamInterface(InternalParamIds::kMpeEnabled, 0)->GetId();
            parameters.AddInternalListener(InternalParamIds::kMpeEnabled, 0, &listener);
        })
        .join();

    EXPECT_EQ(liveId, kInternalParamFlag | 1u);
    EXPECT_EQ(liveInterface, kInternalParamFlag | 1u);
    EXPECT_EQ(liveName, "MPE_Enabled");
    // The live registration waits in the live bank; the normal parameter's
    // listeners are untouched.
    EXPECT_TRUE(parameters.GetListenerRegistry().HasListener(kInternalParamFlag | 1u, &listener,
                                                             ParamListenerRegistry::Bank::kSecondary));
    // The live-load id is still set here, but it names the other thread, so this one keeps reading
    // the normal tables.
    EXPECT_EQ(parameters.GetInternalParamId(InternalParamIds::kMpeEnabled, 0), Standard::kMpeEnabled);
}

TEST_F(SlotParametersTest, RegistrationCodesAndRebinding)
{
    BoundControl first(&parameters, Standard::kCutoff);
    EXPECT_EQ(first.GetOriginTag(), ParamSource::kFirstRegistered);
    // Each call uses up a code, even for an id without parameter (14) or for a repeated
    // registration (16). The results are not stored, so the control's tag stays the first one.
    EXPECT_EQ(parameters.RegisterController(kInvalidParamId, &first), SourceOfCode(14));
    BoundControl second(&parameters, Standard::kResonance);
    EXPECT_EQ(second.GetOriginTag(), SourceOfCode(15));
    // Registering again adds nothing.
    EXPECT_EQ(parameters.RegisterController(Standard::kCutoff, &first), SourceOfCode(16));
    Change(Standard::kCutoff, 0.4f);
    EXPECT_EQ(first.changes, 1);

    // Moves the registration without a new code. The next cutoff change no longer reaches this
    // control and the resonance change reaches both, which gives 1 + 1 = 2 here and 1 for the
    // second.
    first.Rebind(Standard::kResonance);
    Change(Standard::kCutoff, 0.45f);
    Change(Standard::kResonance, 0.7f);
    EXPECT_EQ(first.changes, 2);
    EXPECT_EQ(first.GetOriginTag(), ParamSource::kFirstRegistered);
    EXPECT_EQ(second.changes, 1);
}

TEST_F(SlotParametersTest, UnregisteringAnUnknownIdIsReported)
{
    BoundControl control(&parameters, Standard::kCutoff);
    Brenvik::testing::LogCapture capture({"internal"});
    // Only the lookup of 300 fails; the control's real registration under the cutoff id is not
    // touched.
    parameters.UnregisterController(300, &control);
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
    // Moving away from 301 looks that id up as the old one, and this is where its absence gets
    // reported. The move still completes, as the following change shows.
    EXPECT_EQ(capture.Matching("[LOG] ## inOldParamId = 301\n").size(), 1u);
    Change(Standard::kCutoff, 0.1f);
    EXPECT_EQ(control.changes, 1);
}

// The parameter model on the roles' fakes: the normal set's slot 0 builds
// the host's order through the product's ranks, the live set does not; a
// title change asks the host to read the titles again only once
// initialised, and never for an internal parameter.
TEST(SlotParametersAloneTest, BuildsOnItsOwnStateAndAsksTheHostForTitlesOnceInitialised)
{
    fixture::EnsureStandardInstrument();
    fixture::RolesRig rig;
    SlotParameters& parameters = rig.parameters;
    std::vector<int32_t>& restarts = rig.host.restarts;
    int32_t& ranked = rig.rules.ranked;

    ASSERT_TRUE(rig.Load(0, Standard::kInstrument));
    // Kept as a baseline: the live load of the same instrument must not ask for a single further
    // rank.
    const int32_t rankedByNormal = ranked;
    EXPECT_GT(rankedByNormal, 0);
    ASSERT_TRUE(rig.Load(0, Standard::kInstrument, /*live=*/true));
    EXPECT_EQ(ranked, rankedByNormal);
    EXPECT_EQ(rig.sets.slots[0].mInstrumentId, Standard::kInstrument);
    ASSERT_NE(parameters.GetParameter(Standard::kCutoff), nullptr);
    // The model's own sets hold it; another model's none.
    EXPECT_GT(rig.sets.host.getParameterCount(), 0);
    // The descriptor tables are common to both rigs, the parameters are not: a second model starts
    // without any.
    fixture::RolesRig other;
    EXPECT_EQ(other.parameters.GetParameter(Standard::kCutoff), nullptr);

    parameters.SetParamTitle(Standard::kCutoff, "Tone");
    EXPECT_TRUE(restarts.empty());
    rig.status.initialised = true;
    parameters.SetParamTitle(Standard::kCutoff, "Brightness");
    parameters.SetParamTitle(Standard::kMidiChannel, "Channel");
    // Exactly one restart from three title changes: the first came before initialisation, and the
    // last concerns an internal parameter. The names below show that the title itself is stored
    // for both kinds.
    EXPECT_EQ(restarts, std::vector<int32_t>{Steinberg::Vst::kParamTitlesChanged});
    EXPECT_EQ(parameters.GetParameter(Standard::kCutoff)->GetName(), "Brightness");
    EXPECT_EQ(parameters.GetParameter(Standard::kMidiChannel)->GetName(), "Channel");
}

} // namespace
} // namespace Brenvik::WrapperLib
