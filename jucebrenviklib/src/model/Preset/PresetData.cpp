/*
 * Saves presets as text archives, loads them back and compares them. A preset is written as its
 * id, its children, the parts of those children, its values and its texts, and before an id goes
 * out its fields are folded into its metadata map. Loading follows the same order; the class
 * versions decide which fields are present, and the limits on names and child ids are shared by
 * the whole preset. The order of the calls is the file format, so a change on the saving side
 * needs its counterpart on the loading side. Separate helpers turn characteristics into one
 * metadata text and name the children of multi presets.
 */
#include "jucebrenviklib/src/model/Preset/PresetData.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/Utf8Text.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/basics/PresetMetadataKeys.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Type keys of the class information. The text-to-text map and its entry are
// one type, shared by metadata and paramTexts; the inner lists of
// childrenParts are the same type as children.
constexpr std::string_view kPresetDataType = "PresetData";
constexpr std::string_view kPresetDataIdType = "PresetDataId";
constexpr std::string_view kFactoryModifiedType = "PresetDataFactoryModified";
constexpr std::string_view kFileToImportType = "FileToImport";
constexpr std::string_view kTextListType = "list<text>";
constexpr std::string_view kIdListType = "list<PresetDataId>";
constexpr std::string_view kIdListListType = "list<list<PresetDataId>>";
constexpr std::string_view kFileListType = "list<FileToImport>";
constexpr std::string_view kFloatMapType = "map<text,float>";
constexpr std::string_view kFloatEntryType = "pair<text,float>";
constexpr std::string_view kTextMapType = "map<text,text>";
constexpr std::string_view kTextEntryType = "pair<text,text>";

constexpr uint32_t kIdListItemVersion = PresetDataId::kClassVersion;
constexpr uint32_t kFileListItemVersion = FileToImport::kClassVersion;

// What a preset being read may still take of names. Archives come from hosts
// and files, and a name the program does not know still costs a map entry,
// many times its dozen bytes of archive; a preset of the product holds about
// 2 500 names. Each read is refused before it sizes anything beyond them.
struct NameBudget
{
    uint64_t names = PresetData::kMaxNames;
    uint64_t bytes = PresetData::kMaxNameBytes;

    // The count must not exceed what is left: the subtraction is unsigned and would wrap to a huge
    // allowance. The readers therefore also get the remaining number as their limit.
    uint64_t Names(uint64_t count)
    {
        names -= count;
        return count;
    }
    // Charges a name that was just read and hands it on. The callers pass the remaining bytes to
    // ReadString as its limit, so a name that arrives here fits.
    std::string Bytes(std::string name)
    {
        bytes -= name.size();
        return name;
    }
};

// Erasing matters as much as setting: the map may come from a loaded preset, and a field since
// reset to its default would otherwise come back from its old entry on the next load.
void SetOrErase(std::map<std::string, std::string>& metadata, const char* key, bool keep,
                const std::string& value)
{
    if (keep)
        metadata[key] = value;
    else
        metadata.erase(key);
}

// Leading blanks skipped, trailing characters ignored; no number at all is an
// error naming the key.
int32_t MetadataInt(const std::map<std::string, std::string>& metadata, const char* key, int32_t missing)
{
    const auto it = metadata.find(key);
    return it == metadata.end() ? missing
                                : ParseLeadingInt32(it->second, std::string("Preset metadata ") + key);
}

std::string MetadataText(const std::map<std::string, std::string>& metadata, const char* key)
{
    const auto it = metadata.find(key);
    return it == metadata.end() ? std::string() : it->second;
}

