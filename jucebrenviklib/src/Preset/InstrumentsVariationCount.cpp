/*
 * Adds up the variations of the distinct instruments in a list, where an instrument without known
 * variations counts as one.
 */
#include "jucebrenviklib/src/Preset/InstrumentsVariationCount.h"

#include <charconv>
#include <set>

#include "jucebrenviklib/src/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{

int32_t GetInstrumentsVariationCount(const std::vector<std::string>& instrumentIds)
{
    // Id 0 is counted even for an empty list. The set makes "7" and "007" one instrument.
    std::set<int32_t> ids{0};
    // A text that is no identifier is still one entry of the list.
    std::set<std::string> others;
    for (const std::string& text : instrumentIds)
    {
        int32_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text must be a number that fits: "7x" stops early and goes to the other
        // entries.
        if (error == std::errc() && end == text.data() + text.size())
            ids.insert(id);
        else
            others.insert(text);
    }
    auto count = static_cast<int32_t>(others.size());
    for (const int32_t id : ids)
    {
        const VariationInfo* variations = FindInstrumentVariations(id);
        count += variations != nullptr && !variations->variationNames.empty()
                     ? static_cast<int32_t>(variations->variationNames.size())
                     : 1;
    }
    return count;
}

} // namespace Brenvik::JuceBrenvikLib
