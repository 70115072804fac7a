/*
 * Drives the process-wide logger through its conf file. Tests write a small "log.conf" into a
 * folder of their own, have ReadConfFile or the first Acquire load it, then compare the parsed
 * settings, the files on disk and the captured standard output. The logger outlives each test, so
 * the fixture clears its settings at the start and forces a last release at the end, before
 * std::cout gets its own buffer back. Reading another conf replaces the settings in force, which
 * some tests use to let go of a log file before they read it.
 */
#include "basictools/log/CLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/files/SystemFolders.h"

namespace Brenvik
{
namespace
{

namespace fs = std::filesystem;

class CLogConfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart, and the test name keeps the tests of one run
        // apart.
        mFolder =
            fs::temp_directory_path() / ("clogconf_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again: a counter or log left by an earlier run would shift the
        // rotation and the file contents the tests expect.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mSavedCout = std::cout.rdbuf(mCaptured.rdbuf());
        Logger().InstallConfig(nullptr);
    }
    void TearDown() override
    {
        // The last release closes the log file and points standard output back.
        CLog::Acquire();
        // The pair takes the user count from zero to one and back, so the clean-up of the last
        // user also runs for tests that never acquired the logger.
        CLog::Release();
        EXPECT_EQ(std::cout.rdbuf(), mCaptured.rdbuf());
        // mCaptured dies with the fixture, so std::cout must stop pointing into it here. The check
        // above has to come first, since it compares the buffer the logger left behind.
        std::cout.rdbuf(mSavedCout);
        fs::remove_all(mFolder);
    }

    // Replaces the folder's one "log.conf" on each call and returns its path, ready for
    // ReadConfFile.
    std::string WriteConf(const std::string& text)
    {
        const fs::path path = mFolder / "log.conf";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(path) << text;
        return path.string();
    }

    // A file that can't be opened reads as an empty string, just like an empty file.
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Asked again for each check instead of being kept, since a reload puts other settings in
    // force.
    const CLog::Config& Config() { return Logger().GetConfig(); }