// The longest prefix of text that reads as a float, after leading blanks;
// false when there is none. Independent of the global locale.
bool TextToFloat(const std::string& text, float& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    // One sign only: from_chars takes "-" but not "+", so "+-5" must not
    // read as -5.
    if (first != last && *first == '+')
    {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    // Text after the number is ignored, so "0.5 dB" reads as 0.5. A number beyond the range of a
    // float, such as "1e99", is an error and gives false, with value left alone.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr != first;
}

std::string TooHighMessage(const char* record, uint32_t version)
{
    return std::string(record) + " version " + std::to_string(version) + " is too high. Can't read preset.";
}

void SaveTextList(TextArchiveWriter& archive, const std::vector<std::string>& texts)
{
    WriteList(archive, kTextListType, texts, 0, [&](const std::string& text) { archive.WriteString(text); });
}

void LoadTextList(TextArchiveReader& archive, std::vector<std::string>& texts, NameBudget& budget)
{
    ReadList(
        archive, kTextListType, texts,
        [&]
        {
            budget.Names(1);
            return budget.Bytes(archive.ReadString(kTextListType, budget.bytes));
        },
        budget.names);
}

void SaveTextMap(TextArchiveWriter& archive, const std::map<std::string, std::string>& entries)
{
    WriteMap(archive, kTextMapType, kTextEntryType, entries,
             [&](const std::string& key, const std::string& value)
             {
                 archive.WriteString(key);
                 archive.WriteString(value);
             });
}

void LoadTextMap(TextArchiveReader& archive, std::map<std::string, std::string>& entries, NameBudget& budget)
{
    ReadMap(
        archive, kTextMapType, kTextEntryType, entries,
        [&](std::map<std::string, std::string>& map)
        {
            budget.Names(1);
            // Key and value are read in two statements because the order in which function
            // arguments are evaluated is not fixed; read inside the call, they could swap. Only
            // the key is charged to the budget.
            std::string key = budget.Bytes(archive.ReadString(kTextMapType, budget.bytes));
            std::string value = archive.ReadString(kTextMapType);
            // Written in key order: each key goes at the end in one comparison.
            map.emplace_hint(map.end(), std::move(key), std::move(value));
        },
        budget.names);
}

// Writes the list by hand instead of through WriteList, in the order LoadIdList expects: class
// information, count, item version, ids. The ids are not const because saving one updates its
// metadata.
void SaveIdList(TextArchiveWriter& archive, std::vector<PresetDataId>& ids)
{
    archive.WriteClassInfo(kIdListType, 0);
    archive.WriteUInt(ids.size());
    archive.WriteUInt(kIdListItemVersion);
    for (PresetDataId& id : ids)
        Save(archive, id);
}

// A child id is a record of about a kilobyte that a dozen bytes of archive
// describe: their number is bounded, so that memory stays within a fixed
// factor of the archive's size. Multi presets hold a handful.
constexpr uint64_t kMaxChildIds = 1024;

// Declared ahead because the list and head readers below need it, while its definition follows
// further down in the same unnamed namespace.
void LoadId(TextArchiveReader& archive, PresetDataId& id, NameBudget& names);

// budget is what the preset may still hold of child ids; the list's count
// is taken from it.
void LoadIdList(TextArchiveReader& archive, std::vector<PresetDataId>& ids, uint64_t& budget,
                NameBudget& names, std::string_view field)
{
    archive.ReadClassInfo(kIdListType);
    const uint64_t count = archive.ReadCount(budget, field);
    // Taken off before the ids are read, so the budget covers all lists of a preset together:
    // after two children, 1022 ids are left for all parts.
    budget -= count;
    // Read only to get past it; LoadId takes the version of each id from its class information.
    archive.ReadItemVersion(field);
    ids.clear();
    ids.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        // A new id each time: LoadId leaves fields that an older version lacks untouched, and they
        // must then hold their defaults, not the values of the previous child.
        PresetDataId id;
        LoadId(archive, id, names);
        ids.push_back(std::move(id));
    }
}

// Version 0 presets kept the extra flags and the mode ahead of the id.
struct VersionZeroHead
{
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t c = 0;
    int32_t mode = 0;
};

