#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

bool PresetManager::HasLoaderThread() const
{
    return mController != nullptr && mController->GetPresetManager() == this;
}

bool PresetManager::RequestPresetLoad(const JuceBrenvikLib::PresetToLoad& request)
{
    if (!request.asynchronous)
    {
        // Requests still waiting for the worker are older than this one:
        // they would replace it once they ran.
        if (mLoader != nullptr && !mLoader->IsIdle())
            mLoader->Flush();
        return IPresetManager::RequestPresetLoad(request);
    }
    LoadRequest(request);
    return true;
}

bool PresetManager::LoadPresetData(JuceBrenvikLib::PresetData& preset,
                                   const JuceBrenvikLib::PresetToLoad& request)
{
    return ApplyLoadedPreset(request, preset);
}

} // namespace Brenvik::WrapperLib
