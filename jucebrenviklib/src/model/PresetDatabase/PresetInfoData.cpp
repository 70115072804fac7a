/*
 * Reads presets from the database into one merged record, finds the preset a record describes, and
 * stores characteristics. FillInfoFromKeys runs a single query over all keys; each row goes
 * through ReadInfoRow, which hands its columns to MergeInfoField, so the fields and mixedMask
 * build up row by row. SaveCharacteristics goes the other way: it creates the names, loads their
 * keys and then links each preset in a transaction of its own. Without a database the lookups give
 * empty results and saving does nothing.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetInfoData.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Gives the field by reference, so that merging and clearing share one mapping from code to field.
// Every code without a field of its own lands in extra.
std::string& InfoField(PresetInfoData& info, int32_t code)
{
    switch (code)
    {
    case PresetInfoData::kName:
        return info.name;
    case PresetInfoData::kTypeKey:
        return info.typeKey;
    case PresetInfoData::kTypeName:
        return info.typeName;
    case PresetInfoData::kSubtypeKey:
        return info.subtypeKey;
    case PresetInfoData::kSubtypeName:
        return info.subtypeName;
    case PresetInfoData::kPackKey:
        return info.packKey;
    case PresetInfoData::kPackName:
        return info.packName;
    case PresetInfoData::kDesigner:
        return info.designer;
    case PresetInfoData::kArtist:
        return info.artist;
    case PresetInfoData::kInstrumentKey:
        return info.instrumentKey;
    case PresetInfoData::kFavorite:
        return info.favorite;
    case PresetInfoData::kFilePath:
        return info.filePath;
    case PresetInfoData::kComment:
        return info.comment;
    default:
        return info.extra;
    }
}

// The columns of the information query in merge order, after the key.
constexpr int32_t kInfoColumnCodes[] = {
    PresetInfoData::kComment,       PresetInfoData::kName,     PresetInfoData::kPackKey,
    PresetInfoData::kInstrumentKey, PresetInfoData::kDesigner, PresetInfoData::kArtist,
    PresetInfoData::kTypeKey,       PresetInfoData::kTypeName, PresetInfoData::kPackName,
    PresetInfoData::kFavorite,      PresetInfoData::kFilePath, PresetInfoData::kSubtypeKey,
    PresetInfoData::kSubtypeName,
};
// The key in front, the 13 merged columns and the factory flag at the end: 15, which must equal
// the number of columns FillInfoFromKeys selects.
constexpr int kInfoColumnCount = 1 + static_cast<int>(std::size(kInfoColumnCodes)) + 1;

int ReadInfoRow(void* context, int columnCount, char** values, char** /*names*/)
{
    // A shorter row would make the reads below run past the end of values.
    if (columnCount < kInfoColumnCount)
        return 0;
    PresetInfoData& info = *static_cast<PresetInfoData*>(context);
    // A NULL column arrives as a null pointer, for example the designer name when the left join
    // finds none, and a std::string must not be built from one.
    const auto text = [values](int column)
    { return std::string(values[column] != nullptr ? values[column] : ""); };
    info.keys.push_back(text(0));
    // Column 0 is the key, so code i belongs to column i + 1. Adding or moving a column means
    // changing the query and kInfoColumnCodes together.
    for (size_t i = 0; i < std::size(kInfoColumnCodes); ++i)
        MergeInfoField(info, kInfoColumnCodes[i], text(static_cast<int>(i) + 1));
    // Set but never reset here, so one preset from a factory bank is enough, whatever the later
    // rows say.
    if (text(kInfoColumnCount - 1) == "1")
        info.factory = true;
    return 0;
}

// The query selects the name first and its category second: the row "Warm", "Styles" appends
// "Warm" to the list under "Styles". Names keep the order in which the rows arrive.
int ReadCharacteristicRow(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*static_cast<std::map<std::string, std::vector<std::string>>*>(context))[values[1]].push_back(
            values[0]);
    return 0;
}

// head + one bound value per key + tail; nothing without keys.
void RunOverPresetKeys(PresetBrowserModel& model, const std::vector<int64_t>& keys, const std::string& head,
                       const std::string& tail, RowCallback callback, void* context)
{
    if (keys.empty() || model.GetDatabase() == nullptr)
        return;
    // There is one placeholder per key, and the keys are bound in their given order, so none of
    // them becomes part of the SQL text.
    model.GetDatabase()->execute(head + SqlPlaceholders(keys.size()) + tail,
                                 SqlValues(keys.begin(), keys.end()), callback, context);
}

} // namespace

