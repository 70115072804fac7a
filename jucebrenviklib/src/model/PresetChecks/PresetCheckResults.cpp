/*
 * Collects the findings of preset checks under their codes, each with its own copy of the preset,
 * and keeps them in step when a preset is repaired. A check appends entries in the order it finds
 * things, so each copy shows the preset at that moment. After a repair, entries are matched by
 * listedPath, which therefore has to follow a rename for the next repair to find them. The other
 * functions read parameters, build message texts and parse versions.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kArchiveHeaderStart = "22 serialization::archive 10 0 ";
// The start text is exactly 31 characters long, so index 31 is the first character after it and 32
// characters are enough to reach the version digit.
constexpr size_t kArchiveHeaderCompared = 31;
constexpr size_t kArchiveHeaderRead = 32;

// Copies these five members and nothing else, so whatever else the target holds stays as it was.
// Content that a finding has to carry must be listed here.
void CopyPresetContent(PresetData& to, const PresetData& from)
{
    to.paramValues = from.paramValues;
    to.paramTexts = from.paramTexts;
    to.id = from.id;
    to.children = from.children;
    to.childrenParts = from.childrenParts;
}

void ReportGuidelineLine(PresetCheckResultContainer& container, const PresetData& preset,
                         const std::string& line)
{
    BRENVIK_LOG("common", kLogWarning, line);
    FindOrInsertPresetCheckEntry(container, PresetCheckCode::kGuideline, line, preset);
}

// An optional "-" and the digits after it; 0 when there is no digit or the
// number does not fit.
int32_t ReadVersionNumber(const std::string& text)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        at = 1;
    int64_t value = 0;
    bool anyDigit = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        anyDigit = true;
        value = value * 10 + (text[at] - '0');
        // Tested after each digit, so value stays far below the int64_t limit however long the
        // text is. The bound is one above the int32_t maximum to let the digits of -2147483648
        // through; the same number without a minus is turned down after the loop.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return 0;
    }
    if (!anyDigit)
        return 0;
    value = negative ? -value : value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}

} // namespace

const std::vector<PresetCheckEntry>& PresetCheckResultContainer::Of(PresetCheckCode code) const
{
    static const std::vector<PresetCheckEntry> none;
    const auto it = entries.find(code);
    return it == entries.end() ? none : it->second;
}

size_t PresetCheckResultContainer::Count() const
{
    size_t count = 0;
    for (const auto& [code, list] : entries)
        count += list.size();
    return count;
}

PresetCheckEntry& FindOrInsertPresetCheckEntry(PresetCheckResultContainer& container,
                                               const PresetCheckCode& code, const std::string& message,
                                               const PresetData& preset)
{
    std::vector<PresetCheckEntry>& list = container.entries[code];
    // The reference returned to the caller lasts only until the next entry goes under the same
    // code, since the vector may then move its elements.
    PresetCheckEntry& entry = list.emplace_back();
    entry.code = code;
    entry.message = message;
    entry.path = GetPresetFilePath(preset.id,
                                   container.rootName + "/" + GetInstrumentName(preset.id.instrumentId, true),
                                   preset.id.isFactory);
    entry.listedPath = entry.path;
    CopyPresetContent(entry.preset, preset);
    return entry;
}

void AddPresetCheckMessage(PresetCheckResultContainer& container, PresetCheckCode code,
                           const std::string& message)
{
    PresetCheckEntry& entry = container.entries[code].emplace_back();
    entry.code = code;
    entry.message = message;
}

// fixed has to be a copy outside the container: the erase below would shift or destroy an entry it
// refers to, and it is still read afterwards.
void UpdatePresetCheckEntriesAfterFix(PresetCheckResultContainer& container, const PresetCheckEntry& fixed)
{
    const auto own = container.entries.find(fixed.code);
    if (own != container.entries.end())
    {
        std::vector<PresetCheckEntry>& list = own->second;
        for (auto it = list.begin(); it != list.end(); ++it)
        {
            // Only the first match goes. A second entry of the same code for this preset keeps its
            // old path and copy, because the loop over the other codes skips this one.
            if (it->listedPath == fixed.listedPath)
            {
                list.erase(it);
                break;
            }
        }
        if (list.empty())
            container.entries.erase(own);
    }
    for (auto& [code, list] : container.entries)
    {
        if (code == fixed.code)
            continue;
        for (PresetCheckEntry& entry : list)
        {
            if (entry.listedPath != fixed.listedPath)
                continue;
            CopyPresetContent(entry.preset, fixed.preset);
            entry.path = fixed.path;
            // Takes the new path as well, so a later repair that starts from the renamed file
            // still matches this entry.
            entry.listedPath = fixed.path;
        }
    }
}

std::string GetPresetCheckKey(const PresetData& preset)
{
    return GetInstrumentName(preset.id.instrumentId, true) + "/" +
           GetPresetFilePath(preset.id, {}, preset.id.isFactory);
}

std::string GetPresetCheckLabel(const PresetData& preset)
{
    std::string instrument;
    if (preset.id.instrumentId >= 0 && preset.id.instrumentId < kInstrumentCount)
        instrument = GetInstrumentTable()[static_cast<size_t>(preset.id.instrumentId)].name;
    return "[" + instrument + "] " + preset.id.name;
}

void ReportGuidelineAdvice(PresetCheckResultContainer& container, const PresetData& preset,
                           const std::string& text)
{
    ReportGuidelineLine(container, preset, GetPresetCheckLabel(preset) + " - " + text + ".");
}

void ReportGuidelineFailure(PresetCheckResultContainer& container, const PresetData& preset,
                            const std::string& text)
{
    ReportGuidelineLine(container, preset, GetPresetCheckLabel(preset) + " (failed). " + text + ".");
}

std::string GetPresetTextValue(const PresetData& preset, const std::string& key)
{
    const auto it = preset.paramTexts.find(key);
    if (it == preset.paramTexts.end())
        return {};
    return it->second.substr(0, it->second.find('\0'));
}

const float* FindPresetValue(const PresetData& preset, const std::string& name)
{
    const auto it = preset.paramValues.find(name);
    return it == preset.paramValues.end() ? nullptr : &it->second;
}

float ReadOrInsertPresetValue(PresetData& preset, const std::string& name)
{
    return preset.paramValues.try_emplace(name, 0.0f).first->second;
}

bool IsDefaultPreset(const PresetData& preset)
{
    return preset.id.name == "Default" || preset.id.isInitPreset == 1;
}

void SetPresetValue(PresetData& preset, const std::string& name, float value)
{
    preset.paramValues[name] = value;
}

std::string FormatCheckValue(float value)
{
    // The largest float needs 39 digits, a sign, the point and six decimals, which is 48
    // characters with the final NUL.
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

int32_t SelectIndex(float product, int32_t count)
{
    // Written as a negation because comparisons with NaN are false, so NaN ends here together with
    // the negative products.
    if (count < 1 || !(product >= 0.0f))
        return 0;
    // Comes before the cast, since converting an infinite or too large float to int32_t is
    // undefined. With count 4, a product of 4.0 gives 3 and 2.5 gives 2.
    if (product >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int32_t>(product);
}

int32_t ReadPresetArchiveVersion(PresetCheckResultContainer& error, const std::string& path)
{
    RegularFileStream file(path);
    // Does not return: the reads below then fail, line stays empty, and the same file is also
    // reported for its header, with -1 as the result.
    if (!file.is_open())
        AddPresetCheckMessage(error, PresetCheckCode::kInvalidFile, path);
    std::string line;
    char c = 0;
    while (line.size() < kArchiveHeaderRead && file.get(c) && c != '\n')
        line += c;
    // A wrong header is reported, yet the digit is still looked for. In "22 serialization::archive
    // 9 0 7 0" everything sits one place to the left, so index 31 holds the space after the 7 and
    // the result is -1.
    if (line.size() < kArchiveHeaderCompared ||
        line.compare(0, kArchiveHeaderCompared, kArchiveHeaderStart) != 0)
        AddPresetCheckMessage(error, PresetCheckCode::kArchiveHeader, path + " : " + line);
    // A short line or a non-digit carries no class version at all.
    if (line.size() < kArchiveHeaderRead || line[31] < '0' || line[31] > '9')
        return -1;
    return line[31] - '0';
}

std::pair<int32_t, int32_t> ParseMajorMinorVersion(const char* text, size_t length)
{
    if (text == nullptr || length == 0)
        return {0, 0};
    const std::string version(text, length);
    const size_t point = version.find('.');
    if (point == std::string::npos)
        return {0, 0};
    // Each number ends at its first non-digit, so the second part of "1.2.3" is "2.3" and reads as
    // 2. An unreadable half becomes 0 on its own; only two zeros are logged, which includes a
    // plain "0.0".
    const std::pair<int32_t, int32_t> parsed{ReadVersionNumber(version.substr(0, point)),
                                             ReadVersionNumber(version.substr(point + 1))};
    if (parsed.first == 0 && parsed.second == 0)
        BRENVIK_LOG_AT("preset", kLogWarning, "Invalid version string : ", version);
    return parsed;
}

} // namespace Brenvik::JuceBrenvikLib
