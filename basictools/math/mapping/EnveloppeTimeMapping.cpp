/*
 * Maps a knob position to an envelope time by straight lines between evenly spaced table points,
 * and back by finding the segment that holds the value.
 */
#include "basictools/math/mapping/EnveloppeTimeMapping.h"

#include <algorithm>

namespace Brenvik::MappingTools
{
namespace
{

constexpr float kEnvelopeTimes[21] = {
    0.0f,        0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f, 0.005501513f, 0.008077221f,
    0.01192828f, 0.017554827f,   0.025682062f,  0.037835404f,  0.049538624f,  0.07797144f,  0.09225037f,
    0.1501913f,  0.19727924f,    0.29808196f,   0.37982947f,   0.5333717f,    0.6857886f,   1.0f,
};

} // namespace

float EnveloppeTimeMapping::Map(float x) const
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x > 0.0f)) // NaN included: it must never reach the table index
        return 0.0f;
    const float s = 20.0f * x;
    // i stops at 19 so that i + 1 never passes the last point, 20. For x = 0.975, s is 19.5 and
    // the result lies halfway between the last two points.
    const int i = std::min(static_cast<int>(s), 19);
    return kEnvelopeTimes[i] + (kEnvelopeTimes[i + 1] - kEnvelopeTimes[i]) * (s - static_cast<float>(i));
}

float EnveloppeTimeMapping::Unmap(float y) const
{
    if (y >= 1.0f)
        return 1.0f;
    if (y <= 0.0f)
        return 0.0f;
    int i = 0;
    // Counts the inner points below y, which gives the segment index because the table rises.
    for (int j = 1; j <= 19; ++j)
        if (kEnvelopeTimes[j] < y)
            ++i;
    return ((y - kEnvelopeTimes[i]) / (kEnvelopeTimes[i + 1] - kEnvelopeTimes[i]) + static_cast<float>(i)) *
           0.05f;
}

} // namespace Brenvik::MappingTools
