#include "basictools/files/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

using testing::ScopedEnvironment;
using testing::TempFolder;

// Another user who could write the folder could bind or lock our names
// first, answer our scripts or read what we keep there.
TEST(PrivateFolderTest, OnlyAFolderOfOurUserThatNoOneElseMayWriteIsUsed)
{
    TempFolder temp;
    const std::filesystem::path base = temp.Path();
    // A shared temporary folder, as "/tmp" is.
    std::filesystem::permissions(base, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const ScopedEnvironment tmpdir("TMPDIR", base.c_str());
    {
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
        const std::string own = GetPrivateFolder();
        EXPECT_EQ(own, (base / ("Brenvik-" + std::to_string(geteuid()))).string());
        EXPECT_NE(CheckPrivateFolder(false), "") << "not made without create";
        EXPECT_EQ(CheckPrivateFolder(true), "");
        struct stat status
        {
        };
        ASSERT_EQ(lstat(own.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(CheckPrivateFolder(false), "");

        chmod(own.c_str(), 0755);
        EXPECT_NE(CheckPrivateFolder(true).find("other users"), std::string::npos);
        std::filesystem::remove(own);
        // A link planted at the folder's name is refused, wherever it leads.
        const std::filesystem::path elsewhere = base / "elsewhere";
        std::filesystem::create_directory(elsewhere);
        chmod(elsewhere.c_str(), 0700);
        std::filesystem::create_directory_symlink(elsewhere, own);
        EXPECT_NE(CheckPrivateFolder(true).find("not a folder"), std::string::npos);
        std::filesystem::remove(own);
        if (geteuid() == 0)
        {
            ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
            ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
            EXPECT_NE(CheckPrivateFolder(true).find("another user"), std::string::npos);
        }
    }
    {
        // The runtime folder is checked the same way, but never made.
        const std::filesystem::path run = base / "run";
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", run.c_str());
        EXPECT_EQ(GetPrivateFolder(), run.string());
        EXPECT_NE(CheckPrivateFolder(true), "");
        EXPECT_FALSE(std::filesystem::exists(run));
        ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
        EXPECT_EQ(CheckPrivateFolder(false), "");
        chmod(run.c_str(), 0770);
        EXPECT_NE(CheckPrivateFolder(false), "");
    }
}

} // namespace
} // namespace Brenvik