VersionZeroHead ReadVersionZeroHead(TextArchiveReader& archive)
{
    VersionZeroHead head;
    // The second flag is stored ahead of the first, unlike in the later id layout.
    // ApplyVersionZeroHead sorts them out.
    head.a = archive.ReadUInt8("PresetData.extraFlag2");
    head.b = archive.ReadUInt8("PresetData.extraFlag1");
    head.c = archive.ReadUInt8("PresetData.extraFlag3");
    head.mode = archive.ReadInt32("PresetData.mode");
    // The value is not used, but it has to be read for the id to start at the right place.
    archive.ReadBool("PresetData.dropped");
    return head;
}

void ApplyVersionZeroHead(const VersionZeroHead& head, PresetDataId& id)
{
    id.extraFlag2 = head.a;
    id.extraFlag1 = head.b;
    id.extraFlag3 = head.c;
    // Positive modes all collapse to 1, so a stored 3 becomes 1, while 0 and negative modes pass
    // unchanged.
    id.mode = head.mode <= 0 ? head.mode : 1;
}

// Reads the PresetData class information and, for version 0, the values that
// preceded the id; refuses versions we cannot read.
uint32_t ReadPresetHead(TextArchiveReader& archive, PresetDataId& id, NameBudget& names)
{
    const uint32_t version = archive.ReadClassInfo(kPresetDataType);
    if (version > PresetData::kHighestReadableVersion)
        throw std::runtime_error(TooHighMessage("PresetData", version));
    if (version == 0)
    {
        // Read first but applied last: LoadId may set the flags and the mode itself, and for a
        // version 0 preset the values of the head have to win.
        const VersionZeroHead head = ReadVersionZeroHead(archive);
        LoadId(archive, id, names);
        ApplyVersionZeroHead(head, id);
    }
    else
    {
        LoadId(archive, id, names);
    }
    return version;
}

} // namespace

// ---------------------------------------------------------------------------
// PresetDataId

PresetDataId::PresetDataId(std::string name_, std::string pack_, std::string type_,
                           std::string soundDesigner_, int32_t mode_)
    : name(std::move(name_)), pack(std::move(pack_)), soundDesigner(std::move(soundDesigner_)), mode(mode_),
      type(std::move(type_))
{
}

// Copies the fields that have no place of their own in the archive into the metadata map. A field
// at its default is removed instead, and the defaults here must match those LoadId assumes for a
// missing key: 0 for the parts, -1 for variation indexes, hardware version and init preset. Keys
// not named here, such as a sample duration taken over from version 6, stay in the map.
void PresetDataId::SyncMetadata()
{
    metadata.erase(kTagsKey);
    SetOrErase(metadata, kPlaylistPresetKey, playlistPreset > 0, std::to_string(playlistPreset));
    SetOrErase(metadata, kInstrumentPart1Key, instrumentPart1 != 0, std::to_string(instrumentPart1));
    // Depends on the part and not on the version text: the version of an unused part is dropped,
    // and that of a used part is written even when empty.
    SetOrErase(metadata, kInstVersionPart1Key, instrumentPart1 != 0, instrumentVersionPart1);
    SetOrErase(metadata, kInstrumentPart2Key, instrumentPart2 != 0, std::to_string(instrumentPart2));
    SetOrErase(metadata, kInstVersionPart2Key, instrumentPart2 != 0, instrumentVersionPart2);
    SetOrErase(metadata, kVariationIdxPart1Key, variationIndexPart1 != -1,
               std::to_string(variationIndexPart1));
    SetOrErase(metadata, kVariationIdxPart2Key, variationIndexPart2 != -1,
               std::to_string(variationIndexPart2));
    SetOrErase(metadata, kQuenzVersionFirstKey, !quenzVersionFirst.empty(), quenzVersionFirst);
    SetOrErase(metadata, kQuenzVersionLastKey, !quenzVersionLast.empty(), quenzVersionLast);
    SetOrErase(metadata, kOriginalPackNameKey, !originalPackName.empty(), originalPackName);
    SetOrErase(metadata, kOriginalPresetNameKey, !originalPresetName.empty(), originalPresetName);
    SetOrErase(metadata, kOriginalFactoryKey, originalFactory, "1");
    SetOrErase(metadata, kArtistKey, !artist.empty(), artist);
    SetOrErase(metadata, kSubtypeKey, !subtype.empty(), subtype);
    SetOrErase(metadata, kTypeKey, !type.empty(), type);
    SetOrErase(metadata, kCharacteristicsKey, !characteristics.empty(),
               EncodeCharacteristics(characteristics));
    SetOrErase(metadata, kHardwareVersionKey, hardwareVersion != -1, std::to_string(hardwareVersion));
    SetOrErase(metadata, kIsInitPresetKey, isInitPreset != -1, std::to_string(isInitPreset));
}

