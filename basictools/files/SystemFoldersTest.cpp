/*
 * Checks GetSystemFolder against a home folder of the test's own, so that the results do not hang
 * on the account that runs it. The fixture points HOME at a temporary folder and clears the XDG
 * variables; a test then sets variables or writes files on top of that and asks for folders by
 * index. The environment belongs to the whole process, so these cases cannot share it with threads
 * that read or change the same variables.
 */
#include "basictools/files/SystemFolders.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::ScopedEnvironment;
using Brenvik::testing::TempFolder;

class SystemFoldersTest : public ::testing::Test
{
protected:
    // Declared first because mHomeVariable is built from its path, and members are made in the
    // order of their declaration.
    TempFolder mHome;
    ScopedEnvironment mHomeVariable{"HOME", mHome.Path().c_str()};
    ScopedEnvironment mConfigHome{"XDG_CONFIG_HOME", nullptr};
    ScopedEnvironment mDesktop{"XDG_DESKTOP_DIR", nullptr};
    ScopedEnvironment mDownload{"XDG_DOWNLOAD_DIR", nullptr};
    ScopedEnvironment mDocuments{"XDG_DOCUMENTS_DIR", nullptr};
    ScopedEnvironment mDataDirs{"XDG_DATA_DIRS", nullptr};

    static std::string Folder(uint32_t index)
    {
        // Starts from a text that is no folder, so a call that returned true without writing its
        // result would show in the comparison.
        std::string folder = "unchanged";
        EXPECT_TRUE(GetSystemFolder(index, folder)) << index;
        return folder;
    }
};

TEST_F(SystemFoldersTest, FixedFolders)
{
    EXPECT_EQ(Folder(0), "/usr/local/share/");
    EXPECT_EQ(Folder(1), "");
    EXPECT_EQ(Folder(2), "");
    EXPECT_EQ(Folder(5), mHome.Path() + "/");
    EXPECT_EQ(Folder(6), "/");

    std::string folder = "unchanged";
    EXPECT_FALSE(GetSystemFolder(8, folder));
    EXPECT_EQ(folder, "unchanged");
}

TEST_F(SystemFoldersTest, ProgramDataFromTheDataFolderList)
{
    const std::string base = mHome.Path();
    std::filesystem::create_directories(base + "/b/Brenvik");
    std::filesystem::create_directories(base + "/a");
    // An entry that holds a Brenvik folder wins: of a and b, b is given although a comes first.
    // When no entry holds one, the first absolute entry is given, even c, which does not exist. A
    // slash already at the end is not doubled.
    const struct
    {
        std::string list;
        std::string expected;
    } cases[] = {
        {"", "/usr/local/share/"},
        {"relative/path:", "/usr/local/share/"},
        {base + "/a:" + base + "/b", base + "/b/"},
        {base + "/a/:" + base + "/c", base + "/a/"},
        {"rel:" + base + "/c", base + "/c/"},
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment list("XDG_DATA_DIRS", c.list.c_str());
        EXPECT_EQ(Folder(0), c.expected) << c.list;
    }
}

TEST_F(SystemFoldersTest, HomeLeftAsTildeWithoutHome)
{
    ScopedEnvironment noHome("HOME", nullptr);
    EXPECT_EQ(Folder(5), "~/");
    EXPECT_EQ(Folder(3), "~/Desktop/");
}

// Without an XDG entry the desktop is "~/Desktop" where that folder is,
// else, as the downloads and documents, the home folder.
TEST_F(SystemFoldersTest, UserFoldersFallBackToTheDesktopFolderThenHome)
{
    for (uint32_t index : {3u, 4u, 7u})
        EXPECT_EQ(Folder(index), mHome.Path() + "/") << index;
    std::filesystem::create_directories(mHome.Path() + "/Desktop");
    // Downloads exists now, yet index 4 still gives the home folder: only the desktop is looked
    // for on disk.
    std::filesystem::create_directories(mHome.Path() + "/Downloads");
    EXPECT_EQ(Folder(3), mHome.Path() + "/Desktop/");
    EXPECT_EQ(Folder(4), mHome.Path() + "/");
}

TEST_F(SystemFoldersTest, UserFoldersFromUserDirsFileThenEnvironment)
{
    // The desktop entry here beats the variable set below. The relative download entry is passed
    // over, so index 4 comes from the environment.
    mHome.Write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                          "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                          "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
                                          "XDG_DOWNLOAD_DIR=\"relative/ignored\"\n");
    ScopedEnvironment download("XDG_DOWNLOAD_DIR", "/data/downloads");
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", "/not/used");
    EXPECT_EQ(Folder(3), mHome.Path() + "/Bureau/");
    EXPECT_EQ(Folder(7), "/srv/docs/");
    EXPECT_EQ(Folder(4), "/data/downloads/");

    // XDG_CONFIG_HOME moves the file.
    TempFolder config;
    config.Write("user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Elsewhere\"\n");
    ScopedEnvironment configHome("XDG_CONFIG_HOME", config.Path().c_str());
    EXPECT_EQ(Folder(3), mHome.Path() + "/Elsewhere/");
}

} // namespace
} // namespace Brenvik
