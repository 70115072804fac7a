/*
 * Checks preset archives end to end: small zips are built in a temporary folder, imported or
 * exported through PresetData, and the resulting lists, files and log lines are compared. The
 * helpers serialize presets and carried files into zip entries, and ImportFixture holds the state
 * that its import calls share, starting from one preset so that appending can be told from
 * replacing. Import tests vary the entries or the hook, and the export tests run the opposite way,
 * once feeding the result back into an import.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::ReadWhole;
using Brenvik::testing::TempFolder;

// The value 0.25 has an exact binary form, so it can survive a write and a read without rounding.
// The instrument id keeps its default, and tests that need another set it themselves.
PresetData ArchivePreset(const std::string& name, const std::string& pack)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.paramValues["Cutoff"] = 0.25f;
    return preset;
}

// A preset entry: the preset's archive, then its extra files when any.
std::string PresetEntry(PresetData preset, const std::vector<FileToImport>& files = {})
{
    std::ostringstream stream;
    WritePresetDataToStream(stream, preset);
    if (!files.empty())
        WriteArchiveToStream(stream, files);
    return stream.str();
}

// Unlike PresetEntry, nothing precedes the file archive here. The tests use this form for bank
// images.
std::string FilesEntry(const std::vector<FileToImport>& files)
{
    std::ostringstream stream;
    WriteArchiveToStream(stream, files);
    return stream.str();
}

// Copies by iterator range rather than as a C string, so zero bytes inside the content are kept.
FileToImport Carried(const std::string& path, const std::string& bytes)
{
    return FileToImport{path, std::vector<char>(bytes.begin(), bytes.end())};
}

// The target is always bank.zip in the given folder, so a second call there replaces the first
// archive. Entries are added in the order given, which lets a test supply them unsorted. The
// output stream closes on return, before the caller opens the path.
std::string WriteZip(const TempFolder& folder,
                     const std::vector<std::pair<std::string, std::string>>& entries)
{
    ZipFile zip;
    for (const auto& [name, bytes] : entries)
    {
        std::istringstream content(bytes);
        zip.AddFile(name, content);
    }
    const std::string path = folder / "bank.zip";
    std::ofstream out(path, std::ios::binary);
    ZipFile::Write(out, zip);
    return path;
}

// The folder member must stay declared before folders, whose initializer builds its paths from it.
// The lists live as long as the fixture, so repeated Run calls work on what earlier ones left in
// presets and failed.
struct ImportFixture
{
    TempFolder folder;
    PresetData::ImportFolders folders{folder / "images", "__Bank_Image", folder / "root"};
    std::vector<PresetData> presets{ArchivePreset("Kept", "Old")};
    std::vector<PresetDataId> failed;

    bool Run(const std::string& path, const PresetData::ImportHook& hook = {})
    {
        return PresetData::Import(path, presets, failed, hook, folders);
    }
};

TEST(PresetArchiveImport, PresetsFollowInNameOrderAndTheImageWaitsUnderItsTemporaryName)
{
    ImportFixture run;
    // The explicit length is needed because the bytes contain a zero: built from the literal
    // alone, the string would end after "PNG" and hold 4 bytes instead of 9.
    const std::string image("\x89PNG\0data", 9);
    const std::string zip =
        WriteZip(run.folder, {{"Morv V/User/Bank/Zeta", PresetEntry(ArchivePreset("Zeta", "Bank"))},
                              {"Bank.png", FilesEntry({Carried("Bank.png", image)})},
                              {"Morv V/User/Bank/Alpha", PresetEntry(ArchivePreset("Alpha", "Bank"))}});
    ASSERT_TRUE(run.Run(zip));
    // Zeta comes before Alpha in the zip, but the imported presets are appended after "Kept"
    // sorted by name.
    ASSERT_EQ(run.presets.size(), 3u);
    EXPECT_EQ(run.presets[0].id.name, "Kept");
    EXPECT_EQ(run.presets[1].id.name, "Alpha");
    EXPECT_EQ(run.presets[2].id.name, "Zeta");
    EXPECT_FLOAT_EQ(run.presets[2].paramValues.at("Cutoff"), 0.25f);
    EXPECT_EQ(ReadWhole(run.folder / "images/__Bank_Image"), image);
    EXPECT_TRUE(run.failed.empty());
}

TEST(PresetArchiveImport, NamesAreTrimmedAndTheBankCutWholeCharactersOnly)
{
    ImportFixture run;
    // 23 ASCII bytes then a two-byte character: byte 24 is inside it.
    const std::string longBank = std::string(23, 'b') + "\xC3\xA9" + "tail";
    const std::string zip = WriteZip(run.folder, {{"a", PresetEntry(ArchivePreset("  Pad \t", longBank))},
                                                  {"b", PresetEntry(ArchivePreset("Blank", " \n "))},
                                                  {"c", PresetEntry(ArchivePreset("\t", "Bank"))}});
    ASSERT_TRUE(run.Run(zip));
    // Only the first of the three entries arrives: "b" has a bank made of whitespace alone and "c"
    // such a name, and both are dropped while the import still succeeds.
    ASSERT_EQ(run.presets.size(), 2u);
    EXPECT_EQ(run.presets[1].id.name, "Pad");
    // A plain cut at 24 bytes would keep the first half of the two-byte character, so the expected
    // bank stops at 23.
    EXPECT_EQ(run.presets[1].id.pack, std::string(23, 'b'));
}

TEST(PresetArchiveImport, ExtraFilesLandBelowTheRootAndUnsafeDestinationsWriteNothing)
{
    ImportFixture run;
    std::filesystem::create_directories(run.folders.filesRoot);
    const std::string zip = WriteZip(
        run.folder, {{"a", PresetEntry(ArchivePreset("Good", "Bank"), {Carried("Samples/a.wav", "RIFF")})},
                     {"b", PresetEntry(ArchivePreset("Flat", "Bank"), {Carried("flat.wav", "x")})}});
    // Accumulates with |= because the hook is called for several presets and one call that sees
    // files is enough.
    bool hookSawFile = false;
    ASSERT_TRUE(
        run.Run(zip, [&](PresetData&, std::vector<FileToImport>& files) { hookSawFile |= !files.empty(); }));
    EXPECT_TRUE(hookSawFile);
    EXPECT_EQ(ReadWhole(run.folder / "root/Samples/a.wav"), "RIFF");
    // No parent folder: skipped, the preset still comes.
    EXPECT_FALSE(std::filesystem::exists(run.folder / "root/flat.wav"));
    EXPECT_EQ(run.presets.size(), 3u);

    // Destinations the hook points outside the root, or through a link.
    std::filesystem::create_directory_symlink(run.folder.Path(), run.folder / "root/link");
    for (const std::string& destination :
         {std::string("../escaped/x.wav"), run.folder / "escaped/abs.wav",
          std::string("Samples/../../escaped/y.wav"), std::string("link/z.wav")})
    {
        SCOPED_TRACE(destination);
        // A fresh fixture for each destination keeps the lists and folders of one case from hiding
        // the result of the next.
        ImportFixture bad;
        std::filesystem::create_directories(bad.folders.filesRoot);
        std::filesystem::create_directory_symlink(bad.folder.Path(), bad.folder / "root/link");
        const std::string badZip =
            WriteZip(bad.folder,
                     {{"a", PresetEntry(ArchivePreset("Evil", "Bank"), {Carried("Samples/ok.wav", "ok")})}});
        Brenvik::testing::LogCapture log({"preset"});
        // The hook adds the bad destination next to the valid "Samples/ok.wav". Run still returns
        // true, since the refusal is reported through the log and the failed list instead.
        EXPECT_TRUE(bad.Run(badZip, [&](PresetData&, std::vector<FileToImport>& files)
                            { files.push_back(Carried(destination, "bad")); }));
        EXPECT_EQ(log.Matching("Couldn't import additional file: " + destination).size(), 1u);
        // From the root, "../escaped/x.wav" leads to escaped/x.wav beside it, and "link/z.wav"
        // leads to z.wav in the folder the link points at, so both places are checked.
        EXPECT_FALSE(std::filesystem::exists(bad.folder / "escaped"));
        EXPECT_FALSE(std::filesystem::exists(bad.folder / "z.wav"));
        ASSERT_EQ(bad.failed.size(), 1u);
        EXPECT_EQ(bad.failed[0].name, "Evil");
        // Only "Kept" remains: a preset with a refused file is left out of the list, unlike "Flat"
        // above, whose file was merely skipped.
        EXPECT_EQ(bad.presets.size(), 1u);
    }
}

TEST(PresetArchiveImport, DamagedInputIsReportedAndKeepsTheLists)
{
    ImportFixture run;
    Brenvik::testing::LogCapture log({"preset"});
    EXPECT_FALSE(run.Run(run.folder / "missing.zip"));
    EXPECT_EQ(log.Matching("can only import regular files : " + run.folder / "missing.zip").size(), 1u);
    EXPECT_FALSE(run.Run(run.folder.Path()));

    // Not a zip at all: nothing to import.
    EXPECT_TRUE(run.Run(run.folder.Write("text.zip", "hello")));

    // A zip cut short.
    std::string zip = ReadWhole(WriteZip(run.folder, {{"a", PresetEntry(ArchivePreset("A", "B"))}}));
    // A zip ends with its directory record, so losing the last 10 bytes damages the part a reader
    // needs first.
    const std::string cut = run.folder.Write("cut.zip", zip.substr(0, zip.size() - 10));
    EXPECT_FALSE(run.Run(cut));
    EXPECT_EQ(run.presets.size(), 1u);

    // A damaged preset entry fails and a preset named like an image is not
    // taken for a preset; the good entry still comes.
    const std::string mixed =
        WriteZip(run.folder, {{"a", "22 serialization::archive 10 garbage"},
                              {"Bank/Lead.png", PresetEntry(ArchivePreset("Lead.png", "Bank"))},
                              {"c", PresetEntry(ArchivePreset("Good", "Bank"))}});
    EXPECT_FALSE(run.Run(mixed));
    EXPECT_EQ(log.Matching("Couldn't import file: a With error : ").size(), 1u);
    // "Kept" plus "Good": none of the earlier runs in this test added a preset.
    ASSERT_EQ(run.presets.size(), 2u);
    EXPECT_EQ(run.presets[1].id.name, "Good");
}

TEST(PresetArchiveImport, AnUnwritableBankImageFailsTheImport)
{
    ImportFixture run;
    // A regular file now occupies the path of the image folder, so the bank image has nowhere to
    // go.
    run.folder.Write("images", "a file where the folder should be");
    const std::string zip = WriteZip(run.folder, {{"Bank.png", FilesEntry({Carried("Bank.png", "png")})}});
    Brenvik::testing::LogCapture log({"preset"});
    EXPECT_FALSE(run.Run(zip));
    EXPECT_EQ(log.Matching("Couldn't import file: Bank.png With error : ").size(), 1u);
}

// What an export writes, an import gives back; a factory preset goes out as
// a user copy that remembers where it came from.
TEST(PresetArchiveExport, ExportThenImportGivesTheSamePresets)
{
    ImportFixture run;
    run.folder.Write("images/Bank.png", "png bytes");
    const std::string sample = run.folder.Write("source/a.wav", "RIFF");
    PresetData factory = ArchivePreset("Lead", "Bank");
    factory.id.instrumentId = 51;
    factory.id.isFactory = true;
    // Lead and Pad are already in name order, which is the order the import returns, so the
    // comparison below can go by index.
    std::vector<PresetData> presets{factory, ArchivePreset("Pad", "Bank")};
    presets[1].id.instrumentId = 51;
    const std::string zip = run.folder / "out.zip";
    const ExportResult result = PresetData::Export(
        zip, presets,
        [&](PresetData& preset, std::vector<FileToExport>& files)
        {
            if (preset.id.name == "Pad")
                files.push_back({sample, "Samples/a.wav", ""});
        },
        run.folder / "images");
    ASSERT_TRUE(result.success) << result.message;
    // Export changes the caller's list in place, so these checks read the presets that were passed
    // in.
    EXPECT_FALSE(presets[0].id.isFactory);
    EXPECT_TRUE(presets[0].id.originalFactory);
    EXPECT_EQ(presets[0].id.originalPackName, "Bank");
    EXPECT_EQ(presets[0].id.originalPresetName, "Lead");

    // Removes "Kept"; otherwise every imported preset would sit one index later than its exported
    // partner.
    run.presets.clear();
    std::filesystem::create_directories(run.folders.filesRoot);
    ASSERT_TRUE(run.Run(zip));
    ASSERT_EQ(run.presets.size(), 2u);
    // The import derives the current types, as for every imported preset.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        presets[i].id.ApplyTypeUpdates();
        EXPECT_TRUE(run.presets[i] == presets[i]) << i;
    }
    // The image was exported from this same folder as Bank.png and returns under the temporary
    // name, so the two files don't collide.
    EXPECT_EQ(ReadWhole(run.folder / "images/__Bank_Image"), "png bytes");
    EXPECT_EQ(ReadWhole(run.folder / "root/Samples/a.wav"), "RIFF");
}

TEST(PresetArchiveExport, FailuresAreReportedAndKeepTheEarlierArchive)
{
    TempFolder folder;
    std::vector<PresetData> none;
    EXPECT_EQ(PresetData::Export(folder / "a.zip", none, {}, folder.Path()).message,
              "Cannot export an empty preset list");

    // A folder in the way cannot be replaced: reported, left as it was.
    const std::string earlier = folder.Write("kept.zip/inside", "earlier");
    std::vector<PresetData> presets{ArchivePreset("Lead", "Bank")};
    Brenvik::testing::LogCapture log({"preset"});
    const ExportResult result = PresetData::Export(folder / "kept.zip", presets, {}, folder.Path());
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message,
              "Cannot export preset archive " + folder / "kept.zip" + ": it is a folder, not a regular file");
    EXPECT_EQ(ReadWhole(earlier), "earlier");

    // A folder that is not there is told as such, not as a bank without
    // presets.
    EXPECT_EQ(PresetData::Export(folder / "gone/a.zip", presets, {}, folder.Path()).message,
              "Cannot export preset archive " + folder / "gone/a.zip" + ": No such file or directory");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
