/*
 * Checks the digest functions against known values, against each other, and on streams that fail
 * or have to stay unread. Two stream buffers provide the special cases: one delivers a single
 * block and then throws, the other counts the reads that reach it. A digest uses up its stream, so
 * a new stream is made for each one that is read.
 */
#include "jucebrenviklib/src/core/SoundStore/ContentDigest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// A stream whose first block reads and whose next read fails.
class FailingBuffer : public std::streambuf
{
public:
    explicit FailingBuffer(std::string block) : mBlock(std::move(block)) {}

protected:
    int_type underflow() override
    {
        // std::istream catches an exception from its buffer during read and sets badbit, so the
        // caller sees a bad stream and no exception.
        if (mDelivered)
            throw std::ios_base::failure("read error");
        mDelivered = true;
        setg(mBlock.data(), mBlock.data(), mBlock.data() + mBlock.size());
        // underflow returns the character without consuming it, and front() needs a block that is
        // not empty.
        return traits_type::to_int_type(mBlock.front());
    }

private:
    std::string mBlock;
    bool mDelivered = false;
};

// A stream that counts what is read from it.
class CountingBuffer : public std::stringbuf
{
public:
    using std::stringbuf::stringbuf;
    int reads = 0;

protected:
    // Block reads arrive here and single-character reads in underflow, so a count of 0 means that
    // neither route was taken.
    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        ++reads;
        return std::stringbuf::xsgetn(s, n);
    }
    int_type underflow() override
    {
        ++reads;
        return std::stringbuf::underflow();
    }
};

TEST(ContentDigestTest, StreamsGiveTheirMd5AsLowerCaseHex)
{
    const struct
    {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        // Several 8192-byte blocks and a short one.
        {std::string(20000, 'a'), nullptr},
    };
    for (const auto& c : cases)
    {
        std::istringstream stream(c.bytes);
        const std::string digest = GetStreamMD5Hex(stream);
        EXPECT_EQ(digest, GetBytesMD5Hex(c.bytes));
        // The long case has no fixed digest; it is only compared with the digest of the same bytes
        // taken in one piece.
        if (c.digest != nullptr)
        {
            EXPECT_EQ(digest, c.digest);
        }
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(digest.size(), 32u);
    }
    // The digest starts at the stream's position.
    std::istringstream stream("xyzabc");
    stream.seekg(3);
    EXPECT_EQ(GetStreamMD5Hex(stream), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ContentDigestTest, AReadErrorEndsTheDigestWithWhatCameBefore)
{
    // Exactly one read of 8192 bytes: the first read is filled without a second underflow, so the
    // error falls on the next read, which delivers nothing.
    const std::string block(8192, 'b');
    FailingBuffer buffer(block);
    std::istream stream(&buffer);
    EXPECT_EQ(GetStreamMD5Hex(stream), GetBytesMD5Hex(block));
    EXPECT_TRUE(stream.bad());
}

TEST(ContentDigestTest, AFileEqualsAStreamOfTheSameSizeAndDigest)
{
    testing::TempFolder folder;
    const std::string file = folder.Write("sample.wav", "0123456789");

    std::istringstream same("0123456789");
    EXPECT_TRUE(FileEqualsStream(file, same, 10));
    // Only the last digit differs and the size is still 10, so the digest has to tell them apart.
    std::istringstream oneByte("0123456780");
    EXPECT_FALSE(FileEqualsStream(file, oneByte, 10));

    // Another size answers without reading the stream.
    CountingBuffer counting("0123456789");
    std::istream stream(&counting);
    EXPECT_FALSE(FileEqualsStream(file, stream, 11));
    EXPECT_EQ(counting.reads, 0);

    // A missing file or a folder reaches the caller as a file-system error.
    std::istringstream any("x");
    // Both calls throw before they touch the stream, so it can serve twice.
    EXPECT_THROW(FileEqualsStream(folder / "missing", any, 1), fs::filesystem_error);
    EXPECT_THROW(FileEqualsStream(folder.Path(), any, 1), fs::filesystem_error);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
