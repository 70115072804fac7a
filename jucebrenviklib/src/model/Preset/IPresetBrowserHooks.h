#pragma once

#include <string>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserModel;

// What the preset layer asks of the preset browser: the host wrapper's
// manager answers through its browser controller, every other manager
// neutrally, as without a browser. Message thread.
class IPresetBrowserHooks
{
public:
    virtual ~IPresetBrowserHooks() = default;

    virtual bool HasPresetBrowser() const { return false; }
    // The file the database knows for the id; empty when none.
    virtual std::string FindPresetFilePath(const PresetDataId& /*id*/) { return {}; }
    // A preset file was written: its rows are added or updated; false when
    // they could not be written.
    virtual bool AddOrUpdatePresetInBrowser(const PresetDataId& /*id*/, const std::string& /*path*/)
    {
        return true;
    }
    // The browser's filters and result list are computed afresh.
    virtual void RefreshPresetBrowser(bool /*viewFlag*/) {}
    virtual void NotifyPresetSavedToBrowser(const PresetData& /*preset*/) {}
    // The browser's preset database; null without one.
    virtual PresetBrowserModel* GetPresetDatabase() { return nullptr; }
    // The browser's filter lists and result list, computed afresh once
    // after many presets were added.
    virtual void UpdatePresetBrowserLists() {}
    // The file of the playlist's current preset entry; empty when none.
    virtual std::string GetPlaylistPresetPath() { return {}; }
    // A whole-instrument preset file passed its checks; the browser notes
    // when it was opened.
    virtual void RecordPresetOpened(const std::string& /*path*/) {}
};

} // namespace Brenvik::JuceBrenvikLib
