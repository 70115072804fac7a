#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/voice/FilterLanes.h"
#include "engine/voice/FilterSaturators.h"

namespace Brenvik::Processor
{
namespace
{

using FilterTestVec = Lanes::Pack<2>;
constexpr uint32_t kFilterTestLanes = FilterTestVec::kLanes;
constexpr float kFilterTestNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t FilterTestBits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Lane rows for the curves with a costly branch: every lane on the cheap
// side, one lane past it in the first or the last lane, all lanes past it,
// and NaN, so that the skipped branch is taken exactly when a lane needs it.
struct CurveRow
{
    const char* name;
    std::vector<float> lanes;
};

template <typename Scalar>
void ExpectLanesMatchScalar(const CurveRow& row, FilterTestVec lanes, Scalar scalar)
{
    alignas(16) float out[kFilterTestLanes];
    Lanes::StoreArray(lanes, out);
    for (uint32_t l = 0; l < kFilterTestLanes; ++l)
    {
        const float expected = scalar(row.lanes[l]);
        // A NaN's sign is not the arithmetic's to keep: compilers may swap
        // the operands of an addition, and x86 passes on the first NaN.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(out[l])) << row.name << ", lane " << l << " of " << row.lanes[l];
        else
            EXPECT_EQ(FilterTestBits(out[l]), FilterTestBits(expected))
                << row.name << ", lane " << l << " of " << row.lanes[l];
    }
}

FilterTestVec FilterTestLoad(const CurveRow& row)
{
    alignas(16) float in[kFilterTestLanes];
    for (uint32_t l = 0; l < kFilterTestLanes; ++l)
        in[l] = row.lanes[l];
    return Lanes::LoadArray<FilterTestVec>(in);
}

TEST(FilterLanesTest, FineSaturatorLanesMatchTheScalarCurveInsideAndPastTheKnees)
{
    const CurveRow rows[] = {
        {"all inside", {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.395f, -1.395f}},
        {"first lane above", {1.4f, 0.1f, 0.2f, 0.3f, -0.3f, -0.2f, -0.1f, 0.0f}},
        {"last lane below", {0.1f, 0.2f, 0.3f, -0.3f, -0.2f, -0.1f, 0.0f, -7.5f}},
        {"all past", {2.0f, -2.0f, 9.0f, -9.0f, 1.3951f, -1.3951f, 100.0f, -100.0f}},
        {"NaN lane", {kFilterTestNaN, 0.1f, 0.2f, 0.3f, -0.3f, -0.2f, -0.1f, 0.0f}},
    };
    for (const CurveRow& row : rows)
    {
        ASSERT_EQ(row.lanes.size(), kFilterTestLanes);
        // Both forms: a group's and a lone filter's.
        ExpectLanesMatchScalar(row, FilterLaneMath::SaturateFine<false>(FilterTestLoad(row)), SaturateFine);
        ExpectLanesMatchScalar(row, FilterLaneMath::SaturateFine<true>(FilterTestLoad(row)), SaturateFine);
    }
}

// The limiter current from the network's p at 48 kHz: dead, polynomial and
// logarithmic zones (|p| about 0.112 and 0.629 at their edges), both signs,
// zero and NaN, at the finest level and at the rectifier's.
TEST(FilterLanesTest, LimiterCurrentLanesMatchTheScalarCurveInEveryZone)
{
    Filter filter("");
    filter.SetSampleRate(48000.0f, 64);
    const TwoPoleCoefficients& k = filter.GetCoefficients().twoPole;
    auto lanesOf = [](float x) { return Lanes::Splat<FilterTestVec>(x); };
    const FilterLaneMath::LimiterLanes<FilterTestVec> lanes{lanesOf(k.l0),
                                                            lanesOf(k.l1),
                                                            lanesOf(k.l2),
                                                            lanesOf(k.l3),
                                                            lanesOf(k.deadBelow),
                                                            lanesOf(k.logFrom),
                                                            lanesOf(k.b17),
                                                            lanesOf(k.b18),
                                                            lanesOf(k.rectifierScale),
                                                            lanesOf(k.rectifierOffset)};
    const CurveRow rows[] = {
        {"all polynomial", {0.2f, -0.3f, 0.5f, -0.6f, 0.12f, -0.15f, 0.4f, 0.62f}},
        {"first lane logarithmic", {0.7f, 0.2f, 0.3f, -0.3f, 0.4f, 0.5f, -0.5f, 0.6f}},
        {"last lane logarithmic", {0.2f, 0.3f, -0.3f, 0.4f, 0.5f, -0.5f, 0.6f, -40.0f}},
        {"dead and zero lanes", {0.0f, -0.0f, 0.05f, -0.1f, 0.111f, 0.3f, 1e-20f, -0.2f}},
        {"NaN lane", {0.2f, 0.3f, kFilterTestNaN, 0.4f, 0.5f, 0.6f, -0.3f, 0.25f}},
    };
    for (const CurveRow& row : rows)
    {
        ASSERT_EQ(row.lanes.size(), kFilterTestLanes);
        ExpectLanesMatchScalar(
            row, FilterLaneMath::LimitedCurrent<kFilterAccuracyFine>(FilterTestLoad(row), lanes),
            [&k](float p) { return LimitedCurrent<kFilterAccuracyFine>(k, p); });
        ExpectLanesMatchScalar(
            row, FilterLaneMath::LimitedCurrent<kFilterAccuracyCheap>(FilterTestLoad(row), lanes),
            [&k](float p) { return LimitedCurrent<kFilterAccuracyCheap>(k, p); });
    }
    // The zones meet: the cubic at the logarithmic zone's edge is the curve there.
    EXPECT_NEAR(LimitedCurrent<kFilterAccuracyFine>(k, k.logFrom * 0.99999f),
                LimitedCurrent<kFilterAccuracyFine>(k, k.logFrom), 1e-3f * k.b17);
    EXPECT_NEAR(LimitedCurrent<kFilterAccuracyFine>(k, k.deadBelow * 1.00001f), -2.52e-9f, 1e-4f * k.b17);
}

} // namespace
} // namespace Brenvik::Processor
