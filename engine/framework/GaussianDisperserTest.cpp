#include "engine/framework/GaussianDisperser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/framework/SeedClock.h"

namespace Brenvik::dsp
{
namespace
{

std::vector<float> TableFor(int32_t seed, float deviation = 1.0f, size_t entries = 16)
{
    GaussianDisperser disperser(0.0f, deviation);
    disperser.values.assign(entries, 0.0f);
    disperser.SetSeed(seed);
    return disperser.values;
}

// Fixed clock readings for the tests that seed from the clock.
uint32_t gSeconds = 0;
uint32_t gCount = 0;
uint32_t FixedClock(SeedClock clock)
{
    return clock == SeedClock::CalendarSeconds ? gSeconds : gCount;
}

class FixedSeedClock
{
public:
    FixedSeedClock(uint32_t seconds, uint32_t count)
    {
        gSeconds = seconds;
        gCount = count;
        SetSeedClockHook(&FixedClock);
    }
    ~FixedSeedClock() { SetSeedClockHook(nullptr); }
};

TEST(GaussianDisperserTest, SeedsAreReproducible)
{
    EXPECT_EQ(TableFor(5), TableFor(5));
    EXPECT_NE(TableFor(5), TableFor(6));

    // Box-Muller over the two xorshift generators, worked out independently
    // in double precision for seed 5.
    const std::vector<float> table = TableFor(5);
    EXPECT_NEAR(table[0], 2.1872219, 1e-4);
    EXPECT_NEAR(table[1], 0.3694322, 1e-4);
    EXPECT_NEAR(table[2], -0.4596570, 1e-4);

    GaussianDisperser shifted(3.0f, 1.0f);
    shifted.values.assign(16, 0.0f);
    shifted.SetSeed(5);
    EXPECT_EQ(shifted.lastSeed, 5);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(shifted.values[i], table[i] + 3.0f);
}

TEST(GaussianDisperserTest, SeedsOneToNinetyNineFollowTheDeviation)
{
    // A small seed starts the first generator near 0, so the first draw of a
    // table is wide (about 2.3 deviations over these seeds); the later ones
    // follow the deviation.
    constexpr float kDeviation = 0.02f;
    double sum = 0.0;
    double squares = 0.0;
    double firstSquares = 0.0;
    int count = 0;
    for (int32_t seed = 1; seed <= 99; ++seed)
    {
        const std::vector<float> table = TableFor(seed, kDeviation);
        firstSquares += static_cast<double>(table[0]) * table[0];
        for (size_t i = 1; i < table.size(); ++i)
        {
            sum += table[i];
            squares += static_cast<double>(table[i]) * table[i];
            ++count;
        }
    }
    const double mean = sum / count;
    const double sigma = std::sqrt(squares / count - mean * mean);
    EXPECT_NEAR(mean, 0.0, 0.1 * kDeviation);
    EXPECT_NEAR(sigma, kDeviation, 0.1 * kDeviation);
    EXPECT_NEAR(std::sqrt(firstSquares / 99), 2.34 * kDeviation, 0.05 * kDeviation);
}

TEST(GaussianDisperserTest, TruncatedValuesStayWithinTheLimit)
{
    GaussianDisperser disperser(1.0f, 0.5f);
    disperser.truncated = true;
    disperser.limit = 2.0f;
    disperser.values.assign(16, 0.0f);
    for (int32_t seed = 1; seed <= 99; ++seed)
    {
        disperser.SetSeed(seed);
        for (float value : disperser.values)
            EXPECT_LE(std::abs(value - 1.0f), 1.0f) << seed;
    }

    // A bound of zero can never be met by a draw: the value is held at the
    // mean rather than drawn forever.
    disperser.limit = 0.0f;
    disperser.SetSeed(7);
    for (float value : disperser.values)
        EXPECT_EQ(value, 1.0f);
}

TEST(GaussianDisperserTest, ClockSeedsComeThroughTheHook)
{
    // Seed 0 draws from the calendar second: equal within a second, new in
    // the next one; a zero second falls back to the clock count.
    {
        FixedSeedClock clock(1000, 1);
        const std::vector<float> first = TableFor(0);
        EXPECT_EQ(first, TableFor(0));
        gSeconds = 1001;
        EXPECT_NE(first, TableFor(0));
        gSeconds = 0;
        const std::vector<float> fromCount = TableFor(0);
        gCount = 2;
        EXPECT_NE(fromCount, TableFor(0));
        EXPECT_TRUE(
            std::all_of(fromCount.begin(), fromCount.end(), [](float v) { return std::isfinite(v); }));
    }

    // The one seed whose second state would start at 0 takes the clock count
    // there instead.
    constexpr int32_t kZeroSecondState = 1642046497;
    FixedSeedClock clock(1000, 111);
    const std::vector<float> first = TableFor(kZeroSecondState);
    EXPECT_EQ(first, TableFor(kZeroSecondState));
    gCount = 222;
    EXPECT_NE(first, TableFor(kZeroSecondState));
    gCount = 0;
    const std::vector<float> zeroCount = TableFor(kZeroSecondState);
    EXPECT_TRUE(std::all_of(zeroCount.begin(), zeroCount.end(), [](float v) { return std::isfinite(v); }));
}

TEST(GaussianDisperserTest, EmptyTableOnlyRecordsTheSeed)
{
    GaussianDisperser disperser(0.0f, 1.0f);
    disperser.SetSeed(42);
    EXPECT_TRUE(disperser.values.empty());
    EXPECT_EQ(disperser.lastSeed, 42);

    TableDisperser table;
    table.values = {0.5f, -0.5f};
    table.SetSeed(3);
    EXPECT_EQ(table.values, (std::vector<float>{0.5f, -0.5f}));
}

} // namespace
} // namespace Brenvik::dsp
