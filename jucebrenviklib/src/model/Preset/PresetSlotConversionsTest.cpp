/*
 * Converts a one-instrument preset record into a slot of a two-slot player preset and back, then
 * checks ids, child lists and parameter keys. The conversions work in place, so a test that needs
 * the earlier state keeps its own copy. Slots are told apart by key prefixes such as "_Slot2_",
 * which a conversion adds, strips or uses to decide what is dropped. A refused call is judged by
 * its false result, an unchanged record and one log message, so the log capture is set up before
 * the call.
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

// The three control texts cover three cases: a mapped number, the unmapped value -1, and a
// two-byte text that cannot hold a 32-bit number.
PresetData MorvSingle()
{
    PresetData preset;
    preset.id.name = "Lead";
    preset.id.pack = "Bank";
    preset.id.instrumentId = 51;
    preset.id.variationIndex = 0;
    preset.id.instrumentVersion = "1.7.4.6366";
    preset.paramValues["P"] = 0.25f;
    preset.paramTexts["T"] = "text";
    preset.paramTexts["__HW_Mapped__0"] = fixture::Int32Bytes(3);
    preset.paramTexts["__HW_Mapped__1"] = fixture::Int32Bytes(-1);
    preset.paramTexts["__HW_Mapped__2"] = "ab";
    return preset;
}

TEST(PresetSlotConversions, SingleIntoSlotTwoAndBack)
{
    testing::LogCapture log({"preset"});
    PresetData preset = MorvSingle();
    // ASSERT rather than EXPECT, because the lines below index children that exist only after a
    // successful conversion.
    ASSERT_TRUE(preset.ConvertPresetToHalvecSlot(2, 1));
    EXPECT_EQ(preset.id.instrumentId, 60);
    EXPECT_EQ(preset.id.mode, 1);
    EXPECT_EQ(preset.id.instrumentVersion, "5");
    EXPECT_EQ(preset.id.name, "Lead") << "the name and bank stay";
    ASSERT_EQ(preset.children.size(), 2u);
    ASSERT_EQ(preset.childrenParts.size(), 2u);
    // Slot 2 is index 1, so index 0 has to be filled with a placeholder for the list to reach it.
    EXPECT_EQ(preset.children[0].instrumentId, 0) << "an empty id first";
    EXPECT_EQ(preset.children[1].instrumentId, 51);
    EXPECT_EQ(preset.id.instrumentPart2, 51);
    EXPECT_EQ(preset.id.instrumentPart1, 0);
    EXPECT_EQ(preset.id.instrumentVersionPart2, "1.7.4.6366");
    // The prefix goes in front of the whole old key, and the size of 1 in the next check shows
    // that plain "P" is gone. "__HW_Mapped__0" thus gets three underscores after "Slot2": one from
    // the prefix and two of its own.
    EXPECT_EQ(preset.paramValues.count("_Slot2_P"), 1u);
    EXPECT_EQ(preset.paramValues.size(), 1u);
    // Slot 2 control numbers are shifted by 20: 3 becomes 23, and -1 becomes 19 because it is
    // shifted like the others.
    EXPECT_EQ(fixture::Int32Of(preset.paramTexts.at("_Slot2___HW_Mapped__0")), 23);
    EXPECT_EQ(fixture::Int32Of(preset.paramTexts.at("_Slot2___HW_Mapped__1")), 19)
        << "an unmapped control is numbered as the player numbers slot 2";
    EXPECT_EQ(preset.paramTexts.count("_Slot2___HW_Mapped__2"), 0u) << "too short to hold a control";
    EXPECT_EQ(log.Matching("VERSION_STRING not defined !").size(), 1u);

    // The way back strips the prefix and takes the 20 off again: 23 gives 3 and 19 gives -1.
    ASSERT_TRUE(preset.ConvertHalvecSlotToPluginSingle(2, false));
    EXPECT_EQ(preset.id.instrumentId, 51);
    EXPECT_EQ(preset.paramValues.at("P"), 0.25f);
    EXPECT_EQ(fixture::Int32Of(preset.paramTexts.at("__HW_Mapped__0")), 3);
    EXPECT_EQ(fixture::Int32Of(preset.paramTexts.at("__HW_Mapped__1")), -1);
    EXPECT_TRUE(preset.children.empty());

    // A player preset that stores -1 in slot 2 gives -1 back.
    ASSERT_TRUE(preset.ConvertPresetToHalvecSlot(2, 1));
    // Plain subtraction would turn this -1 into -21, so the way back has to pass it through
    // unshifted.
    preset.paramTexts["_Slot2___HW_Mapped__1"] = fixture::Int32Bytes(-1);
    ASSERT_TRUE(preset.ConvertHalvecSlotToPluginSingle(2, false));
    EXPECT_EQ(fixture::Int32Of(preset.paramTexts.at("__HW_Mapped__1")), -1);
}

// Slot 1 has no shift, so the number 3 stays. The two-byte text survives here, while in slot 2,
// where a number would have to be shifted, it is dropped.
TEST(PresetSlotConversions, SlotOneKeepsControlNumbers)
{
    PresetData preset = MorvSingle();
    ASSERT_TRUE(preset.ConvertPresetToHalvecSlot(1, 0));
    EXPECT_EQ(fixture::Int32Of(preset.paramTexts.at("_Slot1___HW_Mapped__0")), 3);
    EXPECT_EQ(preset.paramTexts.at("_Slot1___HW_Mapped__2"), "ab");
    EXPECT_EQ(preset.id.instrumentPart1, 51);
    EXPECT_EQ(preset.id.variationIndexPart1, 0);
}

// Each row runs one conversion that must be refused, on a fresh copy of its start record.
TEST(PresetSlotConversions, RefusalsLeaveTheRecordAsItWas)
{
    testing::LogCapture log({"preset"});
    PresetData player = MorvSingle();
    ASSERT_TRUE(player.ConvertPresetToHalvecSlot(1, 0));
    // Cutting both lists to one entry makes a player with a single child, which the rows asking
    // for slot 2 need to be refused.
    player.children.resize(1);
    player.childrenParts.resize(1);

    const PresetData single = MorvSingle();
    struct Case
    {
        const char* what;
        // A reference to one of the two locals above, not a copy: changing them after the table is
        // built would change what the rows start from and compare with.
        const PresetData& start;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        bool (*convert)(PresetData&);
        const char* message;
    };
    const Case cases[] = {
        {"into slot 0", single, [](PresetData& p) { return p.ConvertPresetToHalvecSlot(0, 1); },
         "Cannot load a preset on slot 0 "},
        {"into slot 3", single, [](PresetData& p) { return p.ConvertPresetToHalvecSlot(3, 1); },
         "Cannot convert on slot bigger than 2 (halvec slots nb)"},
        {"remove from a single", single, [](PresetData& p) { return p.RemoveSlot(1); },
         "Can remove slot ONLY on halvec - "},
        {"remove slot 0", player, [](PresetData& p) { return p.RemoveSlot(0); },
         "This preset is a Single - cannot remove slot - "},
        {"remove a missing slot", player, [](PresetData& p) { return p.RemoveSlot(2); },
         "Trying to remove slot 2 when preset only has 1 children - "},
        {"take slot 2 of a single player", player,
         [](PresetData& p) { return p.ConvertHalvecSlotToPluginSingle(2, true); },
         "Cannot convert slot 2 as the current slot is a Single - "},
        {"take from a single", single,
         [](PresetData& p) { return p.ConvertHalvecSlotToPluginSingle(1, true); },
         "Can convert ONLY halvec - "},
        {"take slot 0", player, [](PresetData& p) { return p.ConvertHalvecSlotToPluginSingle(0, true); },
         "Cannot convert slot 0 (Not supported) - "},
    };
    for (const Case& c : cases)
    {
        // Without this, a message left by an earlier row could be counted for this one.
        log.Clear();
        PresetData preset = c.start;
        EXPECT_FALSE(c.convert(preset)) << c.what;
        EXPECT_TRUE(preset == c.start) << c.what;
        // The messages end with the preset's name, and both start records are called "Lead".
        EXPECT_EQ(log.Matching(std::string(c.message) + "p : Lead").size(), 1u) << c.what;
    }
}

// The player holds keys of slot 1, slot 2 and no slot at all. Taking one slot out keeps that
// slot's keys without their prefix and drops the rest, "Volume" included.
TEST(PresetSlotConversions, TakingASlotOutKeepsOnlyItsParameters)
{
    PresetData player = MorvSingle();
    ASSERT_TRUE(player.ConvertPresetToHalvecSlot(1, 1));
    player.id.name = "Player";
    player.id.pack = "Players";
    player.paramValues["_Slot2_Q"] = 1.0f;
    player.paramValues["Volume"] = 0.5f;
    // Only the child entry is filled here; id.instrumentPart2 stays as it was, so the record still
    // counts as having one part filled.
    player.children[1].instrumentId = 13;
    player.children[1].name = "Second";

    PresetData onlyOnePart = player;
    ASSERT_TRUE(onlyOnePart.ConvertHalvecSlotToPluginSingle(1, true));
    EXPECT_EQ(onlyOnePart.paramValues.size(), 1u);
    EXPECT_EQ(onlyOnePart.paramValues.count("P"), 1u);
    EXPECT_EQ(onlyOnePart.id.name, "Player") << "one part filled: the player's name";
    EXPECT_EQ(onlyOnePart.id.pack, "Players");

    PresetData bothParts = player;
    // This field, not the child entry, makes the second part count as filled, and with it the name
    // comes from the child instead of the player.
    bothParts.id.instrumentPart2 = 13;
    ASSERT_TRUE(bothParts.ConvertHalvecSlotToPluginSingle(2, true));
    EXPECT_EQ(bothParts.id.name, "Second") << "both parts filled: the slot's own name";
    EXPECT_EQ(bothParts.paramValues.size(), 1u);
    EXPECT_EQ(bothParts.paramValues.count("Q"), 1u);

    // The children are still there but their part list is empty, so the call has to refuse before
    // it touches the parameters.
    PresetData damaged = player;
    damaged.childrenParts.clear();
    EXPECT_FALSE(damaged.ConvertHalvecSlotToPluginSingle(1, true)) << "part lists shorter than the children";
    EXPECT_TRUE(damaged.paramValues == player.paramValues);
}

// Removing a slot resets its entry but leaves the lists at two and the mode as it was, so the
// other slot keeps its index.
TEST(PresetSlotConversions, RemovingASlotEmptiesItOnly)
{
    PresetData player = MorvSingle();
    ASSERT_TRUE(player.ConvertPresetToHalvecSlot(2, 1));
    // A key of the other slot, which must survive the removal.
    player.paramValues["_Slot1_A"] = 1.0f;
    ASSERT_TRUE(player.RemoveSlot(2));
    EXPECT_EQ(player.children.size(), 2u);
    EXPECT_EQ(player.children[1].instrumentId, 0);
    EXPECT_EQ(player.id.instrumentPart2, 0);
    // The empty value is -1 because 0 is a real variation index, the one the sample record uses.
    EXPECT_EQ(player.id.variationIndexPart2, -1);
    EXPECT_TRUE(player.id.instrumentVersionPart2.empty());
    EXPECT_EQ(player.id.mode, 1);
    EXPECT_EQ(player.paramValues.size(), 1u);
    EXPECT_EQ(player.paramValues.count("_Slot1_A"), 1u);
    EXPECT_TRUE(player.paramTexts.empty());
}

// The arguments count from 0 and the key prefixes from 1, so moving 0 to 2 renames "Voice1_" to
// "Voice3_". Keys of other voices and keys without a voice are dropped.
TEST(PresetSlotConversions, MovingOnePartToAnother)
{
    testing::LogCapture log({"preset"});
    PresetData voices;
    voices.id.instrumentId = 13;
    voices.paramValues = {{"Voice1_Cutoff", 0.5f}, {"Voice2_Cutoff", 0.7f}, {"Global", 1.0f}};
    voices.paramTexts = {{"Voice1_Name", "a"}};
    voices.ConvertPresetChildXToChildY(0, 2);
    EXPECT_EQ(voices.paramValues, (std::map<std::string, float>{{"Voice3_Cutoff", 0.5f}}));
    EXPECT_EQ(voices.paramTexts, (std::map<std::string, std::string>{{"Voice3_Name", "a"}}));

    PresetData player = MorvSingle();
    ASSERT_TRUE(player.ConvertPresetToHalvecSlot(1, 1));
    const PresetData before = player;
    // The same call on a player record is refused: it returns nothing, so the unchanged record and
    // the message are the only signs.
    player.ConvertPresetChildXToChildY(0, 1);
    EXPECT_TRUE(player == before);
    EXPECT_EQ(log.Matching("Cannot convert slot when no instrument specified - ").size(), 1u);
    player.ConvertPresetChildXToChildY(1, 1);
    EXPECT_EQ(log.Matching("Do not convert when src and dest are identical").size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
