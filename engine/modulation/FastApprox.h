#pragma once

#include <bit>
#include <cstdint>
#include <immintrin.h>

namespace Brenvik::dsp
{

// 2^p to about 1e-5 relative error, without a call to exp2. The envelope
// curves and generator fade-ins run it once per sample.
inline float FastPow2(float p)
{
    const float offset = p < 0.0f ? 1.0f : 0.0f;
    const float clipped = p < -126.0f ? -126.0f : p;
    const float z = clipped - static_cast<float>(static_cast<int32_t>(clipped)) + offset;
    const float bits = 8388608.0f * (clipped + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z);
    return std::bit_cast<float>(static_cast<uint32_t>(bits));
}

// FastPow2 of four lanes, bit for bit as the scalar form gives each, or
// false (result unset) when a lane leaves the range in which the lanes'
// 32-bit conversion and the scalar's unsigned one agree (NaN, overflow).
inline bool FastPow2Lanes(__m128 p, __m128& result)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 floor = _mm_set1_ps(-126.0f);
    const __m128 offset = _mm_and_ps(_mm_cmplt_ps(p, zero), _mm_set1_ps(1.0f));
    const __m128 below = _mm_cmplt_ps(p, floor);
    const __m128 clipped = _mm_or_ps(_mm_and_ps(below, floor), _mm_andnot_ps(below, p));
    const __m128 z = _mm_add_ps(_mm_sub_ps(clipped, _mm_cvtepi32_ps(_mm_cvttps_epi32(clipped))), offset);
    const __m128 sum =
        _mm_sub_ps(_mm_add_ps(_mm_add_ps(clipped, _mm_set1_ps(121.274055f)),
                              _mm_div_ps(_mm_set1_ps(27.728024f), _mm_sub_ps(_mm_set1_ps(4.8425255f), z))),
                   _mm_mul_ps(_mm_set1_ps(1.4901291f), z));
    const __m128 bits = _mm_mul_ps(_mm_set1_ps(8388608.0f), sum);
    const __m128 inRange =
        _mm_and_ps(_mm_cmpge_ps(bits, zero), _mm_cmplt_ps(bits, _mm_set1_ps(2147483648.0f)));
    if (_mm_movemask_ps(inRange) != 0xF)
        return false;
    result = _mm_castsi128_ps(_mm_cvttps_epi32(bits));
    return true;
}

// log2(x) for x > 0, the inverse companion of FastPow2.
inline float FastLog2(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F000000u);
    const float y = static_cast<float>(bits) * 1.1920929e-7f;
    return y - 124.22552f - 1.4980303f * mantissa - 1.72588f / (0.35208872f + mantissa);
}

} // namespace Brenvik::dsp
