#include "Watchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace Brenvik::vst3host
{
namespace
{

using namespace std::chrono_literals;

TEST(WatchdogTest, CallsWithinTheLimitPassHoweverLongTheRun)
{
    Watchdog watchdog(100ms);
    for (int call = 0; call < 10; ++call)
    {
        Watchdog::Guard guard(watchdog, "a call");
        std::this_thread::sleep_for(20ms);
    }
    // Disarmed: idle time does not count.
    std::this_thread::sleep_for(200ms);
}

TEST(WatchdogTest, AHungCallEndsTheProcessWithAMessage)
{
    EXPECT_EXIT(
        {
            Watchdog watchdog(50ms);
            Watchdog::Guard guard(watchdog, "processing an audio block");
            std::this_thread::sleep_for(10s);
        },
        testing::ExitedWithCode(kExitHung), "processing an audio block did not finish within 0.05 s");
}

} // namespace
} // namespace Brenvik::vst3host
