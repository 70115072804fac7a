/*
 * Checks which calls the logger lets through, how it lays out a line and where the line goes.
 * Settings are installed directly as Config records, not read from a file. The fixture watches two
 * exits at once: a listener that gets each line without colours, and a buffer in place of
 * std::cout's that gets what is printed. After SetUp no settings are installed, so the logger
 * stays silent until a test calls EnableRelease or installs a record of its own. The last test
 * swaps records while four threads log.
 */
#include "basictools/log/CLog.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

// Counts how often it is written, to prove disabled calls convert nothing.
struct CountingPart
{
    // Points at the test's own counter, so copies of the part still count in one place.
    mutable int* conversions;
};
std::ostream& operator<<(std::ostream& out, const CountingPart& part)
{
    ++*part.conversions;
    return out << "counted";
}

// Keeps every line in order of arrival. It takes no lock, so it serves only while one thread logs;
// the threaded test brings a listener of its own.
struct RecordingOutput : CLog::Output
{
    std::vector<std::string> lines;
    void OnLogLine(const std::string& line) override { lines.push_back(line); }
};

// Splits a plain line into its columns: elapsed, thread, category, level, text.
std::vector<std::string> PlainColumns(const std::string& line)
{
    std::vector<std::string> columns;
    // A line without the leading bar, such as a CSV line, gives no columns, and callers check for
    // exactly five.
    if (line.rfind("| ", 0) != 0)
        return columns;
    size_t start = 2;
    // Only the first four separators split the line. In "| 12 | T1 | gui | error | a | b" the text
    // column is "a | b", so bars inside a message survive.
    for (int i = 0; i < 4; ++i)
    {
        const size_t bar = line.find(" | ", start);
        if (bar == std::string::npos)
            return {};
        columns.push_back(line.substr(start, bar - start));
        start = bar + 3;
    }
    columns.push_back(line.substr(start));
    return columns;
}

// Empty text is not a number here, so a missing column fails the check.
bool IsDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

class CLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedCout = std::cout.rdbuf(mCaptured.rdbuf());
        Logger().InstallConfig(nullptr);
        Logger().SetOutput(&mListener);
    }
    void TearDown() override
    {
        // The logger outlives the fixture and must not keep a pointer to mListener. The captured
        // buffer is likewise taken out of std::cout before it is destroyed.
        Logger().SetOutput(nullptr);
        Logger().InstallConfig(nullptr);
        std::cout.rdbuf(mSavedCout);
    }

    // Installs a whole new record on each call and merges nothing: a category left out of the map
    // falls back to the default level.
    static void EnableRelease(bool colours = false, bool csv = false,
                              std::map<std::string, int32_t, std::less<>> categories = {})
    {
        auto config = std::make_unique<CLog::Config>();
        config->logInRelease = true;
        config->outputColors = colours;
        config->csvFormat = csv;
        config->categories = std::move(categories);
        Logger().InstallConfig(std::move(config));
    }

    std::string Captured() const { return mCaptured.str(); }

    std::ostringstream mCaptured;
    std::streambuf* mSavedCout = nullptr;
    RecordingOutput mListener;
};

TEST_F(CLogTest, SilentUntilConfiguredAndConvertsNothing)
{
    int conversions = 0;
    // Runs through all seven levels, 0 to 6, so not even assert passes without settings.
    for (int level = kLogDebug; level <= kLogAssert; ++level)
    {
        EXPECT_FALSE(Logger().ShouldLog("gui", level));
        // The argument is built, but must not be written to a stream: the gate comes before any
        // conversion to text.
        Logger().Log("gui", level, "x", CountingPart{&conversions});
        BRENVIK_LOG("gui", level, CountingPart{&conversions});
    }
    EXPECT_EQ(conversions, 0);
    // With no settings a failed check neither throws nor returns true.
    EXPECT_NO_THROW(EXPECT_FALSE(Logger().CheckExcept("gui", "cond")));
    EXPECT_TRUE(Logger().GetConfig().categories.empty());
    EXPECT_TRUE(mListener.lines.empty());
    EXPECT_EQ(Captured(), "");
}

