/*
 * Builds names from the rows of the constant table and finds ids from names. GetInstrumentName
 * composes the text that GetInstrumentIdFromName indexes, so a change to how names are composed
 * also changes which texts are recognised. ApplyProductRenameMap goes from a short name through
 * its id to the table's name.
 */
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

#include <unordered_map>

#include "basictools/KeptStatic.h"

#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"

namespace Brenvik::JuceBrenvikLib
{

const std::map<int32_t, std::string>& InstrumentCategoryNames()
{
    static const KeptStatic<std::map<int32_t, std::string>> names(
        []
        {
            return std::map<int32_t, std::string>{
                {0, "No Category"},
                {1, "Analog Synthesizers"},
                {2, "Digital Synthesizers"},
                {3, "Pianos"},
                {4, "Organs"},
                {5, "Vocals"},
                {6, "Strings"},
                {7, "Samplers"},
                {8, "Other"},
                {9, "Effects"},
                {10, "Companion"},
            };
        });
    return names.Get();
}

std::string GetInstrumentName(int32_t id, bool withVersion)
{
    if (id <= 0 || id >= kInstrumentCount)
        return {};
    const InstrumentEntry& entry = kInstrumentTable[static_cast<size_t>(id)];
    std::string name = std::string(entry.name) + std::string(entry.suffix);
    // Row 72 becomes "Vasko V" and then "Vasko V4"; row 60 has version 5 but is versionless and
    // stays "Halvec V".
    if (withVersion && entry.version >= 2 && !IsVersionlessInstrument(id))
        name += std::to_string(entry.version);
    return name;
}

int32_t GetInstrumentIdFromName(std::string_view text)
{
    // Built once: the database asks for every row it reads.
    static const KeptStatic<std::unordered_map<std::string, int32_t>> ids(
        []
        {
            std::unordered_map<std::string, int32_t> byName;
            // Id 0 enters with the empty name, so an empty text gives 0 just as an unknown one
            // does.
            for (int32_t id = 0; id < kInstrumentCount; ++id)
                byName.emplace(GetInstrumentName(id, /*withVersion=*/true), id); // the first id keeps a name
            return byName;
        });
    const auto it = ids.Get().find(std::string(text));
    return it == ids.Get().end() ? 0 : it->second;
}

std::string GetInstrumentBaseName(int32_t id)
{
    // Id 0 passes here, unlike in GetInstrumentName, but its row has an empty name, so the result
    // is the same.
    if (id < 0 || id >= kInstrumentCount)
        return {};
    return std::string(kInstrumentTable[static_cast<size_t>(id)].name);
}

std::vector<std::string> GetInstrumentIndexesOfKind()
{
    std::vector<std::string> ids;
    // Only a capacity hint; more effects would still be added.
    ids.reserve(50);
    for (int32_t id = 0; id < kInstrumentCount; ++id)
    {
        if (kInstrumentTable[static_cast<size_t>(id)].category == kEffectsCategory)
            ids.push_back(std::to_string(id));
    }
    return ids;
}

std::string ApplyProductRenameMap(const std::string& text)
{
    // The result has neither suffix nor version: "Multi" finds id 60 and gives "Halvec", which row
    // 1 shares.
    for (const auto& [id, shortName] : InstrumentShortNames())
    {
        if (shortName == text)
            return GetInstrumentBaseName(id);
    }
    return text;
}

} // namespace Brenvik::JuceBrenvikLib
