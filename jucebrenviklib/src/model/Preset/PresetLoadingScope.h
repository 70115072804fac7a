#pragma once

#include <cstdint>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

// Parameter writes of a preset change are bracketed by the loading flag, so
// that the host side takes them as one preset load; the flag is cleared
// whatever leaves the scope.
class PresetLoadingScope
{
public:
    PresetLoadingScope(IPresetManager& manager, int32_t child) : mManager(manager), mChild(child)
    {
        mManager.SetPresetLoading(true, mChild);
    }
    ~PresetLoadingScope() { mManager.SetPresetLoading(false, mChild); }
    PresetLoadingScope(const PresetLoadingScope&) = delete;
    PresetLoadingScope& operator=(const PresetLoadingScope&) = delete;

private:
    IPresetManager& mManager;
    int32_t mChild;
};

} // namespace Brenvik::JuceBrenvikLib
