/*
 * Runs the legacy import against real files in temporary folders, step by step and then end to
 * end. The early tests follow the order of an import: look up folders, parse the concert file,
 * find a free playlist name, plan the copies, make them and clear the source. The later ones drive
 * a whole projects folder through migration, and hand a single archive to the unpacking step.
 * Where a step is meant to refuse its input, the tests compare the log text as well as the result,
 * so rewording a message in the importer or in the archive unpacking breaks them.
 */
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"
#include "jucebrenviklib/src/model/UserPresets/fixtures/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(ImportLegacyQHNTest, FoldersOfAnyKindCountAndTheUnzipLineKeepsItsTwoBlanks)
{
    Brenvik::testing::TempFolder root;
    std::filesystem::create_directories(root / "Legacy/Songs");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the importer looks at it.
    std::ofstream(root / "Legacy/readme") << "x";
    const ImportLegacyQHN importer(root.Path());
    EXPECT_TRUE(importer.PresetFolderExists("Legacy/Songs"));
    EXPECT_TRUE(importer.PresetFolderExists("Legacy/readme"));
    // An empty name leaves root + "/", which is the root itself and so exists.
    EXPECT_TRUE(importer.PresetFolderExists(""));
    EXPECT_FALSE(importer.PresetFolderExists("Legacy/none"));
    // A path through a file cannot have a status.
    EXPECT_FALSE(importer.PresetFolderExists("Legacy/readme/x"));

    {
        // The inner block ends this capture before the second one below is set up with another
        // level.
        Brenvik::testing::LogCapture log({"init"}, kLogError);
        ImportLegacyQHN::LogUnzipFailure("/src/ImportLegacyQHN.cpp", 42, "Brenvik::ImportLegacyQHN::Unzip",
                                         "/a/b.zip", "bad crc");
        const std::vector<std::string> lines = log.Matching("Failed to unzip");
        ASSERT_EQ(lines.size(), 1u);
        // The source path is cut to its last component and the function to the part after its last
        // "::", so "Brenvik::ImportLegacyQHN::Unzip" shows as [Unzip]. The bracketed name after
        // the two blanks is fixed text of the message, not the function passed in.
        EXPECT_NE(lines[0].find("ImportLegacyQHN.cpp:42 [Unzip]  [ImportLegacyQHN::UnzipAndRenameProject] "
                                "Failed to unzip /a/b.zip ERROR CODE : bad crc"),
                  std::string::npos)
            << lines[0];
    }
    Brenvik::testing::LogCapture quiet({"init"}, kLogAssert);
    ImportLegacyQHN::LogUnzipFailure("f.cpp", 1, "f", "/a/b.zip", "bad crc");
    EXPECT_TRUE(quiet.Matching("Failed to unzip").empty());
}

