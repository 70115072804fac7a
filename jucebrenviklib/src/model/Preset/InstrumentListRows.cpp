/*
 * Counts the rows of an instrument list and finds the row of one instrument in it. Both start from
 * ListedIds, which turns the texts into a sorted set of ids, and add up RowsOf over it, so that
 * the count and the row numbers agree. Rows follow the ids in ascending order, not the order of
 * the texts.
 */
#include "jucebrenviklib/src/model/Preset/InstrumentListRows.h"

#include <charconv>
#include <set>
#include <system_error>

#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The browser lists its instruments by id or, in this product, by name.
int32_t ReadInstrumentId(const std::string& text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars skips no blanks itself.
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    int32_t id = 0;
    const auto [stop, error] = std::from_chars(begin, end, id);
    // A number too large for int32_t is an error here and is looked up as a name, like a text
    // without digits.
    if (error == std::errc() && stop != begin)
        return id;
    return GetInstrumentIdFromName(text);
}

std::set<int32_t> ListedIds(const std::vector<std::string>& instrumentIds)
{
    // 0 is in the set from the start, and unknown names, read as 0, fall together with it.
    std::set<int32_t> ids{0};
    for (const std::string& text : instrumentIds)
        ids.insert(ReadInstrumentId(text));
    return ids;
}

// The variations an instrument shows as rows of their own; null for none.
const VariationInfo* ListedVariations(const std::map<int32_t, VariationInfo>& variations, int32_t id)
{
    const auto it = variations.find(id);
    return it != variations.end() && it->second.listAsInstruments ? &it->second : nullptr;
}

int32_t RowsOf(const std::map<int32_t, VariationInfo>& variations, int32_t id)
{
    const VariationInfo* listed = ListedVariations(variations, id);
    return listed != nullptr ? static_cast<int32_t>(listed->variationNames.size()) : 1;
}

} // namespace

int32_t CountInstrumentListRows(const std::vector<std::string>& instrumentIds,
                                const std::map<int32_t, VariationInfo>& variations)
{
    int32_t count = 0;
    for (const int32_t id : ListedIds(instrumentIds))
        count += RowsOf(variations, id);
    return count;
}

InstrumentListRow FindInstrumentListRow(const std::vector<std::string>& instrumentIds, uint32_t id,
                                        int32_t variationIndex,
                                        const std::map<int32_t, VariationInfo>& variations)
{
    InstrumentListRow found;
    for (const int32_t member : ListedIds(instrumentIds))
    {
        // Compared in 64 bits: a negative member would otherwise turn into a large unsigned number
        // and compare wrongly.
        if (int64_t{member} == int64_t{id})
        {
            found.label = GetInstrumentBaseName(member);
            const VariationInfo* listed = ListedVariations(variations, member);
            if (listed != nullptr && variationIndex >= 0 &&
                static_cast<size_t>(variationIndex) < listed->variationNames.size())
            {
                found.label = listed->variationNames[static_cast<size_t>(variationIndex)];
                // For ids 0, 5 and 9, with three variations listed for 9, its variation 2 stands
                // in row 1 + 1 + 2 = 4.
                found.row += variationIndex;
            }
            return found;
        }
        if (int64_t{member} < int64_t{id})
            found.row += RowsOf(variations, member);
    }
    return {};
}

} // namespace Brenvik::JuceBrenvikLib
