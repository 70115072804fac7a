/*
 * Drives the four sample functions of SampleExportHelper against small presets and temporary
 * folders. Each test builds a preset whose parameter texts hold serialized samples, runs one
 * export, import or settings call, and then compares two results: the list of files, and the paths
 * the preset names afterwards. Both have to change together, because a preset that names a file
 * under another path than it travels under would not find it again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLFile.h"
#include "wrapperlib/src/core/actions/SampleExportHelper.h"

namespace Brenvik::WrapperLib
{
namespace
{

using AudioSample = ISamplesManager::AudioSample;
using namespace SampleExportHelper;

// The preset stores a sample as serialized text, so expected paths can't be compared with that
// text directly; PathOf is the way back.
std::string Record(const std::string& path)
{
    return SerializeAudioSample(AudioSample(path, 0, 0));
}

// A name the preset lacks makes at() throw, so a lost parameter fails the test instead of reading
// as an empty path.
std::string PathOf(const JuceBrenvikLib::PresetData& preset, const std::string& name)
{
    return DeserializeAudioSample(preset.paramTexts.at(name)).GetPath();
}

// Subfolders belong to samples by position: "Kits" goes with S1, and S2 to S5 have none. The two
// lists must keep the same length and order when a slot is added.
SampleExportSettings Settings(const std::string& root)
{
    SampleExportSettings settings;
    settings.sampleParamNames = {"S1", "S2", "S3", "S4", "S5"};
    settings.exportSubfolders = {"Kits", "", "", "", ""};
    settings.ignoredExportExtensions = {".sfz"};
    settings.ignoredExportFolders = {"Loops"};
    settings.samplesRootFolder = root;
    return settings;
}

// The pack "K" turns up as a folder in the expected destinations. "Other" is not among the sample
// parameter names, so it stands for text that the rewriting has to leave alone.
JuceBrenvikLib::PresetData Preset(const std::vector<std::pair<std::string, std::string>>& samples)
{
    JuceBrenvikLib::PresetData preset;
    preset.id.pack = "K";
    for (const auto& [name, path] : samples)
        preset.paramTexts[name] = Record(path);
    preset.paramTexts["Other"] = "kept";
    return preset;
}

TEST(SampleExportHelperTest, ExportChoosesFilesAndRewritesThePreset)
{
    // One sample per rule: S1 has a subfolder, S2 an ignored extension, S3 a folder whose name
    // merely contains the ignored "Loops", and S4 an absolute path. S5 has no text at all and must
    // yield no file.
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"S1", "Pads/x.wav"}, {"S2", "Factory/K/a.sfz"}, {"S3", "MyLoops/y.wav"}, {"S4", "/abs/z.wav"}};
    struct Case
    {
        bool inApp;
        bool full;
        std::vector<std::string> destinations;
    };
    // The .sfz file is dropped outside the app and travels in app even without the full flag.
    // y.wav in the ignored folder needs both flags, so the first two cases lack it.
    const Case cases[] = {
        {false, true, {"User/Kits/K/x.wav", "User/K/z.wav"}},
        {true, false, {"User/Kits/K/x.wav", "Factory/K/a.sfz", "User/K/z.wav"}},
        {true, true, {"User/Kits/K/x.wav", "Factory/K/a.sfz", "User/K/y.wav", "User/K/z.wav"}},
    };
    for (const Case& test : cases)
    {
        JuceBrenvikLib::PresetData preset = Preset(samples);
        SampleExportSettings settings = Settings("/root");
        settings.fullInAppExport = test.full;
        std::vector<SampleFile> files;
        CollectPresetSampleFiles(preset, files, settings, "", test.inApp);
        std::vector<std::string> destinations;
        for (const SampleFile& file : files)
            destinations.push_back(file.destination);
        EXPECT_EQ(destinations, test.destinations) << test.inApp << test.full;
        // Pads/x.wav is found below the root and travels as User, then subfolder Kits, then pack
        // K, then its bare file name. The absolute z.wav was found against no folder, hence its
        // empty root.
        EXPECT_EQ(files.front(), (SampleFile{"/root/Pads/x.wav", "User/Kits/K/x.wav", "/root"}));
        EXPECT_EQ(files.back(), (SampleFile{"/abs/z.wav", "User/K/z.wav", ""}));
        EXPECT_EQ(PathOf(preset, "S1"), "User/Kits/K/x.wav");
        EXPECT_EQ(DeserializeAudioSample(preset.paramTexts.at("S1")).rootIndex, 0);
        // A sample that was left out keeps its old name, since no file travels under a new one.
        EXPECT_EQ(PathOf(preset, "S3"), test.full && test.inApp ? "User/K/y.wav" : "MyLoops/y.wav");
        EXPECT_EQ(preset.paramTexts.at("Other"), "kept");
    }
}

TEST(SampleExportHelperTest, ImportPlacesFilesWithoutOverwritingOrLeavingTheRoot)
{
    ::Brenvik::testing::TempFolder root;
    // The files already on disk decide each outcome: x.wav is present with other content, n.txt
    // and n_1.txt are both taken, and f.wav equals the arriving one.
    root.Write("User/Kits/K/x.wav", "old");
    root.Write("User/K/n.txt", "old");
    root.Write("User/K/n_1.txt", "other");
    root.Write("Factory/K/f.wav", "same");
    // "Docs/./n.txt" and the embedded "Docs/n.txt" are spelled differently on purpose: they must
    // still be matched as one file.
    JuceBrenvikLib::PresetData preset = Preset({{"S1", "Pads/x.wav"},
                                                {"S2", "Docs/./n.txt"},
                                                {"S3", "Factory/K/f.wav"},
                                                {"S4", "../evil.wav"},
                                                {"S5", "User/K/new.wav"}});
    std::vector<EmbeddedFile> files = {{"Pads/x.wav", "new"},       {"Docs/n.txt", "new"},
                                       {"Factory/K/f.wav", "same"}, {"../evil.wav", "bad"},
                                       {"User/K/new.wav", "fresh"}, {"Unused/u.wav", "u"}};
    ::Brenvik::testing::LogCapture log({"preset"});
    PlaceEmbeddedSampleFiles(preset, files, Settings(root.Path()), "");

    std::vector<std::string> placed;
    for (const EmbeddedFile& file : files)
        placed.push_back(file.path);
    // Two of six files are left to write. x.wav and f.wav are there already, evil.wav is refused
    // and u.wav has no sample; n.txt moves on past n_1.txt to n_2.txt.
    EXPECT_EQ(placed, (std::vector<std::string>{root / "User/K/n_2.txt", root / "User/K/new.wav"}));
    // The existing sample is used; the text file got a free name.
    EXPECT_EQ(PathOf(preset, "S1"), "User/Kits/K/x.wav");
    EXPECT_EQ(PathOf(preset, "S2"), "User/K/n_2.txt");
    EXPECT_EQ(PathOf(preset, "S3"), "Factory/K/f.wav");
    // The refused file leaves the preset's entry as it was.
    EXPECT_EQ(PathOf(preset, "S4"), "../evil.wav");
    EXPECT_EQ(log.Matching("Refused sample file outside the samples folder: ../evil.wav").size(), 1u);
    EXPECT_EQ(log.Matching("No sample refers to Unused/u.wav").size(), 1u);

    // A pack name may not lead out either.
    JuceBrenvikLib::PresetData escaping = Preset({{"S2", "Docs/m.txt"}});
    // User/../../m.txt goes up one level more than it went down and so ends above the root; the
    // file must be dropped although its own path is harmless.
    escaping.id.pack = "../..";
    std::vector<EmbeddedFile> more = {{"Docs/m.txt", "m"}};
    PlaceEmbeddedSampleFiles(escaping, more, Settings(root.Path()), "");
    EXPECT_TRUE(more.empty());
}

TEST(SampleExportHelperTest, HardwareSendsEachFileOnce)
{
    ::Brenvik::testing::TempFolder root;
    // S1 and S2 share a file, S4 has an ignored extension and S5 is empty, so five slots come down
    // to two files. The test writes none of them to disk: the root folder is what has to exist.
    JuceBrenvikLib::PresetData preset =
        Preset({{"S1", "/abs/z.wav"}, {"S2", "/abs/z.wav"}, {"S3", "a.wav"}, {"S4", "b.sfz"}, {"S5", ""}});
    std::vector<SampleFile> files;
    CollectHardwareSampleFiles(preset, files, Settings(root.Path()), "");
    // a.wav keeps its relative path, while the absolute z.wav gets a User path without S1's
    // subfolder. Unlike in the preset export, the root is filled in for the absolute file too.
    EXPECT_EQ(files, (std::vector<SampleFile>{{"/abs/z.wav", "User/K/z.wav", root.Path()},
                                              {root / "a.wav", "a.wav", root.Path()}}));
    // S2 adds no file of its own, yet its entry must follow the new name.
    EXPECT_EQ(PathOf(preset, "S2"), "User/K/z.wav");
    EXPECT_THROW(CollectHardwareSampleFiles(preset, files, Settings(root / "missing"), ""),
                 std::filesystem::filesystem_error);
}

TEST(SampleExportHelperTest, SettingsFromActionsFilesFollowInclusions)
{
    ::Brenvik::testing::TempFolder folder;
    const std::string none = folder.Write("none.xml", "<rootnode><other/></rootnode>");
    // "${P}" can be resolved to "Proc" only if the constants of the included file are read along
    // with it.
    const std::string declares =
        folder.Write("declares.xml", R"(<rootnode><constants><string name="P" value="Proc"/>
        </constants><samplesmanager ignore-export-ext=".sfz;;.txt" full-inapp-export="2">
        <sample param="Smp" processor_param="${P}" export-subfolder="Kits"/></samplesmanager></rootnode>)");
    // The path is worked out before the file is written, because the file's own text has to
    // contain it.
    const std::string self = folder / "self.xml";
    folder.Write("self.xml", R"(<rootnode><xmlfile_actions filename=")" + self + R"("/></rootnode>)");
    struct Case
    {
        std::string body;
        bool found;
        std::string error;
    };
    // The cases cover a search that goes on past a file without a declaration, one that stops at
    // the first declaration, a loop, an inclusion that can't be found, which is no error, and a
    // malformed element.
    const Case cases[] = {
        {R"(<xmlfile_actions filename=")" + none + R"("/><xmlfile_actions filename=")" + declares + R"("/>)",
         true, ""},
        // Once found, later inclusions are not read.
        {R"(<xmlfile_actions filename=")" + declares + R"("/><xmlfile_actions filename=")" + self + R"("/>)",
         true, ""},
        {R"(<xmlfile_actions filename=")" + self + R"("/>)", false, "Actions file includes itself"},
        {R"(<xmlfile_actions filename="/nowhere/x.xml"/>)", false, ""},
        {R"(<samplesmanager><bad/></samplesmanager>)", false, "[SAMPLES MANAGER] unknown tag name bad"},
    };
    for (const Case& test : cases)
    {
        const std::string path = folder.Write("main_actions.xml", "<rootnode>" + test.body + "</rootnode>");
        std::string text;
        XmlDocument document;
        ASSERT_TRUE(LoadXmlFile(path, document, text));
        ActionsContext context;
        context.mNewSyntax = true;
        std::optional<SampleExportSettings> settings;
        std::string error;
        // Catching the exception here lets failing and succeeding cases share the checks below;
        // text and presence of settings are compared separately.
        try
        {
            settings = GetSampleExportHelperFromXML(path, *document.first_node("rootnode"), context, 0);
        }
        catch (const CException& exception)
        {
            error = exception.what();
        }
        EXPECT_EQ(settings.has_value(), test.found) << test.body;
        if (test.error.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(test.error), std::string::npos) << error;
        if (!settings)
            continue;
        EXPECT_EQ(settings->sampleParamNames, std::vector<std::string>{"Smp"});
        EXPECT_EQ(settings->processorParamNames, std::vector<std::string>{"Proc"});
        EXPECT_EQ(settings->exportSubfolders, std::vector<std::string>{"Kits"});
        // The empty item between the two semicolons is kept, so ".sfz;;.txt" gives three entries.
        // The flag "2" counts as true because its truncated value is above zero.
        EXPECT_EQ(settings->ignoredExportExtensions, (std::vector<std::string>{".sfz", "", ".txt"}));
        EXPECT_TRUE(settings->fullInAppExport);
        // The files entered on the way must have been taken off the list again, or a later
        // inclusion of one could pass for a loop.
        EXPECT_TRUE(context.mOpenFiles.empty());
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
