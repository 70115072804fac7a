#include "wrapperlib/src/core/VST3/Presets/PresetBrowserLink.h"

namespace Brenvik::WrapperLib
{

std::string PresetBrowserLink::FindPresetFilePath(const JuceBrenvikLib::PresetDataId& id)
{
    return mController != nullptr ? mController->FindPresetFilePath(id) : std::string();
}

bool PresetBrowserLink::AddOrUpdatePresetInBrowser(const JuceBrenvikLib::PresetDataId& id,
                                                   const std::string& path)
{
    return mController == nullptr || mController->AddOrUpdatePreset(id, path);
}

void PresetBrowserLink::RefreshPresetBrowser(bool viewFlag)
{
    if (mController != nullptr)
        mController->ListState().RequestRefresh(viewFlag);
}

JuceBrenvikLib::PresetBrowserModel* PresetBrowserLink::GetPresetDatabase()
{
    return mController != nullptr ? mController->GetModel() : nullptr;
}

void PresetBrowserLink::UpdatePresetBrowserLists()
{
    if (mController != nullptr)
        mController->UpdateSmartFilledControllers(true);
}

void PresetBrowserLink::NotifyPresetSavedToBrowser(const JuceBrenvikLib::PresetData& preset)
{
    if (mController != nullptr)
        mController->Host().NotifyPresetSaved(preset);
}

void PresetBrowserLink::RecordPresetOpened(const std::string& path)
{
    if (mController != nullptr)
        SetTimeLastOpen(*mController, path);
}

} // namespace Brenvik::WrapperLib
