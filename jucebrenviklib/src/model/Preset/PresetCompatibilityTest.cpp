/*
 * Checks how saved presets are brought up to date, by building them in memory, running an update
 * and comparing the fields afterwards. The type tests call ApplyTypeUpdates and the repair methods
 * beside it, mostly on a single PresetDataId, while the compatibility tests go through
 * ApplyCompatibilityUpdates, which also reaches the child ids and the parameter maps. HalvecMulti
 * supplies the two-part preset that several of these start from and then bend to their case.
 * Table-driven tests stream a label or the input into the failure message, because a loop would
 * otherwise hide which row failed.
 */
#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Groups = std::map<std::string, std::vector<std::string>>;

// One row of the table: the stored fields first, then what they must be after ApplyTypeUpdates.
// Rows are filled by position, so a field inserted in the middle shifts the ones behind it in each
// row. An empty text or list is a real value here: as input it means nothing was stored, as
// expectation that the update left the field empty.
struct TypeCase
{
    const char* what;
    int32_t instrumentId;
    const char* name;
    // Input only: no row states what becomes of the legacy type itself, just which type and
    // subtype are derived from it.
    const char* legacyType;
    std::vector<std::string> legacyCharacteristics;
    bool isFactory;
    const char* type;
    const char* subtype;
    // Expected
    const char* expectedType;
    const char* expectedSubtype;
    std::vector<std::string> expectedLegacy;
};

TEST(PresetTypeUpdates, DerivesAndRenames)
{
    // Several rows differ in one input to show what decides. With legacy type Sequence and the
    // word Noise, the name "Big ARPy" gives Arpeggio but "Seq" gives Noise Sequence, so the name
    // goes before the word. Factory Woodwind turns into Winds Synth on instrument 3 and into Winds
    // Acoustic on 22. Ambient Pad becomes Atmosphere with the word Soundtrack and Classic Synth
    // Pad without it. Of the word lists, only the factory one changes, from six words to four; the
    // same Quiet and Overdrive in a user preset stay.
    const TypeCase cases[] = {
        {"Default is not derived, retired type renamed",
         51,
         "Default",
         "Percussive",
         {"Dark"},
         false,
         "",
         "",
         "Drums",
         "",
         {"Dark"}},
        {"instrument rule", 9, "EP", "Unknown", {}, false, "", "", "Electric Piano", "Classic EP", {}},
        {"subtype already set", 9, "EP", "Keys", {}, false, "Keys", "Classic EP", "Keys", "Classic EP", {}},
        {"piano without variations", 16, "P", "Unknown", {}, false, "", "", "Piano", "", {}},
        {"first legacy word held by the type's map",
         51,
         "B",
         "Bass",
         {"Soft", "Dark", "Short"},
         false,
         "",
         "",
         "Bass",
         "Sub Bass",
         {"Soft", "Dark", "Short"}},
        {"lead with no held word", 51, "L", "Lead", {"Acid"}, false, "", "", "Lead", "", {"Acid"}},
        {"legacy SFX", 51, "S", "SFX", {"Noise"}, false, "", "", "Sound Effects", "Noise", {"Noise"}},
        {"legacy Brass",
         51,
         "B",
         "Brass",
         {"Bright"},
         false,
         "",
         "",
         "Brass & Winds",
         "Synth Brass",
         {"Bright"}},
        {"legacy Keys", 51, "K", "Keys", {"Funky"}, false, "", "", "Keys", "Plucked Keys", {"Funky"}},
        {"legacy Sequence arp",
         51,
         "Big ARPy",
         "Sequence",
         {"Noise"},
         false,
         "",
         "",
         "Sequence",
         "Arpeggio",
         {"Noise"}},
        {"legacy Sequence noise",
         51,
         "Seq",
         "Sequence",
         {"Noise"},
         false,
         "",
         "",
         "Sequence",
         "Noise Sequence",
         {"Noise"}},
        {"effect rule", 43, "R", "Unknown", {"Dark"}, false, "", "", "Reverb", "Room", {"Dark"}},
        {"unknown type becomes the subtype",
         51,
         "W",
         "Unknown",
         {},
         false,
         "Weird",
         "",
         "Custom",
         "Weird",
         {}},
        {"factory brass synth",
         3,
         "B",
         "Unknown",
         {},
         true,
         "Brass & Winds",
         "Woodwind",
         "Brass & Winds",
         "Winds Synth",
         {}},
        {"factory brass kept",
         22,
         "B",
         "Unknown",
         {},
         true,
         "Brass & Winds",
         "Woodwind",
         "Brass & Winds",
         "Winds Acoustic",
         {}},
        {"factory brass kept above 85",
         86,
         "B",
         "Unknown",
         {},
         true,
         "Brass & Winds",
         "Synth Brass",
         "Brass & Winds",
         "Brass Synth",
         {}},
        {"factory piano rename",
         51,
         "P",
         "Unknown",
         {},
         true,
         "Piano",
         "Grand Piano",
         "Piano",
         "Acoustic Grand",
         {}},
        {"factory words renamed, sorted, deduplicated",
         51,
         "X",
         "Unknown",
         {"Quiet", "Overdrive", "Hip Hop / Trap", "Ambient", "Pop/Rock", "Pop"},
         true,
         "Bass",
         "Sub Bass",
         "Bass",
         "Sub Bass",
         {"Ambient", "Distorted", "Hip Hop/Trap", "Pop"}},
        {"factory ambient pad with soundtrack",
         51,
         "X",
         "Unknown",
         {"Soundtrack"},
         true,
         "Pad",
         "Ambient Pad",
         "Pad",
         "Atmosphere",
         {"Soundtrack"}},
        {"factory ambient pad",
         51,
         "X",
         "Unknown",
         {},
         true,
         "Pad",
         "Ambient Pad",
         "Pad",
         "Classic Synth Pad",
         {}},
        {"user words untouched",
         51,
         "X",
         "Unknown",
         {"Quiet", "Overdrive"},
         false,
         "Bass",
         "Sub Bass",
         "Bass",
         "Sub Bass",
         {"Quiet", "Overdrive"}},
    };
    for (const TypeCase& c : cases)
    {
        // Built anew for each row, so that a type or group derived in one row can't decide the
        // next.
        PresetDataId id;
        id.instrumentId = c.instrumentId;
        id.name = c.name;
        id.legacyType = c.legacyType;
        id.legacyCharacteristics = c.legacyCharacteristics;
        id.isFactory = c.isFactory;
        id.type = c.type;
        id.subtype = c.subtype;
        id.ApplyTypeUpdates();
        EXPECT_EQ(id.type, c.expectedType) << c.what;
        EXPECT_EQ(id.subtype, c.expectedSubtype) << c.what;
        EXPECT_EQ(id.legacyCharacteristics, c.expectedLegacy) << c.what;
    }
}