    fs::path mFolder;
    std::ostringstream mCaptured;
    std::streambuf* mSavedCout = nullptr;
};

TEST_F(CLogConfTest, CommentsAndBlankLinesLeaveLoggingOff)
{
    // The last two arguments are verbose and reportMissing. The final line of the text holds only
    // blanks and a carriage return, and counts as blank too.
    Logger().ReadConfFile(WriteConf("# comment\n// other\n\n   \t \r\n"), false, true);
    EXPECT_FALSE(Logger().ShouldLog("gui", kLogAssert));
    EXPECT_FALSE(Config().fileOutputActive);
    EXPECT_TRUE(Config().categories.empty());
    EXPECT_TRUE(Config().extendedFilename);
    EXPECT_TRUE(Config().outputColors);
}

TEST_F(CLogConfTest, CategoryLinesAndMalformedLines)
{
    // A valid category line has two words. "DebugAllFlag 1" acts from its own line on: "late
    // error" above it stays at error, while "after error" below it becomes debug.
    const std::string conf = "LogInRelease 1\r\n"
                             "  # word\n"      // not a comment: category "#"
                             "  # two words\n" // three tokens
                             "gui error extra\n"
                             "PERF_HISTO a b c\n"
                             "midi\tinfo\n"
                             "midi debug\n" // a repeated category keeps its first level
                             "late error\n"
                             "DebugAllFlag 1\n"
                             "after error\n"
                             "bogus whatever\n";
    Logger().ReadConfFile(WriteConf(conf), false, true);
    // "word" is no level name and falls back to error. "gui" is absent because its line had three
    // words.
    const std::map<std::string, int32_t, std::less<>> expected = {{"#", kLogError},
                                                                  {"midi", kLogInfo},
                                                                  {"late", kLogError},
                                                                  {"after", kLogDebug},
                                                                  {"bogus", kLogDebug}};
    // Comparing the whole map also shows that keywords such as LogInRelease do not end up as
    // categories.
    EXPECT_EQ(Config().categories, expected);
    const std::string out = mCaptured.str();
    EXPECT_NE(out.find("## WARNING : this line is ignored as not well-formed   # two words\n"),
              std::string::npos);
    EXPECT_NE(out.find("## WARNING : this line is ignored as not well-formed gui error extra\n"),
              std::string::npos);
    // The PERF_HISTO line has four words, yet it is passed over without the warning the other long
    // lines get.
    EXPECT_EQ(out.find("PERF_HISTO"), std::string::npos);
    EXPECT_NE(out.find("Log level word not existing.\n"), std::string::npos);
    EXPECT_NE(out.find("## LogInRelease : 1\n"), std::string::npos);
    EXPECT_TRUE(Logger().ShouldLog("after", kLogDebug));
    // With its line ignored, "gui" has no level of its own and passes only from warning up.
    EXPECT_FALSE(Logger().ShouldLog("gui", kLogNotice));
}

TEST_F(CLogConfTest, RotationTurnsExtendedNamesOff)
{
    // A rotation count above zero wins over ExtendedFilename, even when that line comes later.
    // Otherwise the last value counts, and 2 means on. A count that is no number reads as 0 and
    // leaves extended names on.
    const struct
    {
        const char* conf;
        int32_t rotation;
        bool extended;
    } cases[] = {
        {"LogRotate 3\nExtendedFilename 1\n", 3, false},
        {"ExtendedFilename 0\nLogRotate 0\n", 0, false},
        {"ExtendedFilename 0\nExtendedFilename 2\n", 0, true},
        {"LogRotate x\n", 0, true},
    };
    for (const auto& c : cases)
    {
        Logger().ReadConfFile(WriteConf(c.conf), false, true);
        EXPECT_EQ(Config().rotationCount, c.rotation) << c.conf;
        EXPECT_EQ(Config().extendedFilename, c.extended) << c.conf;
    }
}

TEST_F(CLogConfTest, RotatingFilesAndRedirectedOutput)
{
    const fs::path base = mFolder / "x.log";
    const std::string conf = WriteConf("OutputFile " + base.string() + "\nLogRotate 3\n");
    // With a count of 3 the index runs 0, 1, 2 and wraps, so the fourth read takes x_0.log again.
    const char* expected[] = {"x_0.log", "x_1.log", "x_2.log", "x_0.log"};
    for (const char* name : expected)
    {
        // Reading the same conf again is what moves the rotation on by one file.
        Logger().ReadConfFile(conf, false, true);
        const fs::path file = mFolder / name;
        EXPECT_EQ(Config().outputFilePath, file.string());
        ASSERT_TRUE(Config().fileOutputActive);
        // The conf has no LogInRelease line: an active output file is enough to let warnings
        // through.
        EXPECT_TRUE(Logger().ShouldLog("gui", kLogWarning));
        Logger().Log("gui", kLogError, "into ", name);
        const std::string content = ReadFile(file);
        // rfind with position 0 tests only the start of the text, so the header must be the first
        // line. On the fourth pass this also holds for a file that existed before.
        EXPECT_EQ(content.rfind("#### Stdout redirected to file " + file.string() + "\n", 0), 0u) << content;
        EXPECT_NE(content.find("into " + std::string(name) + "\n"), std::string::npos);
        // The host's own standard output is not taken into the log.
        std::cout << "host line" << std::endl;
        EXPECT_EQ(ReadFile(file).find("host line"), std::string::npos);
    }
    EXPECT_NE(mCaptured.str().find("host line"), std::string::npos);
    // The counter file holds the index last used: the fourth pass wrote to x_0.log, so it reads
    // "0".
    EXPECT_EQ(ReadFile(mFolder / "x_N.log"), "0");
    EXPECT_NE(mCaptured.str().find("#### Redirect stdout to file " + (mFolder / "x_0.log").string()),
              std::string::npos);
}

// "log.conf" may name any file the user can write: only an absent file, an
// empty one or an earlier log starts over.
TEST_F(CLogConfTest, ALogNeverTruncatesAFileItDidNotMake)
{
    const fs::path document = mFolder / "notes.txt";
    std::ofstream(document) << "precious";
    const fs::path linked = mFolder / "linked.log";
    // Opening the link would reach the document, so the link has to be refused as well.
    fs::create_symlink(document, linked);
    const fs::path empty = mFolder / "empty.log";
    std::ofstream(empty).flush();
    const fs::path earlier = mFolder / "earlier.log";
    std::ofstream(earlier) << "#### Stdout redirected to file " << earlier.string() << "\nold line\n";
    // Refused are a file without the log header, a link to it and a folder. Used are an empty
    // file, one that starts with the header, and a name not yet taken.
    const struct
    {
        fs::path path;
        bool used;
    } cases[] = {{document, false}, {linked, false}, {mFolder, false},
                 {empty, true},     {earlier, true}, {mFolder / "new.log", true}};
    for (const auto& c : cases)
    {
        // ExtendedFilename 0 keeps the name exactly as given, without a time stamp.
        Logger().ReadConfFile(WriteConf("OutputFile " + c.path.string() + "\nExtendedFilename 0\n"), false,
                              true);
        EXPECT_EQ(Config().fileOutputActive, c.used) << c.path;
        if (!c.used)
        {
            EXPECT_NE(mCaptured.str().find("#### Output file " + c.path.string() + " not used"),
                      std::string::npos);
        }
        // Logged after a refusal too, so a line that still reached the document would show in the
        // comparison below.
        Logger().Log("gui", kLogError, "a line");
    }
    // A conf without OutputFile lets go of new.log before the files are read back.
    Logger().ReadConfFile(WriteConf("LogInRelease 1\n"), false, true);
    EXPECT_EQ(ReadFile(document), "precious");
    EXPECT_EQ(ReadFile(earlier).find("old line"), std::string::npos);
    EXPECT_NE(ReadFile(mFolder / "new.log").find("a line"), std::string::npos);

    // The rotation's counter is left alone unless it holds a number alone.
    const fs::path counter = mFolder / "r_N.log";
    // Starts with a digit but is not a number alone, so the text must survive while the log itself
    // goes to r_0.log.
    std::ofstream(counter) << "2 and text";
    Logger().ReadConfFile(WriteConf("OutputFile " + (mFolder / "r.log").string() + "\nLogRotate 3\n"), false,
                          true);
    EXPECT_EQ(Config().outputFilePath, (mFolder / "r_0.log").string());
    EXPECT_EQ(ReadFile(counter), "2 and text");
}

// Two instances in processes of their own started in the same second name
// the same file: the second writes a file of its own beside it, and the
// first's lines stay. The other process is a lock on the file, as its
// logger holds one.
TEST_F(CLogConfTest, AFileAnotherProcessLogsIntoIsLeftToIt)
{
    const fs::path file = mFolder / "same.log";
    // The header marks this as an earlier log, which would otherwise start over: only the lock
    // protects its lines.
    std::ofstream(file) << "#### Stdout redirected to file " << file.string() << "\nthe other's line\n";
    // A flock lock belongs to the open file, not to the process. This separate open therefore
    // conflicts with the logger's own, and one process can play both parts.
    const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // LOCK_NB makes a lock that is already held fail at once instead of hanging the test.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    Logger().ReadConfFile(WriteConf("OutputFile " + file.string() + "\nExtendedFilename 0\n"),
                          /*verbose=*/false,
                          /*reportMissing=*/true);
    // The suffix goes after the whole name, extension included.
    const fs::path own = mFolder / "same.log_2";
    EXPECT_EQ(Config().outputFilePath, own.string());
    ASSERT_TRUE(Config().fileOutputActive);
    Logger().Log("gui", kLogError, "this one's line");
    Logger().ReadConfFile(WriteConf("LogInRelease 1\n"), /*verbose=*/false, /*reportMissing=*/true);
    ::close(other);
    EXPECT_EQ(ReadFile(file), "#### Stdout redirected to file " + file.string() + "\nthe other's line\n");
    EXPECT_NE(ReadFile(own).find("this one's line"), std::string::npos);
    EXPECT_NE(mCaptured.str().find("#### Output file " + file.string() +
                                   " is another process's log: this one is " + own.string()),
              std::string::npos);
}

