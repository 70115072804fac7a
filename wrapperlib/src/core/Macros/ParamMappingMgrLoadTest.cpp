/*
 * Tests how a slot load turns mapping holders, parameters whose bytes store a destination
 * parameter id or -1, into resolved and listened-to destinations. The fixture fills an instrument
 * table, loads three slots, writes an XML mapping and runs InitMapping, InitializeSlot and
 * SwapStagingState in that order. Tests then put ids into holders or fields into the current
 * preset, call LoadCurrentSlot through OnMessageThread, and compare holders, family records,
 * listeners and logs. A second fixture checks macro amounts and snapshots after a load, and the
 * last test checks how AnalysePresetMacros picks the reload flags.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::HolderBytes;
using fixture::SetMappable;
using fixture::SetMappingRole;
using JuceBrenvikLib::PresetData;

// Nine default-mapping holders and two hardware holders over four plain
// targets, with the connected controller's model and the hardware flag.
namespace Load
{
// The ids below follow the order in which EnsureLoadInstruments adds parameters: plain ones count
// from 0, internal ones count from 0 again with kInternalParamFlag set. Reordering the builder
// calls means renumbering here.
constexpr int32_t kInstrument = 47;
constexpr uint32_t kMacro1 = 0;
constexpr uint32_t kCutoff = 1;
constexpr uint32_t kLevel = 2;
constexpr uint32_t kDrive = 3;
constexpr uint32_t kPan = 4;
constexpr uint32_t kHardwareChanged = kInternalParamFlag | 2;
// Id of default-mapping holder k, for k from 0 to 8. Three internal parameters come first, so k =
// 0 gives 3 and k = 8 gives 11, each with the internal flag.
constexpr uint32_t Default(uint32_t k)
{
    return kInternalParamFlag | (3 + k);
}
// Id of hardware holder k, 0 or 1. These follow the nine default holders, hence 3 + 9 = 12 as the
// base.
constexpr uint32_t Hardware(uint32_t k)
{
    return kInternalParamFlag | (12 + k);
}
// Instruments whose macros older presets addressed by other ids.
constexpr int32_t kMacro22 = 22;
constexpr int32_t kInternalMacros = 77;
} // namespace Load

// Runs before each test of the fixture, so the instrument may already be filled. A non-empty
// builder ends the function early, which also skips instruments 22 and 77, since the pass that
// filled the first one filled them too.
void EnsureLoadInstruments()
{
    fixture::InstrumentBuilder builder(Load::kInstrument);
    if (!builder.IsEmpty())
        return;
    constexpr auto instrument = static_cast<uint32_t>(Load::kInstrument);
    builder.AddVst("Macro1", 0.0f);
    builder.AddVst("Cutoff", 0.25f);
    builder.AddVst("Level", 0.75f);
    builder.AddVst("Drive", 0.5f);
    builder.AddVst("Pan", 0.5f);
    SetMappable(instrument, Load::kMacro1, "Macro1_Mapped", 2);
    // These three take internal positions 0, 1 and 2. The last one is Load::kHardwareChanged, and
    // the holders added next rely on starting at 3.
    builder.AddInternalList("Macro Edited", {"M1"});
    builder.AddInternalList("MIDI Controller", {"ModelA", "ModelB"});
    builder.AddInternal("HardwareMappingChanged");
    for (int k = 0; k < 9; ++k)
        SetMappingRole(instrument, builder.AddInternalData("__Mapped__" + std::to_string(k), HolderBytes(-1)),
                       2);
    for (int k = 0; k < 2; ++k)
        SetMappingRole(instrument,
                       builder.AddInternalData("__HW_Mapped__" + std::to_string(k), HolderBytes(-1)), 2);

    fixture::InstrumentBuilder part22(Load::kMacro22);
    // Pad takes the first id, so __Macro1 has a different id here than in instrument 77, where it
    // comes first. A migration that assumed one fixed macro id for both would fail one of the
    // cases.
    part22.AddVst("Pad");
    part22.AddVst("__Macro1");
    fixture::InstrumentBuilder part77(Load::kInternalMacros);
    part77.AddVst("__Macro1");
}

// The position of a dest is the index of the holder it configures, so the four targets repeat over
// nine holders and Cutoff serves holders 0, 4 and 8. In the hardware family the layout entries
// replace the dest name for a matching controller model, and "Missing" names no parameter on
// purpose.
constexpr const char* kLoadMapping = R"(<rootnode>
    <param name="__Mapped__" dest_slot="current">
      <dest name="Cutoff"/><dest name="Level"/><dest name="Drive"/><dest name="Pan"/><dest name="Cutoff"/>
      <dest name="Level"/><dest name="Drive"/><dest name="Pan"/><dest name="Cutoff"/>
    </param>
    <param name="__HW_Mapped__" dest_slot="current">
      <dest name="Level"><layout name="ModelA" param="Drive"/><layout name="ModelA" param="Pan"/></dest>
      <dest name="Missing"/>
    </param>
  </rootnode>)";

class ParamMappingMgrLoadTest : public fixture::MappingRigTest
{
protected:
    void SetUp() override
    {
        EnsureLoadInstruments();
        LoadMain(Load::kInstrument);
        // Parts of old multi presets point into slots 1 and 2.
        controller.Load(1, Load::kInstrument);
        // Loading these slots makes migrated ids real: 2000002 is Level in slot 2. With the slot
        // empty, a correctly migrated id would still be reported as not found and end as -1.
        controller.Load(2, Load::kInstrument);
        Configure(kLoadMapping);
    }
    // Builds the mapping state for slot 0 from the given XML. A test may call it again to replace
    // the mapping that SetUp installed. The XML has to be written before InitMapping, and the
    // controller names set before the slot is initialized, because layouts are matched against
    // them.
    void Configure(const std::string& xml)
    {
        resources.WriteMapping(xml);
        ParamMappingMgr& mapping = Fresh();
        OnMessageThread(
            [&]
            {
                mapping.Config().midiControllerNames = {"ModelA"};
                ASSERT_TRUE(mapping.InitMapping(presets, Load::kInstrument));
                ASSERT_TRUE(mapping.InitializeSlot(0, Load::kInstrument));
                // InitializeSlot prepares a staging state; the swap makes it the one that
                // GetSlotState and later loads work on.
                mapping.SwapStagingState(0);
            });
    }
    // With reloadMappings the configured destinations overwrite the holders; without it the ids
    // already stored in them are checked and kept if valid. reloadOddMappings overwrites just the
    // odd-numbered default holders. The lambda captures by reference, so it has to finish before
    // OnMessageThread returns.
    void LoadSlot0(bool reloadMappings, bool reloadOddMappings = false)
    {
        OnMessageThread(
            [&] {
                manager->LoadCurrentSlot(ParamSource::kController, reloadMappings, false, reloadOddMappings,
                                         0);
            });
    }
    void Set(uint32_t id, float value)
    {
        OnMessageThread(
            [&] { controller.SetParamValueFromSource(ParamSource::kMapping, id, ParamValue(value)); });
    }
    // Uses at(), so a family that was not configured throws instead of being added empty, as
    // operator[] would do.
    ParamMappingMgr::MappingEntry& Family(const std::string& name)
    {
        return manager->GetSlotState(0).families.at(name);
    }
    // Holders store signed values so that -1 can mean unmapped, while parameter ids are unsigned.
    static constexpr int32_t Id(uint32_t id) { return static_cast<int32_t>(id); }

    fixture::ScopedResources resources;
};

TEST_F(ParamMappingMgrLoadTest, ConfiguredDestinationsAreResolvedAndListenedTo)
{
    ::Brenvik::testing::LogCapture capture({"parameters"}, kLogError);
    LoadSlot0(true);
    const std::vector<int32_t> expected{Id(Load::kCutoff), Id(Load::kLevel),  Id(Load::kDrive),
                                        Id(Load::kPan),    Id(Load::kCutoff), Id(Load::kLevel),
                                        Id(Load::kDrive),  Id(Load::kPan),    Id(Load::kCutoff)};
    for (uint32_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(Holder(Load::Default(k)), expected[k]) << k;
    // The family keeps its own record of the destinations, which must agree with the holder values
    // after a load.
    EXPECT_EQ(Family("__Mapped__").destinationIds, expected);
    // Both layouts name the connected model: the last one wins.
    EXPECT_EQ(Holder(Load::Hardware(0)), Id(Load::kPan));
    // A destination name that can't be found leaves its holder unmapped and is logged once; the
    // rest of the load goes on.
    EXPECT_EQ(Holder(Load::Hardware(1)), -1);
    EXPECT_EQ(capture.Matching("ParamMappingMgr: Can't find parameter 'Missing' in slot 0").size(), 1u);
    for (const uint32_t target : {Load::kCutoff, Load::kLevel, Load::kDrive, Load::kPan})
        EXPECT_TRUE(Listens(target)) << target;
}

TEST_F(ParamMappingMgrLoadTest, OddReloadResolvesHolders1357Only)
{
    // Macro1 is not among the configured destinations, so a holder that still has it was left
    // alone and one that lost it was reloaded.
    for (uint32_t k = 0; k < 9; ++k)
        SetHolder(Load::Default(k), Id(Load::kMacro1));
    LoadSlot0(false, true);
    const std::vector<int32_t> expected{Id(Load::kMacro1), Id(Load::kLevel),  Id(Load::kMacro1),
                                        Id(Load::kPan),    Id(Load::kMacro1), Id(Load::kLevel),
                                        Id(Load::kMacro1), Id(Load::kPan),    Id(Load::kMacro1)};
    for (uint32_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(Holder(Load::Default(k)), expected[k]) << k;
}

TEST_F(ParamMappingMgrLoadTest, StoredIdsOutsideTheSlotsAreReset)
{
    struct Case
    {
        uint32_t stored;
        bool incorrect;
    };
    // Three slots of 1000000 ids each make 3000000 the first id out of range, and 2999999 the last
    // id of slot 2. The second case shows that the internal flag is left out of the range check,
    // though the log prints the id with it.
    const Case cases[] = {{3000000u, true}, {kInternalParamFlag | 3000000u, true}, {2999999u, false}};
    for (const Case& c : cases)
    {
        SetHolder(Load::Default(0), static_cast<int32_t>(c.stored));
        ::Brenvik::testing::LogCapture capture({"common"}, kLogError);
        // Cleared for each case, so that finding it set afterwards proves this load reported the
        // reset.
        manager->mMappingChanged.store(false);
        // The stored id must survive until the check, so mappings are not reloaded; a reload would
        // replace it with Cutoff first.
        LoadSlot0(false);
        EXPECT_EQ(capture
                      .Matching("Incorrect mapped id " + std::to_string(c.stored) +
                                " on slot 0 mapping_family __Mapped__ idx 0")
                      .size(),
                  c.incorrect ? 1u : 0u)
            << c.stored;
        // 2999999 is a valid id, but no parameter has it.
        EXPECT_EQ(capture.Matching("Mapped Param Id not found 2999999").size(), c.incorrect ? 0u : 1u);
        EXPECT_EQ(Holder(Load::Default(0)), -1) << c.stored;
        EXPECT_EQ(Family("__Mapped__").destinationIds.at(0), -1) << c.stored;
        EXPECT_TRUE(manager->mMappingChanged.load()) << c.stored;
    }
}

TEST_F(ParamMappingMgrLoadTest, OldMultiPresetIdsAreMigrated)
{
    struct Case
    {
        const char* label;
        uint32_t stored;
        const char* version;
        int32_t part1;
        int32_t part2;
        bool converted;
        // The id after migration but before the lookup; whether the holder keeps it depends on a
        // parameter having that id.
        uint32_t migrated;
    };
    const uint32_t macro22 = *ParameterDescriptors::FindParamIdByName(Load::kMacro22, "__Macro1");
    const uint32_t macro77 = *ParameterDescriptors::FindParamIdByName(Load::kInternalMacros, "__Macro1");
    // Old ids gave each part 60000 values, new ones give 1000000: 120002 is part 2, local id 2,
    // and becomes 2000002, while 180000 is past the three old ranges and stays. Macro ids move by
    // their offset from a per-instrument base: for instrument 22, 2001181 lands one past __Macro1
    // and 2001184 is no longer converted. For instrument 77 the internal flag is dropped as well,
    // for versions before 5.8.5.
    const Case cases[] = {
        {"part 1 of 60000 ids", 60001, "5.1.9", 0, 0, false, 1000001},
        {"part 2 of 60000 ids", 120002, "5.1.9", 0, 0, false, 2000002},
        {"last old id", 179999, "5.1.9", 0, 0, false, 2059999},
        {"new scheme", 180000, "5.1.9", 0, 0, false, 180000},
        {"no version is old", 60001, "", 0, 0, false, 1000001},
        {"5.2.0 is new", 60001, "5.2.0", 0, 0, false, 60001},
        {"converted here", 60001, "5.1.9", 0, 0, true, 60001},
        {"macro of instrument 22", 2001181, "5.1.9", 0, Load::kMacro22, false, 2000000 + macro22 + 1},
        {"past its macros", 2001184, "5.1.9", 0, Load::kMacro22, false, 2001184},
        {"internal macro", kInternalParamFlag | 1000144, "5.8.4", Load::kInternalMacros, 0, false,
         1000000 + macro77 + 2},
        {"internal macro, new version", kInternalParamFlag | 1000144, "5.8.5", Load::kInternalMacros, 0,
         false, kInternalParamFlag | 1000144},
    };
    for (const Case& c : cases)
    {
        // A reference into the current preset, which the load consults for version and part
        // instruments. All the fields a case depends on are written each time, so nothing carries
        // over from the previous one.
        JuceBrenvikLib::PresetDataId& id = presets->GetCurrentPreset().id;
        id.mode = 1;
        id.quenzVersionLast = c.version;
        id.instrumentPart1 = c.part1;
        id.instrumentPart2 = c.part2;
        id.transientFlags[JuceBrenvikLib::PresetDataId::kConvertedToMultiFlag] = c.converted ? 1 : 0;
        SetHolder(Load::Default(0), static_cast<int32_t>(c.stored));
        ::Brenvik::testing::LogCapture capture({"common"}, kLogError);
        LoadSlot0(false);
        // Ids no parameter has end unmapped, after the log says which.
        const bool exists = controller.GetParameters().GetParameter(c.migrated) != nullptr;
        // Migration and lookup are separate steps. 60001 becomes 1000001, which is Cutoff in slot
        // 1 and is kept; 179999 becomes 2059999, which no parameter has, so the holder ends as -1
        // and the log names the migrated id.
        EXPECT_EQ(Holder(Load::Default(0)), exists ? static_cast<int32_t>(c.migrated) : -1) << c.label;
        EXPECT_EQ(capture.Matching("Mapped Param Id not found " + std::to_string(c.migrated)).size(),
                  exists ? 0u : 1u)
            << c.label;
    }
}

TEST_F(ParamMappingMgrLoadTest, AFamilyWithoutDefinitionIsSkipped)
{
    SetHolder(Load::Default(0), Id(Load::kDrive));
    OnMessageThread(
        [&]
        {
            // operator[] adds the family on purpose, without any definition in the XML. It shares
            // holder 0 with __Mapped__, and its destination 77 is a marker that must come through
            // the load unchanged. By name Ghost sorts before both configured families.
            ParamMappingMgr::MappingEntry& ghost = manager->GetSlotState(0).families["Ghost"];
            ghost.holderParamIds = {Id(Load::Default(0))};
            ghost.destinationIds = {77};
        });
    ::Brenvik::testing::LogCapture capture({"parameters"}, kLogNotice);
    LoadSlot0(true);
    EXPECT_EQ(capture.Matching("Can't find mapping family Ghost").size(), 1u);
    EXPECT_EQ(Family("Ghost").destinationIds, std::vector<int32_t>{77});
    // The families after it still load.
    EXPECT_EQ(Holder(Load::Default(0)), Id(Load::kCutoff));
}

TEST_F(ParamMappingMgrLoadTest, WithoutDefaultMappingTheSelectorsShowADash)
{
    Configure(R"(<rootnode>
        <param name="__Mapped__" dest_slot="current" default_mapping="0"><dest name="Cutoff"/></param>
        <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/></param>
      </rootnode>)");
    SetHolder(Load::Default(0), Id(Load::kDrive));
    fixture::SelectorRecord selector;
    selector.text = "unchanged";
    OnMessageThread(
        [&]
        {
            ParamMappingMgr::SlotMappingState& state = manager->GetSlotState(0);
            // Selectors are filed under the id of the source parameter, so the family needs Macro1
            // as source 0 for the load to find the one registered below.
            state.families.at("__Mapped__").sourceIds.at(0) = Id(Load::kMacro1);
            state.paramSelectors[Id(Load::kMacro1)].push_back(&selector);
        });
    LoadSlot0(true);
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(selector.text, "-");
            // The state holds a raw pointer to the local selector, so the entry has to go before
            // the test returns and the selector is destroyed.
            manager->GetSlotState(0).paramSelectors.clear();
        });
    // Nothing was resolved or recorded for the holder.
    EXPECT_EQ(Holder(Load::Default(0)), Id(Load::kDrive));
    EXPECT_FALSE(Listens(Load::kDrive));
}

// Uses the controller's own manager rather than the fixture's, because ReloadParams on the
// controller's instruments is what must build and clear the state of a part.
TEST_F(ParamMappingMgrLoadTest, APartTakingAnInstrumentGetsItsMappingFamilies)
{
    constexpr int32_t kPart = 14;
    // Instrument files need the product's engine to name their processors.
    ProcessorDescriptors::GetInstance()->AddDescriptor("./libslotengine.so", "SlotEngine", true);
    resources.Write(JuceBrenvikLib::GetInstrumentName(kPart, true) + ".xml",
                    R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <vst><param name="Cutoff" display_name="Cutoff" processor_instance="SlotEngine" transmittedtoprocessor="0"/></vst>
  <internal>
    <param name="Part1" is_mapping_param="1" mappable_param="Cutoff" processor_instance="SlotEngine"
           transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)");
    resources.WriteMapping(
        R"(<rootnode><param name="Part" dest_slot="current"><dest name="Cutoff"/></param></rootnode>)");
    // The controller's own manager, configured as its initialize does.
    ParamMappingMgr& own = controller.GetParamMappingMgr();
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(own.InitMapping(presets, Load::kInstrument));
            own.InitializeSlot(0, Load::kInstrument);
            own.SwapStagingState(0);
        });
    // Giving slot 1 an instrument has to create its mapping state without a separate
    // InitializeSlot call; only slot 0 was set up by hand above.
    controller.GetInstruments().ReloadParams(1, kPart);
    const ParamMappingMgr::SlotMappingState& part = own.GetSlotState(1);
    EXPECT_EQ(part.slot, 1);
    EXPECT_EQ(part.instrumentId, kPart);
    ASSERT_EQ(part.families.count("Part"), 1u);
    const std::optional<uint32_t> holder = ParameterDescriptors::FindParamIdByName(kPart, "Part1");
    ASSERT_TRUE(holder.has_value());
    // The descriptor lookup gives an id local to the instrument. Families and the listener
    // registry use ids that include the slot, so it is combined with slot 1 first.
    const int32_t holderId = Id(MakeParamId(1, *holder));
    EXPECT_EQ(part.families.at("Part").holderParamIds, std::vector<int32_t>{holderId});
    // Its holder is listened to, so that the part's destination follows it.
    EXPECT_TRUE(
        controller.GetParameters().GetListenerRegistry().HasListener(static_cast<uint32_t>(holderId), &own));
    // The slot shown is still slot 0's.
    EXPECT_EQ(own.GetWorkingSlot(), 0u);

    // Instrument 0 empties the part. Its families must go and the listener on the old holder with
    // them, or the manager would still be called for a parameter of an instrument no longer there.
    controller.GetInstruments().ReloadParams(1, 0);
    EXPECT_EQ(own.GetSlotState(1).instrumentId, 0);
    EXPECT_TRUE(own.GetSlotState(1).families.empty());
    EXPECT_FALSE(
        controller.GetParameters().GetListenerRegistry().HasListener(static_cast<uint32_t>(holderId), &own));
}

// The macro instrument: a slot update widens amounts that a default left.
class ParamMappingMgrLoadMacroTest : public fixture::MacroRigTest
{
};

TEST_F(ParamMappingMgrLoadMacroTest, ASlotUpdateWidensDefaultAmountsToTheRange)
{
    namespace M = fixture::Macro;
    struct Case
    {
        float amount;
        float widened;
    };
    // From 0.5 upwards the amount is replaced by the maximum, 0.8, not by the span of 0.6. That
    // also brings 1.0 down to 0.8, while 0.49 is below the limit and stays.
    const Case cases[] = {{0.5f, 0.8f}, {1.0f, 0.8f}, {0.49f, 0.49f}};
    MapTo(M::kMacro1, 0, M::kCutoff);
    for (const Case& c : cases)
    {
        Set(M::kIds.Amount(0), c.amount);
        Set(M::kIds.Min(0), 0.2f);
        Set(M::kIds.Max(0), 0.8f);
        OnMessageThread(
            [&] { manager->LoadCurrentSlot(ParamSource::kInstrumentChange, false, false, false, 0); });
        EXPECT_FLOAT_EQ(Value(M::kIds.Amount(0)), c.widened) << c.amount;
    }
    // Other loads leave the amount alone.
    Set(M::kIds.Amount(0), 0.5f);
    // Same amount and range as the first case; just the source differs, so the change of amount is
    // tied to kInstrumentChange.
    OnMessageThread([&] { manager->LoadCurrentSlot(ParamSource::kController, false, false, false, 0); });
    EXPECT_FLOAT_EQ(Value(M::kIds.Amount(0)), 0.5f);
}

TEST_F(ParamMappingMgrLoadMacroTest, TheAudioSideGetsOneSnapshotPerLoad)
{
    namespace M = fixture::Macro;
    MapTo(M::kMacro1, 0, M::kCutoff);
    MapTo(M::kMacro2, 0, M::kLevel);
    // Has to be taken after both MapTo calls and before the load: it holds the snapshot current at
    // this moment, which the load then replaces and can't release while the reader exists.
    const ParamMappingMgr::SnapshotReader before(*manager);
    OnMessageThread([&] { manager->LoadCurrentSlot(ParamSource::kController, true, false, false, 0); });
    // The reader held keeps the snapshot it had; only that one waits.
    EXPECT_EQ(manager->GetRetiredSnapshotCount(), 1u);
}

PresetData NamedPreset(bool factory)
{
    PresetData preset;
    preset.id.name = "Preset";
    preset.id.isFactory = factory;
    return preset;
}

TEST_F(ParamMappingMgrLoadTest, PresetAnalysisChoosesWhatToReload)
{
    struct Case
    {
        const char* label;
        PresetData preset;
        uint32_t loadedSlot;
        uint32_t slot;
        bool hardwareChanged;
        ParamMappingMgr::PresetMacroAnalysis expected;
    };
    // Takes the preset by value and returns the changed copy, so a case can adjust its own preset
    // inside the table's initializer.
    const auto with = [](PresetData preset, auto&& change)
    {
        change(preset);
        return preset;
    };
    // Any id other than -1 counts as a mapping; 5 is just an example. The text "ab" further down
    // is too short to hold an id and counts as no mapping.
    const std::string mapped = HolderBytes(5);
    const std::string unmapped = HolderBytes(-1);
    // Fields: reloadMappings, reloadMacros, anyMacroContent, reloadOddMappings.
    const Case cases[] = {
        {"no preset", PresetData{}, 0, 0, false, {true, true, false, true}},
        {"user preset", NamedPreset(false), 0, 0, false, {true, true, false, true}},
        {"factory preset", NamedPreset(true), 0, 0, false, {true, true, false, false}},
        {"a macro at work",
         with(NamedPreset(false), [](PresetData& p) { p.paramValues["__Macro2"] = 0.5f; }),
         0,
         0,
         false,
         {true, false, true, true}},
        {"a macro mapping",
         with(NamedPreset(false), [&](PresetData& p) { p.paramTexts["Macro1_Mapped3"] = mapped; }),
         0,
         0,
         false,
         {true, false, true, true}},
        {"unmapped and short holders",
         with(NamedPreset(false),
              [&](PresetData& p)
              {
                  p.paramTexts["Macro1_Mapped3"] = unmapped;
                  p.paramTexts["Macro4_Mapped32"] = "ab";
              }),
         0,
         0,
         false,
         {true, true, false, true}},
        {"a part's hardware mapping of a factory copy",
         with(NamedPreset(false),
              [&](PresetData& p)
              {
                  p.id.originalFactory = true;
                  p.paramTexts["_Slot1___HW_Mapped__4"] = mapped;
              }),
         0,
         1,
         false,
         {false, false, false, false}},
        {"hardware changed", NamedPreset(false), 0, 0, true, {false, true, false, true}},
        {"hardware changed without origin", PresetData{}, 0, 0, true, {true, true, false, true}},
        {"another part of a multi",
         with(NamedPreset(false), [](PresetData& p) { p.id.mode = 1; }),
         1,
         2,
         false,
         {false, false, false, true}},
        {"the loaded part of a multi",
         with(NamedPreset(false), [](PresetData& p) { p.id.mode = 1; }),
         1,
         1,
         false,
         {true, true, false, true}},
        {"slot 0 of a converted multi",
         with(NamedPreset(false),
              [](PresetData& p)
              {
                  p.id.mode = 1;
                  p.id.transientFlags[JuceBrenvikLib::PresetDataId::kConvertedToMultiFlag] = 1;
              }),
         1,
         0,
         false,
         {true, true, false, true}},
    };
    for (const Case& c : cases)
    {
        // Written in both directions for each case, since the parameter keeps its value from the
        // case before.
        Set(Load::kHardwareChanged, c.hardwareChanged ? 1.0f : 0.0f);
        // Declared inside the loop because the analysis doesn't clear anyMacroContent; a shared
        // result would carry true from one case into the next.
        ParamMappingMgr::PresetMacroAnalysis result;
        OnMessageThread([&] { manager->AnalysePresetMacros(c.preset, c.loadedSlot, c.slot, result); });
        EXPECT_EQ(result.reloadMappings, c.expected.reloadMappings) << c.label;
        EXPECT_EQ(result.reloadMacros, c.expected.reloadMacros) << c.label;
        EXPECT_EQ(result.anyMacroContent, c.expected.anyMacroContent) << c.label;
        EXPECT_EQ(result.reloadOddMappings, c.expected.reloadOddMappings) << c.label;
    }
    // Macro content found once stays found.
    ParamMappingMgr::PresetMacroAnalysis result;
    // The preset analysed next has no macro content, so the flag can stay true only if the
    // analysis leaves an earlier finding in place. This lets one result collect findings over
    // several calls.
    result.anyMacroContent = true;
    OnMessageThread([&] { manager->AnalysePresetMacros(NamedPreset(false), 0, 0, result); });
    EXPECT_TRUE(result.anyMacroContent);
}

} // namespace
} // namespace Brenvik::WrapperLib
