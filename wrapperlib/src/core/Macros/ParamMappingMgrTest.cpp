/*
 * Checks ParamMappingMgr against two small instruments that the code below registers itself. The
 * fixture registers them and loads the first with LoadMain; each test then works on managers it
 * gets from Fresh(). A test either fills slot states and holder parameters by hand or runs
 * InitMapping on a mapping file it has written. It then compares the slot states, listeners, base
 * values and captured log lines with fixed expectations. Calls that load, clear, detach or set
 * parameters go through OnMessageThread, and their results come back in a local variable captured
 * by reference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Two macros without name parameters, a mapped plain parameter, the reserved
// parameters of the mapping and four holders.
namespace Map
{
constexpr int32_t kInstrument = 38;
// Plain ids are positions in the order of the AddVst calls in EnsureMappingInstruments; internal
// ids combine kInternalParamFlag with the position among the internal calls. Holder1 is the
// seventh internal parameter, so its position is 6. Moving or inserting a builder call means
// renumbering these constants.
constexpr uint32_t kMacro1 = 0;
constexpr uint32_t kMacro2 = 1;
constexpr uint32_t kCutoff = 2;
constexpr uint32_t kLevel = 3;
constexpr uint32_t kAssignMode = kInternalParamFlag | 0;
constexpr uint32_t kControllerTab = kInternalParamFlag | 1;
constexpr uint32_t kMacroEdited = kInternalParamFlag | 2;
constexpr uint32_t kAssignTarget = kInternalParamFlag | 3;
constexpr uint32_t kMidiAssign = kInternalParamFlag | 4;
constexpr uint32_t kControllerName = kInternalParamFlag | 5;
constexpr uint32_t kHolder1 = kInternalParamFlag | 6;
constexpr uint32_t kHolder2 = kInternalParamFlag | 7;
constexpr uint32_t kHolder3 = kInternalParamFlag | 8;
constexpr uint32_t kShortHolder = kInternalParamFlag | 9;
// Two macros and three name parameters.
constexpr int32_t kNamedInstrument = 39;
} // namespace Map

using fixture::HolderBytes;
using fixture::ScopedResources;
using fixture::SetMappable;

// Fills the shared descriptor array with both test instruments. It runs before each test, so it
// has to be harmless when repeated.
void EnsureMappingInstruments()
{
    fixture::InstrumentBuilder builder(Map::kInstrument);
    // The descriptors live in a singleton and outlast a single test. Adding them again would
    // append duplicates and shift the positions the constants rely on. Both instruments are filled
    // in the same pass, so checking the first is enough.
    if (!builder.IsEmpty())
        return;
    builder.AddVst("Macro1");
    builder.AddVst("Macro2");
    // The defaults 0.25 and 0.75 return in ClearingASlot as the base values expected after a
    // reset, so they must change together.
    builder.AddVst("Cutoff", 0.25f);
    builder.AddVst("Level", 0.75f);
    builder.AddInternal("MapAssignModeOn");
    builder.AddInternal("MapControllerTab");
    builder.AddInternalList("Macro Edited", {"M1", "M2"});
    builder.AddInternal("CurrentMapAssignTargetParamId", -1.0f);
    builder.AddInternal("MIDI Assign");
    builder.AddInternal("MidiControllerName");
    // A holder stores the id of a mapped target as bytes, and -1 stands for no target. A test that
    // leaves a holder alone therefore reads -1 from it.
    for (const char* name : {"Holder1", "Holder2", "Holder3"})
        builder.AddInternalData(name, HolderBytes(-1));
    // Two bytes are too few for an int32_t id; CollectedTargets uses this holder for that case.
    builder.AddInternalData("ShortHolder", "ab", kDefaultStorageFlags | kVariableSizeData);
    // The last argument is the number of mappings. Above 1 it makes the parameter a macro, so this
    // instrument has two macros, while Cutoff with 1 is mappable but no macro.
    SetMappable(Map::kInstrument, Map::kMacro1, "Macro1_Mapped", 8);
    SetMappable(Map::kInstrument, Map::kMacro2, "Macro2_Mapped", 8);
    SetMappable(Map::kInstrument, Map::kCutoff, "Cut_Mapped", 1);

    fixture::InstrumentBuilder named(Map::kNamedInstrument);
    named.AddVst("M1");
    named.AddVst("M2");
    // Three names against two macros: the mismatch is deliberate and is what
    // MacroListsOfAnInstrument expects to be reported.
    for (const char* name : {"N1", "N2", "N3"})
        named.AddInternal(name);
    SetMappable(Map::kNamedInstrument, 0, "Macro1_Mapped", 4);
    SetMappable(Map::kNamedInstrument, 1, "Macro2_Mapped", 4);
    // The accessor returns the descriptors as const, so constness is cast away to set the role in
    // place on the registered objects.
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(
        InstrumentParamDescArray::GetInstance()->At(Map::kNamedInstrument).GetInternalParamDescriptors());
    for (ParamDescriptor& descriptor : internal)
        descriptor.SetMappingRole(MappingRole::kMacroName);
}

class ParamMappingMgrTest : public fixture::MappingRigTest
{
protected:
    void SetUp() override
    {
        // The instrument has to be registered before LoadMain asks for it by id.
        EnsureMappingInstruments();
        LoadMain(Map::kInstrument);
    }
};

TEST_F(ParamMappingMgrTest, MacroListsOfAnInstrument)
{
    // Captures errors of the "parameters" category, so the valid case can be checked for silence
    // and the two invalid ones for exactly one message each.
    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    ParamMappingMgr& mapping = Fresh();
    ParamMappingMgr::SlotMappingState state;
    // No name parameters: one -1 per macro.
    EXPECT_TRUE(mapping.ValidateMacroParams(state, 1, Map::kInstrument, 2));
    // The ids carry the slot: for slot 1, positions 0 and 1 become 1000000 and 1000001.
    EXPECT_EQ(state.macroParamIds, (std::vector<int32_t>{1000000, 1000001}));
    EXPECT_EQ(state.macroNameParamIds, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(state.macroNames.size(), 2u);
    EXPECT_TRUE(log.Matching("macro").empty());

    // The last argument is the macro count attributed to the Macro Edited parameter. Here 0 is
    // compared with the 2 macros found, so validation fails.
    EXPECT_FALSE(mapping.ValidateMacroParams(state, 0, Map::kInstrument, 0));
    EXPECT_EQ(
        log.Matching("The parameter Macro Edited has 0 macros, but there are actually 2 macro parameters "
                     "defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
                     "nb_mapping=\"X\", X > 1)")
            .size(),
        1u);

    EXPECT_FALSE(mapping.ValidateMacroParams(state, 0, Map::kNamedInstrument, 2));
    EXPECT_EQ(log.Matching("There is 2 macro parameters, but there is 3 parameters to give the name of these "
                           "macros. These numbers should be equal.")
                  .size(),
              1u);
    // The name list is cut to the number of macros: of the three name parameters only the first
    // two are kept, even though validation failed.
    EXPECT_EQ(state.macroNameParamIds, (std::vector<int32_t>{static_cast<int32_t>(kInternalParamFlag),
                                                             static_cast<int32_t>(kInternalParamFlag | 1)}));

    // No instrument 9999 is registered here, and an unknown instrument is an exception rather than
    // a false result.
    EXPECT_THROW(mapping.ValidateMacroParams(state, 0, 9999, 0), std::out_of_range);
}

TEST_F(ParamMappingMgrTest, ConfigurationLoading)
{
    // Declared first and used for all mapping files of this test, so each WriteMapping call
    // replaces the content the previous case loaded.
    const ScopedResources resources;
    ::Brenvik::testing::LogCapture log({"parameters"}, kLogInfo);

    // Without a main file there is nothing to link: every mappable parameter
    // says so.
    ParamMappingMgr& bare = Fresh();
    bool result = false;
    OnMessageThread([&] { result = bare.InitMapping(presets, Map::kInstrument); });
    EXPECT_TRUE(result);
    EXPECT_TRUE(bare.Config().GetMappedParamDefs().empty());
    EXPECT_EQ(log.Matching(" No param mapping file : ").size(), 1u);
    // One message per mappable parameter: Macro1, Macro2 and Cutoff. They do not make InitMapping
    // fail.
    EXPECT_EQ(log.Matching("Couldn't find parameter ").size(), 3u);
    EXPECT_EQ(log.Matching("InitMappableParameters : Couldn't find any mappable parameters.").size(), 1u);
    // States from index 3 on are the staging states of the slots counted from 0: state 3 belongs
    // to slot 0 and state 5 to slot 2.
    EXPECT_EQ(bare.GetSlotState(3).slot, 0);
    EXPECT_EQ(bare.GetSlotState(5).slot, 2);
    EXPECT_EQ(bare.GetSlotState(3).instrumentId, Map::kInstrument);
    EXPECT_EQ(bare.GetSlotState(3).macroParamIds.size(), 2u);
    for (const uint32_t id : {Map::kAssignMode, Map::kControllerTab, Map::kMacroEdited, Map::kAssignTarget,
                              Map::kMidiAssign, Map::kControllerName})
        EXPECT_TRUE(Listens(id)) << id;
    // Once is enough.
    OnMessageThread([&] { result = bare.InitMapping(presets, 0); });
    EXPECT_TRUE(result);
    // The repeated call passed instrument 0, yet the state still holds 38, so a manager that is
    // already initialised ignores the new id.
    EXPECT_EQ(bare.GetSlotState(3).instrumentId, Map::kInstrument);

    // Only Cutoff gets a definition in the file. The two macros are left out on purpose, so that
    // their definitions must be generated.
    resources.WriteMapping(R"(<rootnode>
        <param name="Cut_Mapped" dest_slot="current"><dest name="Level"><layout name="Keys 49" param="Level"/></dest></param>
      </rootnode>)");
    ParamMappingMgr& mapping = Fresh();
    // The layout in the file names "Keys 49", and loading fails unless that name is in this list,
    // so it is set before InitMapping.
    mapping.Config().midiControllerNames = {"Keys 25", "Keys 49"};
    OnMessageThread([&] { result = mapping.InitMapping(presets, Map::kInstrument); });
    EXPECT_TRUE(result);
    const auto& defs = mapping.Config().GetMappedParamDefs();
    // One definition from the file plus one generated per macro. ASSERT stops the test here,
    // because the loop below indexes entries 1 and 2.
    ASSERT_EQ(defs.size(), 3u);
    for (int32_t k = 1; k <= 2; ++k)
    {
        // Generated definitions follow those of the file, so macro k is at index k: entry 2 is
        // "Macro2_Mapped" with index 1.
        const MappedParamDef& generated = defs[static_cast<size_t>(k)];
        EXPECT_EQ(generated.name, "Macro" + std::to_string(k) + "_Mapped");
        EXPECT_EQ(generated.kind, MappingKind::Dest);
        EXPECT_EQ(generated.destSlot, -2);
        EXPECT_EQ(generated.index, k - 1);
        EXPECT_FALSE(generated.defaultMapping);
        // A generated definition has one page with nothing on it, not an empty page list.
        ASSERT_EQ(generated.pages.size(), 1u);
        EXPECT_TRUE(generated.pages[0].empty());
    }
    const ParamMappingMgr::SlotMappingState& staging = mapping.GetSlotState(3);
    ASSERT_EQ(staging.sources.size(), 3u);
    // The source points into the definition vector itself. Anything that reallocates that vector
    // would leave the pointer dangling.
    EXPECT_EQ(staging.sources.at(Map::kCutoff).mappedParamDef, &defs[0]);
    // The 8 comes from the SetMappable call for Macro2, not from the mapping file.
    EXPECT_EQ(staging.sources.at(Map::kMacro2).nbMapping, 8u);
    EXPECT_EQ(staging.sources.at(Map::kMacro2).slot, -1);
    EXPECT_EQ(staging.paramSelectors.size(), 3u);

    // The same file without the controller it names fails the whole load,
    // which keeps what it read.
    log.Clear();
    ParamMappingMgr& unknown = Fresh();
    unknown.Config().midiControllerNames = {"Keys 25"};
    OnMessageThread([&] { result = unknown.InitMapping(presets, Map::kInstrument); });
    EXPECT_FALSE(result);
    EXPECT_EQ(log.Matching("Midi Controller name Keys 49 used in mapping.pref.xml not existing in "
                           "controllers.pref.xml")
                  .size(),
              1u);
    // The one definition read from the file and the two generated macro definitions are all still
    // there.
    EXPECT_EQ(unknown.Config().GetMappedParamDefs().size(), 3u);

    // A malformed file fails too, once the listeners are in place.
    log.Clear();
    // The param element is never closed, so the text is not well-formed XML and parsing stops with
    // an error.
    resources.WriteMapping("<rootnode><param name=\"A\"></rootnode>");
    ParamMappingMgr& broken = Fresh();
    OnMessageThread([&] { result = broken.InitMapping(presets, Map::kInstrument); });
    EXPECT_FALSE(result);
    EXPECT_EQ(log.Matching("[XML] Error on parse mapping file ").size(), 1u);
    EXPECT_TRUE(Listens(Map::kAssignMode));

    // Detaching ends every registration.
    OnMessageThread([&] { broken.DetachFromParameters(); });
    EXPECT_FALSE(Listens(Map::kAssignMode));
    EXPECT_FALSE(Listens(Map::kMidiAssign));
    // Detaching also drops the link to the preset manager, so code that may run after it has to
    // expect null.
    EXPECT_EQ(broken.GetPresetManager(), nullptr);
}

// Blocks repeat their children, nested ones multiply: 200 bytes once asked
// for a million definitions, and empty blocks nested three deep repeated a
// thousand million times for nothing.
TEST_F(ParamMappingMgrTest, NestedBlocksAreBoundedByTheFilesBudget)
{
    // The first file asks for 1024 x 1024 = 1,048,576 params. The second has no param at all but
    // 1024 x 1024 x 1024 = 1,073,741,824 block passes, so a limit on definitions alone would not
    // stop it.
    const std::string files[] = {
        R"(<rootnode><block name="A" nbblock="1024"><block name="B" nbblock="1024">)"
        R"(<param name="Mapped" dest_slot="any"><dest name="Level"/></param>)"
        R"(</block></block></rootnode>)",
        R"(<rootnode><block name="A" nbblock="1024"><block name="B" nbblock="1024">)"
        R"(<block name="C" nbblock="1024"/></block></block></rootnode>)",
    };
    for (const std::string& file : files)
    {
        const ScopedResources resources;
        ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
        resources.WriteMapping(file);
        ParamMappingMgr& mapping = Fresh();
        // Starts as true, so that the false expected below can only come from InitMapping.
        bool result = true;
        OnMessageThread([&] { result = mapping.InitMapping(presets, Map::kInstrument); });
        EXPECT_FALSE(result) << file;
        // Exactly one message: the error leaves all nested repetitions at once instead of being
        // reported for each of them.
        EXPECT_EQ(log.Matching("[XML] Error on parse mapping file ").size(), 1u);
        EXPECT_EQ(log.Matching("The mapping file expands to more than 50000 elements").size(), 1u);
        EXPECT_LT(mapping.Config().GetMappedParamDefs().size(), 50000u);
    }
}

TEST_F(ParamMappingMgrTest, CollectedTargets)
{
    ParamMappingMgr& mapping = Fresh();
    SetHolder(Map::kHolder1, static_cast<int32_t>(Map::kLevel));
    // The families are filled directly, without a mapping file, so the expected order and indexes
    // depend on nothing but these lists.
    auto& families = mapping.GetSlotState(0).families;
    // These two sources must not show up in the result: the 9 targets expected below are the 3 of
    // the macro and the 6 hardware ones.
    families["__Mapped__"].sourceIds = {1, 2};
    families["__HW_Mapped__"].sourceIds = {5, 5, -1, 7, 7, 7};
    ParamMappingMgr::MappingEntry& macro = families["Macro1_Mapped"];
    macro.sourceIds = {0, 0, 0};
    // Holder n belongs to source n. The three cover a set holder, one still at -1 and one too
    // short to hold an id.
    macro.holderParamIds = {static_cast<int32_t>(Map::kHolder1), static_cast<int32_t>(Map::kHolder2),
                            static_cast<int32_t>(Map::kShortHolder)};

    // Families in name order: "Macro1_Mapped" before "__HW_Mapped__".
    const std::vector<ParamMappingMgr::MappedTarget> targets = mapping.CollectMappedTargets();
    ASSERT_EQ(targets.size(), 9u);
    EXPECT_EQ(targets[0].targetId, static_cast<int32_t>(Map::kLevel));
    EXPECT_EQ(targets[1].targetId, -1);
    // Two bytes of preset data hold no id.
    EXPECT_EQ(targets[2].targetId, -1);
    EXPECT_EQ(targets[2].index, 2);
    // The index counts repeats of the same source: 5, 5 gives 0, 1; the single -1 gives 0; 7, 7, 7
    // gives 0, 1, 2.
    const int32_t hardwareIndexes[] = {0, 1, 0, 0, 1, 2};
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(targets[k + 3].sourceId, families["__HW_Mapped__"].sourceIds[k]);
        EXPECT_EQ(targets[k + 3].targetId, -1);
        EXPECT_EQ(targets[k + 3].index, hardwareIndexes[k]) << k;
    }

    // Now three sources face two holders. The lists must have equal length, and the missing holder
    // is reported by an exception rather than skipped.
    macro.holderParamIds.pop_back();
    EXPECT_THROW(mapping.CollectMappedTargets(), std::out_of_range);
}

TEST_F(ParamMappingMgrTest, ClearingASlot)
{
    controller.Load(1, Map::kInstrument);
    // Ids are signed in the slot states, where -1 means none, but unsigned in the parameter calls;
    // hence the casts throughout this test.
    const auto id = [](uint32_t slot, uint32_t index)
    { return static_cast<int32_t>(MakeParamId(slot, index)); };
    // Runs the same setup twice: first clearing only what touches slot 1, then also resetting the
    // macros of slot 0.
    for (const bool reset : {false, true})
    {
        ParamMappingMgr& mapping = Fresh();
        OnMessageThread([&] { mapping.InitMapping(presets, Map::kInstrument); });
        // Slot 0's macro drives Cutoff and Level of slot 0 and Level of slot 1.
        SetHolder(Map::kHolder1, id(0, Map::kCutoff));
        SetHolder(Map::kHolder2, id(1, Map::kLevel));
        SetHolder(Map::kHolder3, id(0, Map::kLevel));
        ParamMappingMgr::MappingEntry& macro = mapping.GetSlotState(0).families["Macro1_Mapped"];
        macro.sourceIds = {id(0, Map::kMacro1), id(0, Map::kMacro1), id(0, Map::kMacro1)};
        macro.holderParamIds = {static_cast<int32_t>(Map::kHolder1), static_cast<int32_t>(Map::kHolder2),
                                static_cast<int32_t>(Map::kHolder3)};
        // Mirrors the ids in the three holders, entry by entry. Clearing a link has to reset both
        // the holder and this entry.
        macro.destinationIds = {id(0, Map::kCutoff), id(1, Map::kLevel), id(0, Map::kLevel)};
        OnMessageThread(
            [&]
            {
                for (const int32_t listened : {id(0, Map::kCutoff), id(1, Map::kLevel)})
                {
                    controller.GetParameters().RegisterParamListener(static_cast<uint32_t>(listened),
                                                                     &mapping);
                    // The registration and this set are kept in step by hand, as the manager's
                    // record of what it listens to. Level of slot 1 is deliberately in the set of
                    // slot 0, whose macro drives it.
                    mapping.GetSlotState(0).listenedParamIds.insert(listened);
                    ParamMappingMgr::SetBaseValue(static_cast<uint32_t>(listened), mapping.GetBaseValues(),
                                                  0.5f);
                }
                // This one is recorded by slot 1 itself and gets no base value, so both ways of
                // listening to slot 1 are covered.
                controller.GetParameters().RegisterParamListener(static_cast<uint32_t>(id(1, Map::kCutoff)),
                                                                 &mapping);
                mapping.GetSlotState(1).listenedParamIds.insert(id(1, Map::kCutoff));
                mapping.GetSlotState(1).macroParamIds = {id(1, Map::kMacro1)};
            });
        // Cleared after the setup, so that a true value afterwards shows that ClearSlotMappings
        // raised it.
        mapping.mMappingChanged.store(false);

        bool result = false;
        OnMessageThread([&] { result = mapping.ClearSlotMappings(1, reset); });
        EXPECT_TRUE(result);
        EXPECT_TRUE(mapping.mMappingChanged.load());
        // The link into slot 1 goes in both passes, although the macro that owns it is in slot 0.
        EXPECT_EQ(Holder(Map::kHolder2), -1);
        EXPECT_EQ(macro.destinationIds[1], -1);
        // Links inside slot 0 go only when slot 0's macros are reset too.
        EXPECT_EQ(Holder(Map::kHolder1), reset ? -1 : id(0, Map::kCutoff)) << reset;
        EXPECT_EQ(Holder(Map::kHolder3), reset ? -1 : id(0, Map::kLevel)) << reset;
        EXPECT_EQ(macro.destinationIds[0], reset ? -1 : id(0, Map::kCutoff)) << reset;

        // Nothing of slot 1 is listened to any more, nor has a base value.
        EXPECT_FALSE(Listens(static_cast<uint32_t>(id(1, Map::kLevel))));
        EXPECT_FALSE(Listens(static_cast<uint32_t>(id(1, Map::kCutoff))));
        EXPECT_TRUE(Listens(static_cast<uint32_t>(id(0, Map::kCutoff))));
        // Level of slot 1 has left the set of slot 0, so clearing a slot must also search the sets
        // of the other slots.
        EXPECT_EQ(mapping.GetSlotState(0).listenedParamIds, (std::set<int32_t>{id(0, Map::kCutoff)}));
        EXPECT_TRUE(mapping.GetSlotState(1).macroParamIds.empty());
        // Without a reset, only the 0.5 set above for Cutoff of slot 0 remains; the base value for
        // Level of slot 1 is gone.
        std::vector<std::pair<uint32_t, float>> expected = {
            {static_cast<uint32_t>(id(0, Map::kCutoff)), 0.5f}};
        // With a reset, 0.5 gives way to Cutoff's current 0.25, and Level of slot 0 gains an entry
        // of 0.75 that it did not have before.
        if (reset)
        {
            // The former destinations keep the value they have as their base.
            expected = {{static_cast<uint32_t>(id(0, Map::kCutoff)), 0.25f},
                        {static_cast<uint32_t>(id(0, Map::kLevel)), 0.75f}};
        }
        EXPECT_EQ(mapping.GetBaseValues(), expected) << reset;
    }

    // An empty slot clears nothing and still answers true.
    ParamMappingMgr& empty = Fresh();
    bool result = false;
    OnMessageThread([&] { result = empty.ClearSlotMappings(2, true); });
    EXPECT_TRUE(result);
}

TEST_F(ParamMappingMgrTest, ReservedParameterSetters)
{
    ParamMappingMgr& mapping = Fresh();
    // The target id is stored as a float. Whole numbers up to 16,777,216 are exact in a float, so
    // 1000002 survives, and the tolerance of EXPECT_FLOAT_EQ is still far below 1 at that size.
    OnMessageThread([&] { mapping.AssignMode().SetAssignTargetParam(1000002); });
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Map::kAssignTarget), 1000002.0f);
    OnMessageThread([&] { mapping.AssignMode().SetAssignTargetParam(-1); });
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Map::kAssignTarget), -1.0f);
    // Absent reserved parameters are skipped.
    OnMessageThread([&] { mapping.AssignMode().SetSplitPointModeParam(true); });
}

} // namespace
} // namespace Brenvik::WrapperLib
