/*
 * Checks the text archive in both directions against literal archive text. Written() runs a writer
 * over a string stream and returns the finished bytes, which are compared with the expected
 * spelling or fed to a reader, while the refusal tests hand the reader archives spelled by hand.
 * An archive holds no field names, so a test has to read values in the order in which they stand.
 * The table-driven tests judge a fault by the kind of its ArchiveException and, past the header,
 * by the exact message as well.
 */
#include "jucebrenviklib/src/model/Preset/TextArchive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <sstream>
#include <string>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A stream that cannot seek, as a host's state stream may be: the reader
// cannot measure what is left and must still stay bounded.
class ForwardOnlyBuffer : public std::streambuf
{
public:
    explicit ForwardOnlyBuffer(std::string bytes) : mBytes(std::move(bytes))
    {
        // The get area spans the member string, so the inherited underflow() reports the end after
        // the last byte. The inherited seekoff() fails as well, and that is what hides the
        // remaining length from the reader.
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

private:
    std::string mBytes;
};

std::string Written(const std::function<void(TextArchiveWriter&)>& write)
{
    // The writer lives in an inner block so that its destructor has put the closing line feed
    // before str() takes the text.
    std::ostringstream stream;
    {
        TextArchiveWriter archive(stream);
        write(archive);
    }
    return stream.str();
}

TEST(TextArchive, WritesTokensAsTheFormatSpellsThem)
{
    // The empty string gives "0", the one space after a length and no bytes; the separator of the
    // next token follows, hence two spaces before the 5. Length 5 counts the space and the line
    // feed inside "a b\nc". The second WriteClassInfo adds nothing, so "0 7" stands once and the
    // last 1 is the bool.
    const std::string text = Written(
        [](TextArchiveWriter& archive)
        {
            archive.WriteInt(-1);
            archive.WriteUInt(1700000000);
            archive.WriteFloat(0.5f);
            archive.WriteFloat(0.3f);
            archive.WriteFloat(1e-6f);
            archive.WriteFloat(123456789.0f);
            archive.WriteString("");
            archive.WriteString("a b\nc");
            archive.WriteClassInfo("T", 7);
            archive.WriteClassInfo("T", 7);
            archive.WriteBool(true);
        });
    EXPECT_EQ(
        text,
        "22 serialization::archive 10 -1 1700000000 0.5 0.30000001 1e-06 1.2345679e+08 0  5 a b\nc 0 7 1\n");
}

TEST(TextArchive, ReadsBackWhatItWrote)
{
    // The values sit on edges: the lowest 32-bit integer, an empty string, and a string of
    // multi-byte characters ending in a space and a line feed, which a reader splitting on white
    // space would lose. Lengths count bytes, not characters.
    std::istringstream stream(Written(
        [](TextArchiveWriter& archive)
        {
            archive.WriteInt(INT32_MIN);
            archive.WriteFloat(0.30000001f);
            archive.WriteString("");
            archive.WriteString("\xC3\xA9t\xC3\xA9 \n");
            archive.WriteUInt(200);
            archive.WriteClassInfo("T", 3);
        }));
    TextArchiveReader archive(stream);
    EXPECT_EQ(archive.GetLibraryVersion(), 10u);
    EXPECT_EQ(archive.ReadInt32(), INT32_MIN);
    // 0.30000001 and 0.3 round to the same float, so eight digits are enough to get the value back
    // exactly.
    EXPECT_EQ(archive.ReadFloat(), 0.3f);
    EXPECT_EQ(archive.ReadString(), "");
    EXPECT_EQ(archive.ReadString(), "\xC3\xA9t\xC3\xA9 \n");
    EXPECT_EQ(archive.ReadUInt8(), 200);
    EXPECT_EQ(archive.ReadClassInfo("T"), 3u);
    // The version read at the first occurrence holds for the later ones.
    EXPECT_EQ(archive.ReadClassInfo("T"), 3u);
}

TEST(TextArchive, SecondArchiveOnTheSameStream)
{
    const std::string one = Written([](TextArchiveWriter& archive) { archive.WriteString("first"); });
    const std::string two = Written([](TextArchiveWriter& archive) { archive.WriteString("second"); });
    // The line feed that closes the first archive lies between the two. The first reader stops
    // right after "first", so the second has to step over that line feed before its header.
    std::istringstream stream(one + two);
    {
        TextArchiveReader archive(stream);
        EXPECT_EQ(archive.ReadString(), "first");
    }
    TextArchiveReader archive(stream);
    EXPECT_EQ(archive.ReadString(), "second");
}

TEST(TextArchive, TrackedTypesCarryObjectIds)
{
    // After the header: tracking flag 1, class version 4, object id 0, then the value 5. At the
    // second occurrence flag and version are not repeated, so id 1 comes straight before the value
    // 6. The last 7 stands where id 2 is due.
    std::istringstream stream("22 serialization::archive 10 1 4 0 5 1 6 7");
    TextArchiveReader archive(stream);
    EXPECT_EQ(archive.ReadClassInfo("T"), 4u);
    EXPECT_EQ(archive.ReadUInt(), 5u);
    EXPECT_EQ(archive.ReadClassInfo("T"), 4u);
    EXPECT_EQ(archive.ReadUInt(), 6u);
    // A reference back to an earlier object is not something our records do.
    EXPECT_THROW(archive.ReadClassInfo("T"), ArchiveException);
}

TEST(TextArchive, OldLibraryVersionsHaveNoItemVersion)
{
    // Library version 3, count 2, then the elements 5 and 6. From version 4 on, the 5 would be
    // taken as the item version. The empty type key makes ReadList skip the class information,
    // which this text does not hold either.
    std::istringstream stream("22 serialization::archive 3 2 5 6");
    TextArchiveReader archive(stream);
    std::vector<int32_t> values;
    ReadList(archive, {}, values, [&] { return archive.ReadInt32(); });
    EXPECT_EQ(values, (std::vector<int32_t>{5, 6}));
}

TEST(TextArchive, HeaderRefusals)
{
    struct Case
    {
        const char* text;
        ArchiveException::Kind kind;
    };
    // A complete but different signature, or a length other than 22, is an invalid signature; the
    // huge length is refused as such without being used as a size. Text that ends early, within
    // the signature or before the version, is a stream error. Version 10 is the highest one
    // accepted.
    const Case cases[] = {
        {"", ArchiveException::kInputStreamError},
        {"22 serialization::archivX 10", ArchiveException::kInvalidSignature},
        {"21 serialization::archiv 10", ArchiveException::kInvalidSignature},
        {"99999999999 x", ArchiveException::kInvalidSignature},
        {"22 serialization::archive 11", ArchiveException::kUnsupportedVersion},
        {"22 serialization::archive 18", ArchiveException::kUnsupportedVersion},
        {"22 serialization::archive", ArchiveException::kInputStreamError},
        {"22 serialization::arch", ArchiveException::kInputStreamError},
    };
    for (const Case& c : cases)
    {
        std::istringstream stream(c.text);
        try
        {
            // The constructor reads the header, so the refusal has to come from here and not from
            // a later read.
            TextArchiveReader archive(stream);
            ADD_FAILURE() << "accepted: " << c.text;
        }
        catch (const ArchiveException& e)
        {
            EXPECT_EQ(e.GetKind(), c.kind) << c.text;
        }
    }
}

// Every fault names the field being read and the byte of the archive where
// reading stopped (the header "22 serialization::archive 10" takes 28).
TEST(TextArchive, MalformedTokensAreInputErrorsNamingFieldAndPosition)
{
    struct Case
    {
        std::string body;
        std::function<void(TextArchiveReader&)> read;
        const char* message;
    };
    // Positions start from 29, the header and the space after it. For "5 abc" the reader stops at
    // byte 30 with " abc" ahead, so the 4 bytes left include the separating space. "3 0 0 0" would
    // fit the stream and fails on the limit alone. The token of 70 digits is given up after 64 of
    // them, at 29 + 64 = 93. A minus sign is refused for unsigned values instead of wrapping round
    // to a large number.
    const Case cases[] = {
        {"", [](TextArchiveReader& a) { a.ReadInt32("f"); }, "f: unexpected end of the archive, at byte 29"},
        {"abc", [](TextArchiveReader& a) { a.ReadInt32("f"); }, "f: \"abc\" is not an integer, at byte 32"},
        {"12abc", [](TextArchiveReader& a) { a.ReadInt32("f"); },
         "f: \"12abc\" is not an integer, at byte 34"},
        {"2147483648", [](TextArchiveReader& a) { a.ReadInt32("f"); },
         "f: \"2147483648\" is out of range -2147483648..2147483647, at byte 39"},
        {"-1", [](TextArchiveReader& a) { a.ReadUInt(UINT64_MAX, "f"); },
         "f: \"-1\" is not an unsigned integer, at byte 31"},
        {"-1", [](TextArchiveReader& a) { a.ReadCount(UINT64_MAX, "f"); },
         "f: \"-1\" is not an unsigned integer, at byte 31"},
        {"70000", [](TextArchiveReader& a) { a.ReadUInt8("f"); },
         "f: \"70000\" is out of range 0..65535, at byte 34"},
        {"2", [](TextArchiveReader& a) { a.ReadBool("f"); }, "f: \"2\" is out of range 0..1, at byte 30"},
        {"inf", [](TextArchiveReader& a) { a.ReadFloat("f"); },
         "f: \"inf\" is not a finite number, at byte 32"},
        {"nan", [](TextArchiveReader& a) { a.ReadFloat("f"); },
         "f: \"nan\" is not a finite number, at byte 32"},
        {"1e99", [](TextArchiveReader& a) { a.ReadFloat("f"); },
         "f: \"1e99\" is not a finite number, at byte 33"},
        {"5 abc", [](TextArchiveReader& a) { a.ReadString("f"); },
         "f: length 5 is beyond the 4 bytes left, at byte 30"},
        {"3", [](TextArchiveReader& a) { a.ReadString("f"); },
         "f: length 3 is beyond the 0 bytes left, at byte 30"},
        {"18446744073709551615 x", [](TextArchiveReader& a) { a.ReadString("f"); },
         "f: length 18446744073709551615 is beyond the 2 bytes left, at byte 49"},
        {"1000 0 0", [](TextArchiveReader& a) { a.ReadCount(UINT64_MAX, "f"); },
         "f: count 1000 is beyond the 4 bytes left, at byte 33"},
        {"3 0 0 0", [](TextArchiveReader& a) { a.ReadCount(2, "f"); },
         "f: count 3 is above the limit of 2, at byte 30"},
        {std::string(69, '0') + "1", [](TextArchiveReader& a) { a.ReadUInt(UINT64_MAX, "f"); },
         "f: token longer than 64 characters, at byte 93"},
        {"1 0 5", [](TextArchiveReader& a) { a.ReadClassInfo("T"); },
         "T: object id 5 where 0 was due, at byte 34"},
    };
    for (const Case& c : cases)
    {
        std::istringstream stream("22 serialization::archive 10 " + c.body);
        // Built outside the try block, so that a refused header fails the test and cannot pass for
        // the expected fault.
        TextArchiveReader archive(stream);
        try
        {
            c.read(archive);
            ADD_FAILURE() << "accepted: " << c.body;
        }
        catch (const ArchiveException& e)
        {
            EXPECT_EQ(e.GetKind(), ArchiveException::kInputStreamError) << c.body;
            EXPECT_EQ(e.what(), "input stream error: " + std::string(c.message)) << c.body;
        }
    }
}

TEST(TextArchive, ClaimedLengthsDoNotSizeMemoryOnStreamsThatCannotSeek)
{
    // The text claims a string of 4 GiB but is cut to 100 bytes: 40 for the header, the length and
    // its space, and 60 of content.
    std::string bytes = "22 serialization::archive 10 4294967296 ";
    bytes.resize(100, 'x');
    ForwardOnlyBuffer buffer(bytes);
    std::istream stream(&buffer);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    TextArchiveReader archive(stream);
    EXPECT_THROW(archive.ReadString(), ArchiveException);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The figure is the peak of the process and does not fall when memory is freed, so a large
    // buffer that was filled and then released during the read would still show.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 50 * 1024); // kilobytes
}

TEST(TextArchive, FailedOutputStreamThrows)
{
    std::ostringstream stream;
    // The stream is bad before the writer exists. The constructor writes the header, so it must
    // throw by itself, without any value being written.
    stream.setstate(std::ios_base::badbit);
    try
    {
        TextArchiveWriter archive(stream);
        ADD_FAILURE();
    }
    catch (const ArchiveException& e)
    {
        EXPECT_EQ(e.GetKind(), ArchiveException::kOutputStreamError);
        // The message is the bare text of the kind, with no colon or detail after it.
        EXPECT_STREQ(e.what(), "output stream error");
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
