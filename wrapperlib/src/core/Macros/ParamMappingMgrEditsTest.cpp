/*
 * Checks how the manager edits macro mappings: new destinations, undo, base values, envelope
 * points and conditional destinations. Edits go through MapTo or a manager call on the message
 * thread. Results are read back from the mapping parameters (Holder, Value) and, in places, from
 * the manager's own record (Family), which has to agree with them. Holder numbers run on across
 * the macros: 0 and 1 belong to macro 1, 2 and 3 to macro 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;

class ParamMappingMgrEditsTest : public fixture::MacroRigTest
{
protected:
    // at() throws on a name slot 0 lacks, so a misspelt family fails the test instead of reading
    // an empty entry.
    const ParamMappingMgr::MappingEntry& Family(const char* name)
    {
        return manager->GetSlotState(0).families.at(name);
    }
    JuceBrenvikLib::IUndoSystem& Undo() { return controller.GetUndo().GetUndoSystem(); }
    // One user action: not merged with the quick one before it.
    void MapAsOwnAction(uint32_t macro, int32_t index, uint32_t target)
    {
        OnMessageThread([&] { Undo().BeginTransaction("", false); });
        MapTo(macro, index, target);
        OnMessageThread([&] { Undo().EndTransaction(false); });
    }
};

TEST_F(ParamMappingMgrEditsTest, RemappingRecordsOneUndoStep)
{
    // A depth other than 1.0 beforehand proves that mapping resets the amount, not that it was at
    // its default.
    Set(M::kIds.Amount(0), 0.2f);
    MapTo(M::kMacro1, 0, M::kCutoff);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff));
    EXPECT_EQ(Family("Macro1_Mapped").destinationIds[0], static_cast<int32_t>(M::kCutoff));
    EXPECT_TRUE(Listens(M::kCutoff));
    // A fresh mapping is the identity line at full depth, its total the
    // target's value.
    const std::pair<uint32_t, float> expected[] = {
        {M::kIds.Amount(0), 1.0f},   {M::kIds.Base(0), 0.0f},        {M::kIds.Min(0), 0.0f},
        {M::kIds.Max(0), 1.0f},      {M::kIds.Total(0), 0.25f},      {M::kIds.Position(0, 0), 0.0f},
        {M::kIds.Level(0, 0), 0.0f}, {M::kIds.Position(0, 1), 1.0f}, {M::kIds.Level(0, 1), 1.0f},
    };
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ(Value(id), value) << (id & ~kInternalParamFlag);

    // Read rather than assumed to be 1, as earlier steps may exist. Names count from 1, so the
    // count is also the newest step's index.
    const int32_t steps = Undo().GetNumberOfTransactions();
    ASSERT_GE(steps, 1);
    EXPECT_EQ(Undo().GetTransactionName(steps), "Macro1 Title :  --> Cutoff Title");
    MapAsOwnAction(M::kMacro1, 0, M::kLevel);
    ASSERT_EQ(Undo().GetNumberOfTransactions(), steps + 1);
    EXPECT_EQ(Undo().GetTransactionName(steps + 1), "Macro1 Title : Cutoff Title --> Level Title");
    // The same destination again is no new step.
    MapAsOwnAction(M::kMacro1, 0, M::kLevel);
    EXPECT_EQ(Undo().GetNumberOfTransactions(), steps + 1);

    // Undo moves back without dropping the step: the holder returns to Cutoff while the count
    // still includes the undone transaction.
    OnMessageThread([&] { Undo().Undo(); });
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff));
    EXPECT_EQ(Undo().GetNumberOfTransactions(), steps + 1);
}

TEST_F(ParamMappingMgrEditsTest, AMacroTakesANewDestinationWhereItStands)
{
    // Macro 2, not the edited macro 1, takes Cutoff (0.25) while it stands at 0.8.
    Set(M::kMacro2, 0.8f);
    // The macro gives up its 0.8 and takes Cutoff's 0.25. With base 0 and the identity curve, that
    // is the position that leaves Cutoff unchanged.
    MapTo(M::kMacro2, 0, M::kCutoff);
    EXPECT_FLOAT_EQ(Value(M::kMacro2), 0.25f);
    EXPECT_FLOAT_EQ(Value(M::kMacro1), 0.0f);
    EXPECT_FLOAT_EQ(Value(M::kCutoff), 0.25f);
    // Its next move starts from there: nothing jumps.
    const auto move = [&](float value)
    {
        OnMessageThread([&]
                        { manager->OnMacroValueChanged(ParamSource::kHost, M::kMacro2, ParamValue(value)); });
        return Value(M::kCutoff);
    };
    EXPECT_FLOAT_EQ(move(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(move(0.5f), 0.5f);
}

TEST_F(ParamMappingMgrEditsTest, ADestinationBelongsToOneMappingSlot)
{
    MapTo(M::kMacro1, 1, M::kCutoff);
    // Taking Cutoff for holder 2 frees holder 1: both the parameter and the record fall back to
    // -1, the mark for no destination.
    MapTo(M::kMacro2, 0, M::kCutoff);
    EXPECT_EQ(Holder(M::kIds.Holder(1)), -1);
    EXPECT_EQ(Family("Macro1_Mapped").destinationIds[1], -1);
    EXPECT_EQ(Holder(M::kIds.Holder(2)), static_cast<int32_t>(M::kCutoff));

    // Unknown sources and indexes past the macro's mappings change nothing.
    MapTo(M::kCutoff, 0, M::kLevel);
    // Macro 2 has two mappings, so index 2 is the first past the end.
    MapTo(M::kMacro2, 2, M::kLevel);
    MapTo(M::kMacro2, -1, M::kLevel);
    EXPECT_EQ(Holder(M::kIds.Holder(3)), -1);
}

TEST_F(ParamMappingMgrEditsTest, MappingsThatLeadBackToTheirSourceAreRefused)
{
    const ::Brenvik::testing::LogCapture log({"macro"}, kLogWarning);
    MapTo(M::kMacro1, 0, M::kMacro1);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), -1);
    // Macro 1 to macro 2 alone is allowed; the way back would close a loop, so holder 2 stays at
    // -1. With the self-mapping above, that makes two warnings.
    MapTo(M::kMacro1, 0, M::kMacro2);
    MapTo(M::kMacro2, 0, M::kMacro1);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kMacro2));
    EXPECT_EQ(Holder(M::kIds.Holder(2)), -1);
    EXPECT_EQ(log.Matching("it leads back to its source").size(), 2u);
}

TEST_F(ParamMappingMgrEditsTest, BaseValueIsTheValueWithoutContributions)
{
    MapTo(M::kMacro1, 0, M::kCutoff);
    Set(M::kMacro1, 0.5f);
    // The value passed in is the total, contributions included: 0.8 less the macro's 0.5 leaves a
    // base of 0.3, and Min follows the base.
    OnMessageThread(
        [&] { manager->SetMappedParamBaseValue(ParamSource::kMidiLearned, M::kCutoff, ParamValue(0.8f)); });
    // The identity curve at full depth adds the macro's 0.5.
    ASSERT_EQ(manager->GetBaseValues().size(), 1u);
    EXPECT_FLOAT_EQ(manager->GetBaseValues()[0].second, 0.3f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Base(0)), 0.3f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Min(0)), 0.3f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Total(0)), 0.8f);
    EXPECT_TRUE(manager->mSlotStateChanged);
}

TEST_F(ParamMappingMgrEditsTest, EnvelopePoints)
{
    MapTo(M::kMacro1, 0, M::kCutoff);
    // A copy from before the edits. It still serves the later calls, which are judged against the
    // curve as it stands by then.
    const ParamMappingMgr::MappingEnvelope envelope = Family("Macro1_Mapped").envelopes[0];
    bool written = true;
    OnMessageThread([&] { written = manager->AddEnvelopePoint(envelope, 0.5f, 0.5f); });
    EXPECT_FALSE(written);

    // Off the line: the point becomes the middle one, the old end moves on.
    OnMessageThread([&] { written = manager->AddEnvelopePoint(envelope, 0.25f, 0.75f); });
    EXPECT_TRUE(written);
    EXPECT_FLOAT_EQ(Value(M::kIds.Position(0, 1)), 0.25f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Level(0, 1)), 0.75f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Position(0, 2)), 1.0f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Level(0, 2)), 1.0f);
    EXPECT_NEAR(Value(M::kIds.Steps(0)), 2.0f / 3.0f, 1e-6f);
    // On the line again, now the second segment: from (0.25, 0.75) to (1, 1) it rises by a third,
    // so at 0.625 it stands at 0.75 + 0.125 = 0.875.
    OnMessageThread([&] { written = manager->AddEnvelopePoint(envelope, 0.625f, 0.875f); });
    EXPECT_FALSE(written);

    // Too few points to hold a curve.
    OnMessageThread([&]
                    { written = manager->AddEnvelopePoint(ParamMappingMgr::MappingEnvelope{}, 0.5f, 0.5f); });
    EXPECT_FALSE(written);
}

TEST_F(ParamMappingMgrEditsTest, DestinationsResolveThroughTheirConditions)
{
    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    Set(M::kDrive, 0.5f);
    Set(M::kSwitch, 1.0f);
    const auto condition = [](const char* ifParam, const char* param)
    {
        MappingCondition c;
        c.ifParam = ifParam;
        c.param = param;
        return c;
    };
    struct Case
    {
        const char* label;
        std::vector<MappingCondition> conditions;
        const char* expected;
    };
    // The limit equals Drive's 0.5, which tells an inclusive comparison from a strict one. In the
    // next condition 0.5 is not below 0.4, so the else name is used.
    MappingCondition greater = condition("Drive", "Greater");
    greater.greaterThan = 0.5f;
    MappingCondition less = condition("Drive", "Less");
    less.lessThan = 0.4f;
    less.elseParam = "Else";
    MappingCondition discrete = condition("Switch", "On");
    discrete.discreteValue = 1.0f;
    // Switch is 1, so this test fails and, having no else name, passes on to the next condition in
    // the list.
    MappingCondition notDiscrete = condition("Switch", "Off");
    notDiscrete.notDiscreteValue = 1.0f;
    MappingCondition andFails = condition("1", "Both");
    andFails.andIf = "Drive";
    andFails.andValue = 0.25f;
    MappingCondition unknownAnd = condition("1", "Skipped");
    unknownAnd.andIf = "Nowhere";
    unknownAnd.andValue = 0.25f;
    const Case cases[] = {
        {"always", {condition("1", "Always")}, "Always"},
        {"no test", {condition("Drive", "Untested")}, "Untested"},
        {"inclusive >=", {greater}, "Greater"},
        {"else", {less}, "Else"},
        {"discrete index", {notDiscrete, discrete}, "On"},
        {"and fails", {andFails}, "Own"},
        {"unknown and is skipped", {unknownAnd}, "Skipped"},
        {"unknown if stops", {condition("Nowhere", "Never"), condition("1", "Later")}, "Own"},
    };
    // When no condition holds, the destination keeps its own name. An unknown if-parameter ends
    // the search at once, so "Later" is not reached although its condition would hold.
    for (const Case& c : cases)
    {
        MappingDestination destination;
        destination.name = "Own";
        destination.conditions = c.conditions;
        ParamMappingMgr::ResolvedDestination resolved;
        OnMessageThread([&] { manager->ResolveDestination(resolved, destination, M::kInstrument, 0); });
        EXPECT_EQ(resolved.name, c.expected) << c.label;
    }
    // One error comes from the unknown and-parameter, the other from the unknown if-parameter.
    EXPECT_EQ(log.Matching("ParamMappingMgr: Can't find parameter 'Nowhere' in slot 0").size(), 2u);
}

} // namespace
} // namespace Brenvik::WrapperLib