// Compares a chosen set of fields: the legacy type and words, the variations, the parts and the
// metadata map are left out, so two ids that differ only there are equal. The time of the last
// save is included, so saving the same preset at another time makes a difference.
bool operator==(const PresetDataId& a, const PresetDataId& b)
{
    return a.name == b.name && a.soundDesigner == b.soundDesigner && a.pack == b.pack &&
           a.artist == b.artist && a.type == b.type && a.subtype == b.subtype &&
           a.instrumentId == b.instrumentId && a.isFavorite == b.isFavorite &&
           a.characteristics == b.characteristics && a.comment == b.comment && a.isFactory == b.isFactory &&
           a.timeLastSave == b.timeLastSave && a.instrumentVersion == b.instrumentVersion &&
           a.extraFlag1 == b.extraFlag1 && a.extraFlag2 == b.extraFlag2 && a.extraFlag3 == b.extraFlag3 &&
           a.mode == b.mode;
}

// Not const because SyncMetadata has to run before the map is written; without it the file would
// carry old values. The sequence is the one LoadId reads for version 7 and ends with the metadata,
// without the extra list of version 8 or the separate playlistPreset of version 9.
void Save(TextArchiveWriter& archive, PresetDataId& id)
{
    id.SyncMetadata();
    archive.WriteClassInfo(kPresetDataIdType, PresetDataId::kClassVersion);
    archive.WriteString(id.name);
    archive.WriteString(id.pack);
    archive.WriteInt(id.instrumentId);
    archive.WriteString(id.soundDesigner);
    archive.WriteString(id.legacyType);
    SaveTextList(archive, id.legacyCharacteristics);
    archive.WriteBool(id.isFactory);
    archive.WriteBool(id.isFavorite);
    archive.WriteString(id.comment);
    archive.WriteUInt(id.timeLastSave);
    archive.WriteString(id.instrumentVersion);
    archive.WriteUInt(id.extraFlag1);
    archive.WriteUInt(id.extraFlag2);
    archive.WriteUInt(id.extraFlag3);
    archive.WriteInt(id.mode);
    archive.WriteInt(id.variationIndex);
    // The type key is empty here and in LoadId; both sides have to agree on it.
    WriteList(archive, {}, id.variationList, 0, [&](int32_t value) { archive.WriteInt(value); });
    archive.WriteString(id.extraText);
    SaveTextMap(archive, id.metadata);
}

// For an id that stands alone, with a budget of its own. Ids inside a preset go through LoadId and
// share the preset's budget.
void Load(TextArchiveReader& archive, PresetDataId& id)
{
    NameBudget names;
    LoadId(archive, id, names);
}

