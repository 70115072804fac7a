/*
 * Runs loading, symbol lookup and closing against the real dynamic loader, using a missing path, a
 * text file and a fixture's library. Outcomes are read from the returned value together with the
 * last error, which a failure sets and a later success does not clear, so the order of the checks
 * on one object matters.
 */
#include "basictools/files/DynamicLibrary.h"

#include <gtest/gtest.h>

#include "basictools/files/fixtures/BundleFixture.h"

namespace Brenvik
{
namespace
{

TEST(DynamicLibraryTest, MissingLibraryKeepsTheLoaderMessage)
{
    Brenvik::testing::TempFolder folder;
    const std::string path = folder / "libmissing.so";
    DynamicLibrary library;
    EXPECT_FALSE(library.Load(path.c_str()));
    EXPECT_FALSE(library.IsLoaded());
    // The path appears only in the loader's own text, so finding it shows that the dlerror message
    // was kept.
    EXPECT_NE(library.GetLastError().find("libmissing.so"), std::string::npos) << library.GetLastError();
    EXPECT_EQ(library.GetFunction("BundleModuleQuery"), nullptr);

    // A file that is no library.
    const std::string text = folder.Write("libtext.so", "not a library");
    DynamicLibrary notALibrary;
    EXPECT_FALSE(notALibrary.Load(text.c_str()));
    EXPECT_FALSE(notALibrary.GetLastError().empty());
}

TEST(DynamicLibraryTest, RefusesEmptyPathAndBundles)
{
    DynamicLibrary empty;
    // An empty path would otherwise open the main program.
    EXPECT_FALSE(empty.Load(""));
    EXPECT_FALSE(empty.Load(nullptr));
    EXPECT_FALSE(empty.GetLastError().empty());

    Brenvik::testing::BundleFixture bundle;
    DynamicLibrary asBundle;
    EXPECT_FALSE(asBundle.Load(bundle.BundleFolder().c_str(), true));
    // Load records the flag before it refuses, so this is true although nothing was opened.
    EXPECT_TRUE(asBundle.IsBundle());
    EXPECT_FALSE(asBundle.GetLastError().empty());
}

TEST(DynamicLibraryTest, LooksUpFunctions)
{
    Brenvik::testing::BundleFixture bundle;
    ASSERT_TRUE(bundle.Load()) << bundle.Library().GetLastError();
    EXPECT_TRUE(bundle.Library().IsLoaded());
    // Has to precede the failing lookup below, whose message would stay.
    EXPECT_TRUE(bundle.Library().GetLastError().empty());
    EXPECT_NE(bundle.Library().GetFunction("BundleModuleQuery"), nullptr);

    EXPECT_EQ(bundle.Library().GetFunction("nope"), nullptr);
    EXPECT_NE(bundle.Library().GetLastError().find("undefined symbol"), std::string::npos)
        << bundle.Library().GetLastError();

    bundle.Library().Close();
    EXPECT_FALSE(bundle.Library().IsLoaded());
    EXPECT_EQ(bundle.Library().GetFunction("BundleModuleQuery"), nullptr);
    bundle.Library().Close();
}

} // namespace
} // namespace Brenvik
