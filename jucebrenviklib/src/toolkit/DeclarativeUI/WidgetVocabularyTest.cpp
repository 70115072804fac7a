/*
 * Checks the tag hash against fixed values, then checks the vocabulary table that relies on it: an
 * entry must hash to a key no other entry has, and a lookup by its name must lead back to it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetVocabulary.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

TEST(WidgetVocabularyTest, TagHashIsDjb2OverSignedBytes)
{
    // For the last case 5381 * 33 = 177573, and adding -61 gives 177512; read as an unsigned byte
    // it would add 195 and give 177768.
    const std::map<std::string, uint64_t> cases = {
        {"", 5381u},
        {"knob", 6385409711u},
        {"fader", 210712111911u},
        // 0xC3 counts as -61.
        {"\xC3", 177512u},
    };
    for (const auto& [tag, hash] : cases)
        EXPECT_EQ(TagHash(tag), hash) << tag;
    // Long names wrap instead of overflowing into undefined behaviour.
    EXPECT_NE(TagHash("windowresizerbuttoncontrolled"), TagHash("windowresizerbutton"));
}

TEST(WidgetVocabularyTest, EveryNameHasItsOwnKeyAndFindsItsEntry)
{
    const auto& vocabulary = GetWidgetVocabulary();
    EXPECT_EQ(vocabulary.size(), 252u);
    std::map<uint64_t, std::string_view> keys;
    for (const WidgetEntry& entry : vocabulary)
    {
        // emplace leaves an existing key alone, so on a clash previous is the entry that took the
        // key first.
        const auto [previous, inserted] = keys.emplace(TagHash(entry.name), entry.name);
        EXPECT_TRUE(inserted) << entry.name << " collides with " << previous->second;
        const WidgetEntry* found = FindWidgetEntry(entry.name);
        ASSERT_NE(found, nullptr) << entry.name;
        EXPECT_EQ(found->name, entry.name);
    }
    EXPECT_EQ(FindWidgetEntry(""), nullptr);
    EXPECT_EQ(FindWidgetEntry("Knob"), nullptr);
    EXPECT_EQ(FindWidgetEntry("knob2"), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
