/*
 * Runs PresetData::WritePresetFile and ReadPresetFile on real files in temporary folders: the
 * round trip, overwriting, and the refusal of damaged or missing input. LeadPreset supplies both
 * the data written and the value expected, while ReadText and WriteText go round the preset code
 * to inspect or plant raw bytes. Captures of the "preset" log check the messages that go with the
 * results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Builds a new, equal preset on each call, so a test can alter its copy and still compare with an
// untouched one.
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

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the caller reads it.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PresetFileTest, WrittenFileIsOneArchiveThatReadsBackEqual)
{
    Brenvik::testing::TempFolder folder;
    const std::string path = folder / "Morv V/Factory/Factory/Lead";
    ASSERT_TRUE(PresetData::WritePresetFile(path, LeadPreset()));
    const std::string text = ReadText(path);
    // rfind from position 0 can match only at the start, so a result of 0 means the text begins
    // with this header.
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
    // The capture covers both writes, so a count of 1 shows that the first, to a new path, did not
    // log this.
    EXPECT_EQ(capture.Matching("Writing preset to a file that already exists.\"" + path + "\"").size(), 1u);
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_TRUE(read == changed);
    // Only the preset is left in the folder: the write went through a
    // temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Each bad file is refused with the reader's message; the preset the caller
// holds (the sound playing) is left as it was.
TEST(PresetFileTest, BadFilesAreRefusedAndLeaveThePresetAsItWas)
{
    Brenvik::testing::TempFolder folder;
    const std::string good = folder / "Good";
    ASSERT_TRUE(PresetData::WritePresetFile(good, LeadPreset()));
    const std::string text = ReadText(good);
    // The last number is the version that the Newer case raises from 7 to 10, with the rest of the
    // good file following unchanged. The assertion below guards that splice, since substr cuts by
    // the header's length.
    const std::string header = "22 serialization::archive 10 0 7 ";
    ASSERT_EQ(text.rfind(header, 0), 0u);

    struct BadFile
    {
        const char* name;
        std::string content;
        const char* message;
    };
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
        // A new capture for each case keeps the counts apart; one match for the path means the
        // refusal is logged once and names the file.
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
    EXPECT_EQ(
        capture.Matching("Could not read preset. File not found: \"" + folder / "Missing" + "\"").size(), 1u);
    // A directory exists but is no preset file: it must be refused too, with current still intact.
    EXPECT_FALSE(PresetData::ReadPresetFile(folder.Path(), current, 0));
    EXPECT_TRUE(current == LeadPreset());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
