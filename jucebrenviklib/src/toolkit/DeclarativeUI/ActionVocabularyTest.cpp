/*
 * Checks the tag hash against fixed values, then the action table through its two public
 * functions: its size, that names are distinct and find themselves, the special handlings, and
 * names that must not be found.
 */
#include <gtest/gtest.h>

#include <set>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ActionVocabulary.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/TagHash.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

TEST(ActionVocabularyTest, TagHashCountsBytesAsSigned)
{
    // Fails at compile time. The value exceeds 32 bits, so a narrower hash would not match; its
    // first step is 5381 * 33 + 107 = 177680.
    static_assert(TagHash("knob") == 6385409711u);
    static_assert(TagHash("fader") == 210712111911u);
    // 5381 * 33 - 61, not + 195.
    EXPECT_EQ(TagHash("\xC3"), 177512u);
    EXPECT_EQ(TagHash(""), 5381u);
}

TEST(ActionVocabularyTest, EveryNameFindsItsOwnEntryAndNoOther)
{
    const auto vocabulary = GetActionVocabulary();
    // Has to be raised with each entry added to the table.
    EXPECT_EQ(vocabulary.size(), 47u);
    std::set<std::string_view> names;
    for (const ActionVocabularyEntry& entry : vocabulary)
    {
        names.insert(entry.name);
        const ActionVocabularyEntry* found = FindActionEntry(entry.name);
        // Stops the test before found is read through.
        ASSERT_NE(found, nullptr) << entry.name;
        EXPECT_EQ(found->name, entry.name);
    }
    // A set drops duplicates, so equal sizes prove the names distinct.
    EXPECT_EQ(names.size(), vocabulary.size());

    EXPECT_EQ(FindActionEntry("layout")->handling, ActionHandling::Layout);
    EXPECT_EQ(FindActionEntry("animated-layout")->handling, ActionHandling::Layout);
    EXPECT_EQ(FindActionEntry("knob-mover")->handling, ActionHandling::DrivesComponent);
    EXPECT_EQ(FindActionEntry("accessibilitylayer")->handling, ActionHandling::AccessibilityLayer);
    EXPECT_EQ(FindActionEntry("tuto_action")->handling, ActionHandling::Tutorial);

    // Whole names, case and punctuation included; the connections are no
    // actions.
    for (const char* other : {"", "Layout", "relative_positionner", "connect", "multi_connect", "actions",
                              "chordpresetselector", "tabbed_group "})
        EXPECT_EQ(FindActionEntry(other), nullptr) << other;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
