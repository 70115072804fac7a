/*
 * Checks the removal and renaming of macro entries on presets built in memory. A helper fills a
 * preset with a complete set of macro entries plus two foreign ones, and the tests compare map
 * sizes and single names after each call. The helper spells out names and counts itself, so a
 * change of a count or name in the tested code shows up here as a difference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/fixtures/Int32Bytes.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Every macro entry a preset may hold, under prefix, each slot mapped to
// target; plus two entries that are not the macros'.
PresetData FullMacroPreset(const std::string& prefix, int32_t target)
{
    PresetData preset;
    // The two foreign entries carry the prefix as well, so a removal that matched by prefix alone
    // would take them and fail the size checks.
    preset.paramValues[prefix + "Cutoff"] = 0.5f;
    preset.paramTexts[prefix + "Other"] = "x";
    for (int n = 1; n <= 4; ++n)
    {
        const std::string macro = prefix + "Macro" + std::to_string(n);
        preset.paramValues[prefix + "__Macro" + std::to_string(n)] = 0.1f;
        preset.paramTexts[prefix + "__Macro" + std::to_string(n) + "_Name"] = "name";
        for (int k = 1; k <= 36; ++k)
        {
            const std::string slot = std::to_string(k);
            preset.paramTexts[macro + "_Mapped" + slot] = fixture::Int32Bytes(target);
            for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
                preset.paramValues[macro + field + slot] = 0.0f;
            const std::string envelope = macro + "_Env" + slot;
            preset.paramValues[envelope + "_LastActivePointIndex"] = 0.0f;
            for (int j = 1; j <= 32; ++j)
            {
                preset.paramValues[envelope + "_PointX" + std::to_string(j)] = 0.0f;
                preset.paramValues[envelope + "_PointY" + std::to_string(j)] = 0.0f;
            }
        }
    }
    for (int h = 0; h < 20; ++h)
    {
        // The shared entries hold -1, which lets a test show that unmapped shared entries survive
        // a removal of unmapped macro slots.
        preset.paramTexts[prefix + "__HW_Mapped__" + std::to_string(h)] = fixture::Int32Bytes(-1);
        preset.paramTexts[prefix + "__Mapped__" + std::to_string(h)] = fixture::Int32Bytes(-1);
    }
    return preset;
}

TEST(PresetMacros, RemovingAllMacrosErasesEveryMacroEntry)
{
    PresetData preset = FullMacroPreset("", 7);
    // Each macro has its own value and 36 slots of 70 values: 4 * (1 + 36 * 70) = 10084. The texts
    // are 4 * (1 + 36) for names and slots plus 2 * 20 shared ones, 188. The extra one is the
    // foreign entry of each map.
    ASSERT_EQ(preset.paramValues.size(), 10084u + 1u);
    ASSERT_EQ(preset.paramTexts.size(), 188u + 1u);
    EXPECT_TRUE(PresetData::RemoveMacrosParameters(preset, 0, false, 0, false));
    EXPECT_EQ(preset.paramValues.size(), 1u);
    EXPECT_EQ(preset.paramTexts.size(), 1u);
    // The result reports whether something was erased, so a repeated call gives false.
    EXPECT_FALSE(PresetData::RemoveMacrosParameters(preset, 0, false, 0, false)) << "nothing left to erase";

    // A child's macros are named with its key.
    PresetData player = FullMacroPreset("_Slot2_", 7);
    player.id.instrumentId = 60;
    // Child 1 has another key, so none of its names exist here and the preset keeps its entries
    // for the next call.
    EXPECT_FALSE(PresetData::RemoveMacrosParameters(player, 1, false, 0, false));
    EXPECT_TRUE(PresetData::RemoveMacrosParameters(player, 2, false, 0, false));
    EXPECT_EQ(player.paramValues.size(), 1u);
}

// Covers three ways of being unmapped in slots 1 to 3: the number -1, no entry at all and an entry
// of two bytes. The remaining slots map target 7.
TEST(PresetMacros, OnlyUnmappedSlotsGo)
{
    PresetData preset = FullMacroPreset("", 7);
    preset.paramTexts["Macro1_Mapped1"] = fixture::Int32Bytes(-1);
    preset.paramTexts.erase("Macro1_Mapped2");
    preset.paramTexts["Macro1_Mapped3"] = "ab"; // too short to name a target
    EXPECT_TRUE(PresetData::RemoveMacrosParameters(preset, 0, true, 0, false));
    for (const char* slot : {"1", "2", "3"})
    {
        EXPECT_EQ(preset.paramTexts.count(std::string("Macro1_Mapped") + slot), 0u) << slot;
        EXPECT_EQ(preset.paramValues.count(std::string("Macro1_Amount") + slot), 0u) << slot;
        // PointY32 is the last name built for a slot, so its absence shows that the envelope loop
        // ran to its end.
        EXPECT_EQ(preset.paramValues.count(std::string("Macro1_Env") + slot + "_PointY32"), 0u) << slot;
    }
    EXPECT_EQ(preset.paramValues.count("Macro1_Amount4"), 1u) << "a slot that maps a target stays";
    // The macro's value and name are not part of a slot and stay in this mode, even for a macro
    // with unmapped slots.
    EXPECT_EQ(preset.paramValues.count("__Macro1"), 1u);
    EXPECT_EQ(preset.paramTexts.count("__Macro1_Name"), 1u);
    EXPECT_EQ(preset.paramTexts.count("__HW_Mapped__0"), 1u);
}

TEST(PresetMacros, OneMacroAtATime)
{
    testing::LogCapture log({"preset"});
    PresetData preset = FullMacroPreset("", 7);
    const PresetData full = preset;
    // 4 is the first index out of range: the call logs it and has to return before it erases
    // anything.
    EXPECT_FALSE(PresetData::RemoveMacrosParameters(preset, 0, false, 4, true));
    EXPECT_EQ(log.Matching("Cannot remove macro at index 4").size(), 1u);
    EXPECT_TRUE(preset == full);
    EXPECT_TRUE(PresetData::RemoveMacrosParameters(preset, 0, false, 1, true));
    EXPECT_EQ(preset.paramValues.count("__Macro2"), 0u);
    EXPECT_EQ(preset.paramValues.count("__Macro1"), 1u);
    // One macro accounts for 1 + 36 * 70 = 2521 values.
    EXPECT_EQ(preset.paramValues.size(), full.paramValues.size() - 2521u);
    EXPECT_EQ(preset.paramTexts.count("__HW_Mapped__0"), 1u) << "shared mappings stay for one macro";
}

TEST(PresetMacros, DefaultNamesGoToTheMacrosShown)
{
    PresetData preset;
    preset.id.instrumentId = 51;
    EXPECT_TRUE(PresetData::ResetMacroNames(preset, 2, true));
    // Index 2 is the third macro, and comparing the whole map shows that no other name was
    // written.
    EXPECT_EQ(preset.paramTexts, (std::map<std::string, std::string>{{"__Macro3_Name", "Time"}}));
    // No macro has index 7, so the call succeeds and the map keeps its one entry.
    EXPECT_TRUE(PresetData::ResetMacroNames(preset, 7, true));
    EXPECT_EQ(preset.paramTexts.size(), 1u);

    struct Case
    {
        int32_t mode;
        int32_t part1;
        int32_t part2;
        const char* prefix;
    };
    // With both parts filled in mode 1 the preset's own names are set. One filled part selects its
    // slot, and with no part and no children the prefix is empty again.
    const Case cases[] = {{1, 51, 13, ""}, {1, 0, 13, "_Slot2_"}, {0, 51, 0, "_Slot1_"}, {1, 0, 0, ""}};
    for (const Case& c : cases)
    {
        PresetData player;
        player.id.instrumentId = 60;
        player.id.mode = c.mode;
        player.id.instrumentPart1 = c.part1;
        player.id.instrumentPart2 = c.part2;
        EXPECT_TRUE(PresetData::ResetMacroNames(player, 0, false));
        // Checked before the lookups below, since operator[] would add an empty entry for a
        // missing name. Four entries also mean that no second prefix received names.
        EXPECT_EQ(player.paramTexts.size(), 4u);
        EXPECT_EQ(player.paramTexts[std::string(c.prefix) + "__Macro1_Name"], "Brightness")
            << c.part1 << c.part2;
        EXPECT_EQ(player.paramTexts[std::string(c.prefix) + "__Macro4_Name"], "Movement");
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
