#include "basictools/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "basictools/files/RegularFileStream.h"
#include "basictools/files/fixtures/FifoInPlace.h"
#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::FifoInPlace;
using Brenvik::testing::TempFolder;

// Only a regular file (or a link to one) is read; anything else in its place
// is refused at once with what it is, a FIFO without a writer included.
TEST(RegularFileTest, OnlyRegularFilesAreReadAndTheRestIsRefusedAtOnce)
{
    TempFolder folder;
    const std::string file = folder.Write("plain.xml", "content");
    FifoInPlace fifo(folder / "fifo.xml");
    ASSERT_TRUE(fifo.Made());
    std::filesystem::create_directory(folder / "folder.xml");
    std::filesystem::create_symlink(file, folder / "link.xml");
    std::filesystem::create_symlink(fifo.Path(), folder / "fifo-link.xml");
    std::filesystem::create_symlink(folder / "folder.xml", folder / "folder-link.xml");
    std::filesystem::create_symlink(folder / "gone.xml", folder / "dangling.xml");
    const struct
    {
        std::string name;
        bool read;
        const char* kind;
        const char* why;
    } cases[] = {
        {"plain.xml", true, "", ""},
        {"link.xml", true, "", ""},
        {"fifo.xml", false, "a FIFO", "it is a FIFO"},
        {"fifo-link.xml", false, "a link to a FIFO", "it is a FIFO"},
        {"folder.xml", false, "a folder", "it is a folder"},
        {"folder-link.xml", false, "a link to a folder", "it is a folder"},
        {"dangling.xml", false, "a link to nothing", "No such file or directory"},
        {"missing.xml", false, "", "No such file or directory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        EXPECT_EQ(DescribeIfNotRegularFile(path), c.kind);
        std::string content;
        std::string why;
        bool missing = false;
        const bool read =
            fifo.EndsWithin([&] { return ReadRegularFile(path, content, 100, &why, &missing); }, "a read");
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(content, c.read ? "content" : "");
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(missing, std::string(c.why) == "No such file or directory");
        const bool streamed = fifo.EndsWithin([&] { return RegularFileStream(path).is_open(); }, "a stream");
        EXPECT_EQ(streamed, c.read);
    }
    // The size at the open is the bound of the read, and a larger file is
    // refused whole.
    std::string content;
    std::string why;
    EXPECT_FALSE(ReadRegularFile(file, content, 6, &why));
    EXPECT_EQ(why, "it is 7 bytes, larger than the 6 bytes it may hold");
    EXPECT_EQ(content, "");
}

// A read that falls short of the size it was given keeps that size, the
// unread tail zero, and tells whether the file ended or a read failed (a
// folder's descriptor opens, but reading it fails).
TEST(RegularFileTest, AShortReadKeepsItsSizeAndTellsWhy)
{
    TempFolder folder;
    const std::string file = folder.Write("five", "hello");
    const struct
    {
        std::string path;
        int flags;
        size_t size;
        ShortRead end;
        std::string content;
        size_t filled;
    } cases[] = {
        {file, O_RDONLY, 5, ShortRead::kNone, "hello", 5},
        {file, O_RDONLY, 8, ShortRead::kEndOfFile, std::string("hello\0\0\0", 8), 5},
        {file, O_RDONLY, 0, ShortRead::kNone, "", 0},
        {folder.Path(), O_RDONLY | O_DIRECTORY, 4, ShortRead::kError, std::string(4, '\0'), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        const int descriptor = ::open(c.path.c_str(), c.flags | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        std::string content = "old";
        size_t filled = 99;
        std::string why;
        EXPECT_EQ(ReadIntoSize(descriptor, c.size, content, &filled, &why), c.end);
        ::close(descriptor);
        EXPECT_EQ(content, c.content);
        EXPECT_EQ(filled, c.filled);
        EXPECT_EQ(why, c.end == ShortRead::kError ? "Is a directory" : "");
    }
}

// The stream reads, seeks and tells as a file stream does, across its
// buffer's edges and past it.
TEST(RegularFileTest, TheStreamReadsAndSeeksAsAFileStream)
{
    TempFolder folder;
    std::string content;
    for (int k = 0; k < 5000; ++k)
        content += std::to_string(k) + " ";
    const std::string path = folder.Write("numbers", content);
    RegularFileStream stream(path);
    ASSERT_TRUE(stream.is_open());
    std::string word;
    stream >> word;
    EXPECT_EQ(word, "0");
    EXPECT_EQ(stream.tellg(), std::streampos(1));
    std::string middle(9000, '\0');
    stream.read(middle.data(), static_cast<std::streamsize>(middle.size()));
    EXPECT_EQ(middle, content.substr(1, 9000));
    EXPECT_EQ(stream.tellg(), std::streampos(9001));
    stream.seekg(0, std::ios::end);
    EXPECT_EQ(stream.tellg(), std::streampos(static_cast<std::streamoff>(content.size())));
    stream.seekg(10);
    stream >> word;
    EXPECT_EQ(word, content.substr(10, content.find(' ', 10) - 10));
    stream.seekg(-3, std::ios::cur);
    const std::string rest{std::istreambuf_iterator<char>(stream), {}};
    EXPECT_EQ(rest, content.substr(content.find(' ', 10) - 3));
}

} // namespace
} // namespace Brenvik
