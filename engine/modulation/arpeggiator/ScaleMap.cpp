/*
 * Maps pitches onto a scale and works out how likely the scale's degrees are to be drawn. Build
 * turns a mask into the nearest-degree map and derives the limits and the degree list from it. The
 * probability methods and the quantizers read those results, so Build has to run before them. The
 * probabilities are running sums that end at 1, one per degree.
 */
#include "engine/modulation/arpeggiator/ScaleMap.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::engine
{

// clang-format off
const std::array<FixedScale, 25> FixedScales = {{
    {2741, {6, 1, 3, 1, 4, 2, 1, 4, 1, 2, 1, 3}, false},
    {1453, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 3, 1}, false},
    {2477, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 1, 3}, false},
    {2733, {6, 1, 2, 4, 1, 2, 1, 4, 1, 3, 1, 3}, false},
    {1453, {6, 1, 2, 5, 1, 2, 1, 5, 2, 1, 3, 1}, true},
    {2773, {6, 1, 2, 1, 4, 1, 4, 4, 1, 2, 1, 2}, false},
    {1717, {6, 1, 2, 1, 4, 3, 1, 4, 1, 2, 4, 1}, false},
    {1709, {6, 1, 2, 4, 1, 2, 1, 4, 1, 4, 3, 1}, false},
    {1451, {6, 4, 1, 4, 1, 2, 1, 4, 2, 1, 3, 1}, false},
    {1387, {6, 4, 1, 4, 1, 2, 4, 1, 2, 1, 3, 1}, false},
    {661,  {6, 1, 4, 1, 5, 1, 1, 5, 1, 4, 1, 1}, false},
    {1193, {6, 1, 1, 5, 1, 4, 1, 5, 1, 1, 4, 1}, false},
    {1257, {6, 1, 1, 5, 1, 4, 3, 5, 1, 1, 4, 3}, false},
    {129,  {6, 1, 1, 1, 1, 1, 1, 6, 1, 1, 1, 1}, false},
    {1451, {6, 5, 1, 4, 1, 2, 1, 5, 2, 1, 4, 1}, true},
    {1187, {6, 5, 1, 1, 1, 3, 1, 5, 1, 1, 5, 1}, true},
    {1451, {6, 3, 1, 3, 1, 2, 1, 3, 2, 1, 3, 1}, true},
    {1449, {6, 1, 1, 2, 1, 4, 1, 5, 4, 1, 4, 1}, true},
    {585,  {6, 1, 1, 4, 1, 1, 4, 1, 1, 4, 1, 1}, true},
    {1203, {6, 4, 1, 1, 5, 4, 1, 2, 1, 1, 4, 1}, true},
    {1741, {6, 1, 4, 2, 1, 1, 2, 4, 1, 4, 2, 1}, true},
    {661,  {6, 1, 6, 1, 5, 1, 1, 5, 1, 5, 1, 1}, true},
    {397,  {6, 1, 4, 3, 1, 1, 1, 4, 3, 1, 1, 1}, true},
    {1725, {6, 1, 2, 3, 3, 2, 1, 4, 1, 3, 4, 1}, true},
    {1257, {6, 1, 1, 5, 1, 4, 5, 4, 1, 1, 2, 1}, true},
}};
// clang-format on

ScaleMap::ScaleMap()
{
    weight.fill(6);
    Build(kAllClasses);
    SetDegreeProbabilities();
}

