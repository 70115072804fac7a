/*
 * Runs the sample file functions against real files and links in temporary folders. The first test
 * covers name and path checks, the second numbering and copying, and the third a sequence of
 * imports, a dropped list and removals. Steps within a test build on the files that earlier steps
 * left, so their order matters.
 */
#include "jucebrenviklib/src/model/Samples/SampleFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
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
    // The length is given because a string built from the bare literal would stop at the NUL and
    // be the valid name "a".
    EXPECT_FALSE(SampleFiles::IsPlainName(std::string("a\0b", 3)));
    for (const char* name : {"Drums", "kick(1).wav", "..a", "a b"})
    {
        EXPECT_TRUE(SampleFiles::IsPlainName(name)) << name;
    }

    // User/Link points to the sibling folder Factory, so a path can look as if it were below User
    // while it leads elsewhere.
    testing::TempFolder temp;
    const fs::path user = fs::path(temp.Path()) / "User";
    fs::create_directories(user / "Bank");
    fs::create_directories(fs::path(temp.Path()) / "Factory/Kits");
    fs::create_directory_symlink(fs::path(temp.Path()) / "Factory", user / "Link");
    struct Case
    {
        fs::path path;
        bool below;
    };
    // "Bank/new.wav" does not exist yet still counts as below. "Bank/../.." climbs to the parent
    // of User, "Link/Kits" resolves into Factory, and "UserX" only shares the leading text.
    for (const Case& c : {Case{user / "Bank", true}, Case{user / "Bank/new.wav", true}, Case{user, false},
                          Case{user / "", false}, Case{user / "Bank/../..", false},
                          Case{user / "Link/Kits", false}, Case{fs::path(temp.Path()) / "UserX", false}})
    {
        EXPECT_EQ(SampleFiles::IsBelow(c.path, user), c.below) << c.path;
        // The same answers are expected when the outer folder ends in a separator, which adds an
        // empty last element to it.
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
    temp.Write("Bank/kick.wav", "old");
    temp.Write("Bank/kick(1).wav", "old 1");
    fs::create_directories(folder / "Drums");
    // A dangling link still takes its name.
    fs::create_symlink(folder / "nowhere", folder / "Drums(1)");

    // kick.wav and kick(1).wav are taken, so 2 is the first free number; snare.wav is free and
    // keeps its name.
    EXPECT_EQ(SampleFiles::UniqueFile(folder / "Bank/kick.wav"), folder / "Bank/kick(2).wav");
    EXPECT_EQ(SampleFiles::UniqueFile(folder / "Bank/snare.wav"), folder / "Bank/snare.wav");
    EXPECT_EQ(SampleFiles::UniqueFolder(folder / "Drums"), folder / "Drums(2)");

    std::error_code error;
    EXPECT_FALSE(SampleFiles::CopyNew(source, folder / "Bank/kick.wav", error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(Read(folder / "Bank/kick.wav"), "old");
    // A missing source fails in the copy step, after the target was found free, and must set error
    // too.
    EXPECT_FALSE(SampleFiles::CopyNew(folder / "missing.wav", folder / "Bank/missing.wav", error));
    EXPECT_TRUE(error);
    ASSERT_TRUE(SampleFiles::CopyNew(source, folder / "Bank/kick(2).wav", error)) << error.message();
    EXPECT_EQ(Read(folder / "Bank/kick(2).wav"), "new");
    // No temporary file stays behind.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "Bank"))
        ++count;
    // The three are kick.wav, kick(1).wav and kick(2).wav. Directory listings include names that
    // begin with a dot, so a leftover temporary file from any of the calls above would raise the
    // count.
    EXPECT_EQ(count, 3u);
}

TEST(SampleFilesTest, ImportsCopyIntoNewBanksAndRemovalsStayInTheirCategory)
{
    testing::TempFolder temp;
    const fs::path user = fs::path(temp.Path()) / "User";
    temp.Write("in/Drums/kick.wav", "kick");
    temp.Write("in/Drums/notes.txt", "text");
    fs::create_directories(user / "Drums");
    const auto wavOnly = [](const std::string& path) { return fs::path(path).extension() == ".wav"; };

    // A taken bank name gets a number; only accepted files are copied.
    const fs::path dropped = fs::path(temp.Path()) / "in/Drums/";
    EXPECT_EQ(SampleFiles::ImportFolder(dropped, user, wavOnly), "Drums(1)");
    EXPECT_EQ(Read(user / "Drums(1)/kick.wav"), "kick");
    EXPECT_FALSE(fs::exists(user / "Drums(1)/notes.txt"));
    EXPECT_EQ(SampleFiles::ImportFolder(fs::path(temp.Path()) / "missing", user, wavOnly), "");

    const fs::path kick = fs::path(temp.Path()) / "in/Drums/kick.wav";
    // The folder import above already put kick.wav into "Drums(1)", so this copy gets a number.
    // The bank "New" does not exist yet and is made on the way.
    EXPECT_EQ(SampleFiles::ImportFile(kick, user, "Drums(1)"), user / "Drums(1)/kick(1).wav");
    EXPECT_EQ(SampleFiles::ImportFile(kick, user, "New"), user / "New/kick.wav");
    EXPECT_EQ(SampleFiles::ImportFile(kick, user, ".."), fs::path());
    EXPECT_FALSE(fs::exists(fs::path(temp.Path()) / "kick.wav"));

    // Folders go to one side, files to the other, the last one flagged.
    std::vector<std::pair<std::string, bool>> seen;
    // The list holds a folder, a missing file and a real file. The missing one must reach neither
    // callback, and only the real one ends the list.
    SampleFiles::ForEachDropped((user / "New").string() + ";" +
                                    (fs::path(temp.Path()) / "none.wav").string() + ";" + kick.string(),
                                [&seen](const std::string& folder) { seen.emplace_back(folder, false); },
                                [&seen](const std::string& file, bool last)
                                { seen.emplace_back(file + (last ? " last" : ""), true); });
    const std::vector<std::pair<std::string, bool>> expected = {{(user / "New").string(), false},
                                                                {kick.string() + " last", true}};
    EXPECT_EQ(seen, expected);

    // Removals: never outside the category, a link goes without its target.
    fs::create_directory_symlink(fs::path(temp.Path()) / "in", user / "Link");
    // The first three are not plain names; "Missing" is one, but there is nothing to remove.
    for (const char* bank : {"..", "", "a/b", "Missing"})
    {
        EXPECT_FALSE(SampleFiles::RemoveBank(user, bank)) << bank;
    }
    EXPECT_TRUE(fs::exists(user));
    EXPECT_TRUE(SampleFiles::RemoveBank(user, "Link"));
    // kick lies inside the folder that Link pointed to, so it would be gone if the removal had
    // followed the link.
    EXPECT_TRUE(fs::exists(kick));
    EXPECT_TRUE(SampleFiles::RemoveBank(user, "Drums(1)"));
    EXPECT_FALSE(fs::exists(user / "Drums(1)"));

    // The parent folder is tested, not the file: IsBelow resolves links, so a linked sample would
    // otherwise be judged by its target instead of by where it lies.
    const auto inUser = [&user](const fs::path& file)
    { return SampleFiles::IsBelow(file.parent_path(), user); };
    EXPECT_FALSE(SampleFiles::RemoveSample(kick.string(), inUser, "not in a user bank"));
    EXPECT_TRUE(fs::exists(kick));
    // A folder is left alone because the removal mode defaults to kFilesOnly.
    EXPECT_FALSE(SampleFiles::RemoveSample((user / "New").string(), inUser, "not in a user bank"));
    EXPECT_FALSE(SampleFiles::RemoveSample("", inUser, "not in a user bank"));
    EXPECT_TRUE(SampleFiles::RemoveSample((user / "New/kick.wav").string(), inUser, "not in a user bank"));
    EXPECT_FALSE(fs::exists(user / "New/kick.wav"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
