/*
 * Pins the classification vocabulary to literal sizes, key lists and spellings, so a change to the
 * tables usually needs a matching change here. Two helpers reduce a taxonomy to its keys or to a
 * count per entry, and the tests compare the results with expected values. The first three tests
 * cover types, subtypes, their lookup and the display order; the last two cover characteristic
 * words and the dropping of unknown ones. The shared maps are only read, so the tests do not
 * depend on their order.
 */
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The keys come out in the map's byte-wise order, so callers can compare the result with a sorted
// literal.
std::vector<std::string> TaxonomyKeys(const TaxonomyMap& taxonomy)
{
    std::vector<std::string> keys;
    for (const auto& [key, list] : taxonomy)
        keys.push_back(key);
    return keys;
}

// Each entry of every list, with the number of lists it occurs in.
std::map<std::string, int> TaxonomyEntryCounts(const TaxonomyMap& taxonomy)
{
    std::map<std::string, int> counts;
    for (const auto& [key, list] : taxonomy)
    {
        // Passing through a set makes a repeat inside one list count once, so a count of 2 means
        // two lists, not one list with a repeat.
        for (const std::string& entry : std::set<std::string>(list.begin(), list.end()))
            ++counts[entry];
    }
    return counts;
}

TEST(PresetTaxonomies, ShapeOfTheTwoTaxonomies)
{
    ASSERT_EQ(SoundTypeSubtypes().size(), 15u);
    ASSERT_EQ(EffectTypeSubtypes().size(), 18u);
    // Byte-wise key order puts upper case first: "FX Chain" before "Filter".
    const std::vector<std::string> effectTypes = TaxonomyKeys(EffectTypeSubtypes());
    const auto eq = std::find(effectTypes.begin(), effectTypes.end(), "EQ");
    // Guards eq + 4 below: with "EQ" absent or among the last three keys the range would run past
    // the end, so the test has to stop here.
    ASSERT_GE(std::distance(eq, effectTypes.end()), 4);
    EXPECT_EQ(std::vector<std::string>(eq, eq + 4),
              (std::vector<std::string>{"EQ", "Experimental", "FX Chain", "Filter"}));

    // No sound subtype is shared or named like a type; the effects share two.
    for (const auto& [subtype, count] : TaxonomyEntryCounts(SoundTypeSubtypes()))
    {
        EXPECT_EQ(count, 1) << subtype;
        // Only the sound types are held to this. Among the effects "Template" is both a type and a
        // subtype of "Other".
        EXPECT_EQ(SoundTypeSubtypes().count(subtype), 0u) << subtype;
    }
    std::set<std::string> sharedEffectSubtypes;
    for (const auto& [subtype, count] : TaxonomyEntryCounts(EffectTypeSubtypes()))
    {
        if (count > 1)
            sharedEffectSubtypes.insert(subtype);
    }
    EXPECT_EQ(sharedEffectSubtypes, (std::set<std::string>{"Doubler", "Enhancer"}));
    // No list repeats an entry.
    for (const TaxonomyMap* taxonomy : {&SoundTypeSubtypes(), &EffectTypeSubtypes()})
    {
        // A set drops repeats, so the two sizes agree only when no entry occurs twice.
        for (const auto& [type, subtypes] : *taxonomy)
            EXPECT_EQ(std::set<std::string>(subtypes.begin(), subtypes.end()).size(), subtypes.size())
                << type;
    }

    for (const TaxonomyMap* taxonomy : {&SoundTypeSubtypes(), &EffectTypeSubtypes()})
    {
        // An empty result looks the same for a type without subtypes and for an unknown key, so
        // the counts below check separately that "Template" and "Custom" are types.
        for (const char* type : {"Template", "Custom", "template", "Not A Type", ""})
            EXPECT_TRUE(TaxonomyEntries(*taxonomy, type).empty()) << type;
        ASSERT_EQ(taxonomy->count("Template"), 1u);
        ASSERT_EQ(taxonomy->count("Custom"), 1u);
    }
    // Compares addresses, not contents: the caller must get the map's own list, not a copy.
    EXPECT_EQ(&TaxonomyEntries(SoundTypeSubtypes(), "Bass"), &SoundTypeSubtypes().at("Bass"));
}

