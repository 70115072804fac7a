#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::WrapperLib
{

class Preferences;
class PresetManager;

// The preset browser of a preset manager, made and set up: where its
// database lives and which instruments it shows (from the GUI file), its
// factory presets root, and whether it is the store's. Without a preset
// manager nothing is made. Message thread.
class PresetBrowserSetup
{
public:
    // preferences: the first slot's, which hold the store's address and
    // keep what the store writes.
    PresetBrowserSetup(PresetManager* manager, Preferences& preferences)
        : mManager(manager), mPreferences(preferences)
    {
    }

    // Where the preset database lives and which instruments the browser
    // shows, from the GUI file; the store is on for a product with the
    // audio preview or with a store address in the preferences. An unknown
    // instrument name throws CException; a manager left without its browser
    // std::runtime_error.
    void ConfigurePresetDatabase(const std::string& guiXmlPath, bool urlAudioPlayer);
    void CreateBrowserController(const std::string& databasePath, const std::vector<std::string>& names,
                                 bool store);
    // The pack download service's reports: they reach the browser when it
    // is the store's. Product id 0 is no pack.
    void NotifyPackDownloadProgress(int32_t productId, float progress);
    void NotifyPackDownloadCompleted(int32_t productId, bool success, const std::string& part);

private:
    PresetManager* mManager;
    Preferences& mPreferences;
};

} // namespace Brenvik::WrapperLib
