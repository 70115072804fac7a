/*
 * Bends a knob position by a power on either side of a movable center, which maps to itself. Map
 * and Unmap share one curve with reciprocal powers, and MapBlock repeats the formula of Map in
 * SSE.
 */
#include "basictools/math/mapping/BipolarVariableCenterInvPowPotardMapping.h"

#include "basictools/math/mapping/SseMath.h"

#include <cmath>

namespace Brenvik::MappingTools
{
namespace
{

float Curve(float x, float m, float power)
{
    // The base falls from 1 at m to 0 at x = 1. With m = 0.25 and power 2, x = 0.625 gives base
    // 0.5 and (1 - 0.25) * 0.75 + 0.25 = 0.8125.
    if (x > m)
        return (1.0f - std::pow((m - x) / (1.0f - m) + 1.0f, power)) * (1.0f - m) + m;
    return std::pow(x / m, power) * m;
}

} // namespace

float BipolarVariableCenterInvPowPotardMapping::Map(float x) const
{
    return Curve(x, mCenter, mPower);
}

float BipolarVariableCenterInvPowPotardMapping::Unmap(float y) const
{
    return Curve(y, mCenter, 1.0f / mPower);
}

void BipolarVariableCenterInvPowPotardMapping::MapBlock(float* values, std::uint32_t count) const
{
    const __m128 one = Sse::Set(1.0f);
    const __m128 m = Sse::Set(mCenter);
    const __m128 oneMinusM = Sse::Set(1.0f - mCenter);
    const __m128 power = Sse::Set(mPower);
    Sse::MapGroups(values, count,
                   [&](__m128 x)
                   {
                       const __m128 upper = _mm_cmpgt_ps(x, m);
                       const __m128 upperBase = _mm_add_ps(_mm_div_ps(_mm_sub_ps(m, x), oneMinusM), one);
                       const __m128 lowerBase = _mm_div_ps(x, m);
                       // The base is chosen before the power, so one Pow call serves both
                       // branches; the same mask must then pick the matching result.
                       const __m128 p = Sse::Pow(Sse::Select(upper, upperBase, lowerBase), power);
                       const __m128 upperValue = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, p), oneMinusM), m);
                       const __m128 lowerValue = _mm_mul_ps(p, m);
                       return Sse::Select(upper, upperValue, lowerValue);
                   });
}

} // namespace Brenvik::MappingTools
