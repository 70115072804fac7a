/*
 * Runs Preferences against real files in temporary folders, with HOME and XDG_CONFIG_HOME pointed
 * at them. The tests cover where the file lives, the exact text written, what a load accepts or
 * skips, and what becomes of a file that cannot be used. Many of them save or load through one
 * object and then inspect the file, the captured log or a second object standing for the next run.
 * Expected paths are spelled out here rather than taken from GetUserFolder.
 */
#include "wrapperlib/src/model/Params/Preferences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/FifoInPlace.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::FifoInPlace;
using Brenvik::testing::LogCapture;
using Brenvik::testing::ReadWhole;
using Brenvik::testing::ScopedEnvironment;
using Brenvik::testing::TempFolder;

// Compared as exact text with what Save writes, so it has to match the writer's declaration down
// to the line break.
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Gives each test its own home and configuration folder, so that no test sees the user's real
// preferences or another test's file.
class PreferencesTest : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so the environment already points at the temporary
    // folders. The resources folder lies under mHome, yet the file is expected under mConfig.
    void SetUp() override { mPreferences.SetFolder(mHome / "Morv V.vst3/Contents/Resources"); }

    std::string FilePath() const
    {
        return mConfig.Path() + "/Brenvik/" + Resources::GetInstance()->GetProductName() +
               "/tmp/plugin.pref.xml";
    }

    // A preferences file with the given children of its root.
    std::string WriteFile(const std::string& children) const
    {
        // Replaces whatever the previous step of a test left at this path and returns the full
        // path.
        return mConfig.Write("Brenvik/" + Resources::GetInstance()->GetProductName() + "/tmp/plugin.pref.xml",
                             std::string(kHeader) + "<rootnode>" + children + "</rootnode>");
    }

    // The folders come before the variables because those are initialised from their paths.
    // Destruction runs in reverse, so the variables go before the folders they name.
    TempFolder mHome;
    TempFolder mConfig;
    ScopedEnvironment mHomeVariable{"HOME", mHome.Path().c_str()};
    ScopedEnvironment mConfigHome{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
    Preferences mPreferences;
};

TEST_F(PreferencesTest, TheFileLivesInTheUsersConfigurationFolder)
{
    EXPECT_EQ(mPreferences.GetFilePath(), FilePath());

    // Shadows the fixture's setting for the rest of this test; the path must now come from HOME.
    ScopedEnvironment noConfig("XDG_CONFIG_HOME", nullptr);
    Preferences underHome;
    underHome.SetFolder("/unused/Resources");
    EXPECT_EQ(underHome.GetFilePath(), mHome.Path() + "/.config/Brenvik/" +
                                           Resources::GetInstance()->GetProductName() +
                                           "/tmp/plugin.pref.xml");

    // Without any user folder: beside the resources folder.
    ScopedEnvironment noHome("HOME", nullptr);
    Preferences beside;
    // The trailing separator matters: the parent must be Contents, not Resources itself.
    beside.SetFolder("/opt/Morv V.vst3/Contents/Resources/");
    EXPECT_EQ(beside.GetFilePath(), "/opt/Morv V.vst3/Contents/tmp/plugin.pref.xml");
}

