/*
 * Holds three fixed maps and the small queries over them. Each map sits in a function-local static
 * and is handed out by reference, so start-up code of other units can read it too. Display names
 * fall back to the instrument table, and the succession and rename queries take one step per call.
 */
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"

#include <utility>

#include "basictools/KeptStatic.h"

#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

const std::map<int32_t, std::string>& InstrumentShortNames()
{
    static const KeptStatic<std::map<int32_t, std::string>> names(
        []
        {
            // ApplyProductRenameMap searches these by value, so the short names have to stay
            // distinct.
            return std::map<int32_t, std::string>{
                {11, "Cor. ORGAN"}, {60, "Multi"},       {69, "Sampler"},   {77, "Vel. HARP"},
                {78, "Vel. CHOIR"}, {82, "Vel. BRASS"},  {84, "Vel. KEYS"}, {86, "Vel. WINDS"},
                {96, "Vel. BELLS"}, {101, "Vel. DRUMS"},
            };
        });
    return names.Get();
}

const std::map<uint32_t, uint32_t>& SupersededInstruments()
{
    static const KeptStatic<std::map<uint32_t, uint32_t>> successors(
        []
        {
            // Chains are stored link by link: 16 leads to 28 and 28 to 73, so a caller after the
            // newest version has to repeat the lookup.
            constexpr std::pair<uint32_t, uint32_t> pairs[] = {
                {1, 60},  {18, 38}, {4, 72}, {7, 58},  {3, 94}, {8, 103},
                {16, 28}, {28, 73}, {6, 68}, {17, 59}, {9, 88},
            };
            return std::map<uint32_t, uint32_t>(std::begin(pairs), std::end(pairs));
        });
    return successors.Get();
}

const std::map<std::string, std::string>& ProductRenames()
{
    static const KeptStatic<std::map<std::string, std::string>> renames(
        []
        {
            return std::map<std::string, std::string>{
                {"Halvec 4", "Halvec V"},
                {"Morv Synth", "Morv V"},
                {"Rimeline Chorus", "Rime Chorus"},
            };
        });
    return renames.Get();
}

std::string DisplayNameOfInstrument(int32_t id)
{
    const auto& shortNames = InstrumentShortNames();
    if (const auto it = shortNames.find(id); it != shortNames.end())
        return it->second;
    return GetInstrumentBaseName(id);
}

bool IsSupersededInstrument(int32_t id)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    return id >= 0 && SupersededInstruments().count(static_cast<uint32_t>(id)) != 0;
}

int32_t GetSuccessorInstrument(int32_t id)
{
    if (id < 0)
        return 0;
    const auto& successors = SupersededInstruments();
    const auto it = successors.find(static_cast<uint32_t>(id));
    // 0 can stand for no successor because row 0 of the table is the empty entry.
    return it == successors.end() ? 0 : static_cast<int32_t>(it->second);
}

bool IsFormerProductName(const std::string& name)
{
    return ProductRenames().count(name) != 0;
}

std::string GetCurrentProductName(const std::string& name)
{
    const auto& renames = ProductRenames();
    const auto it = renames.find(name);
    // Needs no second lookup while no current name is itself listed as a former one.
    return it == renames.end() ? name : it->second;
}

} // namespace Brenvik::JuceBrenvikLib
