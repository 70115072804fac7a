#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

namespace Brenvik::JuceBrenvikLib
{

// The information of one or several presets as the information panel shows
// and edits it. Read from the database, a set bit of mixedMask says that the
// presets differ in that field (which is then empty); handed back edited, it
// says that each preset keeps its own value.
struct PresetInfoData
{
    // The field codes, which are also the bits of mixedMask.
    enum Field : int32_t
    {
        kName = 0,
        kTypeKey = 1,
        kTypeName = 2,
        kSubtypeKey = 3,
        kSubtypeName = 4,
        kPackKey = 5,
        kPackName = 6,
        kDesigner = 7,
        kArtist = 8,
        kInstrumentKey = 9,
        kFavorite = 10,
        kFilePath = 11,
        kComment = 12,
    };

    std::string name;
    // The described presets' keys in row order.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::string>> characteristics;
    std::string comment;
    std::string packName;
    std::string packKey;
    std::string spare;
    std::string instrumentKey;
    std::string designer;
    std::string artist;
    std::string typeKey;
    std::string typeName;
    std::string subtypeKey;
    std::string subtypeName;
    // "1" or "0".
    std::string favorite;
    std::string filePath;
    // One of the presets lies in a factory bank.
    bool factory = false;
    // Hidden in the browser: a playlist preset.
    bool hidden = false;
    bool artistCleared = false;
    uint64_t mixedMask = 0;
    // Codes above the known ones merge here.
    std::string extra;

    bool IsMixed(int32_t code) const { return (mixedMask >> (static_cast<uint32_t>(code) % 64)) & 1u; }
};

// Merges one preset's value into a field: the first non-empty value is
// taken, a different one later empties the field and marks it mixed.
void MergeInfoField(PresetInfoData& info, int32_t code, const std::string& value);

// Clears what the database fills (mask bits of the known fields included)
// and merges the rows of keys into info.
void FillInfoFromKeys(PresetInfoData& info, const std::vector<int64_t>& keys, PresetBrowserModel& model);
PresetInfoData InitInfoFromKey(int64_t key, PresetBrowserModel& model);

// The key, as text, of the preset info describes: the row of its file path,
// or without one the row of its name, bank, instrument (a part's too),
// factory and hidden flags. Empty when no row matches.
std::string LookUpInfoPresetKey(const PresetInfoData& info, PresetBrowserModel& model);

// The characteristics by category of the presets of keys, each once, names
// in name order.
std::map<std::string, std::vector<std::string>> GetPresetCharacteristics(const std::vector<int64_t>& keys,
                                                                         PresetBrowserModel& model);

// A name switched in a characteristic set, with the state it was left in.
using CharacteristicChanges = std::map<std::string, std::vector<std::pair<std::string, bool>>>;

// Stores the characteristics of the presets info describes. One preset
// takes selected as they are; over several, only the changes apply: a
// name switched on is added to every preset, one switched off removed,
// the others stay. Missing categories and names are created first.
void SaveCharacteristics(const PresetInfoData& info, PresetBrowserModel& model,
                         const std::map<std::string, std::vector<std::string>>& selected,
                         const CharacteristicChanges& changes);

} // namespace Brenvik::JuceBrenvikLib
