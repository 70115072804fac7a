#include "jucebrenviklib/src/Utils/ArchiveUnpacking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/UserPresets/fixtures/ArchiveWriter.h"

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

} // namespace
} // namespace Brenvik::JuceBrenvikLib
