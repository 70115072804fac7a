/*
 * Pins down the numbers, the texts and the list of small words, which other code depends on as
 * they are. The first test walks a range of codes wider than the enum and then checks single
 * texts; the second checks the form of the word list.
 */
#include "jucebrenviklib/src/model/basics/PresetCheckCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(PresetCheckCodes, MessagesAndFixesByCode)
{
    EXPECT_EQ(PresetCheckMessages().size(), 47u);
    EXPECT_EQ(PresetCheckFixes().size(), 5u);
    std::set<std::string> messages;
    // Starts below 0 and ends above 47, so unknown codes on both sides are shown to give null.
    for (int32_t code = -3; code <= 60; ++code)
    {
        const std::string* message = FindPresetCheckMessage(code);
        const bool hasMessage = code >= 0 && code <= 47 && code != ToCode(PresetCheckCode::kEffectSlotValue);
        ASSERT_EQ(message != nullptr, hasMessage) << code;
        if (message != nullptr)
        {
            EXPECT_FALSE(message->empty()) << code;
            messages.insert(*message);
        }
        EXPECT_EQ(FindPresetCheckFix(code) != nullptr, code >= 10 && code <= 14) << code;
    }
    // Groups of findings are told apart by their message.
    EXPECT_EQ(messages.size(), 47u);

    // Texts the validator's readers match as they are.
    const std::string& capital = *FindPresetCheckMessage(ToCode(PresetCheckCode::kCommentCapital));
    // The blank at the end belongs to the text; trimming it would break an exact match.
    EXPECT_EQ(capital.back(), ' ');
    std::string spaced = *FindPresetCheckMessage(ToCode(PresetCheckCode::kPresetDataVersion));
    const std::string& joined = *FindPresetCheckMessage(ToCode(PresetCheckCode::kArchiveClassVersion));
    // Must hold before the erase: without a match, find returns npos and erase would throw.
    ASSERT_NE(spaced.find("PresetData Version"), std::string::npos);
    // Removes just the blank, turning "PresetData Version" into "PresetDataVersion". The two
    // messages differ in nothing else, yet must stay distinct.
    spaced.erase(spaced.find(" Version"), 1);
    EXPECT_EQ(spaced, joined);
    EXPECT_EQ(*FindPresetCheckMessage(ToCode(PresetCheckCode::kForbiddenWord)),
              "The preset name shouldn't contain the word \"Nurk\"");
    EXPECT_EQ(ToCode(PresetCheckCode::kNegativeValues), 47);
}

TEST(PresetCheckCodes, SmallWordsAreLowerCaseAndDistinct)
{
    const std::set<std::string_view> words(PresetNameSmallWords.begin(), PresetNameSmallWords.end());
    // The set drops duplicates, so equal sizes mean that no word is listed twice.
    EXPECT_EQ(words.size(), PresetNameSmallWords.size());
    for (std::string_view word : PresetNameSmallWords)
    {
        ASSERT_FALSE(word.empty());
        // Rejects only a leading A to Z, which lets "&" pass.
        EXPECT_FALSE(word.front() >= 'A' && word.front() <= 'Z') << word;
    }
    EXPECT_EQ(words.count("it)"), 1u);
    EXPECT_EQ(words.count("The"), 0u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
