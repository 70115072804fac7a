#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{
using JuceBrenvikLib::PresetLoadFlags;
using JuceBrenvikLib::PresetLoadOrigin;

bool PresetManager::LoadChosenPreset(const JuceBrenvikLib::PresetDataId& id, int32_t child)
{
    // A menu's choice is a file of the browser's: it loads by the same road,
    // with the same checks.
    const std::string path = mBrowser.FindPresetFilePath(id);
    if (path.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not find the file of ", id.name);
        return false;
    }
    return mBrowser.Get()->LoadPresetFromPath(PresetLoadOrigin::kImmediate, child, path,
                                              PresetLoadFlags::kEditor);
}

} // namespace Brenvik::WrapperLib
