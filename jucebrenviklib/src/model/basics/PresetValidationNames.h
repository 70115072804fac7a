#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The names a preset guideline check accepts for a preset's sound designer,
// tribute artist and pack. The designers, tribute artists and one
// instrument's library packs are configuration shipped in the resources
// (kPresetValidationNamesFile); the other pack sets are fixed.
namespace Brenvik::JuceBrenvikLib
{

using NameSet = std::set<std::string>;

struct PresetValidationNames
{
    NameSet designers;
    NameSet tributeArtists;
    NameSet libraryPacks;
};

inline constexpr const char* kPresetValidationNamesFile = "PresetValidationNames.json";

inline constexpr std::array<std::string_view, 5> OlvanePackNames = {"Olvane 2.0", "Olvane 3.0", "Olvane 3.5",
                                                                    "Olvane 4.0", "Olvane 5.0"};
inline constexpr std::array<std::string_view, 1> WendrixPackNames = {"Wendrix 2.0"};

// Reads the sets from a JSON file with the arrays "designers",
// "tributeArtists" and "libraryPacks" of non-empty texts. On any fault names
// is left as it was and error says what is wrong.
bool ReadPresetValidationNames(const std::string& path, PresetValidationNames& names, std::string& error);

// The shipped sets, read from the resources on first use; empty sets, and an
// error in the log, when the file is missing or malformed.
const PresetValidationNames& GetPresetValidationNames();
const NameSet& PresetDesignerNames();
const NameSet& TributeArtistNames();
const NameSet& LibraryPackNames();

// A pack is accepted when it is one of knownPacks; failing that, a preset of
// instrument 22 or 66, or a single preset of instrument 26, is accepted when
// its pack is in that instrument's own set (libraryPacks for 26).
bool IsAcceptedPack(const std::string& pack, const std::vector<std::string>& knownPacks, int32_t instrumentId,
                    bool singlePreset, const PresetValidationNames& names);

} // namespace Brenvik::JuceBrenvikLib
