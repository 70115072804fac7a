/*
 * Exercises assignment, selection by name, repair and preset loading of parameter mappings on a
 * small rig, and checks the outcome by reading parameters back. A mapping is seen through its
 * holder parameter, where -1 means no destination. Direct calls that change the manager run inside
 * OnMessageThread, and their results are carried out by reference. Tests of controller selection
 * and of preset loading act on OwnManager() in place of the rig's manager. Steps within a test
 * build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/SelectionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;
namespace S = fixture::Selection;

class ParamMappingMgrAssignTest : public fixture::SelectionRigTest
{
protected:
    void AssignToEditedMacro(uint32_t id)
    {
        OnMessageThread([&] { manager->AssignParamToEditedMacro(id); });
    }
    // Reads the family's own list instead of the holder parameter, so a test can check that the
    // two agree. at() throws when the family or the position does not exist.
    int32_t Destination(const char* family, size_t position)
    {
        return manager->GetSlotState(0).families.at(family).destinationIds.at(position);
    }
    bool Repair(uint32_t slot, int32_t macro)
    {
        // Filled in by the lambda and read straight after, so the call must have run by the time
        // OnMessageThread returns.
        bool repaired = false;
        OnMessageThread([&] { repaired = manager->RepairMacroMappings(slot, macro); });
        return repaired;
    }
};

TEST_F(ParamMappingMgrAssignTest, TheEditedMacroTakesItsFirstFreeHolder)
{
    // Holder contents before and after Cutoff is assigned to macro 1, which has two holders; -1 is
    // a free one.
    struct Case
    {
        const char* label;
        int32_t holder0;
        int32_t holder1;
        int32_t expected0;
        int32_t expected1;
    };
    const auto cutoff = static_cast<int32_t>(M::kCutoff);
    const auto level = static_cast<int32_t>(M::kLevel);
    const auto drive = static_cast<int32_t>(M::kDrive);
    // A new destination goes behind the last holder in use: level, -1 becomes level, cutoff, while
    // -1, level has no room left behind it and stays.
    const Case cases[] = {
        {"every holder free", -1, -1, cutoff, -1},
        {"the first in use", level, -1, level, cutoff},
        // A gap before the last one in use is not filled.
        {"the last in use", -1, level, -1, level},
        {"full", level, drive, level, drive},
        {"already a destination", cutoff, -1, cutoff, -1},
    };
    for (const Case& c : cases)
    {
        SetHolder(M::kIds.Holder(0), c.holder0);
        SetHolder(M::kIds.Holder(1), c.holder1);
        // Cleared for each case, so a target left by the case before cannot pass for a new one.
        Set(S::kAssignTarget, -1.0f);
        AssignToEditedMacro(M::kCutoff);
        EXPECT_EQ(Holder(M::kIds.Holder(0)), c.expected0) << c.label;
        EXPECT_EQ(Holder(M::kIds.Holder(1)), c.expected1) << c.label;
        // A parameter that is already a destination counts as assigned: the holders stay as they
        // were, but the assign target still moves to it. When there is no room, the target stays
        // at -1.
        const bool assigned = c.expected0 == cutoff || c.expected1 == cutoff;
        EXPECT_FLOAT_EQ(Value(S::kAssignTarget), assigned ? static_cast<float>(cutoff) : -1.0f) << c.label;
    }
    // The assignment went to macro 1, which the next ones go to.
    EXPECT_EQ(manager->AssignMode().GetAssignTargetParamId(), static_cast<int32_t>(M::kMacro1));

    // The edited macro is macro 2 now.
    Set(M::kMacroEdited, 1.0f);
    AssignToEditedMacro(M::kLevel);
    // Holders 0 and 1 belong to macro 1, so holder 2 is the first one of macro 2.
    EXPECT_EQ(Holder(M::kIds.Holder(2)), level);
    EXPECT_EQ(manager->AssignMode().GetAssignTargetParamId(), static_cast<int32_t>(M::kMacro2));
}

TEST_F(ParamMappingMgrAssignTest, APartsMacroTakesNoMainParameter)
{
    const ::Brenvik::testing::LogCapture log({"macro"}, kLogWarning);
    OnMessageThread(
        [&]
        {
            // Slot 1 gets a macro of its own by copying slot 0's family, so there is an edited
            // macro that can refuse the main parameter.
            manager->GetSlotState(1).families["Macro1_Mapped"] =
                manager->GetSlotState(0).families["Macro1_Mapped"];
            manager->SetCurrentSlot(1);
        });
    AssignToEditedMacro(M::kCutoff);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), -1);
    EXPECT_EQ(log.Matching("Cannot assign main parameter on a macro of a part.").size(), 1u);
    // Nothing for no parameter.
    AssignToEditedMacro(kInvalidParamId);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), -1);
}

TEST_F(ParamMappingMgrAssignTest, EditedMacroIndexes)
{
    // Index 0 comes last, so the refused indexes below are checked against a known selection of 0.
    const std::pair<int32_t, float> cases[] = {{1, 1.0f}, {0, 0.0f}};
    for (const auto& [index, value] : cases)
    {
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding by name.
        OnMessageThread([&, &index = index] { manager->SetEditedMacroIndex(index); });
        EXPECT_FLOAT_EQ(Value(M::kMacroEdited), value) << index;
    }
    // A macro the list does not hold leaves the selection.
    for (const int32_t index : {2, 3, -1})
    {
        // With two macros, 2 is the first index past the end; -1 covers the negative side.
        OnMessageThread([&] { manager->SetEditedMacroIndex(index); });
        EXPECT_FLOAT_EQ(Value(M::kMacroEdited), 0.0f) << index;
    }
}

TEST_F(ParamMappingMgrAssignTest, TheAssignTargetTakesItsFirstDestination)
{
    AddSingleSource(S::kKnob, S::kKnobHolder, static_cast<int32_t>(M::kLevel), "Knob_Mapped");
    // Pad is not a source yet, so selecting it is refused with -1. Inside the lambda, ASSERT_EQ
    // leaves only the lambda and not the test.
    OnMessageThread([&]
                    { ASSERT_EQ(manager->SelectAssignTarget(static_cast<int32_t>(S::kPad), false), -1); });
    // Once Pad is registered as a source it can be selected, even without a destination.
    AddSingleSource(S::kPad, S::kPadHolder, -1, "Pad_Mapped");
    OnMessageThread([&] { manager->SelectAssignTarget(static_cast<int32_t>(S::kPad), false); });
    ASSERT_EQ(manager->AssignMode().GetAssignTargetParamId(), static_cast<int32_t>(S::kPad));

    OnMessageThread([&] { manager->AssignParamToAssignTarget(M::kCutoff); });
    EXPECT_EQ(Holder(S::kPadHolder), static_cast<int32_t>(M::kCutoff));
    // The published parameter holds the id of the destination, while the manager's own target is
    // still Pad. That is why the later assignments keep writing to Pad's holder.
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), static_cast<float>(M::kCutoff));
    // Nothing forwards to Pad: Knob keeps its value.
    EXPECT_FLOAT_EQ(Value(S::kKnob), 0.5f);

    // With Knob forwarding to Pad, both start from the new destination.
    SetHolder(S::kKnobHolder, static_cast<int32_t>(S::kPad));
    OnMessageThread([&] { manager->AssignParamToAssignTarget(M::kDrive); });
    EXPECT_EQ(Holder(S::kPadHolder), static_cast<int32_t>(M::kDrive));
    EXPECT_FLOAT_EQ(Value(S::kPad), 0.5f);
    EXPECT_FLOAT_EQ(Value(S::kKnob), 0.5f);
    Set(M::kDrive, 0.25f);
    // The chain from Knob through Pad to Cutoff has to settle on Cutoff's value, not on the 0.25
    // held by Drive, the destination before.
    OnMessageThread([&] { manager->AssignParamToAssignTarget(M::kCutoff); });
    EXPECT_FLOAT_EQ(Value(S::kPad), Value(M::kCutoff));
    EXPECT_FLOAT_EQ(Value(S::kKnob), Value(M::kCutoff));

    // Without an assign target nothing happens.
    OnMessageThread(
        [&]
        {
            // Selecting -1 removes the target, so the assignment of Level returns early and Pad
            // keeps Cutoff.
            manager->SelectAssignTarget(-1, false);
            manager->AssignParamToAssignTarget(M::kLevel);
        });
    EXPECT_EQ(Holder(S::kPadHolder), static_cast<int32_t>(M::kCutoff));
}

TEST_F(ParamMappingMgrAssignTest, ReplayingARemapSelectsItsSourceAgain)
{
    AddSingleSource(S::kPad, S::kPadHolder, -1, "Pad_Mapped");
    UndoSystem& undo = controller.GetUndo().GetUndoSystem();
    // Each remap is a transaction of its own and may not merge with the next one, so a single undo
    // goes back from Level to Cutoff and not to the empty mapping.
    const auto remap = [&](uint32_t target)
    {
        OnMessageThread(
            [&]
            {
                undo.BeginTransaction("", /*undoInReverse=*/false);
                manager->SetMappedParameterModel(S::kPad, target, 0);
                undo.EndTransaction(/*allowMergeWithNext=*/false);
            });
    };
    remap(M::kCutoff);
    remap(M::kLevel);
    // Clears the target, so finding Pad selected after the undo shows that the replay itself
    // selected it.
    OnMessageThread([&] { manager->AssignMode().SetAssignTargetParam(-1); });
    // The assign target published is what the source drives again.
    OnMessageThread([&] { undo.Undo(); });
    EXPECT_EQ(Holder(S::kPadHolder), static_cast<int32_t>(M::kCutoff));
    EXPECT_EQ(manager->AssignMode().GetAssignTargetParamId(), static_cast<int32_t>(S::kPad));
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), static_cast<float>(M::kCutoff));
    // Redo publishes the destination it brings back, Level, just as undo published Cutoff.
    OnMessageThread([&] { undo.Redo(); });
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), static_cast<float>(M::kLevel));
}