TEST_F(CLogConfTest, ReloadClosesTheOldFileAndRestoresOutput)
{
    const fs::path file = mFolder / "plain.log";
    Logger().ReadConfFile(WriteConf("OutputFile " + file.string() + "\nExtendedFilename 0\n"), false, true);
    ASSERT_TRUE(Config().fileOutputActive);
    Logger().ReadConfFile(WriteConf("LogInRelease 1\n"), false, true);
    EXPECT_FALSE(Config().fileOutputActive);
    EXPECT_EQ(std::cout.rdbuf(), mCaptured.rdbuf());
    // The new conf sets LogInRelease, so the line passes the gate and its destination is what gets
    // tested.
    Logger().Log("gui", kLogError, "back on stdout");
    EXPECT_NE(mCaptured.str().find("back on stdout"), std::string::npos);
    EXPECT_EQ(ReadFile(file).find("back on stdout"), std::string::npos);
}

TEST_F(CLogConfTest, MissingOrEmptyPathKeepsTheSettings)
{
    Logger().ReadConfFile(WriteConf("LogInRelease 1\ngui debug\n"), false, true);
    Logger().ReadConfFile((mFolder / "absent.conf").string(), false, true);
    EXPECT_NE(mCaptured.str().find("Conf file " + (mFolder / "absent.conf").string() + " not found.\n"),
              std::string::npos);
    // The message for an empty path appears even with reportMissing off.
    Logger().ReadConfFile("", false, false);
    EXPECT_NE(mCaptured.str().find("#### Log conf file empty.\n"), std::string::npos);
    // "gui" would pass only from warning up by default, so debug passing proves that the first
    // conf survived both calls.
    EXPECT_TRUE(Logger().ShouldLog("gui", kLogDebug));
}

