/*
 * Checks the SSE log, exp, power and reciprocal routines against the double-precision library
 * functions or exact expected values. Each call broadcasts one number to all four lanes and Lane0
 * reads the lowest back, so the tests deal in plain floats. The two sweeps collect their worst
 * UlpError and compare it once at the end.
 */
#include "basictools/math/mapping/SseMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace Brenvik::MappingTools
{
namespace
{

float Lane0(__m128 v)
{
    return _mm_cvtss_f32(v);
}

double UlpError(float got, double reference)
{
    // Relative error in units of FLT_EPSILON; a zero reference would divide by zero.
    return std::fabs(got - reference) / (std::fabs(reference) * FLT_EPSILON);
}

TEST(SseMathTest, LogIsWithinAboutOneUlpOverTheFloatRange)
{
    double worst = 0.0;
    // Multiplying by 1.0137 gives each decade about 169 samples, so small values are covered as
    // densely as large ones.
    for (float x = 1e-37f; x < 1e37f; x *= 1.0137f)
    {
        const double reference = std::log(static_cast<double>(x));
        if (std::fabs(reference) > 1e-3) // relative error is meaningless around log(1) = 0
            worst = std::max(worst, UlpError(Lane0(Sse::Log(_mm_set1_ps(x))), reference));
    }
    EXPECT_LT(worst, 2.0);
    EXPECT_EQ(Lane0(Sse::Log(_mm_set1_ps(1.0f))), 0.0f);
}

TEST(SseMathTest, ExpIsWithinAboutOneUlpAndClampsItsArgument)
{
    double worst = 0.0;
    // exp(-87) is about 1.6e-38, still a normal float, so relative error keeps its meaning.
    for (float x = -87.0f; x < 88.0f; x += 0.0137f)
        worst = std::max(worst, UlpError(Lane0(Sse::Exp(_mm_set1_ps(x))), std::exp(static_cast<double>(x))));
    EXPECT_LT(worst, 2.0);
    EXPECT_EQ(Lane0(Sse::Exp(_mm_setzero_ps())), 1.0f);
    EXPECT_EQ(Lane0(Sse::Exp(_mm_set1_ps(1000.0f))), Lane0(Sse::Exp(_mm_set1_ps(88.3762626647949f))));
    EXPECT_TRUE(std::isfinite(Lane0(Sse::Exp(_mm_set1_ps(1000.0f)))));
    EXPECT_GE(Lane0(Sse::Exp(_mm_set1_ps(-1000.0f))), 0.0f);
}

TEST(SseMathTest, InvalidInputsGiveNaNAndZeroBasesGiveZero)
{
    EXPECT_TRUE(std::isnan(Lane0(Sse::Log(_mm_set1_ps(-1.0f)))));
    EXPECT_TRUE(std::isnan(Lane0(Sse::Log(_mm_set1_ps(NAN)))));
    EXPECT_TRUE(std::isnan(Lane0(Sse::Exp(_mm_set1_ps(NAN)))));
    EXPECT_EQ(Lane0(Sse::Pow(_mm_setzero_ps(), _mm_set1_ps(0.5f))), 0.0f);
    EXPECT_EQ(Lane0(Sse::Pow(_mm_set1_ps(1.0f), _mm_set1_ps(7.0f))), 1.0f);
    EXPECT_NEAR(Lane0(Sse::Reciprocal(_mm_set1_ps(3.0f))), 1.0f / 3.0f, FLT_EPSILON);
}

} // namespace
} // namespace Brenvik::MappingTools