TEST(PresetTaxonomies, TypeOfSubtypeIsTheFirstOwnerInKeyOrder)
{
    struct Case
    {
        const TaxonomyMap* taxonomy;
        const char* subtype;
        const char* type; // null: none
    };
    // "Doubler" has several owners, and "Delay" is the first in key order. "High pass" against
    // "High Pass" shows that case matters, "Sub Bass" has a different owner in each taxonomy, and
    // "Bass" gives null because it is a type and not a subtype.
    const Case cases[] = {
        {&EffectTypeSubtypes(), "Doubler", "Delay"},   {&EffectTypeSubtypes(), "Enhancer", "Other"},
        {&EffectTypeSubtypes(), "Template", "Other"},  {&EffectTypeSubtypes(), "High pass", "Filter"},
        {&EffectTypeSubtypes(), "High Pass", nullptr}, {&EffectTypeSubtypes(), "Sub Bass", "Other"},
        {&SoundTypeSubtypes(), "Sub Bass", "Bass"},    {&SoundTypeSubtypes(), "Guitar", "Strings"},
        {&SoundTypeSubtypes(), "Bass", nullptr},       {&SoundTypeSubtypes(), "", nullptr},
        {&SoundTypeSubtypes(), "Doubler", nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string* type = TypeOfSubtype(*c.taxonomy, c.subtype);
        if (c.type == nullptr)
        {
            EXPECT_EQ(type, nullptr) << c.subtype;
        }
        else
        {
            // A null result is compared as "(none)" and not dereferenced, so a failed lookup fails
            // its case and the loop goes on.
            EXPECT_EQ(type != nullptr ? *type : "(none)", c.type) << c.subtype;
        }
    }
}

TEST(PresetTaxonomies, DisplayOrderKeepsOnlyItsOwnSoundTypes)
{
    // The display order names every sound type once and nothing else.
    const std::vector<std::string> soundTypes = TaxonomyKeys(SoundTypeSubtypes());
    const std::set<std::string> displayed(TypeDisplayOrder.begin(), TypeDisplayOrder.end());
    EXPECT_EQ(displayed, std::set<std::string>(soundTypes.begin(), soundTypes.end()));
    // The sets above hide a name listed twice; the size comparison reveals it.
    EXPECT_EQ(displayed.size(), TypeDisplayOrder.size());

    // "Custom" and "Template" are the only effect type names that are sound types too, so the rest
    // are dropped.
    EXPECT_EQ(OrderTypesForDisplay(TaxonomyKeys(EffectTypeSubtypes())),
              (std::vector<std::string>{"Custom", "Template"}));
    // The order of the input does not count: "Vocal" before "Bass" comes back as "Bass", "Vocal".
    // "bass" is dropped because the match is case-sensitive.
    EXPECT_EQ(OrderTypesForDisplay({"Vocal", "Bass", "Not Shown", "bass"}),
              (std::vector<std::string>{"Bass", "Vocal"}));
    EXPECT_TRUE(OrderTypesForDisplay({}).empty());
    // The input is in key order, with "Brass & Winds" right after "Bass", so a full match shows
    // both that the names are reordered and that none is lost.
    const std::vector<std::string> all = OrderTypesForDisplay(soundTypes);
    EXPECT_EQ(all, std::vector<std::string>(TypeDisplayOrder.begin(), TypeDisplayOrder.end()));
}

TEST(CharacteristicVocabularies, KindsAndSpellings)
{
    for (const TaxonomyMap* vocabulary : {&InstrumentCharacteristics(), &EffectCharacteristics()})
    {
        EXPECT_EQ(TaxonomyKeys(*vocabulary),
                  (std::vector<std::string>{"Characteristics", "Genres", "Styles"}));
        for (const auto& [kind, words] : *vocabulary)
            EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size()) << kind;
    }

    struct Case
    {
        const char* kind;
        const char* word;
        bool instrument;
        bool effect;
    };
    // Instrument genres are spelled without spaces around the slash, effect genres with them, and
    // neither spelling passes for the other. The leading space of " Ad Libs" belongs to the word,
    // so trimming would break the match. "Warm" is found under "Styles" but not under "Genres", as
    // a word counts only within its kind.
    const Case cases[] = {
        {"Genres", "Hip Hop/Trap", true, false},
        {"Genres", "Hip Hop / Trap", false, true},
        {"Genres", "Dub/Reggae", true, false},
        {"Genres", "Dub / Reggae", false, true},
        {"Genres", "Jazz/Blues", true, false},
        {"Genres", "Jazz / Blues", false, true},
        {"Genres", "Soul/R&B", true, false},
        {"Genres", "Soul / R&B", false, true},
        {"Genres", "Latin", true, false},
        {"Genres", "Neo-Classical", false, true},
        {"Characteristics", " Ad Libs", true, false},
        {"Characteristics", "Ad Libs", false, false},
        {"Styles", "Warm", true, true},
        {"Genres", "Warm", false, false},
        {"Styles", "warm", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsVocabularyWord(InstrumentCharacteristics(), c.kind, c.word), c.instrument) << c.word;
        EXPECT_EQ(IsVocabularyWord(EffectCharacteristics(), c.kind, c.word), c.effect) << c.word;
    }
    // Besides those, the genre lists hold the same words.
    const auto& instrumentGenres = InstrumentCharacteristics().at("Genres");
    const auto& effectGenres = EffectCharacteristics().at("Genres");
    // Filled in the order of the instrument list, so the expected value also fixes the relative
    // order of these five words.
    std::vector<std::string> onlyInstrument;
    for (const std::string& genre : instrumentGenres)
    {
        if (std::find(effectGenres.begin(), effectGenres.end(), genre) == effectGenres.end())
            onlyInstrument.push_back(genre);
    }
    EXPECT_EQ(onlyInstrument,
              (std::vector<std::string>{"Dub/Reggae", "Hip Hop/Trap", "Jazz/Blues", "Latin", "Soul/R&B"}));
}