void MergeInfoField(PresetInfoData& info, int32_t code, const std::string& value)
{
    // The remainder keeps the shift within 64 bits, where a larger one would be undefined. Code 40
    // gets bit 40, while code 64 would share bit 0 with kName.
    const uint64_t bit = uint64_t{1} << (static_cast<uint32_t>(code) % 64);
    std::string& field = InfoField(info, code);
    // The bit has to be tested as well as the value: after "a" and "b" the field is empty again,
    // and a third "a" would otherwise be taken as a first value.
    if ((info.mixedMask & bit) != 0 || field == value)
        return;
    // An empty field takes the new value without being marked, so the order counts: "" then "b"
    // gives "b", but "b" then "" differs and ends up mixed.
    if (field.empty())
    {
        field = value;
        return;
    }
    field.clear();
    info.mixedMask |= bit;
}

void FillInfoFromKeys(PresetInfoData& info, const std::vector<int64_t>& keys, PresetBrowserModel& model)
{
    // Walks the codes from 0 to 12, so spare and extra keep what they hold.
    for (int32_t code = PresetInfoData::kName; code <= PresetInfoData::kComment; ++code)
        InfoField(info, code).clear();
    info.keys.clear();
    info.characteristics.clear();
    // 0x1FFF covers bits 0 to 12, the known fields. A bit left over from an earlier fill would
    // make MergeInfoField ignore every new value of that field; higher bits such as 20 survive.
    info.mixedMask &= ~uint64_t{0x1FFF};
    info.factory = false;
    // The query below reads neither the hidden flag nor the characteristics, so both stay cleared
    // after a fill.
    info.hidden = false;
    // Type, subtype, designer and artist are left joins, so a preset lacking them still gives a
    // row. Instrument and bank are inner joins: without either one the preset adds no row and no
    // key.
    RunOverPresetKeys(
        model, keys,
        "SELECT pi.key_id AS pID, pi.comment, pi.name AS pName, pack AS pack_id, i.key_id AS iName, sd.name "
        "AS "
        "sdName, COALESCE(a.name, '') AS artist, pi.type_v2 AS type_id, t.name AS typeName, p.name AS "
        "pkName, "
        "pi.favorite AS pFav, pi.file_path AS pPath, pi.subtype_v2 AS subtype_id, st.name AS subtype_name, "
        "p.factory FROM Preset_Id pi LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 "
        "st "
        "ON st.key_id = pi.subtype_v2 INNER JOIN Instruments i ON i.key_id = pi.instrument_key LEFT JOIN "
        "Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT JOIN Artists a ON a.key_id = pi.artist "
        "INNER "
        "JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id IN (",
        ")", ReadInfoRow, &info);
}

namespace
{

// context std::string: the first column of the last row.
int LastKeyRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    // Each row overwrites the one before, so with several matches the last row decides.
    if (columnCount >= 1)
        *static_cast<std::string*>(context) = values[0] != nullptr ? values[0] : "";
    return 0;
}

} // namespace

std::string LookUpInfoPresetKey(const PresetInfoData& info, PresetBrowserModel& model)
{
    if (model.GetDatabase() == nullptr)
        return {};
    std::string key;
    if (!info.filePath.empty())
    {
        // A path settles the question alone: if no row has it, the result is empty and the name is
        // not tried.
        if (const int64_t found = model.GetPresetKeyIdFromPath(info.filePath); found > 0)
            key = std::to_string(found);
        return key;
    }
    const int64_t instrument = LeadingNumber(info.instrumentKey.c_str());
    // The instrument is bound three times, once for the preset's own key and once for each of its
    // two parts. The values must stay in the order of the placeholders.
    model.GetDatabase()->execute(
        "SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN Instruments "
        "i "
        "ON i.key_id = pi.instrument_key WHERE p.name = ? AND (i.key_id = ? OR pi.instrument_key_part1 = ? "
        "OR "
        "pi.instrument_key_part2 = ?) AND pi.name = ? AND p.factory = ? AND pi.hide_in_browser = ?",
        {info.packName, instrument, instrument, instrument, info.name, int64_t{info.factory ? 1 : 0},
         int64_t{info.hidden ? 1 : 0}},
        LastKeyRowCallback, &key);
    return key;
}

