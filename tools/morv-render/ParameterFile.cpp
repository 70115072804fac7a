/*
 * Reads parameter settings from key=value text and turns their keys into parameter ids.
 * ReadParameterFile loads the file and hands it to ParseParameterText, which checks form and range
 * line by line; ResolveParameters then checks each key against the name map. Line numbers travel
 * with the settings, so both stages can report a fault as source:line.
 */
#include "tools/morv-render/ParameterFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"

namespace Brenvik::render
{
namespace
{

// The carriage return is included because getline splits at the newline only and leaves it on
// lines that end in CRLF.
constexpr std::string_view kBlanks = " \t\r\n";

std::string Where(const std::string& source, int line)
{
    return source + ":" + std::to_string(line) + ": ";
}

bool ParseNumber(const std::string& text, double& number)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(number);
}

// With nine digits at most, the largest value, 999999999, fits 32 bits. A longer run of digits
// returns false and is then looked up as a name.
bool ParseId(const std::string& text, uint32_t& id)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = static_cast<uint32_t>(std::stoul(text));
    return true;
}

} // namespace

std::vector<ParameterSetting> ParseParameterText(const std::string& text, const std::string& source)
{
    std::vector<ParameterSetting> settings;
    std::istringstream lines(text);
    std::string raw;
    int line = 0;
    while (std::getline(lines, raw))
    {
        // Counted before blank lines and comments are skipped, so the number matches the line in
        // the file.
        ++line;
        const std::string content = TrimCharacters(raw, kBlanks);
        if (content.empty() || content[0] == '#')
            continue;
        const size_t equals = content.find('=');
        if (equals == std::string::npos)
            BRENVIK_THROW(Where(source, line) + "expected key=value, found \"" + content + "\"");
        ParameterSetting setting;
        setting.line = line;
        setting.key = TrimCharacters(std::string_view(content).substr(0, equals), kBlanks);
        const std::string value = TrimCharacters(std::string_view(content).substr(equals + 1), kBlanks);
        if (setting.key.empty())
            BRENVIK_THROW(Where(source, line) + "missing parameter name before '='");
        double number = 0.0;
        if (!ParseNumber(value, number))
            BRENVIK_THROW(Where(source, line) + "value of " + setting.key + " is not a number: \"" + value +
                          "\"");
        // Tested as a double, before the narrowing: 1.00000001 is refused here but would round to
        // 1 as a float.
        if (number < 0.0 || number > 1.0)
            BRENVIK_THROW(Where(source, line) + "value of " + setting.key + " is outside 0..1: " + value);
        setting.value = static_cast<float>(number);
        settings.push_back(setting);
    }
    return settings;
}

std::vector<ParameterSetting> ReadParameterFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        BRENVIK_THROW("cannot open the parameter file " + path);
    std::string text;
    // One byte more than the limit, so that a file that is too long shows in the count read.
    text.resize(kMaxParameterFileBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad())
        BRENVIK_THROW("cannot read the parameter file " + path);
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxParameterFileBytes)
        BRENVIK_THROW("parameter file too large: " + path);
    return ParseParameterText(text, path);
}

std::vector<ResolvedParameter> ResolveParameters(const std::vector<ParameterSetting>& settings,
                                                 const std::map<std::string, uint32_t>& names,
                                                 const std::string& source)
{
    // The map is keyed by name, so its ids are gathered in a set for checking numeric keys.
    std::set<uint32_t> ids;
    for (const auto& [name, id] : names)
        ids.insert(id);
    std::vector<ResolvedParameter> resolved;
    resolved.reserve(settings.size());
    for (const ParameterSetting& setting : settings)
    {
        uint32_t id = 0;
        if (ParseId(setting.key, id))
        {
            if (ids.count(id) == 0)
                BRENVIK_THROW(Where(source, setting.line) + "no parameter with id " + setting.key);
        }
        else
        {
            const auto found = names.find(setting.key);
            if (found == names.end())
                BRENVIK_THROW(Where(source, setting.line) + "no parameter named " + setting.key);
            id = found->second;
        }
        // Order and repeats are kept: a name and the id of the same parameter give two entries.
        resolved.push_back({id, setting.value});
    }
    return resolved;
}

} // namespace Brenvik::render
