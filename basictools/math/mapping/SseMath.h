#pragma once

#include <cstdint>
#include <emmintrin.h>

// Four-lane single-precision helpers for the block forms of the knob mappings.
// exp and log use the Cephes single-precision polynomials; all of it is
// allocation-free and safe on the audio thread.
namespace Brenvik::MappingTools::Sse
{

inline __m128 Set(float value)
{
    return _mm_set1_ps(value);
}

// Picks a where mask is set, else b.
inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Natural logarithm. Negative and NaN lanes give NaN; zero and denormals
// are read as the smallest normal float, so log(0) is about -87.3.
inline __m128 Log(__m128 x)
{
    const __m128 one = Set(1.0f);
    const __m128 invalid = _mm_cmpnge_ps(x, _mm_setzero_ps());
    x = _mm_max_ps(_mm_castsi128_ps(_mm_set1_epi32(0x00800000)), x);

    // x = m * 2^e with the mantissa m in [0.5, 1).
    const __m128i bits = _mm_castps_si128(x);
    const __m128i exponent = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(126));
    __m128 e = _mm_cvtepi32_ps(exponent);
    __m128 m = _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_castps_si128(Set(0.5f))));

    // Fold mantissas below sqrt(1/2) up an octave so the polynomial sees
    // m - 1 in [-0.29, 0.41].
    const __m128 low = _mm_cmplt_ps(m, Set(0.707106781186547524f));
    e = _mm_sub_ps(e, _mm_and_ps(one, low));
    m = _mm_add_ps(_mm_sub_ps(m, one), _mm_and_ps(m, low));

    const __m128 z = _mm_mul_ps(m, m);
    __m128 y = Set(7.0376836292e-2f);
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(-1.1514610310e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(1.1676998740e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(-1.2420140846e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(1.4249322787e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(-1.6668057665e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(2.0000714765e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(-2.4999993993e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), Set(3.3333331174e-1f));
    y = _mm_mul_ps(_mm_mul_ps(y, m), z);

    // ln 2 split in two (Cody-Waite) keeps e * ln 2 exact in the high part.
    y = _mm_add_ps(y, _mm_mul_ps(e, Set(-2.12194440e-4f)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, Set(0.5f)));
    __m128 result = _mm_add_ps(m, y);
    result = _mm_add_ps(result, _mm_mul_ps(e, Set(0.693359375f)));
    return _mm_or_ps(result, invalid);
}

// Exponential, with the argument clamped to +-88.37626 so 2^n stays a
// normal float. NaN lanes stay NaN.
inline __m128 Exp(__m128 x)
{
    const __m128 one = Set(1.0f);
    x = _mm_min_ps(Set(88.3762626647949f), x);
    x = _mm_max_ps(Set(-88.3762626647949f), x);

    // n = round(x / ln 2), by floor(x * log2(e) + 0.5).
    __m128 n = _mm_add_ps(_mm_mul_ps(x, Set(1.44269504088896341f)), Set(0.5f));
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(n));
    n = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, n), one));

    x = _mm_sub_ps(x, _mm_mul_ps(n, Set(0.693359375f)));
    x = _mm_sub_ps(x, _mm_mul_ps(n, Set(-2.12194440e-4f)));

    const __m128 z = _mm_mul_ps(x, x);
    __m128 y = Set(1.9875691500e-4f);
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(1.3981999507e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(8.3334519073e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(4.1665795894e-2f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(1.6666665459e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Set(5.0000001201e-1f));
    y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(y, z), x), one);

    const __m128i twoToN = _mm_slli_epi32(_mm_add_epi32(_mm_cvttps_epi32(n), _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(y, _mm_castsi128_ps(twoToN));
}

// base^power for base >= 0; a base of exactly 0 gives exactly 0.
inline __m128 Pow(__m128 base, __m128 power)
{
    const __m128 result = Exp(_mm_mul_ps(power, Log(base)));
    return _mm_andnot_ps(_mm_cmpeq_ps(base, _mm_setzero_ps()), result);
}

// 1 / d from the processor's estimate, refined by one Newton-Raphson step.
inline __m128 Reciprocal(__m128 d)
{
    const __m128 r = _mm_rcp_ps(d);
    return _mm_add_ps(r, _mm_mul_ps(r, _mm_sub_ps(Set(1.0f), _mm_mul_ps(d, r))));
}

// Applies f to every whole group of four values in place; the last
// count % 4 values are left as they are.
template <class Function> inline void MapGroups(float* values, std::uint32_t count, Function&& f)
{
    const std::uint32_t end = count & ~3u;
    for (std::uint32_t i = 0; i < end; i += 4)
        _mm_storeu_ps(values + i, f(_mm_loadu_ps(values + i)));
}

} // namespace Brenvik::MappingTools::Sse
