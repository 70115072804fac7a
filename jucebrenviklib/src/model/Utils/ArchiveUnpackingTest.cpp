#include "jucebrenviklib/src/model/Utils/ArchiveUnpacking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/UserPresets/fixtures/ArchiveWriter.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using testing::ReadWhole;
using testing::TempFolder;

// The toolkit's reader takes a file's start for its directory where it finds
// no end record, and holds everything from the directory to the end in
// memory: such files are refused from their end record, before they are read.
TEST(ArchiveUnpackingTest, AFileWhoseEndRecordPlacesNoDirectoryIsRefusedBeforeItIsRead)
{
    TempFolder folder;
    const std::string archivePath = folder / "good.zip";
    ASSERT_TRUE(testing::WriteArchive(archivePath, {{"Presets/a.txt", "a"}, {"Presets/b.txt", "bb"}}));
    const std::string good = ReadWhole(archivePath);
    ASSERT_GE(good.size(), 22u);
    // The end record's directory moved to the file's start.
    std::string moved = good;
    moved.replace(moved.size() - 6, 4, std::string("\x04\0\0\0", 4));
    std::string noise(1 << 20, '\0');
    std::mt19937 random(7);
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const struct
    {
        const char* label;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"no archive", noise, "the file is no ZIP archive"},
        {"empty", "", "the file is no ZIP archive"},
        {"an archive's start alone", good.substr(0, good.size() - 22), "the file is no ZIP archive"},
        {"its directory moved", moved, "the archive's end record does not match its directory"},
        {"a last record cut short", good + std::string("PK\x05\x06\0\0\0\0\x01\0\x01\0", 12),
         "the archive's end record is cut short"},
    };
    for (const auto& [label, bytes, expected] : cases)
    {
        const std::string path = folder.Write("case.zip", bytes);
        std::string error;
        EXPECT_FALSE(UnpackArchive(path, folder / "unpacked", error)) << label;
        EXPECT_EQ(error, expected) << label;
        EXPECT_FALSE(fs::exists(folder / "unpacked")) << label;
    }
    // A comment after the record is the format's own: still an archive.
    const std::string commented =
        folder.Write("commented.zip", good.substr(0, good.size() - 2) + std::string("\x05\0", 2) + "notes");
    std::string error;
    EXPECT_TRUE(UnpackArchive(commented, folder / "unpacked", error)) << error;
    EXPECT_EQ(ReadWhole(folder / "unpacked/Presets/b.txt"), "bb");
}

// An archive whose members' names stand in its directory as these bytes,
// whatever they are: the toolkit's writer takes only text.
void WriteRawNames(const std::string& path, const std::vector<std::string>& names)
{
    ZipFile archive;
    for (const std::string& name : names)
    {
        std::istringstream content("preset");
        ASSERT_TRUE(archive.AddFile(name, content));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ZipFile::Write(out, archive);
    ASSERT_TRUE(out.good());
}

// Every member's name is checked as UTF-8 as its bytes stand, before the
// toolkit makes a string of it: the toolkit steps over a damaged sequence
// without looking for the text's end (and reads past it), and takes an
// overlong zero for the text's end, so that a check of its copy would leave
// the rest of the name unchecked.
TEST(ArchiveUnpackingTest, AMemberNameThatIsNotUtf8IsRefusedBeforeAnythingIsWritten)
{
    using namespace std::string_literals;
    const std::string names[] = {
        "Presets/Lead\xF0\xE6\xE6\xE6\xFF\xFF", // lead bytes with no continuation, then bytes never UTF-8
        "Presets/Lead\xF0",                     // a sequence cut by the name's end
        "Presets/\xC0\x80../../../escaped",     // an overlong zero, then a way out
        "Presets/..\xC0\xAF..\xC0\xAFout",      // overlong slashes
        "Presets/\xED\xA0\x80.txt",             // a surrogate
        "Presets/\xF4\x90\x80\x80.txt",         // above U+10FFFF
        "Presets/\x80.txt",                     // a continuation byte alone
        "Presets/a\0/../../escaped"s,           // a zero byte, after which a copy ends
    };
    TempFolder folder;
    for (const std::string& name : names)
    {
        const std::string path = folder / "pack.zip";
        WriteRawNames(path, {"Presets/First.txt", name});
        std::string error;
        EXPECT_FALSE(UnpackArchive(path, folder / "unpacked", error)) << ::testing::PrintToString(name);
        EXPECT_EQ(error, "refused archive member: its name is not UTF-8") << ::testing::PrintToString(name);
        EXPECT_FALSE(fs::exists(folder / "unpacked")) << ::testing::PrintToString(name);
    }
    // Names beyond ASCII that are text unpack as they are.
    const std::string path = folder / "pack.zip";
    WriteRawNames(path, {"Presets/\xC3\x89t\xC3\xA9 \xE2\x82\xAC.txt", "Presets/\xF0\x9F\x8E\xB9"});
    std::string error;
    EXPECT_TRUE(UnpackArchive(path, folder / "unpacked", error)) << error;
    EXPECT_EQ(ReadWhole(folder / "unpacked/Presets/\xC3\x89t\xC3\xA9 \xE2\x82\xAC.txt"), "preset");
    EXPECT_EQ(ReadWhole(folder / "unpacked/Presets/\xF0\x9F\x8E\xB9"), "preset");
}

// A member the toolkit places at the unpack folder itself would be written as
// a file where the folder stands; a folder entry naming the folder only says
// it exists.
TEST(ArchiveUnpackingTest, AMemberPlacedAtTheFolderItselfIsRefused)
{
    TempFolder folder;
    const std::string path = folder / "pack.zip";
    for (const std::string name : {".", "Presets/..", "Presets/../."})
    {
        WriteRawNames(path, {"Presets/First.txt", name});
        std::string error;
        EXPECT_FALSE(UnpackArchive(path, folder / "unpacked", error)) << name;
        EXPECT_EQ(error, "refused archive member \"" + name + "\"") << name;
        EXPECT_FALSE(fs::is_regular_file(folder / "unpacked")) << name;
        fs::remove_all(folder / "unpacked");
    }
    WriteRawNames(path, {"./", "Presets/First.txt"});
    std::string error;
    EXPECT_TRUE(UnpackArchive(path, folder / "unpacked", error)) << error;
    EXPECT_EQ(ReadWhole(folder / "unpacked/Presets/First.txt"), "preset");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
