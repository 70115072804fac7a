/*
 * Checks the search for a starting preset against real folders in the temporary directory.
 * DefaultPresetTest gives each test an own presets root and captures the log, and the tests fill
 * that root with lists and files to show which place answers first. The test of the root folder
 * works without that fixture: it points environment variables and the shared Resources object into
 * a temporary folder. The last two tests go on to InitDefaultPreset, first through its failures
 * and then with a real archive.
 */
#include "ParamModifierDefaultPreset.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace fs = std::filesystem;

class DefaultPresetTest : public ::testing::Test
{
protected:
    // The test's name is part of the folder's name, which keeps the tests apart. The folder is
    // emptied first in case an interrupted run left files that would be found.
    void SetUp() override
    {
        mRoot = fs::temp_directory_path() /
                ("morv-default-preset-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
        // Has to match the default productName of DefaultPresetSources, which these tests leave
        // unchanged.
        fs::create_directories(mRoot / "Morv V");
        mSources.presetsRoot = mRoot.string();
    }
    void TearDown() override { fs::remove_all(mRoot); }

    void Write(const fs::path& relative, const std::string& text)
    {
        // An ofstream creates no folders, so without this step the write would silently do
        // nothing.
        fs::create_directories((mRoot / relative).parent_path());
        std::ofstream(mRoot / relative) << text;
    }
    void WriteFeatured(const std::string& items)
    {
        // The items go in as raw text, so a test can also break the list on purpose.
        Write("Morv V/presets.featured.xml", "<featured>" + items + "</featured>");
    }

    fs::path mRoot;
    DefaultPresetSources mSources;
    // The chosen path is logged under "state" and the failures to load under "init", so both are
    // captured.
    Brenvik::testing::LogCapture mCapture{{"state", "init"}, kLogInfo};
};

// The root is the "preset" folder beside the resources, else the maker's
// shared presets, else the settings' own folder, which is not made; each
// lookup looks again, and support reads from the log where it looked.
TEST(PresetsRootFolderTest, TheRootIsLookedForBesideTheResourcesThenInTheSharedDataAndIsLogged)
{
    Brenvik::testing::TempFolder folder;
    // These keep the lookups inside the temporary folder, so presets installed on the machine
    // cannot change the result.
    const Brenvik::testing::ScopedEnvironment data("XDG_DATA_DIRS", (folder / "share").c_str());
    const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
    Resources& resources = *CSingleton<Resources>::GetInstance();
    // Resources is one object for the whole process, so its folder is kept here and put back at
    // the end for later tests.
    const std::string before = resources.GetResourcesFolder();
    resources.SetResourcesFolder(folder / "Morv V.vst3/Contents/Resources/");
    const std::string beside = folder / "Morv V.vst3/Contents/preset";
    const std::string shared = folder / "share/Brenvik/Presets";
    // Asked after XDG_CONFIG_HOME has been set, so that it names a folder inside the temporary
    // one.
    const std::string settings = Preferences::GetUserFolder(resources.GetProductName()) + "preset";
    struct Case
    {
        const char* what;
        std::vector<std::string> present;
        std::string root;
    };
    const Case cases[] = {
        {"both", {beside, shared}, beside},
        {"the shared presets only", {shared}, shared},
        {"neither", {}, settings},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with neither folder. The settings folder is not cleared, since no case
        // may create it.
        fs::remove_all(folder / "Morv V.vst3");
        fs::remove_all(folder / "share");
        for (const std::string& present : c.present)
            fs::create_directories(present);
        const Brenvik::testing::LogCapture log({"description"}, kLogInfo);
        EXPECT_EQ(GetFactoryPresetsRootFolder(), c.root);
        EXPECT_EQ(log.Matching("[CONF] Presets located on " + c.root).size(), 1u);
        // The root may exist only where the case itself made it; for "neither" it must still be
        // absent after the lookup.
        EXPECT_EQ(fs::exists(c.root), !c.present.empty()) << "nothing is made";
    }
    resources.SetResourcesFolder(before);
}

TEST_F(DefaultPresetTest, FeaturedListGivesTheFirstItemOfTheBank)
{
    WriteFeatured(R"(<item path="Other/Factory/Pads/Wide"/>)"
                  R"(<item path="Morv V/Factory/Lead/Brass"/>)"
                  R"(<item path="Morv V/Factory/Pads/Glass"/>)"
                  R"(<item path="Morv V/Factory/Pads/Later"/>)");
    // The first item belongs to another product and is passed over; with no bank given, the next
    // one is taken whatever its bank.
    EXPECT_EQ(FindInitPresetPath("", mSources), "Morv V/Factory/Lead/Brass");
    EXPECT_EQ(mCapture.Matching("[InitDefaultPreset] Bank: Preset:Morv V/Factory/Lead/Brass").size(), 1u);
    // Glass and Later both match "Pads", and the order of the list decides.
    EXPECT_EQ(FindInitPresetPath("Pads", mSources), "Morv V/Factory/Pads/Glass");
    // No item has this bank and there is no folder Factory/Keys either, so every place comes back
    // empty.
    EXPECT_EQ(FindInitPresetPath("Keys", mSources), "");
}

TEST_F(DefaultPresetTest, UsersDefaultFileComesFirstAndTheFactoryFolderLast)
{
    // The second "Factory" is the bank's name, used when none is given.
    Write("Morv V/Factory/Factory/.hidden", "x");
    Write("Morv V/Factory/Factory/Init", "x");
    EXPECT_EQ(FindInitPresetPath("", mSources), "Morv V/Factory/Factory/Init");

    // A broken featured list only makes its stage find nothing.
    WriteFeatured("<item path=");
    EXPECT_EQ(FindInitPresetPath("", mSources), "Morv V/Factory/Factory/Init");

    // The list and the folder are still in place, so this shows that the user's file goes before
    // both.
    mSources.defaultPresetFile = (mRoot / "user default").string();
    Write("user default", "x");
    EXPECT_EQ(FindInitPresetPath("", mSources), mSources.defaultPresetFile);
}

TEST_F(DefaultPresetTest, DotFilesAreNeverChosen)
{
    Write("Morv V/Factory/Factory/.DS_Store", "x");
    EXPECT_EQ(FindInitPresetPath("", mSources), "");
}

// The bundle's read-only bank answers only when the presets root has no
// preset for the bank; what it finds is given by its full path.
TEST_F(DefaultPresetTest, BundledBankIsSearchedAfterThePresetsRoot)
{
    const fs::path bundled = mRoot / "bundle/Presets";
    fs::create_directories(bundled / "Morv V/Factory/Factory");
    // The root element is named differently from the one WriteFeatured uses, and the list is read
    // all the same.
    std::ofstream(bundled / "Morv V/presets.featured.xml")
        << R"(<presets><item path="Morv V/Factory/Factory/Init"/></presets>)";
    std::ofstream(bundled / "Morv V/Factory/Factory/Init") << "x";
    // A second file in the same folder, so that the expected Init has to come from the list and
    // not from the folder search.
    std::ofstream(bundled / "Morv V/Factory/Factory/Acid") << "x";
    mSources.bundledPresetsRoot = bundled.string();

    const std::string init = bundled.string() + "/Morv V/Factory/Factory/Init";
    EXPECT_EQ(FindInitPresetPath("", mSources), init);
    // The bank named outright matches the third part of the item's path and gives the same preset
    // as no bank.
    EXPECT_EQ(FindInitPresetPath("Factory", mSources), init);
    // The mono and stereo banks have no preset of their own: the caller
    // falls back to the factory bank.
    EXPECT_EQ(FindInitPresetPath("Mono", mSources), "");

    // Even a preset found only by the folder search in the presets root goes before the bundled
    // list.
    Write("Morv V/Factory/Factory/Mine", "x");
    EXPECT_EQ(FindInitPresetPath("", mSources), "Morv V/Factory/Factory/Mine");
}

TEST_F(DefaultPresetTest, MissingOrBrokenPresetsAreLoggedAndRefused)
{
    JuceBrenvikLib::PresetData preset;
    // The bank folder exists but is empty, so the search ends without a path and nothing is
    // opened.
    fs::create_directories(mRoot / "Morv V/Factory/Factory");
    EXPECT_FALSE(InitDefaultPreset("", mSources, preset));
    EXPECT_EQ(mCapture.Matching("Load default preset failed - init preset path empty").size(), 1u);

    // The list names a file that is not there: the search succeeds and the failure comes only at
    // opening. The logged path shows the root put in front of the relative one.
    WriteFeatured(R"(<item path="Morv V/Factory/Lead/Gone"/>)");
    EXPECT_FALSE(InitDefaultPreset("", mSources, preset));
    const std::string root = mRoot.string();
    EXPECT_EQ(
        mCapture
            .Matching(
                "Load preset failed [File not found] \n[LOG] ## initPresetPath = Morv V/Factory/Lead/Gone"
                "\n[LOG] ## path = " +
                root + "/Morv V/Factory/Lead/Gone\n[LOG] ## presetDBFolder = " + root)
            .size(),
        1u);

    // The same list item now leads to a file that opens but cannot be read as a preset, which
    // reaches the third kind of failure.
    Write("Morv V/Factory/Lead/Gone", "not an archive");
    EXPECT_FALSE(InitDefaultPreset("", mSources, preset));
    EXPECT_EQ(mCapture.Matching("Read preset failed : ").size(), 1u);
}

TEST_F(DefaultPresetTest, ReadsTheFoundPreset)
{
    const fs::path fixture =
        fs::path(Brenvik::testing::kSourceRoot) / "jucebrenviklib/src/model/Preset/fixtures/bass1.archive";
    // Ends the test here if the archive is absent, since the copy below would throw.
    ASSERT_TRUE(fs::exists(fixture));
    fs::create_directories(mRoot / "Morv V/Factory/Bass");
    // The only file of the bank's folder, so the order of the folder search does not matter. With
    // no list written, this also covers the relative path being completed with the presets root.
    fs::copy_file(fixture, mRoot / "Morv V/Factory/Bass/Bass 1");
    JuceBrenvikLib::PresetData preset;
    EXPECT_TRUE(InitDefaultPreset("Bass", mSources, preset));
}

} // namespace
} // namespace Brenvik::WrapperLib
