/*
 * Checks that a ScopedTimer delivers one measure both to its manager and to the log, and that it
 * works without a manager. A fake manager stores the reports, a stepping clock makes the elapsed
 * time exact, and LogCapture supplies the log lines, from which a helper extracts the number.
 */
#include "ScopedTimer.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::JuceBrenvikLib::Performance
{
namespace
{

// Keeps the calls in order without merging equal names, so a timer that reported twice would show
// up as two measures.
class RecordingManager : public IPerformanceManager
{
public:
    struct Measure
    {
        std::string name;
        std::string unit;
        float value;
    };
    void SetNamedDataPoint(const std::string& name, const std::string& unit, float value) override
    {
        mMeasures.push_back({name, unit, value});
    }
    std::vector<Measure> mMeasures;
};

// A clock that moves 3.7 ms on each reading.
std::chrono::steady_clock::time_point SteppingClock()
{
    // The static value carries over between calls and tests, so only differences between readings
    // mean anything.
    static std::chrono::steady_clock::time_point now{};
    now += std::chrono::microseconds(3700);
    return now;
}

// The number of milliseconds a "name : N ms" line gives, or -1.
long LoggedMilliseconds(const std::string& line, const std::string& name)
{
    const size_t at = line.find(name + " : ");
    const size_t unit = line.rfind(" ms");
    if (at == std::string::npos || unit == std::string::npos)
        return -1;
    // The 3 is the length of " : ". A fraction such as 3.7 gives -1 because of its point, so only
    // whole numbers pass.
    const std::string number = line.substr(at + name.size() + 3, unit - at - name.size() - 3);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stol(number);
}

TEST(ScopedTimerTest, LogsInTimingAndReportsTheElapsedWholeMilliseconds)
{
    Brenvik::testing::LogCapture capture({"timing"}, kLogInfo);
    RecordingManager manager;
    {
        // The inner block ends the timer's life before the checks, since the destructor does the
        // reporting.
        ScopedTimer timer("BaseController::createView", &manager, kLogInfo, &SteppingClock);
    }
    ASSERT_EQ(manager.mMeasures.size(), 1u);
    EXPECT_EQ(manager.mMeasures[0].name, "BaseController::createView");
    EXPECT_EQ(manager.mMeasures[0].unit, "ms");
    // Start and stop read 3.7 ms apart, and duration_cast cuts that to 3; rounding to nearest
    // would give 4.
    EXPECT_EQ(manager.mMeasures[0].value, 3.0f) << "whole milliseconds, rounded down";

    const std::vector<std::string> lines = capture.Matching("BaseController::createView : ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LoggedMilliseconds(lines[0], "BaseController::createView"), 3) << lines[0];
    EXPECT_NE(lines[0].find(" timing "), std::string::npos);
}

TEST(ScopedTimerTest, WithoutAManagerOnlyLogs)
{
    Brenvik::testing::LogCapture capture({"timing"}, kLogInfo);
    {
        ScopedTimer timer("Load preset", nullptr, kLogNotice);
    }
    {
        ScopedTimer quiet("Below the threshold", nullptr, kLogDebug);
    }
    const std::vector<std::string> lines = capture.Matching("Load preset : ");
    ASSERT_EQ(lines.size(), 1u);
    // The real clock runs here, so the value is unknown; 0 or more only shows that the line could
    // be parsed.
    EXPECT_GE(LoggedMilliseconds(lines[0], "Load preset"), 0) << lines[0];
    EXPECT_TRUE(capture.Matching("Below the threshold").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::Performance
