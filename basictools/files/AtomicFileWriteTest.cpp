#include "basictools/files/AtomicFileWrite.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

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

// A save replaces a regular file only, and follows a link only to one:
// whatever else stands in the file's place (a FIFO, a device, a folder, a
// link to one of them or to nothing) is left exactly as it was, and the
// refusal says what it is.
TEST(AtomicFileWriteTest, OnlyARegularFileIsReplacedAndTheRefusalSaysWhy)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    folder.Write("folder/inside", "kept");
    std::filesystem::create_symlink(folder / "fifo", folder / "fifo-link");
    std::filesystem::create_symlink(folder / "folder", folder / "folder-link");
    std::filesystem::create_symlink(folder / "gone", folder / "dangling");
    // A device of the test's own: a save that went through would replace
    // only this node, never one of the system's.
    const bool device =
        ::geteuid() == 0 && ::mknod((folder / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    if (device)
        std::filesystem::create_symlink(folder / "device", folder / "device-link");
    const struct
    {
        const char* name;
        const char* why;
        std::filesystem::file_type type;
    } cases[] = {
        {"fifo", "it is a FIFO, not a regular file", std::filesystem::file_type::fifo},
        {"fifo-link", "it is a link to a FIFO, not a regular file", std::filesystem::file_type::symlink},
        {"folder", "it is a folder, not a regular file", std::filesystem::file_type::directory},
        {"folder-link", "it is a link to a folder, not a regular file", std::filesystem::file_type::symlink},
        {"dangling", "it is a link to nothing, not a regular file", std::filesystem::file_type::symlink},
        {"device", "it is a character device, not a regular file", std::filesystem::file_type::character},
        {"device-link", "it is a link to a character device, not a regular file",
         std::filesystem::file_type::symlink},
    };
    const size_t entries = EntryCount(folder.Path());
    for (const auto& c : cases)
    {
        if (!device && std::string(c.name).rfind("device", 0) == 0)
            continue;
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        const std::filesystem::path linked =
            std::filesystem::is_symlink(path) ? std::filesystem::read_symlink(path) : std::filesystem::path();
        std::string why;
        EXPECT_FALSE(WriteFileAtomically(path, "replaced", &why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type);
        if (!linked.empty())
        {
            EXPECT_EQ(std::filesystem::read_symlink(path), linked);
        }
    }
    EXPECT_EQ(std::filesystem::status(folder / "fifo").type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(ReadWhole(folder / "folder/inside"), "kept");
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    EXPECT_EQ(EntryCount(folder.Path()), entries);
}

// A write the system refuses says why in the system's words (here a file
// past the process's size limit; a full disk says "No space left on
// device" the same way), and leaves the old file.
TEST(AtomicFileWriteTest, AFailedWriteTellsTheSystemsReason)
{
    TempFolder folder;
    const std::string path = folder.Write("bank/Lead.preset", "previous");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        const bool written = WriteFileAtomically(path, std::string(1 << 20, 'x'), &why);
        why = (written ? "written" : "refused: ") + why;
        ::write(pipeEnds[1], why.data(), why.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char told[256] = {};
    const ssize_t length = ::read(pipeEnds[0], told, sizeof(told) - 1);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(std::string(told, length > 0 ? static_cast<size_t>(length) : 0),
              std::string("refused: ") + std::strerror(EFBIG));
    EXPECT_EQ(ReadWhole(path), "previous");
    EXPECT_EQ(EntryCount(folder / "bank"), 1u);
}

// Another instance deleting the emptied bank removes the folder while the
// file is being written into it: the folder is made again and the file
// lands whole. A file in the folder's place is refused with the reason.
TEST(AtomicFileWriteTest, AFolderRemovedDuringTheWriteIsMadeAgain)
{
    TempFolder folder;
    const std::string bank = folder / "User/R00";
    int produced = 0;
    std::string why;
    EXPECT_TRUE(WriteFileAtomicallyMakingFolder(
        bank + "/Lead",
        [&](const FileContentSink& sink)
        {
            if (++produced == 1)
                std::filesystem::remove_all(bank);
            return sink("content");
        },
        &why))
        << why;
    EXPECT_EQ(produced, 2);
    EXPECT_EQ(ReadWhole(bank + "/Lead"), "content");
    EXPECT_EQ(EntryCount(bank), 1u);

    const std::string file = folder.Write("Taken", "not a folder");
    EXPECT_FALSE(WriteFileAtomicallyMakingFolder(
        file + "/Lead", [](const FileContentSink& sink) { return sink("content"); }, &why));
    EXPECT_EQ(why, std::strerror(ENOTDIR));
    EXPECT_EQ(ReadWhole(file), "not a folder");
}

} // namespace
} // namespace Brenvik
