/*
 * Checks that a timer reports once when its scope ends, to the log and to the manager with nearly
 * the same value, and that it does without a manager. Each timer lives in an inner block, so its
 * destructor has run before the checks read the capture and the recorded measures.
 */
#include "ScopedTimer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::JuceBrenvikLib::Performance
{
namespace
{

class RecordingManager : public IPerformanceManager
{
public:
    struct Measure
    {
        std::string name;
        std::string unit;
        float value;
    };
    void RecordMeasure(const std::string& name, const std::string& unit, float value) override
    {
        mMeasures.push_back({name, unit, value});
    }
    // Filled without a lock, as the timers here end on the test's own thread.
    std::vector<Measure> mMeasures;
};

TEST(ScopedTimerTest, LogsInTimingAndReportsTheSameMilliseconds)
{
    testing::LogCapture capture({"timing"}, kLogInfo);
    // Declared outside the timer's block because the timer's destructor calls it.
    RecordingManager manager;
    {
        ScopedTimer timer("BaseController::createView", &manager, kLogInfo);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_EQ(manager.mMeasures.size(), 1u);
    EXPECT_EQ(manager.mMeasures[0].name, "BaseController::createView");
    EXPECT_EQ(manager.mMeasures[0].unit, "ms");
    // The sleep lasts at least 3 ms and the cast to whole milliseconds rounds down, so 3 is the
    // lowest possible value; a busy machine may give more.
    EXPECT_GE(manager.mMeasures[0].value, 3.0f);

    const std::vector<std::string> lines = capture.Matching("BaseController::createView : ");
    ASSERT_EQ(lines.size(), 1u);
    // The "::" in the name has no spaces round it, so the search stops at the separator, and the 3
    // skips its characters.
    const size_t at = lines[0].find(" : ") + 3;
    EXPECT_NEAR(std::stof(lines[0].substr(at)), manager.mMeasures[0].value, 1.0f);
    EXPECT_NE(lines[0].find(" timing "), std::string::npos);
}

TEST(ScopedTimerTest, WithoutAManagerOnlyLogs)
{
    testing::LogCapture capture({"timing"}, kLogInfo);
    {
        ScopedTimer timer("Load preset", nullptr, kLogNotice);
    }
    {
        ScopedTimer quiet("Below the threshold", nullptr, kLogDebug);
    }
    EXPECT_EQ(capture.Matching("Load preset : 0 ms").size(), 1u);
    EXPECT_TRUE(capture.Matching("Below the threshold").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::Performance