TEST_F(PreferencesTest, SavedValuesComeBackOnTheNextRun)
{
    mPreferences.SetFloat("Volume", 0.5f);
    mPreferences.SetFloat("Tune", 0.25f);
    // Replaces the first entry, so Volume must still precede Tune in the file.
    mPreferences.SetFloat("Volume", 0.75f); // keeps its place
    // Four bytes make one full Base64 group and one with a single byte, which covers the padding:
    // AAEC, then /w==.
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    mPreferences.SetData("Slots", bytes, sizeof(bytes));
    // Ten is the length of the text without its terminator, so no zero byte is stored.
    mPreferences.SetData("Name", "Lead & Pad", 10);
    mPreferences.SetGuiValue("Zoom", 3.0f);
    // Set after Zoom but expected before it, as editor values are written in name order.
    mPreferences.SetGuiValue("Alpha", 0.125f);
    // The angle brackets must be escaped in the file and come back unchanged.
    mPreferences.SetGuiString("Skin", "Dark <blue>");

    // The first save creates the folders.
    ASSERT_TRUE(mPreferences.Save());
    // Compares the whole file, which fixes the order of the stores, the indentation and the number
    // format at once.
    EXPECT_EQ(ReadWhole(FilePath()), std::string(kHeader) +
                                         "<rootnode>\n"
                                         "\t<param name=\"Volume\" value=\"0.750000\"/>\n"
                                         "\t<param name=\"Tune\" value=\"0.250000\"/>\n"
                                         "\t<gui name=\"Alpha\" value=\"0.125000\"/>\n"
                                         "\t<gui name=\"Zoom\" value=\"3.000000\"/>\n"
                                         "\t<guiStr name=\"Skin\" value=\"Dark &lt;blue&gt;\"/>\n"
                                         "\t<param name=\"Slots\" data=\"AAEC/w==\"/>\n"
                                         "\t<param name=\"Name\" data=\"TGVhZCAmIFBhZA==\"/>\n"
                                         "</rootnode>\n");

    // A new object has empty stores, so what it returns can only come from the file. The empty
    // resources folder has no effect while a configuration folder exists.
    Preferences next;
    next.SetFolder("");
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.GetFloats(), mPreferences.GetFloats());
    EXPECT_EQ(next.GetData(), mPreferences.GetData());
    float zoom = 0.0f;
    EXPECT_TRUE(next.GetGuiValue("Zoom", zoom));
    EXPECT_EQ(zoom, 3.0f);
    std::string skin;
    EXPECT_TRUE(next.GetGuiString("Skin", skin));
    EXPECT_EQ(skin, "Dark <blue>");
    EXPECT_FALSE(next.GetGuiString("Zoom", skin)); // each store has its own names
}

TEST_F(PreferencesTest, AnEmptyStoreWritesAnEmptyRoot)
{
    ASSERT_TRUE(mPreferences.Save());
    const std::string text = ReadWhole(FilePath());
    EXPECT_EQ(text.substr(0, std::string(kHeader).size()), kHeader);
    // The closing bracket is left out of the search because an empty root may be written as a
    // self-closing element.
    EXPECT_NE(text.find("<rootnode"), std::string::npos);
    EXPECT_EQ(text.find("param"), std::string::npos);
}

TEST_F(PreferencesTest, ReadingRules)
{
    // One element for each rule: data wins over value, an unknown element is skipped, a bad
    // character stops the decoding in the second group, and a text of three characters holds no
    // complete group.
    WriteFile(R"(<param name="Both" value="0.5" data="AQI="/><gui name="Three" value="3"/>
                 <other name="Skipped" value="1"/><param name="Bad" data="AQID!A=="/>
                 <param name="Short" data="AQI"/>)");
    // The trailing space belongs to the channel name that Load uses for this message; without it
    // nothing would be captured.
    LogCapture capture({"Preferences "});
    // Bad data in single entries is logged, but the load as a whole still succeeds.
    ASSERT_TRUE(mPreferences.Load());
    // Both, Bad and Short: the two faulty entries are stored as well.
    ASSERT_EQ(mPreferences.GetData().size(), 3u);
    EXPECT_EQ(mPreferences.GetData()[0].second, (std::vector<uint8_t>{1, 2}));
    // Whatever was decoded before the fault is kept.
    EXPECT_EQ(mPreferences.GetData()[1].second, (std::vector<uint8_t>{1, 2, 3}));
    // Both had a valid value too, but it must not appear among the numbers.
    EXPECT_TRUE(mPreferences.GetFloats().empty());
    EXPECT_EQ(capture.Matching(" Error while reading preference (bad data for data pref Bad)").size(), 1u);
    EXPECT_EQ(capture.Matching(" Error while reading preference (bad data for data pref Short)").size(), 1u);
    float three = 0.0f;
    EXPECT_TRUE(mPreferences.GetGuiValue("Three", three));
    EXPECT_EQ(three, 3.0f);
}

