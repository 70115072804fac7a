#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetFolders.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

TEST(PresetFoldersTest, TheRootIsTheDatabaseFolderAndBankPicturesLieInTheirFolder)
{
    PresetFolders folders("/data/presets/db.db3");
    EXPECT_EQ(folders.GetPresetsRoot(), "/data/presets");
    folders.SetPackImagesFolder("/data/images");
    EXPECT_EQ(folders.GetBankImagePath("Keys"), "/data/images/Keys.png");
}

// Deletes and renames refuse files outside the presets root: a folder
// whose name begins like the root's, the root itself, and a link leading
// out are not inside it.
TEST(PresetFoldersTest, OnlyWhatLiesBelowTheFolderLinksResolvedIsInsideIt)
{
    const Brenvik::testing::TempFolder temp;
    const fs::path base(temp.Path());
    const fs::path root = base / "User";
    fs::create_directories(root / "Bank");
    fs::create_directories(base / "UserOther");
    fs::create_symlink(base / "UserOther", root / "Out");
    struct Case
    {
        fs::path path;
        bool inside;
    };
    const Case cases[] = {
        {root / "Bank" / "a.preset", true},
        {root / "new.preset", true},
        {root / "Bank" / ".." / ".." / "UserOther" / "a.preset", false},
        {base / "UserOther" / "a.preset", false},
        {root / "Out" / "a.preset", false},
        {root, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresetFolders::IsInsideFolder(c.path.string(), root.string()), c.inside) << c.path;
    EXPECT_FALSE(PresetFolders::IsInsideFolder((root / "a").string(), ""));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
