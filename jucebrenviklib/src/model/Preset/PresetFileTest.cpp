/*
 * Checks that presets survive being written to disk and read again, and that a failed save or read
 * leaves the folders and the caller's preset as they were. The tests work on real files in a
 * temporary folder and go through PresetData::WritePresetFile and ReadPresetFile. Raw text helpers
 * go round those two, to look at the bytes written or to plant damaged files. Where a refusal has
 * to be told apart from another one, the captured "preset" log or the returned reason is compared
 * as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SmallDisk.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Each call builds a new, equal record, so a test can write one, change another and still compare
// with a fresh one.
PresetData LeadPreset()
{
    PresetData preset;
    preset.id.name = "Lead";
    preset.id.pack = "Factory";
    preset.id.instrumentId = 51;
    preset.id.isFactory = true;
    // Saved by this build: no update of older versions applies.
    preset.id.instrumentVersion = "1.7.4.6366";
    preset.id.type = "Lead";
    preset.id.characteristics = {{"Styles", {"Bright"}}};
    preset.paramValues = {{"Filter_Freq", 0.25f}, {"Osc_Saw1", 1.0f}};
    return preset;
}

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// text comparison.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so a read on
// the next line sees the whole text. Content already in the file is replaced.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PresetFileTest, WrittenFileIsOneArchiveThatReadsBackEqual)
{
    Brenvik::testing::TempFolder folder;
    // None of the folders below the temporary one exist yet: the write has to make them.
    const std::string path = folder / "Morv V/Factory/Factory/Lead";
    ASSERT_TRUE(PresetData::WritePresetFile(path, LeadPreset()));
    const std::string text = ReadText(path);
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(text.rfind("22 serialization::archive 10 ", 0), 0u);
    EXPECT_EQ(text.back(), '\n');

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, PresetData::kReadApplyCompatibility));
    EXPECT_TRUE(read == LeadPreset());
    // No variation row for the instrument: the first variation.
    EXPECT_EQ(read.id.variationIndex, 0);
}

TEST(PresetFileTest, WriteRefusesAnEmptyPathAndReplacesAnExistingFile)
{
    Brenvik::testing::LogCapture capture({"preset"});
    EXPECT_FALSE(PresetData::WritePresetFile("", LeadPreset()));
    EXPECT_EQ(capture.Matching("Couldn't write preset file, empty path").size(), 1u);

    Brenvik::testing::TempFolder folder;
    const std::string path = folder / "Lead";
    ASSERT_TRUE(PresetData::WritePresetFile(path, LeadPreset()));
    PresetData changed = LeadPreset();
    changed.paramValues["Filter_Freq"] = 0.75f;
    EXPECT_TRUE(PresetData::WritePresetFile(path, changed));
    // The capture spans both writes to this path. The first finds no file there, so the single
    // match comes from the second.
    EXPECT_EQ(capture.Matching("Writing preset to a file that already exists.\"" + path + "\"").size(), 1u);
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_TRUE(read == changed);
    // Only the preset is left in the folder: the write went through a
    // temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A value the writer cannot store as it is (an overflowed or undefined
// result) is saved as 0, not taken for a failed write.
// A save onto a full disk leaves no empty bank behind for the browser to
// list; a folder that held something before stays.
TEST(PresetFileTest, ASaveThatFailsTakesBackTheEmptyFoldersItMade)
{
    Brenvik::testing::TempFolder folder;
    // Declared after folder, so it is destroyed first, while the folder it is mounted in still
    // exists.
    Brenvik::testing::SmallDisk disk(folder / "User", Brenvik::testing::SmallDisk::Kind::kTmpfs, 64);
    // A machine that does not let the test mount a disk skips it instead of failing.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    // Made while the disk still has room, and before the saves, so that it counts as a folder that
    // was already there.
    std::filesystem::create_directories(folder / "User/Kept");
    ASSERT_EQ(disk.FillTo(0), 0u);
    std::string why;
    // Two levels are missing, New and Sub. The save takes them back deepest first: once Sub is
    // gone New is empty and can go too, while User was there before and is not touched.
    EXPECT_FALSE(PresetData::WritePresetFile(folder / "User/New/Sub/Lead", LeadPreset(), &why));
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(folder / "User/New"));
    // Kept is just as empty as New was, but this save did not make it, so the cleanup must leave
    // it alone.
    EXPECT_FALSE(PresetData::WritePresetFile(folder / "User/Kept/Lead", LeadPreset(), &why));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "User/Kept"));
}

TEST(PresetFileTest, ValuesThatAreNotFiniteAreSavedAsZero)
{
    Brenvik::testing::TempFolder folder;
    const std::string path = folder / "Lead";
    PresetData preset = LeadPreset();
    preset.paramValues["Filter_Freq"] = std::numeric_limits<float>::infinity();
    preset.paramValues["Osc_Saw1"] = std::numeric_limits<float>::quiet_NaN();
    // The writer compares what it reads back with its own copy, where these values are already 0.
    // A comparison with the caller's record would refuse the save, since NaN equals nothing,
    // itself included.
    ASSERT_TRUE(PresetData::WritePresetFile(path, preset));
    // The zeros go into the writer's copy; the caller's record keeps its infinity.
    EXPECT_TRUE(std::isinf(preset.paramValues.at("Filter_Freq")));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_EQ(read.paramValues.at("Filter_Freq"), 0.0f);
    EXPECT_EQ(read.paramValues.at("Osc_Saw1"), 0.0f);
}

// Each bad file is refused with the reader's message; the preset the caller
// holds (the sound playing) is left as it was.
TEST(PresetFileTest, BadFilesAreRefusedAndLeaveThePresetAsItWas)
{
    Brenvik::testing::TempFolder folder;
    const std::string good = folder / "Good";
    ASSERT_TRUE(PresetData::WritePresetFile(good, LeadPreset()));
    const std::string text = ReadText(good);
    const std::string header = "22 serialization::archive 10 0 7 ";
    // The "Newer" case cuts the good text at the length of this header. Should the writer's
    // opening text change, the test stops here instead of cutting at a wrong place.
    ASSERT_EQ(text.rfind(header, 0), 0u);

    // One damaged file: name serves as file name and trace label, and message is the text its
    // refusal must log.
    struct BadFile
    {
        const char* name;
        std::string content;
        const char* message;
    };
    // "Truncated" keeps the first half of a good file, so reading can fail after some fields are
    // already filled. "Newer" differs from the good file only in the last header number, 10 in
    // place of 7, and must be refused for its version.
    const BadFile cases[] = {
        {"Broken", "this is not a preset\n", "Invalid preset : could not read data \"\""},
        {"Truncated", text.substr(0, text.size() / 2), "Invalid preset : could not read data \"\""},
        {"Newer", "22 serialization::archive 10 0 10 " + text.substr(header.size()),
         "PresetData version 10 is too high. Can't read preset."},
        {"Empty", "", "Invalid preset : could not read data \"\""},
    };
    for (const BadFile& bad : cases)
    {
        SCOPED_TRACE(bad.name);
        const std::string path = folder / bad.name;
        WriteText(path, bad.content);
        // A new capture for each file, so the counts below cover one read. The path too must be
        // logged exactly once.
        Brenvik::testing::LogCapture capture({"preset"});
        PresetData current = LeadPreset();
        EXPECT_FALSE(PresetData::ReadPresetFile(path, current, PresetData::kReadApplyCompatibility));
        EXPECT_EQ(capture.Matching(bad.message).size(), 1u);
        EXPECT_EQ(capture.Matching(path).size(), 1u);
        EXPECT_TRUE(current == LeadPreset());
    }

    Brenvik::testing::LogCapture capture({"preset"});
    PresetData current = LeadPreset();
    EXPECT_FALSE(PresetData::ReadPresetFile(folder / "Missing", current, 0));
    // The / binds tighter than +, so the path is joined before the quotes are put round it.
    EXPECT_EQ(
        capture.Matching("Could not read preset. File not found: \"" + folder / "Missing" + "\"").size(), 1u);
    // A folder in the place of the file is refused as well, as it is not a regular file.
    EXPECT_FALSE(PresetData::ReadPresetFile(folder.Path(), current, 0));
    EXPECT_TRUE(current == LeadPreset());
}

// Files of every class version a program wrote or may write: each reads,
// saves at the current version, and the saved file reads back the same.
TEST(PresetFileTest, EveryClassVersionReadsFromItsFileAndSavesAtTheCurrentVersion)
{
    // What one fixture must read as; variations, children and parts are element counts. The rows
    // show where a value first appears: a child from version 1, a part from 3, variation index 2
    // from 4, the variation list from 5, an artist from 7 and a playlist value at 9. Only the
    // version 6 row expects a sample duration.
    struct VersionCase
    {
        uint32_t version;
        const char* pack;
        uint8_t extraFlag1;
        int32_t mode;
        int32_t variationIndex;
        size_t variations;
        size_t children;
        size_t parts;
        const char* sampleDuration;
        int32_t playlist;
        const char* artist;
    };
    const VersionCase cases[] = {
        {0, "User", 4, 1, 0, 0, 0, 0, "", 0, ""},
        {1, "Fixture Pack", 0, 0, 0, 0, 1, 0, "", 0, ""},
        {2, "Fixture Pack", 1, 0, 0, 0, 1, 0, "", 0, ""},
        {3, "Fixture Pack", 1, 0, 0, 0, 1, 1, "", 0, ""},
        {4, "Fixture Pack", 1, 0, 2, 0, 1, 1, "", 0, ""},
        {5, "Fixture Pack", 1, 0, 2, 2, 1, 1, "", 0, ""},
        {6, "Fixture Pack", 1, 0, 2, 2, 1, 1, "12", 0, ""},
        {7, "Fixture Pack", 1, 0, 2, 2, 1, 1, "", 0, "Band"},
        {8, "Fixture Pack", 1, 0, 2, 2, 1, 1, "", 0, "Band"},
        {9, "Fixture Pack", 1, 0, 2, 2, 1, 1, "", 3, "Band"},
    };
    Brenvik::testing::TempFolder folder;
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Built from the source root, so the test does not depend on the folder it is run from.
        const std::string source = (std::filesystem::path(Brenvik::testing::kSourceRoot) /
                                    "jucebrenviklib/src/model/Preset/fixtures/versions" /
                                    ("v" + std::to_string(c.version) + ".archive"))
                                       .string();
        PresetData read;
        // With flags 0 neither the file system check nor the compatibility updates run, so they
        // cannot change the fields compared below.
        ASSERT_TRUE(PresetData::ReadPresetFile(source, read, 0));
        EXPECT_EQ(read.id.name, "V" + std::to_string(c.version) + " Preset");
        EXPECT_EQ(read.id.pack, c.pack);
        EXPECT_EQ(read.id.soundDesigner, "Tester");
        EXPECT_EQ(read.id.legacyType, "Lead");
        EXPECT_EQ(read.id.extraFlag1, c.extraFlag1);
        EXPECT_EQ(read.id.mode, c.mode);
        EXPECT_EQ(read.id.variationIndex, c.variationIndex);
        EXPECT_EQ(read.id.variationList.size(), c.variations);
        // This must stop the test on a wrong count, because children[0] is read next.
        ASSERT_EQ(read.children.size(), c.children);
        if (c.children != 0)
        {
            EXPECT_EQ(read.children[0].name, "Child");
            EXPECT_EQ(read.children[0].comment, "two\nlines");
            EXPECT_EQ(read.children[0].artist, c.artist);
        }
        EXPECT_EQ(read.childrenParts.size(), c.parts);
        // A missing key counts as an empty text, so rows without a duration need no branch of
        // their own.
        const auto duration = read.id.metadata.find("SampleDuration");
        EXPECT_EQ(duration == read.id.metadata.end() ? "" : duration->second, c.sampleDuration);
        EXPECT_EQ(read.id.playlistPreset, c.playlist);
        EXPECT_EQ(read.id.artist, c.artist);
        // Rows below 7 make no claim about these two entries. From 7 on, at() throws when a key is
        // missing, which fails the test.
        if (c.version >= 7)
        {
            EXPECT_EQ(read.id.metadata.at("Unknown"), "kept");
            EXPECT_EQ(read.id.characteristics.at("Mood"), (std::vector<std::string>{"Dark", "Warm"}));
        }
        EXPECT_EQ(read.paramValues, (std::map<std::string, float>{{"Cutoff", 0.5f}, {"Volume", 0.25f}}));
        EXPECT_EQ(read.paramTexts, (std::map<std::string, std::string>{{"Name", "Lead"}}));

        const std::string saved = folder / ("saved" + std::to_string(c.version));
        ASSERT_TRUE(PresetData::WritePresetFile(saved, read));
        const std::string text = ReadText(saved);
        // The same opening text is expected for every row, so the version a file was read from
        // does not carry over into the saved one.
        EXPECT_EQ(text.rfind("22 serialization::archive 10 0 7 0 7 ", 0), 0u);
        PresetData again;
        ASSERT_TRUE(PresetData::ReadPresetFile(saved, again, 0));
        EXPECT_TRUE(again == read);
        std::ostringstream rewritten;
        WriteArchiveToStream(rewritten, again);
        // Equality covers only what operator== compares. Writing the record again and getting the
        // same bytes also shows that nothing the writer stores was lost or reordered on the way.
        EXPECT_EQ(rewritten.str(), text);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
