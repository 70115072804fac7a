/*
 * Fixes the stored form of a preset identity by writing it to an archive, reading it into a fresh
 * object and comparing both the raw metadata map and the typed fields. One test starts from a map
 * full of stale values and unset fields, the other from filled fields, so together they cover
 * removing and writing keys. A first test guards the key and separator tables themselves.
 */
#include "jucebrenviklib/src/model/basics/PresetMetadataKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string_view>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using MetadataMap = std::map<std::string, std::string>;

// The identity as another program reads it back from its archive.
PresetDataId ArchivedAndReadBack(PresetDataId id)
{
    // id is the helper's own copy, so the caller's identity stays as it was set whatever archiving
    // does to the metadata.
    std::stringstream stream;
    WriteArchiveToStream(stream, id);
    // Starts from default values, so nothing of id can reach the checks except through the stream.
    PresetDataId read;
    ReadArchiveFromStream(stream, read);
    return read;
}

TEST(PresetMetadataKeys, KeysAndSeparatorsAreDistinct)
{
    // A set of string_view compares the characters; a set of const char* would compare addresses
    // and could miss two equal keys.
    const std::set<std::string_view> keys(PresetMetadataKeys.begin(), PresetMetadataKeys.end());
    EXPECT_EQ(keys.size(), PresetMetadataKeys.size());
    const std::set<std::string_view> separators(MetadataSeparators.begin(), MetadataSeparators.end());
    EXPECT_EQ(separators.size(), 3u);
    for (std::string_view separator : MetadataSeparators)
        EXPECT_EQ(separator.size(), 1u);
}

TEST(PresetMetadataKeys, AbsentFieldsLeaveNoKeyWhateverTheMapHeld)
{
    PresetDataId id;
    // All 20 keys are filled although the fields behind them are unset. With "Unrelated" that
    // makes 21 entries going in, of which two may come out.
    for (const char* key : PresetMetadataKeys)
        id.metadata[key] = "stale";
    id.metadata["Unrelated"] = "kept";
    id.instrumentVersionPart1 = "1.2.3"; // without its part, no version either
    // A negative playlist number counts as absent: its key is dropped and the field reads back as
    // 0, not -4.
    id.playlistPreset = -4;

    const PresetDataId read = ArchivedAndReadBack(id);
    // A preset never gains a sample duration by being written.
    EXPECT_EQ(read.metadata, (MetadataMap{{kSampleDurationKey, "stale"}, {"Unrelated", "kept"}}));
    EXPECT_EQ(read.instrumentPart1, 0);
    EXPECT_EQ(read.instrumentVersionPart1, "");
    // Absence is -1 for these numbers because 0 is a value of its own, which the next test stores
    // for a variation index and the hardware version.
    EXPECT_EQ(read.variationIndexPart1, -1);
    EXPECT_EQ(read.variationIndexPart2, -1);
    EXPECT_EQ(read.hardwareVersion, -1);
    EXPECT_EQ(read.isInitPreset, -1);
    EXPECT_EQ(read.playlistPreset, 0);
    EXPECT_FALSE(read.originalFactory);
    EXPECT_TRUE(read.characteristics.empty());
}

TEST(PresetMetadataKeys, FieldsTravelUnderTheirKeys)
{
    PresetDataId id;
    id.playlistPreset = 3;
    id.instrumentPart1 = 51;
    id.instrumentVersionPart1 = ""; // kept, empty, while its part is set
    id.instrumentPart2 = 22;
    id.instrumentVersionPart2 = "6.1.0";
    id.variationIndexPart1 = 0;
    id.variationIndexPart2 = 2;
    id.quenzVersionFirst = "4.0";
    id.quenzVersionLast = "5.1";
    id.originalPackName = "Pack";
    id.originalPresetName = "Name";
    id.originalFactory = true;
    id.artist = "The Glass Orchards Tribute";
    id.type = "Bass";
    id.subtype = "Sub Bass";
    id.characteristics = {{"A", {"x", "y"}}, {"B", {"z"}}};
    id.hardwareVersion = 0;
    id.isInitPreset = 1;
    // No field of this test feeds this key, so the entry has to be missing from the complete map
    // compared below.
    id.metadata[kTagsKey] = "never stored";

    const PresetDataId read = ArchivedAndReadBack(id);
    // Comparing the whole map also catches a key too many. Numbers and flags are held as decimal
    // text, such as "51" for the part and "1" for true.
    EXPECT_EQ(read.metadata, (MetadataMap{
                                 {kPlaylistPresetKey, "3"},
                                 {kInstrumentPart1Key, "51"},
                                 {kInstVersionPart1Key, ""},
                                 {kInstrumentPart2Key, "22"},
                                 {kInstVersionPart2Key, "6.1.0"},
                                 {kVariationIdxPart1Key, "0"},
                                 {kVariationIdxPart2Key, "2"},
                                 {kQuenzVersionFirstKey, "4.0"},
                                 {kQuenzVersionLastKey, "5.1"},
                                 {kOriginalPackNameKey, "Pack"},
                                 {kOriginalPresetNameKey, "Name"},
                                 {kOriginalFactoryKey, "1"},
                                 {kArtistKey, "The Glass Orchards Tribute"},
                                 {kTypeKey, "Bass"},
                                 {kSubtypeKey, "Sub Bass"},
                                 {kCharacteristicsKey, "A,x|y;B,z;"},
                                 {kHardwareVersionKey, "0"},
                                 {kIsInitPresetKey, "1"},
                             }));
    // The words come back from the flattened text "A,x|y;B,z;", so this covers the parsing as well
    // as the writing.
    EXPECT_EQ(read.characteristics, id.characteristics);
    EXPECT_EQ(read.instrumentPart2, 22);
    EXPECT_EQ(read.variationIndexPart2, 2);
    EXPECT_EQ(read.hardwareVersion, 0);
    EXPECT_TRUE(read.originalFactory);

    // A single kind with a single word needs no word separator but still ends with the group
    // separator.
    PresetDataId single;
    single.characteristics = {{"Genres", {"Techno"}}};
    EXPECT_EQ(ArchivedAndReadBack(single).metadata.at(kCharacteristicsKey), "Genres,Techno;");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
