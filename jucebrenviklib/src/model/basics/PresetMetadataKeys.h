/*
 * Gives the metadata map of a preset identity its key strings, and the flattened characteristics
 * their three separators. Each group is also collected in an array, so that code can loop over the
 * whole set, as the tests do to prove the entries distinct. The strings end up in archived
 * presets, so changing one changes what is looked up in data already written.
 */
#pragma once

#include <array>

// Keys of a preset identity's metadata map and the separators of its
// flattened characteristics.
namespace Brenvik::JuceBrenvikLib
{

// Unlike the other keys, a value already in the map under this one survives an archive round trip.
inline constexpr const char* kSampleDurationKey = "SampleDuration";
// A value put in the map under this key does not survive archiving.
inline constexpr const char* kTagsKey = "Tags";
inline constexpr const char* kPlaylistPresetKey = "PlaylistPreset";
inline constexpr const char* kOriginalPackNameKey = "OriginalPackName";
inline constexpr const char* kOriginalPresetNameKey = "OriginalPresetName";
inline constexpr const char* kOriginalFactoryKey = "OriginalFactory";
inline constexpr const char* kInstrumentPart1Key = "InstrumentPart1";
inline constexpr const char* kInstrumentPart2Key = "InstrumentPart2";
// Index 0 is a real variation and is stored as "0"; an absent index reads back as -1.
inline constexpr const char* kVariationIdxPart1Key = "InstrumentPart1VariationIdx";
inline constexpr const char* kVariationIdxPart2Key = "InstrumentPart2VariationIdx";
inline constexpr const char* kInstVersionPart1Key = "InstVersionPart1";
inline constexpr const char* kInstVersionPart2Key = "InstVersionPart2";
inline constexpr const char* kQuenzVersionFirstKey = "QuenzVersionFirst";
inline constexpr const char* kQuenzVersionLastKey = "QuenzVersionLast";
inline constexpr const char* kArtistKey = "Artist";
inline constexpr const char* kTypeKey = "Type";
inline constexpr const char* kSubtypeKey = "Subtype";
inline constexpr const char* kCharacteristicsKey = "Characteristics";
inline constexpr const char* kHardwareVersionKey = "HardwareVersion";
inline constexpr const char* kIsInitPresetKey = "IsInitPreset";

// Adding a key means raising the size too: too many entries do not compile, while too few leave
// null pointers at the end, which a loop building strings from them would trip over.
inline constexpr std::array<const char*, 20> PresetMetadataKeys = {
    kSampleDurationKey,
    kTagsKey,
    kPlaylistPresetKey,
    kOriginalPackNameKey,
    kOriginalPresetNameKey,
    kOriginalFactoryKey,
    kInstrumentPart1Key,
    kInstrumentPart2Key,
    kVariationIdxPart1Key,
    kVariationIdxPart2Key,
    kInstVersionPart1Key,
    kInstVersionPart2Key,
    kQuenzVersionFirstKey,
    kQuenzVersionLastKey,
    kArtistKey,
    kTypeKey,
    kSubtypeKey,
    kCharacteristicsKey,
    kHardwareVersionKey,
    kIsInitPresetKey,
};

// A flattened characteristics map: each kind ends with the group separator,
// the kind's name is followed by the kind separator, its words are joined by
// the word separator ("A,x|y;B,z;").
inline constexpr const char* kCharacteristicGroupSeparator = ";";
inline constexpr const char* kCharacteristicKindSeparator = ",";
inline constexpr const char* kCharacteristicWordSeparator = "|";
// Each must stay a single character that differs from the other two.
inline constexpr std::array<const char*, 3> MetadataSeparators = {
    kCharacteristicGroupSeparator, kCharacteristicKindSeparator, kCharacteristicWordSeparator};

} // namespace Brenvik::JuceBrenvikLib
