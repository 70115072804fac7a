#include <gtest/gtest.h>

#include "wrapperlib/src/core/VST3/Parameters/ControllerEngineHost.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineHostTargets.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineParts.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/fixtures/RolesRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;

// The engine host built from a parameter model and slots of its own: a
// report of a saved value counts only when read in a block after the slot's
// last change (block numbers wrap), a readout's always, and a host value a
// block played only after the last change of its own value, kept or not; a
// learned controller's as well unless the host writes the controllers to
// the controller. The records a settled stamp passed are forgotten; the
// audio thread's note flag is taken once.
TEST(ControllerEngineHostTest, AReportCountsOnlyAfterTheSlotsLastChange)
{
    fixture::EnsureStandardInstrument();
    auto* controller = new fixture::TestController();
    controller->Load(0, Standard::kInstrument);
    fixture::FakeSets sets;
    std::array<ControllerSlot, InternalParamIds::kSlotCount>& slots = sets.slots;
    // No engine host yet, processing never started.
    struct : IEngineParts
    {
        PlugInsManager* GetPlugInsManager() const override { return nullptr; }
        PlugInsMixer* GetPlugInsMixer() const override { return nullptr; }
        ProcessDataManager* GetProcessDataManager() const override { return nullptr; }
    } engine;
    struct : IEngineHostTargets
    {
        bool IsProcessingStarted() const override { return false; }
        std::string GetParamName(uint32_t) override { return {}; }
        void ResetControllerTakeover() override {}
        bool LearnLiveController() override { return false; }
        bool HostWritesControllers() const override { return hostWrites; }
        bool hostWrites = false;
    } targets;
    struct : IValueEntry
    {
        bool SetParamValueFromSource(ParamSource, uint32_t, const ParamValue&) override { return true; }
    } entry;
    ControllerEngineHost host(controller->GetParameters(),
                              {sets, engine, targets, controller->GetHostState(), entry});

    struct Case
    {
        uint32_t changedAt;
        uint32_t block;
        bool current;
    };
    const Case cases[] = {
        {10, 10, false},                                                 // the change is still on its way
        {10, 11, true},          {10, 3, false}, {0xFFFFFFFFu, 0, true}, // across the wrap
        {2, 0xFFFFFFFEu, false},
    };
    constexpr bool kHostValue = true;
    for (const Case& test : cases)
    {
        // The cutoff changed last; the level before any block played.
        slots[0].mLastChange = {test.changedAt, 0};
        slots[0].mValueChanges = {{Standard::kCutoff, {test.changedAt, 0}}, {Standard::kLevel, {0, 0}}};
        EXPECT_EQ(host.IsEngineReportCurrent(Standard::kLevel, {test.block, 0}), test.current)
            << test.changedAt << " / " << test.block;
        EXPECT_TRUE(host.IsEngineReportCurrent(Standard::kResetOnLoad, {test.block, 0}));
        EXPECT_EQ(host.IsEngineReportCurrent(Standard::kCutoff, {test.block, 0, kHostValue}), test.current)
            << test.changedAt << " / " << test.block << ", a host value";
        EXPECT_TRUE(host.IsEngineReportCurrent(Standard::kResonance, {test.block, 0, kHostValue}))
            << test.changedAt << " / " << test.block << ", a host value of an unchanged value";
    }
    slots[0].mValueChanges = {{Standard::kCutoff, {10, 0}}, {Standard::kLevel, {11, 0}}};
    host.NoteReportsTaken(0, {11, 0});
    ASSERT_EQ(slots[0].mValueChanges.size(), 1u) << "the cutoff's change is settled";
    EXPECT_EQ(slots[0].mValueChanges.count(Standard::kLevel), 1u);
    slots[0].mValueChanges = {{Standard::kCutoff, {0xFFFFFFF0u, 0}}};
    host.NoteReportsTaken(0, {3, 0});
    EXPECT_TRUE(slots[0].mValueChanges.empty()) << "settled across the wrap";

    // A learned controller's value the audio side set counts as a host
    // value, unless the host writes the controllers to the controller too.
    slots[0].mValueChanges = {{Standard::kCutoff, {10, 0}}};
    const EngineReportStamp learned{11, 0, kHostValue, /*learned=*/true};
    EXPECT_TRUE(host.IsEngineReportCurrent(Standard::kCutoff, learned));
    targets.hostWrites = true;
    EXPECT_FALSE(host.IsEngineReportCurrent(Standard::kCutoff, learned));
    EXPECT_TRUE(host.IsEngineReportCurrent(Standard::kCutoff, {11, 0, kHostValue}));

    EXPECT_FALSE(host.ApplyAudioThreadFlags());
    host.NoteMidiEvent();
    EXPECT_TRUE(host.IsMidiEventPending());
    EXPECT_TRUE(host.ApplyAudioThreadFlags());
    EXPECT_FALSE(host.IsMidiEventPending());
    EXPECT_FALSE(host.ApplyAudioThreadFlags());
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
