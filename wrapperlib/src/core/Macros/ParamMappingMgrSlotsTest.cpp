/*
 * Checks how the parameters of made-up instruments are sorted into a slot's mapping families, and
 * how macro names and generated macros follow from them. EnsureSlotInstruments registers the
 * instruments, SetUp loads the main one and writes the mapping file, and Initialised hands a test
 * a manager set up with both. A test then calls InitializeSlot, which fills a staging state three
 * places after the slot's own, and SwapStagingState(0) where it needs the result live in slot 0.
 * The fixed ids in Slots hold only while the parameters are added in their present order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::HolderBytes;
using fixture::SetMappable;
using fixture::SetMappingRole;
using testing::ErrorOf;

// Two macros with two holders each, two amounts and two 2-step envelopes on
// the first macro, a digits-only holder family, a hardware holder and the
// macros' name parameters.
namespace Slots
{
// Host parameters and internal ones are counted separately from 0, the internal ones with
// kInternalParamFlag set. Internal 0 is "Macro Edited", so the names start at internal 1. An Add
// call put in the middle shifts each later id here.
constexpr int32_t kInstrument = 40;
constexpr uint32_t kMacro1 = 0;
constexpr uint32_t kMacro2 = 1;
constexpr uint32_t kCutoff = 2;
constexpr uint32_t kName1 = kInternalParamFlag | 1;
constexpr uint32_t kName2 = kInternalParamFlag | 2;
// Internals 3 and 4 belong to macro 1, 5 and 6 to macro 2.
constexpr uint32_t kHolder = kInternalParamFlag | 3; // 4 holders of the macros
constexpr uint32_t kDigitsHolder = kInternalParamFlag | 7;
constexpr uint32_t kHardwareHolder = kInternalParamFlag | 8;
constexpr uint32_t kAmount = kInternalParamFlag | 9;    // 2 amounts
// Envelope k starts at 11 + 5 * k, so the second takes 16 to 20 and the bases follow at 21.
constexpr uint32_t kEnvelope = kInternalParamFlag | 11; // 2 x (steps, 2 positions, 2 levels)
constexpr uint32_t kBase = kInternalParamFlag | 21;     // 2 bases
constexpr uint32_t kTotal = kInternalParamFlag | 23;    // 2 totals
constexpr uint32_t kMin = kInternalParamFlag | 25;      // 2 minimums
constexpr uint32_t kMax = kInternalParamFlag | 27;      // 2 maximums
// A holder whose family the mapping file does not define.
constexpr int32_t kOrphanInstrument = 41;
// An amount without envelope.
constexpr int32_t kUnpairedInstrument = 42;
} // namespace Slots

// The builder must still be empty here: SetMappable addresses the two macros by the indexes 0 and
// 1, and "Macro Edited" has to become internal 0.
void AddMacros(fixture::InstrumentBuilder& builder, uint32_t instrument)
{
    builder.AddVst("Macro1");
    builder.AddVst("Macro2");
    SetMappable(instrument, 0, "Macro1_Mapped", 2);
    SetMappable(instrument, 1, "Macro2_Mapped", 2);
    builder.AddInternalList("Macro Edited", {"M1", "M2"});
}

// Builds the three instruments together, one that is consistent and two that InitializeSlot must
// refuse.
void EnsureSlotInstruments()
{
    fixture::InstrumentBuilder builder(Slots::kInstrument);
    // Instruments outlive the single test. Adding the parameters a second time would append them
    // and break the fixed ids; this one check covers all three instruments, as they are built in
    // the same pass.
    if (!builder.IsEmpty())
        return;
    constexpr auto instrument = static_cast<uint32_t>(Slots::kInstrument);
    AddMacros(builder, instrument);
    builder.AddVst("Cutoff", 0.25f);
    builder.AddVst("Level", 0.75f);
    // The names start empty and have variable size, because the tests store texts of different
    // lengths in them.
    for (const char* name : {"Name1", "Name2"})
        SetMappingRole(instrument,
                       builder.AddInternalData(name, "", kDefaultStorageFlags | kVariableSizeData), 9);
    // Without its trailing digits the name of a holder gives its family: "Macro1_Mapped0" and
    // "Macro1_Mapped1" both go to "Macro1_Mapped". Each holder starts at -1, which stands for no
    // destination.
    for (const char* name :
         {"Macro1_Mapped0", "Macro1_Mapped1", "Macro2_Mapped0", "Macro2_Mapped1", "7", "__HW_Mapped__1"})
        SetMappingRole(instrument, builder.AddInternalData(name, HolderBytes(-1)), 2);
    for (int k = 0; k < 2; ++k)
        SetMappingRole(instrument, builder.AddInternal("Amount" + std::to_string(k)), 3, "Macro1");
    for (int k = 0; k < 2; ++k)
    {
        // The sorting goes by order: a steps parameter, then two positions, then two levels make
        // one full envelope, and the next steps parameter starts another.
        SetMappingRole(instrument, builder.AddInternalList("Steps" + std::to_string(k), {"1", "2"}), 4,
                       "Macro1");
        for (const char* point : {"X0", "X1", "Y0", "Y1"})
            SetMappingRole(instrument, builder.AddInternal(point + std::to_string(k)), 4, "Macro1");
    }
    // Each role adds a pair, so role r starts at internal 21 + 2 * (r - 5): role 7 gives 25, which
    // is kMin.
    for (const size_t flag : {5u, 6u, 7u, 8u})
    {
        for (int k = 0; k < 2; ++k)
            SetMappingRole(instrument, builder.AddInternal("Role" + std::to_string(flag) + std::to_string(k)),
                           flag, "Macro1");
    }

    // "Orphan1" reduces to the family "Orphan", which neither a macro nor the mapping file names.
    fixture::InstrumentBuilder orphan(Slots::kOrphanInstrument);
    AddMacros(orphan, Slots::kOrphanInstrument);
    SetMappingRole(Slots::kOrphanInstrument, orphan.AddInternalData("Orphan1", HolderBytes(-1)), 2);

    // The amount gets no envelope parameters, so the two lists of the family differ in size.
    fixture::InstrumentBuilder unpaired(Slots::kUnpairedInstrument);
    AddMacros(unpaired, Slots::kUnpairedInstrument);
    SetMappingRole(Slots::kUnpairedInstrument, unpaired.AddInternal("Amount"), 3, "Macro1");
}

// Only the family "7" is defined here; "Macro1_Mapped" and "Macro2_Mapped" are the names given to
// SetMappable. The "current" slot shows up later as a slotOffset of 0.
constexpr const char* kMappingFile = R"(<rootnode>
    <param name="7" dest_slot="current"><dest name="Cutoff"/></param>
  </rootnode>)";

class ParamMappingMgrSlotsTest : public fixture::MappingRigTest
{
protected:
    void SetUp() override
    {
        // The instruments must exist before LoadMain asks for one, and the mapping file must be
        // written before a test calls Initialised.
        EnsureSlotInstruments();
        LoadMain(Slots::kInstrument);
        resources.WriteMapping(kMappingFile);
    }
    // Takes a new manager on each call, so a test that loops over instruments starts each round
    // without the families of the round before.
    ParamMappingMgr& Initialised(int32_t instrument = Slots::kInstrument)
    {
        ParamMappingMgr& mapping = Fresh();
        OnMessageThread([&] { EXPECT_TRUE(mapping.InitMapping(presets, instrument)); });
        return mapping;
    }

    // A member, so that the folder with the mapping file lasts for the whole test; gtest builds a
    // new fixture object for each test.
    fixture::ScopedResources resources;
};

TEST_F(ParamMappingMgrSlotsTest, StripTrailingDigits)
{
    // Only the last run of digits goes, so the 2 in "Macro2_Mapped5" stays. A text of digits alone
    // is kept whole, since stripping it would leave no family name.
    const std::pair<const char*, const char*> cases[] = {
        {"Macro12", "Macro"}, {"Macro2_Mapped5", "Macro2_Mapped"}, {"12", "12"}, {"A1B", "A1B"}, {"", ""}};
    for (const auto& [text, stripped] : cases)
        EXPECT_EQ(StripTrailingDigits(text), stripped) << text;
}

TEST_F(ParamMappingMgrSlotsTest, ParametersSortIntoFamilies)
{
    ParamMappingMgr& mapping = Initialised();
    bool result = false;
    OnMessageThread([&] { result = mapping.InitializeSlot(0, Slots::kInstrument); });
    EXPECT_TRUE(result);
    // Slot 0 is prepared in state 3 and is not live until it is swapped in.
    const ParamMappingMgr::SlotMappingState& staging = mapping.GetSlotState(3);
    EXPECT_EQ(staging.instrumentId, Slots::kInstrument);
    const auto id = [](uint32_t index) { return static_cast<int32_t>(index); };

    ASSERT_EQ(staging.families.count("Macro1_Mapped"), 1u);
    const ParamMappingMgr::MappingEntry& macro1 = staging.families.at("Macro1_Mapped");
    // The lists run in parallel: position i in each of them describes the mapping of holder i. The
    // source is therefore repeated for each holder.
    EXPECT_EQ(macro1.holderParamIds, (std::vector<int32_t>{id(Slots::kHolder), id(Slots::kHolder + 1)}));
    EXPECT_EQ(macro1.sourceIds, (std::vector<int32_t>{id(Slots::kMacro1), id(Slots::kMacro1)}));
    // The holders still contain -1, so neither mapping has a destination.
    EXPECT_EQ(macro1.destinationIds, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(macro1.amountParamIds, (std::vector<int32_t>{id(Slots::kAmount), id(Slots::kAmount + 1)}));
    EXPECT_EQ(macro1.baseValueParamIds, (std::vector<int32_t>{id(Slots::kBase), id(Slots::kBase + 1)}));
    EXPECT_EQ(macro1.totalValueParamIds, (std::vector<int32_t>{id(Slots::kTotal), id(Slots::kTotal + 1)}));
    EXPECT_EQ(macro1.minValueParamIds, (std::vector<int32_t>{id(Slots::kMin), id(Slots::kMin + 1)}));
    EXPECT_EQ(macro1.maxValueParamIds, (std::vector<int32_t>{id(Slots::kMax), id(Slots::kMax + 1)}));
    EXPECT_EQ(macro1.kind, MappingKind::Dest);
    EXPECT_EQ(macro1.envelopeStepCount, 2u);
    // A full envelope opens the next one.
    ASSERT_EQ(macro1.envelopes.size(), 2u);
    for (uint32_t k = 0; k < 2; ++k)
    {
        const ParamMappingMgr::MappingEnvelope& envelope = macro1.envelopes[k];
        // For k = 1 this is internal 16: steps at 16, positions at 17 and 18, levels at 19 and 20.
        const uint32_t first = Slots::kEnvelope + 5 * k;
        EXPECT_EQ(envelope.stepsParamId, id(first)) << k;
        ASSERT_EQ(envelope.positionParamIds.count, 2u);
        ASSERT_EQ(envelope.levelParamIds.count, 2u);
        EXPECT_EQ(envelope.positionParamIds.items[1], id(first + 2)) << k;
        EXPECT_EQ(envelope.levelParamIds.items[0], id(first + 3)) << k;
        // Steps, two positions and two levels make five parameters, which is full for two steps.
        EXPECT_EQ(envelope.filled, 5);
    }

    // Macro 2 owns holders only: its mapping lists are padded with -1.
    const ParamMappingMgr::MappingEntry& macro2 = staging.families.at("Macro2_Mapped");
    EXPECT_EQ(macro2.sourceIds, (std::vector<int32_t>{id(Slots::kMacro2), id(Slots::kMacro2)}));
    EXPECT_EQ(macro2.amountParamIds, (std::vector<int32_t>{-1, -1}));
    // The amounts and envelopes are filled up to the two holders, but the minimums stay empty.
    // Code that reads a minimum by holder position has to check the size of that list first.
    EXPECT_EQ(macro2.envelopes.size(), 2u);
    EXPECT_EQ(macro2.envelopes[0].stepsParamId, -1);
    EXPECT_TRUE(macro2.minValueParamIds.empty());

    // A holder of digits only is its own family, without source.
    ASSERT_EQ(staging.families.count("7"), 1u);
    EXPECT_EQ(staging.families.at("7").sourceIds, (std::vector<int32_t>{-1}));

    // Listened holders know their family; the hardware holder is not listened.
    const ParamMappingMgr::HolderRef& holder = staging.holderParams.at(id(Slots::kHolder + 1));
    // This reference leads from a changed holder back to its mapping: the family, and the position
    // in that family's lists.
    EXPECT_EQ(holder.familyName, "Macro1_Mapped");
    EXPECT_EQ(holder.index, 1u);
    // The offset -2 means any slot; SetMapping stores a destination unchanged for it.
    EXPECT_EQ(holder.slotOffset, -2);
    EXPECT_EQ(staging.holderParams.at(id(Slots::kDigitsHolder)).slotOffset, 0);
    EXPECT_TRUE(Listens(Slots::kHolder));
    // The hardware family is still created, with its own kind, though its holder gets no entry in
    // holderParams.
    EXPECT_EQ(staging.families.at("__HW_Mapped__").kind, 3);
    EXPECT_EQ(staging.holderParams.count(id(Slots::kHardwareHolder)), 0u);
    EXPECT_FALSE(Listens(Slots::kHardwareHolder));
}

TEST_F(ParamMappingMgrSlotsTest, SlotsAndInstrumentsWithoutMappings)
{
    // Part 2 needs its instrument loaded before InitializeSlot(2) below can take that part's
    // parameters.
    controller.Load(2, Slots::kInstrument);
    ParamMappingMgr& mapping = Initialised();
    OnMessageThread(
        [&]
        {
            // Slots run from 0 to 2; a slot past them is declined with false, not with an
            // exception.
            EXPECT_FALSE(mapping.InitializeSlot(3, Slots::kInstrument));
            // A part without instrument has nothing to map.
            EXPECT_TRUE(mapping.InitializeSlot(1, 0));
            EXPECT_TRUE(mapping.GetSlotState(4).families.empty());
            EXPECT_EQ(mapping.GetSlotState(4).instrumentId, 0);
            // A part takes its own macros and sources.
            EXPECT_TRUE(mapping.InitializeSlot(2, Slots::kInstrument));
        });
    const ParamMappingMgr::SlotMappingState& part = mapping.GetSlotState(5);
    // A part's ids are its slot times 1000000 plus the index, so macro 2 of slot 2 is 2 * 1000000
    // + 1 = 2000001.
    EXPECT_EQ(part.macroParamIds, (std::vector<int32_t>{2000000, 2000001}));
    EXPECT_EQ(part.sources.at(2000000).slot, 2);
    EXPECT_EQ(part.families.at("Macro1_Mapped").sourceIds, (std::vector<int32_t>{2000000, 2000000}));
    EXPECT_EQ(part.families.count("__HW_Mapped__"), 1u);
    // Instrument 0 stands for an empty part, while an id that is not registered is an error and
    // throws.
    OnMessageThread([&] { EXPECT_THROW(mapping.InitializeSlot(1, 999), std::out_of_range); });
}

TEST_F(ParamMappingMgrSlotsTest, InconsistentInstrumentsThrow)
{
    struct Case
    {
        int32_t instrument;
        const char* error;
    };
    const Case cases[] = {
        {Slots::kOrphanInstrument, "Can't find mapping family Orphan"},
        {Slots::kUnpairedInstrument, "Inconsistency between macro amount and envelopes size"},
    };
    for (const Case& c : cases)
    {
        ParamMappingMgr& mapping = Initialised(c.instrument);
        std::string error;
        // The exception is caught inside the lambda and turned into its text, so it doesn't have
        // to cross OnMessageThread.
        OnMessageThread([&] { error = ErrorOf([&] { mapping.InitializeSlot(0, c.instrument); }); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(ParamMappingMgrSlotsTest, MacroNamesFollowTheirParameters)
{
    ParamMappingMgr& mapping = Initialised();
    OnMessageThread(
        [&]
        {
            mapping.InitializeSlot(0, Slots::kInstrument);
            // Name changes apply to the live state, so the staged one has to be swapped in first.
            mapping.SwapStagingState(0);
            // Preset bytes without a closing zero.
            controller.SetParamValueFromSource(ParamSource::kMapping, Slots::kName2,
                                               ParamValue(std::string("Bright")));
            // The call passes only the id, so the new text must already be in the parameter.
            mapping.OnMacroNameChanged(Slots::kName2);
        });
    EXPECT_EQ(mapping.GetSlotState(0).macroNames, (std::vector<std::string>{"", "Bright"}));
    EXPECT_TRUE(mapping.mSlotStateChanged);

    // The macro's own selector and its host title follow a new name.
    fixture::SelectorRecord selector;
    // The selector is matched by the name of macro 2's own parameter, not by that of the parameter
    // holding the text.
    selector.paramName = "Macro2";
    OnMessageThread(
        [&]
        {
            mapping.RecordParamSelector(selector);
            controller.SetParamValueFromSource(ParamSource::kMapping, Slots::kName2,
                                               ParamValue(std::string("Warm")));
            mapping.OnMacroNameChanged(Slots::kName2);
            // The selector is a local of this test, so it is taken out of the manager before it
            // goes away.
            mapping.UnrecordParamSelector(selector);
        });
    EXPECT_EQ(selector.text, "Warm");
    EXPECT_EQ(controller.GetParameters().GetParameter(Slots::kMacro2)->GetName(), "Warm");

    // Ignored while the slot parameters are, and for other parameters.
    mapping.mIgnoreSlotParams = true;
    OnMessageThread(
        [&]
        {
            // The parameter does take "Dark", but the name kept in the slot state must stay as it
            // was. The flag is reset before the second call, so there it is the foreign id alone
            // that makes the call do nothing.
            controller.SetParamValueFromSource(ParamSource::kMapping, Slots::kName1,
                                               ParamValue(std::string("Dark")));
            mapping.OnMacroNameChanged(Slots::kName1);
            mapping.mIgnoreSlotParams = false;
            mapping.OnMacroNameChanged(Slots::kCutoff);
        });
    EXPECT_EQ(mapping.GetSlotState(0).macroNames[0], "");
}

TEST_F(ParamMappingMgrSlotsTest, GeneratedMacrosAreNamed)
{
    // The index counts from 0 and the shown number from 1: index 4 gives "Macro 5". The first four
    // have fixed names.
    const std::pair<uint64_t, const char*> names[] = {{0, "Brightness"}, {1, "Timbre"},  {2, "Time"},
                                                      {3, "Movement"},   {4, "Macro 5"}, {11, "Macro 12"}};
    for (const auto& [index, name] : names)
        EXPECT_EQ(ParamMappingMgr::DefaultMacroName(index), name);

    ParamMappingMgr& mapping = Initialised();
    OnMessageThread(
        [&]
        {
            mapping.InitializeSlot(0, Slots::kInstrument);
            mapping.SwapStagingState(0);
        });
    // Reads the bytes with their size, as the stored names need no closing zero.
    const auto name = [&](uint32_t id)
    {
        const ParamValue& value = controller.GetParameters().GetParameter(id)->GetValue();
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetDataSize());
    };
    // Macro 2 has a destination: only the empty macro 1 is generated.
    SetHolder(Slots::kHolder + 2, static_cast<int32_t>(Slots::kCutoff));
    bool result = false;
    OnMessageThread([&] { result = mapping.GenerateMacro(0, 0, false); });
    EXPECT_TRUE(result);
    EXPECT_EQ(name(Slots::kName1), "Brightness");
    EXPECT_EQ(name(Slots::kName2), "");
    // Mode 2 re-targets a macro that has destinations and leaves its name.
    OnMessageThread([&] { result = mapping.GenerateMacro(2, 0, /*single=*/false); });
    EXPECT_EQ(name(Slots::kName1), "Brightness");
    EXPECT_EQ(name(Slots::kName2), "");
    // Mode 1 also generates a macro that already has a destination, so macro 2 now gets the name
    // for index 1.
    OnMessageThread([&] { result = mapping.GenerateMacro(1, 0, false); });
    EXPECT_EQ(name(Slots::kName2), "Timbre");

    // A single macro past the last: logged, and the slot indexes stay.
    const ::Brenvik::testing::LogCapture log({"common"}, kLogError);
    // Two different indexes, neither of them 0, so that a reset or a mix-up of the two would show.
    mapping.SetCurrentSlot(1);
    mapping.SetWorkingSlot(2);
    // The instrument has the macros 0 and 1 only, so index 2 is the first one past the end.
    OnMessageThread([&] { result = mapping.GenerateMacro(1, 2, true); });
    EXPECT_FALSE(result);
    EXPECT_EQ(log.Matching("Trying to generate macro at 2").size(), 1u);
    EXPECT_EQ(mapping.GetCurrentSlot(), 1u);
    EXPECT_EQ(mapping.GetWorkingSlot(), 2u);
}

} // namespace
} // namespace Brenvik::WrapperLib
