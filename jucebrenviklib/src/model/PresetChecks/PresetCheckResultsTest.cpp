/*
 * Pins down the results container and its helpers: reading archive headers, parsing versions,
 * cutting texts, appending and repairing entries, wording rule lines and selecting indexes.
 * Parsing and header cases run from tables, with a trace naming the case that fails. The repair
 * test is one sequence in which each step builds on the entries left by the one before, so its
 * steps cannot be reordered.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Instrument 51 appears as "Morv V" in paths, so a preset called "Lead" is expected at "Morv
// V/Factory/Dark/Lead" below the root.
PresetData ResultsPreset(const std::string& name)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = "Dark";
    preset.id.instrumentId = 51;
    preset.id.isFactory = true;
    return preset;
}

TEST(PresetCheckResultsTest, ArchiveVersionIsReadFromTheHeaderAndBadHeadersAreReported)
{
    testing::TempFolder folder;
    PresetData written = ResultsPreset("Lead");
    ASSERT_TRUE(PresetData::WritePresetFile(folder / "Lead", written));
    struct Case
    {
        const char* name;
        std::string content; // empty: no file at all
        int32_t version;
        std::vector<PresetCheckCode> codes;
    };
    // "Lead" keeps the file that WritePresetFile made, because empty content writes nothing;
    // "Missing" has no file for the same reason. "Later" shows that a version above the current 7
    // is returned without a finding.
    const Case cases[] = {
        {"Lead", "", 7, {}},
        {"Nine", "22 serialization::archive 9 0 7 0\n", -1, {PresetCheckCode::kArchiveHeader}},
        {"Later", "22 serialization::archive 10 0 8 0\n", 8, {}},
        {"Short", "22 serialization", -1, {PresetCheckCode::kArchiveHeader}},
        {"Missing", "", -1, {PresetCheckCode::kInvalidFile, PresetCheckCode::kArchiveHeader}},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.name);
        const std::string path = folder / check.name;
        if (!check.content.empty())
            std::ofstream(path, std::ios::binary) << check.content;
        PresetCheckResultContainer error;
        EXPECT_EQ(ReadPresetArchiveVersion(error, path), check.version);
        std::vector<PresetCheckCode> codes;
        // Repeats a code once for each of its entries. The map sorts by code, so the expected
        // lists follow the order of the codes and not that of the reports.
        for (const auto& [code, list] : error.entries)
            codes.insert(codes.end(), list.size(), code);
        EXPECT_EQ(codes, check.codes);
    }
    PresetCheckResultContainer error;
    ReadPresetArchiveVersion(error, folder / "Nine");
    // The message quotes the 32 characters that were read, which is why it ends in the space after
    // the 7 and lacks the final 0.
    EXPECT_EQ(error.Of(PresetCheckCode::kArchiveHeader).at(0).message,
              (folder / "Nine") + " : 22 serialization::archive 9 0 7 ");
    EXPECT_TRUE(error.Of(PresetCheckCode::kArchiveHeader).at(0).path.empty());
}

TEST(PresetCheckResultsTest, MajorMinorVersionsAreParsedAndUnreadableOnesLogged)
{
    struct Case
    {
        std::string text;
        std::pair<int32_t, int32_t> version;
        bool logged;
    };
    // A text without a point gives (0, 0) silently, while "a.b" and "0.0" are logged because both
    // numbers come out as 0. In "99999999999.1" the major number does not fit and becomes 0, but
    // the minor 1 keeps it out of the log.
    const Case cases[] = {
        {"1.2", {1, 2}, false}, {"1.2.3", {1, 2}, false},
        {"0.0", {0, 0}, true},  {"12", {0, 0}, false},
        {"a.b", {0, 0}, true},  {"-1.5", {-1, 5}, false},
        {"", {0, 0}, false},    {"99999999999.1", {0, 1}, false},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.text);
        testing::LogCapture log({"preset"}, kLogWarning);
        EXPECT_EQ(ParseMajorMinorVersion(check.text.data(), check.text.size()), check.version);
        EXPECT_EQ(!log.Matching("Invalid version string : " + check.text).empty(), check.logged);
    }
}

TEST(PresetCheckResultsTest, TextValuesStopAtTheirFirstNul)
{
    PresetData preset;
    // The explicit length is needed: built from the literal alone, the string would already end
    // before the NUL.
    preset.paramTexts["Label"] = std::string("ab\0d", 4);
    preset.paramTexts["Plain"] = "whole";
    EXPECT_EQ(GetPresetTextValue(preset, "Label"), "ab");
    EXPECT_EQ(GetPresetTextValue(preset, "Plain"), "whole");
    EXPECT_EQ(GetPresetTextValue(preset, "Missing"), "");
    EXPECT_TRUE(preset.paramTexts.count("Missing") == 0);
}

TEST(PresetCheckResultsTest, EntriesCarryThePresetAsReportedAndFollowItsFix)
{
    PresetCheckResultContainer error;
    error.rootName = "/presets";
    PresetData preset = ResultsPreset("Lead");
    FindOrInsertPresetCheckEntry(error, PresetCheckCode::kType, "first", preset);
    // Placed between the two reports on purpose: it adds "FX 1" with 0 to the preset, which the
    // first entry's copy can no longer pick up.
    EXPECT_EQ(ReadOrInsertPresetValue(preset, "FX 1"), 0.0f);
    FindOrInsertPresetCheckEntry(error, PresetCheckCode::kType, "second", preset);
    FindOrInsertPresetCheckEntry(error, PresetCheckCode::kPack, "pack", preset);
    AddPresetCheckMessage(error, PresetCheckCode::kInvalidFile, "bare");

    const std::vector<PresetCheckEntry>& types = error.Of(PresetCheckCode::kType);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].path, "/presets/Morv V/Factory/Dark/Lead");
    EXPECT_EQ(types[0].listedPath, types[0].path);
    // The value read as missing is in the later entries only.
    EXPECT_EQ(types[0].preset.paramValues.count("FX 1"), 0u);
    EXPECT_EQ(types[1].preset.paramValues.at("FX 1"), 0.0f);
    EXPECT_EQ(error.Of(PresetCheckCode::kInvalidFile).at(0).preset.id.name, "");

    // A copy, since the update erases the entry it came from. Its listedPath still holds the old
    // path, by which the update finds the preset's entries.
    PresetCheckEntry fixed = types[0];
    fixed.path = "/presets/Morv V/Factory/Dark/Lead 2";
    fixed.preset.id.name = "Lead 2";
    UpdatePresetCheckEntriesAfterFix(error, fixed);
    // "first" is gone, while "second" has the same code and so keeps the old path; the pack entry
    // under another code moves to the new one.
    ASSERT_EQ(error.Of(PresetCheckCode::kType).size(), 1u);
    EXPECT_EQ(error.Of(PresetCheckCode::kType)[0].message, "second");
    EXPECT_EQ(error.Of(PresetCheckCode::kType)[0].path, "/presets/Morv V/Factory/Dark/Lead");
    EXPECT_EQ(error.Of(PresetCheckCode::kPack)[0].path, fixed.path);
    EXPECT_EQ(error.Of(PresetCheckCode::kPack)[0].listedPath, fixed.path);
    EXPECT_EQ(error.Of(PresetCheckCode::kPack)[0].preset.id.name, "Lead 2");

    fixed.code = PresetCheckCode::kPack;
    // Matches because the previous update also wrote the new path to the pack entry's listedPath.
    // As that was the code's last entry, the code itself leaves the map.
    fixed.listedPath = fixed.path;
    UpdatePresetCheckEntriesAfterFix(error, fixed);
    EXPECT_EQ(error.entries.count(PresetCheckCode::kPack), 0u);
}

TEST(PresetCheckResultsTest, RuleLinesNameTheInstrumentAndPresetAndAreLogged)
{
    testing::LogCapture log({"common"}, kLogWarning);
    PresetCheckResultContainer advice;
    PresetCheckResultContainer error;
    PresetData preset = ResultsPreset("Lead");
    preset.id.instrumentId = 4;
    ReportGuidelineAdvice(advice, preset, "Modulation Matrix OFF");
    ReportGuidelineFailure(error, preset, "No Env mapped on VCA2");
    // Lies outside the instrument table, so the label has empty brackets instead of a name.
    preset.id.instrumentId = 200;
    ReportGuidelineAdvice(advice, preset, "Beyond");
    const std::vector<PresetCheckEntry>& lines = advice.Of(PresetCheckCode::kGuideline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "[Vasko] Lead - Modulation Matrix OFF.");
    EXPECT_EQ(lines[1].message, "[] Lead - Beyond.");
    EXPECT_EQ(error.Of(PresetCheckCode::kGuideline).at(0).message,
              "[Vasko] Lead (failed). No Env mapped on VCA2.");
    EXPECT_FALSE(log.Matching("[Vasko] Lead - Modulation Matrix OFF.").empty());
}

TEST(PresetCheckResultsTest, SelectedIndexesStayInTheirRange)
{
    EXPECT_EQ(SelectIndex(4 * 0.5f, 4), 2);
    // A normalised value of 1.0 gives 4, one past the end, and is held at the last index 3.
    // Infinity ends there too, while NaN and an empty range give 0.
    EXPECT_EQ(SelectIndex(4 * 1.0f, 4), 3);
    EXPECT_EQ(SelectIndex(-0.5f, 4), 0);
    EXPECT_EQ(SelectIndex(std::numeric_limits<float>::quiet_NaN(), 4), 0);
    EXPECT_EQ(SelectIndex(std::numeric_limits<float>::infinity(), 4), 3);
    EXPECT_EQ(SelectIndex(3.0f, 0), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
