#pragma once

#include <map>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

// The product's factory bank from its readable source: one parameter-list
// file per preset (lines "@Key=text" for the preset's name and metadata,
// "Name=value" for parameters, normalised) over a shared base file, written
// as preset files through the product's preset archive.
namespace Brenvik::PresetGen
{

// Every parameter a preset keeps, by name, at its value in a fresh engine.
std::map<std::string, float> ReadPresetParameterDefaults();

// One source file's text into a preset of the factory bank: defaults, then
// the base's values, then the file's own. Throws CException naming source
// and line for an unknown parameter, a value outside [0, 1], an unknown or
// missing key, or a name that cannot be a file name.
JuceBrenvikLib::PresetData BuildFactoryPreset(const std::string& text, const std::string& source,
                                              const std::string& baseText,
                                              const std::map<std::string, float>& defaults);

struct FactoryBank
{
    std::vector<JuceBrenvikLib::PresetData> presets;
    // "Morv V/Factory/<bank>/<name>" of the presets marked "@Default=1".
    std::vector<std::string> featured;
};

// Every "*.txt" of folder but the base "_Base.txt", in name order. Two
// presets of one name in a bank are refused.
FactoryBank ReadFactoryBank(const std::string& folder, const std::map<std::string, float>& defaults);

// Writes the bank below presetsRoot: "<product>/Factory/<bank>/<name>" and
// "<product>/presets.featured.xml". Throws CException when a file cannot be
// written.
void WriteFactoryBank(const FactoryBank& bank, const std::string& presetsRoot);

} // namespace Brenvik::PresetGen
