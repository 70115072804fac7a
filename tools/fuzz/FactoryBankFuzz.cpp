// The factory bank's files: a preset's readable source as the bank's build
// reads it, and at start-up the bank's featured list and preset files as the
// init preset search reads them (the input is both, so that a list without a
// usable item falls through to the bank folder's file). Each is read, or
// refused with its documented error; a source the build reads is a preset
// its writer writes, which reads back the same.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <sstream>
#include <string>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/presetgen/FactoryPresets.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamModifierDefaultPreset.h"

MORV_FUZZ_TARGET(fuzz_factory_bank)
{
    static const std::map<std::string, float> defaults = Brenvik::PresetGen::ReadPresetParameterDefaults();
    static const Brenvik::testing::TempFolder folder;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        Brenvik::JuceBrenvikLib::PresetData built =
            Brenvik::PresetGen::BuildFactoryPreset(text, "Fuzzed.txt", {}, defaults);
        // What WritePresetFile proves before it writes, without the disk.
        std::stringstream written;
        Brenvik::JuceBrenvikLib::PresetData copy = built;
        Brenvik::JuceBrenvikLib::WritePresetDataToStream(written, copy);
        Brenvik::JuceBrenvikLib::PresetData again;
        try
        {
            Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(again, written);
        }
        catch (const std::exception&)
        {
            std::abort();
        }
        if (!(again == copy))
            std::abort();
    }
    catch (const Brenvik::CException&)
    {
    }

    folder.Write("Presets/Morv V/presets.featured.xml", text);
    folder.Write("Presets/Morv V/Factory/Factory/Fuzzed", text);
    Brenvik::WrapperLib::DefaultPresetSources sources;
    sources.presetsRoot = folder / "Presets";
    Brenvik::JuceBrenvikLib::PresetData preset;
    Brenvik::WrapperLib::InitDefaultPreset("", sources, preset);
    return 0;
}