namespace
{

// What the browser, the menus and the remote control show of a preset
// become toolkit strings: an identity whose texts are not UTF-8 refuses the
// preset.
void CheckIdTexts(const PresetDataId& id)
{
    // Checking the metadata also covers type, subtype, artist and the other fields taken from it.
    // Parameter texts are not part of the identity and are not checked here.
    bool text = true;
    for (const std::string* field : {&id.name, &id.pack, &id.soundDesigner, &id.legacyType, &id.comment,
                                     &id.instrumentVersion, &id.extraText})
        text = text && IsUtf8Text(*field);
    for (const std::string& characteristic : id.legacyCharacteristics)
        text = text && IsUtf8Text(characteristic);
    for (const auto& [key, value] : id.metadata)
        text = text && IsUtf8Text(key) && IsUtf8Text(value);
    if (!text)
        throw std::runtime_error("a text of the preset's identity is not UTF-8");
}

void LoadId(TextArchiveReader& archive, PresetDataId& id, NameBudget& names)
{
    const uint32_t version = archive.ReadClassInfo(kPresetDataIdType);
    if (version > PresetDataId::kHighestReadableVersion)
        throw std::runtime_error(TooHighMessage("PresetDataId", version));

    // The oldest layout has four fields and no pack, which is derived from the factory flag. The
    // instrument isn't stored either and keeps the value it had before the call. The early return
    // still needs its own text check.
    if (version == 0)
    {
        id.name = archive.ReadString("PresetDataId.name");
        id.soundDesigner = archive.ReadString("PresetDataId.soundDesigner");
        id.legacyType = archive.ReadString("PresetDataId.legacyType");
        id.isFactory = archive.ReadBool("PresetDataId.isFactory");
        id.pack = id.isFactory ? "Factory" : "User";
        CheckIdTexts(id);
        return;
    }

    id.name = archive.ReadString("PresetDataId.name");
    id.pack = archive.ReadString("PresetDataId.pack");
    id.instrumentId = archive.ReadInt32("PresetDataId.instrumentId");
    id.soundDesigner = archive.ReadString("PresetDataId.soundDesigner");
    id.legacyType = archive.ReadString("PresetDataId.legacyType");
    LoadTextList(archive, id.legacyCharacteristics, names);
    id.isFactory = archive.ReadBool("PresetDataId.isFactory");
    id.isFavorite = archive.ReadBool("PresetDataId.isFavorite");
    id.comment = archive.ReadString("PresetDataId.comment");
    id.timeLastSave = archive.ReadUInt(UINT64_MAX, "PresetDataId.timeLastSave");
    id.instrumentVersion = archive.ReadString("PresetDataId.instrumentVersion");
    // Each step adds fields behind the earlier ones, so the tests must stay in this order. A
    // version 3 id, for example, takes the flags and the mode but leaves variationIndex at what it
    // was.
    if (version >= 2)
    {
        id.extraFlag1 = archive.ReadUInt8("PresetDataId.extraFlag1");
        id.extraFlag2 = archive.ReadUInt8("PresetDataId.extraFlag2");
        id.extraFlag3 = archive.ReadUInt8("PresetDataId.extraFlag3");
        id.mode = archive.ReadInt32("PresetDataId.mode");
    }
    if (version >= 4)
        id.variationIndex = archive.ReadInt32("PresetDataId.variationIndex");
    if (version >= 5)
    {
        ReadList(archive, {}, id.variationList,
                 [&] { return archive.ReadInt32("PresetDataId.variationList"); });
        id.extraText = archive.ReadString("PresetDataId.extraText");
    }
    // An exact comparison, unlike its neighbours: only version 6 has this number in the stream,
    // and from version 7 on the map stands in its place.
    if (version == 6)
    {
        // 0 was the old layout's "no sample": it leaves no key behind to be
        // written into every later save.
        const uint64_t sampleDuration = archive.ReadUInt(UINT64_MAX, "PresetDataId.sampleDuration");
        if (sampleDuration != 0)
            id.metadata.emplace(kSampleDurationKey, std::to_string(sampleDuration));
    }
    if (version >= 7)
    {
        LoadTextMap(archive, id.metadata, names);
        // The fields below are read back out of the map, the reverse of SyncMetadata. A number
        // that is missing gets its default, whereas one that is present but unreadable stops the
        // load.
        const auto& metadata = id.metadata;
        id.playlistPreset = MetadataInt(metadata, kPlaylistPresetKey, 0);
        id.hardwareVersion = MetadataInt(metadata, kHardwareVersionKey, -1);
        id.isInitPreset = MetadataInt(metadata, kIsInitPresetKey, -1);
        id.originalPackName = MetadataText(metadata, kOriginalPackNameKey);
        id.originalPresetName = MetadataText(metadata, kOriginalPresetNameKey);
        id.originalFactory = MetadataInt(metadata, kOriginalFactoryKey, 0) > 0;
        id.instrumentPart1 = MetadataInt(metadata, kInstrumentPart1Key, 0);
        id.instrumentPart2 = MetadataInt(metadata, kInstrumentPart2Key, 0);
        id.instrumentVersionPart1 = MetadataText(metadata, kInstVersionPart1Key);
        id.instrumentVersionPart2 = MetadataText(metadata, kInstVersionPart2Key);
        id.variationIndexPart1 = MetadataInt(metadata, kVariationIdxPart1Key, -1);
        id.variationIndexPart2 = MetadataInt(metadata, kVariationIdxPart2Key, -1);
        id.quenzVersionFirst = MetadataText(metadata, kQuenzVersionFirstKey);
        id.quenzVersionLast = MetadataText(metadata, kQuenzVersionLastKey);
        id.artist = MetadataText(metadata, kArtistKey);
        id.type = MetadataText(metadata, kTypeKey);
        id.subtype = MetadataText(metadata, kSubtypeKey);
        const auto characteristics = metadata.find(kCharacteristicsKey);
        if (characteristics != metadata.end())
            DecodeCharacteristics(characteristics->second, id.characteristics);
    }
    if (version >= 8)
    {
        // The list has no field any more, yet it must be read to reach what follows, and its words
        // still count against the budget.
        std::vector<std::string> dropped;
        LoadTextList(archive, dropped, names);
    }
    // Replaces the number found in the metadata above, so from version 9 on the separate field
    // wins.
    if (version >= 9)
        id.playlistPreset = archive.ReadInt32("PresetDataId.playlistPreset");
    CheckIdTexts(id);
}

} // namespace

