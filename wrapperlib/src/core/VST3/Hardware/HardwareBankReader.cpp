/*
 * Turns each preset a bank reader offers into a PresetData, in the reader's order. The name is
 * cleaned and numbered first, then the fixed id fields are filled in, and the values and texts are
 * copied by parameter name. An empty bank gives an empty vector.
 */
#include "wrapperlib/src/core/VST3/Hardware/HardwareBankReader.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Refused characters go first, so the trim also takes blanks they leave at the ends: "* Pad/1 "
// becomes " Pad1 " and then "Pad1". A name of nothing but such characters and blanks comes back
// empty.
std::string CleanPresetName(std::string name)
{
    static constexpr std::string_view kRefused = "\\/:*?\"<>|";
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return kRefused.find(c) != std::string_view::npos; }),
               name.end());
    const size_t first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = name.find_last_not_of(" \t\r\n");
    return name.substr(first, last - first + 1);
}

} // namespace

std::vector<JuceBrenvikLib::PresetData> ReadHardwareBank(const HardwareBankReader& reader,
                                                         const std::string& path, const std::string& bankName)
{
    const size_t count = reader.GetPresetCount();
    std::vector<JuceBrenvikLib::PresetData> presets;
    presets.reserve(count);
    for (size_t n = 0; n < count; ++n)
    {
        std::string prefix;
        if (count != 1)
            prefix = (n < 9 ? "0" : "") + std::to_string(n + 1) + " ";
        std::string name = CleanPresetName(reader.GetPresetName(n));
        if (name.empty())
            name = std::filesystem::path(path).stem().string();
        JuceBrenvikLib::PresetData& preset = presets.emplace_back();
        preset.id.pack = bankName + "_Sysex";
        preset.id.name = prefix + name;
        preset.id.type = "Keys";
        preset.id.soundDesigner = "SysEx";
        preset.id.mode = 0;
        preset.id.instrumentId = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);
        // A parameter the reader lists twice keeps its last value.
        for (const auto& [key, value] : reader.GetPresetValues(n))
            preset.paramValues[key] = value;
        for (const auto& [key, text] : reader.GetPresetTexts(n))
            preset.paramTexts[key] = text;
    }
    return presets;
}

} // namespace Brenvik::WrapperLib