void ScaleMap::Build(uint32_t scaleMask)
{
    // The unsigned subtraction covers both bad cases in one test: 0 wraps to the largest value and
    // 4096 gives 4095, while 4095 gives 4094 and passes.
    if (scaleMask - 1u >= kAllClasses)
        scaleMask = 1;

    map[0] = 0;
    for (uint32_t k = 1; k < 12; ++k)
        map[k] = (scaleMask >> k) & 1u ? k : kNoDegree;

    // The root is always on the scale, so both searches end.
    for (uint32_t i = 0; i < 12; ++i)
    {
        // The map can be filled while it is searched, because an off-scale class receives another
        // class's number and so never looks like a scale class.
        if (map[i] == i)
            continue;
        uint32_t up = 1;
        while (map[(i + up) % 12] != (i + up) % 12)
            ++up;
        uint32_t down = 1;
        while (map[(i + 12 - down) % 12] != (i + 12 - down) % 12)
            ++down;
        map[i] = up < down ? map[(i + up) % 12] : map[(i + 12 - down) % 12];
    }

    // A class that wrapped to the root shows as a drop. Comparing with the already raised
    // neighbour carries the octave on: for mask 129, class 10 goes from 0 to 12 (after 7), then
    // class 11 from 0 to 12 (after 12).
    for (uint32_t k = 1; k < 12; ++k)
    {
        if (map[k] < map[k - 1])
            map[k] += 12;
    }

    lowest = static_cast<float>(map[0]);
    uint32_t top = 0;
    for (uint32_t value : map)
    {
        if (value <= 11)
            top = std::max(top, value);
    }
    highest = static_cast<float>(top);

    degrees.fill(kNoDegree);
    degrees[0] = map[0];
    degreeCount = 1;
    // After the raising step the map never falls, so comparing with the last stored degree is
    // enough to drop duplicates; 12 is the root again and is left out.
    for (uint32_t k = 1; k < 12; ++k)
    {
        if (map[k] <= 11 && map[k] != degrees[degreeCount - 1])
            degrees[degreeCount++] = map[k];
    }
}

void ScaleMap::SetDegreeProbabilities()
{
    static constexpr float kTwo[] = {0.5f, 1.0f};
    static constexpr float kFive[] = {0.3f, 0.5f, 0.7f, 0.9f, 1.0f};
    static constexpr float kSix[] = {2.0f / 9, 4.0f / 9, 5.0f / 9, 6.0f / 9, 8.0f / 9, 1.0f};
    static constexpr float kSeven[] = {3.0f / 11, 4.0f / 11,  6.0f / 11, 7.0f / 11,
                                       9.0f / 11, 10.0f / 11, 1.0f};

    const float* table = nullptr;
    switch (degreeCount)
    {
    case 2:
        table = kTwo;
        break;
    case 5:
        table = kFive;
        break;
    case 6:
        table = kSix;
        break;
    case 7:
        table = kSeven;
        break;
    default:
        break;
    }
    cumulative.fill(0.0f);
    for (uint32_t i = 0; i < degreeCount; ++i)
    {
        cumulative[i] =
            table != nullptr ? table[i] : static_cast<float>(i + 1) / static_cast<float>(degreeCount);
    }
}

void ScaleMap::SetWeightedProbabilities()
{
    int32_t total = 0;
    for (uint32_t i = 0; i < degreeCount; ++i)
        total += weight[degrees[i]];
    // A total of 0 would divide by zero below, so the probabilities by count are used instead.
    if (total <= 0)
    {
        SetDegreeProbabilities();
        return;
    }
    int32_t sum = 0;
    for (uint32_t i = 0; i < degreeCount; ++i)
    {
        // Weights are indexed by pitch class, not by position in the degree list.
        sum += weight[degrees[i]];
        cumulative[i] = static_cast<float>(sum) / static_cast<float>(total);
    }
}

int32_t ScaleMap::QuantizeUnclamped(float semitones) const
{
    // Pitches are a few octaves at most; the bound keeps the conversion defined.
    const float magnitude = std::min(std::trunc(std::fabs(semitones)), 1.0e6f);
    // std::min returns its first argument when that is NaN, so a NaN pitch gets here and is read
    // as 0 before the conversion.
    const uint32_t u = std::isnan(magnitude) ? 0u : static_cast<uint32_t>(magnitude);
    const uint32_t r = u % 12;
    if (semitones >= 0.0f || u == 0)
        return static_cast<int32_t>(u - r + map[r]);
    // u is at least 1 here, so u - 1 cannot wrap, and it keeps exact octaves in place. With mask
    // 2741, -12 gives 0 - 12 + map[0] = -12 and -13 gives -12 - 12 + map[11] = -13.
    return -12 * static_cast<int32_t>((u - 1) / 12) - 12 + static_cast<int32_t>(map[(12 - r) % 12]);
}

int32_t ScaleMap::Quantize(float semitones) const
{
    const int32_t value = QuantizeUnclamped(semitones);
    return std::clamp(value, static_cast<int32_t>(lowest), static_cast<int32_t>(highest));
}

} // namespace Brenvik::engine
