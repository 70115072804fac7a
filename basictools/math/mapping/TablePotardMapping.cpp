#include "basictools/math/mapping/TablePotardMapping.h"

#include "basictools/math/mapping/SseMath.h"

#include <algorithm>
#include <stdexcept>

namespace Brenvik::MappingTools
{

TablePotardMapping::TablePotardMapping(std::vector<float> values) : mTable(std::move(values))
{
    if (mTable.empty())
        throw std::invalid_argument("TablePotardMapping: empty table.");
    for (std::size_t i = 0; i + 1 < mTable.size(); ++i)
        if (!(mTable[i] < mTable[i + 1]))
            throw std::invalid_argument("TablePotardMapping: table is not striclty increasing.");
    mTable.push_back(mTable.back());
}

float TablePotardMapping::Map(float x) const
{
    // Positions outside [0, 1] (and NaN) are held at the ends so the index
    // never leaves the table.
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    const float a = static_cast<float>(mTable.size() - 2) * x;
    const std::size_t i = std::min(static_cast<std::size_t>(a), mTable.size() - 2);
    return mTable[i] + (mTable[i + 1] - mTable[i]) * (a - static_cast<float>(i));
}

float TablePotardMapping::Unmap(float y) const
{
    const auto last = mTable.end() - 1; // the extra copy is not searched
    const auto found = std::lower_bound(mTable.begin(), last, y);
    if (found == mTable.begin())
        return 0.0f;
    // Above the last value the extra copy gives d - c = 0: +infinity, which
    // the holder clamps to 1.
    const float j = static_cast<float>(found - mTable.begin());
    const float c = *(found - 1);
    const float d = *found;
    const float steps = static_cast<float>(mTable.size() - 2);
    return ((y - c) + (j - 1.0f) * (d - c)) / ((d - c) * steps);
}

void TablePotardMapping::MapBlock(float* values, std::uint32_t count) const
{
    const float* table = mTable.data();
    const auto lastIndex = static_cast<std::uint32_t>(std::min<std::size_t>(mTable.size() - 2, 0xFFFFFFFEu));
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = Sse::Set(1.0f);
    const __m128 steps = Sse::Set(static_cast<float>(mTable.size() - 2));
    Sse::MapGroups(values, count,
                   [&](__m128 x)
                   {
                       // max(0, NaN) gives 0, so NaN lanes land on the first entry.
                       const __m128 a = _mm_mul_ps(steps, _mm_min_ps(_mm_max_ps(x, zero), one));
                       const __m128i index = _mm_cvttps_epi32(a);
                       const __m128 fraction = _mm_sub_ps(a, _mm_cvtepi32_ps(index));
                       alignas(16) std::uint32_t lanes[4];
                       _mm_store_si128(reinterpret_cast<__m128i*>(lanes), index);
                       // Huge tables round their step count up in float; keep the index inside.
                       for (std::uint32_t& lane : lanes)
                           lane = std::min(lane, lastIndex);
                       const __m128 low =
                           _mm_setr_ps(table[lanes[0]], table[lanes[1]], table[lanes[2]], table[lanes[3]]);
                       const __m128 high = _mm_setr_ps(table[lanes[0] + 1], table[lanes[1] + 1],
                                                       table[lanes[2] + 1], table[lanes[3] + 1]);
                       return _mm_add_ps(low, _mm_mul_ps(_mm_sub_ps(high, low), fraction));
                   });
}

float TablePotardMapping::GetMinValue() const
{
    return mTable.front();
}

float TablePotardMapping::GetMaxValue() const
{
    return mTable.back();
}

} // namespace Brenvik::MappingTools
