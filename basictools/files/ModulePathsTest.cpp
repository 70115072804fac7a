/*
 * Compares the paths reported for the running program and for a loaded module with the canonical
 * path of the program and the paths a bundle fixture gives.
 */
#include "basictools/files/ModulePaths.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/BundleFixture.h"

namespace Brenvik
{
namespace
{

TEST(ModulePathsTest, ProgramPaths)
{
    // The base library is linked into this program, so both name it.
    const std::string program = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_EQ(GetHostFullPath(), program);
    EXPECT_EQ(GetDyLibFullPath(), program);
}

TEST(ModulePathsTest, ModulePathOfALoadedLibrary)
{
    Brenvik::testing::BundleFixture bundle;
    // The "/./" makes the spelling handed to Load differ from a plain path; the module must still
    // answer with the one ModulePath() gives.
    ASSERT_TRUE(bundle.Load(bundle.ModuleFolder() + "/./Morv V.so")) << bundle.Library().GetLastError();
    EXPECT_EQ(bundle.Query("module").second, bundle.ModulePath());
}

TEST(ModulePathsTest, RelativeModulePathBecomesAbsolute)
{
    Brenvik::testing::BundleFixture bundle;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(bundle.ContentsFolder());
    const bool loaded = bundle.Load("./x86_64-linux/Morv V.so");
    const std::string module = loaded ? bundle.Query("module").second : std::string();
    // The working folder belongs to the whole process, so it is put back before ASSERT_TRUE, which
    // returns on failure and would leave later tests in the bundle.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded) << bundle.Library().GetLastError();
    EXPECT_EQ(module, bundle.ModulePath());
}

} // namespace
} // namespace Brenvik
