#include "Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Brenvik::vst3host
{
namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The decision is asked at chosen instants; the limit is long enough that
// the watch thread itself never fires during the test.
TEST(WatchdogTest, OnlyACallStillArmedAtItsDeadlineHasHung)
{
    constexpr auto kLimit = 1h;
    Watchdog watchdog(kLimit);
    EXPECT_FALSE(watchdog.IsHung(Clock::now() + 2 * kLimit)) << "nothing armed";
    for (int call = 0; call < 3; ++call)
    {
        const auto before = Clock::now();
        Watchdog::Guard guard(watchdog, "a call");
        const auto after = Clock::now();
        EXPECT_FALSE(watchdog.IsHung(before + kLimit - 1ms)) << "within the limit";
        EXPECT_TRUE(watchdog.IsHung(after + kLimit)) << "at the limit";
    }
    // Disarmed: idle time does not count.
    EXPECT_FALSE(watchdog.IsHung(Clock::now() + 2 * kLimit));
}

TEST(WatchdogTest, AHungCallEndsTheProcessWithAMessage)
{
    EXPECT_EXIT(
        {
            Watchdog watchdog(50ms);
            Watchdog::Guard guard(watchdog, "processing an audio block");
            // Hangs until the watchdog ends the process.
            for (;;)
                std::this_thread::sleep_for(1s);
        },
        ::testing::ExitedWithCode(kExitHung), "processing an audio block did not finish within 0.05 s");
}

} // namespace
} // namespace Brenvik::vst3host
