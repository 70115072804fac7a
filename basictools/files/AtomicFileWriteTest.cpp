#include "basictools/files/AtomicFileWrite.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include <filesystem>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::ReadWhole;
using Brenvik::testing::TempFolder;

size_t EntryCount(const std::string& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(AtomicFileWriteTest, CreatesAndReplacesKeepingPermissions)
{
    TempFolder folder;
    const std::string path = folder / "prefs.xml";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    EXPECT_EQ(ReadWhole(path), "first");

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, std::string("sec\0ond", 7)));
    EXPECT_EQ(ReadWhole(path), std::string("sec\0ond", 7));
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST(AtomicFileWriteTest, FailureLeavesThePreviousFile)
{
    TempFolder folder;
    const std::string path = folder.Write("locked/prefs.xml", "previous");
    EXPECT_FALSE(WriteFileAtomically(folder / "missing/prefs.xml", "x"));
    EXPECT_FALSE(WriteFileAtomically("", "x"));

    // The rename fails over a folder: the temporary file goes away again.
    folder.Write("prefs.dir/inside", "kept");
    EXPECT_FALSE(WriteFileAtomically(folder / "prefs.dir", "x"));
    EXPECT_EQ(ReadWhole(folder / "prefs.dir/inside"), "kept");
    EXPECT_EQ(EntryCount(folder.Path()), 2u);

    // A folder that refuses new files (root ignores permissions).
    if (::geteuid() != 0)
    {
        ASSERT_EQ(::chmod((folder / "locked").c_str(), 0500), 0);
        EXPECT_FALSE(WriteFileAtomically(path, "new"));
        EXPECT_EQ(ReadWhole(path), "previous");
        EXPECT_EQ(EntryCount(folder / "locked"), 1u);
    }
}

// A process killed in the middle of a save (here by the file-size limit,
// which ends it at its first write past 4 KiB) leaves the old file and
// nothing else in the folder.
TEST(AtomicFileWriteTest, AWriterKilledMidWayLeavesNoTemporaryFile)
{
    TempFolder folder;
    const std::string path = folder.Write("bank/Lead.preset", "previous");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteFileAtomically(path, std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadWhole(path), "previous");
    EXPECT_EQ(EntryCount(folder / "bank"), 1u);
}

TEST(AtomicFileWriteTest, FollowsSymbolicLink)
{
    TempFolder folder;
    const std::string target = folder.Write("real.xml", "old");
    const std::string link = folder / "link.xml";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWhole(target), "new");
}

} // namespace
} // namespace Brenvik
