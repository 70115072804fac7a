#include "basictools/files/Resources.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basictools/files/fixtures/BundleFixture.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the scope inside folder as the working folder.
class ScopedWorkingFolder
{
public:
    explicit ScopedWorkingFolder(const std::string& folder) : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(mPrevious); }

private:
    std::filesystem::path mPrevious;
};

TEST(ResourcesTest, SearchOrderAndLogLines)
{
    TempFolder temp;
    const std::string resources = temp / "res/";
    const std::string first = temp / "first/";
    const std::string second = temp / "second/";
    temp.Write("res/both.xml", "");
    temp.Write("first/both.xml", "");
    temp.Write("second/only.xml", "");
    const std::vector<std::string> folders = {first, second};

    LogCapture log({"description"});
    std::string folder;
    EXPECT_TRUE(Resources::SearchFile("both.xml", folder, resources, folders));
    EXPECT_EQ(folder, resources);
    EXPECT_TRUE(Resources::SearchFile("only.xml", folder, resources, folders));
    EXPECT_EQ(folder, second);
    EXPECT_EQ(log.Matching("[CONF] File found on ").size(), 2u);
    EXPECT_EQ(log.Matching("[CONF] File found on " + second + "only.xml").size(), 1u);

    log.Clear();
    folder = "kept";
    EXPECT_FALSE(Resources::SearchFile("none.xml", folder, resources, folders));
    EXPECT_EQ(folder, "kept");
    ASSERT_EQ(log.Lines().size(), 1u);
    // Every failed list candidate, each ended by a newline; not the
    // resources folder's.
    EXPECT_THAT(log.Lines()[0], HasSubstr("info"));
    EXPECT_THAT(log.Lines()[0],
                HasSubstr("[CONF] File not found on " + first + "none.xml\n" + second + "none.xml\n"));
    EXPECT_THAT(log.Lines()[0], ::testing::Not(HasSubstr(resources + "none.xml")));

    log.Clear();
    EXPECT_FALSE(
        Resources::SearchFile("none.xml", folder, resources, folders, Resources::LookupLog::kMissAsWarning));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], HasSubstr("warning"));

    log.Clear();
    EXPECT_TRUE(
        Resources::SearchFile("only.xml", folder, resources, folders, Resources::LookupLog::kNothing));
    EXPECT_FALSE(
        Resources::SearchFile("none.xml", folder, resources, folders, Resources::LookupLog::kNothing));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ResourcesTest, AbsoluteNamesAndEmptyName)
{
    TempFolder temp;
    const std::string file = temp.Write("a.xml", "");
    Resources resources;
    LogCapture log({"description"});

    std::string fullPath;
    EXPECT_TRUE(resources.FindFile(file, fullPath));
    EXPECT_EQ(fullPath, file);
    EXPECT_TRUE(log.Matching("File found").empty());
    EXPECT_FALSE(resources.FindFile(temp / "b.xml", fullPath));
    EXPECT_EQ(log.Matching("[CONF] File not found: " + temp / "b.xml").size(), 1u);

    // An empty name is found as the resources folder itself.
    resources.SetResourcesFolder(temp.Path());
    EXPECT_EQ(resources.GetResourcesFolder(), temp.Path() + "/");
    EXPECT_TRUE(resources.FindFile("", fullPath));
    EXPECT_EQ(fullPath, temp.Path() + "/");
}

