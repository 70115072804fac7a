/*
 * Checks the font registry against the real system fonts and against files in a temporary
 * resources folder. The registry is a process-wide singleton, so tests destroy it to start from an
 * empty cache and to prove that a name is resolved again. The log line written just before a file
 * load serves as the sign of whether the file route was taken.
 */
#include "AFont.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using JuceBrenvikLib::testing::ErrorOf;
using JuceBrenvikLib::testing::WhatOf;
using ::testing::HasSubstr;

// Debian's fonts-dejavu-core.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(AFontTest, FamilyNamesAreTheSystemsSortedThenTheToolkitDefaults)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray& names = CSingleton<AFont>::GetInstance()->GetFamilyNames();
    ASSERT_GE(names.size(), 3);
    // The last three entries are the toolkit's names; the size check above keeps this count from
    // going negative.
    const int systemCount = names.size() - 3;
    EXPECT_EQ(names[systemCount], "<Sans-Serif>");
    EXPECT_EQ(names[systemCount + 1], "<Serif>");
    EXPECT_EQ(names[systemCount + 2], "<Monospaced>");
    for (int index = 0; index < systemCount; ++index)
    {
        EXPECT_FALSE(names[index].startsWithChar('.')) << names[index];
        if (index > 0)
        {
            EXPECT_LE(names[index - 1].compareIgnoreCase(names[index]), 0) << names[index];
        }
    }

    // The registry goes with the process-wide look and feel.
    CSingleton<ALookAndFeel>::GetInstance();
    // The look and feel's destructor destroys the registry. names refers into it and must not be
    // used after this line.
    ALookAndFeel::DestroyInstance();
    EXPECT_FALSE(AFont::IsCreated());
}

// Provides two copies of one valid font under different names and one file that is no font, all
// reachable through the resources.
class AFontFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(kDejaVuSans)) << "fonts-dejavu-core is not installed";
        std::filesystem::create_directories(mTemp / "fonts");
        std::filesystem::copy_file(kDejaVuSans, mTemp / "fonts/Plain.ttf");
        std::filesystem::copy_file(kDejaVuSans, mTemp / "fonts/Same.ttf");
        mTemp.Write("fonts/Broken.ttf", "not a font");
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mTemp.Path());
        // Drops a registry left by an earlier test, whose cached names would skip the file lookup.
        AFont::DestroyInstance();
    }
    // Runs before the members are destroyed, so the fonts are released while the toolkit is still
    // initialised.
    void TearDown() override { AFont::DestroyInstance(); }

    // Fetches the instance at each call, so it stays valid after a test has destroyed the registry
    // and simply creates a new one.
    AFont& Fonts() { return *CSingleton<AFont>::GetInstance(); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TempFolder mTemp;
};

TEST_F(AFontFileTest, FileFontsAreLoadedOnceAndRegisteredUnderTheFirstName)
{
    LogCapture log({"gui"});
    const juce::Font plain = Fonts().GetFont("Plain.ttf");
    EXPECT_EQ(plain.getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(plain.getHeight(), 14.0f);
    ASSERT_EQ(log.Matching("not available on the system").size(), 1u);
    EXPECT_THAT(log.Matching("not available on the system")[0], HasSubstr("Font Plain.ttf not available"));

    // Resolved once: the file may go, the font stays.
    std::filesystem::remove(mTemp / "fonts/Plain.ttf");
    // A second lookup of the file would now throw, so an equal font must come from the cache.
    EXPECT_EQ(Fonts().GetFont("Plain.ttf"), plain);
    EXPECT_EQ(log.Matching("not available on the system").size(), 1u);

    // A second file of the same typeface keeps the first name.
    EXPECT_EQ(Fonts().GetFont("Same.ttf").getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(Fonts().GetRegisteredFontName("DejaVu Sans"), "Plain.ttf");
    EXPECT_EQ(Fonts().GetRegisteredFontName("Never Asked"), "Never Asked");

    // A fresh registry loads again (the look and feel asks for its own
    // fonts too, hence the count of this name only).
    CSingleton<ALookAndFeel>::GetInstance();
    ALookAndFeel::DestroyInstance();
    Fonts().GetFont("Same.ttf");
    // One message comes from the request before the registry was destroyed and one from the
    // request after it.
    EXPECT_EQ(log.Matching("Font Same.ttf not available on the system").size(), 2u);
}

TEST_F(AFontFileTest, SystemFamiliesLoadNoFile)
{
    LogCapture log({"gui"});
    const juce::Font serif = Fonts().GetFont("DejaVu Serif");
    EXPECT_EQ(serif.getTypefaceName(), "DejaVu Serif");
    EXPECT_EQ(serif.getHeight(), 14.0f);
    EXPECT_EQ(Fonts().GetFont("<Monospaced>").getTypefaceName(), "<Monospaced>");
    // GetFont logs before it loads a file, so an empty log shows that both names matched a family.
    EXPECT_TRUE(log.Matching("not available").empty());
    // A family resolves to its own name, so the registered name is the same text.
    EXPECT_EQ(Fonts().GetRegisteredFontName("DejaVu Serif"), "DejaVu Serif");
}

TEST_F(AFontFileTest, UnknownAndBrokenFonts)
{
    // WhatOf includes the function and number given to the exception, while ErrorOf below compares
    // the message alone.
    EXPECT_EQ(WhatOf([&] { Fonts().GetFont("Missing.ttf"); }),
              "Font Missing.ttf not existing on folder fonts/(LoadFont:122)");
    // Family names are exact: another case is looked for as a file.
    EXPECT_EQ(ErrorOf([&] { Fonts().GetFont("dejavu serif"); }),
              "Font dejavu serif not existing on folder fonts/");
    // This file is found and read, so the failure comes from parsing its bytes, and the message
    // gives the full path instead of the name.
    EXPECT_EQ(ErrorOf([&] { Fonts().GetFont("Broken.ttf"); }),
              "Failed to load font " + mTemp / "fonts/Broken.ttf");

    // A failed name is tried again.
    std::filesystem::copy_file(kDejaVuSans, mTemp / "fonts/Missing.ttf");
    // The earlier exception left GetFont before anything was cached, so the new file is found
    // without a fresh registry.
    EXPECT_EQ(Fonts().GetFont("Missing.ttf").getTypefaceName(), "DejaVu Sans");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
