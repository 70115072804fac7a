/*
 * Maps the lower half of the travel through a reciprocal and the upper half along a straight line,
 * so that both meet at 1 in the middle.
 */
#include "basictools/math/mapping/HarmonicMapping.h"

#include "basictools/math/mapping/SseMath.h"

namespace Brenvik::MappingTools
{

float HarmonicMapping::Map(float x) const
{
    const float n = mHighest;
    // The divisor falls linearly from n at 0 to 1 at the middle: with n = 8, x = 0.25 gives 1 /
    // 4.5.
    if (x < 0.5f)
        return 1.0f / (x * (2.0f * (1.0f - n)) + n);
    if (x > 0.5f)
        return (n - 1.0f) * (2.0f * x - 1.0f) + 1.0f;
    return 1.0f;
}

float HarmonicMapping::Unmap(float y) const
{
    const float n = mHighest;
    if (y < 1.0f)
        return (1.0f / y - n) / (2.0f - 2.0f * n);
    if (y > 1.0f)
        return (y - 1.0f) / (2.0f * n - 2.0f) + 0.5f;
    return 0.5f;
}

void HarmonicMapping::MapBlock(float* values, std::uint32_t count) const
{
    const __m128 one = Sse::Set(1.0f);
    const __m128 half = Sse::Set(0.5f);
    const __m128 n = Sse::Set(mHighest);
    const __m128 slope = Sse::Set(2.0f * (1.0f - mHighest));
    const __m128 nMinusOne = Sse::Set(mHighest - 1.0f);
    Sse::MapGroups(
        values, count,
        [&](__m128 x)
        {
            const __m128 lower = Sse::Reciprocal(_mm_add_ps(_mm_mul_ps(x, slope), n));
            const __m128 upper = _mm_add_ps(_mm_mul_ps(nMinusOne, _mm_sub_ps(_mm_add_ps(x, x), one)), one);
            // Both halves are computed for every lane and the compares pick one; a lane at exactly
            // 0.5 gets 1.
            return Sse::Select(_mm_cmplt_ps(x, half), lower, Sse::Select(_mm_cmpgt_ps(x, half), upper, one));
        });
}

} // namespace Brenvik::MappingTools
