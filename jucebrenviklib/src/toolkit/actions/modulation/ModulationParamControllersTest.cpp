/*
 * Checks how the two parameter controllers turn declared ids and titles into routing ids, using a
 * fake parameter source and an owner named "Editor". The slot tests build their declarations with
 * SlotDeclarations, alter them where a fault is wanted, and go through MakeSlots or SlotsError.
 * The matrix tests construct the controller directly with 20 destinations and 5 sources, then
 * check cell ids, logged range errors, value reads and the preset-loading callback.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationParamControllers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::FakeControllerGenerator;

// With these sizes the two accepted counts are 8 and 18. Three slots also fit in the step of 10
// between destinations, so derived ids such as 100 to 102 and 110 to 112 never collide and a wrong
// id shows which slot or destination was mixed up.
constexpr uint32_t kSlotTestDests = 4;
constexpr uint32_t kSlotTestSources = 6;
constexpr uint32_t kSlotTestSlots = 3;

// Slot-0 declarations in layout order: source activations (ids 10+s), then
// per destination amount (100+10d), source (200+10d) and activation
// (300+10d).
struct SlotTestDeclarations
{
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
};

// Titles follow the exact spelling the controller expects, and ids[i] always belongs to names[i].
// Tests that break a declaration start from this valid one and change a single aspect.
SlotTestDeclarations SlotDeclarations(bool activations, uint32_t dests = kSlotTestDests,
                                      uint32_t sources = kSlotTestSources)
{
    SlotTestDeclarations d;
    if (activations)
        for (uint32_t s = 0; s < sources; ++s)
        {
            d.ids.push_back(10 + s);
            d.names.push_back("src" + std::to_string(s) + "-activated");
        }
    for (uint32_t dest = 0; dest < dests; ++dest)
    {
        const std::string prefix = "dest" + std::to_string(dest) + "-";
        d.ids.push_back(100 + 10 * dest);
        d.names.push_back(prefix + "amount-first");
        d.ids.push_back(200 + 10 * dest);
        d.names.push_back(prefix + "src-first");
        if (activations)
        {
            d.ids.push_back(300 + 10 * dest);
            d.names.push_back(prefix + "activated-first");
        }
    }
    return d;
}

class ModulationParamControllersTest : public ::testing::Test
{
protected:
    // Always passes 4 destinations and 6 sources, whatever the declarations were built for, so a
    // mismatch in d reaches the constructor unchanged.
    std::unique_ptr<ModulationSlotsParamController> MakeSlots(const SlotTestDeclarations& d,
                                                              uint32_t slots = kSlotTestSlots)
    {
        return std::make_unique<ModulationSlotsParamController>(&generator, &owner, d.ids, d.names,
                                                                kSlotTestDests, kSlotTestSources, slots);
    }
    // Turns the constructor's CException into text that can be compared. The literal "no error"
    // makes a construction that wrongly succeeds fail the comparison; other exception types are
    // not caught.
    std::string SlotsError(const SlotTestDeclarations& d)
    {
        try
        {
            MakeSlots(d);
        }
        catch (const CException& error)
        {
            return error.what();
        }
        return "no error";
    }

    FakeControllerGenerator generator;
    DeclarativeUI::SmartComponent owner{"Editor"};
};

TEST_F(ModulationParamControllersTest, SlotLayoutWithActivationsDerivesTheOtherSlots)
{
    auto slots = MakeSlots(SlotDeclarations(true));
    EXPECT_TRUE(slots->HasActivation());
    const std::vector<uint32_t>& ids = slots->GetParamIds();
    // Six source activations, then 3 slots of 4 destinations with 3 parameters each: 42 entries.
    ASSERT_EQ(ids.size(), 6u + 3u * 4u * 3u);
    // Slot 2 of destination 1: position 6 + 3 x (2 x 4 + 1) = 33.
    EXPECT_EQ(ids[33], 110u + 2u);
    // Destination 1 starts at 110, 210 and 310, and slot 2 adds 2 to each.
    EXPECT_EQ(slots->GetSlotAmountParamId(2, 1), 112);
    EXPECT_EQ(slots->GetSlotSourceParamId(2, 1), 212);
    EXPECT_EQ(slots->GetSlotActivationParamId(2, 1), 312);
    EXPECT_EQ(slots->GetSlotAmountParamId(0, 3), 130);
    // Source activations are declared one by one, so 15 is the declared id of source 5 and not a
    // derived one.
    EXPECT_EQ(slots->GetSourceActivationParamId(5), 15);
    // Outside the layout: nothing, rather than a neighbour's parameter.
    EXPECT_EQ(slots->GetSlotAmountParamId(3, 0), -1);
    // Without the range check, destination 4 of slot 0 would compute the position of destination 0
    // in slot 1 and return 101.
    EXPECT_EQ(slots->GetSlotAmountParamId(0, 4), -1);
    EXPECT_EQ(slots->GetSourceActivationParamId(6), -1);
}

TEST_F(ModulationParamControllersTest, SlotLayoutWithoutActivations)
{
    auto slots = MakeSlots(SlotDeclarations(false));
    EXPECT_FALSE(slots->HasActivation());
    EXPECT_EQ(slots->GetParamIds().size(), 2u * 4u * 3u);
    // Destination 2 has its amount at 120 and its source at 220, and slot 1 adds 1.
    EXPECT_EQ(slots->GetSlotAmountParamId(1, 2), 121);
    EXPECT_EQ(slots->GetSlotSourceParamId(1, 2), 221);
    // With two entries per destination, an unchecked role 2 would give 131, the amount of
    // destination 3 in the same slot.
    EXPECT_EQ(slots->GetSlotActivationParamId(1, 2), -1);
    for (uint32_t s = 0; s < kSlotTestSources; ++s)
        EXPECT_EQ(slots->GetSourceActivationParamId(s), -1);

    // One slot derives nothing, so the list holds just the 8 declared ids.
    auto single = MakeSlots(SlotDeclarations(false), 1);
    EXPECT_EQ(single->GetParamIds().size(), 8u);
}

TEST_F(ModulationParamControllersTest, SlotDeclarationFaultsAreNamed)
{
    SlotTestDeclarations ten = SlotDeclarations(false);
    // Ten ids fit neither 8 nor 18. The count is checked before the titles, so the error speaks of
    // the count and not of the unknown "x" and "y".
    ten.ids.insert(ten.ids.end(), {1, 2});
    ten.names.insert(ten.names.end(), {"x", "y"});
    EXPECT_EQ(SlotsError(ten), "[ModulationSlotsParamController] Must declare 8 or  18 param ids"
                               "(GetParamAttributesWithExpectedNames:50)");

    SlotTestDeclarations misnamed = SlotDeclarations(false);
    // The count is still 8, so this declaration gets past the count check and fails on its title.
    // The owner's name shows in the message, here with a space before the colon and in the next
    // case without one.
    misnamed.names[0] = "dest0-amount";
    EXPECT_NE(SlotsError(misnamed).find("Editor : unsupported parameter dest0-amount"), std::string::npos);

    // Two declarations under one title leave a role undeclared.
    SlotTestDeclarations missing = SlotDeclarations(false);
    // Entry 2 was "dest1-amount-first". Renaming it repeats a valid title, so the count and the
    // titles both pass and only the check for required parameters can object.
    missing.names[2] = "dest0-amount-first";
    EXPECT_NE(SlotsError(missing).find("Editor: Missing required parameter ."), std::string::npos);
}

TEST_F(ModulationParamControllersTest, MatrixCellsAndRangeChecks)
{
    // Created before the first lookup so that it also proves the valid ones log nothing.
    Brenvik::testing::LogCapture log({"param"}, kLogError);
    // Only three of the nine roles are declared; ids and titles are paired by position.
    ModulationMatrixParamController matrix(&generator, &owner, {100, 500, 700},
                                           {"first-amount", "first-activated", "first-source-activated"}, 20,
                                           5);
    // 100 + 3 + 5 x 2 = 113. The next line is 500 + 0 + 5 x 1 = 505.
    EXPECT_EQ(matrix.GetCellAmountParamId(3, 2), 113);
    EXPECT_EQ(matrix.GetCellActivationParamId(0, 1), 505);
    EXPECT_EQ(matrix.GetSourceActivationParamId(4), 704);
    EXPECT_TRUE(log.Lines().empty());

    // Source 5 is the first one past the end. Unchecked, it would give 115, the cell of source 0
    // on destination 3.
    EXPECT_EQ(matrix.GetCellAmountParamId(5, 2), -1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("ModulationMatrixParamController: out of range src index."),
              std::string::npos);
    // The source is checked first.
    EXPECT_EQ(matrix.GetCellAmountParamId(5, 20), -1);
    EXPECT_NE(log.Lines().back().find("out of range src index."), std::string::npos);
    // The source is valid this time, so the destination check gets its turn.
    EXPECT_EQ(matrix.GetCellAmountParamId(0, 20), -1);
    EXPECT_NE(log.Lines().back().find("ModulationMatrixParamController: out of range dest index."),
              std::string::npos);

    // A controller with no declared role can still be constructed, and each lookup reports absence
    // in its own way: -1, an empty list or no value.
    ModulationMatrixParamController bare(&generator, &owner, {}, {}, 20, 5);
    EXPECT_EQ(bare.GetCellAmountParamId(0, 0), -1);
    EXPECT_EQ(bare.GetSourceActivationParamId(0), -1);
    EXPECT_TRUE(bare.GetDestNames().empty());
    EXPECT_FALSE(bare.ReadParamValue(-1).has_value());
}

// Records the callback's arguments in order, so a test can check both how often it ran and with
// what.
class PresetLoadingProbe : public ModulationMatrixParamController
{
public:
    using ModulationMatrixParamController::ModulationMatrixParamController;
    void OnPresetLoadingChanged(bool loading) override { calls.push_back(loading); }
    std::vector<bool> calls;
};

TEST_F(ModulationParamControllersTest, MatrixReadsValuesAndFollowsPresetLoading)
{
    generator.params[40] = {"Loading", {}, 0.0f, 0.0f, 0, {}};
    generator.params[41] = {"Dests", {"Cutoff", "Pitch"}, 0.0f, 0.0f, 0, {}};
    // The current value 0.75 differs from the 0.5 beside it, so reading the wrong field would fail
    // the test.
    generator.params[113] = {"Cell", {}, 0.75f, 0.5f, 0, {}};
    PresetLoadingProbe matrix(&generator, &owner, {100, 41, 40},
                              {"first-amount", "dest-names", "preset-loading"}, 20, 5);
    // Parameter 113 is not declared under any title; ReadParamValue takes any id. The read also
    // leaves the scratch entry on 113, which matters for the host changes below.
    EXPECT_EQ(matrix.ReadParamValue(113), 0.75f);
    EXPECT_EQ(matrix.GetDestNames(), (std::vector<std::string>{"Cutoff", "Pitch"}));

    // 1.0 is above the 0.5 threshold and gives true, 0.25 gives false. The change of 113 must add
    // no call, even though the scratch entry was last pointed at it.
    generator.ChangeFromHost(40, 1.0f);
    generator.ChangeFromHost(40, 0.25f);
    generator.ChangeFromHost(113, 0.9f);
    EXPECT_EQ(matrix.calls, (std::vector<bool>{true, false}));

    // Without the "preset-loading" title, a change of parameter 40 must not reach the hook. The
    // first probe still exists and may record it, so only the second one's calls are examined.
    PresetLoadingProbe without(&generator, &owner, {100}, {"first-amount"}, 20, 5);
    generator.ChangeFromHost(40, 1.0f);
    EXPECT_TRUE(without.calls.empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