// ---------------------------------------------------------------------------
// PresetData

void Save(TextArchiveWriter& archive, PresetData& preset)
{
    // Infinite and NaN values become 0 in the preset itself and not just in the archive, so the
    // caller's preset may change by being saved.
    for (auto& [name, value] : preset.paramValues)
    {
        if (!std::isfinite(value))
            value = 0.0f;
    }
    archive.WriteClassInfo(kPresetDataType, PresetData::kClassVersion);
    Save(archive, preset.id);
    SaveIdList(archive, preset.children);
    archive.WriteClassInfo(kIdListListType, 0);
    archive.WriteUInt(preset.childrenParts.size());
    // The item version of the outer list; Load reads and ignores it. Each inner list follows with
    // a full header of its own.
    archive.WriteUInt(0);
    for (std::vector<PresetDataId>& parts : preset.childrenParts)
        SaveIdList(archive, parts);
    WriteMap(archive, kFloatMapType, kFloatEntryType, preset.paramValues,
             [&](const std::string& key, float value)
             {
                 archive.WriteString(key);
                 archive.WriteFloat(value);
             });
    SaveTextMap(archive, preset.paramTexts);
}

void Load(TextArchiveReader& archive, PresetData& preset)
{
    // One budget for the whole preset: legacy words, metadata keys, value names and text names all
    // draw on it, including those of the children.
    NameBudget names;
    const uint32_t version = ReadPresetHead(archive, preset.id, names);
    uint64_t budget = kMaxChildIds;
    LoadIdList(archive, preset.children, budget, names, "PresetData.children");
    if (version >= 3)
    {
        archive.ReadClassInfo(kIdListListType);
        // Bounds the number of inner lists. These are not charged to the budget, since an empty
        // one takes no id; the ids inside them are.
        const uint64_t count = archive.ReadCount(kMaxChildIds, "PresetData.childrenParts");
        archive.ReadItemVersion("PresetData.childrenParts");
        preset.childrenParts.clear();
        preset.childrenParts.resize(static_cast<size_t>(count));
        for (std::vector<PresetDataId>& parts : preset.childrenParts)
            LoadIdList(archive, parts, budget, names, "PresetData.childrenParts");
    }
    ReadMap(
        archive, kFloatMapType, kFloatEntryType, preset.paramValues,
        [&](std::map<std::string, float>& map)
        {
            names.Names(1);
            std::string key = names.Bytes(archive.ReadString("PresetData.paramValues", names.bytes));
            const float value = archive.ReadFloat("PresetData.paramValues");
            map.emplace_hint(map.end(), std::move(key), value);
        },
        names.names);
    LoadTextMap(archive, preset.paramTexts, names);

    // A text that starts with a number moves to the values and replaces one of the same name; any
    // other remains a text. So "0.5" ends up as the value 0.5 while "Saw" stays where it is.
    if (version == 0)
    {
        // The first format kept every value as text.
        for (auto it = preset.paramTexts.begin(); it != preset.paramTexts.end();)
        {
            float value = 0.0f;
            if (TextToFloat(it->second, value))
            {
                // Must come before the erase, which destroys the key that it->first refers to.
                preset.paramValues[it->first] = value;
                it = preset.paramTexts.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

// Stops right after the id, so a preset can be identified without reading its children and
// parameters. The archive is then left in the middle of the preset.
void Load(TextArchiveReader& archive, PresetDataParseHelper& head)
{
    NameBudget names;
    ReadPresetHead(archive, head.id, names);
}

bool operator==(const PresetData& a, const PresetData& b)
{
    if (!(a.id == b.id))
        return false;
    // Equal sizes are needed by the loop below, which advances both iterators but tests only the
    // first against its end.
    if (a.paramValues.size() != b.paramValues.size())
        return false;
    for (auto itA = a.paramValues.begin(), itB = b.paramValues.begin(); itA != a.paramValues.end();
         ++itA, ++itB)
    {
        // A difference that is not a number never counts as one.
        const float difference = std::fabs(itA->second - itB->second);
        // Both maps are sorted, so the first differing key settles it. Values may differ by less
        // than 0.00001: 0.5 and 0.500005 count as equal, 0.5 and 0.50002 do not. Texts below are
        // compared exactly.
        if (itA->first != itB->first || static_cast<double>(difference) >= 1e-5)
        {
            BRENVIK_LOG("preset", kLogInfo, "Preset are different ", itA->first, " : ", itA->second,
                        " =/= ", itB->first, " : ", itB->second);
            return false;
        }
    }
    return a.paramTexts == b.paramTexts && a.children == b.children && a.childrenParts == b.childrenParts;
}

// Takes the preset as non-const because saving updates the metadata and replaces values that are
// not finite.
void WritePresetDataToStream(std::ostream& stream, PresetData& preset)
{
    WriteArchiveToStream(stream, preset);
}

PresetData& LoadPresetDataFromStream(PresetData& preset, std::istream& stream)
{
    ReadArchiveFromStream(stream, preset);
    return preset;
}

// ---------------------------------------------------------------------------
// Small records

void Save(TextArchiveWriter& archive, const PresetDataFactoryModified& record)
{
    archive.WriteClassInfo(kFactoryModifiedType, PresetDataFactoryModified::kClassVersion);
    archive.WriteBool(record.isFavorite);
}

void Load(TextArchiveReader& archive, PresetDataFactoryModified& record)
{
    archive.ReadClassInfo(kFactoryModifiedType);
    record.isFavorite = archive.ReadBool("PresetDataFactoryModified.isFavorite");
}

void Save(TextArchiveWriter& archive, const FileToImport& file)
{
    archive.WriteClassInfo(kFileToImportType, FileToImport::kClassVersion);
    // The generic form has forward slashes on every platform, so the stored path does not depend
    // on where it was written.
    archive.WriteString(file.relativePath.generic_string());
    // Passed with its length, so zero bytes inside the content do not end it.
    archive.WriteString(std::string_view(file.content.data(), file.content.size()));
}

void Load(TextArchiveReader& archive, FileToImport& file)
{
    archive.ReadClassInfo(kFileToImportType);
    file.relativePath = archive.ReadString("FileToImport.relativePath");
    const std::string content = archive.ReadString("FileToImport.content");
    file.content.assign(content.begin(), content.end());
}

void Save(TextArchiveWriter& archive, const std::vector<FileToImport>& files)
{
    WriteList(archive, kFileListType, files, kFileListItemVersion,
              [&](const FileToImport& file) { Save(archive, file); });
}

void Load(TextArchiveReader& archive, std::vector<FileToImport>& files)
{
    ReadList(archive, kFileListType, files,
             [&]
             {
                 FileToImport file;
                 Load(archive, file);
                 return file;
             });
}

// ---------------------------------------------------------------------------
// Characteristics text

std::string EncodeCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics)
{
    // For one group with two words the result is the group, the kind separator, the words joined
    // by the word separator, and a closing group separator. Nothing is escaped, so names and words
    // must not contain a separator. Groups come in map order, which gives equal maps equal texts.
    std::string text;
    for (const auto& [group, words] : characteristics)
    {
        text += group;
        text += kCharacteristicKindSeparator;
        text += stlutils::join(words.begin(), words.end(), kCharacteristicWordSeparator);
        text += kCharacteristicGroupSeparator;
    }
    return text;
}

// Adds to the map without clearing it first; a group that is already there, or that occurs twice
// in the text, gets the words read last.
void DecodeCharacteristics(const std::string& text,
                           std::map<std::string, std::vector<std::string>>& characteristics)
{
    std::vector<std::string> groups;
    SplitString(text, groups, kCharacteristicGroupSeparator);
    for (const std::string& group : groups)
    {
        std::vector<std::string> parts;
        SplitString(group, parts, kCharacteristicKindSeparator);
        if (parts.empty())
            continue;
        std::vector<std::string> words;
        // A group without a kind separator has no second part and is stored with an empty word
        // list.
        if (parts.size() > 1)
            SplitString(parts[1], words, kCharacteristicWordSeparator);
        characteristics[parts[0]] = std::move(words);
    }
}

// The first text is the prefix for parameter names of that child: for instrument 60, child 2 and
// "__Macro1_Name" make "_Slot2___Macro1_Name". The second is the name to show. Whether children
// count from 0 or 1 depends on the instrument, and instruments not listed get two empty texts.
std::pair<std::string, std::string> GetPresetChildKeyAndName(uint32_t child, int32_t instrumentId)
{
    const std::string n = std::to_string(child);
    switch (instrumentId)
    {
    case 1:
    case 50:
    case 60:
        // These instruments count their parts from 1, so the same number serves for key and name,
        // and 0 stands for no part.
        if (child == 0)
            return {};
        return {"_Slot" + n + "_", "Part " + n};
    case 4:
        // Here the key counts from 0 and the shown name from 1: child 0 gives "Patch0_" and "Patch
        // 1". The voices below work the same way.
        return {"Patch" + n + "_", "Patch " + std::to_string(child + 1)};
    case 7:
        // Any child other than 0 is called "Lower", though its own number still goes into the key.
        return {"PROG" + n + "_", child == 0 ? "Upper" : "Lower"};
    case 13:
    case 26:
        return {"Voice" + n + "_", "Voice " + std::to_string(child + 1)};
    default:
        return {};
    }
}

} // namespace Brenvik::JuceBrenvikLib
