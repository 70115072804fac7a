// Preset files and host states: refused with an archive error, or a preset
// that writes back into an archive which reads back equal.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "tools/fuzz/FuzzTarget.h"

using Brenvik::JuceBrenvikLib::PresetData;

namespace
{

// Values are stored with 8 significant digits: equal within that.
bool SameValues(const PresetData& a, const PresetData& b)
{
    if (a.paramValues.size() != b.paramValues.size())
        return false;
    for (auto itA = a.paramValues.begin(), itB = b.paramValues.begin(); itA != a.paramValues.end();
         ++itA, ++itB)
    {
        const float scale = std::max({1.0f, std::fabs(itA->second), std::fabs(itB->second)});
        if (itA->first != itB->first || std::fabs(itA->second - itB->second) > 1e-6f * scale)
            return false;
    }
    return true;
}

} // namespace

MORV_FUZZ_TARGET(fuzz_preset_archive)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    PresetData preset;
    try
    {
        Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(preset, input);
    }
    // Archive errors and refused versions; anything else is a fault.
    catch (const std::runtime_error&)
    {
        return 0;
    }
    catch (const Brenvik::CException&)
    {
        return 0;
    }
    std::stringstream written;
    Brenvik::JuceBrenvikLib::WritePresetDataToStream(written, preset);
    PresetData again;
    Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(again, written);
    if (!(again.id == preset.id) || again.paramTexts != preset.paramTexts ||
        again.children != preset.children || again.childrenParts != preset.childrenParts ||
        !SameValues(again, preset))
        std::abort();
    return 0;
}