PresetInfoData InitInfoFromKey(int64_t key, PresetBrowserModel& model)
{
    PresetInfoData info;
    // An unknown key gives a record whose keys are empty, which is how a caller can tell.
    FillInfoFromKeys(info, {key}, model);
    return info;
}

std::map<std::string, std::vector<std::string>> GetPresetCharacteristics(const std::vector<int64_t>& keys,
                                                                         PresetBrowserModel& model)
{
    std::map<std::string, std::vector<std::string>> characteristics;
    // DISTINCT lists a name shared by several presets once, and ORDER BY sorts each category's
    // list, since the rows are appended as they come.
    RunOverPresetKeys(
        model, keys,
        "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
        "ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
        "WHERE "
        "pc.preset_key IN (",
        ") ORDER BY c.name ASC", ReadCharacteristicRow, &characteristics);
    return characteristics;
}

namespace
{

// Each preset's links in their own transaction, so that a failure keeps
// the preset's old links.
void LinkInTransaction(PresetBrowserModel& model,
                       const std::map<std::string, std::vector<std::string>>& names, int64_t key,
                       const std::map<std::pair<std::string, std::string>, int32_t>& keyMap)
{
    ScopedTransaction transaction(*model.GetDatabase());
    model.LinkPresetToCharacteristics(names, key, keyMap);
    transaction.Commit();
}

} // namespace

void SaveCharacteristics(const PresetInfoData& info, PresetBrowserModel& model,
                         const std::map<std::string, std::vector<std::string>>& selected,
                         const CharacteristicChanges& changes)
{
    if (model.GetDatabase() == nullptr || info.keys.empty())
        return;
    // Holds every name that will be linked, whether or not it exists yet. The sets drop names that
    // are both selected and switched on.
    std::map<std::string, std::set<std::string>> missing;
    for (const auto& [category, names] : selected)
        missing[category].insert(names.begin(), names.end());
    for (const auto& [category, switched] : changes)
        for (const auto& [name, on] : switched)
            if (on)
                missing[category].insert(name);
    model.InsertCharacteristics(missing);
    // Loaded only after the insert, so that the names just created have their keys in the map.
    const auto keyMap = model.LoadCharacteristicKeys();
    std::vector<int64_t> keys;
    for (const std::string& text : info.keys)
    {
        const int64_t key = LeadingNumber(text.c_str());
        // Only positive keys are kept, so text that yields none is skipped.
        if (key > 0)
            keys.push_back(key);
    }
    // For a single preset selected is the whole new set; the changes have only helped to create
    // names above.
    if (keys.size() == 1)
    {
        LinkInTransaction(model, selected, keys.front(), keyMap);
        return;
    }
    for (const int64_t key : keys)
    {
        // Each preset starts from its own set. With Warm switched on and Soft switched off, a
        // preset holding Soft and Warm ends with Warm, and one holding Dark and Soft ends with
        // Dark and Warm.
        std::map<std::string, std::vector<std::string>> names = GetPresetCharacteristics({key}, model);
        for (auto& [category, list] : names)
        {
            const auto found = changes.find(category);
            if (found == changes.end())
                continue;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&switched = found->second](const std::string& name)
                                      {
                                          return std::any_of(switched.begin(), switched.end(),
                                                             [&name](const auto& change) {
                                                                 // Only a name switched off is removed; one switched
                                                                 // on stays and is found again by the loop below.
                                                                 return change.first == name &&
                                                                        !change.second;
                                                             });
                                      }),
                       list.end());
        }
        for (const auto& [category, switched] : changes)
        {
            // Creates the category when the preset had nothing in it. The search below keeps a
            // name the preset already carries from being listed twice.
            std::vector<std::string>& list = names[category];
            for (const auto& [name, on] : switched)
                if (on && std::find(list.begin(), list.end(), name) == list.end())
                    list.push_back(name);
        }
        LinkInTransaction(model, names, key, keyMap);
    }
}

} // namespace Brenvik::JuceBrenvikLib