TEST(ImportLegacyQHNTest, ConcertFilesAreReadStrictly)
{
    struct Case
    {
        const char* what;
        const char* xml;
        const char* message;
        size_t playlists;
    };
    // A null message marks the input that must parse; any other text must turn up in the log of a
    // refused one.
    const Case cases[] = {
        {"two playlists, derived and given names",
         R"(<rootnode><playlist name="Set" notes="n"><preset path="Bass/Deep Bass"/><preset path="Lead" )"
         R"(name="Mine"/></playlist><playlist name="Empty"/></rootnode>)",
         nullptr, 2},
        {"no playlist", "<rootnode><other/></rootnode>",
         "[ImportLegacyQHN::ParseFromFile] Failed to parse playlist file, outInfo is empty", 0},
        {"playlist without name", R"(<rootnode><playlist/></rootnode>)",
         "Attribute (name) required not defined", 0},
        {"preset without path", R"(<rootnode><playlist name="A"><preset/></playlist></rootnode>)",
         "Attribute (path) required not defined", 0},
        {"no rootnode", "<other/>", "Error on opening playlist XML file", 0},
        // Names become toolkit strings and paths become files.
        {"a playlist name that is not UTF-8", "<rootnode><playlist name=\"Set\xF0\xE6\xFF\"/></rootnode>",
         "the attribute name of a playlist is not UTF-8", 0},
        {"a preset path that is not UTF-8",
         "<rootnode><playlist name=\"Set\"><preset path=\"Bass/\xC0\xAF..\"/></playlist></rootnode>",
         "the attribute path of a preset is not UTF-8", 0},
        {"malformed", "<rootnode><playlist", "[XML] Error on parse playlist file", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Brenvik::testing::TempFolder root;
        std::filesystem::create_directories(root / "Playlist");
        std::ofstream(root / "Playlist/plugin.concert.xml") << c.xml;
        Brenvik::testing::LogCapture log({"init"});
        std::vector<LegacyPlaylist> playlists;
        // The expected result follows from the table: true just where no message is expected.
        EXPECT_EQ(ImportLegacyQHN::ParseFromFile(root / "Playlist", playlists), c.message == nullptr);
        // For a refused file this also checks that nothing half read is handed out: in "preset
        // without path" the playlist "A" itself is well formed, yet the list must stay empty. It
        // is an ASSERT because the lines below index into the vector.
        ASSERT_EQ(playlists.size(), c.playlists);
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.Matching(c.message).size(), 1u);
            continue;
        }
        ASSERT_EQ(playlists[0].presets.size(), 2u);
        EXPECT_EQ(playlists[0].notes, "n");
        // Without a name attribute the name is the last part of the path, so "Bass/Deep Bass"
        // gives "Deep Bass". The second preset has path "Lead" but a name of its own, which wins.
        EXPECT_EQ(playlists[0].presets[0].name, "Deep Bass");
        EXPECT_EQ(playlists[0].presets[1].name, "Mine");
        EXPECT_EQ(playlists[0].presets[1].index, 1);
        EXPECT_NE(playlists[0].presets[0].id, playlists[0].presets[1].id);
        // Four groups of four characters joined by three dashes: 4 * 4 + 3 = 19.
        EXPECT_EQ(playlists[0].presets[0].id.size(), 19u);
        EXPECT_TRUE(playlists[1].presets.empty());
    }
}

TEST(ImportLegacyQHNTest, NamesTakenUnderAnyInstrumentGetASuffix)
{
    Brenvik::testing::TempFolder root;
    std::filesystem::create_directories(root / "Morv V/Playlists/Live");
    const ImportLegacyQHN importer(root.Path());
    std::string name = "Live";
    importer.MakePlaylistNameUnique(name);
    EXPECT_EQ(name, "Live (1)");
    // The next candidate is now taken as well, but under another instrument's folder, so a search
    // of a single instrument would miss it.
    std::filesystem::create_directories(root / (GetInstrumentName(1, true) + "/Playlists/Live (1)"));
    name = "Live";
    importer.MakePlaylistNameUnique(name);
    // The suffix is added to the name already tried, not to the first one, while the number keeps
    // counting: "Live" is taken, "Live (1)" is taken, "Live (1) (2)" is free.
    EXPECT_EQ(name, "Live (1) (2)");
    std::string free = "Free";
    importer.MakePlaylistNameUnique(free);
    EXPECT_EQ(free, "Free");
}

