/*
 * Runs the whole metadata check on presets that start out faultless and are then changed in one
 * respect, and compares codes, messages and the modified flag. Since the start preset yields no
 * findings, whatever appears comes from the change. The main table covers the rules for an
 * ordinary instrument; separate tests follow for instruments with their own pack rules, default
 * presets, player presets and the trimming of the comment.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetMetadataCheck.h"

#include <gtest/gtest.h>

#include <functional>

#include "jucebrenviklib/src/model/PresetChecks/fixtures/PresetCheckFindings.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using C = PresetCheckCode;

const PresetValidationNames& MetadataNames()
{
    // Small lists of the test's own keep the results independent of the real names: one designer,
    // one tribute artist and the pack "PIANO", which the library preset below relies on.
    static const PresetValidationNames names{{"Ada Lind"}, {"Jon Tribute"}, {"PIANO"}};
    return names;
}

// A preset that passes every metadata check.
PresetData GoodPreset()
{
    // The values depend on each other and on the helpers: the pack is the one RunMetadata passes
    // by default, the designer is in MetadataNames, and "Bright Pad" is a listed subtype of "Pad".
    PresetData preset;
    PresetDataId& id = preset.id;
    id.name = "Warm Pad";
    id.pack = "Night Drive";
    id.instrumentId = 51;
    id.isFactory = true;
    id.soundDesigner = "Ada Lind";
    id.type = "Pad";
    id.subtype = "Bright Pad";
    id.characteristics["Styles"] = {"Warm"};
    id.comment = "A warm pad with slow strings.";
    return preset;
}

struct MetadataRun
{
    PresetCheckResultContainer error;
    PresetCheckResultContainer advice;
    bool modified = false;
};

// Takes both tables from the preset's own instrument, so a test that changes instrumentId is
// checked against matching types. The designer check is always on here.
MetadataRun RunMetadata(PresetData& preset, const std::vector<std::string>& packs = {"Night Drive"})
{
    MetadataRun run;
    CheckPresetMetadata(run.error, run.advice, preset, TaxonomyForInstrument(preset.id.instrumentId),
                        CharacteristicsForInstrument(preset.id.instrumentId), packs, run.modified, true,
                        MetadataNames());
    return run;
}

// Valid only for an unchanged GoodPreset. Cases that alter the name, the pack or isFactory alter
// the key too and spell out their own.
const std::string kKey = "Morv V/Factory/Night Drive/Warm Pad";

TEST(PresetMetadataCheckTest, EachRuleReportsItsCodeAndMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(PresetData&)> change;
        PresetCheckFindings errors;
        PresetCheckFindings advice;
        bool modified;
    };
    const std::string userKey = "Morv V/User/Night Drive/Warm Pad";
    const Case cases[] = {
        {"good", [](PresetData&) {}, {}, {}, false},
        {"user favourite",
         [](PresetData& p)
         {
             // Both flags are reported under the "User" key, because the key is built from the
             // changed preset, and both mark it as modified.
             p.id.isFactory = false;
             p.id.isFavorite = true;
         },
         {{C::kNotFactory, userKey}, {C::kFavorite, userKey}},
         {},
         true},
        {"unknown type",
         [](PresetData& p) { p.id.type = "Hum"; },
         {{C::kType, "Invalid Type Hum for file " + kKey}},
         {},
         false},
        {"subtype of another type",
         [](PresetData& p) { p.id.subtype = "Bass Line"; },
         {{C::kSubtype, "Invalid SubType Bass Line [Type:Pad] for file " + kKey}},
         {},
         false},
        {"no subtype",
         [](PresetData& p) { p.id.subtype.clear(); },
         {{C::kSubtype, "Invalid SubType  [Type:Pad] for file " + kKey}},
         {},
         false},
        {"template without subtype",
         [](PresetData& p)
         {
             // The name stays "Warm Pad", so this is no default preset and its characteristics are
             // still checked; only the empty subtype is being allowed for the type.
             p.id.type = "Template";
             p.id.subtype.clear();
         },
         {},
         {},
         false},
        {"template with a subtype",
         [](PresetData& p) { p.id.type = "Template"; },
         {{C::kSubtype, "Invalid SubType Bright Pad [Type:Template] for file " + kKey}},
         {},
         false},
        {"unknown designer",
         [](PresetData& p) { p.id.soundDesigner = "Nobody"; },
         {{C::kSoundDesigner, "Invalid Sound Designer Nobody for file " + kKey}},
         {},
         false},
        {"unknown artist",
         [](PresetData& p) { p.id.artist = "Someone"; },
         {{C::kTributeArtist, "Invalid Tribute Artist Someone for file " + kKey}},
         {},
         false},
        {"tribute pack without artist",
         [](PresetData& p) { p.id.pack = "Jon Tribute"; },
         {{C::kTributeArtist, "Tribute pack Jon Tribute have empty Tribute Artist for fileMorv V/Factory/Jon "
                              "Tribute/Warm Pad"},
          {C::kPack, "Jon Tribute for file Morv V/Factory/Jon Tribute/Warm Pad"}},
         {},
         true},
        {"two unknown characteristics",
         [](PresetData& p) {
             // Replaces "Warm" altogether. Each unknown word gets its own entry in list order, and
             // there is no advice about missing characteristics because values are present.
             p.id.characteristics["Styles"] = {"Hot", "Cold"};
         },
         {{C::kCharacteristics, "Styles|Hot for file " + kKey},
          {C::kCharacteristics, "Styles|Cold for file " + kKey}},
         {},
         false},
        {"no characteristic",
         [](PresetData& p) {
             // A category that exists but holds no values counts as no characteristic, and that is
             // advice, not an error.
             p.id.characteristics = {{"Styles", {}}};
         },
         {},
         {{C::kCharacteristics, "No characteristic on file " + kKey}},
         false},
        {"other pack",
         [](PresetData& p) { p.id.pack = "Olvane 3.5"; },
         {{C::kPack, "Olvane 3.5 for file Morv V/Factory/Olvane 3.5/Warm Pad"}},
         {},
         true},
        {"reserved data twice",
         [](PresetData& p)
         {
             // Two keys contain the reserved text, yet a single entry is expected since the search
             // stops at the first.
             p.paramTexts["A__STATE__RESERVED__"] = "x";
             p.paramTexts["B__STATE__RESERVED__"] = "y";
         },
         {},
         {{C::kReservedStateParameter, "Data param __STATE__RESERVED__ found for file " + kKey}},
         false},
        {"hardware marks",
         [](PresetData& p) { p.paramValues["HardwareMappingChanged"] = 1.0f; },
         {{C::kHardwareMapping, "QHN mappings changed in preset " + kKey}},
         {},
         false},
        {"name form and comment",
         [](PresetData& p)
         {
             // The comment lacks a capital, a final stop and enough length, which makes three
             // pieces of advice, while both faults of the name are errors. None of them marks the
             // preset as modified.
             p.id.name = "warm_Pad";
             p.id.comment = "short";
         },
         {{C::kNameUnderscore, "Morv V/Factory/Night Drive/warm_Pad"},
          {C::kNameWordCapital, "Morv V/Factory/Night Drive/warm_Pad"}},
         {{C::kCommentCapital, "Morv V/Factory/Night Drive/warm_Pad"},
          {C::kCommentFinalStop, "Morv V/Factory/Night Drive/warm_Pad"},
          {C::kCommentShort, "Morv V/Factory/Night Drive/warm_Pad"}},
         false},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.what);
        // Built anew for each case, since both the change and the check itself can alter the
        // preset.
        PresetData preset = GoodPreset();
        check.change(preset);
        MetadataRun run = RunMetadata(preset);
        EXPECT_EQ(FindingsOf(run.error), check.errors);
        EXPECT_EQ(FindingsOf(run.advice), check.advice);
        EXPECT_EQ(run.modified, check.modified);
    }
}

TEST(PresetMetadataCheckTest, PacksOfOtherInstrumentsAndSupersededIds)
{
    // "Olvane 3.5" is not among the packs passed in, and the table above shows it rejected for
    // instrument 51; here it is accepted because of the instrument.
    PresetData olvane = GoodPreset();
    olvane.id.instrumentId = 22;
    olvane.id.pack = "Olvane 3.5";
    MetadataRun olvaneRun = RunMetadata(olvane);
    EXPECT_TRUE(olvaneRun.error.Of(C::kPack).empty());

    PresetData wendrix = GoodPreset();
    wendrix.id.instrumentId = 66;
    wendrix.id.pack = "Elsewhere";
    MetadataRun wendrixRun = RunMetadata(wendrix);
    EXPECT_EQ(wendrixRun.error.Of(C::kPack).size(), 1u);
    // The table's "other pack" case sets the flag for the same kind of finding; instrument 66 is
    // one of those exempt from it.
    EXPECT_FALSE(wendrixRun.modified);

    // A library preset takes its library's packs and needs no subtype.
    PresetData library = GoodPreset();
    library.id.instrumentId = 26;
    library.id.pack = "PIANO";
    library.id.subtype.clear();
    MetadataRun libraryRun = RunMetadata(library);
    // The streamed part is evaluated only when the expectation fails, and then there is at least
    // one finding, so front() never meets an empty list.
    EXPECT_TRUE(libraryRun.error.entries.empty()) << FindingsOf(libraryRun.error).front().second;

    // Has three faults that would each be reported for another instrument, which shows that id 3
    // leaves the check before any rule runs.
    PresetData old = GoodPreset();
    old.id.instrumentId = 3;
    old.id.isFactory = false;
    old.id.type = "Hum";
    old.id.name = "bad_name";
    MetadataRun oldRun = RunMetadata(old);
    EXPECT_TRUE(oldRun.error.entries.empty());
    EXPECT_TRUE(oldRun.advice.entries.empty());
    EXPECT_FALSE(oldRun.modified);
}

TEST(PresetMetadataCheckTest, TheDefaultPresetIsATemplateWithoutSubtypeOrCharacteristics)
{
    PresetData preset = GoodPreset();
    preset.id.name = "Default";
    preset.id.type = "Template";
    preset.id.subtype.clear();
    // An ordinary preset would now get advice for having no characteristic. The empty advice below
    // shows that a default preset skips that rule.
    preset.id.characteristics.clear();
    MetadataRun clean = RunMetadata(preset);
    EXPECT_TRUE(clean.error.entries.empty());
    EXPECT_TRUE(clean.advice.entries.empty());

    // The init preset of a bank is its default, whatever its name.
    PresetData init = GoodPreset();
    init.id.name = "Init";
    // Type, subtype and characteristics are still those of GoodPreset and correct in themselves,
    // so the three errors come from the default rules alone.
    init.id.isInitPreset = 1;
    MetadataRun initRun = RunMetadata(init);
    const std::string key = "Morv V/Factory/Night Drive/Init";
    // The expected order is that of the codes, not of the reports: the check reports the type
    // first, yet it stands last here.
    EXPECT_EQ(FindingsOf(initRun.error),
              (PresetCheckFindings{{C::kCharacteristics, "Expected empty characs for file " + key},
                                   {C::kSubtype, "Expected empty Subtype for file " + key},
                                   {C::kType, "Expected Type:Template for file " + key}}));
}

TEST(PresetMetadataCheckTest, PlayerPresetsCheckModeMacrosAndParts)
{
    PresetData player = GoodPreset();
    player.id.instrumentId = 60;
    player.id.mode = 0;
    // The explicit length keeps the NUL bytes, at the first of which the literal would otherwise
    // end.
    player.paramTexts["_Slot1_Macro1_Mapped1"] = std::string("\x01\0\0\0", 4);
    player.paramValues["_Slot1_Macro1_MaxValue1"] = 2.0f;
    // Has no slot prefix, unlike the mapping above, and is therefore expected as a main slot
    // error.
    player.paramTexts["Macro2_Mapped3"] = std::string("\x05\0\0\0", 4);
    // Only part 2 is switched off. Part 1 has no value at all, and the expected errors show that
    // this is not reported.
    player.paramValues["Part2_OnOff"] = 0.0f;
    MetadataRun run = RunMetadata(player);
    const std::string key = "Halvec V/Factory/Night Drive/Warm Pad";
    EXPECT_EQ(FindingsOf(run.error),
              (PresetCheckFindings{{C::kMacroOnMainSlot, "Macro2_Mapped3 mapped in " + key},
                                   {C::kPartOff, "Part 2 should be ON in " + key},
                                   {C::kPlayerMode, key}}));
    EXPECT_EQ(FindingsOf(run.advice),
              (PresetCheckFindings{{C::kMacroRange, "_Slot1_Macro1_MaxValue1 2.000000 in " + key}}));
}

TEST(PresetMetadataCheckTest, TheCommentIsTrimmedInTheCheckedCopy)
{
    PresetData preset = GoodPreset();
    // Has blanks in front and a line break behind. The empty advice shows that the comment rules
    // judge the trimmed text, since the untrimmed one does not end in a full stop.
    preset.id.comment = "  A warm pad with slow strings.\n";
    MetadataRun run = RunMetadata(preset);
    EXPECT_EQ(preset.id.comment, "A warm pad with slow strings.");
    EXPECT_TRUE(run.advice.entries.empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
