/*
 * Checks against a real temporary folder which paths count as existing, then captures the log to
 * compare the text of the unzip failure line and to see it dropped at a stricter level.
 */
#include "jucebrenviklib/src/UserPresets/ImportLegacyQHN.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(ImportLegacyQHNTest, FoldersOfAnyKindCountAndTheUnzipLineKeepsItsTwoBlanks)
{
    Brenvik::testing::TempFolder root;
    std::filesystem::create_directories(root / "Legacy/Songs");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // importer looks for it.
    std::ofstream(root / "Legacy/readme") << "x";
    const ImportLegacyQHN importer(root.Path());
    EXPECT_TRUE(importer.PresetFolderExists("Legacy/Songs"));
    EXPECT_TRUE(importer.PresetFolderExists("Legacy/readme"));
    // An empty name leaves just the root and a slash, which exists.
    EXPECT_TRUE(importer.PresetFolderExists(""));
    EXPECT_FALSE(importer.PresetFolderExists("Legacy/none"));
    // A path through a file cannot have a status.
    EXPECT_FALSE(importer.PresetFolderExists("Legacy/readme/x"));

    {
        // The inner block ends this capture before the quiet one below starts.
        Brenvik::testing::LogCapture log({"init"}, kLogError);
        ImportLegacyQHN::LogUnzipFailure("/src/ImportLegacyQHN.cpp", 42, "Brenvik::ImportLegacyQHN::Unzip",
                                         "/a/b.zip", "bad crc");
        const std::vector<std::string> lines = log.Matching("Failed to unzip");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("ImportLegacyQHN.cpp:42 [Unzip]  [ImportLegacyQHN::UnzipAndRenameProject] "
                                "Failed to unzip /a/b.zip ERROR CODE : bad crc"),
                  std::string::npos)
            << lines[0];
    }
    // With the threshold at kLogAssert an error line must not appear at all.
    Brenvik::testing::LogCapture quiet({"init"}, kLogAssert);
    ImportLegacyQHN::LogUnzipFailure("f.cpp", 1, "f", "/a/b.zip", "bad crc");
    EXPECT_TRUE(quiet.Matching("Failed to unzip").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
