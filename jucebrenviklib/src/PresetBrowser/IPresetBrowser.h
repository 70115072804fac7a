#pragma once

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;

// What the browser's parts (bank tiles, lists) ask of the preset browser
// they report to. Message thread only.
class IPresetBrowser
{
public:
    virtual ~IPresetBrowser() = default;

    // Null while the browser has no controller.
    virtual PresetBrowserController* GetController() const = 0;
    // Shows the banks and presets again.
    virtual void Refresh() = 0;
};

} // namespace Brenvik::JuceBrenvikLib
