/*
 * Runs the sample file helpers against real files, folders and links in a temporary folder. The
 * first test covers the checks on names and paths; the second covers the numbering of free names
 * and the copy that must not replace a file. The second test's later checks build on the files its
 * earlier steps left in Bank.
 */
#include "jucebrenviklib/src/Samples/SampleFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// Binary mode and stream iterators return the bytes unchanged, with white space kept.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleFilesTest, NamesAndPathsThatWouldLeaveTheirFolderAreRefused)
{
    for (const char* name : {"", ".", "..", "a/b", "/"})
    {
        EXPECT_FALSE(SampleFiles::IsPlainName(name)) << name;
    }
    // The explicit length of 3 keeps the NUL inside the string; built from the literal alone, it
    // would end after "a".
    EXPECT_FALSE(SampleFiles::IsPlainName(std::string("a\0b", 3)));
    // "..a" shows that only the exact names "." and ".." are refused, not names that begin with
    // dots.
    for (const char* name : {"Drums", "kick(1).wav", "..a", "a b"})
    {
        EXPECT_TRUE(SampleFiles::IsPlainName(name)) << name;
    }

    testing::TempFolder temp;
    const fs::path user = fs::path(temp.Path()) / "User";
    fs::create_directories(user / "Bank");
    fs::create_directories(fs::path(temp.Path()) / "Factory/Kits");
    // The link lies inside User but leads to Factory, so User/Link/Kits resolves to a folder
    // outside User.
    fs::create_directory_symlink(fs::path(temp.Path()) / "Factory", user / "Link");
    struct Case
    {
        fs::path path;
        bool below;
    };
    // Bank/new.wav does not exist and still counts as below. User with an empty last element is
    // User itself, and Bank/../.. climbs to the folder above it. UserX shares only its first
    // letters with User.
    for (const Case& c : {Case{user / "Bank", true}, Case{user / "Bank/new.wav", true}, Case{user, false},
                          Case{user / "", false}, Case{user / "Bank/../..", false},
                          Case{user / "Link/Kits", false}, Case{fs::path(temp.Path()) / "UserX", false}})
    {
        EXPECT_EQ(SampleFiles::IsBelow(c.path, user), c.below) << c.path;
        // The same answers are expected when the outer folder ends in a separator, which adds an
        // empty last element to skip.
        EXPECT_EQ(SampleFiles::IsBelow(c.path, user.string() + "/"), c.below) << c.path;
    }

    for (const auto& [folder, name] : {std::pair<std::string, std::string>{"/a/Drums/", "Drums"},
                                       {"/a/Drums", "Drums"},
                                       {"/a/Drums/.", "Drums"},
                                       {"/", ""}})
    {
        EXPECT_EQ(SampleFiles::FolderName(folder), name) << folder;
    }
}

TEST(SampleFilesTest, CopiesTakeTheFirstFreeNumberAndNeverReplaceAFile)
{
    testing::TempFolder temp;
    const fs::path folder(temp.Path());
    const fs::path source = temp.Write("source/kick.wav", "new");
    // With kick.wav and kick(1).wav present, the first free name is kick(2).wav.
    temp.Write("Bank/kick.wav", "old");
    temp.Write("Bank/kick(1).wav", "old 1");
    fs::create_directories(folder / "Drums");
    // A dangling link still takes its name.
    fs::create_symlink(folder / "nowhere", folder / "Drums(1)");

    EXPECT_EQ(SampleFiles::UniqueFile(folder / "Bank/kick.wav"), folder / "Bank/kick(2).wav");
    EXPECT_EQ(SampleFiles::UniqueFile(folder / "Bank/snare.wav"), folder / "Bank/snare.wav");
    // Drums is a folder and Drums(1) a link to nothing, so the search goes on to Drums(2).
    EXPECT_EQ(SampleFiles::UniqueFolder(folder / "Drums"), folder / "Drums(2)");

    std::error_code error;
    EXPECT_FALSE(SampleFiles::CopyNew(source, folder / "Bank/kick.wav", error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(Read(folder / "Bank/kick.wav"), "old");
    // A missing source fails in the first copy step, before anything gets the target's name.
    EXPECT_FALSE(SampleFiles::CopyNew(folder / "missing.wav", folder / "Bank/missing.wav", error));
    EXPECT_TRUE(error);
    ASSERT_TRUE(SampleFiles::CopyNew(source, folder / "Bank/kick(2).wav", error)) << error.message();
    EXPECT_EQ(Read(folder / "Bank/kick(2).wav"), "new");
    // No temporary file stays behind.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "Bank"))
        ++count;
    // The three entries are kick.wav, kick(1).wav and the new kick(2).wav; the two failed copies
    // added nothing.
    EXPECT_EQ(count, 3u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
