#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brenvik::render
{

// One "key=value" line of a parameter file: the key is a parameter's full
// name or its numeric id, the value normalised to 0..1.
struct ParameterSetting
{
    int line = 0;
    std::string key;
    float value = 0.0f;
};

struct ResolvedParameter
{
    uint32_t id = 0;
    float value = 0.0f;
};

// Largest parameter file read.
constexpr std::size_t kMaxParameterFileBytes = 1u << 20;

// Blank lines and lines starting with '#' are skipped; spaces around keys and
// values are ignored. Throws CException naming source and line at fault.
std::vector<ParameterSetting> ParseParameterText(const std::string& text, const std::string& source);
std::vector<ParameterSetting> ReadParameterFile(const std::string& path);

// Maps keys to ids through names (full name to id); numeric keys must be one
// of the ids in names. Throws CException on an unknown key.
std::vector<ResolvedParameter> ResolveParameters(const std::vector<ParameterSetting>& settings,
                                                 const std::map<std::string, uint32_t>& names,
                                                 const std::string& source);

} // namespace Brenvik::render
