/*
 * Describes a preset id as JSON and shortens names; the string functions work on their argument
 * alone.
 */
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"

#include <algorithm>

#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

nlohmann::json GetPresetDescriptionJson(const PresetDataId& id, bool modified)
{
    nlohmann::json description = nlohmann::json::object();
    description["path"] =
        JoinPresetPath(GetInstrumentName(id.instrumentId, true), GetPresetFilePath(id, "", id.isFactory));
    if (!id.isFactory)
    {
        description["preset_name"] = id.name;
        description["type_name"] = id.type;
        // An id outside the table gives an empty name. The range check comes before the cast,
        // which would turn -1 into a huge index.
        description["instrument_name"] =
            id.instrumentId >= 0 && id.instrumentId < kInstrumentCount
                ? std::string(kInstrumentTable[static_cast<size_t>(id.instrumentId)].name)
                : std::string();
    }
    if (modified)
        description["preset_modified"] = "1";
    return description;
}

// At most maximum bytes, never ending inside a UTF-8 sequence.
std::string CutAtCodePoint(const std::string& text, size_t maximum)
{
    if (text.size() <= maximum)
        return text;
    size_t cut = maximum;
    // text[cut] is the first byte dropped, and it exists because the size exceeds maximum. While
    // it continues a sequence the cut moves back: "aé" is 3 bytes, so a maximum of 2 gives "a".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string StripNumberSuffix(const std::string& text)
{
    const size_t underscore = text.rfind('_');
    // After a final "_" the digit test would see an empty range, which all_of accepts, and "Bank_"
    // would lose its underscore.
    if (underscore == std::string::npos || underscore + 1 == text.size())
        return text;
    const bool digits = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(underscore) + 1, text.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    return digits ? text.substr(0, underscore) : text;
}

} // namespace Brenvik::JuceBrenvikLib
