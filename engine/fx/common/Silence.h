#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace Brenvik::dsp
{

// +0 alone, not -0: the silence an effect can hold without running.
inline bool PositiveZero(float x)
{
    return std::bit_cast<uint32_t>(x) == 0u;
}

inline bool AllPositiveZero(const float* values, uint32_t n)
{
    return std::all_of(values, values + n, PositiveZero);
}

} // namespace Brenvik::dsp