// Anyone who can place a file where the host was started could otherwise
// choose its configuration, its log's file or code it loads.
TEST(ResourcesTest, TheWorkingFolderServesNothing)
{
    TempFolder temp;
    temp.Write("log.conf", "");
    temp.Write("~log.conf", "");
    temp.Write("libhere.so", "");
    temp.Write("data/libhere.so", "");
    temp.Write("data/log.conf", "");
    Resources resources;
    resources.SetResourcesFolder(temp / "elsewhere");
    ScopedWorkingFolder working(temp.Path());

    std::string fullPath;
    for (const char* name : {"log.conf", "~log.conf", "libhere.so", "~libhere.so"})
        EXPECT_FALSE(resources.FindFile(name, fullPath, Resources::LookupLog::kNothing)) << name;
    resources.SetResourcesFolder("data");
    EXPECT_FALSE(resources.FindFile("libhere.so", fullPath, Resources::LookupLog::kNothing));
    EXPECT_FALSE(resources.FindFile("log.conf", fullPath, Resources::LookupLog::kNothing));
    resources.AddNewResourcesPath("data");
    EXPECT_FALSE(resources.FindFile("libhere.so", fullPath, Resources::LookupLog::kNothing));
    EXPECT_FALSE(resources.FindFile("log.conf", fullPath, Resources::LookupLog::kNothing));

    // The same files in an absolute folder are found.
    resources.SetResourcesFolder(temp.Path());
    ASSERT_TRUE(resources.FindFile("libhere.so", fullPath, Resources::LookupLog::kNothing));
    EXPECT_EQ(fullPath, temp / "libhere.so");
    ASSERT_TRUE(resources.FindFile("log.conf", fullPath, Resources::LookupLog::kNothing));
    EXPECT_EQ(fullPath, temp / "log.conf");
}

TEST(ResourcesTest, AddNewResourcesPathPutsFolderFirstOnce)
{
    Resources resources;
    const size_t initialCount = resources.GetSearchFolders().size();
    LogCapture log({"description"});

    resources.AddNewResourcesPath("/a/b");
    resources.AddNewResourcesPath("/c/");
    resources.AddNewResourcesPath("/a/b/");
    const std::vector<std::string> folders = resources.GetSearchFolders();
    ASSERT_EQ(folders.size(), initialCount + 2);
    EXPECT_EQ(folders[0], "/a/b/");
    EXPECT_EQ(folders[1], "/c/");
    EXPECT_EQ(std::count(folders.begin(), folders.end(), "/a/b/"), 1);
    EXPECT_EQ(resources.GetResourcesFolder(), "/a/b/");
    EXPECT_EQ(log.Matching("AddNewResourcesPath : /a/b").size(), 2u);

    resources.AddNewResourcesPath("");
    EXPECT_EQ(resources.GetSearchFolders().size(), initialCount + 2);
    EXPECT_EQ(resources.GetResourcesFolder(), "/a/b/");
}

TEST(ResourcesTest, EmptyResourcesFolderIsReported)
{
    Resources resources;
    LogCapture log({"description"});
    EXPECT_EQ(resources.GetResourcesFolder(), "");
    ASSERT_EQ(log.Matching("Resources Folder not yet defined").size(), 1u);
    EXPECT_THAT(log.Matching("Resources Folder not yet defined")[0], HasSubstr("error"));
}

TEST(ResourcesTest, ContainingFolder)
{
    std::string folder;
    EXPECT_TRUE(Resources::GetContainingFolder("/x/data/file.xml", folder));
    EXPECT_EQ(folder, "/x");
    EXPECT_FALSE(Resources::GetContainingFolder("/x/database/file.xml", folder));
    EXPECT_EQ(folder, "/x/database");
    EXPECT_FALSE(Resources::IsUiLibraryTestRun());
    EXPECT_FALSE(Resources::IsWrapperTestRun());
}

