#pragma once

#include <string>

namespace Brenvik::WrapperLib
{

class Preferences;

// The parameter, actions, GUI and MIDI preference files of the plug-in's
// base name, found in the resources. The paths are open for tests, which
// point them at files of their own.
class ResourcePaths
{
public:
    // The preferences of slot 0 in the normal and the live-preset set, whose
    // folder follows the resources folder.
    ResourcePaths(Preferences& preferences, Preferences& livePreferences)
        : mPreferences(preferences), mLivePreferences(livePreferences)
    {
    }
    ResourcePaths(const ResourcePaths&) = delete;
    ResourcePaths& operator=(const ResourcePaths&) = delete;

    // Finds the files of a base name (the module's file name) and makes the
    // parameter file's folder the resources folder.
    void Locate(const std::string& baseName);
    // The base name the resources are looked up by: the module file's name
    // without a leading "lib".
    static std::string GetResourceBaseName(const std::string& modulePath);
    // The factory bank's folder in the bundle's resources; empty without a
    // resources folder.
    static std::string GetBundledPresetsFolder();
    // The product's own file of controllers in the maker's shared folder
    // (its device map and its MIDI-learn configurations); empty, with the
    // reason in why, without a shared folder.
    static std::string GetProductControllerFile(std::string& why);

    std::string mParamXML;
    std::string mActionsXML;
    // Empty without a device map.
    std::string mMidiPrefsPath;
    std::string mGUIXML;
    // The view file's name, as looked for.
    std::string mGUIXMLName;

private:
    Preferences& mPreferences;
    Preferences& mLivePreferences;
};

} // namespace Brenvik::WrapperLib
