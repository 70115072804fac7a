#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserModel;
struct PresetData;
struct PresetDataId;

// What the saving of imported presets asks of the preset manager. Message
// thread.
class IPresetImportTargets
{
public:
    virtual ~IPresetImportTargets() = default;

    // The browser's database; null without a browser.
    virtual PresetBrowserModel* GetPresetDatabase() = 0;
    virtual bool PresetFileExists(const PresetDataId& id) = 0;
    // Saves a preset into its bank's folder; false when it could not.
    virtual bool SavePreset(const PresetData& preset, bool keepInstrumentVersion) = 0;
    virtual void UpdateBrowserLists() = 0;
    // Held while the saves leave the browser's lists alone.
    virtual void HoldListRefresh(bool held) = 0;
    // The file name under which an imported bank image waits.
    virtual const std::string& GetBankImageFileName() const = 0;
};

} // namespace Brenvik::JuceBrenvikLib
