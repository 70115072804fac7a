#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserControllerHooks.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::WrapperLib
{
class PresetManager;
}

namespace Brenvik::JuceBrenvikLib
{

// What the browser tells the connected keyboard's display: every call goes
// to the preset manager's hardware output, and does nothing without one.
// Message thread.
class PresetHardwareOutput
{
public:
    using BrowsingInfo = PresetBrowserControllerHooks::BrowsingInfo;

    explicit PresetHardwareOutput(WrapperLib::PresetManager* presetManager) : mPresetManager(presetManager) {}

    // The browsing walk's record, a preset by its id, the current preset
    // (flag: the display enters browsing), a part to add or replace (0 the
    // current preset), the main part, and preset browsing.
    void SendBrowsingInfoToHardware(const BrowsingInfo& info);
    void SendPresetInfoToHardware(const PresetDataId& id);
    // The mark the display shows beside a liked preset.
    std::string GetHardwareLikedMark();
    void SendCurrentPresetToHardware(bool enterBrowsing);
    void SetHardwarePart(int32_t part);
    void SelectHardwareMainPart();
    void StartHardwarePresetBrowsing();
    // The keyboard's screens show whether the favourites are listed.
    void ShowFavoritesOnHardware(bool shown);

private:
    WrapperLib::PresetManager* mPresetManager;
};

} // namespace Brenvik::JuceBrenvikLib
