/*
 * These tests cover the services around a preset: files exported with it, the variation index,
 * version stamps, log text and the loading of older files. Most write real bytes to a string
 * stream or a temporary folder and read them back, so the stored layout is checked along with the
 * values. Where a call is to be refused, the test starts from filled data and verifies that it
 * stays unchanged. The captured "preset" log tells one kind of refusal from another.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/fixtures/Int32Bytes.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(PresetExportFiles, FilesListFollowsThePresetOnOneStream)
{
    Brenvik::testing::TempFolder folder;
    // The length is passed because the bytes contain a NUL, at which a plain literal would end
    // after "RI".
    const std::string sample = folder.Write("b.wav", std::string("RI\0FF", 5));
    const std::string empty = folder.Write("empty.wav", "");

    std::ostringstream single;
    AddFilesToStream(single, {{sample, "a/b.wav", ""}});
    // Path and content are each preceded by their length: 7 for "a/b.wav", 5 for the bytes. That
    // is how the NUL comes through a text archive.
    EXPECT_EQ(single.str(),
              "22 serialization::archive 10 0 0 1 1 0 1 7 a/b.wav 5 " + std::string("RI\0FF", 5) + "\n");

    // A preset archive, then the list of the files that could be read.
    PresetData preset;
    preset.id.name = "Lead";
    std::ostringstream entry;
    // The preset goes first and the files are appended to the same stream, so the reading below
    // must take them in that order: the preset's load has to stop where the file archive begins.
    WritePresetDataToStream(entry, preset);
    {
        Brenvik::testing::LogCapture log({"preset"});
        // One readable file, one missing and one empty: the missing one drops out, the empty one
        // is kept with no content.
        AddFilesToStream(
            entry, {{sample, "a/b.wav", ""}, {folder / "gone.wav", "gone.wav", ""}, {empty, "e.wav", ""}});
        EXPECT_EQ(log.Matching("Couldn't find file to export: " + folder / "gone.wav").size(), 1u);
    }
    std::istringstream in(entry.str());
    PresetData read;
    LoadPresetDataFromStream(read, in);
    std::vector<FileToImport> files;
    ASSERT_TRUE(ReadFilesFromStream(in, files));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].relativePath, "a/b.wav");
    EXPECT_EQ(files[0].content, (std::vector<char>{'R', 'I', '\0', 'F', 'F'}));
    EXPECT_EQ(files[1].relativePath, "e.wav");
    EXPECT_TRUE(files[1].content.empty());

    // Nothing readable: nothing written, and the reader meets the end.
    std::ostringstream none;
    AddFilesToStream(none, {{folder / "gone.wav", "gone.wav", ""}});
    // An empty list behaves like a list of missing files.
    AddFilesToStream(none, {});
    EXPECT_TRUE(none.str().empty());
    Brenvik::testing::LogCapture log({"preset"});
    std::istringstream atEnd(none.str());
    EXPECT_FALSE(ReadFilesFromStream(atEnd, files));
    EXPECT_EQ(log.Matching("Failed to read bank image in imported archive. With error : ").size(), 1u);
    // The two files of the earlier read are still there, since a failed read must not touch the
    // caller's list.
    EXPECT_EQ(files.size(), 2u);
}

TEST(PresetExportFiles, ImportedPathsStayUnderTheDestination)
{
    // "a/../../b" climbs out after first going down, "/etc/b" ignores the destination altogether,
    // and an empty path names no file.
    for (const auto& [path, safe] :
         {std::pair{"a/b.wav", true}, std::pair{"b.wav", true}, std::pair{"../b.wav", false},
          std::pair{"a/../../b", false}, std::pair{"/etc/b", false}, std::pair{"", false}})
        EXPECT_EQ(IsSafeRelativePath(path), safe) << path;

    // Written straight with the archive writer, which lets such paths through, so the reader's own
    // filter is what is tested. The third path needs its explicit length to keep the NUL.
    std::vector<FileToImport> files = {
        {"ok.wav", {'x'}}, {"../evil.wav", {'y'}}, {std::string("a\0b", 3), {'z'}}};
    std::ostringstream out;
    WriteArchiveToStream(out, files);
    Brenvik::testing::LogCapture log({"preset"});
    std::istringstream in(out.str());
    std::vector<FileToImport> read;
    ASSERT_TRUE(ReadFilesFromStream(in, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].relativePath, "ok.wav");
    EXPECT_EQ(log.Matching("Refused imported file with unsafe path: ").size(), 2u);
}

TEST(PresetServices, VariationIndexFromTheSelectingParameter)
{
    // Instrument 79 comes in three variations.
    for (const auto& [value, index] : {std::pair{0.5f, 1}, std::pair{1.0f, 2}, std::pair{0.999f, 2},
                                       std::pair{-0.5f, 0}, std::pair{0.0f, 0}})
    {
        PresetData preset;
        preset.id.instrumentId = 79;
        preset.paramValues["Variations"] = value;
        EXPECT_TRUE(PresetData::ComputeVariationIndex(preset, 0));
        EXPECT_EQ(preset.id.variationIndex, index) << value;
    }

    PresetData player;
    player.id.instrumentId = 60;
    player.id.instrumentPart1 = 79;
    player.children.resize(1);
    // The unprefixed parameter belongs to the player itself, so it must not answer for slot 1; the
    // call fails until the prefixed key is added.
    player.paramValues = {{"Variations", 0.0f}};
    EXPECT_FALSE(PresetData::ComputeVariationIndex(player, 1));
    player.paramValues["_Slot1_Variations"] = 0.9f;
    EXPECT_TRUE(PresetData::ComputeVariationIndex(player, 1));
    EXPECT_EQ(player.id.variationIndexPart1, 2);
    EXPECT_EQ(player.children[0].variationIndex, 2);
    // No row for the instrument: nothing to compute.
    player.id.instrumentPart2 = 51;
    EXPECT_TRUE(PresetData::ComputeVariationIndex(player, 2));
    // Success with nothing computed leaves the index at its default of -1.
    EXPECT_EQ(player.id.variationIndexPart2, -1);
}

TEST(PresetServices, PlayerVersionStampsAndDescriptions)
{
    PresetDataId user;
    // A user preset gets only the last version stamped; the first stays empty.
    PresetDataId::StampQuenzVersions(60, user, true);
    EXPECT_EQ(user.quenzVersionFirst, "");
    EXPECT_EQ(user.quenzVersionLast, kProgramVersionText);

    PresetDataId factory;
    factory.isFactory = true;
    // Instrument 51 is not the player, so the call stamps nothing.
    PresetDataId::StampQuenzVersions(51, factory, true);
    EXPECT_EQ(factory.quenzVersionLast, "");
    // A first version already present is never overwritten; once cleared below, the same call
    // fills it.
    factory.quenzVersionFirst = "1.0.0";
    PresetDataId::StampQuenzVersions(60, factory, false);
    EXPECT_EQ(factory.quenzVersionFirst, "1.0.0");
    EXPECT_EQ(factory.quenzVersionLast, "");
    factory.quenzVersionFirst.clear();
    PresetDataId::StampQuenzVersions(60, factory, false);
    EXPECT_EQ(factory.quenzVersionFirst, kProgramVersionText);

    PresetData single;
    single.id.name = "Lead";
    EXPECT_EQ(PresetData::ToString(single), PresetDataId::ToString(single.id));
    // The log's line of an id: every field after its label, in order.
    PresetDataId described;
    described.name = "Lead";
    described.soundDesigner = "Ann";
    described.pack = "Mine";
    described.instrumentId = 51;
    described.variationIndex = -1;
    described.type = "Keys";
    described.subtype = "Piano";
    described.mode = 1;
    // One characteristic with two names and one with none, to pin the separators: the empty list
    // still prints "[Timbre, ]".
    described.characteristics = {{"Mood", {"Dark", "Warm"}}, {"Timbre", {}}};
    EXPECT_EQ(PresetDataId::ToString(described),
              "p : Lead sd : Ann pk : Mine i : " + GetInstrumentName(51, true) +
                  " -1 t : Keys st : Piano m : Multi c : [ [Mood, Dark, Warm]  [Timbre, ] ] (User)");
    // For this instrument the name lookup gives an empty text, so the line has two spaces between
    // "i :" and the variation index.
    described.instrumentId = 105;
    described.isFactory = true;
    EXPECT_EQ(PresetDataId::ToString(described).substr(0, 30), "p : Lead sd : Ann pk : Mine i ");
    EXPECT_NE(PresetDataId::ToString(described).find(" i :  -1 t"), std::string::npos);
    EXPECT_EQ(PresetDataId::ToString(described).substr(PresetDataId::ToString(described).size() - 11),
              "] (Factory)");
    // The first child is left with its defaults and must still get its own line, so that lines and
    // slots stay in step.
    PresetData multi = single;
    multi.children.resize(2);
    multi.children[1].name = "Second";
    EXPECT_EQ(PresetData::ToString(multi), PresetDataId::ToString(multi.id) + "\n Single - " +
                                               PresetDataId::ToString(multi.children[0]) + "\n Single - " +
                                               PresetDataId::ToString(multi.children[1]));
}

// A preset saved by an older product reaches today's parameters only through
// the conversion; one from a newer archive format is refused whole.
TEST(PresetServices, OlderPresetFileLoadsConvertedNewerIsRefused)
{
    Brenvik::testing::TempFolder folder;
    PresetData old;
    old.id.name = "Old Player";
    old.id.pack = "Bright";
    old.id.instrumentId = 60;
    old.id.instrumentVersion = "4.89.9";
    old.id.mode = 1;
    old.id.instrumentPart1 = 25;
    old.id.instrumentPart2 = 35;
    old.id.legacyType = "Brass";
    old.id.legacyCharacteristics = {"Dark"};
    old.children.resize(2);
    old.children[0].instrumentId = 25;
    old.children[0].instrumentVersion = "1.7.0";
    old.children[1].instrumentId = 35;
    old.children[1].instrumentVersion = "1.4.0";
    // One parameter of the player itself and one of slot 1, since the two are converted by
    // different rules: the first is renamed, the second gets a new value.
    old.paramValues = {{"Macro1", 0.75f}, {"_Slot1_Algorithm", 0.25f}};
    old.paramTexts = {{"Macro1_Name", "wIDE"},
                      {"_Slot1_Macro1_Mapped1", fixture::Int32Bytes(11390 | INT32_MIN)},
                      {"_Slot2_Macro3_Mapped2", fixture::Int32Bytes(10484 | INT32_MIN)}};
    const std::string path = folder / "User/Bright/Old Player";
    ASSERT_TRUE(PresetData::WritePresetFile(path, old));

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(
        path, read, PresetData::kReadCheckFileSystem | PresetData::kReadApplyCompatibility));
    // The old name must be gone as well as the new one present, or the value would exist twice.
    EXPECT_EQ(read.paramValues.count("Macro1"), 0u);
    EXPECT_FLOAT_EQ(read.paramValues.at("__Macro1"), 0.75f);
    EXPECT_EQ(read.paramTexts.at("__Macro1_Name"), "wIDE");
    // The value moves to a new scale: 0.25 becomes 8/31, about 0.258.
    EXPECT_FLOAT_EQ(read.paramValues.at("_Slot1_Algorithm"), 8.0f / 31.0f);
    EXPECT_EQ(fixture::Int32Of(read.paramTexts.at("_Slot1_Macro1_Mapped1")), 0 | INT32_MIN);
    EXPECT_EQ(fixture::Int32Of(read.paramTexts.at("_Slot2_Macro3_Mapped2")), 42 | INT32_MIN);
    // The current type is filled from the old legacyType "Brass".
    EXPECT_EQ(read.id.type, "Brass & Winds");
    // Reading never rewrites the saved version: the file converts the same way again.
    EXPECT_EQ(read.id.instrumentVersion, "4.89.9");

    const std::string text = Brenvik::testing::ReadWhole(path);
    const std::string header = "22 serialization::archive 10 0 7 ";
    // An assertion, because the splice below cuts the text at this header's length; with another
    // header it would produce a broken file and a refusal for the wrong reason.
    ASSERT_EQ(text.rfind(header, 0), 0u);
    // Only the version number changes, from 7 to 10, so nothing else in the file can cause the
    // refusal.
    const std::string newer =
        folder.Write("Newer", "22 serialization::archive 10 0 10 " + text.substr(header.size()));
    Brenvik::testing::LogCapture log({"preset"});
    // Starts from the loaded preset, so that a partial read into it would show in the comparison
    // below.
    PresetData current = read;
    EXPECT_FALSE(PresetData::ReadPresetFile(newer, current, PresetData::kReadApplyCompatibility));
    EXPECT_EQ(log.Matching("PresetData version 10 is too high. Can't read preset.").size(), 1u);
    EXPECT_TRUE(current == read);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