TEST(PresetTypeUpdates, GroupsLegacyCharacteristics)
{
    PresetDataId id;
    id.instrumentId = 51;
    id.type = "Bass";
    id.subtype = "Sub Bass";
    id.legacyCharacteristics = {"Soft", "Short", "Techno", "Made Up", "Dark"};
    id.ApplyTypeUpdates();
    // Words keep their legacy order inside a group: Soft stays ahead of Dark, although the
    // alphabet would swap them. "Made Up" is in no vocabulary and ends up under Characteristics
    // instead of being lost.
    EXPECT_EQ(id.characteristics, (Groups{{"Characteristics", {"Short", "Made Up"}},
                                          {"Genres", {"Techno"}},
                                          {"Styles", {"Soft", "Dark"}}}));

    // Grouped characteristics are kept; a factory instrument preset loses
    // one "Vintage Factory" and has "Long Release" shortened.
    PresetDataId factory;
    factory.instrumentId = 51;
    factory.isFactory = true;
    factory.type = "Bass";
    factory.subtype = "Sub Bass";
    // This word is absent from the expected groups below: once grouped characteristics exist, the
    // legacy list is not merged into them.
    factory.legacyCharacteristics = {"Dark"};
    factory.characteristics = {{"Characteristics", {"Vintage Factory", "Long Release", "Vintage Factory"}}};
    factory.ApplyTypeUpdates();
    EXPECT_EQ(factory.characteristics, (Groups{{"Characteristics", {"Long", "Vintage Factory"}}}));

    // Copied after the update, so it is still a factory preset with the same type; only the
    // instrument and the words differ. Instrument 43 keeps both words, which ties the cleanup to
    // the kind of instrument and not to the factory flag alone.
    PresetDataId effect = factory;
    effect.instrumentId = 43;
    effect.characteristics = {{"Characteristics", {"Vintage Factory", "Long Release"}}};
    effect.ApplyTypeUpdates();
    EXPECT_EQ(effect.characteristics, (Groups{{"Characteristics", {"Vintage Factory", "Long Release"}}}));
}

