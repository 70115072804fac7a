/*
 * Maps an instrument id to its row of variation names and turns a preset's parameter value into an
 * index into those names. The table is built once, inside the first call of InstrumentVariations,
 * and the other functions reach it through FindInstrumentVariations. They differ in how they treat
 * an id without a row: the index is 0, every index is valid, and the row count is 1.
 */
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

#include <algorithm>
#include <cmath>

#include "basictools/KeptStatic.h"

namespace Brenvik::JuceBrenvikLib
{

const std::map<int32_t, VariationInfo>& InstrumentVariations()
{
    static const KeptStatic<std::map<int32_t, VariationInfo>> table(
        []
        {
            std::map<int32_t, VariationInfo> rows;
            // Id 0 has a row with one name, so index 0 is the only valid one. An id with no row
            // accepts every index.
            rows.emplace(0, VariationInfo{"", {"Undefined"}});
            // The three names are equal, so only the index tells these variations apart; the count
            // of 3 still splits the value range in thirds.
            rows.emplace(26, VariationInfo{"Voice1_Ormund_Voice_EditMode", {"Ormund", "Ormund", "Ormund"}});
            // The id lists of the three loops must stay disjoint: emplace keeps the first row of
            // an id and silently ignores a later one.
            for (int32_t id : {20, 29, 30, 33, 40, 41, 42, 44, 45, 46, 54, 55, 56, 61, 63, 64})
                rows.emplace(id, VariationInfo{"Variations", {"Stereo", "Mono"}});
            for (int32_t id : {79, 90, 99})
                rows.emplace(id, VariationInfo{"Variations", {"Stereo", "MonoToStereo", "Mono"}});
            for (int32_t id : {95, 100, 104})
                rows.emplace(id, VariationInfo{"Variations", {"Stereo", "MonoToStereo"}});
            return rows;
        });
    return table.Get();
}

const VariationInfo* FindInstrumentVariations(int32_t instrumentId)
{
    const auto& table = InstrumentVariations();
    const auto it = table.find(instrumentId);
    return it == table.end() ? nullptr : &it->second;
}

int32_t DeriveVariationIndex(int32_t instrumentId, const std::map<std::string, float>& values,
                             const std::string& prefix)
{
    const VariationInfo* row = FindInstrumentVariations(instrumentId);
    if (row == nullptr || row->variationNames.empty())
        return 0;
    const auto value = values.find(prefix + row->parameterName);
    // A NaN would make the conversion below undefined.
    if (value == values.end() || !std::isfinite(value->second))
        return 0;
    const auto count = static_cast<int32_t>(row->variationNames.size());
    const float product = value->second * static_cast<float>(count);
    // The upper end is handled before the cast. A value of 1.0 with three names gives 3.0, which
    // would be index 3, one past the last; it returns 2 instead.
    if (product >= static_cast<float>(count))
        return count - 1;
    // The cast drops the fraction: 0.5 with three names gives 1.5, so index 1. A negative value
    // such as -0.9 gives -2.7, then -2, and is raised to 0.
    return std::max(0, static_cast<int32_t>(product));
}

bool IsVariationIndexValid(int32_t instrumentId, int32_t index)
{
    const VariationInfo* row = FindInstrumentVariations(instrumentId);
    return row == nullptr || (index >= 0 && index < static_cast<int32_t>(row->variationNames.size()));
}

int32_t GetVariationRowCount(int32_t instrumentId)
{
    const VariationInfo* row = FindInstrumentVariations(instrumentId);
    return row == nullptr || row->variationNames.empty() ? 1
                                                         : static_cast<int32_t>(row->variationNames.size());
}

} // namespace Brenvik::JuceBrenvikLib
