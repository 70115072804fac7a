/*
 * These tests drive the static PresetData functions that tie a player preset to the single presets
 * in its slots: the part fields copied from the children, a slot replaced by a single, and the
 * effect selectors taken from the first child. Instrument 60 plays the multi-slot player and 51 an
 * ordinary single. A child list goes in, and the id, the prefixed parameter maps and the captured
 * "preset" log are compared afterwards. The refused calls matter as much as the successful ones:
 * they must return false and leave the target untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

PresetDataId PartId(int32_t instrument, const std::string& version, int32_t variation)
{
    PresetDataId id;
    id.name = "part " + std::to_string(instrument);
    id.instrumentId = instrument;
    id.instrumentVersion = version;
    id.variationIndex = variation;
    return id;
}

TEST(PresetParts, PartFieldsFollowTheChildren)
{
    testing::LogCapture log({"preset"});
    PresetData player;
    player.id.instrumentId = 60;
    player.id.instrumentVersion = "5";
    player.children = {PartId(51, "1.7.4.6366", -1)};
    // A stale value for a slot without a child: the fill must reset it to 0, not merely skip the
    // slot.
    player.id.instrumentPart2 = 13;
    FillPartInstruments(player);
    EXPECT_EQ(player.id.instrumentPart1, 51);
    EXPECT_EQ(player.id.variationIndexPart1, 0) << "raised to at least 0";
    EXPECT_EQ(player.id.instrumentVersionPart1, "1.7.4.6366");
    EXPECT_EQ(player.id.instrumentPart2, 0);
    EXPECT_EQ(player.id.variationIndexPart2, -1);
    EXPECT_TRUE(player.id.instrumentVersionPart2.empty());
    // The one missing child is reported three times in a single fill, so the count has to change
    // with the number of lookups made for a slot.
    EXPECT_EQ(log.Matching("Cannot get instrument on slot 2 - only 1 slots availables").size(), 3u);

    EXPECT_EQ(PresetData::GetSlotInstrumentId(player, 0), 60);
    EXPECT_EQ(PresetData::GetSlotInstrumentId(player, 1), 51);
    EXPECT_EQ(PresetData::GetSlotInstrumentId(player, 2), 0);
    // The player's own id comes first, then the filled slots; the empty slot 2 adds no 0 to the
    // list.
    EXPECT_EQ(PresetData::GetInstrumentIds(player), (std::vector<int32_t>{60, 51}));
    EXPECT_EQ(PresetData::GetSlotInstrumentVersion(player, 0), "5");
    // The fourth component of "1.7.4.6366" plays no part in the parsed number, and an empty slot
    // gives a default Version.
    EXPECT_EQ(PresetData::GetSlotInstrumentVersionNumber(player, 1), (Version{1, 7, 4}));
    EXPECT_EQ(PresetData::GetSlotInstrumentVersionNumber(player, 2), (Version{}));

    PresetData single;
    single.id.instrumentId = 51;
    // The 9 is a marker: instrument 51 has no slots, so the fill must leave the field alone
    // although there are no children to back it.
    single.id.instrumentPart1 = 9;
    FillPartInstruments(single);
    EXPECT_EQ(single.id.instrumentPart1, 9) << "only the multi-slot players";
}

TEST(PresetParts, ReplacingAPlayerSlotWithASingle)
{
    testing::LogCapture log({"preset"});
    PresetData source;
    source.id = PartId(51, "1.7.4.6366", 0);
    // The single's own child must survive the move: it ends up in childrenParts[1], the part list
    // of slot 2, and not among the player's children.
    source.children = {PartId(13, "2.0", 1)};
    source.paramValues = {{"Cutoff", 0.3f}};
    source.paramTexts = {{"Name", "n"}};

    PresetData target;
    target.id.instrumentId = 60;
    target.id.mode = 1;
    // Entries of both slots, to show that only those of slot 2 are cleared before the source's
    // entries arrive under the same prefix.
    target.paramValues = {{"_Slot2_Old", 1.0f}, {"_Slot1_Keep", 1.0f}};
    target.paramTexts = {{"_Slot2_OldText", "o"}};
    ASSERT_TRUE(PresetData::ReplaceHalvecSlotWithPluginSingle(target, source, 2));
    ASSERT_EQ(target.children.size(), 2u);
    ASSERT_EQ(target.childrenParts.size(), 2u);
    EXPECT_EQ(target.children[0].instrumentId, 0) << "child 1 keeps its defaults";
    EXPECT_EQ(target.children[1].name, "part 51");
    EXPECT_EQ(target.childrenParts[1].size(), 1u);
    EXPECT_EQ(target.id.instrumentPart2, 51);
    EXPECT_EQ(target.id.instrumentVersionPart2, "1.7.4.6366");
    EXPECT_EQ(target.id.instrumentVersion, "5");
    EXPECT_EQ(target.paramValues,
              (std::map<std::string, float>{{"_Slot1_Keep", 1.0f}, {"_Slot2_Cutoff", 0.3f}}));
    EXPECT_EQ(target.paramTexts, (std::map<std::string, std::string>{{"_Slot2_Name", "n"}}));

    struct Case
    {
        int32_t targetInstrument;
        int32_t targetMode;
        int32_t sourceInstrument;
        uint32_t slot;
        const char* message;
    };
    // Each row breaks one condition and keeps the others valid, so the message shows which check
    // refused. Row three, for instance, has a good slot, mode and source, but its target is
    // instrument 51.
    const Case cases[] = {
        {60, 1, 51, 0, "Cannot load a preset on slot 0 "},
        {60, 1, 51, 3, "Cannot convert on slot bigger than 2 (halvec slots nb)"},
        {51, 1, 51, 1, "Cannot replace a slot in a preset that is not an halvec preset."},
        {60, 1, 60, 1, "Must replace an halvec slot with a single instrument preset data source."},
        {60, 0, 51, 1, "Halvec presets must have eMode_Multi."},
    };
    for (const Case& c : cases)
    {
        // Cleared per row, so that the count of one below covers this refusal alone.
        log.Clear();
        PresetData refused;
        refused.id.instrumentId = c.targetInstrument;
        refused.id.mode = c.targetMode;
        PresetData single = source;
        single.id.instrumentId = c.sourceInstrument;
        const PresetData before = refused;
        EXPECT_FALSE(PresetData::ReplaceHalvecSlotWithPluginSingle(refused, single, c.slot)) << c.message;
        EXPECT_TRUE(refused == before) << c.message;
        EXPECT_TRUE(refused.children.empty()) << c.message;
        EXPECT_EQ(log.Matching(c.message).size(), 1u) << c.message;
    }
}

TEST(PresetParts, EffectSelectorsFromTheFirstChild)
{
    PresetData player;
    player.id.instrumentId = 60;
    EXPECT_FALSE(PresetData::SetFxSelectorsFromChild(player)) << "no child";
    EXPECT_TRUE(player.paramValues.empty());
    player.children = {PartId(51, "", 0)};
    ASSERT_TRUE(PresetData::SetFxSelectorsFromChild(player));
    // Compared without tolerance: the expected values lie one float step above the floats nearest
    // to 5/12 and 7/12, so a change in the order of the arithmetic can fail here.
    EXPECT_EQ(player.paramValues.at("FX1_SELECTOR"), 0.41666669f);
    EXPECT_EQ(player.paramValues.at("FX2_SELECTOR"), 0.58333337f);
    PresetData single;
    single.id.instrumentId = 51;
    // The same child that worked for the player is not enough here: the preset's own instrument
    // decides.
    single.children = player.children;
    EXPECT_FALSE(PresetData::SetFxSelectorsFromChild(single));
    EXPECT_EQ(GetDefaultFxSelectors(0), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(GetDefaultFxSelectors(88), (std::pair<int32_t, int32_t>{6, 4}));
    EXPECT_EQ(GetDefaultFxSelectors(59), (std::pair<int32_t, int32_t>{5, 6}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
