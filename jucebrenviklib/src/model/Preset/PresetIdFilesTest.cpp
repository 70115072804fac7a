/*
 * Checks the identity reads of presets against real files in a temporary folder: where name and
 * pack come from, when type updates apply, what a failed read leaves behind and how side files
 * override the favourite flag. The tests write a preset through the normal writer, read it back
 * with different flags and compare both the result and, where it matters, the bytes on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The stored name and pack are parameters so that a test can make them disagree with the path it
// writes to.
PresetData StoredPreset(const std::string& name, const std::string& pack)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.instrumentId = 51;
    preset.id.instrumentVersion = "1.7.4.6366";
    preset.id.legacyType = "Bass";
    preset.paramValues = {{"Cutoff", 0.5f}};
    return preset;
}

TEST(PresetIdFiles, NameAndPackFollowTheFilePlaceWithoutWritingIt)
{
    // Each row pairs what is stored in the file with what the read has to report. The file always
    // goes into User/Bright, so a stored "Dark" shows whether the folder or the file decided the
    // pack.
    struct Case
    {
        const char* what;
        const char* storedName;
        const char* storedPack;
        int32_t playlist;
        // A std::string, as this name also becomes part of the path and is compared with the name
        // read; the bytes \xff\xfe occur in no valid UTF-8 text.
        std::string fileName;
        const char* expectedPack;
    };
    const Case cases[] = {
        {"consistent", "Lead", "Bright", 0, "Lead", "Bright"},
        {"other pack", "Lead", "Dark", 0, "Lead", "Bright"},
        {"playlist keeps its pack", "Lead", "Dark", 1, "Lead", "Dark"},
        {"other name", "Old Lead", "Bright", 0, "Lead", "Bright"},
        // A copy whose name is no UTF-8: read again and again.
        {"file name not UTF-8", "Lead", "Bright", 0, "Bad\xff\xfeUTF", "Bright"},
    };
    for (const Case& c : cases)
    {
        Brenvik::testing::TempFolder folder;
        const std::string path = folder / ("User/Bright/" + c.fileName);
        PresetData stored = StoredPreset(c.storedName, c.storedPack);
        stored.id.playlistPreset = c.playlist;
        ASSERT_TRUE(PresetData::WritePresetFile(path, stored));
        // The bytes are taken before the first read, so a rewrite by either reader would show in
        // the comparison below.
        const std::string before = Brenvik::testing::ReadWhole(path);

        // The second round would fail if the first had changed the file into something unreadable.
        for (int read = 0; read < 2; ++read)
        {
            PresetDataId id;
            ASSERT_TRUE(PresetData::ReadPresetId(path, id, PresetData::kReadCheckFileSystem)) << c.what;
            EXPECT_EQ(id.name, c.fileName) << c.what;
            EXPECT_EQ(id.pack, c.expectedPack) << c.what;
            PresetData whole;
            // The full read has to agree with the identity read on name and pack, and still
            // deliver the parameter values.
            ASSERT_TRUE(PresetData::ReadPresetFile(path, whole, PresetData::kReadForManager)) << c.what;
            EXPECT_EQ(whole.id.name, c.fileName) << c.what;
            EXPECT_EQ(whole.id.pack, c.expectedPack) << c.what;
            EXPECT_EQ(whole.paramValues, stored.paramValues) << c.what;
            EXPECT_EQ(Brenvik::testing::ReadWhole(path), before) << c.what;
        }

        // Without the flag the stored names are read.
        PresetDataId plain;
        ASSERT_TRUE(PresetData::ReadPresetId(path, plain, 0));
        EXPECT_EQ(plain.name, c.storedName) << c.what;
        EXPECT_EQ(plain.pack, c.storedPack) << c.what;
    }
}

// The same file is read twice: without the flag the new type stays empty, with it the legacy type
// "Brass" and the characteristic "Dark" together give "Brass & Winds" and "Synth Brass".
TEST(PresetIdFiles, TypeUpdateOnlyWithItsFlag)
{
    Brenvik::testing::TempFolder folder;
    const std::string path = folder / "User/Bright/Lead";
    PresetData stored = StoredPreset("Lead", "Bright");
    stored.id.legacyType = "Brass";
    stored.id.legacyCharacteristics = {"Dark"};
    ASSERT_TRUE(PresetData::WritePresetFile(path, stored));

    PresetDataId plain;
    ASSERT_TRUE(PresetData::ReadPresetId(path, plain, 0));
    EXPECT_EQ(plain.type, "");
    PresetDataId updated;
    ASSERT_TRUE(PresetData::ReadPresetId(path, updated, PresetData::kReadApplyCompatibility));
    EXPECT_EQ(updated.type, "Brass & Winds");
    EXPECT_EQ(updated.subtype, "Synth Brass");
}

// One id is reused for the failing reads, so its name "Before" proves that a failure does not
// overwrite the caller's data.
TEST(PresetIdFiles, MissingOrDamagedFileIsInvalid)
{
    Brenvik::testing::TempFolder folder;
    PresetDataId id;
    id.name = "Before";
    for (const std::string& path :
         {folder / "missing", folder.Write("damaged", "22 serialization::archive 10 x")})
    {
        // A fresh capture for each path, so that the expected count of one belongs to this read
        // alone.
        Brenvik::testing::LogCapture log({"preset"});
        EXPECT_FALSE(PresetData::ReadPresetId(path, id, PresetData::kReadCheckFileSystem));
        EXPECT_EQ(log.Matching("Invalid preset : could not read data \"" + path + "\" with error : ").size(),
                  1u);
        EXPECT_EQ(id.name, "Before");
    }
    Brenvik::testing::LogCapture log({"preset"});
    EXPECT_FALSE(PresetData::ReadPresetId(folder / "missing", id, 0));
    // The missing file is reported by the opening step, before archive parsing starts.
    EXPECT_EQ(log.Matching("input stream error").size(), 1u);
}

TEST(PresetIdFiles, FactoryFavouritesLiveInSideFiles)
{
    // Vintage Factory is mapped to Factory in the side path, while a bank with another name, here
    // C, keeps its own.
    EXPECT_EQ(PresetData::GetFactoryModifiedFilePath("/r/A/B/Vintage Factory/X"),
              std::filesystem::path("/r/FactoryEdit/A/B/Factory/X.info"));
    EXPECT_EQ(PresetData::GetFactoryModifiedFilePath("/r/A/B/C/X"),
              std::filesystem::path("/r/FactoryEdit/A/B/C/X.info"));

    Brenvik::testing::TempFolder folder;
    const std::string path = folder / "Morv V/Factory/Vintage Factory/Lead";
    PresetData stored = StoredPreset("Lead", "Vintage Factory");
    stored.id.isFactory = true;
    // The preset file says favourite and the side file will say the opposite, so the value read
    // tells which of the two was used.
    stored.id.isFavorite = true;
    ASSERT_TRUE(PresetData::WritePresetFile(path, stored));

    // No side file: the flag of the preset file.
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetId(path, id, 0));
    EXPECT_TRUE(id.isFavorite);

    id.isFavorite = false;
    ASSERT_TRUE(PresetData::WriteFactoryModifiedFile(path, id));
    // The last two folders read Factory/Factory: the first comes from the path as it is, the
    // second replaces Vintage Factory.
    EXPECT_TRUE(std::filesystem::exists(folder / "FactoryEdit/Morv V/Factory/Factory/Lead.info"));
    PresetDataId reread;
    ASSERT_TRUE(PresetData::ReadPresetId(path, reread, 0));
    EXPECT_FALSE(reread.isFavorite);
    PresetData whole;
    // The full read takes the side file into account as well, even with no flags set.
    ASSERT_TRUE(PresetData::ReadPresetFile(path, whole, 0));
    EXPECT_FALSE(whole.id.isFavorite);

    // A user preset never reads a side file.
    const std::string userPath = folder / "Morv V/User/Vintage Factory/Lead";
    stored.id.isFactory = false;
    ASSERT_TRUE(PresetData::WritePresetFile(userPath, stored));
    // reread still holds false from the factory read above, so true has to come from this file.
    ASSERT_TRUE(PresetData::ReadPresetId(userPath, reread, 0));
    EXPECT_TRUE(reread.isFavorite);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