TEST_F(PreferencesTest, BrokenFilesAreReportedAndLoadWhatPrecedesTheFault)
{
    LogCapture capture({"gui"});
    // Nothing has been written yet, so this is the missing file of a first run.
    EXPECT_FALSE(mPreferences.Load());
    EXPECT_EQ(capture.Matching(" xml pref file not found : " + FilePath()).size(), 1u);

    // Set by hand to show that even a load that fails at the root element clears the stores.
    mPreferences.SetGuiValue("Stale", 1.0f);
    mConfig.Write("Brenvik/" + Resources::GetInstance()->GetProductName() + "/tmp/plugin.pref.xml",
                  "<settings><gui name=\"A\" value=\"1\"/></settings>");
    EXPECT_FALSE(mPreferences.Load());
    EXPECT_EQ(capture.Matching(" Error on opening preferences XML file : " + FilePath()).size(), 1u);
    float value = 0.0f;
    EXPECT_FALSE(mPreferences.GetGuiValue("Stale", value)); // a load starts empty

    // The second element has no name and ends the load: Kept was read before it, Lost is never
    // reached.
    WriteFile(R"(<param name="Kept" value="0.5"/><param value="0.25"/><param name="Lost" value="1"/>)");
    EXPECT_FALSE(mPreferences.Load());
    EXPECT_EQ(mPreferences.GetFloats(), (std::vector<Preferences::FloatEntry>{{"Kept", 0.5f}}));
    EXPECT_EQ(capture
                  .Matching("[XML] Error on parse preferences file " + FilePath() +
                            " : Attribute (name) required not defined")
                  .size(),
              1u);

    // A missing value attribute is as fatal as a missing name.
    WriteFile(R"(<gui name="NoValue"/>)");
    EXPECT_FALSE(mPreferences.Load());
    mConfig.Write("Brenvik/" + Resources::GetInstance()->GetProductName() + "/tmp/plugin.pref.xml",
                  "<rootnode>");
    EXPECT_FALSE(mPreferences.Load());
    // Three faults reach the exception handler: the missing name, the missing value and the
    // unclosed root. The wrong root element is logged with another message.
    EXPECT_EQ(capture.Matching("[XML] Error on parse preferences file ").size(), 3u);
}

