/*
 * Maps a knob position through an exponential on each side of 0.5, with Unmap as the algebraic
 * inverse of Map. MapBlock applies the formula of Map to four floats at a time, so a change to one
 * has to be made in the other.
 */
#include "basictools/math/mapping/BipolarExpPotardMapping.h"

#include "basictools/math/mapping/SseMath.h"

#include <cmath>

namespace Brenvik::MappingTools
{

float BipolarExpPotardMapping::Map(float x) const
{
    // The middle itself takes the lower branch, as the block form does.
    const float u =
        x > 0.5f ? std::exp(mK * (2.0f * x - 1.0f)) - 1.0f : 1.0f - std::exp(mK * (1.0f - 2.0f * x));
    // With mK = ln 4 and mC = 1/3, x = 0.75 gives exp(ln 2) - 1 = 1 and 1/6 + 0.5 = 0.667; Unmap
    // takes 0.667 back to 0.75.
    return u * (0.5f * mC) + 0.5f;
}

float BipolarExpPotardMapping::Unmap(float y) const
{
    if (y > 0.5f)
        return std::log((2.0f * y - 1.0f) / mC + 1.0f) * 0.5f / mK + 0.5f;
    return 0.5f - std::log((1.0f - 2.0f * y) / mC + 1.0f) * 0.5f / mK;
}

void BipolarExpPotardMapping::MapBlock(float* values, std::uint32_t count) const
{
    const __m128 one = Sse::Set(1.0f);
    const __m128 half = Sse::Set(0.5f);
    const __m128 k = Sse::Set(mK);
    const __m128 halfC = Sse::Set(0.5f * mC);
    Sse::MapGroups(values, count,
                   [&](__m128 x)
                   {
                       const __m128 upper = _mm_cmpgt_ps(x, half);
                       const __m128 t = _mm_sub_ps(_mm_add_ps(x, x), one);
                       const __m128 argument =
                           _mm_mul_ps(k, Sse::Select(upper, t, _mm_sub_ps(_mm_setzero_ps(), t)));
                       // One exponential serves both halves, because the sign of its argument was
                       // already chosen per lane.
                       const __m128 e = Sse::Exp(argument);
                       const __m128 u = Sse::Select(upper, _mm_sub_ps(e, one), _mm_sub_ps(one, e));
                       return _mm_add_ps(_mm_mul_ps(u, halfC), half);
                   });
}

} // namespace Brenvik::MappingTools
