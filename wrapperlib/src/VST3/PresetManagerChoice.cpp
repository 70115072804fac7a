/*
 * Reads the preset data an id names and loads it with default options; the file path becomes
 * currentPresetPath only after the load succeeded, so both false returns come before that
 * assignment.
 */
#include <optional>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

bool PresetManager::LoadChosenPreset(const JuceBrenvikLib::PresetDataId& id, int32_t /*child*/)
{
    std::optional<JuceBrenvikLib::PresetData> preset = ReadPresetData(id);
    if (!preset)
    {
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not read data of ", id.name);
        return false;
    }
    const std::string path = FindPresetFilePath(id);
    if (LoadPreset(*preset, LoadOptions{}, 0) == 0)
        return false;
    currentPresetPath = path;
    return true;
}

} // namespace Brenvik::WrapperLib
