/*
 * Runs the name, pack and comment checks over tables of cases and compares the reported codes or
 * messages with the expected ones. Cases start from NamedPreset, change the field under test and
 * use a fresh result container, so findings can't leak from one case to the next. Many cases sit
 * right at a limit or differ in one detail, which pins down the exact rule. The spelling test
 * replaces the dictionary with a small fixed word list.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetNameChecks.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "jucebrenviklib/src/model/PresetChecks/fixtures/PresetCheckFindings.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The defaults break none of the pack rules and instrument 51 has none of the special treatment
// tested below, so a finding comes from what the case itself sets.
PresetData NamedPreset(const std::string& name, int32_t instrumentId = 51)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = "Factory";
    preset.id.instrumentId = instrumentId;
    preset.id.isFactory = true;
    return preset;
}

// Drops the messages and keeps the codes in the order FindingsOf yields them, which the expected
// lists must follow.
std::vector<PresetCheckCode> Codes(const PresetCheckResultContainer& container)
{
    std::vector<PresetCheckCode> codes;
    for (const auto& [code, message] : FindingsOf(container))
        codes.push_back(code);
    return codes;
}

using C = PresetCheckCode;

TEST(PresetNameChecksTest, NameRulesReportLengthValidityAndCharacters)
{
    struct Case
    {
        std::string name;
        int32_t instrument;
        std::string fileName;
        PresetCheckFindings expected;
    };
    // One character over the general limit of 32. The 14 letters of "Abcdefghijklmn" are likewise
    // one over the limit of 13 for instrument 66.
    const std::string longName(33, 'A');
    // The double space in "This  name" belongs to the expected text, since CheckPresetNameRules
    // passes an empty string as the first argument of GetNameValidityMessage. "Pad." gives only a
    // validity entry, so the dot is an allowed character that may not stand at the end.
    const Case cases[] = {
        {"Warm Pad", 51, "Warm Pad", {}},
        {longName, 51, "", {{C::kNameLength, longName + " (32 characters max for instrument Morv V)"}}},
        {"Abcdefghijklmn",
         66,
         "",
         {{C::kNameLength, "Abcdefghijklmn (13 characters max for instrument Wendrix V)"}}},
        {"", 51, "", {{C::kFileNameCheck, "This  name cannot be empty."}}},
        {" Pad", 51, "", {{C::kFileNameCheck, "This  name cannot start or end with a space."}}},
        {"Pad.", 51, "", {{C::kFileNameCheck, "This  name cannot start or end with a dot."}}},
        {"con",
         51,
         "",
         {{C::kFileNameCheck, "This  name cannot be used because it's reserved by the system."}}},
        {"Pad #2", 51, "", {{C::kNameCharacter, "Pad #2 - [PDATA]"}}},
        {"Pad", 51, "Pad+2", {{C::kNameCharacter, "Pad+2 - [DISK]"}}},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.name);
        PresetCheckResultContainer error;
        CheckPresetNameRules(NamedPreset(check.name, check.instrument), error, check.fileName, true);
        EXPECT_EQ(FindingsOf(error), check.expected);
        // Has an effect only in the two cases that are too long; elsewhere the list is empty and
        // the loop does nothing.
        for (const PresetCheckEntry& entry : error.Of(C::kNameLength))
            EXPECT_TRUE(entry.path.empty());
    }
    // The same 33 letters pass once checkLength is false, which also shows that no other rule
    // objects to them.
    PresetCheckResultContainer error;
    CheckPresetNameRules(NamedPreset(longName), error, "", false);
    EXPECT_TRUE(error.entries.empty());
}

TEST(PresetNameChecksTest, CommentsAreTrimmedAndNeedLengthStopAndCapital)
{
    struct Case
    {
        std::string comment;
        int32_t instrument;
        std::vector<PresetCheckCode> expected;
    };
    // "short." is reported as short before its missing capital, yet the capital stands first in
    // the expected list, so the order is not that of the calls. " x " trims to one character and
    // yields kNoComment alone, because the check returns before it looks at stop and capital. The
    // two ".IN" rows hold the same text and differ only in the instrument, which decides whether
    // that opening is accepted.
    const Case cases[] = {
        {"  A warm pad with slow strings.  ", 51, {}},
        {"short.", 51, {C::kCommentCapital, C::kCommentShort}},
        {" x ", 51, {C::kNoComment}},
        {"", 51, {C::kNoComment}},
        {"A warm pad with slow strings", 51, {C::kCommentFinalStop}},
        {"4 voices of a warm slow pad!", 51, {}},
        {"\"Quoted\" warm pad, slow strings?", 51, {}},
        {".IN the library voice, for keys.", 26, {}},
        {".IN the library voice, for keys.", 51, {C::kCommentCapital}},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.comment);
        PresetData preset = NamedPreset("Pad", check.instrument);
        preset.id.comment = check.comment;
        PresetCheckResultContainer advice;
        CheckCommentForm(advice, preset, "key");
        EXPECT_EQ(Codes(advice), check.expected);
    }
    // Checks the side effect rather than the findings: tab, spaces and line break are gone from
    // the preset's own comment after the call.
    PresetData preset = NamedPreset("Pad");
    preset.id.comment = "\t A warm pad with slow strings. \n";
    PresetCheckResultContainer advice;
    CheckCommentForm(advice, preset, "key");
    EXPECT_EQ(preset.id.comment, "A warm pad with slow strings.");
}

TEST(PresetNameChecksTest, PackAndNameWordsStartWithCapitalsUnlessAllowed)
{
    struct Case
    {
        std::string text;
        bool packFails;
        bool nameFails;
    };
    // Each text is tried both as pack and as name. The rows that differ, "Pad wBrass", "dB Swell"
    // and "d'Amour Keys", pass as names only through the word exceptions. "m7" and "w" pass even
    // as pack words, where no exceptions apply, so they must be among the small words. "Deep
    // Bass" covers the empty word between two spaces.
    const Case cases[] = {
        {"Songs of the Night", false, false}, {"dark Matter", true, true}, {"Deep  Bass", false, false},
        {"Pad wBrass", true, false},          {"dB Swell", true, false},   {"d'Amour Keys", true, false},
        {"'80s Lead", false, false},          {"Rock '84", false, false},  {"Lead (Mono)", false, false},
        {"Lead (2)", false, false},           {"Pad soft", true, true},    {"Pad (soft)", false, false},
        {"Lead m7 w Chorus", false, false},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.text);
        PresetData preset = NamedPreset(check.text);
        preset.id.pack = check.text;
        PresetCheckResultContainer packErrors;
        CheckPackWords(packErrors, preset, "key");
        // Counts entries of this one code, so other findings for the same text can't disturb the
        // result.
        EXPECT_EQ(packErrors.Of(C::kPackWordCapital).size(), check.packFails ? 1u : 0u);
        PresetCheckResultContainer nameErrors;
        CheckNameForm(nameErrors, preset, "key");
        EXPECT_EQ(nameErrors.Of(C::kNameWordCapital).size(), check.nameFails ? 1u : 0u);
    }
    PresetData preset = NamedPreset("x");
    preset.id.pack = "low pack";
    PresetCheckResultContainer error;
    // Uses a realistic key to fix the full wording of the message, which names both the pack and
    // the file.
    CheckPackWords(error, preset, "Morv V/Factory/low pack/x");
    EXPECT_EQ(error.Of(C::kPackWordCapital).at(0).message,
              "Pack low pack for file Morv V/Factory/low pack/x");
}

TEST(PresetNameChecksTest, NameFormPackFormAndForbiddenWord)
{
    struct Case
    {
        std::string name;
        std::string pack;
        std::vector<PresetCheckCode> expected;
    };
    // The three long packs have 26, 25 and 24 characters, so the last one shows that the limit
    // itself is allowed. "Nurky Nurkguy" is the exact exempt name, while "NURK" in capitals is
    // still found.
    const Case cases[] = {
        {"Lead ( Mono)", "Factory", {C::kNameBlankAfterParenthesis}},
        {"Lead (Mono )", "Factory", {C::kNameBlankBeforeParenthesis}},
        {"Lead_Mono", "Factory", {C::kNameUnderscore}},
        {"Nurky Nurkguy", "Factory", {}},
        {"The NURK Lead", "Factory", {C::kForbiddenWord}},
        {"Lead", "My_Pack", {C::kPackUnderscore}},
        {"Lead", "A Pack Name Of Twenty-Five", {C::kPackNameLength}},
        {"Lead", "A Pack Name Of Twenty-Fou", {C::kPackNameLength}},
        {"Lead", "A Pack Name Of Twenty-Fo", {}},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.name + "|" + check.pack);
        PresetData preset = NamedPreset(check.name);
        preset.id.pack = check.pack;
        // All four checks write to the same container, so an expected list with one code also
        // proves that the other rules stay silent.
        PresetCheckResultContainer error;
        CheckPackWords(error, preset, "key");
        CheckForbiddenWord(error, preset);
        CheckPackLength(error, preset);
        CheckNameForm(error, preset, "key");
        EXPECT_EQ(Codes(error), check.expected);
    }
    // The instrument is named by its short display name where it has one.
    const std::pair<int32_t, const char*> instruments[] = {
        {51, "Morv"}, {60, "Multi"}, {11, "Cor. ORGAN"}, {105, ""}};
    for (const auto& [instrument, shown] : instruments)
    {
        PresetData preset = NamedPreset("Lead");
        preset.id.instrumentId = instrument;
        // One character too many, so the length message appears for every instrument in the list.
        // Instrument 105 has no display name, and its message ends right after the space.
        preset.id.pack = std::string(25, 'P');
        PresetCheckResultContainer error;
        CheckPackLength(error, preset);
        // ASSERT rather than EXPECT, because at(0) below needs the entry to exist.
        ASSERT_EQ(error.Of(C::kPackNameLength).size(), 1u) << instrument;
        EXPECT_EQ(error.Of(C::kPackNameLength).at(0).message,
                  std::string("24 characters max for instrument ") + shown);
    }
}

// A dictionary of a few words, with suggestions for one misspelling.
class WordListSpellChecker : public IPresetSpellChecker
{
public:
    // Looks for the exact spelling, capitals included: "A" is known but "a" is not.
    bool IsCorrect(const std::string& word) const override { return kWords.count(word) > 0; }
    // Two suggestions for "teh" make the separator visible in the joined message. Other words get
    // none and are therefore listed bare.
    std::vector<std::string> Suggestions(const std::string& word) const override
    {
        if (word == "teh")
            return {"the", "tea"};
        return {};
    }

private:
    const std::set<std::string> kWords = {"A", "warm", "pad", "the", "strings", "and", "or", "brass", "x"};
};

TEST(PresetNameChecksTest, CommentWordsTheDictionaryRejectsAreListed)
{
    struct Case
    {
        std::string comment;
        int32_t instrument;
        std::vector<std::string> expected;
    };
    // The first row passes only if the trailing mark is removed before the enclosing pair, as in
    // "(strings),". "with" is not in the word list and shows the form without suggestions. In "(x)
    // (y)" the single letters are still looked up after unwrapping, and only y is unknown. For
    // instruments 16 and 18 even "teh" goes unreported, since the check returns at once.
    const Case cases[] = {
        {"A warm pad, (strings), [brass]; \"the\"", 51, {}},
        {"A warm pad with teh strings.", 51, {"Pad: with", "Pad: teh -> (the, tea)"}},
        {"strings/brass and strings/", 51, {"Pad: strings/"}},
        {"/brass", 51, {"Pad: /brass"}},
        {"(x) (y)", 51, {"Pad: y"}},
        {"teh", 16, {}},
        {"teh", 18, {}},
    };
    const WordListSpellChecker dictionary;
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.comment);
        PresetData preset = NamedPreset("Pad", check.instrument);
        preset.id.comment = check.comment;
        PresetCheckResultContainer advice;
        CheckCommentSpelling(advice, preset, dictionary);
        std::vector<std::string> messages;
        for (const PresetCheckEntry& entry : advice.Of(C::kCommentSpelling))
            messages.push_back(entry.message);
        EXPECT_EQ(messages, check.expected);
        // Entries are grouped by code, so two misspelled words still count as one.
        EXPECT_EQ(advice.entries.size(), check.expected.empty() ? 0u : 1u);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
