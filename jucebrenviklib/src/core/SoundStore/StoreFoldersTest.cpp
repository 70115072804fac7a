#include "jucebrenviklib/src/core/SoundStore/StoreFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/NoFileGrowth.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using testing::ReadWhole;
using testing::TempFolder;

TEST(StoreFoldersTest, OnlyANameThatStaysInItsFolderIsAPackName)
{
    const std::pair<std::string, bool> cases[] = {
        {"Pack A", true}, {"Pack's Pads", true}, {"", false},     {".", false},
        {"..", false},    {"a/b", false},        {"a\\b", false}, {std::string("a\0b", 3), false},
        {"...", true},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(IsSafePackName(name), safe) << name;
}

TEST(StoreFoldersTest, ACopySkipsLinksAndNeverGivesUpAUsersFolderForAFile)
{
    TempFolder folder;
    const fs::path source = folder / "source";
    const fs::path destination = folder / "destination";
    folder.Write("source/Presets/a.preset", "new");
    folder.Write("source/kept.txt", "pack");
    folder.Write("outside.txt", "private");
    fs::create_symlink(folder / "outside.txt", source / "link.txt");
    folder.Write("destination/Presets/a.preset", "old");
    // The user made a folder where the pack has a file.
    fs::create_directories(destination / "kept.txt" / "mine");

    EXPECT_FALSE(CopyFolderContents(source.string(), destination.string()));
    EXPECT_EQ(ReadWhole((destination / "Presets" / "a.preset").string()), "new");
    EXPECT_TRUE(fs::is_directory(destination / "kept.txt" / "mine"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "link.txt")));
    EXPECT_FALSE(CopyFolderContents(folder / "none", destination.string()));

    // A removal takes the link itself, not what it points at.
    fs::create_symlink(folder / "outside.txt", destination / "Presets" / "link.txt");
    RemoveFolder(destination.string());
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(ReadWhole(folder / "outside.txt"), "private");
}

// A musician keeps an instrument's folder on another drive through a link:
// a pack's folder of that name goes into the linked folder, and the link
// stays. A pack's file never takes the place of a linked folder either, nor
// does anything of the pack take the place of a link to a drive that is not
// plugged in.
TEST(StoreFoldersTest, AUsersLinkedFolderIsMergedIntoAndKept)
{
    TempFolder folder;
    const fs::path source = folder / "source";
    const fs::path destination = folder / "destination";
    const fs::path drive = folder / "drive";
    folder.Write("source/Morv V/Pack A/kick.wav", "pack");
    folder.Write("source/Notes", "pack");
    folder.Write("drive/Morv V/Mine/snare.wav", "mine");
    folder.Write("drive/Notes/mine.txt", "mine");
    fs::create_directories(destination);
    fs::create_directory_symlink(drive / "Morv V", destination / "Morv V");
    fs::create_directory_symlink(drive / "Notes", destination / "Notes");

    EXPECT_FALSE(CopyFolderContents(source.string(), destination.string()));
    EXPECT_TRUE(fs::is_symlink(destination / "Morv V"));
    EXPECT_EQ(ReadWhole((drive / "Morv V/Pack A/kick.wav").string()), "pack");
    EXPECT_EQ(ReadWhole((drive / "Morv V/Mine/snare.wav").string()), "mine");
    EXPECT_TRUE(fs::is_symlink(destination / "Notes"));
    EXPECT_EQ(ReadWhole((drive / "Notes/mine.txt").string()), "mine");

    for (const char* entry : {"Halvec V", "Bass.preset"})
    {
        TempFolder unplugged;
        const fs::path pack = unplugged / "pack";
        const fs::path library = unplugged / "library";
        unplugged.Write(std::string("pack/Halvec V/Pack A/hat.wav"), "pack");
        unplugged.Write(std::string("pack/Bass.preset"), "pack");
        fs::create_directories(library);
        fs::create_symlink(fs::path(unplugged / "drive") / entry, library / entry);
        EXPECT_FALSE(CopyRecursively(pack / entry, library)) << entry;
        EXPECT_TRUE(fs::is_symlink(library / entry)) << entry;
        EXPECT_FALSE(fs::exists(unplugged / "drive")) << entry;
    }
}

// A file the system refuses half-way (a full drive; here no file may grow)
// leaves neither a half-written copy nor the user's file replaced.
TEST(StoreFoldersTest, AFailedFileCopyLeavesNothingHalfWritten)
{
    TempFolder folder;
    const fs::path source = folder.Write("pack/kick.wav", std::string(1 << 16, 'x'));
    const fs::path samples = folder / "samples";
    folder.Write("samples/kick.wav", "mine");
    bool copied = true;
    {
        const Brenvik::testing::NoFileGrowth full;
        ASSERT_TRUE(full.IsLimited());
        copied = CopyRecursively(source, samples);
    }
    EXPECT_FALSE(copied) << "the copy said it succeeded";
    EXPECT_EQ(ReadWhole((samples / "kick.wav").string()), "mine");
    EXPECT_FALSE(fs::exists(samples / "kick.wav.partial"));
}

TEST(StoreFoldersTest, TheWorkingFolderIsMadeOnDemandAndGoesWithItsOwner)
{
    TempFolder folder;
    std::string path;
    {
        TemporaryDirectory working(folder.Path());
        path = working.GetPath();
        ASSERT_EQ(fs::path(path).parent_path(), folder.Path());
        EXPECT_FALSE(fs::exists(path));
        working.Create();
        fs::create_directories(fs::path(path) / "Pack");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(TemporaryDirectory("").GetPath().empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
