/*
 * Pins the effect classification of the instrument table and checks that taxonomy and
 * characteristics follow it, including for ids outside the table.
 */
#include "jucebrenviklib/src/basics/InstrumentTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "jucebrenviklib/src/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(InstrumentTable, EffectsAreTheRowsOfTheEffectsCategory)
{
    std::vector<int32_t> effects;
    // Runs one id past each end, so -1 and 105 must be rejected too.
    for (int32_t id = -1; id <= kInstrumentCount; ++id)
    {
        if (IsEffectInstrument(id))
            effects.push_back(id);
    }
    // An assertion that stops the test, since front() and back() need a non-empty vector.
    ASSERT_EQ(effects.size(), 37u);
    EXPECT_EQ(effects.front(), 20);
    EXPECT_EQ(effects.back(), 104);
    EXPECT_EQ(GetInstrumentTable()[51].category, 1);
    EXPECT_EQ(GetInstrumentTable()[60].category, 8);
    EXPECT_EQ(GetInstrumentTable()[48].category, 10);
}

TEST(InstrumentTable, EffectsReadTheirOwnTaxonomyAndVocabulary)
{
    struct Case
    {
        int32_t id;
        bool effect;
    };
    const Case cases[] = {{51, false}, {20, true}, {104, true}, {0, false}, {105, false}, {-1, false}};
    for (const Case& c : cases)
    {
        // Compares addresses: the selector must return the shared map itself, and an equal copy
        // would fail.
        EXPECT_EQ(&TaxonomyForInstrument(c.id), c.effect ? &EffectTypeSubtypes() : &SoundTypeSubtypes())
            << c.id;
        EXPECT_EQ(&CharacteristicsForInstrument(c.id),
                  c.effect ? &EffectCharacteristics() : &InstrumentCharacteristics())
            << c.id;
    }
    EXPECT_EQ(InstrumentCharacteristics().at("Genres").size(), 51u);
    // Compares contents, so two separate maps holding the same genres would fail.
    EXPECT_NE(InstrumentCharacteristics().at("Genres"), EffectCharacteristics().at("Genres"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
