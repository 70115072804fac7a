/*
 * Runs the logger as a program would, by registering measure sets and watching its reference
 * count, its thread and its printed report. Every test starts with the logger's environment
 * variables removed and gets a temporary folder. Settings are put in place before the first set is
 * registered, since that registration creates the logger and the logger reads them then. Sets are
 * released before the fixture restores the environment, so each test gets a new logger.
 */
#include "basictools/perf/PerfLogger.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"

namespace Brenvik
{
namespace
{

// Variables cleared before and after each test; one left out would let the developer's own shell
// influence the results.
const char* const kSettings[] = {"PERF_LOGGER",       "PERF_LOGGER_COLOR",  "PERF_HISTO",
                                 "PERF_HISTO_HEIGHT", "PERF_HISTO_NB_BARS", "PERF_HISTO_CHARSET",
                                 "PERF_HISTO_MIN",    "PERF_HISTO_MAX"};

// Looks through the names Linux publishes for the threads of this process. A thread that ends
// during the scan gives an unreadable or empty name and simply does not match.
bool ThreadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        if (text == name)
            return true;
    }
    return false;
}

class PerfLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* key : kSettings)
        {
            // Only variables that existed are saved, so that tear-down can tell an absent variable
            // from an empty one.
            if (const char* value = getenv(key))
                mSaved.emplace_back(key, value);
            unsetenv(key);
        }
        mTemp.emplace();
        mFolder = mTemp->Path();
    }
    void TearDown() override
    {
        // Removes everything first, because a test may have set variables that were absent before
        // and are not in the saved list.
        for (const char* key : kSettings)
            unsetenv(key);
        for (const auto& [key, value] : mSaved)
            setenv(key.c_str(), value.c_str(), 1);
        // The path is static and would otherwise carry over into the next test's logger.
        PerfLogger::SetLogConfPath("");
        mTemp.reset();
    }

    std::vector<std::pair<std::string, std::string>> mSaved;
    std::optional<::Brenvik::testing::TempFolder> mTemp;
    std::filesystem::path mFolder;
};

TEST_F(PerfLoggerTest, DisabledStartsNoThreadButStillCalibrates)
{
    // The counter's rate is measured once per process, by whichever set came
    // first: a disabled logger's sets get it too.
    PerfLogger::SetHolder set = PerfLogger::Register({"process"}, 1);
    EXPECT_GT(set->GetTickFactor(), 0.0);
    // The single reference is the one held by the set.
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::GetRefCount(), 1);
    {
        // This temporary reference ends with the block; if it lived on, the count could not reach
        // zero after the set is released.
        CRefCountedSingleton<PerfLogger>::Ref logger;
        EXPECT_FALSE(logger->IsReportThreadRunning());
    }
    set->Start(0);
    set->Stop(0);
    // Both buffers are summed, so the check does not depend on which one is active.
    EXPECT_EQ(set->GetStatistics(0, 0).count + set->GetStatistics(1, 0).count, 0u);
    set.reset();
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::GetRefCount(), 0);
    EXPECT_FALSE(ThreadNamed("PerfLogger"));
}

TEST_F(PerfLoggerTest, HistogramOnlyForTheNamedColumnOfAnySet)
{
    setenv("PERF_HISTO", "slot1", 1);
    setenv("PERF_HISTO_MIN", "10%", 1);
    // Equal bounds would give a range of zero width, so enabling the histogram raises the maximum
    // by 1: 0.1 becomes 1.1.
    setenv("PERF_HISTO_MAX", "10%", 1);
    PerfLogger::SetHolder without = PerfLogger::Register({"process", "slot0"}, 1);
    PerfLogger::SetHolder with = PerfLogger::Register({"slot0", "slot1"}, 1);
    EXPECT_FALSE(without->IsHistogramEnabled());
    EXPECT_TRUE(with->IsHistogramEnabled());
    EXPECT_FLOAT_EQ(with->GetHistogramSettings().minRatio, 0.1f);
    EXPECT_FLOAT_EQ(with->GetHistogramSettings().maxRatio, 1.1f);
}

// The logger's own settings come from "log.conf" when the environment is
// silent.
TEST_F(PerfLoggerTest, ReadsLogConfWhenCreated)
{
    const std::string confPath = (mFolder / "log.conf").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the logger opens it.
    std::ofstream(confPath) << "PERF_HISTO process\nPERF_HISTO_MIN 0us\nPERF_HISTO_MAX 2ms\n";
    PerfLogger::SetLogConfPath(confPath);
    PerfLogger::SetHolder set = PerfLogger::Register({"process"}, 1);
    ASSERT_TRUE(set->IsHistogramEnabled());
    EXPECT_EQ(set->GetHistogramSettings().maxDuration, 2000000);
}

// Prints from the named report thread within one period, to the standard
// output (redirected into a file here).
TEST_F(PerfLoggerTest, EnabledReportThreadPrintsLinesAndHistogram)
{
    setenv("PERF_LOGGER", "1", 1);
    setenv("PERF_LOGGER_COLOR", "0", 1);
    setenv("PERF_HISTO", "process", 1);
    setenv("PERF_HISTO_MIN", "0us", 1);
    setenv("PERF_HISTO_MAX", "100ms", 1);
    setenv("PERF_HISTO_CHARSET", "Ascii", 1);

    const std::string outputPath = (mFolder / "stdout.txt").string();
    // Text still buffered must leave before the descriptor is swapped, or it would end up in the
    // test's file.
    std::cout.flush();
    fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int file = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    close(file);

    bool namedThread = false;
    bool firstPass = false;
    std::string text;
    {
        // The set lives in this block so that its release, and with it the end of the report
        // thread, comes before the check that the thread is gone.
        PerfLogger::SetHolder set = PerfLogger::Register({"process", "slot0"}, 1);
        // The report thread's first pass runs as it starts and flips the
        // buffers; measure after it so that all three samples land in the
        // next report.
        {
            CRefCountedSingleton<PerfLogger>::Ref logger;
            firstPass = Brenvik::testing::WaitFor([&] { return logger->GetCurrentBufferIndex() != 0; });
        }
        for (int i = 0; i < 3; ++i)
        {
            set->Start(0);
            usleep(1000);
            set->Stop(0);
        }
        // The next report comes one period later.
        const auto reported = [&]
        {
            // The result is sticky: seeing the thread in one poll is enough.
            namedThread = namedThread || ThreadNamed("PerfLogger");
            std::ifstream input(outputPath);
            std::stringstream content;
            content << input.rdbuf();
            text = content.str();
            // A name followed by a colon and newline heads the histogram; the statistics line has
            // "process|" instead.
            return text.find("process:\n") != std::string::npos;
        };
        Brenvik::testing::WaitFor(reported, std::chrono::milliseconds(PerfLogger::kReportPeriodMs) +
                                                Brenvik::testing::kEventWait);
    }
    const bool threadGone = !ThreadNamed("PerfLogger");

    // Flushes into the file before the original output returns. The expectations come after that,
    // so their messages reach the real output.
    std::cout.flush();
    fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);

    EXPECT_TRUE(firstPass) << "the report thread never ran";
    EXPECT_TRUE(namedThread);
    EXPECT_TRUE(threadGone);
    EXPECT_NE(text.find("process| Avg: "), std::string::npos) << text;
    EXPECT_NE(text.find(", N: 3.\n"), std::string::npos) << text;
    // The second column was never measured, so it must not get a line.
    EXPECT_EQ(text.find("slot0"), std::string::npos) << text;
    EXPECT_NE(text.find("process:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("us |"), std::string::npos) << text;
}

} // namespace
} // namespace Brenvik
