/*
 * Passes the preset browser's display requests on to the connected keyboard. Each method wraps a
 * hardware call in a lambda and hands it, with a short label, to UpdateKeyboard, which forwards
 * both to the preset manager. The OutputHWManager reaches the code only as the lambda's argument,
 * so nothing here stores it.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetHardwareOutput.h"

#include <functional>

#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The null check on the manager lives here alone, so a new hardware call should go through this
// helper rather than use mPresetManager directly.
void UpdateKeyboard(WrapperLib::PresetManager* manager, const char* what,
                    const std::function<void(WrapperLib::OutputHWManager&)>& update)
{
    if (manager != nullptr)
        manager->UpdateKeyboard(what, update);
}

} // namespace

void PresetHardwareOutput::SendBrowsingInfoToHardware(const BrowsingInfo& info)
{
    UpdateKeyboard(mPresetManager, "browsing",
                   [&info](WrapperLib::OutputHWManager& hardware) { hardware.SendBrowsingInfo(info); });
}

void PresetHardwareOutput::SendPresetInfoToHardware(const PresetDataId& id)
{
    UpdateKeyboard(mPresetManager, "preset",
                   [&id](WrapperLib::OutputHWManager& hardware)
                   {
                       // Only the id is filled in; the other fields keep their defaults, so the
                       // display has to work from the id.
                       PresetData preset;
                       preset.id = id;
                       hardware.DisplayPreset(preset, {});
                   });
}

std::string PresetHardwareOutput::GetHardwareLikedMark()
{
    // The lambda writes into this local by reference, so it has to run before UpdateKeyboard
    // returns. The mark stays empty if the lambda does not run, as with a null manager.
    std::string mark;
    UpdateKeyboard(mPresetManager, "liked mark",
                   [&mark](WrapperLib::OutputHWManager& hardware) { mark = hardware.GetFavoriteMark(); });
    return mark;
}

void PresetHardwareOutput::SendCurrentPresetToHardware(bool enterBrowsing)
{
    UpdateKeyboard(mPresetManager, "current preset",
                   [enterBrowsing](WrapperLib::OutputHWManager& hardware)
                   { hardware.DisplayCurrentPreset(enterBrowsing); });
}

void PresetHardwareOutput::SetHardwarePart(int32_t part)
{
    UpdateKeyboard(mPresetManager, "part",
                   [part](WrapperLib::OutputHWManager& hardware)
                   { hardware.GetParts().SelectPartToLoad(part); });
}

void PresetHardwareOutput::SelectHardwareMainPart()
{
    UpdateKeyboard(mPresetManager, "main part",
                   [](WrapperLib::OutputHWManager& hardware) { hardware.GetParts().SelectLiveSlot(); });
}

void PresetHardwareOutput::StartHardwarePresetBrowsing()
{
    UpdateKeyboard(mPresetManager, "preset browsing",
                   [](WrapperLib::OutputHWManager& hardware) { hardware.StartPresetBrowsing(); });
}

void PresetHardwareOutput::ShowFavoritesOnHardware(bool shown)
{
    UpdateKeyboard(mPresetManager, "liked mode",
                   [shown](WrapperLib::OutputHWManager& hardware) { hardware.SetLikedMode(shown); });
}

} // namespace Brenvik::JuceBrenvikLib
