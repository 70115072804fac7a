#pragma once

#include <emmintrin.h>

namespace Brenvik::dsp
{

// Four-lane sine and cosine accurate to single precision for arguments of a
// few hundred radians: the argument is reduced by multiples of pi/4 in three
// parts (so the reduction stays exact), then one of two minimax polynomials
// is evaluated on [-pi/4, pi/4]. Allocation-free; audio thread.
namespace FastTrig
{

inline __m128 Splat(float value)
{
    return _mm_set1_ps(value);
}

// octantOffset 0 gives sin(x), 2 gives cos(x) (= sin(x + pi/2)).
inline __m128 SinOctant(__m128 x, int octantOffset)
{
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    // sin is odd, cos even: fold the sign out first.
    __m128 sign = octantOffset == 0 ? _mm_and_ps(x, signMask) : _mm_setzero_ps();
    x = _mm_andnot_ps(signMask, x);

    // Octant j = round up to even of x * 4/pi; y its value as a float.
    __m128i j = _mm_cvttps_epi32(_mm_mul_ps(x, Splat(1.27323954473516f)));
    j = _mm_add_epi32(j, _mm_set1_epi32(1));
    j = _mm_and_si128(j, _mm_set1_epi32(~1));
    const __m128 y = _mm_cvtepi32_ps(j);
    j = _mm_add_epi32(j, _mm_set1_epi32(octantOffset));

    // Octants 4 to 7 negate the result; octants 2, 3, 6, 7 use the cosine polynomial.
    const __m128 flip = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(j, _mm_set1_epi32(4)), 29));
    sign = _mm_xor_ps(sign, flip);
    const __m128 useCos =
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(j, _mm_set1_epi32(2)), _mm_set1_epi32(2)));

    x = _mm_sub_ps(x, _mm_mul_ps(y, Splat(0.78515625f)));
    x = _mm_sub_ps(x, _mm_mul_ps(y, Splat(2.4187564849853515625e-4f)));
    x = _mm_sub_ps(x, _mm_mul_ps(y, Splat(3.77489497744594108e-8f)));
    const __m128 z = _mm_mul_ps(x, x);

    __m128 c = Splat(2.443315711809948e-5f);
    c = _mm_add_ps(_mm_mul_ps(c, z), Splat(-1.388731625493765e-3f));
    c = _mm_add_ps(_mm_mul_ps(c, z), Splat(4.166664568298827e-2f));
    c = _mm_mul_ps(_mm_mul_ps(c, z), z);
    c = _mm_add_ps(_mm_sub_ps(c, _mm_mul_ps(z, Splat(0.5f))), Splat(1.0f));

    __m128 s = Splat(-1.9515295891e-4f);
    s = _mm_add_ps(_mm_mul_ps(s, z), Splat(8.3321608736e-3f));
    s = _mm_add_ps(_mm_mul_ps(s, z), Splat(-1.6666654611e-1f));
    s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, z), x), x);

    const __m128 result = _mm_or_ps(_mm_and_ps(useCos, c), _mm_andnot_ps(useCos, s));
    return _mm_xor_ps(result, sign);
}

inline __m128 Sin(__m128 x)
{
    return SinOctant(x, 0);
}

inline __m128 Cos(__m128 x)
{
    return SinOctant(x, 2);
}

} // namespace FastTrig
} // namespace Brenvik::dsp
