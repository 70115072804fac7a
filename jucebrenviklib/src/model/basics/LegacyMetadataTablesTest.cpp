/*
 * Checks the legacy tables against the current taxonomy, so that a change to either side shows up
 * as a failure. Fixed row counts catch lost or added rows, and membership checks catch a
 * replacement word that the taxonomy does not know.
 */
#include "jucebrenviklib/src/model/basics/LegacyMetadataTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

bool IsSubtypeOf(const std::string& type, const std::string& subtype)
{
    const std::vector<std::string>& subtypes = TaxonomyEntries(SoundTypeSubtypes(), type);
    return std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end();
}

// Accepts a word found under any kind of characteristic, since the rename table does not say which
// kind a replacement belongs to.
bool IsInstrumentVocabularyWord(const std::string& word)
{
    for (const auto& [kind, words] : InstrumentCharacteristics())
    {
        if (std::find(words.begin(), words.end(), word) != words.end())
            return true;
    }
    return false;
}

// What the conversion produces must be the current vocabulary, but for the
// two subtypes it replaces itself.
TEST(LegacyMetadataTables, ResultsAreCurrentWords)
{
    // Keeps the old type name, which selects the table, apart from the current one, under which
    // the subtypes are checked. They differ only for "SFX".
    struct Case
    {
        const char* legacyType;
        const char* type;
        size_t rows;
    };
    const Case cases[] = {
        {"Bass", "Bass", 6},         {"Lead", "Lead", 10},      {"Pad", "Pad", 14},
        {"SFX", "Sound Effects", 3}, {"Strings", "Strings", 3},
    };
    const std::set<std::string> replacedLater = {"Digital Bass", "Ambient Pad"};
    std::set<std::string> notSubtypes;
    for (const Case& c : cases)
    {
        const WordMap* subtypes = LegacySubtypesForType(c.legacyType);
        // Has to stop the test on null, because the pointer is dereferenced next.
        ASSERT_NE(subtypes, nullptr) << c.legacyType;
        EXPECT_EQ(subtypes->size(), c.rows) << c.legacyType;
        for (const auto& [word, subtype] : *subtypes)
        {
            if (!IsSubtypeOf(c.type, subtype))
                notSubtypes.insert(subtype);
        }
    }
    // Equality works both ways: a new unknown subtype fails, and so does one of these two words
    // once the taxonomy contains it or no table produces it.
    EXPECT_EQ(notSubtypes, replacedLater);
    // Near misses: types without a table, wrong case, an empty name, and the current name of
    // "SFX".
    for (const char* type : {"Keys", "Brass", "bass", "", "Sound Effects"})
        EXPECT_EQ(LegacySubtypesForType(type), nullptr) << type;

    EXPECT_EQ(LegacyTypeRenames().size(), 6u);
    for (const auto& [legacy, type] : LegacyTypeRenames())
    {
        // An old name that is still a current type would make the rename change valid presets.
        EXPECT_EQ(SoundTypeSubtypes().count(legacy), 0u) << legacy;
        EXPECT_EQ(SoundTypeSubtypes().count(type), 1u) << type;
    }

    size_t subtypeRows = 0;
    for (const auto& [type, renames] : LegacySubtypeRenames())
    {
        for (const auto& [legacy, subtype] : renames)
        {
            EXPECT_TRUE(IsSubtypeOf(type, subtype)) << type << ": " << subtype;
            EXPECT_FALSE(IsSubtypeOf(type, legacy)) << type << ": " << legacy;
            ++subtypeRows;
        }
    }
    // Five rows for "Brass & Winds" and four for "Piano".
    EXPECT_EQ(subtypeRows, 9u);

    size_t dropped = 0;
    for (const auto& [legacy, word] : LegacyCharacteristicRenames())
    {
        if (word.empty())
            ++dropped;
        else
            EXPECT_TRUE(IsInstrumentVocabularyWord(word)) << legacy << " -> " << word;
    }
    EXPECT_EQ(LegacyCharacteristicRenames().size(), 14u);
    // The other five of the 14 rows carry a replacement word, which the loop has looked up in the
    // vocabulary.
    EXPECT_EQ(dropped, 9u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
