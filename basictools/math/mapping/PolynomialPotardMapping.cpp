/*
 * Raises the knob position to mPower, singly or in SSE groups, and inverts with the reciprocal
 * exponent.
 */
#include "basictools/math/mapping/PolynomialPotardMapping.h"

#include "basictools/math/mapping/SseMath.h"

#include <cmath>

namespace Brenvik::MappingTools
{

float PolynomialPotardMapping::Map(float x) const
{
    return std::pow(x, mPower);
}

// With power 2, 0.25 goes back to 0.5. mPower must not be 0.
float PolynomialPotardMapping::Unmap(float y) const
{
    return std::pow(y, 1.0f / mPower);
}

void PolynomialPotardMapping::MapBlock(float* values, std::uint32_t count) const
{
    const __m128 power = Sse::Set(mPower);
    Sse::MapGroups(values, count, [&](__m128 x) { return Sse::Pow(x, power); });
}

} // namespace Brenvik::MappingTools
