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
// block played as a saved one's, kept or not, and a learned controller's as
// well unless the host writes the controllers to the controller; the audio
// thread's note flag is taken once.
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
    for (const Case& test : cases)
    {
        slots[0].mChangedAtBlock = test.changedAt;
        EXPECT_EQ(host.IsEngineReportCurrent(Standard::kCutoff, {test.block, 0}), test.current)
            << test.changedAt << " / " << test.block;
        EXPECT_TRUE(host.IsEngineReportCurrent(Standard::kResetOnLoad, {test.block, 0}));
        EXPECT_EQ(host.IsEngineReportCurrent(Standard::kResetOnLoad, {test.block, 0, /*hostValue=*/true}),
                  test.current)
            << test.changedAt << " / " << test.block << ", a host value";
    }

    // A learned controller's value the audio side set counts as a host
    // value, unless the host writes the controllers to the controller too.
    slots[0].mChangedAtBlock = 10;
    const EngineReportStamp learned{11, 0, /*hostValue=*/true, /*learned=*/true};
    EXPECT_TRUE(host.IsEngineReportCurrent(Standard::kCutoff, learned));
    targets.hostWrites = true;
    EXPECT_FALSE(host.IsEngineReportCurrent(Standard::kCutoff, learned));
    EXPECT_TRUE(host.IsEngineReportCurrent(Standard::kCutoff, {11, 0, /*hostValue=*/true}));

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
