/*
 * Checks the mapping state functions against a small instrument with two macros and two holders.
 * The tests mostly fill the slot state by hand instead of having it built from a mapping file, so
 * each one sets just the fields its call reads. Holder values are set and read through the
 * fixture, and calls that reach parameters run inside OnMessageThread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::HolderBytes;
using fixture::SetMappable;

namespace State
{
// The ids follow the order of the Add calls in EnsureStateInstrument, with the internal parameters
// counted on their own from 0.
constexpr int32_t kInstrument = 43;
constexpr uint32_t kMacro1 = 0;
constexpr uint32_t kMacro2 = 1;
constexpr uint32_t kControllerTab = kInternalParamFlag | 0;
constexpr uint32_t kMacroEdited = kInternalParamFlag | 1;
constexpr uint32_t kHolder1 = kInternalParamFlag | 2;
constexpr uint32_t kHolder2 = kInternalParamFlag | 3;
} // namespace State

// Registers the instrument once. The holders get no mapping role here; a test links them to a
// macro by writing their ids into a family.
void EnsureStateInstrument()
{
    fixture::InstrumentBuilder builder(State::kInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddVst("Macro1");
    builder.AddVst("Macro2");
    SetMappable(State::kInstrument, State::kMacro1, "Macro1_Mapped", 2);
    SetMappable(State::kInstrument, State::kMacro2, "Macro2_Mapped", 2);
    builder.AddInternal("MapControllerTab");
    builder.AddInternalList("Macro Edited", {"M1", "M2", "M3", "M4"});
    builder.AddInternalData("Holder1", HolderBytes(-1));
    builder.AddInternalData("Holder2", HolderBytes(-1));
}

class ParamMappingMgrStateTest : public fixture::MappingRigTest
{
protected:
    void SetUp() override
    {
        EnsureStateInstrument();
        LoadMain(State::kInstrument);
    }
};

// Covers each way a destination can be stored or refused, with the slot taken from its id: 2000001
// belongs to slot 2, so offset 2 stores 1 and offset 1 refuses it.
TEST_F(ParamMappingMgrStateTest, MappingsAreStoredRelativeToTheirSlot)
{
    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    ParamMappingMgr& mapping = Fresh();
    struct Case
    {
        int32_t offset;
        int32_t destination;
        int32_t stored; // the holder's value; 99 for refused
    };
    const Case cases[] = {
        {1, 1234, 1234},        {1, 1000456, 456}, {1, 2000001, 99}, {0, 2000001, 2000001},
        {-2, 1000456, 1000456}, {1, -1, -1},       {2, 2000001, 1},  {1, 5000000, 99},
    };
    for (const Case& c : cases)
    {
        // 99 is a value that no accepted case stores, so finding it afterwards proves that the
        // holder was not written.
        SetHolder(State::kHolder1, 99);
        ParamMappingMgr::MappingEntry entry;
        // Likewise 7 must survive a refusal, while an accepted case replaces it with the full id.
        entry.destinationIds = {7};
        // Reset in each round, so the check below shows that this very call has set the flag,
        // refused or not.
        mapping.mMappingChanged.store(false);
        OnMessageThread([&] { mapping.SetMapping(State::kHolder1, c.offset, c.destination, entry, 0); });
        EXPECT_EQ(Holder(State::kHolder1), c.stored) << c.offset << " " << c.destination;
        EXPECT_EQ(entry.destinationIds[0], c.stored == 99 ? 7 : c.destination) << c.destination;
        EXPECT_TRUE(mapping.mMappingChanged.load());
    }
    // The destination 2000001 comes up three times, but only offset 1 refuses it.
    EXPECT_EQ(log.Matching("Can't set mapping: paramid 2000001 doesn't belong to slot 1").size(), 1u);
}

TEST_F(ParamMappingMgrStateTest, PagesAndFormulas)
{
    ParamMappingMgr& mapping = Fresh();
    // The instrument page is read from the state of the working slot, so 60 has to come back once
    // slot 2 is the working one.
    mapping.GetSlotState(2).instrumentId = 60;
    mapping.SetWorkingSlot(2);
    EXPECT_EQ(mapping.GetCurrentMappingPage(MappingKind::Dest), 0u);
    EXPECT_EQ(mapping.GetCurrentMappingPage(MappingKind::Instrument), 60u);
    EXPECT_EQ(mapping.GetCurrentMappingPage(MappingKind::Slot), 2u);
    // Written out instead of EXPECT_THROW to compare the message as well, in which the kind
    // follows without a space.
    try
    {
        mapping.GetCurrentMappingPage(5);
        ADD_FAILURE() << "no throw";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "unknown param mapping type5");
    }

    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    const VariableMap none;
    // Passing a variable sends the text to the expression evaluator; with an empty map only a
    // plain number is read. So "x" fails as a number, and "1 +" fails as an expression.
    const VariableMap x{{"x", 3.0}};
    struct Case
    {
        const char* text;
        const VariableMap* variables;
        float expected;
    };
    const Case cases[] = {
        {"", &none, 0.5f}, {"2.5", &none, 2.5f}, {"x", &none, -1.0f}, {"x*2", &x, 6.0f}, {"1 +", &x, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ParamMappingMgr::EvaluateFormula(c.text, *c.variables, 0.5f), c.expected) << c.text;
    EXPECT_EQ(log.Matching("Invalid formula x").size(), 1u);
    EXPECT_EQ(log.Matching("Invalid formula 1 +").size(), 1u);
}

TEST_F(ParamMappingMgrStateTest, EditedMacroAndAssignments)
{
    ParamMappingMgr& mapping = Fresh();
    ParamMappingMgr::SlotMappingState& live = mapping.GetSlotState(0);
    // The list "Macro Edited" has four items and the slot gets four macros, so the fourth is
    // within both limits of the holder search.
    live.macroParamIds = {0, 1, 2, 3};
    live.families["Macro4_Mapped"].holderParamIds = {static_cast<int32_t>(State::kHolder1),
                                                     static_cast<int32_t>(State::kHolder2)};
    OnMessageThread(
        [&] {
            // The value 1.0 picks the last of four items, index 3, whose entry is "Macro4_Mapped".
            controller.SetParamValueFromSource(ParamSource::kMapping, State::kMacroEdited, ParamValue(1.0f));
        });

    ParamMappingMgr::MappingEntry copy;
    EXPECT_TRUE(mapping.GetEditedMacroEntryOfSlot0(copy));
    EXPECT_EQ(copy.holderParamIds.size(), 2u);
    mapping.SetCurrentSlot(1);
    ParamMappingMgr::MappingEntry untouched;
    // A mark that shows whether the copy was touched: slot 1 has no macro entries, so the call
    // must fail and leave it.
    untouched.kind = 7;
    EXPECT_FALSE(mapping.GetEditedMacroEntry(untouched));
    EXPECT_EQ(untouched.kind, 7);
    mapping.SetCurrentSlot(0);

    EXPECT_FALSE(mapping.AnyMacroAssigned());
    // Below -1, so it counts as assigned and as special; the plain destination 3 set next is no
    // longer special.
    SetHolder(State::kHolder2, -5);
    EXPECT_TRUE(mapping.AnyMacroAssigned());
    EXPECT_TRUE(mapping.AnyMacroSpecialAssignment());
    SetHolder(State::kHolder2, 3);
    EXPECT_FALSE(mapping.AnyMacroSpecialAssignment());
    // Only the macros of the current slot count.
    live.macroParamIds.resize(3);
    // The holder still has its destination 3. Only index 3 has dropped out of macroParamIds, so
    // the search never reaches its entry.
    EXPECT_FALSE(mapping.AnyMacroAssigned());
}

// A browser whose host declines every hardware slot change.
class DecliningBrowser : public JuceBrenvikLib::PresetBrowserController
{
public:
    DecliningBrowser() : PresetBrowserController("", nullptr, {})
    {
        // Replaces only the host's answer; the rest of the browser is the real one.
        struct DecliningHost : JuceBrenvikLib::PresetBrowserHost
        {
            using PresetBrowserHost::PresetBrowserHost;
            bool SelectProcessorSlot(uint32_t, uint32_t) override { return false; }
        };
        SetHost(std::make_unique<DecliningHost>(Folders(), nullptr));
    }
};

// Goes through the conditions of SelectSlotFromHardware in their order, removing one obstacle at a
// time.
TEST_F(ParamMappingMgrStateTest, HardwareSlotSelection)
{
    ParamMappingMgr& mapping = Fresh();
    const auto select = [&](uint32_t from, uint32_t to)
    {
        bool result = false;
        OnMessageThread([&] { result = mapping.SelectSlotFromHardware(from, to); });
        return result;
    };
    // Without preset manager, without browser, and with one that declines.
    EXPECT_FALSE(select(0, 2));
    // Gives the manager its preset manager, so the next attempt gets further and stops at the
    // missing browser.
    OnMessageThread([&] { mapping.InitMapping(presets, State::kInstrument); });
    EXPECT_FALSE(select(0, 2));
    presets->SetBrowserController(std::make_unique<DecliningBrowser>());
    EXPECT_FALSE(select(0, 2));
    // None of the three refusals may move the tab, although slot 2 was asked for each time.
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(State::kControllerTab), 0.0f);

    // The browser's own host takes it.
    presets->SetBrowserController(
        std::make_unique<JuceBrenvikLib::PresetBrowserController>("", nullptr, std::vector<std::string>{}));
    EXPECT_TRUE(select(0, 2));
    // The tab takes half of the target slot: slot 2 gives 1.0, and slot 1 below gives 0.5.
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(State::kControllerTab), 1.0f);
    EXPECT_TRUE(select(2, 1));
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(State::kControllerTab), 0.5f);
}

} // namespace
} // namespace Brenvik::WrapperLib
