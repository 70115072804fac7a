/*
 * Computes the curve for single values and SSE groups, and inverts it with the reciprocal
 * exponent.
 */
#include "basictools/math/mapping/InvPolynomialPotardMapping.h"

#include "basictools/math/mapping/SseMath.h"

#include <cmath>

namespace Brenvik::MappingTools
{

float InvPolynomialPotardMapping::Map(float x) const
{
    return 1.0f - std::pow(1.0f - x, mPower);
}

// With power 2, y = 0.75 gives 1 - 0.25^0.5 = 0.5. mPower must not be 0.
float InvPolynomialPotardMapping::Unmap(float y) const
{
    return 1.0f - std::pow(1.0f - y, 1.0f / mPower);
}

void InvPolynomialPotardMapping::MapBlock(float* values, std::uint32_t count) const
{
    const __m128 one = Sse::Set(1.0f);
    const __m128 power = Sse::Set(mPower);
    Sse::MapGroups(values, count,
                   [&](__m128 x) { return _mm_sub_ps(one, Sse::Pow(_mm_sub_ps(one, x), power)); });
}

} // namespace Brenvik::MappingTools
