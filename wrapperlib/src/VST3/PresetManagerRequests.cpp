/*
 * Translates the library's load requests into the worker's form. Asynchronous ones go to
 * LoadRequest, others to the base class, and preset data already in hand goes to
 * ApplyLoadedPreset.
 */
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/PresetBrowser/PresetLoader.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

PresetToLoadInfo ToWorkerRequest(const JuceBrenvikLib::PresetToLoad& request)
{
    PresetToLoadInfo info;
    info.mName = request.path;
    info.mSlot = request.slot;
    // The modified mark travels as the notify flag.
    info.mNotify = request.markModified;
    info.mAsynchronous = request.asynchronous;
    return info;
}

} // namespace

void PresetManager::RequestPresetLoad(const JuceBrenvikLib::PresetToLoad& request)
{
    // The base call below is qualified by class, since an unqualified one would call this override
    // again.
    if (request.asynchronous)
        LoadRequest(ToWorkerRequest(request));
    else
        IPresetManager::RequestPresetLoad(request);
}

bool PresetManager::LoadPresetData(JuceBrenvikLib::PresetData& preset,
                                   const JuceBrenvikLib::PresetToLoad& request)
{
    return ApplyLoadedPreset(ToWorkerRequest(request), preset);
}

void PresetManager::RecordPresetOpened(const std::string& path)
{
    if (mBrowserController != nullptr)
        mBrowserController->SetTimeLastOpen(path);
}

} // namespace Brenvik::WrapperLib
