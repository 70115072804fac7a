#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

// Brings the sample references of factory presets in line with the factory
// sample folders of the instrument's component, in the development tree
// beside the plug-in binary. A tool for the people who build the factory
// content.
namespace Brenvik::JuceBrenvikLib
{

// The two trees the helper works between.
struct SampleHelperFolders
{
    // Holds "jucebrenviklib/data/resources/samples/SamplesParameters.xml"
    // and the components' folders: the parent of the binary's folder.
    std::string devTree;
    // Holds the installed "sample" folder: the parent of the resources.
    std::string installed;

    static SampleHelperFolders FromBinary();
};

struct SampleEntry
{
    std::string paramName;
    int32_t preview = 0;
};

// The sample parameters of one instrument, from "SamplesParameters.xml".
struct SampleHelper
{
    std::vector<SampleEntry> entries;
    std::string folderName;
    bool exportAll = false;
    std::vector<std::string> exportSubfolders;
};

// None when the instrument has no sample entries (or the file is missing).
// A malformed file throws.
std::optional<SampleHelper> GetSampleHelper(int32_t instrumentId, const SampleHelperFolders& folders);

// "Factory", "Brenvik" or "VornelTides" as the path's first component.
bool IsFactorySamplePath(const std::string& path);

// Clears preview slots, copies missing factory samples into the
// component's folder and re-points user samples found there; returns what
// could not be put right, one line each. changed: a parameter was
// rewritten.
std::string CheckAndFixPresetSamples(PresetData& preset, bool& changed, const SampleHelperFolders& folders);

} // namespace Brenvik::JuceBrenvikLib
