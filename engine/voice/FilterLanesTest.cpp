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

void ExpectLanesMatchScalar(const CurveRow& row, FilterTestVec lanes, float (*scalar)(float))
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
        ExpectLanesMatchScalar(row, FilterLaneMath::SaturateFine(FilterTestLoad(row)), SaturateFine);
    }
}

TEST(FilterLanesTest, FineLimiterLanesMatchTheScalarCurveOnBothBranches)
{
    const CurveRow rows[] = {
        {"all polynomial", {0.0f, -3.0f, 1.0f, 7.9f, 4.0f, -1.0f, 2.5f, 7.99f}},
        {"first lane logarithmic", {8.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
        {"last lane logarithmic", {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 1000.0f}},
        {"dead lanes", {-3.4f, -10.0f, 0.5f, 9.0f, -3.3414595f, -3.34146f, 12.0f, 3.0f}},
        {"NaN lane", {1.0f, 2.0f, kFilterTestNaN, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}},
    };
    for (const CurveRow& row : rows)
    {
        ASSERT_EQ(row.lanes.size(), kFilterTestLanes);
        ExpectLanesMatchScalar(row, FilterLaneMath::Limiter<kFilterAccuracyFine>(FilterTestLoad(row)),
                               Limiter<kFilterAccuracyFine>);
    }
}

} // namespace
} // namespace Brenvik::Processor
