/*
 * Checks how a preset's name, pack, file name and comment are written and records each breach in
 * the result container the caller passes in. The small helpers at the top classify characters and
 * words, and the public checks build on them. HasLowerCaseWord serves both names and packs, with a
 * looser word list for names. CheckCommentForm is the one check that changes the preset: it trims
 * the comment in place. The checks don't call one another, so a caller may run any of them alone.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetNameChecks.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/PresetChecks/GuidelineInstruments.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr size_t kNameLengthLimit = 32;
constexpr size_t kWendrixNameLengthLimit = 13;
constexpr size_t kPackNameLengthLimit = 24;
constexpr size_t kShortestComment = 20;
// Digits and quotes have no capital form to ask for, so a word or comment that begins with one
// passes the capital rule.
constexpr std::string_view kFreeLeadingCharacters = "0123456789'\"";
constexpr std::string_view kTrailingPunctuation = "?,;:!+&-;.";
// Must stay in lower case: CheckForbiddenWord searches for it in a lowered copy of the name.
constexpr std::string_view kForbiddenWord = "nurk";
constexpr std::string_view kForbiddenWordException = "Nurky Nurkguy";

// Line breaks and tabs count as blanks too, so a comment made only of them trims down to nothing.
bool IsCommentBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// Plain ASCII ranges keep the answer independent of the locale and accept negative char values,
// for which std::islower is undefined. Accented letters count as neither lower nor upper case.
bool IsNameLower(char c)
{
    return c >= 'a' && c <= 'z';
}
bool IsNameUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
bool IsNameDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The match is on the whole word and case-sensitive.
bool IsSmallWord(std::string_view word)
{
    return std::find(PresetNameSmallWords.begin(), PresetNameSmallWords.end(), word) !=
           PresetNameSmallWords.end();
}

bool StartsWithFreeCharacter(std::string_view word)
{
    return !word.empty() && kFreeLeadingCharacters.find(word.front()) != std::string_view::npos;
}

// Words of a name that may start in lower case beyond the small words.
bool IsWordException(std::string_view word)
{
    // Each pattern below reads two characters, so shorter words leave here before word[1] is
    // touched.
    if (word.size() < 2)
        return false;
    // Lets through words such as "wBrass", "d'Amour" and "dB". The capital after the w matters:
    // "warm" is no exception and still gets reported.
    return (word[0] == 'w' && IsNameUpper(word[1])) || word.substr(0, 2) == "d'" ||
           word.substr(0, 2) == "dB" || (word[0] == '\'' && IsNameDigit(word[1])) ||
           (word[0] == '(' && (IsNameUpper(word[1]) || IsNameDigit(word[1])));
}

// Whether some space-separated word starts in lower case without being
// allowed to.
bool HasLowerCaseWord(const std::string& text, bool withExceptions)
{
    // Walks the text from one space to the next. The loop runs while start is at most the size, so
    // the last word is handled with end set to the text's end, and start = end + 1 then stops it.
    // Two spaces in a row, or an empty text, give an empty word, which has to be skipped before
    // front() is read.
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word(text.data() + start, end - start);
        // Only an ASCII lower-case first letter can fail. "(soft)" therefore passes even without
        // exceptions, since its first character is a parenthesis.
        if (!word.empty() && !IsSmallWord(word) && !StartsWithFreeCharacter(word) &&
            !(withExceptions && IsWordException(word)) && IsNameLower(word.front()))
            return true;
        start = end + 1;
    }
    return false;
}

bool HasCharacterOutside(const std::string& text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) != std::string::npos;
}

// Returns '\0' for a character that opens nothing, which callers must rule out before comparing
// with the result.
char ClosingOf(char opening)
{
    switch (opening)
    {
    case '"':
        return '"';
    case '\'':
        return '\'';
    case '(':
        return ')';
    case '[':
        return ']';
    default:
        return '\0';
    }
}

} // namespace

void CheckPresetNameRules(const PresetData& preset, PresetCheckResultContainer& error,
                          const std::string& fileName, bool checkLength)
{
    const std::string& name = preset.id.name;
    if (checkLength)
    {
        // The limit itself is allowed: a name of 13 passes for kWendrix and 14 is reported. size()
        // counts bytes, so a character stored in several bytes uses up several places.
        const size_t limit =
            preset.id.instrumentId == GuidelineIds::kWendrix ? kWendrixNameLengthLimit : kNameLengthLimit;
        if (name.size() > limit)
            AddPresetCheckMessage(error, PresetCheckCode::kNameLength,
                                  name + " (" + std::to_string(limit) + " characters max for instrument " +
                                      GetInstrumentName(preset.id.instrumentId, true) + ")");
    }
    // Zero means the name is valid; other values select the message text.
    const int32_t validity = CheckNameValidity(name);
    if (validity != 0)
        AddPresetCheckMessage(error, PresetCheckCode::kFileNameCheck, GetNameValidityMessage("", validity));
    // The suffix tells the two sources apart, [PDATA] for the name held in the preset and [DISK]
    // for the file name. An empty file name skips its check, so callers without a file can pass
    // "".
    if (!name.empty() && HasCharacterOutside(name, AllowedNameCharacters))
        AddPresetCheckMessage(error, PresetCheckCode::kNameCharacter, name + " - [PDATA]");
    if (!fileName.empty() && HasCharacterOutside(fileName, AllowedNameCharacters))
        AddPresetCheckMessage(error, PresetCheckCode::kNameCharacter, fileName + " - [DISK]");
}

// Takes the preset by non-const reference because the trimmed text stays in it after the call. The
// length, stop and capital rules all look at the trimmed text.
void CheckCommentForm(PresetCheckResultContainer& advice, PresetData& preset, const std::string& key)
{
    std::string& comment = preset.id.comment;
    const auto first =
        std::find_if_not(comment.begin(), comment.end(), [](char c) { return IsCommentBlank(c); });
    comment.erase(comment.begin(), first);
    const auto last =
        std::find_if_not(comment.rbegin(), comment.rend(), [](char c) { return IsCommentBlank(c); });
    // base() of the reverse iterator points just past the last character that is not blank, so
    // exactly the trailing blanks go. If the comment was all blanks, the first erase has emptied
    // it and this range is empty.
    comment.erase(last.base(), comment.end());

    // Returning here keeps a missing comment to a single entry, and guarantees that back() and
    // front() below have a character to read.
    if (comment.size() < 2)
    {
        FindOrInsertPresetCheckEntry(advice, PresetCheckCode::kNoComment, key, preset);
        return;
    }
    if (comment.size() < kShortestComment)
        FindOrInsertPresetCheckEntry(advice, PresetCheckCode::kCommentShort, key, preset);
    const char end = comment.back();
    if (end != '.' && end != '?' && end != '!')
        FindOrInsertPresetCheckEntry(advice, PresetCheckCode::kCommentFinalStop, key, preset);
    // For kOrmund a comment may open with ".IN", which would otherwise break the capital rule
    // because a dot is neither upper case nor a free character.
    const bool libraryMark =
        preset.id.instrumentId == GuidelineIds::kOrmund && comment.compare(0, 3, ".IN") == 0;
    if (!IsNameUpper(comment.front()) && !StartsWithFreeCharacter(comment) && !libraryMark)
        FindOrInsertPresetCheckEntry(advice, PresetCheckCode::kCommentCapital, key, preset);
}

void CheckPackWords(PresetCheckResultContainer& error, const PresetData& preset, const std::string& key)
{
    const std::string& pack = preset.id.pack;
    // Packs get no word exceptions: "Pad wBrass" is fine as a name but reported as a pack.
    if (HasLowerCaseWord(pack, false))
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kPackWordCapital,
                                     "Pack " + pack + " for file " + key, preset);
    // The message holds only the pack, so it reads the same for every preset in that pack.
    if (pack.find('_') != std::string::npos)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kPackUnderscore, pack, preset);
}

void CheckForbiddenWord(PresetCheckResultContainer& error, const PresetData& preset)
{
    const std::string& name = preset.id.name;
    // Only the exact name is exempt, capitals included. With anything added, as in "Nurky Nurkguy
    // 2", the search below finds the word again.
    if (name == kForbiddenWordException)
        return;
    std::string lower = name;
    for (char& c : lower)
    {
        if (IsNameUpper(c))
            c = static_cast<char>(c - 'A' + 'a');
    }
    // Matches inside longer words as well, and in any mix of capitals, so "The NURK Lead" is
    // caught.
    if (lower.find(kForbiddenWord) != std::string::npos)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kForbiddenWord, name, preset);
}

void CheckPackLength(PresetCheckResultContainer& error, const PresetData& preset)
{
    if (preset.id.pack.size() > kPackNameLengthLimit)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kPackNameLength,
                                     std::to_string(kPackNameLengthLimit) +
                                         " characters max for instrument " +
                                         DisplayNameOfInstrument(preset.id.instrumentId),
                                     preset);
}

// The rules are independent, so one name can yield several entries. Words are judged with the
// exceptions for names switched on.
void CheckNameForm(PresetCheckResultContainer& error, const PresetData& preset, const std::string& key)
{
    const std::string& name = preset.id.name;
    if (name.size() >= 2 && name.find("( ") != std::string::npos)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kNameBlankAfterParenthesis, key, preset);
    if (name.find(" )") != std::string::npos)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kNameBlankBeforeParenthesis, key, preset);
    if (name.find('_') != std::string::npos)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kNameUnderscore, key, preset);
    if (HasLowerCaseWord(name, true))
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kNameWordCapital, key, preset);
}

void CheckCommentSpelling(PresetCheckResultContainer& advice, const PresetData& preset,
                          const IPresetSpellChecker& spellChecker)
{
    // Presets of these two instruments get no spelling check at all.
    if (preset.id.instrumentId == 16 || preset.id.instrumentId == 18)
        return;
    const std::string prefix = preset.id.name + ": ";
    std::vector<std::string> rejected;
    // Collects a rejected word, with suggestions if there are any, as in "teh -> (the, tea)".
    // Empty words are dropped here, so the loop below may pass on whatever its stripping leaves.
    const auto test = [&](const std::string& word)
    {
        if (word.empty() || spellChecker.IsCorrect(word))
            return;
        const std::vector<std::string> suggestions = spellChecker.Suggestions(word);
        if (suggestions.empty())
            rejected.push_back(word);
        else
            rejected.push_back(word + " -> (" + stlutils::join(suggestions.begin(), suggestions.end(), ", ") +
                               ")");
    };

    std::istringstream words(preset.id.comment);
    std::string word;
    while (words >> word)
    {
        // Removes one character at most, and must come before the bracket test: "(strings)," ends
        // in a comma and would not be seen as enclosed. A lone "-" becomes empty here.
        if (kTrailingPunctuation.find(word.back()) != std::string_view::npos)
            word.pop_back();
        // The size test comes first because the word may now be empty, and it also stops a single
        // quote from counting as its own closing mark.
        if (word.size() > 1 && ClosingOf(word.front()) != '\0' && word.back() == ClosingOf(word.front()))
        {
            word = word.substr(1, word.size() - 2);
            if (word.size() < 2)
            {
                test(word);
                continue;
            }
        }
        const size_t slash = word.find('/');
        // Splits at the first slash if there is text on both sides: "strings/brass" is tested as
        // two words, while "/brass" and "strings/" are tested whole, slash included.
        if (slash != std::string::npos && slash != 0 && slash + 1 != word.size())
        {
            test(word.substr(0, slash));
            test(word.substr(slash + 1));
        }
        else
        {
            test(word);
        }
    }
    for (const std::string& item : rejected)
        FindOrInsertPresetCheckEntry(advice, PresetCheckCode::kCommentSpelling, prefix + item, preset);
}

} // namespace Brenvik::JuceBrenvikLib
