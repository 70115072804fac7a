/*
 * Holds the variations of each instrument in one map, built at the first call and shared by every
 * lookup. It is never changed afterwards, so pointers from FindInstrumentVariations stay valid.
 */
#include "jucebrenviklib/src/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{

const std::map<int32_t, VariationInfo>& InstrumentVariations()
{
    static const std::map<int32_t, VariationInfo> table = []
    {
        std::map<int32_t, VariationInfo> rows;
        // Id 0 has a row, so looking it up does not give null.
        rows.emplace(0, VariationInfo{"", {"Undefined"}});
        rows.emplace(26, VariationInfo{"Voice1_Ormund_Voice_EditMode", {"Ormund", "Ormund", "Ormund"}});
        // A name's position is its variation index: "Mono" is 1 here but 2 in the three-name rows
        // below.
        for (int32_t id : {20, 29, 30, 33, 40, 41, 42, 44, 45, 46, 54, 55, 56, 61, 63, 64})
            rows.emplace(id, VariationInfo{"Variations", {"Stereo", "Mono"}});
        for (int32_t id : {79, 90, 99})
            rows.emplace(id, VariationInfo{"Variations", {"Stereo", "MonoToStereo", "Mono"}});
        for (int32_t id : {95, 100, 104})
            rows.emplace(id, VariationInfo{"Variations", {"Stereo", "MonoToStereo"}});
        return rows;
    }();
    return table;
}

const VariationInfo* FindInstrumentVariations(int32_t instrumentId)
{
    const auto& table = InstrumentVariations();
    const auto it = table.find(instrumentId);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace Brenvik::JuceBrenvikLib