// The sizes are literal on purpose of comparison: adding or dropping a word, type or variation in
// the tables has to be matched here. Instruments 51 and 104 have different Characteristics and
// Styles but the same number of Genres.
TEST(PresetTypeUpdates, Tables)
{
    const TaxonomyMap& instrument = CharacteristicsForInstrument(51);
    EXPECT_EQ(instrument.at("Characteristics").size(), 46u);
    EXPECT_EQ(instrument.at("Styles").size(), 25u);
    EXPECT_EQ(instrument.at("Genres").size(), 51u);
    const TaxonomyMap& effect = CharacteristicsForInstrument(104);
    EXPECT_EQ(effect.at("Characteristics").size(), 39u);
    EXPECT_EQ(effect.at("Styles").size(), 27u);
    EXPECT_EQ(effect.at("Genres").size(), 51u);
    EXPECT_EQ(TaxonomyForInstrument(51).size(), 15u);
    EXPECT_EQ(TaxonomyForInstrument(20).size(), 18u);
    EXPECT_EQ(TaxonomyForInstrument(105).size(), 15u);
    EXPECT_EQ(FindInstrumentVariations(79)->variationNames.size(), 3u);
    EXPECT_EQ(FindInstrumentVariations(51), nullptr);
}

TEST(PresetVersions, AtoiComparison)
{
    struct Case
    {
        const char* saved;
        const char* reference;
        bool lower;
        bool lowerOrEqual;
    };
    const Case cases[] = {
        {"4.89.9", "4.90.0", true, true},
        {"4.90.0", "4.90.0", false, true},
        {"4.90.0.7", "4.90.0", false, true},
        {"4.90.1", "4.90.0", false, false},
        {"", "4.90.0", true, true},
        {"3", "4.90.0", true, true},
        {"5.4.2", "5.4.3.1234", true, true},
        {"5.4.3", "5.4.3.1234", false, true},
        {"99999999999.1", "4.0", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsVersionLower(c.saved, c.reference), c.lower) << c.saved << " " << c.reference;
        EXPECT_EQ(IsVersionLowerOrEqual(c.saved, c.reference), c.lowerOrEqual)
            << c.saved << " " << c.reference;
    }
}

// A preset of instrument 60 in mode 1 whose two parts both hold instrument 51. The version goes
// into the preset and into both children, so a rule that looks at either place sees the same one;
// tests that need an unused part clear instrumentPart2 themselves.
PresetData HalvecMulti(const char* version)
{
    PresetData preset;
    preset.id.instrumentId = 60;
    preset.id.mode = 1;
    preset.id.instrumentVersion = version;
    preset.id.instrumentPart1 = 51;
    preset.id.instrumentPart2 = 51;
    preset.children.resize(2);
    for (PresetDataId& child : preset.children)
    {
        child.instrumentId = 51;
        child.instrumentVersion = version;
    }
    return preset;
}

TEST(PresetCompatibility, MacroNamesOfOldPresetPlayerPresets)
{
    for (const auto& [version, moved] :
         {std::pair{"4.89.9", true}, std::pair{"4.90.0", false}, std::pair{"4.90.0.7", false}})
    {
        PresetData preset = HalvecMulti(version);
        // Both spellings are present at once to show which value survives a move: for 4.89.9 the
        // 0.25 of "Macro3" replaces the 0.9 of "__Macro3", and the old key is gone. From 4.90.0 on
        // both entries stay.
        preset.paramValues = {{"Macro3", 0.25f}, {"__Macro3", 0.9f}};
        preset.paramTexts = {{"Macro3_Name", "Wobble"}};
        // True for all three versions, including those whose macros stay put, so the result can't
        // be used to tell whether names were moved.
        EXPECT_TRUE(preset.ApplyCompatibilityUpdates());
        if (moved)
        {
            EXPECT_EQ(preset.paramValues, (std::map<std::string, float>{{"__Macro3", 0.25f}})) << version;
            EXPECT_EQ(preset.paramTexts, (std::map<std::string, std::string>{{"__Macro3_Name", "Wobble"}}));
        }
        else
        {
            EXPECT_EQ(preset.paramValues.size(), 2u) << version;
            EXPECT_EQ(preset.paramTexts.count("Macro3_Name"), 1u) << version;
        }
    }
}

