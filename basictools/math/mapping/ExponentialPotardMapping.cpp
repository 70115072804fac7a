/*
 * Evaluates the curve one value at a time or in SSE groups, and inverts it with a logarithm.
 */
#include "basictools/math/mapping/ExponentialPotardMapping.h"

#include "basictools/math/mapping/SseMath.h"

#include <cmath>

namespace Brenvik::MappingTools
{

float ExponentialPotardMapping::Map(float x) const
{
    return (std::exp(x * mK) - 1.0f) * mC;
}

// Divides by both mC and mK, so neither may be 0.
float ExponentialPotardMapping::Unmap(float y) const
{
    return std::log(y / mC + 1.0f) / mK;
}

// Values after the last full group of four stay unmapped.
void ExponentialPotardMapping::MapBlock(float* values, std::uint32_t count) const
{
    const __m128 one = Sse::Set(1.0f);
    const __m128 k = Sse::Set(mK);
    const __m128 c = Sse::Set(mC);
    Sse::MapGroups(values, count,
                   [&](__m128 x) { return _mm_mul_ps(_mm_sub_ps(Sse::Exp(_mm_mul_ps(x, k)), one), c); });
}

} // namespace Brenvik::MappingTools
