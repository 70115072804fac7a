#pragma once

#include <cstdint>
#include <emmintrin.h>

namespace Brenvik::Processor::Lanes
{

// 4 x N floats in N SSE registers, one voice module per lane. Every
// operation is the IEEE single-precision operation of the scalar code, so a
// lane computes bit for bit what the scalar code computes for its module as
// long as the expressions keep the scalar code's order. Several registers
// side by side give the processor independent chains to interleave: the
// voice circuits are long chains of dependent operations. SSE2 only.
template <int N> struct Pack
{
    static constexpr int kRegisters = N;
    static constexpr uint32_t kLanes = 4 * N;
    __m128 v[N];
};

// Lane code lives in hot loops; a call would pass the registers through memory.
#define MORV_LANES_INLINE [[gnu::always_inline]] inline
#define MORV_LANES_FOR _Pragma("GCC unroll 4") for (int j = 0; j < N; ++j)

template <int N> MORV_LANES_INLINE Pack<N> Splat(float x)
{
    Pack<N> r;
    MORV_LANES_FOR r.v[j] = _mm_set1_ps(x);
    return r;
}

template <int N, typename Op> MORV_LANES_INLINE Pack<N> Apply(Pack<N> a, Pack<N> b, Op op)
{
    Pack<N> r;
    MORV_LANES_FOR r.v[j] = op(a.v[j], b.v[j]);
    return r;
}

template <int N> MORV_LANES_INLINE Pack<N> operator+(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_add_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> operator-(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_sub_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> operator*(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_mul_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> operator/(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_div_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> operator+(Pack<N> a, float b)
{
    return a + Splat<N>(b);
}
template <int N> MORV_LANES_INLINE Pack<N> operator+(float a, Pack<N> b)
{
    return Splat<N>(a) + b;
}
template <int N> MORV_LANES_INLINE Pack<N> operator-(Pack<N> a, float b)
{
    return a - Splat<N>(b);
}
template <int N> MORV_LANES_INLINE Pack<N> operator-(float a, Pack<N> b)
{
    return Splat<N>(a) - b;
}
template <int N> MORV_LANES_INLINE Pack<N> operator*(Pack<N> a, float b)
{
    return a * Splat<N>(b);
}
template <int N> MORV_LANES_INLINE Pack<N> operator*(float a, Pack<N> b)
{
    return Splat<N>(a) * b;
}
template <int N> MORV_LANES_INLINE Pack<N> operator/(float a, Pack<N> b)
{
    return Splat<N>(a) / b;
}

// Masks: all bits set in a lane where the comparison holds.
template <int N> MORV_LANES_INLINE Pack<N> Less(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_cmplt_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> Greater(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_cmpgt_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> GreaterEqual(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_cmpge_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> NotGreaterEqual(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_cmpnge_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> NotEqual(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_cmpneq_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> Or(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_or_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> And(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_and_ps(x, y); });
}
template <int N> MORV_LANES_INLINE Pack<N> AndNot(Pack<N> mask, Pack<N> b)
{
    return Apply(mask, b, [](__m128 x, __m128 y) { return _mm_andnot_ps(x, y); });
}

// One bit per lane, lane 0 lowest.
template <int N> MORV_LANES_INLINE uint32_t Bits(Pack<N> mask)
{
    uint32_t bits = 0;
    MORV_LANES_FOR bits |= static_cast<uint32_t>(_mm_movemask_ps(mask.v[j])) << (4 * j);
    return bits;
}
template <int N> MORV_LANES_INLINE bool Any(Pack<N> mask)
{
    __m128 any = mask.v[0];
    for (int j = 1; j < N; ++j)
        any = _mm_or_ps(any, mask.v[j]);
    return _mm_movemask_ps(any) != 0;
}

// mask ? a : b, lane by lane.
template <int N> MORV_LANES_INLINE Pack<N> Select(Pack<N> mask, Pack<N> a, Pack<N> b)
{
    Pack<N> r;
    MORV_LANES_FOR r.v[j] = _mm_or_ps(_mm_and_ps(mask.v[j], a.v[j]), _mm_andnot_ps(mask.v[j], b.v[j]));
    return r;
}

// std::min(a, b) and std::max(a, b), with their answer for NaN.
template <int N> MORV_LANES_INLINE Pack<N> Min(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_min_ps(y, x); });
}
template <int N> MORV_LANES_INLINE Pack<N> Max(Pack<N> a, Pack<N> b)
{
    return Apply(a, b, [](__m128 x, __m128 y) { return _mm_max_ps(y, x); });
}

// -a, by the sign bit.
template <int N> MORV_LANES_INLINE Pack<N> Negate(Pack<N> a)
{
    Pack<N> r;
    MORV_LANES_FOR r.v[j] = _mm_xor_ps(a.v[j], _mm_set1_ps(-0.0f));
    return r;
}

// a < 0 ? -a : a, keeping the sign of a negative zero as the scalar form does.
template <int N> MORV_LANES_INLINE Pack<N> Magnitude(Pack<N> a)
{
    Pack<N> r;
    MORV_LANES_FOR
    {
        const __m128 negative = _mm_cmplt_ps(a.v[j], _mm_setzero_ps());
        r.v[j] = _mm_xor_ps(a.v[j], _mm_and_ps(negative, _mm_set1_ps(-0.0f)));
    }
    return r;
}

// The lane form of FastExp2 (VoiceMath.h).
template <int N> MORV_LANES_INLINE Pack<N> FastExp2(Pack<N> z)
{
    const Pack<N> small = NotGreaterEqual(z, Splat<N>(-126.0f));
    z = Min(z, Splat<N>(127.0f));
    Pack<N> f;
    Pack<N> scale;
    MORV_LANES_FOR
    {
        __m128i k = _mm_cvttps_epi32(z.v[j]);
        k = _mm_add_epi32(k, _mm_castps_si128(_mm_cmplt_ps(z.v[j], _mm_setzero_ps())));
        f.v[j] = _mm_sub_ps(z.v[j], _mm_cvtepi32_ps(k));
        scale.v[j] = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(k, _mm_set1_epi32(127)), 23));
    }
    return AndNot(small, scale * (1.0f + f * (0.6931472f + f * (0.22741129f + f * 0.07944154f))));
}

// Element i of each lane's buffer.
template <int N> MORV_LANES_INLINE Pack<N> Gather(const float* const* p, uint32_t i)
{
    Pack<N> r;
    MORV_LANES_FOR r.v[j] = _mm_setr_ps(p[4 * j][i], p[4 * j + 1][i], p[4 * j + 2][i], p[4 * j + 3][i]);
    return r;
}

// One value per lane from an array of kLanes floats, and back.
template <int N> MORV_LANES_INLINE Pack<N> LoadArray(const float* values)
{
    Pack<N> r;
    MORV_LANES_FOR r.v[j] = _mm_loadu_ps(values + 4 * j);
    return r;
}
template <int N> MORV_LANES_INLINE void StoreArray(Pack<N> a, float* values)
{
    MORV_LANES_FOR _mm_storeu_ps(values + 4 * j, a.v[j]);
}

#undef MORV_LANES_FOR
#undef MORV_LANES_INLINE

} // namespace Brenvik::Processor::Lanes