TEST(CharacteristicVocabularies, RemovingUnknownWordsKeepsUnknownKinds)
{
    using Groups = std::map<std::string, std::vector<std::string>>;
    // "Mood" is no kind of the vocabulary, and "Styles" is a known kind without words. Both must
    // come through unchanged.
    Groups characteristics = {
        {"Characteristics", {"Ad Libs", " Ad Libs", "Analog", "analog"}},
        {"Genres", {"Hip Hop / Trap", "Techno"}},
        {"Mood", {"Anything", "Goes"}},
        {"Styles", {}},
    };
    EXPECT_TRUE(RemoveUnknownCharacteristics(characteristics, InstrumentCharacteristics()));
    // "Ad Libs" goes for its missing space, "analog" for its case and "Hip Hop / Trap" for its
    // effect spelling. The words that stay keep their order.
    EXPECT_EQ(characteristics, (Groups{
                                   {"Characteristics", {" Ad Libs", "Analog"}},
                                   {"Genres", {"Techno"}},
                                   {"Mood", {"Anything", "Goes"}},
                                   {"Styles", {}},
                               }));
    // The return value reports a change, so a second pass over the cleaned groups gives false.
    EXPECT_FALSE(RemoveUnknownCharacteristics(characteristics, InstrumentCharacteristics()));

    // Against the effect vocabulary the spaced spelling stays and the tight one goes, the reverse
    // of the instrument case above.
    Groups effect = {{"Genres", {"Hip Hop / Trap", "Hip Hop/Trap"}}};
    EXPECT_TRUE(RemoveUnknownCharacteristics(effect, EffectCharacteristics()));
    EXPECT_EQ(effect, (Groups{{"Genres", {"Hip Hop / Trap"}}}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