TEST_F(ParamMappingMgrAssignTest, TheControllersSelectionChoosesTheAssignment)
{
    ParamMappingMgr& own = OwnManager();
    AddSingleSource(S::kPad, S::kPadHolder, -1, "Pad_Mapped", &own);
    // Selecting a parameter in the controller is the only trigger used here; the test makes no
    // assignment call itself.
    const auto select = [&](uint32_t id)
    { OnMessageThread([&] { controller.GetMidiLearn().SetLastSelectedParameterId(id, false, false); }); };
    const auto assignMode = [&](bool on)
    { OnMessageThread([&] { own.AssignMode().SetAssignModeParam(on); }); };
    const auto target = [&](int32_t id) { OnMessageThread([&] { own.SelectAssignTarget(id, false); }); };

    // No target: the edited macro (macro 1) takes the parameter.
    assignMode(true);
    select(M::kCutoff);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff));
    // A macro can take several destinations, so the mode stays on after the first one.
    EXPECT_TRUE(own.AssignMode().IsAssignModeOn());
    // The macro is the target now, and takes the next one too.
    select(M::kLevel);
    EXPECT_EQ(Holder(M::kIds.Holder(1)), static_cast<int32_t>(M::kLevel));

    // A single-mapping target takes it as its destination and ends the mode.
    target(static_cast<int32_t>(S::kPad));
    select(M::kDrive);
    EXPECT_EQ(Holder(S::kPadHolder), static_cast<int32_t>(M::kDrive));
    // Pad has one destination, so there is nothing left to assign and the mode ends with it.
    EXPECT_FALSE(own.AssignMode().IsAssignModeOn());

    // One that drives a macro leaves it to the edited macro (macro 2 now).
    SetHolder(S::kPadHolder, static_cast<int32_t>(M::kMacro2));
    Set(M::kMacroEdited, 1.0f);
    assignMode(true);
    target(static_cast<int32_t>(S::kPad));
    select(M::kCutoff);
    // Pad's link to macro 2 must survive: overwriting it with Cutoff would cut Pad off from the
    // macro.
    EXPECT_EQ(Holder(S::kPadHolder), static_cast<int32_t>(M::kMacro2));
    EXPECT_EQ(Holder(M::kIds.Holder(2)), static_cast<int32_t>(M::kCutoff));

    // Outside assign mode a selection maps nothing.
    assignMode(false);
    select(M::kDrive);
    // Holder 3 is the next free one of macro 2 and would have taken Drive had the mode still been
    // on.
    EXPECT_EQ(Holder(M::kIds.Holder(3)), -1);
}

