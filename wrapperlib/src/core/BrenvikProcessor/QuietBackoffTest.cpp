/*
 * Feeds QuietBackoff rows of busy and quiet ticks and checks the period it ends on.
 */
#include "wrapperlib/src/core/BrenvikProcessor/QuietBackoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace Brenvik::WrapperLib
{
namespace
{

TEST(QuietBackoffTest, SlowsDownAfterQuietTicksAndSpeedsUpAtTheFirstWork)
{
    struct Case
    {
        const char* what;
        std::vector<bool> ticks;
        int32_t period;
    };
    // With a limit of 3, the row quiet, quiet, work, quiet, quiet counts 1, 2, 0, 1, 2 and so
    // stays at 20.
    const Case cases[] = {
        {"no tick yet", {}, 20},
        {"quiet, not yet long enough", {false, false}, 20},
        {"quiet for three ticks", {false, false, false}, 250},
        {"and longer", {false, false, false, false, false}, 250},
        {"work resets the count", {false, false, true, false, false}, 20},
        {"work after idling", {false, false, false, false, true}, 20},
        {"idle again after work", {false, false, false, true, false, false, false}, 250},
    };
    for (const Case& c : cases)
    {
        QuietBackoff backoff(20, 250, 3);
        // Taken before the loop, so that the row without ticks checks the starting period.
        int32_t period = backoff.Period();
        for (const bool busy : c.ticks)
            period = backoff.AfterTick(busy);
        EXPECT_EQ(period, c.period) << c.what;
        // Asking for the period must not count as a tick.
        EXPECT_EQ(backoff.Period(), c.period) << c.what;
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
