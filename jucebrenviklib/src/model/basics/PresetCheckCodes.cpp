/*
 * Builds two lookup tables from preset check codes to text, one with messages and one with
 * descriptions of automatic fixes. Both go through BuildTexts, which converts the enum codes to
 * integers and copies the texts into an unordered map. The two public find functions share one
 * helper that returns a pointer into the table, or null when the code has no row. Each table is
 * filled on the first call that needs it and is only read after that.
 */
#include "jucebrenviklib/src/model/basics/PresetCheckCodes.h"

#include <initializer_list>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

using C = PresetCheckCode;

// One row of a table as written in the source. The view only refers to the string literal;
// BuildTexts makes the owned copy.
struct CodeText
{
    PresetCheckCode code;
    std::string_view text;
};

// A repeated code keeps its first text.
PresetCheckTexts BuildTexts(std::initializer_list<CodeText> rows)
{
    PresetCheckTexts texts;
    for (const CodeText& row : rows)
        texts.emplace(ToCode(row.code), std::string(row.text));
    return texts;
}

// Returns the address of the string inside the map, not a copy. It stays valid because the tables
// are const once built; callers must neither delete it nor use it after the statics are destroyed
// at program exit.
const std::string* Find(const PresetCheckTexts& texts, int32_t code)
{
    const auto it = texts.find(code);
    return it == texts.end() ? nullptr : &it->second;
}

} // namespace

// The map is unordered, so walking it does not give the codes in numeric order; a caller that
// needs an order must sort. Row order below has no effect on lookups.
const PresetCheckTexts& PresetCheckMessages()
{
    // There are 48 codes and 47 rows, since kEffectSlotValue is left out on purpose of the lookup
    // result: its search gives null. A new code needs its own row here, with a text no other code
    // uses, because findings are grouped by message.
    static const PresetCheckTexts messages = BuildTexts({
        {C::kCommentCapital, "Comment shoud start with a capital letter "},
        {C::kCommentFinalStop, "Comment shoud finish with '.'"},
        {C::kNameBlankAfterParenthesis, "[Preset] invalid [( ] instead of [(]"},
        {C::kNameBlankBeforeParenthesis, "[Preset] invalid [ )] instead of [)]"},
        {C::kNameUnderscore, "[Preset] name should not contain _"},
        {C::kNameWordCapital, "[Preset] All word should start with a capital letter"},
        {C::kPackUnderscore, "Pack name should not contain _"},
        {C::kInstrumentVariation, "Invalid Instrument Variation"},
        {C::kNotFactory, "Invalid Factory for file"},
        {C::kFavorite, "Invalid Favorite for file"},
        {C::kCharacteristics, "Invalid Styles"},
        {C::kSubtype, "Invalid Subtype"},
        {C::kMacroRange, "Macro - invalid min or max value"},
        {C::kMacroOnMainSlot, "Macro - corrupted macro on main slot"},
        {C::kPartOff, "Halvec - All parts should be ON in the studio"},
        {C::kReservedStateParameter, "Invalid param __STATE__RESERVED__ on the preset"},
        {C::kHardwareMapping, "Preset have custom QHN control panel assignments"},
        {C::kGuideline, "Guideline"},
        {C::kPackWordCapital, "All pack word should start with a capital letter"},
        {C::kCommentShort, "Comment must have at least 20 characters"},
        {C::kNoComment, "No comments"},
        {C::kPackNameLength, "Pack name length should be"},
        {C::kType, "Invalid Type"},
        {C::kSoundDesigner, "Invalid Sound Designer"},
        {C::kTributeArtist, "Invalid Tribute Artist"},
        {C::kPack, "Invalid Pack"},
        {C::kPackNameOfFile, "Invalid PackName for file"},
        {C::kPresetNameOfFile, "Invalid PresetName for file (does not match the filesystem)"},
        {C::kSampleMissing, "The sample used by the preset cannot be found on the filesystem"},
        {C::kForbiddenWord, "The preset name shouldn't contain the word \"Nurk\""},
        {C::kNameCharacter, "Invalid char in preset name"},
        {C::kFileNameCheck, "Filename Check not passed"},
        {C::kNameLength, "Preset name is too long"},
        {C::kSampleNameCharacter, "Invalid char in sample name"},
        {C::kInvalidFile, "Invalid file"},
        {C::kPlayerMode, "Invalid Mode for Halvec preset file"},
        {C::kPresetDataVersion, "Invalid PresetData Version for file"},
        {C::kArchiveClassVersion, "Invalid PresetDataVersion for file"},
        {C::kArchiveHeader, "Invalid Header Boost for file"},
        {C::kPlaylistPresetMetadata, "Invalid Metadata PlaylistPreset for file"},
        {C::kInstrumentId, "Invalid Instrument ID"},
        {C::kRuleAlgorithm, "Error in algorithm"},
        {C::kPresetData, "Invalid Preset Data for file"},
        {C::kCommentSpelling, "Preset's comment may contain spell errors"},
        {C::kNameSpelling, "Preset's name may contain spell errors"},
        {C::kInstrumentVersion, "Missing or Invalid instrument version"},
        {C::kNegativeValues, "Preset contains negative parameter values"},
    });
    return messages;
}

// Having a message does not imply having a fix. Code 12 is in both tables, while code 7 has a
// message but gives null here, so a caller has to test the two results separately.
const PresetCheckTexts& PresetCheckFixes()
{
    static const PresetCheckTexts fixes = BuildTexts({
        {C::kCharacteristics, "Remove characteristics not authorized."},
        {C::kSubtype, "Force the type according to the subtype."},
        {C::kMacroRange,
         "Reset Min-Max to 0-1 and change macro value while keeping the parameter value when it's possible"},
        {C::kMacroOnMainSlot, "Reset invalid (invisible) macro on slot 0, keep existing macros on slot 1."},
        {C::kPartOff, "Set Parts to Active."},
    });
    return fixes;
}

// Takes a plain integer, so a number outside the enum is allowed: -3 or 60 simply finds no row and
// gives null.
const std::string* FindPresetCheckMessage(int32_t code)
{
    return Find(PresetCheckMessages(), code);
}

const std::string* FindPresetCheckFix(int32_t code)
{
    return Find(PresetCheckFixes(), code);
}

} // namespace Brenvik::JuceBrenvikLib
