/*
 * Checks the sound-design exports and imports end to end: the pure text functions are compared
 * directly, while the controller's tasks run against presets on disk and are judged by their
 * status text and the files they leave. ExportRig writes the presets, starts the rig and then
 * builds the controller, in that order; the import tests feed it bank archives made by the same
 * rig's manager. The sample tests add SampleTrees, a development folder and an installed folder
 * with files laid out so that each repair has one possible source. Results of an import are read
 * back from the preset files instead of from the controller's memory.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignComparison.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignExports.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/core/SoundDesign/fixtures/SoundDesignRig.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::ExportsTest
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::SoundDesignRig;

// Ties the fixtures together: the made presets carry this id, the controller is built for it, and
// the sample helper is asked for it. On disk its presets lie under "Morv V/Factory/<pack>/<name>",
// the path that the tests spell out.
constexpr int32_t kProduct = 51;

// Only pack, name and comment vary; the other fields are fixed, so that expected CSV rows can be
// written out in full. A test that needs a different type or extra data changes the returned
// preset before handing it to a rig.
PresetData MakePreset(const std::string& pack, const std::string& name, const std::string& comment)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.isFactory = true;
    preset.id.instrumentId = kProduct;
    preset.id.soundDesigner = "Brenvik";
    preset.id.type = "Bass";
    preset.id.subtype = "Bass Line";
    preset.id.artist = "Ann";
    preset.id.comment = comment;
    // 0.25 has an exact float value, so it comes back unchanged from a preset file and shows as
    // "25 %" or "0.250000" in the comparison tests.
    preset.paramValues["Cutoff"] = 0.25f;
    return preset;
}

// A bare id for the functions that work on ids alone and touch no file. Pack, subtype, artist and
// comment keep their defaults.
PresetDataId Id(const std::string& name, const std::string& designer, const std::string& type,
                int32_t instrument)
{
    PresetDataId id;
    id.name = name;
    id.soundDesigner = designer;
    id.type = type;
    id.instrumentId = instrument;
    return id;
}

// Binary mode keeps the line ends as they were written, so expected texts can hold a plain "\n" on
// any platform. A file that cannot be opened reads as empty text.
std::string Read(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Empty lines inside the text are kept, but a final "\n" adds no line: "a\n\nb\n" gives three
// entries. The YAML checks by index and the search for the end of a comparison section depend on
// the kept empty lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// std::count returns a signed number; the cast lets EXPECT_EQ compare it with unsigned literals
// such as 8u without a sign mismatch.
size_t Count(const std::string& text, char c)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// A controller over a started browser, exporting into its own folder.
struct ExportRig
{
    // The rig must stay the first member: exports is built from its folder, and the controller is
    // given its manager. Destruction runs in reverse, so the controller goes before the rig.
    SoundDesignRig rig;
    std::string exports = rig.folder / "exports";
    std::unique_ptr<SoundDesignerModeController> controller;

    // Presets are written before Start, so they are already on disk when the browser starts. Tests
    // that only import pass an empty list.
    explicit ExportRig(const std::vector<PresetData>& presets)
    {
        for (const PresetData& preset : presets)
            rig.Write(preset);
        rig.Start();
        // The CSV and pack information exports report an error when their folder does not exist,
        // as the "/missing/deeper" cases show, so the folder has to be made first.
        fs::create_directories(exports);
        controller =
            std::make_unique<SoundDesignerModeController>(rig.manager, kProduct, std::vector<std::string>{});
        controller->SetExportFolder(exports);
        // The pack that the pack-wide exports work on and take their file names from, such as
        // "Night Pack.csv". Presets meant for those exports must carry the same pack name; the
        // imports use importName instead.
        controller->selectedPack = "Night Pack";
    }
    // A bank archive of presets, written by the product's own export.
    std::string Archive(const std::string& name, const std::vector<PresetData>& presets)
    {
        const std::string path = rig.folder / name;
        // Throws because the ASSERT_ macros need a function that returns void and this one returns
        // the path. GoogleTest reports the exception as a failure, so no test goes on to import an
        // archive that was not written.
        if (!rig.manager.Export(path, presets).success)
            throw std::runtime_error("cannot export " + name);
        return path;
    }
};

TEST(SoundDesignExportsTest, FileNamesFromPacksStayInTheExportFolder)
{
    // Replacing the separators is enough for "../up": ".._up" is an ordinary file name. A bare
    // ".." holds no separator and would still name the folder above, so it takes the fallback, as
    // the empty name does.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Night Pack", "Night Pack"}, {"../up", ".._up"}, {"a/b\\c", "a_b_c"}, {"..", "pack"}, {"", "pack"}};
    for (const auto& [name, file] : cases)
    {
        EXPECT_EQ(ExportFileName(name, "pack"), file) << name;
    }
}

TEST(SoundDesignExportsTest, ThePresetCsvHasOneLineOfEightFieldsPerPreset)
{
    ExportRig test(
        {MakePreset("Night Pack", "One", "Dark; and warm."), MakePreset("Night Pack", "Two", "Plain.")});
    test.controller->ExportPresetsToCsv();
    EXPECT_EQ(test.controller->GetStatus().text, "Successfully exported to CSV");
    const std::vector<std::string> lines = Lines(Read(fs::path(test.exports) / "Night Pack.csv"));
    // The header and one line for each of the two presets.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Preset;Designer;Bank;Instrument;Type;Subtype;Artist;Comment;");
    EXPECT_EQ(Count(lines[0], ';'), 8u);
    std::vector<std::string> rows(lines.begin() + 1, lines.end());
    // The order in which the presets are exported is not part of the check, so the rows are
    // sorted: "One" comes before "Two".
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows[0], "One;Brenvik;Night Pack;Morv;Bass;Bass Line;Ann;Dark. and warm.");
    // Eight fields need seven separators, as a row has none after its last field. The header does
    // end with one and therefore counts eight.
    EXPECT_EQ(Count(rows[1], ';'), 7u);
    EXPECT_DOUBLE_EQ(test.controller->GetProgress(), 1.0);

    // A folder that cannot take the file is told.
    test.controller->SetExportFolder(test.exports + "/missing/deeper");
    test.controller->ExportPresetsToCsv();
    EXPECT_EQ(test.controller->GetStatus().text, "Error when trying to open file");
    EXPECT_EQ(test.controller->GetStatus().kind, MessageKind::Error);
}

TEST(SoundDesignExportsTest, PackInformationNamesDesignersTypesAndHosts)
{
    // The order of the presets matters. "Low" after "Lowfield" is found inside "Lowfield , " and
    // is dropped, but "Lowfield" after "Low" is not found inside "Low , " and is added. An empty
    // designer is found in any text, so it adds nothing.
    EXPECT_EQ(GatherDesigners({Id("a", "Lowfield", "", 51), Id("b", "Low", "", 51)}), "Lowfield , ");
    EXPECT_EQ(GatherDesigners({Id("a", "Low", "", 51), Id("b", "", "", 51), Id("c", "Lowfield", "", 51)}),
              "Low , Lowfield , ");
    EXPECT_EQ(PackHosts({Id("a", "", "", 48), Id("b", "", "", 48)}), (std::vector<int32_t>{60, 48}));
    // With no presets, "every preset is of that instrument" holds for each of the three, so all of
    // them are listed. One preset of another instrument is enough to drop a host, which leaves 60
    // alone in the mixed case below.
    EXPECT_EQ(PackHosts({}), (std::vector<int32_t>{60, 22, 66, 48}));
    EXPECT_EQ(PackHosts({Id("a", "", "", 48), Id("b", "", "", 22)}), (std::vector<int32_t>{60}));

    // The two types differ only in case. They are counted as spelled but written in lower case, so
    // the distribution below has two "bass" entries of 1 instead of one entry of 2.
    const std::string yaml =
        BuildPackInfoYaml("Deep", {Id("Sub", "Ann", "Bass", 48), Id("Low", "Ann", "bass", 48)});
    const std::vector<std::string> lines = Lines(yaml);
    // Must stop the test when the text is too short, as the checks below index lines up to 15.
    ASSERT_GE(lines.size(), 30u);
    EXPECT_EQ(lines[0], "---");
    EXPECT_EQ(lines[1], "  product_id: TBD");
    EXPECT_EQ(lines[4], "  name: Deep");
    EXPECT_EQ(lines[7], "  sound_designer: Ann , ");
    EXPECT_EQ(lines[8], "  preset_count: 2");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[15], "    - ");
    // From this key to the end the text is compared as a whole, so spaces, empty lines and the
    // order of the sections all count. If the key were missing, find would give npos and substr
    // would throw, which fails the test.
    const std::string tail = yaml.substr(yaml.find("  all_presets:"));
    EXPECT_EQ(tail, "  all_presets: \n"
                    "    - Sub\n"
                    "    - Low\n"
                    "\n"
                    "  sounds_distribution: \n"
                    "    - type: bass\n"
                    "      nb: 1\n"
                    "    - type: bass\n"
                    "      nb: 1\n"
                    "\n"
                    "  plugins_distribution: \n"
                    "    - slug: kestrom-connect\n"
                    "      version: 3\n"
                    "      nb: 2\n"
                    "\n"
                    "  hosts: \n"
                    "    - slug: halvec-v\n"
                    "      version: 5\n"
                    "    - slug: kestrom-connect\n"
                    "      version: 3\n"
                    "    - slug: halvec-intro\n"
                    "      version: 5\n"
                    "    - slug: halvec-play\n"
                    "      version: 5\n"
                    "    - slug: pellor-61\n"
                    "      version: 5\n"
                    "\n"
                    "  demo_songs: \n"
                    "    - title:\n"
                    "      file:\n");
    // A keyboard instrument in the pack: no keyboard host.
    EXPECT_EQ(BuildPackInfoYaml("Keys", {Id("Vas", "Ann", "Keys", 4)}).find("pellor-61"), std::string::npos);

    ExportRig test({MakePreset("Night Pack", "One", "Plain.")});
    test.controller->ExportPackInfo();
    EXPECT_EQ(test.controller->GetStatus().text, "Successfully exported Night Pack to .YAML");
    // One fixed line is looked for in the written file, to show that the export saved the built
    // text with this pack's count; the full layout is already compared above.
    EXPECT_NE(Read(fs::path(test.exports) / "Night Pack_info.yml").find("  preset_count: 1\n"),
              std::string::npos);
    // A file that cannot be written is no success.
    test.controller->SetExportFolder(test.exports + "/missing/deeper");
    test.controller->ExportPackInfo();
    EXPECT_EQ(test.controller->GetStatus().kind, MessageKind::Error);
}

TEST(SoundDesignExportsTest, RecommendationFilesListThePresetsOfThePass)
{
    ExportRig test({MakePreset("Night Pack", "One", ""), MakePreset("Night Pack", "Two", ""),
                    MakePreset("Night Pack", "Three", "")});
    const fs::path delivery = fs::path(test.exports) / "delivery";
    // The delivery folder does not exist yet; this call makes it together with its
    // "recommendation" subfolder.
    ASSERT_TRUE(test.controller->GeneratePresetFiles(delivery.string(), false, false, true, true));
    // Files made, then files expected: the three presets of the pack.
    EXPECT_EQ(test.controller->GetStatus().text, "Generated 3 / 3 files");
    // The file holds the JSON word null as text; it is not an empty file.
    EXPECT_EQ(Read(delivery / "recommendation" / "dataset_mfcc.json"), "null");
    const std::vector<std::string> lines =
        Lines(Read(delivery / "recommendation" / "Night Pack_GENERATED.txt"));
    ASSERT_EQ(lines.size(), 3u);
    const std::string root = test.rig.root;
    // A line gives pack and name, then the instrument, then the full path of the preset file. It
    // is searched for because the order of the lines is not checked.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Night Pack/One - Morv V - Path : " + root + "/Morv V/Factory/Night Pack/One"),
              lines.end());

    // The result list gives no pass.
    test.controller->useResultList = true;
    EXPECT_FALSE(test.controller->GeneratePresetFiles(delivery.string(), false, true, false, true));
}

TEST(SoundDesignExportsTest, ADefaultBankHoldsOnePresetThatBecomesTheTemplate)
{
    ExportRig test({});
    SoundDesignerModeController& controller = *test.controller;
    // No such archive: the import has to end at opening, with nothing read.
    controller.importFilePath = test.rig.folder / "missing";
    controller.ImportAsDefaultBank();
    EXPECT_EQ(controller.GetStatus().text, "Error when trying to open file");

    // A default bank is one preset, so an archive of two is refused even though both would read.
    controller.importFilePath = test.Archive("two", {MakePreset("A", "One", ""), MakePreset("A", "Two", "")});
    controller.ImportAsDefaultBank();
    EXPECT_EQ(controller.GetStatus().text, "Should have only one preset");

    PresetData lead = MakePreset("Leads", "Lead", "");
    // Set so that the import has something to clear. With the type "Bass" and the subtype "Bass
    // Line" from MakePreset, each check on the written id below would fail if the import merely
    // copied the preset.
    lead.id.characteristics["Timbre"] = {"Warm"};
    controller.importFilePath = test.Archive("one", {lead});
    // The import has its own target and must not leave that in the controller's field: the value
    // the user typed is still there afterwards.
    controller.importName = "kept";
    controller.ImportAsDefaultBank();
    EXPECT_EQ(controller.GetStatus().text, "Successfully imported as Default preset");
    EXPECT_EQ(controller.importName, "kept");
    PresetData written;
    // The target is fixed: the pack "Factory" inside the Factory folder, under the name "Default".
    // Neither the preset's own pack "Leads" nor importName decides it.
    ASSERT_TRUE(PresetData::ReadPresetFile(test.rig.root + "/Morv V/Factory/Factory/Default", written, 0));
    EXPECT_EQ(written.id.name, "Default");
    EXPECT_EQ(written.id.type, "Template");
    EXPECT_TRUE(written.id.isFactory);
    EXPECT_TRUE(written.id.subtype.empty());
    EXPECT_TRUE(written.id.characteristics.empty());
    // Only the id is rewritten; the sound itself, here the one parameter, goes through unchanged.
    EXPECT_FLOAT_EQ(written.paramValues.at("Cutoff"), 0.25f);
}

TEST(SoundDesignExportsTest, TheInAppDeliveryHoldsCopiesArchiveRecommendationsAndItsZip)
{
    ExportRig test({MakePreset("Night Pack", "One", ""), MakePreset("Night Pack", "Two", "")});
    test.controller->ExportPackToInAppFormat();
    EXPECT_EQ(test.controller->GetStatus().text, "Successfully exported Night Pack to InApp");
    const fs::path pack = fs::path(test.exports) / "Night Pack_InApp";
    std::vector<fs::path> deliveries;
    // The zip lies beside the delivery folder, so files are skipped and exactly one folder has to
    // be left.
    for (const auto& entry : fs::directory_iterator(pack))
    {
        if (entry.is_directory())
            deliveries.push_back(entry.path());
    }
    ASSERT_EQ(deliveries.size(), 1u);
    const fs::path delivery = deliveries[0];
    // The folder is named after the time of the export, which the test cannot know. It therefore
    // compares only the length, 14 characters, with a sample of the same pattern.
    EXPECT_EQ(delivery.filename().string().size(), std::string("20240315_09h05").size());
    EXPECT_TRUE(fs::is_regular_file(delivery / "presets" / "morv-v" / "One"));
    EXPECT_TRUE(fs::is_regular_file(delivery / "Night Pack.bank"));
    EXPECT_TRUE(fs::is_regular_file(delivery / "recommendation" / "Night Pack_GENERATED.txt"));
    juce::ZipFile zip(juce::File(delivery.string() + ".zip"));
    // At least four entries are needed: two preset copies, the bank archive and the recommendation
    // text.
    ASSERT_GT(zip.getNumEntries(), 3);
    bool sawPreset = false;
    for (int k = 0; k < zip.getNumEntries(); ++k)
    {
        const juce::String name = zip.getEntry(k)->filename;
        // Entries are relative to the delivery folder, so unpacking gives "presets/..." directly,
        // without a time-stamped folder around it.
        EXPECT_FALSE(name.startsWith(juce::String(delivery.filename().string()))) << name;
        sawPreset = sawPreset || name == "presets/morv-v/Two";
    }
    EXPECT_TRUE(sawPreset);

    // A preset that no longer reads is left out and named.
    std::ofstream(test.rig.root + "/Morv V/Factory/Night Pack/Two", std::ios::trunc) << "not a preset";
    test.controller->ExportPackToInAppFormat();
    EXPECT_EQ(test.controller->GetStatus().text, "Error Night Pack : Check _CONVERSION_INVALID.txt");
    // The list lies in the pack's folder beside the deliveries, not inside one of them, and names
    // the preset by its path below the preset root.
    EXPECT_EQ(Read(pack / "_CONVERSION_INVALID.txt"), "Morv V/Factory/Night Pack/Two\n");
    // The failed preset is also recorded among the controller's findings, once, under the code for
    // preset data.
    EXPECT_EQ(test.controller->errors.Of(PresetCheckCode::kPresetData).size(), 1u);
}

TEST(SoundDesignExportsTest, CommentsGoOutAndComeBackThroughTheirFile)
{
    ExportRig test(
        {MakePreset("Night Pack", "One", "Dark; warm."), MakePreset("Night Pack", "Two", "Plain.")});
    SoundDesignerModeController& controller = *test.controller;
    controller.ExportComments();
    EXPECT_EQ(controller.GetStatus().text, "Successfully exported comments to text");
    const std::string exported = Read(fs::path(test.exports) / "Night Pack_COMMENTS.csv");
    // The path below the preset root is the key by which an import finds the preset again. The ";"
    // in the comment becomes "." because the same character separates path from comment.
    EXPECT_NE(exported.find("Morv V/Factory/Night Pack/One;Dark. warm.\n"), std::string::npos);
    controller.ExportArtists();
    EXPECT_EQ(controller.GetStatus().text, "Exporting artists to csv");
    EXPECT_NE(Read(fs::path(test.exports) / "Night Pack_ARTISTS.csv").find("One;Ann\n"), std::string::npos);

    const std::string file = test.rig.folder / "comments.csv";
    const std::string one = test.rig.root + "/Morv V/Factory/Night Pack/One";
    const std::string two = test.rig.root + "/Morv V/Factory/Night Pack/Two";
    // One import: the text of the file, the status it must give, and the comments that both
    // presets must hold on disk afterwards.
    struct Case
    {
        std::string text;
        std::string status;
        std::string oneComment;
        std::string twoComment;
    };
    // The cases run in order on the same two presets, so each starts from the comments the last
    // one left. Either "," or ";" separates the path, and only the first one splits: "Two;Set;
    // here." gives "Set; here.". Enclosing quotes are removed. A bad line ends in an error that
    // quotes it, yet rows before it stay written: "First." is kept although an empty line follows,
    // which is why that status ends after the colon.
    const std::vector<Case> cases = {
        {"Morv V/Factory/Night Pack/One,\"Soft, round.\"\nMorv V/Factory/Night Pack/Two;Set; here.\n",
         "Successfully import comments into presets", "Soft, round.", "Set; here."},
        {"Morv V/Factory/Night Pack/One;First.\n\n", "Bad formatted: ", "First.", "Set; here."},
        {"Morv V/Factory/Night Pack/Two;Second.\nno separator here\n", "Bad formatted: no separator here",
         "First.", "Second."},
        {"../../outside;x\n", "Cannot load preset ../../outside;x", "First.", "Second."},
        {"Morv V/Factory/Night Pack/Gone;x\n", "Cannot load preset Morv V/Factory/Night Pack/Gone;x",
         "First.", "Second."},
    };
    controller.importFilePath = file;
    for (const Case& c : cases)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the import opens it.
        std::ofstream(file, std::ios::trunc) << c.text;
        controller.ImportComments();
        EXPECT_EQ(controller.GetStatus().text, c.status) << c.text;
        PresetData first;
        PresetData second;
        // Both presets are read afresh from disk, so that a case also shows that it left the other
        // preset alone.
        ASSERT_TRUE(PresetData::ReadPresetFile(one, first, 0));
        ASSERT_TRUE(PresetData::ReadPresetFile(two, second, 0));
        EXPECT_EQ(first.id.comment, c.oneComment) << c.text;
        EXPECT_EQ(second.id.comment, c.twoComment) << c.text;
    }
    controller.importFilePath = test.rig.folder / "missing.csv";
    controller.ImportComments();
    EXPECT_EQ(controller.GetStatus().text, "Error when trying to open file");
}

TEST(SoundDesignExportsTest, SpellingFindingsOfTheLastValidationAreListed)
{
    ExportRig test({});
    SoundDesignerModeController& controller = *test.controller;
    const fs::path file = fs::path(test.exports) / "preset_spell_issues.txt";
    // No validation yet: an empty file, no failure.
    controller.ExportSpellIssues();
    EXPECT_EQ(controller.GetStatus().text, "Successfully exported spell issues to text");
    EXPECT_EQ(Read(file), "");
    // The capital finding is added between two spelling ones. The export must skip it and keep the
    // other two in the order in which they were added, one to a line.
    AddPresetCheckMessage(controller.warnings, PresetCheckCode::kCommentSpelling, "One: 'wram'");
    AddPresetCheckMessage(controller.warnings, PresetCheckCode::kCommentCapital, "One: capital");
    AddPresetCheckMessage(controller.warnings, PresetCheckCode::kCommentSpelling, "Two: 'sofft'");
    controller.ExportSpellIssues();
    EXPECT_EQ(Read(file), "One: 'wram'\nTwo: 'sofft'\n");
}

TEST(SoundDesignExportsTest, AFactoryImportWritesEveryPresetIntoTheChosenBank)
{
    ExportRig test({});
    SoundDesignerModeController& controller = *test.controller;
    // The archived presets belong to "From User"; the import must replace that pack with
    // importName, both in the folder path and in the stored id.
    controller.importFilePath =
        test.Archive("bank", {MakePreset("From User", "One", ""), MakePreset("From User", "Two", "")});
    controller.importName = "Vintage Factory";
    controller.ImportAsFactoryBank();
    EXPECT_EQ(controller.GetStatus().text, "Successfully imported as Factory");
    for (const char* name : {"One", "Two"})
    {
        PresetData written;
        ASSERT_TRUE(
            PresetData::ReadPresetFile(test.rig.root + "/Morv V/Factory/Vintage Factory/" + name, written, 0))
            << name;
        EXPECT_TRUE(written.id.isFactory);
        EXPECT_EQ(written.id.pack, "Vintage Factory");
    }
    controller.importFilePath = test.rig.folder / "nothing";
    controller.ImportAsFactoryBank();
    // importName is still set here, so the missing archive is the only reason for the error.
    EXPECT_EQ(controller.GetStatus().text, "Error when trying to open file");

    // A multi player preset that lacks its second slot ends the import
    // before it is written.
    PresetData single = MakePreset("From User", "Solo", "");
    ASSERT_TRUE(single.ConvertPresetToHalvecSlot(1, 0));
    // Converted with a second slot, unlike the preset above. Cutting the children below then
    // leaves a player preset with one slot fewer than it was made with.
    PresetData broken = MakePreset("From User", "Broken", "");
    ASSERT_TRUE(broken.ConvertPresetToHalvecSlot(1, 1));
    // Both lists are cut to the same length, so they still match each other and the missing slot
    // is the only thing wrong with the preset.
    broken.children.resize(1);
    broken.childrenParts.resize(1);
    const std::string players = test.rig.root + "/Halvec V/Factory/Vintage Factory/";
    controller.importFilePath = test.Archive("players", {single});
    controller.ImportAsFactoryBank();
    EXPECT_EQ(controller.GetStatus().text, "Successfully imported as Factory");
    // The archive carries a single player preset as this product's preset.
    EXPECT_TRUE(fs::is_regular_file(test.rig.root + "/Morv V/Factory/Vintage Factory/Solo"));
    controller.importFilePath = test.Archive("broken", {broken});
    controller.ImportAsFactoryBank();
    // Slots are counted from 1 in the message, and the two spaces after the number belong to the
    // expected text.
    EXPECT_EQ(controller.GetStatus().text, "Invalid Slot 2  for preset Broken");
    EXPECT_FALSE(fs::exists(players + "Broken"));
}

// A development tree and an installed tree for instrument 51.
struct SampleTrees
{
    // The order of the members matters: folders is built from the rig, and both paths below are
    // built from folders.
    SoundDesignRig rig;
    SampleHelperFolders folders{rig.folder / "dev", rig.folder / "installed"};
    // The sample folder of the instrument in the development tree, which the repair copies into
    // and searches; installed is the folder it can copy from.
    fs::path factory = fs::path(folders.devTree) / "morv" / "data" / "sample" / "Morv V";
    fs::path installed = fs::path(folders.installed) / "sample" / "Morv V";

    SampleTrees()
    {
        // The file lists another manager with a sample "Wrong" first, so the helper has to match
        // by name and not take the first entry. The Morv entry has six samples: a preview and five
        // objects.
        const fs::path xml = fs::path(folders.devTree) / "jucebrenviklib/data/resources/samples";
        fs::create_directories(xml);
        std::ofstream(xml / "SamplesParameters.xml")
            << "<rootnode>\n  <samplesmanager value=\"Other\"><sample param=\"Wrong\"/></samplesmanager>\n"
               "  <samplesmanager value=\"Morv\" export-all=\"1\">\n    "
               "<sample param=\"Preview\" preview=\"1\" export-subfolder=\"p\"/>"
               "<sample param=\"SampleObjectA\" export-subfolder=\"a\"/>"
               "<sample param=\"SampleObjectB\"/><sample param=\"SampleObjectC\"/>"
               "<sample param=\"SampleObjectD\"/><sample param=\"SampleObjectE\"/>"
               "</samplesmanager></rootnode>";
        fs::create_directories(factory / "Mine" / "deep");
        // Folders are made before the files because an ofstream does not create them.
        fs::create_directories(installed / "Factory" / "Keys");
        std::ofstream(installed / "Factory" / "Keys" / "c.wav") << "installed only";
        // Lies in a different folder from the one the test preset names, "User/elsewhere", so it
        // can only be found by searching for its file name.
        std::ofstream(factory / "Mine" / "deep" / "found.wav") << "same size";
    }
};

// A sample as the text a preset stores. The state is always 7, a value that the repair must carry
// over when it changes the path.
std::string Sample(const std::string& path, int32_t root = 0)
{
    return WrapperLib::SerializeAudioSample(WrapperLib::ISamplesManager::AudioSample(path, 7, root));
}

TEST(SoundDesignExportsTest, TheSampleHelperClearsCopiesAndRepointsSamples)
{
    SampleTrees trees;
    const std::optional<SampleHelper> helper = GetSampleHelper(kProduct, trees.folders);
    ASSERT_TRUE(helper.has_value());
    // Six entries, and not seven, shows that the sample "Wrong" of the other manager was left out.
    // The subfolders follow the order of the entries, so index 0 belongs to the preview.
    EXPECT_EQ(helper->entries.size(), 6u);
    EXPECT_TRUE(helper->exportAll);
    EXPECT_EQ(helper->exportSubfolders[0], "p");
    EXPECT_FALSE(GetSampleHelper(4, trees.folders).has_value());
    // The first folder has to match as a whole: "Factory" passes even alone, while "Factory2/x"
    // fails although it begins with the same letters.
    for (const auto& [path, factory] : std::vector<std::pair<std::string, bool>>{{"Factory", true},
                                                                                 {"Factory/a.wav", true},
                                                                                 {"Brenvik/x", true},
                                                                                 {"Factory2/x", false},
                                                                                 {"x", false}})
    {
        EXPECT_EQ(IsFactorySamplePath(path), factory) << path;
    }

    // Each sample takes its own way through the repair. The preview is cleared. A exists only in
    // the installed tree and is copied. B is found elsewhere in the development tree and is
    // repointed. C is found nowhere. D begins with "Factory" but its three ".." climb two folders
    // above the sample folder, so it is only reported.
    PresetData preset = MakePreset("P", "Keys", "");
    preset.paramTexts["Preview"] = Sample("Factory/preview.wav");
    preset.paramTexts["SampleObjectA"] = Sample("Factory/Keys/c.wav");
    preset.paramTexts["SampleObjectB"] = Sample("User/elsewhere/found.wav");
    preset.paramTexts["SampleObjectC"] = Sample("Factory2/lost.wav");
    preset.paramTexts["SampleObjectD"] = Sample("Factory/../../../escape.wav");
    bool changed = false;
    const std::string report = CheckAndFixPresetSamples(preset, changed, trees.folders);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(WrapperLib::DeserializeAudioSample(preset.paramTexts["Preview"]).GetPath().empty());
    // A cleared sample loses its root as well as its path: -1 stands in place of the 0 it was made
    // with.
    EXPECT_EQ(WrapperLib::DeserializeAudioSample(preset.paramTexts["Preview"]).rootIndex, -1);
    EXPECT_EQ(Read(trees.factory / "Factory" / "Keys" / "c.wav"), "installed only");
    // The new path is relative to the instrument's sample folder. Root and state stay 0 and 7, so
    // only the path has moved.
    const WrapperLib::ISamplesManager::AudioSample repointed =
        WrapperLib::DeserializeAudioSample(preset.paramTexts["SampleObjectB"]);
    EXPECT_EQ(repointed.GetPath(), "Mine/deep/found.wav");
    EXPECT_EQ(repointed.rootIndex, 0);
    EXPECT_EQ(repointed.state, 7);
    // The report names the path in the installed tree for B, even though the sample was then
    // repointed; a report that is not empty therefore does not mean that the preset was left
    // unrepaired.
    EXPECT_NE(report.find("Fail to find non Factory sample : " +
                          (trees.installed / "User/elsewhere/found.wav").string()),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("User Sample in preset : Keys not found in Factory : Factory2/lost.wav\n"),
              std::string::npos);
    EXPECT_NE(report.find("Unsafe sample path : Factory/../../../escape.wav"), std::string::npos);
    EXPECT_FALSE(fs::exists(trees.rig.folder / "escape.wav"));

    // Put right, the preset passes unchanged; an empty preview stays.
    PresetData clean = MakePreset("P", "Clean", "");
    clean.paramTexts["Preview"] = Sample("");
    clean.paramTexts["SampleObjectA"] = Sample("Factory/Keys/c.wav");
    // changed is still true from the first call, so the check after this one also shows that the
    // function sets it to false itself when there is nothing to do.
    EXPECT_EQ(CheckAndFixPresetSamples(clean, changed, trees.folders), "");
    EXPECT_FALSE(changed);
}

TEST(SoundDesignExportsTest, AFactoryImportWritesPresetsWhoseSamplesCannotBePutRight)
{
    // Declared before the ExportRig, so the trees outlive the controller that is pointed at them.
    SampleTrees trees;
    ExportRig test({});
    SoundDesignerModeController& controller = *test.controller;
    // Has to be set before the import, so that the import looks for samples in the test's trees.
    controller.sampleFolders = trees.folders;
    PresetData keys = MakePreset("User Bank", "Keys", "");
    keys.paramTexts["Preview"] = Sample("Factory/preview.wav");
    keys.paramTexts["SampleObjectC"] = Sample("Factory2/lost.wav");
    controller.importFilePath = test.Archive("keys", {keys});
    controller.importName = "Factory";
    controller.ImportAsFactoryBank();
    // A lost sample does not stop the import: the status is Info, not Error, and the preset is
    // written with what could be repaired. Its preview is cleared, while the lost sample keeps its
    // path.
    EXPECT_EQ(controller.GetStatus().text, "Samples not found in imported presets, please check the logs");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Info);
    PresetData written;
    ASSERT_TRUE(PresetData::ReadPresetFile(test.rig.root + "/Morv V/Factory/Factory/Keys", written, 0));
    EXPECT_TRUE(WrapperLib::DeserializeAudioSample(written.paramTexts.at("Preview")).GetPath().empty());
    EXPECT_EQ(WrapperLib::DeserializeAudioSample(written.paramTexts.at("SampleObjectC")).GetPath(),
              "Factory2/lost.wav");
}

TEST(SoundDesignExportsTest, DataParametersShowAsTextSamplesOrBytes)
{
    // Mapped parameters hold the raw four bytes of an int32_t, not digits, so the cases pass the
    // bytes of these two numbers. -1 means that nothing is mapped and shows as "None".
    const int32_t none = -1;
    const int32_t five = 5;
    // Lengths are given because a std::string built from a bare literal would end at the first
    // zero byte. In "abc\0\0d\0" the run of two zeros becomes one space and the last zero is
    // dropped, giving "abc d". The byte 07 is not printable, so the whole value is shown in hex:
    // 61 07 7a. A sample shows its path, state and root, or nothing at all when its path is empty.
    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
        {{"Wave", std::string("abc\0\0d\0", 7)}, "abc d"},
        {{"Wave", std::string("a\x07z", 3)}, "(hexdump) 61077a"},
        {{"__Mapped1", std::string(reinterpret_cast<const char*>(&none), 4)}, "None"},
        {{"Macro2_Mapped", std::string(reinterpret_cast<const char*>(&five), 4)}, "5"},
        {{"SampleObject1", Sample("Factory/a.wav", 2)}, "AudioSample(\"Factory/a.wav\", 7, 2)"},
        {{"SampleObject1", Sample("")}, "AudioSample()"},
    };
    for (const auto& [input, text] : cases)
    {
        EXPECT_EQ(FormatDataParameterValue(input.first, input.second), text) << input.first;
    }
    // A mapped reference names its parameter, with the slot's prefix for
    // a macro's own mapping.
    const MappedParameterName named = [](int32_t id, bool withPrefix)
    { return id == 5 ? std::string(withPrefix ? "Part 1 Pitch" : "Pitch") : std::string(); };
    // The bytes of the number 7 with the lowest byte first, as on a little-endian machine. The
    // lookup has no name for 7 and returns an empty text, so the number itself is shown.
    const std::string seven("\x07\0\0\0", 4);
    EXPECT_EQ(
        FormatDataParameterValue("__Mapped1", std::string(reinterpret_cast<const char*>(&five), 4), named),
        "Part 1 Pitch");
    // The same id 5 as above, but this key asks for the name without the prefix: "Pitch" instead
    // of "Part 1 Pitch".
    EXPECT_EQ(
        FormatDataParameterValue("__HW_Mapped2", std::string(reinterpret_cast<const char*>(&five), 4), named),
        "Pitch");
    EXPECT_EQ(FormatDataParameterValue("Macro2_Mapped", seven, named), "7");
    // The usual CSV quoting: inner quotes are doubled and the whole is enclosed in quotes. A value
    // that is absent gives an empty field without quotes, which keeps the columns in place.
    EXPECT_EQ(QuoteComparisonField(std::string("say \"hi\"")), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(QuoteComparisonField(std::nullopt), "");
}

TEST(SoundDesignExportsTest, TheComparisonOfTwoPresetsKeepsWhatDiffers)
{
    // The pair covers the three outcomes: Cutoff differs, Drive exists in the second preset only,
    // and Wave is the same in both.
    PresetData one = MakePreset("Night Pack", "One", "Same.");
    PresetData two = MakePreset("Night Pack", "Two", "Same.");
    two.paramValues["Cutoff"] = 0.5f;
    two.paramValues["Drive"] = 1.0f;
    one.paramTexts["Wave"] = "saw";
    two.paramTexts["Wave"] = "saw";
    ExportRig test({one, two});
    // Names and values as the parameter descriptions show them.
    test.rig.manager.described = {{"Cutoff", "Filter Cutoff"}, {"Wave", "Waveform"}};
    SoundDesignerModeController& controller = *test.controller;
    PresetBrowserController& browser = *test.rig.manager.GetBrowserController();
    const std::string path = test.exports + "/presets_diff.csv";

    // First without a selection and then with one row. Each has its own message, and neither may
    // leave a file behind.
    controller.ExportSelectedPresetsToCsv(path, true);
    EXPECT_EQ(controller.GetStatus().text, "Unable to get presets from the result list selection");
    browser.ListState().SetSelectedRows({0});
    controller.ExportSelectedPresetsToCsv(path, true);
    EXPECT_EQ(controller.GetStatus().text, "Need to select at least 2 presets in the result list.");
    EXPECT_FALSE(fs::exists(path));

    browser.ListState().SetSelectedRows({0, 1});
    // The columns follow the rows of the browser, whose order is not assumed here. The expected
    // lines below are chosen by which preset comes first.
    const bool oneFirst = browser.GetRows()[0].id.name == "One";
    controller.ExportSelectedPresetsToCsv(path, true);
    EXPECT_EQ(controller.GetStatus().text, "Export done");
    const std::vector<std::string> lines = Lines(Read(path));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], oneFirst ? "Preset,\"One\",\"Two\"" : "Preset,\"Two\",\"One\"");
    // Collects the rows under a section title up to the next empty line, so each section can be
    // compared on its own.
    const auto section = [&lines](const std::string& title)
    {
        std::vector<std::string> rows;
        auto at = std::find(lines.begin(), lines.end(), title);
        for (++at; at < lines.end() && !at->empty(); ++at)
            rows.push_back(*at);
        return rows;
    };
    EXPECT_EQ(section("Modified Parameters"),
              std::vector<std::string>{oneFirst ? "Filter Cutoff,\"25 %\",\"50 %\""
                                                : "Filter Cutoff,\"50 %\",\"25 %\""});
    // A parameter the descriptions lack keeps its name and its decimal value.
    EXPECT_EQ(section("Added Parameters"),
              std::vector<std::string>{oneFirst ? "Drive,,\"1.000000\"" : "Drive,\"1.000000\""});
    // Wave holds "saw" in both presets, so the comparison must leave it out of the data sections.
    EXPECT_TRUE(section("Modified Data Parameters").empty());
    EXPECT_TRUE(section("Added Data Parameters").empty());
    // Designer, type and the other shared fields must not appear. A time stamp row is allowed,
    // because the files may or may not have been written at the same moment.
    for (const std::string& row : section("Info"))
    {
        EXPECT_EQ(row.rfind("Timestamp,", 0), 0u) << row;
    }

    // All parameters, one column each.
    controller.ExportSelectedPresetsToCsv(path, false);
    // With false as the second argument rows that are equal in both presets stay, so Wave, now
    // under its described name, and the bank appear.
    const std::vector<std::string> all = Lines(Read(path));
    EXPECT_NE(std::find(all.begin(), all.end(), "Waveform,\"saw\",\"saw\""), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "Bank,\"Night Pack\",\"Night Pack\""), all.end());
}

TEST(SoundDesignExportsTest, APlayerPresetGetsATableForTheWholeAndForEachPart)
{
    // Converted while still called "Lead" and renamed afterwards: the part keeps "Lead" and only
    // the whole becomes "Duo". The title of the part's table further down depends on this order.
    PresetData duo = MakePreset("Night Pack", "Lead", "");
    ASSERT_TRUE(duo.ConvertPresetToHalvecSlot(1, 1));
    duo.id.name = "Duo";
    duo.id.pack = "Night Pack";
    ExportRig test({MakePreset("Night Pack", "One", ""), duo});
    PresetBrowserController& browser = *test.rig.manager.GetBrowserController();
    // The player's presets are listed where its own browser lists them.
    PresetListEntry player;
    player.id = duo.id;
    player.filePath = test.rig.root + "/Morv V/Factory/Night Pack/Duo";
    ASSERT_NE(browser.GetModel(), nullptr);
    // Added at the end, so the positions of the rows already listed do not shift.
    browser.GetModel()->rows.push_back(player);
    // Row positions in the order One, Duo. They are looked up by name, so the columns come out in
    // this order wherever the browser lists the two presets.
    std::vector<int32_t> order;
    for (const char* name : {"One", "Duo"})
    {
        const std::vector<PresetListEntry>& rows = browser.GetRows();
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [name](const PresetListEntry& e) { return e.id.name == name; });
        ASSERT_NE(row, rows.end()) << name;
        order.push_back(static_cast<int32_t>(row - rows.begin()));
    }
    browser.ListState().SetSelectedRows(order);
    const std::string path = test.exports + "/presets.csv";
    test.controller->ExportSelectedPresetsToCsv(path, false);
    EXPECT_EQ(test.controller->GetStatus().text, "Export done");
    // The part's instrument has its descriptions loaded first.
    EXPECT_EQ(test.rig.manager.descriptionsLoaded, std::vector<int32_t>{kProduct});
    const std::string text = Read(path);
    const std::vector<std::string> lines = Lines(text);
    // Must end the test on a shorter file, as the checks below read lines up to index 3.
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Preset,\"One\",\"Duo\"");
    EXPECT_EQ(lines[2], "----------------");
    EXPECT_EQ(lines[3], "Halvec Preset,\"Duo\"");
    // The player shows under its display name.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Instrument,,\"Multi\""), lines.end()) << text;
    // The plain preset is compared as it is with the first part of the player, so this table pairs
    // "One" with "Lead" and not with "Duo".
    const auto title = std::find(lines.begin(), lines.end(), "Part 1 Preset,\"One\",\"Lead\"");
    ASSERT_NE(title, lines.end()) << text;
    // The search starts at the title, so a Cutoff row in an earlier table cannot satisfy it. No
    // descriptions were set for this rig, so the parameter keeps its own name and its decimal
    // value.
    EXPECT_NE(std::find(title, lines.end(), "Cutoff,\"0.250000\",\"0.250000\""), lines.end()) << text;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::ExportsTest
