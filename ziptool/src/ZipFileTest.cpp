/*
 * Checks the byte layout of written archives, their way back through reading, and the refusal of
 * damaged or unsafe ones. Archives are built with AddFile, turned into a string by WriteArchive
 * and parsed again by ReadArchive, while the little-endian helpers read or patch fields at fixed
 * offsets in that string. The archive of TwoMembers is shared by several tests and fixes their
 * offsets: local headers at 0 and 36, central directory at 75, end record at 170, 192 bytes in
 * all. Changing its names or contents therefore shifts numbers elsewhere. One test runs the
 * external unzip command and fails where that is not installed.
 */
#include "ziptool/src/ZipFile.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

// Builds the value from the highest byte down, so the bytes 50 4B 03 04 give 0x04034B50 whatever
// the byte order of the machine. The caller must keep offset + 3 inside the string.
uint32_t Le32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    // The cast to uint8_t comes before the OR because char may be signed: a byte such as 0x86
    // would otherwise widen to a negative number and set all the higher bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    return value;
}

uint16_t Le16(const std::string& bytes, size_t offset)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1])
                                                                           << 8);
}

// Overwrites two bytes in place, low byte first. The length stays the same, so a patched archive
// keeps all its other offsets.
void SetLe16(std::string& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void SetLe32(std::string& bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WriteArchive(const ZipFile& archive)
{
    std::ostringstream out;
    ZipFile::Write(out, archive);
    return out.str();
}

// An exception from Read passes through to the caller, which ThrownText relies on. The result is a
// fresh archive, so a repeated name can only come from the bytes themselves.
ZipFile ReadArchive(const std::string& bytes)
{
    std::istringstream in(bytes);
    ZipFile archive;
    ZipFile::Read(in, archive);
    return archive;
}

// The first member takes 30 + 1 + 5 = 36 bytes and the second 30 + 2 + 7 = 39, which puts the
// central directory at 75. EXPECT is used because the ASSERT macros cannot stand in a function
// that returns a value.
ZipFile TwoMembers()
{
    ZipFile archive;
    std::istringstream a("hello");
    std::istringstream bb("goodbye");
    EXPECT_TRUE(archive.AddFile("a", a));
    EXPECT_TRUE(archive.AddFile("bb", bb));
    return archive;
}

// Catches CException and the types derived from it, Refusal included; any other exception escapes
// and fails the calling test.
std::string ThrownText(const std::string& bytes)
{
    try
    {
        ReadArchive(bytes);
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return "";
}

TEST(ZipFileTest, StoredMembersAreLaidOutByteExact)
{
    const ZipFile archive = TwoMembers();
    const std::string bytes = WriteArchive(archive);
    // Two members of 36 and 39 bytes, two directory headers of 46 bytes plus name (47 and 48), and
    // the end record of 22 bytes: 192.
    ASSERT_EQ(bytes.size(), 192u);
    EXPECT_EQ(Le32(bytes, 0), 0x04034B50u);
    EXPECT_EQ(Le32(bytes, 14), 0x3610A686u); // CRC-32 of "hello"
    // Compressed size at 18 and uncompressed size at 22 are equal because the member is stored.
    EXPECT_EQ(Le32(bytes, 18), 5u);
    EXPECT_EQ(Le32(bytes, 22), 5u);
    // Name length and extra length. With a name of 1 byte and no extra field, the content starts
    // at 30 + 1 = 31.
    EXPECT_EQ(Le16(bytes, 26), 1u);
    EXPECT_EQ(Le16(bytes, 28), 0u);
    EXPECT_EQ(bytes.substr(30, 6), "ahello");
    EXPECT_EQ(Le32(bytes, 36), 0x04034B50u);
    EXPECT_EQ(bytes.substr(66, 9), "bbgoodbye");
    EXPECT_EQ(Le32(bytes, 75), 0x02014B50u);
    // The local header offset is at 42 in a directory header. The second header starts 47 bytes
    // after the first.
    EXPECT_EQ(Le32(bytes, 75 + 42), 0u);
    EXPECT_EQ(Le32(bytes, 75 + 47 + 42), 36u);
    EXPECT_EQ(Le32(bytes, 170), 0x06054B50u);
    // The end record's member count on this disk and in total, then the directory's size, 47 + 48
    // = 95, and its start, 75.
    EXPECT_EQ(Le16(bytes, 178), 2u);
    EXPECT_EQ(Le16(bytes, 180), 2u);
    EXPECT_EQ(Le32(bytes, 182), 95u);
    EXPECT_EQ(Le32(bytes, 186), 75u);
    // Write takes the archive as const, so this offset was already set when the member was added.
    EXPECT_EQ(archive.GetDirectory()[1].localHeaderOffset, 36u);

    // The writer's timestamps match the entry's.
    EXPECT_EQ(Le16(bytes, 10), archive.GetDirectory()[0].modTime);
    EXPECT_EQ(Le16(bytes, 12), archive.GetDirectory()[0].modDate);

    const ZipFile back = ReadArchive(bytes);
    EXPECT_EQ(back.GetData(), archive.GetData());
    // The defaulted comparison of DirectoryEntry covers each field, so times, flags and offsets
    // must survive the round trip too.
    EXPECT_EQ(back.GetDirectory(), archive.GetDirectory());
}

// Names beyond ASCII carry the UTF-8 flag in both headers, so that other
// tools read them as written; ASCII names and bytes that are no UTF-8 keep
// the flag clear.
TEST(ZipFileTest, UtfEightNamesAreMarkedAsSuch)
{
    const struct
    {
        const char* name;
        uint16_t flags;
    } cases[] = {{"User/\xC3\x9Cn\xC3\xAF \xE5\x90\x8D\xE5\x89\x8D", 0x0800},
                 {"User/Plain pad", 0},
                 {"User/Latin \xFC", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZipFile archive;
        std::istringstream content("preset");
        ASSERT_TRUE(archive.AddFile(c.name, content));
        const std::string bytes = WriteArchive(archive);
        // The directory follows the only member: header, name and the 6 bytes of "preset". The
        // name counts in bytes, not characters; the plain name has 14, giving 30 + 14 + 6 = 50.
        const size_t central = 30 + std::string(c.name).size() + 6;
        ASSERT_EQ(Le32(bytes, central), 0x02014B50u);
        EXPECT_EQ(Le16(bytes, 6), c.flags) << "local header";
        // The flags are at 8 here and at 6 in the local header, because a directory header has the
        // extra field versionMadeBy in front.
        EXPECT_EQ(Le16(bytes, central + 8), c.flags) << "central header";
        EXPECT_EQ(ReadArchive(bytes).GetDirectory().front().flags, c.flags);
    }
}

TEST(ZipFileTest, UnzipAcceptsTheArchive)
{
    const ::Brenvik::testing::TempFolder temp;
    const std::filesystem::path folder(temp.Path());
    ZipFile archive = TwoMembers();
    std::istringstream preset(std::string(3000, 'p'));
    ASSERT_TRUE(archive.AddFile("Bank/My preset.mvp", preset));
    // A deflated member, after the stored ones and before another.
    const std::string line = "Tutorial text, tutorial text, tutorial text.\n";
    // 100 lines of 45 bytes make 4500 bytes, so a compressed size below 200 shows that the member
    // was really deflated.
    std::string repeated;
    for (int i = 0; i < 100; ++i)
        repeated += line;
    std::istringstream deflatedInput(repeated);
    ASSERT_TRUE(archive.AddFile("Bank/Deflated.xml", deflatedInput, ZipFile::Storage::kDeflated));
    std::istringstream last("last");
    // Its local header comes after the deflated bytes, so its offset is right only if it was
    // counted from the compressed size.
    ASSERT_TRUE(archive.AddFile("last", last));
    // Index 3 is the order of adding. The reference points into the directory vector, so it is
    // taken after the last AddFile, which could move the entries.
    const DirectoryEntry& deflated = archive.GetDirectory()[3];
    EXPECT_EQ(deflated.method, 8);
    EXPECT_EQ(deflated.uncompressedSize, repeated.size());
    EXPECT_LT(deflated.compressedSize, 200u);
    {
        // The inner scope closes the file, which flushes it before it is read again and before
        // unzip opens it.
        std::ofstream file(folder / "export.zip", std::ios::binary);
        ZipFile::Write(file, archive);
    }
    // Read back, the member keeps its deflated bytes and its fields.
    {
        std::ifstream file(folder / "export.zip", std::ios::binary);
        ZipFile read;
        ZipFile::Read(file, read);
        EXPECT_EQ(read.GetDirectory()[3].method, 8);
        EXPECT_EQ(read.GetData().at("Bank/Deflated.xml"), archive.GetData().at("Bank/Deflated.xml"));
    }
    // With -p unzip writes just the member's content to standard output, so the redirected file
    // can be compared with the original text. The quotes keep paths with spaces whole.
    const std::string extract = "unzip -p '" + (folder / "export.zip").string() + "' Bank/Deflated.xml > '" +
                                (folder / "deflated.xml").string() + "'";
    EXPECT_EQ(std::system(extract.c_str()), 0);
    EXPECT_EQ(::Brenvik::testing::ReadWhole((folder / "deflated.xml").string()), repeated);
    const std::string command = "unzip -t '" + (folder / "export.zip").string() + "' > '" +
                                (folder / "unzip.txt").string() + "' 2>&1";
    // std::system gives a wait status, not the exit code, hence the macros below. The report is
    // read first so that a failure can show what unzip said.
    const int status = std::system(command.c_str());
    std::ifstream report(folder / "unzip.txt");
    std::stringstream text;
    text << report.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
    EXPECT_NE(text.str().find("No errors detected"), std::string::npos) << text.str();
}

TEST(ZipFileTest, DuplicateNamesAndEmptyArchives)
{
    ZipFile archive;
    std::istringstream first("1");
    std::istringstream second("22");
    EXPECT_TRUE(archive.AddFile("x", first));
    // The refused second member must change nothing: the directory still has one entry and the
    // content is still "1", not "22".
    EXPECT_FALSE(archive.AddFile("x", second));
    EXPECT_EQ(archive.GetDirectory().size(), 1u);
    EXPECT_EQ(archive.GetData().at("x"), "1");

    const std::string empty = WriteArchive(ZipFile());
    // An empty archive is the end record alone, 4 bytes of signature and 18 zero bytes. The
    // lengths are explicit because zero bytes would end a C string.
    EXPECT_EQ(empty, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_TRUE(ReadArchive(empty).GetData().empty());
    EXPECT_TRUE(ReadArchive("").GetDirectory().empty());
}

// Written by another tool: one deflated member under a folder.
const std::string kForeignArchive(
    "\x50\x4b\x03\x04\x14\x00\x00\x00\x08\x00\x83\x18\x22\x50\x58\xcf\x96\x94\x07\x00\x00\x00\x43\x00"
    "\x00\x00\x0d\x00\x00\x00\x70\x72\x65\x73\x65\x74\x73\x2f\x61\x2e\x74\x78\x74\x4b\x4c\xa4\x14\x70"
    "\x01\x00\x50\x4b\x01\x02\x14\x03\x14\x00\x00\x00\x08\x00\x83\x18\x22\x50\x58\xcf\x96\x94\x07\x00"
    "\x00\x00\x43\x00\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00"
    "\x70\x72\x65\x73\x65\x74\x73\x2f\x61\x2e\x74\x78\x74\x50\x4b\x05\x06\x00\x00\x00\x00\x01\x00\x01"
    "\x00\x3b\x00\x00\x00\x32\x00\x00\x00\x00\x00",
    131);

TEST(ZipFileTest, DeflatedMembersOfOtherToolsKeepTheirBytes)
{
    ZipFile archive = ReadArchive(kForeignArchive);
    ASSERT_EQ(archive.GetDirectory().size(), 1u);
    const DirectoryEntry& entry = archive.GetDirectory()[0];
    EXPECT_EQ(entry.name, "presets/a.txt");
    EXPECT_EQ(entry.method, 8u);
    EXPECT_EQ(entry.uncompressedSize, 67u);
    // The content starts after the 30-byte header and the 13-byte name, at 43, and is kept in its
    // 7 compressed bytes rather than the 67 unpacked ones.
    EXPECT_EQ(archive.GetData().at("presets/a.txt"), kForeignArchive.substr(43, 7));

    // Reading into a filled object appends; a name it already holds is
    // refused, leaving the object as it was.
    std::istringstream again(kForeignArchive);
    EXPECT_THROW(ZipFile::Read(again, archive), CException);
    EXPECT_EQ(archive.GetDirectory().size(), 1u);
    EXPECT_EQ(archive.GetData().size(), 1u);
}

// Members a (5 bytes) and b (7 bytes), then a second "a" instead of b: the
// file once read, and was written back unreadable.
TEST(ZipFileTest, MembersOfOneNameAreRefused)
{
    ZipFile archive;
    std::istringstream a("hello");
    std::istringstream b("goodbye");
    ASSERT_TRUE(archive.AddFile("a", a));
    ASSERT_TRUE(archive.AddFile("b", b));
    std::string bytes = WriteArchive(archive);
    // The second name is at 36 + 30 = 66 in its local header. Here the directory starts at 36 + 38
    // = 74, and the name follows the 46 fixed bytes of the second directory header. Both copies
    // are changed so that the two headers still agree and the repetition itself is what gets
    // refused.
    ASSERT_EQ(bytes.substr(66, 1), "b");
    ASSERT_EQ(bytes.substr(74 + 47 + 46, 1), "b");
    bytes[66] = 'a';
    bytes[74 + 47 + 46] = 'a';
    EXPECT_EQ(ThrownText(bytes).rfind("incorrect file format, member name repeated in zip file: a(", 0), 0u)
        << ThrownText(bytes);
}

TEST(ZipFileTest, FormatErrorsThrowTheirTexts)
{
    const std::string good = WriteArchive(TwoMembers());
    struct Case
    {
        const char* label;
        std::function<void(std::string&)> corrupt;
        const char* startsWith;
    };
    // Each case patches one thing and expects the text of the check it should reach. 0x01020304 is
    // printed in decimal as 16909060. With both counts set to 3 they agree, so reading goes on to
    // a third directory header at 170 and finds the end record's signature, 101010256. The offset
    // 30 points at the first member's name instead of a local header.
    const Case cases[] = {
        {"end signature", [](std::string& b) { SetLe32(b, 170, 0x01020304); },
         "incorrect file format, signature of end dir central in zip file is 16909060("},
        {"second disk", [](std::string& b) { SetLe16(b, 174, 1); },
         "We dont support more than one disk, this disk id is 1the central dir records start on disk 0("},
        {"entry counts", [](std::string& b) { SetLe16(b, 178, 1); },
         "We dont support more than one disk, this disk id is ("},
        {"count beyond the directory", [](std::string& b) { SetLe16(b, 178, 3), SetLe16(b, 180, 3); },
         "incorrect file format, signature of dir central in zip file is 101010256("},
        {"local header offset", [](std::string& b) { SetLe32(b, 75 + 47 + 42, 30); },
         "incorrect file format, signature of local header in zip file is "},
        {"method differs", [](std::string& b) { SetLe16(b, 8, 8); },
         "incorrect local header always <local value>[<directory value>]\n"},
        // Member a grown over member bb: each would be copied whole, so a
        // small file of nested members took gigabytes.
        {"members overlap",
         [](std::string& b)
         {
             // The size becomes 5 + 39 = 44, so the first member's content runs from 31 to 75,
             // over the whole second member and up to the directory. Both sizes are changed in
             // both headers to keep them in agreement.
             for (const size_t at : {size_t{18}, size_t{22}, size_t{75 + 20}, size_t{75 + 24}})
                 SetLe32(b, at, 5 + 39);
         },
         "incorrect file format, member a overlaps the next member or the central directory in zip file("},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps the patches from adding up.
        std::string bytes = good;
        c.corrupt(bytes);
        // rfind with position 0 can match only at the start, so the rest of the message stays
        // free.
        EXPECT_EQ(ThrownText(bytes).rfind(c.startsWith, 0), 0u) << c.label << ": " << ThrownText(bytes);
    }
    std::string mismatch = good;
    SetLe16(mismatch, 8, 8);
    const std::string text = ThrownText(mismatch);
    // Each line gives the local value and then the directory's in brackets; only the method
    // differs, 8[0]. The run of 284 spaces is part of the message, so changing its indentation
    // breaks this test.
    EXPECT_NE(text.find(std::string(284, ' ') +
                        "crc32, compressedsize, uncompressed, compressmethod, filename \n" +
                        "907060870[907060870]\n5[5]\n5[5]\n8[0]\na[a]\n"),
              std::string::npos)
        << text;
}

// Outside input: every cut of a valid archive, sizes beyond the file and
// names that would leave the import folder are refused without a crash.
TEST(ZipFileTest, TruncatedOversizeAndEscapingArchivesAreRefused)
{
    const std::string good = WriteArchive(TwoMembers());
    // Takes each length from 4 to 191. Read must finish its checks before it adds a member, since
    // the archive has to stay empty after the throw.
    for (size_t length = 4; length < good.size(); ++length)
    {
        ZipFile archive;
        std::istringstream in(good.substr(0, length));
        EXPECT_THROW(ZipFile::Read(in, archive), CException) << length;
        EXPECT_TRUE(archive.GetData().empty());
        EXPECT_TRUE(archive.GetDirectory().empty());
    }

    std::string oversize = good;
    // The compressed size is raised in both headers, so they agree and the claimed size far
    // exceeds the 192 bytes present.
    SetLe32(oversize, 75 + 20, 0x7FFFFFF0);
    SetLe32(oversize, 18, 0x7FFFFFF0);
    EXPECT_EQ(ThrownText(oversize).rfind("incorrect file format, the zip file is truncated(", 0), 0u);

    // The refusal says which member and why, in the user's words.
    const std::pair<const char*, const char*> escaping[] = {
        {"../up", "names a place outside the folder it is unpacked in"},
        {"/etc/x", "has an absolute path"},
        {"a/../../b", "names a place outside the folder it is unpacked in"},
        {"dir\\..\\x", "names a place outside the folder it is unpacked in"},
        {"..", "names a place outside the folder it is unpacked in"},
    };
    for (const auto& [name, why] : escaping)
    {
        ZipFile archive;
        std::istringstream member("data");
        // AddFile accepts such names; the check comes on reading.
        ASSERT_TRUE(archive.AddFile(name, member));
        std::istringstream in(WriteArchive(archive));
        ZipFile read;
        try
        {
            ZipFile::Read(in, read);
            ADD_FAILURE() << name << " was read";
        }
        catch (const ZipFile::Refusal& refusal)
        {
            // Only Refusal is caught, so a plain CException would escape and fail the test.
            EXPECT_EQ(refusal.UserText(), "the archive's member \"" + std::string(name) + "\" " + why);
        }
    }
    // Two dots are harmless inside a longer path part, as in "a..b" or "..x"; a part that is
    // exactly ".." is what leads out of the folder.
    for (const char* name : {"a..b", "dir/..x/y", "./a", "Bank/preset.mvp"})
        EXPECT_TRUE(ZipFile::IsSafeMemberName(name)) << name;
    EXPECT_FALSE(ZipFile::IsSafeMemberName(""));
}

} // namespace
} // namespace Brenvik
