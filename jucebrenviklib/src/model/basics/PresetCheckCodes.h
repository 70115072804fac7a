#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The codes under which preset guideline checks file their findings, with
// the message the validator heads each group with and, for five codes, the
// automatic fix it offers. Producers and the validator agree on the numbers
// only through these.
namespace Brenvik::JuceBrenvikLib
{

enum class PresetCheckCode : int32_t
{
    kCommentCapital = 0,
    kCommentFinalStop = 1,
    kNameBlankAfterParenthesis = 2,
    kNameBlankBeforeParenthesis = 3,
    kNameUnderscore = 4,
    kNameWordCapital = 5,
    kPackUnderscore = 6,
    kInstrumentVariation = 7,
    kNotFactory = 8,
    kFavorite = 9,
    kCharacteristics = 10,
    kSubtype = 11,
    kMacroRange = 12,
    kMacroOnMainSlot = 13,
    kPartOff = 14,
    kReservedStateParameter = 15,
    kHardwareMapping = 16,
    kGuideline = 17,
    kPackWordCapital = 18,
    kCommentShort = 19,
    kNoComment = 20,
    kPackNameLength = 21,
    kType = 22,
    kSoundDesigner = 23,
    kTributeArtist = 24,
    kPack = 25,
    kPackNameOfFile = 26,
    kPresetNameOfFile = 27,
    kSampleMissing = 28,
    kForbiddenWord = 29,
    kNameCharacter = 30,
    kFileNameCheck = 31,
    kNameLength = 32,
    kSampleNameCharacter = 33,
    kInvalidFile = 34,
    kPlayerMode = 35,
    kPresetDataVersion = 36,
    kArchiveClassVersion = 37,
    kArchiveHeader = 38,
    kPlaylistPresetMetadata = 39,
    kInstrumentId = 40,
    // Raised by the organ rules with no message of its own.
    kEffectSlotValue = 41,
    kRuleAlgorithm = 42,
    kPresetData = 43,
    kCommentSpelling = 44,
    kNameSpelling = 45,
    kInstrumentVersion = 46,
    kNegativeValues = 47,
};

constexpr int32_t ToCode(PresetCheckCode code)
{
    return static_cast<int32_t>(code);
}

using PresetCheckTexts = std::unordered_map<int32_t, std::string>;

// Code to message: every code from 0 to 47 but 41.
const PresetCheckTexts& PresetCheckMessages();
// Code to the fix the validator offers: codes 10 to 14.
const PresetCheckTexts& PresetCheckFixes();

// The text of code; null when the table has none (code 41, unknown codes).
const std::string* FindPresetCheckMessage(int32_t code);
const std::string* FindPresetCheckFix(int32_t code);

// Words of a preset or pack name that may start in lower case; compared
// whole and case-sensitively.
inline constexpr std::array<std::string_view, 31> PresetNameSmallWords = {
    "and",  "to", "in",   "of", "is", "as",  "at", "a",  "an", "it", "or",  "on",  "the", "&",  "n",   "for",
    "into", "w",  "with", "m7", "m9", "bpm", "la", "du", "le", "un", "les", "des", "ne",  "de", "it)",
};

} // namespace Brenvik::JuceBrenvikLib
