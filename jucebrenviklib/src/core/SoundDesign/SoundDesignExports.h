#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

// The texts the sound-design exports write, apart from the tasks that write
// them (SoundDesignerModeController).
namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

inline constexpr const char* kPresetCsvSeparator = ";";
// The extension of the bank archive inside an in-app delivery.
inline constexpr const char* kBankFileExtension = "bank";

// A pack or preset name as one file name: no folder separators, and
// fallback for a name that would name no file or a folder above.
std::string ExportFileName(const std::string& name, const std::string& fallback);
// "Preset;Designer;Bank;Instrument;Type;Subtype;Artist;Comment;".
std::string PresetCsvHeader();
// Eight fields; the comment's ";" become ".".
std::string PresetCsvLine(const PresetDataId& id);
// Each designer once, followed by " , "; a name already inside the text so
// far is left out.
std::string GatherDesigners(const std::vector<PresetDataId>& presets);
// The player (60), then 22, 66 and 48 when every preset is of that
// instrument.
std::vector<int32_t> PackHosts(const std::vector<PresetDataId>& presets);
// The pack information file's text.
std::string BuildPackInfoYaml(const std::string& pack, const std::vector<PresetDataId>& presets);

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
