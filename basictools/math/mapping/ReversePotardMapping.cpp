/*
 * Computes 1 - x in both directions, as the function is its own inverse.
 */
#include "basictools/math/mapping/ReversePotardMapping.h"

#include "basictools/math/mapping/SseMath.h"

namespace Brenvik::MappingTools
{

float ReversePotardMapping::Map(float x) const
{
    return 1.0f - x;
}

float ReversePotardMapping::Unmap(float y) const
{
    return 1.0f - y;
}

void ReversePotardMapping::MapBlock(float* values, std::uint32_t count) const
{
    const __m128 one = Sse::Set(1.0f);
    // Handles whole groups of four: with count 6, the last two values stay unmapped.
    Sse::MapGroups(values, count, [&](__m128 x) { return _mm_sub_ps(one, x); });
}

} // namespace Brenvik::MappingTools
