/*
 * Checks the lock against preset loads through a PresetManager, then directly through
 * RestoreLockedValues with the busy state switched by hand, and finally its errors on bad
 * elements. ActionRig supplies the controller and sets parameters under a chosen source. Counting
 * the writes made under the lock's own source tells a restore from a value that never changed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/PresetParametersLock.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;
namespace Actions = fixture::Actions;

// One float and one data parameter, so a single element fills both of the lock's maps.
constexpr const char* kLockXml = R"(<preset_parameters_lock lock="Link"><param name="A"/><param name="Data"/>
                                    </preset_parameters_lock>)";

// The array holds four characters and the terminator; only the four characters become data.
ParamValue Bytes(const char (&text)[5])
{
    ParamValue value;
    value.SetData(text, 4);
    return value;
}

std::string DataOf(BaseController& controller)
{
    const HostParamEdits::ParamInfo info = controller.GetHostEdits().GetParamInfo(Actions::kData);
    return info.mData != nullptr ? std::string(static_cast<const char*>(info.mData), info.mSize)
                                 : std::string();
}

// Loads a preset that sets A the way the preset loader does. A load sets
// every parameter, so the preset holds the lock's switch as it is.
void LoadPreset(ActionRig& rig, float a)
{
    JuceBrenvikLib::PresetData preset;
    preset.paramValues["A"] = a;
    preset.paramValues["Link"] = rig.Value(Actions::kLink);
    rig.controller.GetPresetManager()->LoadPresetData(preset, PresetManager::LoadOptions{});
}

// Takes one lock through loads that differ from the remembered value, match it, follow ignored
// writes and find the lock off.
TEST(PresetParametersLockTest, PresetLoadPutsLockedValuesBack)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            rig.controller.mPresetManager = std::make_unique<PresetManager>(&rig.controller);
            std::unique_ptr<IParamAction> made = rig.Create(&PresetParametersLock::Create, kLockXml);
            // Read before the move below hands the lock to the slot.
            const ParamSource own = static_cast<PresetParametersLock&>(*made).GetBehaviourId();
            rig.controller.GetParameters()
                .GetSlot(0, false)
                .mOwnedObjects[ControllerSlot::kPresetLockList]
                .push_back(std::move(made));
            rig.Set(Actions::kA, 0.25f);
            rig.Set(Actions::kLink, 1.0f);
            rig.TakeWrites();

            // The load sets A to 0.75 while the lock ignores changes, then the restore writes 0.25
            // once. That counts as a modification because the result differs from the preset.
            LoadPreset(rig, 0.75f);
            EXPECT_EQ(rig.Value(Actions::kA), 0.25f);
            EXPECT_EQ(rig.Count(Actions::kA, own), 1u);
            EXPECT_TRUE(rig.controller.GetPresetManager()->IsCurrentPresetModified());

            // A preset that leaves the value alone: nothing written.
            rig.TakeWrites();
            LoadPreset(rig, 0.25f);
            EXPECT_EQ(rig.Count(Actions::kA, own), 0u);
            EXPECT_FALSE(rig.controller.GetPresetManager()->IsCurrentPresetModified());

            // An edit while locked is what later loads keep; its own writes
            // and those of an instrument change are not edits.
            rig.Set(Actions::kA, 0.5f);
            rig.Set(Actions::kA, 0.9f, own);
            rig.Set(Actions::kA, 0.8f, ParamSource::kInstrumentChange);
            LoadPreset(rig, 0.75f);
            // 0.9 or 0.8 here would mean that an ignored source had been remembered.
            EXPECT_EQ(rig.Value(Actions::kA), 0.5f);

            // Exactly 0.5 is off.
            rig.Set(Actions::kLink, 0.5f);
            // Switching the lock refreshed the remembered value to 0.5, yet nothing is restored
            // and the preset's 0.75 stays.
            LoadPreset(rig, 0.75f);
            EXPECT_EQ(rig.Value(Actions::kA), 0.75f);
            rig.controller.GetParameters().GetSlot(0, false).ClearBehaviours();
        });
}

// Two locks over the same parameters show that the first to restore leaves nothing for the second.
TEST(PresetParametersLockTest, DataAndSnapshotsAndOrder)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            std::unique_ptr<IParamAction> first = rig.Create(&PresetParametersLock::Create, kLockXml);
            std::unique_ptr<IParamAction> second = rig.Create(&PresetParametersLock::Create, kLockXml);
            auto& lockA = static_cast<PresetParametersLock&>(*first);
            auto& lockB = static_cast<PresetParametersLock&>(*second);
            rig.Set(Actions::kData, 0.0f); // no effect on a data parameter
            rig.controller.SetParamValueFromSource(ParamSource::kHost, Actions::kData, Bytes("abcd"));
            rig.Set(Actions::kA, 0.25f);
            rig.Set(Actions::kLink, 1.0f);

            // Changes while busy are not remembered, until the lock switches
            // and takes a fresh snapshot.
            const bool outer = rig.controller.GetHostState().ExchangePresetLoading(true);
            rig.controller.SetParamValueFromSource(ParamSource::kHost, Actions::kData, Bytes("wxyz"));
            rig.Set(Actions::kA, 0.75f);
            rig.controller.GetHostState().ExchangePresetLoading(outer);
            // Both changes made while busy were ignored, so abcd and 0.25 are still remembered and
            // differ from the current wxyz and 0.75.
            EXPECT_TRUE(lockA.RestoreLockedValues());
            EXPECT_FALSE(lockB.RestoreLockedValues());
            EXPECT_EQ(DataOf(rig.controller), "abcd");
            EXPECT_EQ(rig.Value(Actions::kA), 0.25f);

            // The return value is dropped because outer still holds the state to go back to.
            rig.controller.GetHostState().ExchangePresetLoading(true);
            rig.Set(Actions::kA, 0.75f);
            rig.controller.GetHostState().ExchangePresetLoading(outer);
            // The switch takes a snapshot with A at 0.75. At 0.9 the lock is still on, so the
            // false below means that nothing differs, not that the lock is off.
            rig.Set(Actions::kLink, 0.9f);
            EXPECT_FALSE(lockA.RestoreLockedValues());
            EXPECT_EQ(rig.Value(Actions::kA), 0.75f);
        });
}

TEST(PresetParametersLockTest, UnknownParametersFailTheElement)
{
    ActionRig rig;
    // In the last case A is found before Nope fails, so the error comes from an element already
    // partly read.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<preset_parameters_lock lock="Nope"/>)", "[PresetParametersLock] Lock parameter not found"},
        {R"(<preset_parameters_lock><param name="A"/></preset_parameters_lock>)",
         "Attribute (lock) required not defined"},
        {R"(<preset_parameters_lock lock="Link"><param name="A"/><param name="Nope"/></preset_parameters_lock>)",
         "[PresetParametersLock] Lockable parameter not found: Nope"},
    };
    rig.Run(
        [&]
        {
            for (const auto& [xml, message] : cases)
                EXPECT_NE(rig.ErrorOf(&PresetParametersLock::Create, xml).find(message), std::string::npos)
                    << xml;
            // The failed element left no listener behind: a change reaches no lock.
            rig.Set(Actions::kA, 0.3f);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