TEST(PresetCompatibility, MacroTargetsOfOnePartMultiPresets)
{
    Brenvik::testing::LogCapture log({"common"}, kLogNotice);
    // Fills 4 macros times 36 targets, once plain and once with the "_Slot1_" prefix, which makes
    // 288 texts, and adds one more with index 37. Clearing instrumentPart2 leaves part 1 as the
    // only one in use.
    const auto withTargets = [](int32_t mode)
    {
        PresetData preset = HalvecMulti("5.0.0");
        preset.id.mode = mode;
        preset.id.instrumentPart2 = 0;
        for (int n = 1; n <= 4; ++n)
        {
            for (int i = 1; i <= 36; ++i)
            {
                const std::string name = "Macro" + std::to_string(n) + "_Mapped" + std::to_string(i);
                preset.paramTexts[name] = "\xFF\xFF\xFF\xFF";
                preset.paramTexts["_Slot1_" + name] = "\xFF\xFF\xFF\xFF";
            }
        }
        preset.paramTexts["Macro1_Mapped37"] = "kept";
        return preset;
    };

    PresetData preset = withTargets(1);
    preset.ApplyCompatibilityUpdates();
    // Of the 289 texts the 144 plain targets go, leaving the 144 prefixed ones and
    // "Macro1_Mapped37", whose index lies past the last one removed.
    EXPECT_EQ(preset.paramTexts.size(), 145u);
    EXPECT_EQ(preset.paramTexts.count("Macro1_Mapped37"), 1u);
    EXPECT_EQ(preset.paramTexts.count("_Slot1_Macro4_Mapped36"), 1u);
    EXPECT_EQ(log.Matching("Remove macros on slot 0 on halvec single preset").size(), 1u);

    PresetData modeTwo = withTargets(2);
    modeTwo.ApplyCompatibilityUpdates();
    // With mode 2 and everything else equal, nothing is removed.
    EXPECT_EQ(modeTwo.paramTexts.size(), 289u);
}

