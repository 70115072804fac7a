#pragma once

#include <string>
#include <vector>

#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"

// How the guidelines want preset names, pack names, file names and comments
// written: length limits, allowed characters, capitalised words, sentence
// punctuation and spelling.
namespace Brenvik::JuceBrenvikLib
{

// The two questions the comment spelling check asks of a dictionary.
class IPresetSpellChecker
{
public:
    virtual ~IPresetSpellChecker() = default;
    virtual bool IsCorrect(const std::string& word) const = 0;
    virtual std::vector<std::string> Suggestions(const std::string& word) const = 0;
};

// Preset name (length with checkLength, validity, characters) and file name
// (characters); the entries carry no preset.
void CheckPresetNameRules(const PresetData& preset, PresetCheckResultContainer& error,
                          const std::string& fileName, bool checkLength);

// The comment trimmed in place, then too short, no final stop and no capital
// (advice).
void CheckCommentForm(PresetCheckResultContainer& advice, PresetData& preset, const std::string& key);
// Pack words in lower case and underscores in the pack (error).
void CheckPackWords(PresetCheckResultContainer& error, const PresetData& preset, const std::string& key);
// The maker's retired brand word in the preset name (error).
void CheckForbiddenWord(PresetCheckResultContainer& error, const PresetData& preset);
// Pack name over 24 characters (error).
void CheckPackLength(PresetCheckResultContainer& error, const PresetData& preset);
// Blanks inside parentheses, underscores and lower-case words of the name
// (error).
void CheckNameForm(PresetCheckResultContainer& error, const PresetData& preset, const std::string& key);

// Each comment word the dictionary rejects, with its suggestions (advice).
void CheckCommentSpelling(PresetCheckResultContainer& advice, const PresetData& preset,
                          const IPresetSpellChecker& spellChecker);

} // namespace Brenvik::JuceBrenvikLib
