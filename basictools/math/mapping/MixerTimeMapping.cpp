/*
 * Interpolates over nine equal segments of the travel, and inverts by finding the segment that
 * holds the value.
 */
#include "basictools/math/mapping/MixerTimeMapping.h"

#include <algorithm>

namespace Brenvik::MappingTools
{
namespace
{

constexpr float kMixerTimes[10] = {
    0.0f,        0.0014065391f, 0.0041949414f, 0.008587291f, 0.019222703f,
    0.03842073f, 0.09179519f,   0.28584823f,   0.55262184f,  1.0f,
};

} // namespace

float MixerTimeMapping::Map(float x) const
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x >= 0.0f)) // NaN included: it must never reach the table index
        return 0.0f;
    const float s = 9.0f * x;
    // i stops at 8 so that i + 1 stays within the table.
    const int i = std::min(static_cast<int>(s), 8);
    return kMixerTimes[i] + (kMixerTimes[i + 1] - kMixerTimes[i]) * (s - static_cast<float>(i));
}

float MixerTimeMapping::Unmap(float y) const
{
    if (y >= 1.0f)
        return 1.0f;
    if (y < 0.0f)
        return 0.0f;
    int i = 0;
    // Counts the inner points below y. A y equal to point 8 leaves i at 7, and (1 + 7) / 9 gives
    // 8/9.
    for (int j = 1; j <= 8; ++j)
        if (kMixerTimes[j] < y)
            ++i;
    return ((y - kMixerTimes[i]) / (kMixerTimes[i + 1] - kMixerTimes[i]) + static_cast<float>(i)) *
           0.11111111f;
}

} // namespace Brenvik::MappingTools