TEST(PresetCompatibility, EffectDryWetOfPresetPlayer541To543)
{
    struct Case
    {
        const char* version;
        float selector;
        float dryWet;
        float expected;
    };
    // The value is doubled and capped at 1: 0.3 becomes 0.6, while 0.6 would be 1.2 and stops at
    // 1.0. That takes a version from 5.4.1 to 5.4.3, whatever its fourth number, and a selector
    // that is not too high: 0.76 still qualifies and 0.77 does not. Versions 5.4.0 and 5.4.4 mark
    // both ends. Applied twice, the 0.2 of the third row would end at 0.8 instead of 0.4.
    const Case cases[] = {
        {"5.4.2", 0.70f, 0.6f, 1.0f}, {"5.4.1", 0.76f, 0.3f, 0.6f}, {"5.4.3.99", 0.70f, 0.2f, 0.4f},
        {"5.4.2", 0.77f, 0.3f, 0.3f}, {"5.4.0", 0.70f, 0.3f, 0.3f}, {"5.4.4", 0.70f, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
    {
        // Both slots carry an in-range version too: the correction still
        // applies once.
        PresetData preset = HalvecMulti(c.version);
        preset.paramValues = {{"FX1_SELECTOR", c.selector}, {"FX1_Dry_Wet", c.dryWet}, {"FX2_Dry_Wet", 0.3f}};
        preset.ApplyCompatibilityUpdates();
        EXPECT_FLOAT_EQ(preset.paramValues.at("FX1_Dry_Wet"), c.expected) << c.version << " " << c.selector;
        EXPECT_FLOAT_EQ(preset.paramValues.at("FX2_Dry_Wet"), 0.3f);
        // FX2 has a dry/wet value but no selector: the value must stay, and looking for the
        // selector must not create an entry.
        EXPECT_EQ(preset.paramValues.count("FX2_SELECTOR"), 0u);
    }
}

TEST(PresetCompatibility, PartsOfInstrument58AndChildIds)
{
    PresetData single;
    single.id.instrumentId = 58;
    single.children.resize(1);
    // One child with two parts of its own; for a preset that is itself instrument 58, both levels
    // are emptied.
    single.childrenParts.resize(1, std::vector<PresetDataId>(2));
    single.ApplyCompatibilityUpdates();
    EXPECT_TRUE(single.children.empty());
    EXPECT_TRUE(single.childrenParts.empty());

    PresetData multi = HalvecMulti("5.0.0");
    multi.children[0].instrumentId = 58;
    multi.children[1].legacyType = "Percussive";
    multi.childrenParts = {std::vector<PresetDataId>(2), std::vector<PresetDataId>(2)};
    multi.ApplyCompatibilityUpdates();
    // Inside a multi preset only the parts of the child with instrument 58 are emptied. The outer
    // list keeps its two entries, so that an index into childrenParts still matches the same index
    // in children.
    EXPECT_TRUE(multi.childrenParts[0].empty());
    EXPECT_EQ(multi.childrenParts[1].size(), 2u);
    EXPECT_EQ(multi.children[1].type, "Drums");

    // There are two children, so position 3 is refused with an exception rather than ignored.
    EXPECT_THROW(multi.ApplyParameterUpdates(3), std::out_of_range);
}

TEST(PresetCompatibility, RemoveParameters)
{
    PresetData preset;
    preset.paramValues = {{"A", 1.0f}, {"B", 2.0f}};
    preset.paramTexts = {{"A", "x"}};
    // The first list names values and the second names texts. "B" exists only as a value, so
    // asking for it among the texts finds nothing and gives false. In the next call "A" leaves the
    // values but stays in the texts, and the unknown "C" does no harm.
    EXPECT_FALSE(PresetData::RemoveParameters(preset, {"C"}, {"B"}));
    EXPECT_TRUE(PresetData::RemoveParameters(preset, {"A", "C"}, {}));
    EXPECT_EQ(preset.paramValues.size(), 1u);
    EXPECT_EQ(preset.paramTexts.size(), 1u);
}

TEST(PresetTypeUpdates, SoundDesignRepairs)
{
    PresetDataId id;
    id.instrumentId = 51;
    id.type = "Lead";
    id.subtype = "Synth Organ";
    // True only when the type changed: the subtype belongs to Organ, so Lead is replaced, and a
    // second call finds nothing to do. A subtype found under no type leaves the type as it was.
    EXPECT_TRUE(id.FixTypeFromSubtype());
    EXPECT_EQ(id.type, "Organ");
    EXPECT_FALSE(id.FixTypeFromSubtype());
    id.subtype = "No Such Subtype";
    EXPECT_FALSE(id.FixTypeFromSubtype());
    EXPECT_EQ(id.type, "Organ");

    const TaxonomyMap& vocabulary = CharacteristicsForInstrument(51);
    ASSERT_FALSE(vocabulary.empty());
    // Takes the first kind and word from the vocabulary itself, so the test does not depend on
    // which words it holds. A word unknown to a known kind is dropped, while a kind the vocabulary
    // lacks is kept with all its words.
    const std::string kind = vocabulary.begin()->first;
    const std::string word = vocabulary.begin()->second.front();
    id.characteristics = {{kind, {"Unknown Word", word}}, {"Own Kind", {"Anything"}}};
    EXPECT_TRUE(id.FilterCharacteristics());
    EXPECT_EQ(id.characteristics, (Groups{{kind, {word}}, {"Own Kind", {"Anything"}}}));
}

TEST(PresetTypeUpdates, ReservedStateAndMacroNames)
{
    PresetData preset;
    // The marker is matched anywhere in a name but must be complete: the second key lacks the
    // final underscore and stays. The value of the same name stays too, as only texts are cleared.
    preset.paramTexts = {{"A__STATE__RESERVED__B", "x"}, {"__STATE__RESERVED_", "short"}, {"Kept", "y"}};
    preset.paramValues = {{"A__STATE__RESERVED__B", 1.0f}};
    EXPECT_TRUE(preset.RemoveReservedStateParameters());
    EXPECT_EQ(preset.paramTexts.size(), 2u);
    EXPECT_EQ(preset.paramValues.size(), 1u);
    EXPECT_FALSE(preset.RemoveReservedStateParameters());

    struct NameCase
    {
        const char* saved;
        const char* expected;
    };
    // Longer names get a capital first letter and small ones after it, but two-letter names become
    // all capitals, as "fx" to "FX". Names that are already right, and the empty one, still give
    // true.
    const NameCase names[] = {
        {"FX", "FX"}, {"fx", "FX"}, {"hELLO wORLD", "Hello world"}, {"b", "B"}, {"", ""}};
    for (const NameCase& c : names)
    {
        PresetData single;
        single.id.instrumentId = 51;
        single.paramTexts["__Macro2_Name"] = c.saved;
        EXPECT_TRUE(single.NormalizeMacroNames());
        EXPECT_EQ(single.paramTexts["__Macro2_Name"], c.expected) << c.saved;
    }

    // Only part 2 in use: the names of slot 2.
    PresetData player;
    player.id.instrumentId = 60;
    player.id.mode = 1;
    player.id.instrumentPart2 = 51;
    // Both names start out as "BASS"; only the prefixed one may change, since part 1 is unused.
    player.paramTexts = {{"_Slot2___Macro1_Name", "BASS"}, {"__Macro1_Name", "BASS"}};
    player.NormalizeMacroNames();
    EXPECT_EQ(player.paramTexts["_Slot2___Macro1_Name"], "Bass");
    EXPECT_EQ(player.paramTexts["__Macro1_Name"], "BASS");
}

TEST(PresetCompatibility, PresetForAChildPosition)
{
    PresetDataId placed;
    placed.name = "Placed";
    placed.instrumentId = 51;
    placed.instrumentVersion = "1.7.4";
    placed.quenzVersionLast = "2.0.0";
    // Set so that the constructor can be seen to clear them: the flags of the placed preset must
    // not reach the new one.
    placed.transientFlags = {1, 1};

    PresetData source;
    source.id.name = "Source";
    source.paramValues = {{"A", 1.0f}};
    source.children.resize(2);

    // At position 0 the placed identity becomes the preset's own. The source contributes its two
    // children but none of its parameter values.
    const PresetData own(placed, source, 0, 51);
    EXPECT_EQ(own.id.name, "Placed");
    EXPECT_EQ(own.id.instrumentId, 51);
    EXPECT_EQ(own.children.size(), 2u);
    EXPECT_TRUE(own.paramValues.empty());
    EXPECT_EQ(own.id.transientFlags, (std::array<uint8_t, 2>{0, 0}));

    // A single source becomes a player preset that holds the placed one.
    const PresetData slot(placed, source, 2, 0);
    EXPECT_EQ(slot.id.instrumentId, 60);
    EXPECT_EQ(slot.id.instrumentPart1, 51);
    EXPECT_EQ(slot.id.instrumentVersionPart1, "1.7.4");
    EXPECT_EQ(slot.id.instrumentVersion, "2.0.0");
    // Positions count from one, so position 2 fills children[1], and position 3 is out of range
    // for two children.
    EXPECT_EQ(slot.children[1].name, "Placed");
    EXPECT_THROW(PresetData(placed, source, 3, 0), std::out_of_range);

    // Voice products get their fixed count of voices of their own instrument.
    PresetData voices(placed, source, 0, 26);
    // Each of the ten voices has the product's own instrument and mode 0, although the preset
    // itself is in mode 1 and the source had two children. Instrument 13 gets twelve.
    EXPECT_EQ(voices.id.mode, 1);
    ASSERT_EQ(voices.children.size(), 10u);
    EXPECT_EQ(voices.children[9].instrumentId, 26);
    EXPECT_EQ(voices.children[9].mode, 0);
    placed.mode = 1;
    EXPECT_EQ(PresetData(placed, source, 0, 13).children.size(), 12u);
    EXPECT_EQ(PresetData(placed, source, 0, 60).children[0].instrumentId, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