TEST(ImportLegacyQHNTest, OnlyReadablePresetsInsideTheConcertAreCopied)
{
    Brenvik::testing::TempFolder root;
    // Preset paths are relative to the folder named after their playlist, here "Set" inside the
    // concert's "Playlist" folder.
    std::filesystem::create_directories(root / "Legacy/Playlist/Set");
    PresetData preset;
    preset.id.name = "Warm";
    ASSERT_TRUE(PresetData::WritePresetFile(root / "Legacy/Playlist/Set/Warm", preset));
    // A valid preset, so only its place can rule it out: from Legacy/Playlist/Set the path
    // "../../Outside" leads to Legacy/Outside, which is not below the concert's folder.
    ASSERT_TRUE(PresetData::WritePresetFile(root / "Legacy/Outside", preset));
    std::ofstream(root / "Legacy/Playlist/Set/Junk") << "junk";
    std::vector<LegacyPlaylist> playlists{{0,
                                           "Set",
                                           "",
                                           {{0, "Warm", "Warm", "1111-1111-1111-1111"},
                                            {1, "Junk", "Junk", "2222-2222-2222-2222"},
                                            {2, "../../Outside", "Outside", "3333-3333-3333-3333"}}}};
    const ImportLegacyQHN importer(root.Path());
    std::vector<ImportLegacyQHN::PresetCopyJob> jobs;
    // Two of the three presets are skipped and the result is still true, since one copy remains to
    // be made.
    ASSERT_TRUE(importer.UpdatePathPresetToMove(playlists, "New", root / "Legacy/Playlist", jobs));
    ASSERT_EQ(jobs.size(), 1u);
    // The preset's identifier is a folder level of its own, which keeps presets of the same name
    // within one playlist apart.
    EXPECT_EQ(jobs[0].destinationFile, root.Path() + "/Morv V/Playlists/New/Set/1111-1111-1111-1111/Warm");
    EXPECT_EQ(playlists[0].presets[0].path, jobs[0].destinationFile);
    // A preset that is not copied keeps the path it came with.
    EXPECT_EQ(playlists[0].presets[1].path, "Junk");
    ASSERT_TRUE(ImportLegacyQHN::CopyPlaylists(jobs));
    EXPECT_TRUE(std::filesystem::exists(jobs[0].destinationFile));
    EXPECT_TRUE(ImportLegacyQHN::ClearPath(root / "Legacy"));
    EXPECT_FALSE(std::filesystem::exists(root / "Legacy"));
    // The folder is already gone: the result tells the state afterwards, not whether something was
    // removed.
    EXPECT_TRUE(ImportLegacyQHN::ClearPath(root / "Legacy"));
}
TEST(ImportLegacyQHNTest, ProjectsAreMigratedOnceThenBackedUpAndRemoved)
{
    Brenvik::testing::TempFolder root;
    const std::string resources = root / "resources";
    const std::string projects = resources + "/projects";
    std::filesystem::create_directories(projects);
    std::filesystem::create_directories(root / "presets");
    const ImportLegacyQHN importer(root / "presets");
    ImportedPlaylistMap imported;
    // Without the marker nothing happens.
    std::ofstream(projects + "/Gig.bplst") << "x";
    ASSERT_TRUE(importer.ImportLegacyProjects(resources, imported));
    EXPECT_TRUE(std::filesystem::exists(projects + "/Gig.bplst"));

    PresetData preset;
    preset.id.name = "Warm";
    ASSERT_TRUE(PresetData::WritePresetFile(root / "Warm", preset));
    // The archives below need the preset as raw bytes, so it is written as a file first and read
    // back in binary mode.
    std::ifstream in(root / "Warm", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string concert =
        R"(<rootnode><playlist name="Set"><preset path="Warm"/></playlist></rootnode>)";
    // This file is the marker that sets the migration off; the call above, made without it, left
    // the folder alone.
    std::ofstream(projects + "/project_info.xml") << "<x/>";
    // The folder inside is called "Old Gig.quenzconcert" while the archive is Gig.bplst: the new
    // playlist must take its name from the archive.
    ASSERT_TRUE(Brenvik::testing::WriteArchive(projects + "/Gig.bplst",
                                               {{"Old Gig.quenzconcert/Playlist/plugin.concert.xml", concert},
                                                {"Old Gig.quenzconcert/Playlist/Set/Warm", bytes}}));
    ASSERT_TRUE(Brenvik::testing::WriteArchive(
        projects + "/Demo Playlist.bplst",
        {{"Demo.bplst/Playlist/plugin.concert.xml", concert}, {"Demo.bplst/Playlist/Set/Warm", bytes}}));
    ASSERT_TRUE(importer.ImportLegacyProjects(resources, imported));
    // "Demo Playlist.bplst" holds the same concert and preset as Gig.bplst but must not be
    // imported; it still has to be in the backup checked below.
    ASSERT_EQ(imported.size(), 1u);
    const std::vector<LegacyPlaylist>& gig = imported.at("Gig");
    ASSERT_EQ(gig.size(), 1u);
    ASSERT_EQ(gig[0].presets.size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the path holds the identifier made
    // during the import, which differs from run to run.
    EXPECT_EQ(gig[0].presets[0].path.rfind(root.Path() + "/presets/Morv V/Playlists/Gig/Set/", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(gig[0].presets[0].path));
    EXPECT_FALSE(std::filesystem::exists(projects));
    juce::ZipFile backup{juce::File(resources + "/ProjectsBackup.zip")};
    // The toolkit gives -1 for a name the archive does not hold. The entries keep the "projects/"
    // folder in front.
    EXPECT_NE(backup.getIndexOfFileName("projects/Gig.bplst"), -1);
    EXPECT_NE(backup.getIndexOfFileName("projects/Demo Playlist.bplst"), -1);

    ImportedPlaylistMap again;
    // With the projects folder gone there is nothing to migrate, which counts as success and adds
    // no playlist.
    EXPECT_TRUE(importer.ImportLegacyProjects(resources, again));
    EXPECT_TRUE(again.empty());
}

// A project archive is outside input as a pack is: what it unpacks to is
// bounded by its own size, and its members are checked before anything is
// written.
TEST(ImportLegacyQHNTest, AProjectArchiveIsUnpackedWithinTheBoundsOfAnyArchive)
{
    // The cases share this folder, the archive's path and the unpack folder, so their order
    // matters: the one that succeeds runs first and leaves its files behind.
    Brenvik::testing::TempFolder root;
    const std::string archive = root / "Gig.bplst";
    const std::string unpack = root / "unpack";
    const std::string concert = R"(<rootnode><playlist name="Set"/></rootnode>)";
    // The budget is the archive's size times a ratio, capped by a fixed maximum. 8 << 20 zeros are
    // 8388608 bytes, which must exceed it. In both refused archives a harmless member comes first,
    // so a check made only on reaching the bad member would come after a file was written.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> members;
        const char* logged;
    } cases[] = {
        {"a small archive", {{"Gig.bplst/Playlist/plugin.concert.xml", concert}}, nullptr},
        {"one that unpacks to far more than its size",
         {{"Gig.bplst/Playlist/plugin.concert.xml", concert},
          {"Gig.bplst/zeros", std::string(8 << 20, '\0')}},
         "the archive unpacks to more than"},
        {"one with a member that climbs out",
         {{"Gig.bplst/Playlist/plugin.concert.xml", concert}, {"../escaped", "x"}},
         "refused archive member \"../escaped\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Brenvik::testing::WriteArchive(archive, c.members));
        Brenvik::testing::LogCapture log({"init"});
        EXPECT_EQ(ImportLegacyQHN::UnzipAndRenameProject("Gig", archive, unpack), c.logged == nullptr);
        if (c.logged != nullptr)
        {
            EXPECT_EQ(log.Matching(c.logged).size(), 1u);
            // The failure names where it was found and the archive.
            const std::vector<std::string> lines = log.Matching("Failed to unzip");
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("ImportLegacyQHN.cpp:"), std::string::npos) << lines[0];
            EXPECT_NE(
                lines[0].find(" [UnzipAndRenameProject]  [ImportLegacyQHN::UnzipAndRenameProject] Failed "
                              "to unzip " +
                              archive + " ERROR CODE : "),
                std::string::npos)
                << lines[0];
            // The first case left this folder filled, so a failed call must also remove what an
            // earlier one unpacked there, not merely write nothing itself.
            EXPECT_FALSE(std::filesystem::exists(unpack));
        }
        else
            EXPECT_TRUE(std::filesystem::is_regular_file(unpack + "/Gig.bplst/Playlist/plugin.concert.xml"));
        // Where "../escaped" would land if it were joined to the unpack folder as it stands.
        EXPECT_FALSE(std::filesystem::exists(root / "escaped"));
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
