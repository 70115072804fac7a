#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/PresetCheckCodes.h"

// The findings of the preset guideline checks that the sound-design tools
// run over a pack. Each finding keeps a copy of the preset as it was when
// reported, so a fix writes that copy back; the order of reports and repairs
// inside a check therefore matters.
namespace Brenvik::JuceBrenvikLib
{

struct PresetCheckEntry
{
    std::string path;       // the preset file's current path
    std::string listedPath; // its path when reported
    std::string message;
    PresetData preset;
    PresetCheckCode code = PresetCheckCode::kCommentCapital;
};

struct PresetCheckResultContainer
{
    std::map<PresetCheckCode, std::vector<PresetCheckEntry>> entries;
    // Prefixes the paths of the entries.
    std::string rootName;

    // The entries of code, empty when it has none.
    const std::vector<PresetCheckEntry>& Of(PresetCheckCode code) const;
    size_t Count() const;
};

// Appends an entry with a copy of preset and the path of its file below the
// container's root; every call appends, nothing is merged.
PresetCheckEntry& FindOrInsertPresetCheckEntry(PresetCheckResultContainer& container,
                                               const PresetCheckCode& code, const std::string& message,
                                               const PresetData& preset);
// Appends an entry that holds only the code and message.
void AddPresetCheckMessage(PresetCheckResultContainer& container, PresetCheckCode code,
                           const std::string& message);
// After the tools wrote fixed back: its report goes, and the preset's other
// reports follow it to its new path with its new content.
void UpdatePresetCheckEntriesAfterFix(PresetCheckResultContainer& container, const PresetCheckEntry& fixed);

// "<instrument with version>/Factory|User/<pack>/<name>": names the preset
// inside the messages of the metadata checks.
std::string GetPresetCheckKey(const PresetData& preset);
// "[<instrument>] <name>": heads the lines of the per-instrument rules.
std::string GetPresetCheckLabel(const PresetData& preset);

// A rule's line "<label> - <text>." (advice) or "<label> (failed). <text>."
// (failure) under the guideline code, also logged as a warning.
void ReportGuidelineAdvice(PresetCheckResultContainer& container, const PresetData& preset,
                           const std::string& text);
void ReportGuidelineFailure(PresetCheckResultContainer& container, const PresetData& preset,
                            const std::string& text);

// The text under key cut at its first NUL; empty when missing.
std::string GetPresetTextValue(const PresetData& preset, const std::string& key);

// The two ways the checks read a parameter value: a find sees a missing one
// as absent; an insert-or-read reads it as 0 and adds it with 0 to the
// checked copy, so later entries carry it.
const float* FindPresetValue(const PresetData& preset, const std::string& name);
float ReadOrInsertPresetValue(PresetData& preset, const std::string& name);
// A repair's write to the checked copy.
void SetPresetValue(PresetData& preset, const std::string& name, float value);

// The template a pack starts from: named "Default", or marked as the init
// preset. The checks that ask for a finished sound leave it alone.
bool IsDefaultPreset(const PresetData& preset);

// A value in fixed notation with six decimals, as the messages show it.
std::string FormatCheckValue(float value);

// The whole part of product limited to [0, count - 1]; 0 for NaN or an empty
// range. Selects a list entry from a normalised value times its count.
int32_t SelectIndex(float product, int32_t count);

// Class version of the preset record from the archive header of the file
// at path: 7 for the current format. An unreadable file gives code 34, a
// header other than the archive's gives code 38 (both in error), and -1 when
// no version can be read.
int32_t ReadPresetArchiveVersion(PresetCheckResultContainer& error, const std::string& path);

// (major, minor) of a "major.minor" text, (0, 0) when it cannot be read
// (logged unless the text has no point at all).
std::pair<int32_t, int32_t> ParseMajorMinorVersion(const char* text, size_t length);

} // namespace Brenvik::JuceBrenvikLib
