/*
 * Exercises the preset part checks with hand-built presets and compares what they return or
 * report. The variation and range checks answer with a bool. The others write into the result
 * container of a PresetCheckContext, and the tests read it back by code, down to the exact message
 * text. The context holds references, so the preset, container and key have to outlive it, and a
 * later change to the preset is seen through it.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetPartChecks.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using C = PresetCheckCode;

// Builds the stored form of a macro target, lowest byte first. The index goes through uint32_t so
// that the shifts are well defined for negatives: 12 becomes 0c 00 00 00 and -1 becomes ff ff ff
// ff.
std::string TargetBytes(int32_t index)
{
    std::string bytes(4, '\0');
    const auto bits = static_cast<uint32_t>(index);
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    return bytes;
}

// A preset of two parts, instruments 51 and 20. The tests expect 51 to have no variations and 20
// to have two, so part 2 is the one whose variation can disagree. It has no children until a test
// adds them.
PresetData PlayerPreset(int32_t mode)
{
    PresetData preset;
    preset.id.name = "Split";
    preset.id.pack = "Factory";
    preset.id.instrumentId = 60;
    preset.id.isFactory = true;
    preset.id.mode = mode;
    preset.id.instrumentPart1 = 51;
    preset.id.instrumentPart2 = 20;
    return preset;
}

TEST(PresetPartChecksTest, VariationsMatchTheirParameter)
{
    PresetData effect;
    effect.id.instrumentId = 20; // stereo and mono
    effect.id.variationIndex = 1;
    struct Case
    {
        const char* what;
        std::optional<float> value;
        int32_t recorded;
        bool consistent;
    };
    // With two variations the value 0.5 already belongs to index 1, and 1.0 must stay on index 1
    // rather than run on to 2. NaN is expected to count as index 0, while a missing parameter
    // matches nothing.
    const Case cases[] = {
        {"mono", 0.5f, 1, true},
        {"one is the last", 1.0f, 1, true},
        {"stereo recorded", 0.6f, 0, false},
        {"unset index", 0.0f, -1, false},
        {"no parameter", std::nullopt, 1, false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0, true},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.what);
        // The preset is shared by the cases, so the value of the one before has to go, or the case
        // without a parameter would still find one.
        effect.paramValues.clear();
        if (check.value)
            effect.paramValues["Variations"] = *check.value;
        effect.id.variationIndex = check.recorded;
        EXPECT_EQ(CheckPresetVariation(effect, 0), check.consistent);
    }

    PresetData plain;
    plain.id.instrumentId = 51; // no variations
    EXPECT_TRUE(CheckPresetVariation(plain, 0));
    EXPECT_TRUE(CheckPresetVariation(plain, 1));

    PresetData library;
    library.id.instrumentId = 26;
    EXPECT_TRUE(CheckPresetVariation(library, 0));

    PresetData player = PlayerPreset(1);
    player.id.variationIndexPart2 = 1;
    // 0.75 stands for index 1 of two. Part 1 passes whatever is recorded, having no variations.
    // For part 2 the index in the child decides: once it is 0 the check fails, although
    // variationIndexPart2 still says 1.
    player.paramValues["_Slot2_Variations"] = 0.75f;
    player.children.resize(2);
    player.children[1].variationIndex = 1;
    EXPECT_TRUE(CheckPresetVariation(player, 1));
    EXPECT_TRUE(CheckPresetVariation(player, 2));
    player.children[1].variationIndex = 0;
    EXPECT_FALSE(CheckPresetVariation(player, 2));
    // A full multi preset without its children cannot match.
    player.children.clear();
    EXPECT_FALSE(CheckPresetVariation(player, 2));
    player.id.mode = 0;
    EXPECT_TRUE(CheckPresetVariation(player, 2));

    // Without variations -1 is the accepted index. With two, 0 and 1 are in range, so both -1 and
    // 2 are refused.
    EXPECT_TRUE(IsVariationIndexInRange(51, -1));
    EXPECT_FALSE(IsVariationIndexInRange(20, -1));
    EXPECT_FALSE(IsVariationIndexInRange(20, 2));
}

TEST(PresetPartChecksTest, MacroRangesOutsideZeroToOneAreAdvised)
{
    PresetData preset = PlayerPreset(1);
    preset.paramTexts["Macro2_Mapped5"] = TargetBytes(12);
    preset.paramValues["Macro2_MinValue5"] = -0.5f;
    preset.paramValues["Macro2_MaxValue5"] = 1.5f;
    preset.paramTexts["_Slot1_Macro1_Mapped1"] = TargetBytes(3);
    // 1.000004 lies above 1 only by a rounding error and is missing from the expected messages,
    // whereas the NaN beside it must be reported.
    preset.paramValues["_Slot1_Macro1_MaxValue1"] = 1.000004f;
    preset.paramValues["_Slot1_Macro1_MinValue1"] = std::numeric_limits<float>::quiet_NaN();
    // Ranges of targets that are not mapped are not looked at.
    preset.paramValues["Macro3_MaxValue1"] = 7.0f;

    PresetCheckResultContainer advice;
    const std::string key = "Halvec V/Factory/Factory/Split";
    const PresetCheckContext context{preset, advice, key};
    CheckMacroRanges(context, 0);
    CheckMacroRanges(context, 1);
    std::vector<std::string> messages;
    for (const PresetCheckEntry& entry : advice.Of(C::kMacroRange))
        messages.push_back(entry.message);
    // The comparison fixes the order too: slot 0 was checked first, and the minimum of a target is
    // told before its maximum.
    EXPECT_EQ(messages, (std::vector<std::string>{"Macro2_MinValue5 -0.500000 in " + key,
                                                  "Macro2_MaxValue5 1.500000 in " + key,
                                                  "_Slot1_Macro1_MinValue1 nan in " + key}));
}

TEST(PresetPartChecksTest, PartsTargetsAndHardwareMarks)
{
    PresetData preset = PlayerPreset(0);
    // The two values sit on either side of the switch's threshold: 0.5 is still off and 0.51 is
    // on, so a single entry, for part 1, is expected.
    preset.paramValues["Part1_OnOff"] = 0.5f;
    preset.paramValues["Part2_OnOff"] = 0.51f;
    preset.paramTexts["Macro1_Mapped1"] = TargetBytes(40);
    preset.paramTexts["Macro1_Mapped2"] = TargetBytes(-1);
    // Two bytes are too short for an index and must read as no target, like the -1 above. Only the
    // 40 in Macro1_Mapped1 is reported.
    preset.paramTexts["Macro4_Mapped36"] = "ab";
    preset.paramValues["HardwareMappingChanged"] = 0.99f;
    preset.paramValues["_Slot2_HardwareMappingChanged"] = 1.0f;

    PresetCheckResultContainer error;
    const std::string key = "key";
    const PresetCheckContext context{preset, error, key};
    CheckPartIsOn(context, 1);
    CheckPartIsOn(context, 2);
    CheckPlayerMainMacroTargets(context);
    CheckHardwareMappings(context);
    EXPECT_EQ(error.Of(C::kPartOff).size(), 1u);
    EXPECT_EQ(error.Of(C::kPartOff).at(0).message, "Part 1 should be ON in key");
    ASSERT_EQ(error.Of(C::kMacroOnMainSlot).size(), 1u);
    EXPECT_EQ(error.Of(C::kMacroOnMainSlot)[0].message, "Macro1_Mapped1 mapped in key");
    EXPECT_EQ(error.Of(C::kHardwareMapping).size(), 1u);
    EXPECT_EQ(error.Of(C::kHardwareMapping).at(0).message, "QHN mappings changed in preset key");

    // A full multi preset keeps its macros on the parts.
    preset.id.mode = 1;
    // A container of its own, since the first one already holds the findings for mode 0 and could
    // not show that nothing is added.
    PresetCheckResultContainer full;
    const PresetCheckContext fullContext{preset, full, key};
    CheckPlayerMainMacroTargets(fullContext);
    EXPECT_TRUE(full.entries.empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
