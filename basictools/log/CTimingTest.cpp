/*
 * Runs three stopwatches in scopes of their own and checks the lines their destructors leave in a
 * log capture.
 */
#include "basictools/log/CTiming.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "basictools/testing/LogCapture.h"

namespace Brenvik
{
namespace
{

TEST(CTimingTest, LogsNameAndElapsedTimeWhenTheScopeEnds)
{
    Brenvik::testing::LogCapture capture({"timing"});
    {
        CTiming timing("timing", kLogNotice, "Read Parameter XML a.xml");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Still inside the scope, so nothing may have been logged yet.
        EXPECT_TRUE(capture.Matching("Read Parameter XML").empty());
    }
    {
        CTiming fine("timing", kLogInfo, "Fine", true);
    }
    {
        // The capture is set up for "timing" alone, so this category must leave no line.
        CTiming silent("other", kLogInfo, "Silent");
    }
    const std::vector<std::string> lines = capture.Matching("Read Parameter XML a.xml : ");
    // An assertion that ends the test, since the next lines index the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" ms"), std::string::npos);
    // The sleep lasts at least 5 ms, so a measure of 0 ms would mean the clock was read wrongly.
    EXPECT_EQ(lines[0].find("Read Parameter XML a.xml : 0 ms"), std::string::npos);
    EXPECT_EQ(capture.Matching("Fine : ").size(), 1u);
    EXPECT_NE(capture.Matching("Fine : ")[0].find(" micros\n"), std::string::npos);
    EXPECT_TRUE(capture.Matching("Silent").empty());
}

} // namespace
} // namespace Brenvik