TEST_F(CLogConfTest, BareFileNameGoesToTheDesktopWithATimeStamp)
{
    const std::string named = Logger().NameOutputFile("x.log", 0, true);
    std::string desktop;
    ASSERT_TRUE(GetSystemFolder(kSystemFolderDesktop, desktop));
    const std::string prefix = desktop + "/x.log_";
    ASSERT_EQ(named.rfind(prefix, 0), 0u) << named;
    // _YYYY_Mon_DD_HH-MM-SS, the day padded with "_" as ctime pads it with a space.
    const std::string stamp = named.substr(prefix.size());
    // Year 4, month 3, day 2 and time 8 characters, plus three underscores, make 20.
    ASSERT_EQ(stamp.size(), 20u) << stamp;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[0])));
    EXPECT_EQ(stamp[4], '_');
    EXPECT_EQ(stamp[8], '_');
    EXPECT_EQ(stamp.substr(11, 1), "_");
    EXPECT_EQ(stamp[14], '-');
    EXPECT_EQ(stamp[17], '-');
    // A name with a folder is not moved to the desktop, and an empty name stays empty whatever
    // else is asked for.
    EXPECT_EQ(Logger().NameOutputFile("/a/b.c/log", 0, false), "/a/b.c/log");
    EXPECT_EQ(Logger().NameOutputFile("", 3, true), "");
}

TEST_F(CLogConfTest, FirstUserReadsTheFileFromTheResourceFolders)
{
    WriteConf("LogInRelease 1\nstate debug\n");
    CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mFolder.string());
    CLog::Acquire();
    EXPECT_TRUE(Logger().ShouldLog("state", kLogDebug));
    // A later user does not read it again.
    std::ofstream(mFolder / "log.conf") << "state error\n";
    CLog::Acquire();
    // A second read would have set "state" to error and blocked debug.
    EXPECT_TRUE(Logger().ShouldLog("state", kLogDebug));
    // Release returns true only for the last user: two Acquire calls need two releases, and then
    // even errors are silent.
    EXPECT_FALSE(CLog::Release());
    EXPECT_TRUE(CLog::Release());
    EXPECT_FALSE(Logger().ShouldLog("state", kLogError));
}

// A host may make an instance, drop it and make the next: the logger starts
// afresh when the first goes and reads "log.conf" again for the next, whose
// lines go after the first's in the same file.
TEST_F(CLogConfTest, ALaterStartInTheSameProcessKeepsTheLinesBeforeIt)
{
    const fs::path file = mFolder / "kept.log";
    WriteConf("OutputFile " + file.string() + "\nExtendedFilename 0\n");
    CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mFolder.string());
    // Each pass is a full life of the logger, from first user to last. Release must return true,
    // or the next pass would not be a new start.
    for (const char* line : {"the first instance", "the second instance"})
    {
        CLog::Acquire();
        ASSERT_TRUE(Config().fileOutputActive);
        Logger().Log("gui", kLogError, line);
        EXPECT_TRUE(CLog::Release());
    }
    const std::string kept = ReadFile(file);
    EXPECT_NE(kept.find("the first instance"), std::string::npos) << kept;
    EXPECT_NE(kept.find("the second instance"), std::string::npos) << kept;
    // The header of the first start is still at the top, so the second start added to the file
    // instead of emptying it.
    EXPECT_EQ(kept.rfind("#### Stdout redirected to file", 0), 0u) << kept;
}

} // namespace
} // namespace Brenvik
