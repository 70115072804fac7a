#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{
class PresetBrowserController;
}

namespace Brenvik::WrapperLib
{

class DRW3Browser;
class MidiControllerBrowser;

// The keyboards' display as the part pages and lights use it: the display
// channel and the ziderivid model's screens, the model driven, the screens
// that browse, and the preset shown. Message thread.
class IHardwareDisplay
{
public:
    virtual ~IHardwareDisplay() = default;

    // Writes payload into "Hardware Display"; remember keeps it as what
    // shows again after a temporary display.
    virtual void SetHardwareDisplay(const std::string& payload, bool remember) = 0;
    // The ziderivid model's three payloads, at most once per fast period.
    virtual void SendScreen(const std::string& screen, const std::string& title,
                            const std::string& buttons) = 0;
    // The last screen and title again, over another buttons line.
    virtual void ResendScreen(const std::string& buttons) = 0;

    virtual bool IsDorvel3() const = 0;
    virtual bool IsDorvelZiderivid3() const = 0;
    virtual bool IsSabrel3() const = 0;
    // The third model's controller-screen tree shows what it can itself.
    virtual bool HasScreenTree() const = 0;
    // Null without one.
    virtual MidiControllerBrowser* GetControllerBrowser() const = 0;
    // The ziderivid model's browsing states.
    virtual DRW3Browser& GetDrw3Browser() = 0;

    // The shown preset again, with the preset manager's modified mark.
    virtual void RedisplayPreset() = 0;
    // Edits marked the shown preset modified.
    virtual bool IsPresetModified() const = 0;
    virtual void DisplayCurrentPreset(bool enterBrowsingState) = 0;
    // Throws std::runtime_error without a browser controller.
    virtual JuceBrenvikLib::PresetBrowserController& RequireBrowser() const = 0;
};

} // namespace Brenvik::WrapperLib
