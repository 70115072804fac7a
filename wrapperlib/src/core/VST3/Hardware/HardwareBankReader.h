#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::WrapperLib
{

// A keyboard's preset bank file as a reader of its format gives it: per
// preset a name and the values it sets, by parameter name.
class HardwareBankReader
{
public:
    virtual ~HardwareBankReader() = default;
    virtual size_t GetPresetCount() const = 0;
    virtual std::string GetPresetName(size_t preset) const = 0;
    virtual std::vector<std::pair<std::string, float>> GetPresetValues(size_t preset) const = 0;
    virtual std::vector<std::pair<std::string, std::string>> GetPresetTexts(size_t preset) const = 0;
};

// The bank's presets as presets of this instrument in bank bankName +
// "_Sysex": numbered "01 " on when the bank holds more than one, names
// without the characters a file name cannot hold (the file's own name for
// one left empty).
std::vector<JuceBrenvikLib::PresetData>
ReadHardwareBank(const HardwareBankReader& reader, const std::string& path, const std::string& bankName);

} // namespace Brenvik::WrapperLib
