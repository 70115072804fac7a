/*
 * Checks the settings parser at three levels: the text of a configuration file, the interpretation
 * of individual values, and the precedence between file and environment. The first two work on
 * in-memory text and maps, so they need neither files nor environment variables. The last one
 * changes the process environment and writes a real file, because loading is what joins the two
 * sources.
 */
#include "basictools/perf/PerfLoggerConf.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik
{
namespace
{

// Runs the reader on a plain map in place of the environment and file. A key missing from the map
// answers as not set, which differs from a key holding empty text. Callers that do not care about
// messages leave the pointer null.
PerfLoggerConf ReadFrom(const std::map<std::string, std::string>& values, std::string* errors = nullptr)
{
    PerfLoggerConf conf;
    std::ostringstream messages;
    conf.Read(
        [&values](const std::string& key) -> std::optional<std::string>
        {
            const auto found = values.find(key);
            if (found == values.end())
                return std::nullopt;
            return found->second;
        },
        messages);
    if (errors)
        *errors = messages.str();
    return conf;
}

TEST(PerfLoggerConfTest, ConfLinesKeepOnlyPerfKeysWithTheirValueRules)
{
    // Each line exercises one rule: leading blanks and tabs are skipped, an unclosed quote runs to
    // the line's end, text after a closing quote is dropped, and the second PERF_LOGGER replaces
    // the first. "PERF_" alone is a valid key, while "PERF" lacks the underscore and is ignored.
    std::istringstream text("LogInRelease 1\n"
                            "PERF_LOGGER 1\n"
                            "  PERF_HISTO \t process   # the whole block\n"
                            "# PERF_HISTO_MIN 3ms\n"
                            "/PERF_HISTO_MAX 9ms\n"
                            "PERF_HISTO_MIN 20%/comment\n"
                            "PERF_HISTO_CHARSET \"Fill Block\n"
                            "PERF_HISTO_NB_BARS \"12\" trailing\n"
                            "PERF_LOGGER 0\n"
                            "PERF_LOGGER_COLOR\n"
                            "PERF_ 7\n"
                            "PERF 8\n"
                            "somethingPERF_HISTO_HEIGHT 9\n");
    const auto values = PerfLoggerConf::ReadConfLines(text);
    const std::map<std::string, std::string> expected{
        {"PERF_LOGGER", "0"},
        {"PERF_HISTO", "process"},
        {"PERF_HISTO_MIN", "20%"},
        {"PERF_HISTO_CHARSET", "Fill Block"},
        {"PERF_HISTO_NB_BARS", "12"},
        {"PERF_LOGGER_COLOR", ""},
        {"PERF_", "7"},
    };
    EXPECT_EQ(values, expected);
}

// One row of the table below: the input settings and the complete result expected from them,
// including the exact error text. An empty error text means that nothing may be printed.
struct ReadCase
{
    const char* label;
    std::map<std::string, std::string> values;
    bool enabled;
    bool colour;
    float minRatio;
    float maxRatio;
    int64_t minDuration;
    int64_t maxDuration;
    int32_t charset;
    const char* errors;
};

TEST(PerfLoggerConfTest, SettingsAndTheirErrors)
{
    const std::map<std::string, std::string> histo{{"PERF_HISTO", "process"}};
    // Adds the histogram column, without which the reader would return before looking at bounds or
    // charset. insert keeps keys already present, so a row could still supply its own column.
    auto with = [&histo](std::map<std::string, std::string> extra)
    {
        extra.insert(histo.begin(), histo.end());
        return extra;
    };
    // Bounds are in nanoseconds and ratios are fractions. " 2e1us" is 20 times 1000, so 20000. In
    // the too-big row the two values fail at different steps: 1e19 already exceeds 2^63, about
    // 9.22e18, whereas 1e10 fits and only overflows once multiplied by 1000000000 for seconds. In
    // the mixed row the percentage minimum stands and the maximum becomes 100%, stored as 1.
    const ReadCase cases[] = {
        {"nothing set", {}, false, true, 0.f, 100.f, 0, 1000000, 0, ""},
        {"enabled only by 1",
         {{"PERF_LOGGER", "true"}, {"PERF_LOGGER_COLOR", "no"}},
         false,
         true,
         0.f,
         100.f,
         0,
         1000000,
         0,
         ""},
        {"enabled, colour off",
         {{"PERF_LOGGER", "1"}, {"PERF_LOGGER_COLOR", "0"}},
         true,
         false,
         0.f,
         100.f,
         0,
         1000000,
         0,
         ""},
        {"no histogram column: the rest is not read",
         {{"PERF_HISTO", ""}, {"PERF_HISTO_MIN", "1%"}, {"PERF_HISTO_CHARSET", "bad"}},
         false,
         true,
         0.f,
         100.f,
         0,
         1000000,
         0,
         ""},
        {"bounds missing", with({{"PERF_HISTO_MIN", "5ms"}}), false, true, 0.f, 1.f, 0, 1000000, 0,
         "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty.\n"},
        {"ratios", with({{"PERF_HISTO_MIN", "20%"}, {"PERF_HISTO_MAX", "120%"}}), false, true, 0.2f, 1.2f, 0,
         1000000, 0, ""},
        {"durations truncated before scaling",
         with({{"PERF_HISTO_MIN", "1.5ms"}, {"PERF_HISTO_MAX", " 2e1us"}}), false, true, 0.f, 100.f, 1000000,
         20000, 0, ""},
        {"mixed units", with({{"PERF_HISTO_MIN", "5%"}, {"PERF_HISTO_MAX", "2ms"}}), false, true, 0.05f, 1.f,
         0, 1000000, 0, "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit.\n"},
        {"unknown unit", with({{"PERF_HISTO_MIN", "3s"}, {"PERF_HISTO_MAX", "5min"}}), false, true, 0.f,
         100.f, 3000000000, 1000000, 0,
         "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, "
         "s.\n"},
        {"number too big", with({{"PERF_HISTO_MIN", "1e19ns"}, {"PERF_HISTO_MAX", "1e10s"}}), false, true,
         0.f, 100.f, 0, 1000000, 0,
         "PerfLogger error: 1e+19ns is too big for a measure duration.\n"
         "PerfLogger error: 1e+10s is too big for a measure duration.\n"},
        {"charsets",
         with({{"PERF_HISTO_CHARSET", "Ascii"}, {"PERF_HISTO_MIN", "0ns"}, {"PERF_HISTO_MAX", "1ms"}}), false,
         true, 0.f, 100.f, 0, 1000000, 2, ""},
        {"unknown charset",
         with({{"PERF_HISTO_CHARSET", "Dots"}, {"PERF_HISTO_MIN", "0ns"}, {"PERF_HISTO_MAX", "1ms"}}), false,
         true, 0.f, 100.f, 0, 1000000, 0, "PerfLogger error: unknown PERF_HISTO_CHARSET : Dots\n"},
    };
    for (const ReadCase& c : cases)
    {
        // Names the failing row in the output, since all rows share the same checks.
        SCOPED_TRACE(c.label);
        std::string errors;
        const PerfLoggerConf conf = ReadFrom(c.values, &errors);
        EXPECT_EQ(conf.enabled, c.enabled);
        EXPECT_EQ(conf.colour, c.colour);
        // Ratios go through a multiplication by 0.01 and a narrowing to float, so they are
        // compared with a tolerance of a few units in the last place.
        EXPECT_FLOAT_EQ(conf.minRatio, c.minRatio);
        EXPECT_FLOAT_EQ(conf.maxRatio, c.maxRatio);
        EXPECT_EQ(conf.minDuration, c.minDuration);
        EXPECT_EQ(conf.maxDuration, c.maxDuration);
        EXPECT_EQ(conf.charset, c.charset);
        // Comparing the whole text also catches extra messages and a changed order.
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(PerfLoggerConfTest, HeightAndBarCountAreReadAsGivenEmptyKeepsDefault)
{
    // Both bounds are given so that reading runs through to the end without the missing-bounds
    // error.
    const PerfLoggerConf given = ReadFrom({{"PERF_HISTO", "p"},
                                           {"PERF_HISTO_HEIGHT", "7"},
                                           {"PERF_HISTO_NB_BARS", "-3"},
                                           {"PERF_HISTO_MIN", "0ns"},
                                           {"PERF_HISTO_MAX", "1ms"}});
    EXPECT_EQ(given.height, 7);
    EXPECT_EQ(given.barCount, -3); // clamped where a histogram takes it up
    // Empty text for the height and no entry at all for the bar count both lead to the defaults, 4
    // and 10.
    const PerfLoggerConf empty = ReadFrom({{"PERF_HISTO", "p"},
                                           {"PERF_HISTO_HEIGHT", ""},
                                           {"PERF_HISTO_MIN", "0ns"},
                                           {"PERF_HISTO_MAX", "1ms"}});
    EXPECT_EQ(empty.height, 4);
    EXPECT_EQ(empty.barCount, 10);
}

// The environment wins over "log.conf", even when it holds an empty value.
TEST(PerfLoggerConfTest, EnvironmentWinsOverLogConf)
{
    const ::Brenvik::testing::TempFolder temp;
    const std::filesystem::path folder(temp.Path());
    const std::string confPath = (folder / "log.conf").string();
    {
        // The inner scope closes the stream, so the text is on disk before the first load.
        std::ofstream conf(confPath);
        conf << "PERF_LOGGER 1\nPERF_LOGGER_COLOR 0\n";
    }
    const char* saved = getenv("PERF_LOGGER");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // changed or removed.
    const std::string savedValue = saved ? saved : "";
    unsetenv("PERF_LOGGER_COLOR");

    PerfLoggerConf conf;
    unsetenv("PERF_LOGGER");
    conf.Load(confPath);
    // With both variables unset, the file alone supplies the values.
    EXPECT_TRUE(conf.enabled);
    EXPECT_FALSE(conf.colour);

    setenv("PERF_LOGGER", "0", 1);
    // The same object is loaded again; reading resets it first, so nothing carries over from the
    // previous load.
    conf.Load(confPath);
    EXPECT_FALSE(conf.enabled);

    setenv("PERF_LOGGER", "", 1);
    conf.Load(confPath);
    EXPECT_FALSE(conf.enabled);

    // Colour is the telling check here: it returns to its default because the file's 0 is gone.
    // PERF_LOGGER is still set to empty text, which keeps logging off.
    conf.Load((folder / "missing.conf").string());
    EXPECT_FALSE(conf.enabled);
    EXPECT_TRUE(conf.colour);

    if (saved)
        setenv("PERF_LOGGER", savedValue.c_str(), 1);
    else
        unsetenv("PERF_LOGGER");
}

} // namespace
} // namespace Brenvik