TEST_F(CLogTest, UnconfiguredCategoriesPassFromWarningUp)
{
    // Level 1 is info, so "midi" passes info and blocks debug, while "gui" has no entry and starts
    // at warning.
    EnableRelease(false, false, {{"midi", 1}});
    const struct
    {
        const char* category;
        int level;
        bool passes;
    } cases[] = {
        {"gui", kLogDebug, false},  {"gui", kLogInfo, false},   {"gui", kLogNotice, false},
        {"gui", kLogWarning, true}, {"gui", kLogError, true},   {"gui", kLogExcept, true},
        {"gui", kLogAssert, true},  {"midi", kLogDebug, false}, {"midi", kLogInfo, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Logger().ShouldLog(c.category, c.level), c.passes) << c.category << " " << c.level;
    // The gate never writes the settings: unknown categories are not added.
    EXPECT_EQ(Logger().GetConfig().categories.size(), 1u);
}

TEST_F(CLogTest, PlainLineColumnsAndMessageParts)
{
    EnableRelease();
    const bool flag = true;
    const float velocity = 0.5f;
    const uint64_t big = 1234567890123ull;
    // Parts are joined as operator<< writes them, with no separator added: the bool comes out as 1
    // and the float as 0.5.
    Logger().Log("gui_event", kLogWarning, "Keyboard key clicked, param:", std::string("Cutoff"),
                 " velocity:", velocity, ' ', flag, ' ', -3, ' ', big);
    ASSERT_EQ(mListener.lines.size(), 1u);
    const auto columns = PlainColumns(mListener.lines[0]);
    ASSERT_EQ(columns.size(), 5u) << mListener.lines[0];
    // The elapsed time is padded with blanks to nine characters, so only the part before the first
    // blank is digits.
    EXPECT_EQ(columns[0].size(), 9u);
    EXPECT_TRUE(IsDigits(columns[0].substr(0, columns[0].find(' '))));
    ASSERT_GE(columns[1].size(), 6u);
    EXPECT_EQ(columns[1][0], 'T');
    EXPECT_TRUE(IsDigits(columns[1].substr(1, columns[1].find(' ') - 1)));
    // Nine letters padded to a width of eleven. "warning" fills its own column of seven exactly.
    EXPECT_EQ(columns[2], "gui_event  ");
    EXPECT_EQ(columns[3], "warning");
    EXPECT_EQ(columns[4], "Keyboard key clicked, param:Cutoff velocity:0.5 1 -3 1234567890123\n");
    // With colours off, both exits get the same bytes.
    EXPECT_EQ(Captured(), mListener.lines[0]);
}

TEST_F(CLogTest, LongColumnsAreWrittenInFull)
{
    EnableRelease();
    Logger().Log("a_category_longer_than_eleven", kLogError, "m");
    ASSERT_EQ(mListener.lines.size(), 1u);
    // The long category pushes the later columns to the right instead of being cut, and "error" is
    // still padded to seven.
    EXPECT_NE(mListener.lines[0].find(" | a_category_longer_than_eleven | error   | m\n"), std::string::npos);
}

TEST_F(CLogTest, CsvLineQuotesTheMessageOnly)
{
    EnableRelease(false, true);
    Logger().Log("gui", kLogError, "a\"b, c\nd");
    ASSERT_EQ(mListener.lines.size(), 1u);
    const std::string& line = mListener.lines[0];
    // Elapsed time and thread come first as bare numbers, without the padding and the "T" of the
    // plain layout.
    const size_t first = line.find(',');
    const size_t second = line.find(',', first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_TRUE(IsDigits(line.substr(0, first)));
    EXPECT_TRUE(IsDigits(line.substr(first + 1, second - first - 1)));
    // A quote inside the message is doubled, while its comma and line break stay as they are
    // within the quotes.
    EXPECT_EQ(line.substr(second), ",gui,error,\"a\"\"b, c\nd\"\n");
}

TEST_F(CLogTest, ColoursOnlyForWarningsAndErrorsOnStandardOutput)
{
    // Level 0 for "c" lets every level through, so each case yields one line.
    EnableRelease(true, false, {{"c", 0}});
    const struct
    {
        int level;
        const char* prefix;
    } cases[] = {
        {kLogDebug, ""},           {kLogInfo, ""},   {kLogNotice, ""}, {kLogWarning, "\x1b[1;33m"},
        {kLogError, "\x1b[1;31m"}, {kLogExcept, ""}, {kLogAssert, ""},
    };
    for (const auto& c : cases)
    {
        // Both exits are emptied per case, so each comparison sees one line alone.
        mCaptured.str("");
        mListener.lines.clear();
        Logger().Log("c", c.level, "m");
        ASSERT_EQ(mListener.lines.size(), 1u);
        EXPECT_EQ(mListener.lines[0].find('\x1b'), std::string::npos);
        // The reset code follows the line break and is written even for levels that have no colour
        // of their own.
        EXPECT_EQ(Captured(), c.prefix + mListener.lines[0] + "\x1b[0m") << c.level;
    }
}

TEST_F(CLogTest, OpenFileGetsNoColours)
{
    auto config = std::make_unique<CLog::Config>();
    config->logInRelease = true;
    config->fileOutputActive = true;
    const ::Brenvik::testing::TempFolder folder;
    const std::string path = folder / "clogtest.log";
    // The record shares ownership of the stream, so the file stays open as long as the logger uses
    // these settings.
    config->outputFile = std::make_shared<std::ofstream>(path);
    Logger().InstallConfig(std::move(config));
    Logger().Log("c", kLogError, "m");
    ASSERT_EQ(mListener.lines.size(), 1u);
    // The line goes into the file, plain; standard output stays the host's.
    std::ifstream file(path);
    // The stream is still open at this point, so the line is found only because it was flushed
    // after being written. The extra brackets stop the compiler from taking this for a function
    // declaration.
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_EQ(written, mListener.lines[0]);
    EXPECT_EQ(Captured(), "");
}

TEST_F(CLogTest, CheckExceptThrowsOnlyWhenCategoryPassesExcept)
{
    // Assert lies above except, so "quiet" does not pass except and the check returns true. "loud"
    // has no entry, passes from warning up and throws.
    EnableRelease(false, false, {{"quiet", kLogAssert}});
    EXPECT_THROW(Logger().CheckExcept("loud", "channel < kNbChannels"), std::logic_error);
    EXPECT_TRUE(Logger().CheckExcept("quiet", "x"));
    try
    {
        // The macro logs the failed condition first and then throws, with the condition's source
        // text as the message.
        BRENVIK_CHECK("loud", 1 + 1 == 3, "out of range CC");
        FAIL();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "1 + 1 == 3");
    }
    // The direct CheckExcept calls above added no line, so the only one comes from the macro.
    ASSERT_EQ(mListener.lines.size(), 1u);
    EXPECT_NE(mListener.lines[0].find("assert fail  => 1 + 1 == 3\nat file : CLogTest.cpp:"),
              std::string::npos);
    EXPECT_NE(mListener.lines[0].find("\nout of range CC\n"), std::string::npos);
}

TEST_F(CLogTest, PositionPrefixAndVariableDumps)
{
    EnableRelease();
    const unsigned outSlotId = 7;
    BRENVIK_LOG_AT("internal", kLogError, "out of range slot id ", '\n', "[LOG] ## ", "outSlotId", " = ",
                   outSlotId);
    ASSERT_EQ(mListener.lines.size(), 1u);
    const auto columns = PlainColumns(mListener.lines[0]);
    ASSERT_EQ(columns.size(), 5u);
    const std::string& text = columns[4];
    ASSERT_EQ(text.rfind("CLogTest.cpp:", 0), 0u) << text;
    // TestBody is the function GoogleTest makes out of the test's block.
    const size_t bracket = text.find(" [TestBody] ");
    ASSERT_NE(bracket, std::string::npos) << text;
    // 13 is the length of "CLogTest.cpp:", so what is left before the bracket is the line number.
    EXPECT_TRUE(IsDigits(text.substr(13, bracket - 13)));
    EXPECT_EQ(text.substr(bracket), " [TestBody] out of range slot id \n[LOG] ## outSlotId = 7\n");
}

TEST_F(CLogTest, StringHelpersLogEvenEmptyMessages)
{
    // Info lies below the default level, so without this entry the first helper would write
    // nothing.
    EnableRelease(false, false, {{"c", 0}});
    CLog::LogInfo("c", "i");
    CLog::LogWarning("c", "");
    CLog::LogError("c", "e");
    ASSERT_EQ(mListener.lines.size(), 3u);
    EXPECT_NE(mListener.lines[0].find("| info    | i\n"), std::string::npos);
    EXPECT_NE(mListener.lines[1].find("| warning | \n"), std::string::npos);
    EXPECT_NE(mListener.lines[2].find("| error   | e\n"), std::string::npos);
}

TEST_F(CLogTest, LevelNamesAndSetter)
{
    EXPECT_EQ(CLog::LevelFromName("debug"), 0);
    EXPECT_EQ(CLog::LevelFromName("assert"), 6);
    // Names are matched by case: "Debug" is unknown, is reported on standard output and counts as
    // error.
    EXPECT_EQ(CLog::LevelFromName("Debug"), kLogError);
    EXPECT_NE(Captured().find("Log level Debug not existing.\n"), std::string::npos);

    EnableRelease();
    Logger().SetCategoryLevel("gui", kLogDebug);
    EXPECT_NE(Captured().find("[LOG] Setting category gui to level debug\n"), std::string::npos);
    EXPECT_TRUE(Logger().ShouldLog("gui", kLogDebug));
    // A second call replaces the level, so what passed at debug is now blocked below error.
    Logger().SetCategoryLevel("gui", kLogError);
    EXPECT_FALSE(Logger().ShouldLog("gui", kLogWarning));
}

TEST_F(CLogTest, LastReleaseSilencesTheLoggerAgain)
{
    CLog::Acquire();
    CLog::Acquire();
    // Installed after the first Acquire, because that call reads settings itself.
    EnableRelease();
    // One user remains after this release, so the settings stay in force.
    EXPECT_FALSE(CLog::Release());
    EXPECT_TRUE(Logger().ShouldLog("gui", kLogError));
    Logger().SetOutput(nullptr);
    EXPECT_TRUE(CLog::Release());
    EXPECT_FALSE(Logger().ShouldLog("gui", kLogError));
}

// Readers keep the record they loaded while another thread replaces the
// settings: run under the sanitizers this shows no use after free, every
// writer's lines arrive whole meanwhile, and the last record stays.
TEST_F(CLogTest, ReloadWhileLoggingFromOtherThreads)
{
    // Sorts each line by the writer it came from. The counts are atomic because the main thread
    // reads them while the writers are still logging.
    struct WriterLines : CLog::Output
    {
        std::atomic<int> whole[4]{};
        std::atomic<int> other{0};
        void OnLogLine(const std::string& line) override
        {
            // Plain or CSV (the text quoted), as the record in force says.
            for (int t = 0; t < 4; ++t)
            {
                for (const std::string& end :
                     {"| line " + std::to_string(t) + "\n", ",\"line " + std::to_string(t) + "\"\n"})
                {
                    if (line.size() > end.size() &&
                        line.compare(line.size() - end.size(), end.size(), end) == 0)
                    {
                        ++whole[t];
                        return;
                    }
                }
            }
            ++other;
        }
        bool EachWrote() const
        {
            for (const auto& count : whole)
            {
                if (count.load() == 0)
                    return false;
            }
            return true;
        }
    } lines;
    // Set before any writer starts, so no line of theirs reaches the unlocked recorder.
    Logger().SetOutput(&lines);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back(
            [&stop, t]
            {
                const std::string category = "cat" + std::to_string(t);
                while (!stop.load())
                    Logger().Log(category, kLogWarning, "line ", t);
            });
    // At least 2000 reloads, and on until every writer has been heard.
    int reloads = 0;
    // The second condition keeps reloading on a slow machine until all four writers have had a
    // line through.
    for (; reloads < 2000 || !lines.EachWrote(); ++reloads)
    {
        // The layout alternates between CSV and plain. The level of "cat0" cycles through 0 to 6,
        // so its warnings pass only while it is 3 or lower.
        EnableRelease(false, reloads % 2 == 0, {{"cat0", reloads % 7}, {"cat1", 3}});
        if (reloads % 10 == 0)
            Logger().SetCategoryLevel("cat2", reloads % 7);
    }
    stop = true;
    for (auto& w : writers)
        w.join();
    // Only after the joins, since a writer could still be calling into lines, which is local to
    // this test.
    Logger().SetOutput(&mListener);
    EXPECT_EQ(lines.other.load(), 0);
    // The loop counter is one past the last reload. After 2000 reloads the last index is 1999, and
    // 1999 % 7 is 4: "cat0" passes at error and is blocked at warning.
    const int last = (reloads - 1) % 7;
    EXPECT_TRUE(Logger().ShouldLog("cat0", last));
    // At 0 there is no lower level to test.
    EXPECT_TRUE(last == 0 || !Logger().ShouldLog("cat0", last - 1)) << last;
    EXPECT_TRUE(Logger().ShouldLog("cat1", kLogWarning));
    EXPECT_FALSE(Logger().ShouldLog("cat1", kLogNotice));
}

} // namespace
} // namespace Brenvik
