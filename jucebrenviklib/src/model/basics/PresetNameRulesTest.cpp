/*
 * Pins down the name rules with tables of names and expected results, covering the codes, their
 * messages, the path component test and the file chooser patterns. It also checks that the folder
 * name constants can be used while static objects are still being built, which the global string
 * above the tests does.
 */
#include <gtest/gtest.h>

#include <string>

#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Built while this unit starts up, in whatever order the units run.
const std::string gFactoryReadAtStartUp = std::string(FactoryFolderName) + "/" + std::string(TempFolderName);

// The global is built by code that runs before main. It holds the full text only because the
// folder names are constant-initialised and so need no start-up code of their own.
TEST(PresetNameRulesTest, FolderNamesAreWholeWhileOtherUnitsStartUp)
{
    EXPECT_EQ(gFactoryReadAtStartUp, "Factory/tmp");
}

TEST(PresetNameRulesTest, NamesGetTheCodeOfTheFirstRuleTheyBreak)
{
    struct Case
    {
        // A std::string, since one row holds a zero byte; as a const char* that name would end at
        // "a" and be valid.
        std::string name;
        int32_t code;
    };
    // Several rows break more than one rule to fix the order: " ." ends with a dot but is reported
    // for its leading space. "COM0" and "LPT10" show that only whole listed names are reserved,
    // not prefixes or neighbours.
    const Case cases[] = {
        {"", kNameEmpty},
        {"nul", kNameReserved},
        {"Lpt9", kNameReserved},
        {"COM1", kNameReserved},
        {"COM0", kNameValid},
        {"LPT10", kNameValid},
        {"PRN.txt", kNameValid},
        {" Pad", kNameSpaceAtEnd},
        {"Pad ", kNameSpaceAtEnd},
        {" .", kNameSpaceAtEnd},
        {".", kNameDotAtEnd},
        {"..", kNameDotAtEnd},
        {"Pad.", kNameDotAtEnd},
        {"x", kNameValid},
        {"Warm Pad (2)", kNameValid},
        {"a/../../x", kNameNotAllowed},
        {"a\\b", kNameNotAllowed},
        {std::string("a\0b", 3), kNameNotAllowed},
        {"tab\there", kNameNotAllowed},
        {"bell\x7f", kNameNotAllowed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNameValidity(c.name), c.code) << '"' << c.name << '"';
}

TEST(PresetNameRulesTest, MessagesNameTheKind)
{
    EXPECT_EQ(GetNameValidityMessage("preset", kNameValid), "");
    EXPECT_EQ(GetNameValidityMessage("preset", kNameEmpty), "This preset name cannot be empty.");
    EXPECT_EQ(GetNameValidityMessage("bank", kNameSpaceAtEnd),
              "This bank name cannot start or end with a space.");
    EXPECT_EQ(GetNameValidityMessage("bank", kNameDotAtEnd),
              "This bank name cannot start or end with a dot.");
    EXPECT_EQ(GetNameValidityMessage("preset", kNameReserved),
              "This preset name cannot be used because it's reserved by the system.");
    EXPECT_EQ(GetNameValidityMessage("tag", kNameExists), "This tag already exists.");
    EXPECT_EQ(GetNameValidityMessage("preset", kNameNotAllowed), "This preset name is not allowed.");
    // An unknown code gets the general refusal rather than an empty text, which would read as
    // valid.
    EXPECT_EQ(GetNameValidityMessage("preset", 42), "This preset name is not allowed.");
}

TEST(PresetNameRulesTest, FreeTextAcceptsWhatNamesDoNot)
{
    const std::string freeText = std::string(NameCharacters) + std::string(TextExtraCharacters);
    // Missing from the name characters but found in the joined set, so both must come from the
    // extra ones.
    for (const char c : {'?', '#'})
    {
        EXPECT_EQ(NameCharacters.find(c), std::string_view::npos) << c;
        EXPECT_NE(freeText.find(c), std::string::npos) << c;
    }
}

TEST(PresetNameRulesTest, PathComponentsStayInTheirFolder)
{
    // The explicit length keeps the zero byte, and the named string outlives the view made of it
    // in the loop below.
    const std::string withNul("a\0", 2);
    for (const std::string_view bad :
         {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("a/b"),
          std::string_view("/"), std::string_view("a\\b"), std::string_view(withNul)})
        EXPECT_FALSE(IsSafePathComponent(bad)) << '"' << bad << '"';
    // Only exactly "." and ".." are refused as components. CheckNameValidity is stricter and would
    // refuse "..." and ".hidden" for their dots.
    for (const std::string_view good : {"Pad", "...", ".hidden", "a..b"})
        EXPECT_TRUE(IsSafePathComponent(good)) << good;
}

TEST(PresetNameRulesTest, FilePatternsFollowTheExtensions)
{
    struct Case
    {
        const char* preset;
        const char* bank;
        const char* patterns;
    };
    const Case cases[] = {
        {"mvp", "mvb", "*.mvp;*.mvb"}, {"mvp", "", "*.mvp"}, {"", "mvb", "*.mvb"}, {"", "", ""}};
    // The result is a std::string, so the comparison with the const char* is by text, not by
    // address.
    for (const Case& c : cases)
        EXPECT_EQ(MakePresetFilePatterns(c.preset, c.bank), c.patterns);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
