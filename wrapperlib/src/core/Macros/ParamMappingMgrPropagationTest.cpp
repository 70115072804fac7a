/*
 * Checks how a source's value travels along mappings and instrument links, on the message thread
 * through manager and controller and on the audio side through published snapshots. The first
 * fixture edits curve and base parameters, moves a macro, and compares the written values with
 * what a snapshot computes from a value table. The links and roles fixtures mostly move sources
 * through the controller, then look at targets, log, selector or host calls. The last tests fill
 * curves and snapshots by hand, so Index or Resolve has to run once the data is in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Macros/MappingSnapshot.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"
#include "wrapperlib/src/core/Macros/fixtures/SelectionRig.h"
#include "wrapperlib/src/core/VST3/fixtures/EditRecorder.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;

// Each test of this fixture begins with one mapping, Macro1's mapping 0 onto Cutoff. A test that
// needs a second target adds it as mapping 1, so the ids taken from M::kIds with index 0 belong to
// Cutoff and those with index 1 to the added target.
class ParamMappingMgrPropagationTest : public fixture::MacroRigTest
{
protected:
    void SetUp() override
    {
        MacroRigTest::SetUp();
        MapTo(M::kMacro1, 0, M::kCutoff);
    }
    // Changes the value a mapping adds to, not the parameter's current value. The publish belongs
    // to the same message-thread call, because readers copy their base values from the snapshot
    // and would otherwise still get the old ones.
    void SetBase(uint32_t id, float value)
    {
        OnMessageThread(
            [&]
            {
                ParamMappingMgr::SetBaseValue(id, manager->GetBaseValues(), value);
                manager->PublishSnapshot();
            });
    }
    // Hands the value to the manager directly instead of writing the macro with Set, so the tests
    // see the manager's own propagation.
    void Move(uint32_t macro, float value)
    {
        OnMessageThread([&]
                        { manager->OnMacroValueChanged(ParamSource::kMacroEdit, macro, ParamValue(value)); });
    }
    // The audio side's value table: the controller's current values.
    struct Table
    {
        std::vector<float> vst;
        std::vector<float> internal;
        ParamMappingMgr::ValueTable view{};
    };
    Table ReadTable()
    {
        Table table;
        const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetInstance()->At(M::kInstrument);
        // The loop index doubles as the parameter id, so an entry's position in the vector is its
        // id. That is why a test can later replace a macro's entry with table.vst[M::kMacro1].
        for (uint32_t k = 0; k < descriptors.GetVstParamDescriptors().size(); ++k)
            table.vst.push_back(Value(k));
        for (uint32_t k = 0; k < descriptors.GetInternalParamDescriptors().size(); ++k)
        {
            const ParamValue& value =
                controller.GetParameters().GetParameter(kInternalParamFlag | k)->GetValue();
            // A value that is not a float still takes a place, as 0, so that the entries behind it
            // keep their index.
            table.internal.push_back(value.IsFloat() ? value.GetFloat() : 0.0f);
        }
        // The view stores the addresses of the two vectors, not copies of their values. Only entry
        // 0 is filled, as these tests stay within the first slot.
        table.view[0] = {&table.vst, &table.internal};
        return table;
    }
};

TEST_F(ParamMappingMgrPropagationTest, AmountsAndCurvesMoveTheTarget)
{
    SetBase(M::kCutoff, 0.5f);
    struct Case
    {
        const char* label;
        float amount;
        float steps;
        float macro;
        float expected;
    };
    const float active = 1.0f / 3.0f; // one segment
    // The response at macro 0.3 is 0.2 + 0.3 * (0.6 - 0.2) = 0.32. The amount scales it from -1 at
    // 0, through nothing at 0.5, to +1 at 1. At macro 1 the response is 0.6, so the sums 0.5 + 0.6
    // = 1.1 and 0.5 - 0.6 = -0.1 show both clamps. Without an active segment the macro's 0.3 is
    // added as it is, giving 0.8.
    const Case cases[] = {
        {"amount 0.5 adds nothing", 0.5f, active, 0.3f, 0.5f},
        {"amount 1 adds the response", 1.0f, active, 0.3f, 0.5f + 0.32f},
        {"amount 0 subtracts it", 0.0f, active, 0.3f, 0.5f - 0.32f},
        {"no active segment: the macro's value", 1.0f, 0.0f, 0.3f, 0.8f},
        {"clamped above", 1.0f, active, 1.0f, 1.0f},
        {"clamped below", 0.0f, active, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The curve rises from 0.2 to 0.6 over the macro's range.
        Set(M::kIds.Level(0, 0), 0.2f);
        Set(M::kIds.Level(0, 1), 0.6f);
        Set(M::kIds.Amount(0), c.amount);
        Set(M::kIds.Steps(0), c.steps);
        // The move comes after the curve, amount and step edits, so the values checked below are
        // computed from this case's settings and not from those of the case before.
        Move(M::kMacro1, c.macro);
        EXPECT_NEAR(Value(M::kCutoff), c.expected, 1e-6f) << c.label;
        EXPECT_NEAR(Value(M::kIds.Total(0)), c.expected, 1e-6f) << c.label;
    }
    // The target keeps its base value throughout.
    EXPECT_FLOAT_EQ(manager->GetBaseValues()[0].second, 0.5f);
}

TEST_F(ParamMappingMgrPropagationTest, ATwoStateTargetTakesTheSegmentStart)
{
    // Set up after Cutoff, as mapping 1 of the same macro.
    MapTo(M::kMacro1, 1, M::kSwitch);
    SetBase(M::kSwitch, 0.0f);
    // One segment over the macro's range (the mapping bent the shared
    // macro's curve to keep the switch's state).
    Set(M::kIds.Steps(1), 1.0f / 3.0f);
    Set(M::kIds.Position(1, 1), 1.0f);
    Set(M::kIds.Level(1, 0), 0.25f);
    Set(M::kIds.Level(1, 1), 1.0f);
    // Between the levels 0.25 and 1, a straight line would give 0.25 + 0.9 * 0.75 = 0.925 here. A
    // switch holds the level of the segment's start instead, so 0.25 is expected even this close
    // to the end.
    Move(M::kMacro1, 0.9f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Total(1)), 0.25f);
}

TEST_F(ParamMappingMgrPropagationTest, MessageThreadAndAudioSideGiveEqualTotals)
{
    // The macro drives Cutoff and Level through curves that are not the
    // identity.
    MapTo(M::kMacro1, 1, M::kLevel);
    SetBase(M::kCutoff, 0.4f);
    SetBase(M::kLevel, 0.1f);
    Set(M::kIds.Level(0, 1), 0.7f);
    Set(M::kIds.Amount(0), 0.25f);
    Set(M::kIds.Level(1, 0), 0.3f);
    Set(M::kIds.Amount(1), 0.8f);
    // Two segments each: one curve turns back on itself, the other rises in
    // two steps.
    Set(M::kIds.Steps(0), 1.0f);
    Set(M::kIds.Level(0, 2), 0.5f);
    Set(M::kIds.Steps(1), 1.0f);
    Set(M::kIds.Position(1, 1), 0.4f);
    Set(M::kIds.Position(1, 2), 1.0f);
    Set(M::kIds.Level(1, 2), 0.9f);
    // SetBase published before the curves were edited, so another snapshot is published once the
    // edits are complete and the readers below work on the finished curves.
    OnMessageThread([&] { manager->PublishSnapshot(); });

    // The inputs include both ends of the range and 0.4, which is exactly where the second curve
    // passes from its first segment to its second.
    for (const float macro : {0.0f, 0.35f, 0.4f, 0.8f, 1.0f})
    {
        Table table = ReadTable();
        // The controller has not been told of this macro value yet, so the table gets it by hand.
        // Otherwise the audio side would compute from the macro value of the previous round.
        table.vst[M::kMacro1] = macro;
        ParamMappingMgr::ValuePairs output;
        output.reserve(16);
        ParamMappingMgr::BaseValueList base;
        base.reserve(16);
        {
            const ParamMappingMgr::SnapshotReader snapshot(*manager);
            ASSERT_TRUE(snapshot);
            // The base list starts empty with room reserved. It has to be filled from the same
            // snapshot that does the computing, so that targets and bases belong together.
            snapshot->CopyBaseValues(base);
            ASSERT_TRUE(snapshot->ComputeMappedValues(M::kMacro1, macro, table.view, output, base));
        }
        // Runs after the audio side has finished, so the snapshot's result cannot simply repeat
        // values that the message thread has already written. The output pairs are then compared
        // in mapping order, Cutoff before Level.
        Move(M::kMacro1, macro);
        ASSERT_EQ(output.size(), 2u) << macro;
        EXPECT_EQ(output[0].first, M::kCutoff);
        EXPECT_FLOAT_EQ(output[0].second, Value(M::kCutoff)) << macro;
        EXPECT_EQ(output[1].first, M::kLevel);
        EXPECT_FLOAT_EQ(output[1].second, Value(M::kLevel)) << macro;
    }
}

TEST_F(ParamMappingMgrPropagationTest, TheAudioSideNeitherAllocatesNorOverrunsItsLists)
{
    MapTo(M::kMacro1, 1, M::kLevel);
    Table table = ReadTable();
    ParamMappingMgr::ValuePairs output;
    // The lists get their room, and the table is read, before counting starts. Only the work
    // between start and stop is measured: taking a reader, copying bases, computing targets and
    // summing contributions.
    output.reserve(8);
    ParamMappingMgr::BaseValueList base;
    base.reserve(8);

    ::Brenvik::testing::StartCountingAllocations();
    bool computed = false;
    {
        const ParamMappingMgr::SnapshotReader snapshot(*manager);
        snapshot->CopyBaseValues(base);
        computed = snapshot->ComputeMappedValues(M::kMacro1, 0.5f, table.view, output, base);
        snapshot->SumContributions(M::kCutoff, table.view);
    }
    // Counting stops before the first expectation after the block, so allocations made by the test
    // framework do not enter the result.
    EXPECT_EQ(::Brenvik::testing::StopCountingAllocations(), 0);
    EXPECT_TRUE(computed);
    EXPECT_EQ(output.size(), 2u);

    // A full output list ends the work instead of growing.
    ParamMappingMgr::ValuePairs small;
    // The macro has two targets but there is room for one. The first result is stored, the second
    // is refused and the call returns false. The capacity check proves that the list was not
    // reallocated.
    small.reserve(1);
    base.clear();
    const ParamMappingMgr::SnapshotReader snapshot(*manager);
    EXPECT_FALSE(snapshot->ComputeMappedValues(M::kMacro1, 0.5f, table.view, small, base));
    EXPECT_EQ(small.size(), 1u);
    EXPECT_EQ(small.capacity(), 1u);
}

TEST_F(ParamMappingMgrPropagationTest, ASnapshotLivesUntilItsLastReaderLetsGo)
{
    const MappingSnapshot* first = nullptr;
    {
        // While this reader is in scope it keeps its snapshot alive, although MapTo publishes a
        // newer one. The old snapshot still answers with Cutoff, and a reader taken afterwards
        // gets a different object.
        const ParamMappingMgr::SnapshotReader held(*manager);
        first = held.get();
        MapTo(M::kMacro1, 1, M::kLevel);
        // Still readable: retired, not freed.
        EXPECT_GE(manager->GetRetiredSnapshotCount(), 1u);
        uint32_t target = 0;
        EXPECT_TRUE(held->FirstTarget(M::kMacro1, target));
        EXPECT_EQ(target, M::kCutoff);
        const ParamMappingMgr::SnapshotReader now(*manager);
        EXPECT_NE(now.get(), first);
    }
    // Both readers are gone at this point. Publishing is also what clears out retired snapshots,
    // so the count has to be 0 after this call. The pointer kept in first was only ever compared
    // as an address.
    OnMessageThread([&] { manager->PublishSnapshot(); });
    EXPECT_EQ(manager->GetRetiredSnapshotCount(), 0u);
}

namespace S = fixture::Selection;

// The instrument's links, as its mapping file gives them.
class ParamMappingMgrLinksTest : public fixture::SelectionRigTest
{
protected:
    // gtest constructs the fixture before it calls SetUp, so the XML is in place when the base
    // fixture sets up.
    ParamMappingMgrLinksTest()
    {
        // A link without a condition writes its value outright. With linked_if_value, the linked
        // parameter must currently hold that value: Level sets Drive to 0.3 only while Drive is
        // 0.5, and then Cutoff to 0.6 only while Cutoff is 0.25. A first target that is missing or
        // fails its condition ends the link, while a failing second one leaves the first applied.
        mappingXml = R"(<rootnode><defaultmappingmacro name="Links"><macro name="Bright">
            <link name="Cutoff" linked_param="Drive" linked_value="0.9" linked_param2="Level" linked_value2="0.1"/>
            <link name="Level" linked_param="Drive" linked_value="0.3" linked_if_value="0.5"
                  linked_param2="Cutoff" linked_value2="0.6" linked_if_value2="0.25"/>
            <link name="Macro1" linked_param="Missing" linked_value="1" linked_param2="Cutoff" linked_value2="1"/>
            <link name="Pad" linked_param="Level" linked_value="0.4" linked_param2="Missing" linked_value2="0.2"/>
            <link name="Macro2" linked_param="Drive" linked_value="0.7" linked_if_value="0.5"
                  linked_param2="Level" linked_value2="0" linked_if_value2="0.5"/>
            <link name="Nobody" linked_param="Drive" linked_value="0"/>
            <link name="Drive" linked_param="Knob" linked_value="0.8"/>
          </macro></defaultmappingmacro></rootnode>)";
    }
    static constexpr uint32_t kCutoff = M::kCutoff;
    static constexpr uint32_t kLevel = M::kLevel;
    static constexpr uint32_t kDrive = M::kDrive;
};

TEST_F(ParamMappingMgrLinksTest, LinkedParametersFollowTheirSource)
{
    // Links that name a missing target are kept in the list as well, so all seven entries of the
    // XML count.
    ASSERT_EQ(manager->Config().GetInstrumentDefaultParams()[S::kInstrument].links.size(), 7u);
    struct Case
    {
        const char* label;
        int32_t source;
        uint32_t id;
        float driveBefore;
        float cutoff;
        float level;
        float drive;
    };
    // Each row gives the source code and id passed in, Drive's value beforehand, and the three
    // values expected afterwards. Cutoff starts at 0.25 and Level at 0.75, so a row ending with
    // these and an unchanged Drive means that no link was applied. Codes 2 and 8 apply links,
    // while 0, 1 and 4 do not.
    const Case cases[] = {
        {"a mapped value moves", 8, kCutoff, 0.5f, 0.25f, 0.1f, 0.9f},
        {"a forwarded value moves", 2, kCutoff, 0.5f, 0.25f, 0.1f, 0.9f},
        {"a load", 0, kCutoff, 0.5f, 0.25f, 0.75f, 0.5f},
        {"the host", 1, kCutoff, 0.5f, 0.25f, 0.75f, 0.5f},
        {"a slot update", 4, kCutoff, 0.5f, 0.25f, 0.75f, 0.5f},
        {"both conditions hold", 2, kLevel, 0.5f, 0.6f, 0.75f, 0.3f},
        {"the first condition fails: neither target", 2, kLevel, 0.4f, 0.25f, 0.75f, 0.4f},
        {"the second condition fails", 8, M::kMacro2, 0.5f, 0.25f, 0.75f, 0.7f},
        {"a missing first target: not the second either", 2, M::kMacro1, 0.5f, 0.25f, 0.75f, 0.5f},
        {"a missing second target: the first still", 2, S::kPad, 0.5f, 0.25f, 0.4f, 0.5f},
        {"an id no link names", 2, S::kPad2, 0.5f, 0.25f, 0.75f, 0.5f},
        {"an unknown id", 2, 4711, 0.5f, 0.25f, 0.75f, 0.5f},
        {"no parameter", 2, kInvalidParamId, 0.5f, 0.25f, 0.75f, 0.5f},
        {"a parameter of another slot", 2, MakeParamId(1, kCutoff), 0.5f, 0.25f, 0.75f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Restores all three parameters, since the previous row may have changed any of them and
        // the conditions compare against their current values.
        Set(kCutoff, 0.25f, ParamSource::kMapping);
        Set(kLevel, 0.75f, ParamSource::kMapping);
        Set(kDrive, c.driveBefore, ParamSource::kMapping);
        OnMessageThread([&] { manager->ApplyInstrumentLinks(SourceOfCode(c.source), c.id); });
        EXPECT_FLOAT_EQ(Value(kCutoff), c.cutoff) << c.label;
        EXPECT_FLOAT_EQ(Value(kLevel), c.level) << c.label;
        EXPECT_FLOAT_EQ(Value(kDrive), c.drive) << c.label;
    }
}

TEST_F(ParamMappingMgrLinksTest, MovingASourceAppliesTheLinksOfItsTarget)
{
    // Through the controller, as the user moves them: Knob forwards to
    // Cutoff, Pad (shown with slot 0) maps to Level.
    ParamMappingMgr& own = OwnManager();
    AddSingleSource(S::kKnob, S::kKnobHolder, static_cast<int32_t>(kCutoff), "Knob_Mapped", &own);
    AddSingleSource(S::kPad, S::kPadHolder, static_cast<int32_t>(kLevel), "Pad_Mapped", &own);
    Set(kDrive, 0.5f, ParamSource::kMapping);
    // The knob passes 0.35 on to Cutoff, and Cutoff's link then sets Drive to 0.9 and Level to
    // 0.1.
    Set(S::kKnob, 0.35f, ParamSource::kMacroEdit);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.35f);
    EXPECT_FLOAT_EQ(Value(kDrive), 0.9f);
    EXPECT_FLOAT_EQ(Value(kLevel), 0.1f);

    Set(kDrive, 0.5f, ParamSource::kMapping);
    // A write with the mapping source sets off no link. If this one did, Cutoff's link would move
    // Drive to 0.9, Level's condition on 0.5 would fail, and the 0.3 and 0.6 expected below could
    // not come about.
    Set(kCutoff, 0.25f, ParamSource::kMapping);
    Set(S::kPad, 0.6f, ParamSource::kController);
    EXPECT_FLOAT_EQ(Value(kDrive), 0.3f);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.6f);
}

TEST_F(ParamMappingMgrLinksTest, ALinkBackToItsSourceEnds)
{
    // Knob forwards to Drive, whose link sets Knob: each write of Knob
    // moves Drive again.
    ParamMappingMgr& own = OwnManager();
    AddSingleSource(S::kKnob, S::kKnobHolder, static_cast<int32_t>(kDrive), "Knob_Mapped", &own);
    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    // Knob sends 0.35 to Drive, Drive's link writes 0.8 to Knob, and Knob sends that 0.8 to Drive.
    // Both values have settled by then, but Drive's link would fire again. The chain is cut there
    // and reported exactly once.
    Set(S::kKnob, 0.35f, ParamSource::kMacroEdit);
    EXPECT_FLOAT_EQ(Value(S::kKnob), 0.8f);
    EXPECT_FLOAT_EQ(Value(kDrive), 0.8f);
    EXPECT_EQ(log.Matching("instrument links loop back to " + std::to_string(kDrive)).size(), 1u);
}

// A knob linked one to one to its target follows it, and its selectors say
// again what it drives.
TEST_F(ParamMappingMgrLinksTest, ALinkedSourceFollowsItsTargetWithItsLabels)
{
    // The source is added without a target (-1) and linked by MapTo afterwards.
    AddSingleSource(S::kKnob, S::kKnobHolder, -1, "Knob_Mapped");
    MapTo(S::kKnob, 0, kCutoff);
    fixture::SelectorRecord selector;
    OnMessageThread([&] { manager->GetSlotState(0).paramSelectors[S::kKnob].push_back(&selector); });
    // Emptied so that the text and the single entry checked below can only come from the
    // propagation that follows.
    selector.text.clear();
    selector.paramDefined.clear();

    OnMessageThread([&]
                    { manager->PropagateMappedValue(ParamSource::kController, kCutoff, ParamValue(0.4f)); });
    EXPECT_FLOAT_EQ(Value(S::kKnob), 0.4f);
    EXPECT_EQ(selector.text, manager->GetMappedParamDisplayName(kCutoff, false));
    EXPECT_FALSE(selector.text.empty());
    EXPECT_EQ(selector.paramDefined, std::vector<int>{1});
    // The slot state holds the address of a local object, so the entry has to go before selector
    // leaves its scope.
    OnMessageThread([&] { manager->GetSlotState(0).paramSelectors.erase(S::kKnob); });
}

// The mapping roles as the controller's value pipeline hands their changes on.
class ParamMappingMgrRolesTest : public fixture::SelectionRigTest
{
};

TEST_F(ParamMappingMgrRolesTest, AMappingsParametersReachItsTarget)
{
    ParamMappingMgr& own = OwnManager();
    OnMessageThread([&] { own.SetMappedParameterModel(M::kMacro1, M::kCutoff, 0); });
    // The macro took Cutoff where it stands, 0.25, at full depth.
    ASSERT_FLOAT_EQ(Value(M::kMacro1), 0.25f);
    // Only one mapping was made, so a last argument of 1 finds nothing. The lookup takes the
    // source's own name and does not answer to the name with the _Mapped suffix.
    EXPECT_EQ(own.FindMappedParamByName("Macro1", 0, 0), static_cast<int32_t>(M::kCutoff));
    EXPECT_EQ(own.FindMappedParamByName("Macro1", 0, 1), -1);
    EXPECT_EQ(own.FindMappedParamByName("Macro1_Mapped", 0, 0), -1);

    // The base and minimum of macro 1's first mapping name their macro and
    // their mapping, as the contents file gives them.
    ParamDescriptor& base = fixture::Descriptor(S::kInstrument, M::kIds.Base(0));
    ParamDescriptor& minimum = fixture::Descriptor(S::kInstrument, M::kIds.Min(0));
    base.mMappingIndex = 0;
    minimum.mMappingIndex = 0;
    // The macro stands at 0.25 and adds all of it, so a base of 0.5 should bring Cutoff to 0.5 +
    // 0.25 = 0.75.
    Set(M::kIds.Base(0), 0.5f, ParamSource::kController);
    // An edit of the curve's range is a host gesture on the target.
    int32_t edited = -1;
    OnMessageThread(
        [&]
        {
            controller.GetGestures().BeginEdit(ParamSource::kMacroEdit, M::kIds.Min(0));
            // Has to be read between begin and end, because ending the gesture sets the edited id
            // back to -1.
            edited = controller.GetGestures().GetEditedParamId();
            controller.GetGestures().EndEdit(ParamSource::kMacroEdit, M::kIds.Min(0));
        });
    // The references change the descriptors in place, so the indexes are put back before the
    // results are checked.
    base.mMappingIndex = -1;
    minimum.mMappingIndex = -1;
    EXPECT_FLOAT_EQ(Value(M::kCutoff), 0.75f);
    EXPECT_EQ(edited, static_cast<int32_t>(M::kCutoff));
    EXPECT_EQ(controller.GetGestures().GetEditedParamId(), -1);
}

TEST_F(ParamMappingMgrRolesTest, AWholeGestureOnAForwardingKnobReachesTheHostOnItsMacro)
{
    ParamMappingMgr& own = OwnManager();
    AddSingleSource(S::kKnob, S::kKnobHolder, static_cast<int32_t>(M::kMacro1), "Knob_Mapped", &own);
    // As a slot load leaves it: the knob's destination is listened to.
    OnMessageThread([&] { own.GetSlotState(0).listenedParamIds.insert(static_cast<int32_t>(M::kMacro1)); });
    fixture::EditRecorder host;
    controller.SetHandler(&host);
    controller.mInitialised = true;
    // A click that sets the knob at once: one host gesture, whole.
    Set(S::kKnob, 0.6f, ParamSource::kCompleteEdit);
    // The recorder is a local object, so the controller must let go of it before the test returns.
    controller.SetHandler(nullptr);
    std::string macroCalls;
    for (const fixture::EditRecorder::Call& call : host.calls)
    {
        // Calls for other ids are left out. What remains is compared as one string, so a missing,
        // repeated or reordered call on the macro would show.
        if (call.id == M::kMacro1)
            macroCalls += call.kind;
    }
    EXPECT_EQ(macroCalls, "bpe");
    EXPECT_FLOAT_EQ(Value(M::kMacro1), 0.6f);
}

TEST(MappingSnapshotTest, TheCurveLookupAnswersAsTheSegmentWalk)
{
    using Points = std::vector<std::pair<float, float>>;
    Points zigzag;
    Points rising;
    for (int p = 0; p < 32; ++p)
    {
        // Positions out of order, repeated, some at 1.
        zigzag.emplace_back(static_cast<float>((p * 7) % 11) / 10.0f, static_cast<float>((p * 5) % 9) / 8.0f);
        // Only the positions rise here. The levels alternate between 0.2 and 0.8, so neighbouring
        // segments never share a slope direction.
        rising.emplace_back(static_cast<float>(p) / 31.0f, p % 2 == 0 ? 0.2f : 0.8f);
    }
    const std::pair<const char*, Points> curves[] = {
        {"no point", {}},
        {"one point", {{0.3f, 0.5f}}},
        {"identity", {{0.0f, 0.0f}, {1.0f, 1.0f}}},
        {"rising with a vertical step", {{0.0f, 0.2f}, {0.4f, 0.7f}, {0.4f, 0.1f}, {1.0f, 0.9f}}},
        {"turning back", {{0.0f, 0.2f}, {0.5f, 0.8f}, {1.0f, 0.2f}, {0.5f, 0.6f}}},
        {"overlapping segments", {{0.0f, 0.0f}, {0.8f, 1.0f}, {0.2f, 0.5f}, {0.6f, 0.1f}, {1.0f, 1.0f}}},
        {"falling only", {{1.0f, 1.0f}, {0.5f, 0.0f}, {0.0f, 1.0f}}},
        {"ending before 1", {{0.1f, 0.3f}, {0.7f, 0.9f}}},
        {"ending at 1 twice", {{0.0f, 0.0f}, {1.0f, 0.4f}, {0.5f, 0.5f}, {1.0f, 0.8f}}},
        {"flat at 1", {{0.0f, 0.1f}, {1.0f, 0.3f}, {1.0f, 0.7f}}},
        {"32 points in zigzag", zigzag},
        {"32 rising points", rising},
    };
    for (const auto& [label, points] : curves)
    {
        MappingCurve curve;
        curve.points = static_cast<uint32_t>(points.size());
        // Includes inputs below and above the range and a NaN. The loops below add the floats
        // right beside each point, where choosing the wrong segment would show, and an even grid
        // of hundredths.
        std::vector<float> inputs = {-0.25f, 0.0f, 1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
        for (size_t p = 0; p < points.size(); ++p)
        {
            curve.x[p] = points[p].first;
            curve.y[p] = points[p].second;
            for (const float toward : {0.0f, 2.0f})
                inputs.push_back(std::nextafter(points[p].first, toward));
        }
        for (int k = 0; k <= 100; ++k)
            inputs.push_back(static_cast<float>(k) / 100.0f);
        // Prepares the lookup from the points, so it runs after the last of them is stored.
        curve.Index();
        const auto position = [&](int32_t i) { return curve.x[static_cast<size_t>(i)]; };
        const auto level = [&](int32_t i) { return curve.y[static_cast<size_t>(i)]; };
        // A curve without points gives -1 and one with a single point gives 0. The walk and the
        // lookup must agree on these too.
        const int32_t segments = static_cast<int32_t>(curve.points) - 1;
        for (const float v : inputs)
        {
            for (const bool twoState : {false, true})
            {
                const float walked = MappingDetail::SegmentResponse(segments, v, twoState, position, level);
                const float looked = curve.Response(v, twoState);
                // NaN never equals itself, so it needs its own check. Other results must match
                // exactly, without tolerance, for the lookup to stand in for the walk.
                if (std::isnan(walked))
                    EXPECT_TRUE(std::isnan(looked)) << label << " at " << v;
                else
                    EXPECT_EQ(looked, walked) << label << " at " << v << (twoState ? ", two-state" : "");
            }
        }
    }
}

TEST(MappingSnapshotTest, ALoopInTheDataEndsAtTheDepthCap)
{
    // Two mappable parameters that drive each other, as broken preset data
    // could make them.
    MappingSnapshot snapshot;
    for (uint32_t k = 0; k < 2; ++k)
    {
        MappingSnapshot::Target target;
        target.id = k;
        target.mappable = true;
        snapshot.targets.push_back(target);
        snapshot.targetIndexes[k] = k;
        snapshot.chainTargets.push_back(k);
    }
    // A chain is a start position in chainTargets and a count. Parameter 0 takes the entry at 1,
    // which is target 1, and parameter 1 takes the entry at 0, which is target 0, so following
    // them never ends by itself.
    snapshot.chains[0] = {1, 1};
    snapshot.chains[1] = {0, 1};
    snapshot.Resolve();
    ParamMappingMgr::ValuePairs output;
    // Each step writes one value, so four times the depth leaves ample room. The run therefore
    // stops at the depth cap and not at a full list, and the output holds exactly one value per
    // step.
    output.reserve(4 * ParamMappingMgr::kMaxChainDepth);
    ParamMappingMgr::BaseValueList base;
    base.reserve(4);
    EXPECT_FALSE(snapshot.ComputeMappedValues(0, 0.5f, ParamMappingMgr::ValueTable{}, output, base));
    EXPECT_EQ(output.size(), ParamMappingMgr::kMaxChainDepth);
}

TEST(MappingSnapshotTest, EachTargetTakesItsOwnBaseFromAnyBaseCopy)
{
    // A source drives two targets that add nothing to their bases.
    MappingSnapshot snapshot;
    for (uint32_t k = 0; k < 2; ++k)
    {
        MappingSnapshot::Target target;
        // The ids start at 10 while chainTargets holds positions 0 and 1, so mixing up an id with
        // a position would show here.
        target.id = 10 + k;
        snapshot.targets.push_back(target);
        snapshot.targetIndexes[target.id] = k;
        snapshot.chainTargets.push_back(k);
        snapshot.baseValues.emplace_back(target.id, 0.25f + 0.5f * static_cast<float>(k));
    }
    snapshot.chains[0] = {0, 2};
    ParamMappingMgr::ValuePairs output;
    output.reserve(4);
    ParamMappingMgr::BaseValueList base;
    base.reserve(4);
    // Not resolved yet: nothing is computed.
    EXPECT_FALSE(snapshot.ComputeMappedValues(0, 0.5f, ParamMappingMgr::ValueTable{}, output, base));
    EXPECT_TRUE(output.empty());

    snapshot.Resolve();
    // The same two bases in both orders. The expected output stays 0.25 for id 10 and 0.75 for id
    // 11, so a base has to be matched by id and not by its place in the list.
    const ParamMappingMgr::BaseValueList copies[] = {
        snapshot.baseValues,
        {snapshot.baseValues[1], snapshot.baseValues[0]},
    };
    for (const ParamMappingMgr::BaseValueList& copy : copies)
    {
        output.clear();
        base = copy;
        ASSERT_TRUE(snapshot.ComputeMappedValues(0, 0.5f, ParamMappingMgr::ValueTable{}, output, base));
        ASSERT_EQ(output.size(), 2u);
        EXPECT_EQ(output[0], std::make_pair(10u, 0.25f));
        EXPECT_EQ(output[1], std::make_pair(11u, 0.75f));
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