// A broken file stays the user's: renamed aside whole, never replaced by the
// defaults the next save writes, and named in the one error logged.
TEST_F(PreferencesTest, ABrokenFileIsSetAsideAndNeverOverwritten)
{
    // Starts with a valid entry, then goes far beyond the 256 levels named in the expected error.
    std::string deep = std::string(kHeader) + "<rootnode><gui name=\"Zoom\" value=\"2\"/>";
    for (int level = 0; level < 5000; ++level)
        deep += "<a\">";
    const struct
    {
        std::string content;
        std::string error;
    } cases[] = {
        {deep, "elements nested more than 256 levels deep"},
        {"<settings/>", " Error on opening preferences XML file : "},
        {std::string(kHeader) + "<rootnode><gui value=\"1\"/></rootnode>", "Attribute (name) required"},
    };
    int number = 1;
    for (const auto& entry : cases)
    {
        const std::string path = mConfig.Write(
            "Brenvik/" + Resources::GetInstance()->GetProductName() + "/tmp/plugin.pref.xml", entry.content);
        // Files set aside earlier are kept, so the names count up: .unreadable, then
        // .unreadable-2, then .unreadable-3.
        const std::string aside = path + ".unreadable" + (number == 1 ? "" : "-" + std::to_string(number));
        ++number;
        LogCapture capture({"gui"});
        EXPECT_FALSE(mPreferences.Load());
        // Matching on the path finds every captured line that mentions the file, so a second
        // message about the same fault would fail the count.
        const std::vector<std::string> errors = capture.Matching(path);
        ASSERT_EQ(errors.size(), 1u) << entry.error;
        EXPECT_NE(errors[0].find(entry.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("kept as " + aside + "; the defaults are used"), std::string::npos)
            << errors[0];
        // The content must be complete, not just the part read before the fault.
        EXPECT_EQ(ReadWhole(aside), entry.content);

        // A save after the failed load is the moment when the user's file would be lost if it
        // still stood at its old path.
        mPreferences.SetGuiValue("Zoom", 1.0f);
        ASSERT_TRUE(mPreferences.Save());
        EXPECT_EQ(ReadWhole(aside), entry.content);
        // The file just saved must be readable, so a single broken file does not spoil later runs.
        ASSERT_TRUE(mPreferences.Load());
    }
    // Also where nothing is logged.
    const std::string path = WriteFile(R"(<gui value="1"/>)");
    EXPECT_FALSE(mPreferences.Load());
    // The fourth broken file of this test, hence the number.
    EXPECT_TRUE(std::filesystem::exists(path + ".unreadable-4"));
}

// A file far larger than any the program writes (a sparse file of 2 GiB) is
// moved aside unread, the same file under its new name, and the defaults
// are used.
TEST_F(PreferencesTest, AFileLargerThanItsBoundIsMovedAsideUnread)
{
    const std::string path = WriteFile("");
    // Extends the file without writing data, so it takes hardly any disk space. The shift is done
    // in off_t because 2 << 30 does not fit in a 32-bit int.
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    LogCapture capture({"gui"});
    EXPECT_FALSE(mPreferences.Load());
    const std::vector<std::string> errors = capture.Matching(path);
    ASSERT_EQ(errors.size(), 1u);
    // 2 * 2^30 = 2147483648; the limit that follows in the message is left open.
    EXPECT_NE(errors[0].find("is 2147483648 bytes, larger than the "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("kept as " + path + ".unreadable"), std::string::npos) << errors[0];
    struct stat aside;
    ASSERT_EQ(::stat((path + ".unreadable").c_str(), &aside), 0);
    // The same inode shows that the file was renamed, not copied.
    EXPECT_EQ(aside.st_ino, before.st_ino);
    EXPECT_EQ(aside.st_size, before.st_size);
    EXPECT_FALSE(std::filesystem::exists(path));
    // With the old path free again, a normal save must work.
    EXPECT_TRUE(mPreferences.Save());
}

// Texts the writer cannot keep as they are once made every later save fail:
// a byte that is not UTF-8 becomes U+FFFD, a control character a reference.
TEST_F(PreferencesTest, AnEntryThatIsNotUtf8OrHoldsNulStillSaves)
{
    // The byte E9 followed by a quote is not valid UTF-8, and the reference &#0; puts a NUL into
    // the middle of the value.
    WriteFile("<guiStr name=\"Skin\" value=\"caf\xE9\"/><guiStr name=\"Nul\" value=\"a&#0;b\"/>");
    ASSERT_TRUE(mPreferences.Load());
    mPreferences.SetFloat("Volume", 0.5f);
    // The number set above must reach the file despite the two difficult texts beside it.
    ASSERT_TRUE(mPreferences.Save());

    Preferences next;
    next.SetFolder("");
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.GetFloats(), mPreferences.GetFloats());
    std::string text;
    EXPECT_TRUE(next.GetGuiString("Skin", text));
    // EF BF BD is U+FFFD in UTF-8; the letters before it are unchanged.
    EXPECT_EQ(text, "caf\xEF\xBF\xBD");
    EXPECT_TRUE(next.GetGuiString("Nul", text));
    // The length is given because a string built from the literal alone would end at the NUL.
    EXPECT_EQ(text, std::string("a\0b", 3));
}

TEST_F(PreferencesTest, AFailedSaveIsReportedAndKeepsTheStore)
{
    // A file where the product folder should be: nothing can be written.
    mConfig.Write("Brenvik/" + Resources::GetInstance()->GetProductName(), "not a folder");
    mPreferences.SetFloat("Volume", 0.5f);
    LogCapture capture({"gui"});
    EXPECT_FALSE(mPreferences.Save());
    // The folder error is logged with its own text, so exactly one line carries this one.
    EXPECT_EQ(capture.Matching(" Failed to save preferences on file " + FilePath()).size(), 1u);
    // The value stays in memory, so a later save can still write it.
    EXPECT_EQ(mPreferences.GetFloats().size(), 1u);
}

// What stands in the file's place and is no regular file (a FIFO that no
// one writes to, a link to one, a folder) is neither waited on nor replaced:
// the load ends at once with the defaults and says why, and a save is
// refused, leaving it as it was.
TEST_F(PreferencesTest, AFifoOrAFolderInTheFilesPlaceIsLeftAloneAndNeverWaitedOn)
{
    // The cases create their object directly at the file's path, so its folder has to exist before
    // the first one.
    std::filesystem::create_directories(std::filesystem::path(FilePath()).parent_path());
    TempFolder elsewhere;
    // Lies in another folder, so clearing the preferences path between cases leaves it in place.
    FifoInPlace linkedFifo(elsewhere / "fifo");
    ASSERT_TRUE(linkedFifo.Made());
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* kind;
        std::filesystem::file_type type;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(FilePath().c_str(), 0600), 0); }, "a FIFO",
         std::filesystem::file_type::fifo},
        {"a link to a FIFO", [&] { std::filesystem::create_symlink(linkedFifo.Path(), FilePath()); },
         "a link to a FIFO", std::filesystem::file_type::symlink},
        {"a folder", [&] { std::filesystem::create_directory(FilePath()); }, "a folder",
         std::filesystem::file_type::directory},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes what the previous case made. A symbolic link is removed itself, not the FIFO it
        // points to.
        std::filesystem::remove_all(FilePath());
        c.make();
        FifoInPlace fifo(FilePath());
        // Must be gone after the load: the stores are emptied even when the path is left alone.
        mPreferences.SetGuiValue("Zoom", 2.0f);
        LogCapture capture({"gui"});
        EXPECT_FALSE(fifo.EndsWithin([&] { return mPreferences.Load(); }, "Preferences::Load"));
        float zoom = 0.0f;
        EXPECT_FALSE(mPreferences.GetGuiValue("Zoom", zoom));
        EXPECT_EQ(capture
                      .Matching(" Preferences file left alone, " + FilePath() + " is " + c.kind +
                                ": the defaults are used")
                      .size(),
                  1u);
        // The refusal has to name the same kind of object as the load did, this time as the reason
        // the write failed.
        EXPECT_FALSE(fifo.EndsWithin([&] { return mPreferences.Save(); }, "Preferences::Save"));
        EXPECT_EQ(capture
                      .Matching(" Failed to save preferences on file " + FilePath() + " : it is " + c.kind +
                                ", not a regular file")
                      .size(),
                  1u);
        // symlink_status does not follow links, so a link replaced by a regular file, or by its
        // target, would be noticed.
        EXPECT_EQ(std::filesystem::symlink_status(FilePath()).type(), c.type);
        // Setting aside is meant for files with unusable content; these objects keep their place
        // and name.
        EXPECT_FALSE(std::filesystem::exists(FilePath() + ".unreadable"));
    }
    // Checked after all the cases: neither the load, the save nor the clean-up may have replaced
    // the link's target.
    EXPECT_EQ(std::filesystem::status(linkedFifo.Path()).type(), std::filesystem::file_type::fifo);
}

} // namespace
} // namespace Brenvik::WrapperLib
