/*
 * Checks how the current preset's id changes when a preset is chosen for the same instrument or
 * for a different one acting as its player. Those tests need no controller; the last one uses a
 * rig to compare the manager's loading flag and undo history with the controller's.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Only the instrument varies; the version "1.2" can be told from the "3.0" used in the player
// test.
JuceBrenvikLib::PresetDataId MakeId(int32_t instrument)
{
    JuceBrenvikLib::PresetDataId id("Warm Pad", "Factory", "Pad", "Tester", 0);
    id.instrumentId = instrument;
    id.instrumentVersion = "1.2";
    return id;
}

TEST(PresetManagerTest, SetCurrentPresetIdCopiesTheIdForASingleInstrument)
{
    PresetManager manager(nullptr);
    manager.GetCurrentPreset().paramValues["Cutoff"] = 0.25f;
    // The id's instrument and the second argument are both 51, so the id is taken as it is and no
    // children appear.
    manager.SetCurrentPresetId(MakeId(51), 51);

    const JuceBrenvikLib::PresetData& current = manager.GetCurrentPreset();
    EXPECT_EQ(current.id, MakeId(51));
    EXPECT_EQ(current.id.instrumentId, 51);
    EXPECT_TRUE(current.children.empty());
    // Only the id changes: the values stay the ones being edited.
    EXPECT_FLOAT_EQ(current.paramValues.at("Cutoff"), 0.25f);
}

TEST(PresetManagerTest, SetCurrentPresetIdWrapsASinglePresetForAPlayer)
{
    PresetManager manager(nullptr);
    manager.GetCurrentPreset().id.quenzVersionLast = "3.0";
    JuceBrenvikLib::PresetDataId id = MakeId(51);
    // Not 0, so the outer id's mode of 0 shows that it was not copied from the wrapped preset.
    id.mode = 2;
    id.quenzVersionLast = "3.0";
    // Instrument 51 meets player 60: the outer id takes 60 and "3.0", 51 and "1.2" move to its
    // part 1 fields, and the whole id becomes the first child.
    manager.SetCurrentPresetId(id, 60);

    const JuceBrenvikLib::PresetData& current = manager.GetCurrentPreset();
    EXPECT_EQ(current.id.instrumentId, 60);
    EXPECT_EQ(current.id.mode, 0);
    EXPECT_EQ(current.id.instrumentPart1, 51);
    EXPECT_EQ(current.id.instrumentVersionPart1, "1.2");
    EXPECT_EQ(current.id.instrumentVersion, "3.0");
    ASSERT_EQ(current.children.size(), 2u);
    EXPECT_EQ(current.children[0], id);
    // The second part is present but empty, so a player preset made this way has two children.
    EXPECT_EQ(current.children[1], JuceBrenvikLib::PresetDataId());
}

TEST(PresetManagerTest, SetCurrentPresetIdKeepsAPlayerPresetsParts)
{
    PresetManager manager(nullptr);
    JuceBrenvikLib::PresetDataId id = MakeId(50);
    // With mode 1 and matching instruments nothing is wrapped: the mode stays, and part 1 is
    // filled with 50.
    id.mode = 1;
    manager.SetCurrentPresetId(id, 50);

    const JuceBrenvikLib::PresetData& current = manager.GetCurrentPreset();
    EXPECT_EQ(current.id.mode, 1);
    EXPECT_EQ(current.id.instrumentPart1, 50);
    EXPECT_TRUE(current.children.empty());
}

// The editor's actions find the controller's preset manager through the
// library's interface: its loading flag and undo history are the controller's.
TEST(PresetManagerTest, EditorActionsSeeTheControllersLoadingFlagAndUndoHistory)
{
    fixture::ActionRig rig;
    rig.Run(
        [&]
        {
            // Declared inside the lambda, so it is gone before the rig's controller it points to.
            PresetManager presets(&rig.controller);
            JuceBrenvikLib::IPresetManager* manager = &presets;
            EXPECT_EQ(manager->GetUndoSystem(), &rig.controller.GetUndoSystem());
            EXPECT_FALSE(manager->IsLoadingPreset());
            // Set on the controller alone, so the manager must read the flag there and not keep
            // its own.
            rig.controller.ExchangePresetLoading(true);
            EXPECT_TRUE(manager->IsLoadingPreset());
            rig.controller.ExchangePresetLoading(false);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