TEST(ResourcesTest, BundleSearchFolders)
{
    // No listed folder holds the maker's: the first absolute one is used.
    const Brenvik::testing::ScopedEnvironment dataDirs("XDG_DATA_DIRS", "relative:/opt/data:/usr/share");
    Brenvik::testing::BundleFixture bundle;
    ASSERT_TRUE(bundle.Load()) << bundle.Library().GetLastError();
    EXPECT_EQ(bundle.Query("product").second, "Morv V");

    const std::string modules = bundle.ModuleFolder() + "/";
    const std::string resources = bundle.ContentsFolder() + "/Resources/";
    const std::string product = "/opt/data/Brenvik/Morv V/";
    std::vector<std::string> folders;
    std::istringstream lines(bundle.Query("folders").second);
    for (std::string line; std::getline(lines, line);)
        folders.push_back(line);
    EXPECT_THAT(folders,
                ElementsAre(modules, modules + "resources/", resources, resources + "resources/",
                            bundle.BundleFolder() + "/data/resources/", product, product + "resources/"));

    // Nothing beside the bundle, nor above it, is its installation: the
    // folder that holds it holds every other plug-in too.
    for (const std::string beside : {"R/build/Release/", "R/build/Release/resources/", "R/data/resources/"})
    {
        for (const std::string name : {"log.conf", "Morv V_gui.xml"})
        {
            bundle.Temp().Write(beside + name,
                                "OutputFile " + bundle.Temp() / "x.log" + "\n<rootnode><broken");
            EXPECT_FALSE(bundle.Query("find", name).first) << beside << name;
        }
    }

    // An installation file in the bundle's resources folder.
    bundle.Temp().Write("R/build/Release/Morv V.vst3/Contents/Resources/log.conf", "");
    EXPECT_EQ(bundle.Query("find", "log.conf"), std::make_pair(true, resources + "log.conf"));
    // The resources folder comes before the list.
    bundle.Temp().Write("R/build/Release/Morv V.vst3/Contents/x86_64-linux/log.conf", "");
    EXPECT_EQ(bundle.Query("find", "log.conf").second, modules + "log.conf");
    bundle.Query("setresources", resources);
    EXPECT_EQ(bundle.Query("find", "log.conf").second, resources + "log.conf");

    EXPECT_EQ(bundle.Query("binary").second, bundle.Root());
}

TEST(ResourcesTest, RenamedProductFolder)
{
    const Brenvik::testing::ScopedEnvironment dataDirs("XDG_DATA_DIRS", nullptr);
    Brenvik::testing::BundleFixture bundle("Halvec 3");
    ASSERT_TRUE(bundle.Load()) << bundle.Library().GetLastError();
    EXPECT_EQ(bundle.Query("product").second, "Halvec 4");
    EXPECT_THAT(bundle.Query("folders").second, HasSubstr("\n/usr/local/share/Brenvik/Halvec 4/\n"));
}

TEST(ResourcesTest, SharedLibraryAndSharedFolderSearch)
{
    Brenvik::testing::BundleFixture bundle;
    ASSERT_TRUE(bundle.Load()) << bundle.Library().GetLastError();

    auto missing = bundle.Query("dylib", "libsqlite");
    EXPECT_FALSE(missing.first);
    EXPECT_EQ(missing.second, "ERROR : unable to find libsqlite folder");

    // A library in the working folder is never taken.
    bundle.Temp().Write("libsqlite.so", "");
    {
        ScopedWorkingFolder working(bundle.Temp().Path());
        EXPECT_FALSE(bundle.Query("dylib", "libsqlite").first);
    }

    // Beside the installation base folder (the working copy's root).
    bundle.Temp().Write("R/Shared/libsqlite.so", "");
    EXPECT_EQ(bundle.Query("dylib", "libsqlite").second, bundle.Root() + "/Shared/libsqlite.so");

    // The bundle's own shared-library folder wins once the resources folder is set.
    const std::string resources = bundle.ContentsFolder() + "/Resources/";
    std::filesystem::create_directories(resources);
    bundle.Temp().Write("R/build/Release/Morv V.vst3/Contents/Shared/libsqlite.so", "");
    bundle.Query("setresources", resources);
    EXPECT_EQ(bundle.Query("dylib", "libsqlite").second, resources + "../Shared/libsqlite.so");

    EXPECT_FALSE(bundle.Query("shared").first);
    bundle.Temp().Write("R/data/Shared/images/x.png", "");
    EXPECT_EQ(bundle.Query("shared").second, bundle.Root() + "/data/Shared/");
}

} // namespace
} // namespace Brenvik
