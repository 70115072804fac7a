/*
 * Joins two straight segments at 0.75, where both give mBreak, and clamps the inverse to the
 * travel.
 */
#include "basictools/math/mapping/PiecewiseLinearPotardMapping.h"

#include <algorithm>

namespace Brenvik::MappingTools
{

float PiecewiseLinearPotardMapping::Map(float x) const
{
    if (x < 0.75f)
        return x * 1.3333334f * mBreak;
    return (1.0f - mBreak) * (4.0f * x - 3.0f) + mBreak;
}

float PiecewiseLinearPotardMapping::Unmap(float y) const
{
    // With mBreak 0.5, y = 0.75 gives 0.25 * 0.25 / 0.5 + 0.75 = 0.875.
    const float x = y < mBreak ? y * 0.75f / mBreak : (y - mBreak) * 0.25f / (1.0f - mBreak) + 0.75f;
    return std::clamp(x, 0.0f, 1.0f);
}

} // namespace Brenvik::MappingTools
