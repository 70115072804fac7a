#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{
struct PresetData;
}

namespace Brenvik::WrapperLib
{

// Where the starting ("init") preset of a bank is looked for.
struct DefaultPresetSources
{
    // The factory presets' root folder.
    std::string presetsRoot;
    // The read-only factory bank shipped in the bundle's resources, searched
    // when the presets root has none; empty: not searched.
    std::string bundledPresetsRoot;
    // The user's default preset file for the bank; empty when there is none.
    std::string defaultPresetFile;
    std::string productName = "Morv V";
};

// The presets' root, looked up on every call: the folder "preset" beside the
// resources folder when it is there, else the maker's machine-wide
// "Brenvik/Presets" when that is there, else the "preset" folder of the
// product's settings folder (the bundle may be read-only; without a settings
// folder, the one beside the resources). Nothing is made. Logged.
std::string GetFactoryPresetsRootFolder();

// The init preset path of a bank: the user's default preset file when it
// exists, else the first matching item of the product's
// "presets.featured.xml", else the first visible file of the factory bank
// folder (bank "Factory" when none is given); empty when none is found.
// The list and the folder are looked for below the presets root, then below
// the bundled root; a preset found there is given by its full path.
// Logs "[InitDefaultPreset] Bank:<bank> Preset:<path>".
std::string FindInitPresetPath(const std::string& bank, const DefaultPresetSources& sources);

// Reads the bank's init preset into preset with the compatibility updates
// applied. A missing preset or an unreadable archive is logged and gives
// false; nothing is thrown.
bool InitDefaultPreset(const std::string& bank, const DefaultPresetSources& sources,
                       JuceBrenvikLib::PresetData& preset);

} // namespace Brenvik::WrapperLib