TEST_F(ParamMappingMgrAssignTest, RepairRemapsRangesOutsideTheUnitInterval)
{
    // Two destinations are mapped and only the second one is damaged below, so the test can tell
    // whether repair leaves a sound neighbour alone.
    MapTo(M::kMacro1, 0, M::kCutoff);
    MapTo(M::kMacro1, 1, M::kLevel);
    {
        const ::Brenvik::testing::LogCapture log({"gui"}, kLogDebug);
        // Both ranges are still within 0 to 1, so nothing is re-mapped and the result is false.
        EXPECT_FALSE(Repair(0, 0));
        EXPECT_EQ(log.Matching("No changes.").size(), 1u);
    }
    struct Case
    {
        const char* label;
        uint32_t id;
        float value;
    };
    // Each case spoils one bound of position 1. -0.1 is below 0 and 1.2 is above 1; NaN fails the
    // comparison low >= 0, whose negation then selects the entry for repair.
    const Case cases[] = {
        {"a minimum below 0", M::kIds.Min(1), -0.1f},
        {"a maximum above 1", M::kIds.Max(1), 1.2f},
        {"an unordered minimum", M::kIds.Min(1), std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases)
    {
        // No reset is needed between cases, because each repair puts the bounds back to 0 and 1.
        Set(c.id, c.value);
        const ::Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
        EXPECT_TRUE(Repair(0, 0)) << c.label;
        EXPECT_EQ(log.Matching("Unmap - remap parameter at idx 1").size(), 1u) << c.label;
        EXPECT_EQ(log.Matching("Unmap - remap parameter at idx 0").size(), 0u) << c.label;
        // The value is logged behind this text, so only the fixed part of the message is matched.
        EXPECT_EQ(log.Matching("Reset the macro value (to force update of slot 0 parameter) to ").size(), 1u)
            << c.label;
        // Mapped afresh: the same destination, the full range.
        EXPECT_EQ(Holder(M::kIds.Holder(1)), static_cast<int32_t>(M::kLevel)) << c.label;
        EXPECT_FLOAT_EQ(Value(M::kIds.Min(1)), 0.0f) << c.label;
        EXPECT_FLOAT_EQ(Value(M::kIds.Max(1)), 1.0f) << c.label;
    }
    // A slot without instrument, and a macro the slot lacks.
    EXPECT_FALSE(Repair(1, 0));
    EXPECT_FALSE(Repair(0, 3));
    EXPECT_FALSE(Repair(7, 0));
}

// The macro code's log lines, each read at its own level and found missing
// one level above it.
TEST_F(ParamMappingMgrAssignTest, LogLinesTakeTheirCategoriesAndLevels)
{
    MapTo(M::kMacro1, 0, M::kCutoff);
    struct Case
    {
        const char* category;
        LogLevel level;
        const char* text;
        // Runs twice, once per capture, so it has to log the same line again on the second run.
        std::function<void()> cause;
    };
    const Case cases[] = {
        // A preset load's repair with nothing out of range: the rule.
        {"gui", kLogDebug, "No changes.", [&] { Repair(0, 0); }},
        {"common", kLogError, "Trying to generate macro at 9",
         [&] { OnMessageThread([&] { manager->GenerateMacro(1, 9, /*single=*/true); }); }},
    };
    for (const Case& c : cases)
    {
        {
            // The inner scope ends this capture before the stricter one below starts.
            const ::Brenvik::testing::LogCapture log({c.category}, c.level);
            c.cause();
            EXPECT_EQ(log.Matching(c.text).size(), 1u) << c.text;
        }
        // Adding 1 gives the next more severe level, at which the line must be filtered out. This
        // relies on LogLevel values rising with severity.
        const ::Brenvik::testing::LogCapture above({c.category}, static_cast<LogLevel>(c.level + 1));
        c.cause();
        EXPECT_TRUE(above.Matching(c.text).empty()) << c.text;
    }
}

TEST_F(ParamMappingMgrAssignTest, SelectableDestinations)
{
    AddSingleSource(S::kKnob, S::kKnobHolder, -1, "Knob_Mapped");
    AddSingleSource(S::kPad, S::kPadHolder, static_cast<int32_t>(M::kLevel), "Pad_Mapped");
    AddSingleSource(S::kPad2, S::kPad2Holder, -1, "Pad2_Mapped");
    // Knob was added first, so its definition is at the front.
    MappedParamDef& knob = definitions.front();
    knob.slotPrefixes = {"P0 ", "P1 ", "P2 "};
    MappingPage page;
    const auto add = [&](const char* name, bool selectable)
    {
        MappingDestination destination;
        destination.name = name;
        destination.selectable = selectable;
        page.push_back(destination);
    };
    add("Cutoff", true);
    // Marked selectable on purpose: the name alone has to keep it out.
    add("-", true);
    // Level exists in the instrument, so only the flag removes it.
    add("Level", false);
    add("Nope", true);
    add("Macro2", true); // a macro
    add("Pad", true);    // forwards to Level
    add("Pad2", true);   // forwards to nothing: no name
    knob.pages = {page};
    // Extra names belong to the slot's family and follow the page's entries, which puts Drive last
    // in the result.
    OnMessageThread([&]
                    { manager->GetSlotState(0).families["Knob_Mapped"].extraDestinationNames = {"Drive"}; });

    std::vector<ParamMappingMgr::SelectableParam> plain;
    std::vector<ParamMappingMgr::SelectableParam> prefixed;
    OnMessageThread(
        [&]
        {
            plain = manager->GetSelectableParams("Knob", false);
            prefixed = manager->GetSelectableParams("Knob", true);
        });
    // Of eight candidates, seven on the page and one extra, three remain in their order. Pad keeps
    // its own name but shows the title of Level, which it drives.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Cutoff", "Cutoff Title"}, {"Pad", "Level Title"}, {"Drive", "Drive Title"}};
    ASSERT_EQ(plain.size(), expected.size());
    ASSERT_EQ(prefixed.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ(plain[k].name, expected[k].first);
        EXPECT_EQ(plain[k].displayName, expected[k].second);
        // The prefix is that of the destination's slot, here slot 0.
        EXPECT_EQ(prefixed[k].displayName, "P0 " + expected[k].second);
        EXPECT_EQ(plain[k].mappedSlot, 0);
    }

    OnMessageThread(
        [&]
        {
            // Cutoff is a real parameter but drives nothing, so it offers no destinations, just
            // like the unknown name after it.
            EXPECT_TRUE(manager->GetSelectableParams("Cutoff", false).empty()) << "not a source";
            EXPECT_TRUE(manager->GetSelectableParams("Nope", false).empty());
            manager->SetWorkingSlot(3);
            EXPECT_TRUE(manager->GetSelectableParams("Knob", false).empty());
            manager->SetWorkingSlot(0);
        });
}

TEST_F(ParamMappingMgrAssignTest, ASelectorMapsItsSource)
{
    AddSingleSource(S::kKnob, S::kKnobHolder, -1, "Knob_Mapped");
    // Builds a chain from Pad through Pad2 to Drive, which the depth argument follows step by step
    // below.
    AddSingleSource(S::kPad, S::kPadHolder, static_cast<int32_t>(S::kPad2), "Pad_Mapped");
    AddSingleSource(S::kPad2, S::kPad2Holder, static_cast<int32_t>(M::kDrive), "Pad2_Mapped");
    const auto selectFor = [&](const std::string& source, const std::string& destination, int32_t depth)
    {
        bool found = false;
        OnMessageThread([&] { found = manager->SelectParamForSource(source, destination, 0, depth); });
        return found;
    };
    // Switched on first, so finding it off afterwards shows that the selection ended it.
    OnMessageThread([&] { manager->AssignMode().SetAssignModeParam(true); });
    EXPECT_TRUE(selectFor("Knob", "Cutoff", 0));
    EXPECT_EQ(Holder(S::kKnobHolder), static_cast<int32_t>(M::kCutoff));
    EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
    EXPECT_FLOAT_EQ(Value(S::kHardwareMappingChanged), 1.0f);
    // The preset is marked through NotifyMappingChanged, which runs after the mapping is written.
    EXPECT_TRUE(presets->IsCurrentPresetModified());

    // Through two forwarding parameters to what the second drives.
    EXPECT_TRUE(selectFor("Knob", "Pad", 2));
    EXPECT_EQ(Holder(S::kKnobHolder), static_cast<int32_t>(M::kDrive));
    // One step fewer stops at Pad2, although Pad2 itself forwards to Drive.
    EXPECT_TRUE(selectFor("Knob", "Pad", 1));
    EXPECT_EQ(Holder(S::kKnobHolder), static_cast<int32_t>(S::kPad2));

    // An unknown destination clears the mapping.
    EXPECT_FALSE(selectFor("Knob", "Nope", 0));
    EXPECT_EQ(Holder(S::kKnobHolder), -1);
    // An unknown source ends the call before any mapping is written.
    EXPECT_FALSE(selectFor("Nope", "Cutoff", 0));
    EXPECT_FALSE(selectFor("Cutoff", "Level", 0)) << "not a source";
    EXPECT_EQ(Holder(S::kKnobHolder), -1);
}

TEST_F(ParamMappingMgrAssignTest, DeletingAMappingMarksThePreset)
{
    MapTo(M::kMacro1, 0, M::kCutoff);
    // Resets the flag, so only the deletion below can set it again.
    presets->SetCurrentPresetModified(false);
    OnMessageThread([&] { manager->SetMappingAndNotify(M::kMacro1, -1, 0); });
    EXPECT_EQ(Holder(M::kIds.Holder(0)), -1);
    // The family's own list must be cleared along with the holder, or the two would disagree.
    EXPECT_EQ(Destination("Macro1_Mapped", 0), -1);
    EXPECT_TRUE(presets->IsCurrentPresetModified());
}

TEST_F(ParamMappingMgrAssignTest, APresetLoadReloadsTheSlotsItFills)
{
    ParamMappingMgr& own = OwnManager();
    OnMessageThread(
        [&]
        {
            // Slot, tab and mapping are all moved away from what the load should leave behind, so
            // each later check shows a real change.
            own.SetCurrentSlot(2);
            controller.SetParamValueFromSource(ParamSource::kMapping, M::kControllerTab, ParamValue(1.0f));
            own.SetMappedParameterModel(M::kMacro1, M::kCutoff, 0);
        });
    JuceBrenvikLib::PresetData preset;
    preset.id.instrumentId = 51;
    // Binary floats hold 0.125 exactly, so storing it costs no precision.
    preset.paramValues["Drive"] = 0.125f;
    int32_t loaded = 0;
    OnMessageThread([&] { loaded = presets->LoadPresetData(preset, PresetManager::LoadOptions{}); });
    EXPECT_EQ(loaded, 1);
    EXPECT_FLOAT_EQ(Value(M::kDrive), 0.125f);
    EXPECT_EQ(own.GetCurrentSlot(), 0u);
    EXPECT_FLOAT_EQ(Value(M::kControllerTab), 0.0f);
    // The reload rebuilt the macro from the instrument, which gives it no
    // destination: the preset's sound has no mapping of the last one.
    EXPECT_EQ(Holder(M::kIds.Holder(0)), -1);

    // Every range lies in 0..1: nothing to repair.
    OnMessageThread([&] { own.SetMappedParameterModel(M::kMacro1, M::kCutoff, 0); });
    // Starts as true, so the false checked below must come from the call.
    bool repaired = true;
    OnMessageThread([&] { repaired = presets->UpdateMappingsAfterLoad(0); });
    EXPECT_FALSE(repaired);
}

// After a load every macro's ranges are checked, not only the last one's.
TEST_F(ParamMappingMgrAssignTest, APresetLoadRepairsTheRangesOfEveryMacro)
{
    ParamMappingMgr& own = OwnManager();
    // Only macro 1 is damaged. A check that looked at the last macro alone would miss it.
    OnMessageThread([&] { own.SetMappedParameterModel(M::kMacro1, M::kCutoff, 0); });
    Set(M::kIds.Min(0), -0.25f);
    bool repaired = false;
    OnMessageThread([&] { repaired = presets->RemapSlotParameters(); });
    EXPECT_TRUE(repaired);
    // The destination survives the repair; only its range starts again from 0.
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff));
    EXPECT_FLOAT_EQ(Value(M::kIds.Min(0)), 0.0f);
    // The first run left the range in bounds, so a second one has nothing to mend and gives false.
    OnMessageThread([&] { repaired = presets->RemapSlotParameters(); });
    EXPECT_FALSE(repaired);
}

} // namespace
} // namespace Brenvik::WrapperLib
