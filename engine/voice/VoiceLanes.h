#pragma once

#include <cstdint>
#include <immintrin.h>

// Lane arithmetic for the voice batches. A translation unit that defines
// MORV_LANES_AVX2 includes this header (and every header built on it) after
// MORV_AVX2_REGION_BEGIN (Avx2Region.h): its 256-bit forms exist only there, and only
// code reached after a CPU check calls them; one that also defines
// MORV_LANES_AVX512 (after MORV_AVX512_REGION_BEGIN) has the 512-bit forms
// too. The inline namespace keeps the compilations of the header apart at
// link time, so that no function compiled for a wider set can stand in for
// its twin of a narrower one.
#if defined(MORV_LANES_AVX512)
#define MORV_LANES_ISA Avx512
#elif defined(MORV_LANES_AVX2)
#define MORV_LANES_ISA Avx2
#else
#define MORV_LANES_ISA Sse2
#endif

namespace Brenvik::Processor::Lanes
{
inline namespace MORV_LANES_ISA
{

// Lane code lives in hot loops; a call would pass the registers through memory.
// The lane operations index only their own fixed registers. The pointer
// overflow check of the sanitizer build takes each register's address,
// which keeps every register of a kernel in memory: its compile took six
// times as long, and its tests ran several times slower.
#if defined(__clang__)
#define MORV_LANES_INLINE [[gnu::always_inline, clang::no_sanitize("pointer-overflow")]] inline
#else
#define MORV_LANES_INLINE [[gnu::always_inline]] inline
#endif

// The operations on one register of a set. Every operation is the IEEE
// single-precision operation of the scalar code (no fused multiply-add), so
// a lane computes bit for bit what the scalar code computes for its module
// as long as the expressions keep the scalar code's order.
struct Sse2Ops
{
    using R = __m128;
    static constexpr uint32_t kWidth = 4;
    MORV_LANES_INLINE static R Set1(float x) { return _mm_set1_ps(x); }
    MORV_LANES_INLINE static R Add(R a, R b) { return _mm_add_ps(a, b); }
    MORV_LANES_INLINE static R Sub(R a, R b) { return _mm_sub_ps(a, b); }
    MORV_LANES_INLINE static R Mul(R a, R b) { return _mm_mul_ps(a, b); }
    MORV_LANES_INLINE static R Div(R a, R b) { return _mm_div_ps(a, b); }
    MORV_LANES_INLINE static R Less(R a, R b) { return _mm_cmplt_ps(a, b); }
    MORV_LANES_INLINE static R Greater(R a, R b) { return _mm_cmpgt_ps(a, b); }
    MORV_LANES_INLINE static R GreaterEqual(R a, R b) { return _mm_cmpge_ps(a, b); }
    MORV_LANES_INLINE static R NotGreaterEqual(R a, R b) { return _mm_cmpnge_ps(a, b); }
    MORV_LANES_INLINE static R NotEqual(R a, R b) { return _mm_cmpneq_ps(a, b); }
    MORV_LANES_INLINE static R Or(R a, R b) { return _mm_or_ps(a, b); }
    MORV_LANES_INLINE static R And(R a, R b) { return _mm_and_ps(a, b); }
    MORV_LANES_INLINE static R AndNot(R a, R b) { return _mm_andnot_ps(a, b); }
    MORV_LANES_INLINE static R Xor(R a, R b) { return _mm_xor_ps(a, b); }
    // mask ? a : b for a mask of whole lanes.
    MORV_LANES_INLINE static R Select(R mask, R a, R b)
    {
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }
    MORV_LANES_INLINE static R Min(R a, R b) { return _mm_min_ps(a, b); }
    MORV_LANES_INLINE static R Max(R a, R b) { return _mm_max_ps(a, b); }
    MORV_LANES_INLINE static uint32_t Bits(R a) { return static_cast<uint32_t>(_mm_movemask_ps(a)); }
    MORV_LANES_INLINE static R Load(const float* p) { return _mm_loadu_ps(p); }
    MORV_LANES_INLINE static void Store(R a, float* p) { _mm_storeu_ps(p, a); }
    MORV_LANES_INLINE static R Gather(const float* const* p, uint32_t i)
    {
        return _mm_setr_ps(p[0][i], p[1][i], p[2][i], p[3][i]);
    }

    // rows[r] lane c becomes rows[c] lane r.
    MORV_LANES_INLINE static void Transpose(R* rows)
    {
        _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    }

    // z = k + f with k = floor(z) for |z| < 2^31; scale = 2^k when k is a
    // normal exponent.
    MORV_LANES_INLINE static void SplitPower(R z, R& f, R& scale)
    {
        __m128i k = _mm_cvttps_epi32(z);
        k = _mm_add_epi32(k, _mm_castps_si128(_mm_cmplt_ps(z, _mm_setzero_ps())));
        f = _mm_sub_ps(z, _mm_cvtepi32_ps(k));
        scale = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(k, _mm_set1_epi32(127)), 23));
    }

    // The unbiased exponent of z as a float, and its mantissa in [1, 2).
    MORV_LANES_INLINE static void SplitExponent(R z, R& exponent, R& mantissa)
    {
        const __m128i bits = _mm_castps_si128(z);
        const __m128i biased = _mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF));
        exponent = _mm_cvtepi32_ps(_mm_sub_epi32(biased, _mm_set1_epi32(127)));
        mantissa = _mm_castsi128_ps(
            _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F800000)));
    }

    // f(x) computed in doubles on each lane's value and rounded back.
    template <typename F> MORV_LANES_INLINE static R InDoubles(R x, F f)
    {
        const __m128 low = _mm_cvtpd_ps(f(_mm_cvtps_pd(x)));
        const __m128 high = _mm_cvtpd_ps(f(_mm_cvtps_pd(_mm_movehl_ps(x, x))));
        return _mm_movelh_ps(low, high);
    }
    MORV_LANES_INLINE static __m128d Set1d(double x) { return _mm_set1_pd(x); }
    MORV_LANES_INLINE static __m128d Addd(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
    MORV_LANES_INLINE static __m128d Subd(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
    MORV_LANES_INLINE static __m128d Muld(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
};

#ifdef MORV_LANES_AVX2
struct Avx2Ops
{
    using R = __m256;
    static constexpr uint32_t kWidth = 8;
    MORV_LANES_INLINE static R Set1(float x) { return _mm256_set1_ps(x); }
    MORV_LANES_INLINE static R Add(R a, R b) { return _mm256_add_ps(a, b); }
    MORV_LANES_INLINE static R Sub(R a, R b) { return _mm256_sub_ps(a, b); }
    MORV_LANES_INLINE static R Mul(R a, R b) { return _mm256_mul_ps(a, b); }
    MORV_LANES_INLINE static R Div(R a, R b) { return _mm256_div_ps(a, b); }
    // The predicates of the SSE comparisons, with their answers for NaN.
    MORV_LANES_INLINE static R Less(R a, R b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    MORV_LANES_INLINE static R Greater(R a, R b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    MORV_LANES_INLINE static R GreaterEqual(R a, R b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
    MORV_LANES_INLINE static R NotGreaterEqual(R a, R b) { return _mm256_cmp_ps(a, b, _CMP_NGE_US); }
    MORV_LANES_INLINE static R NotEqual(R a, R b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    MORV_LANES_INLINE static R Or(R a, R b) { return _mm256_or_ps(a, b); }
    MORV_LANES_INLINE static R And(R a, R b) { return _mm256_and_ps(a, b); }
    MORV_LANES_INLINE static R AndNot(R a, R b) { return _mm256_andnot_ps(a, b); }
    MORV_LANES_INLINE static R Xor(R a, R b) { return _mm256_xor_ps(a, b); }
    MORV_LANES_INLINE static R Select(R mask, R a, R b) { return _mm256_blendv_ps(b, a, mask); }
    MORV_LANES_INLINE static R Min(R a, R b) { return _mm256_min_ps(a, b); }
    MORV_LANES_INLINE static R Max(R a, R b) { return _mm256_max_ps(a, b); }
    MORV_LANES_INLINE static uint32_t Bits(R a) { return static_cast<uint32_t>(_mm256_movemask_ps(a)); }
    MORV_LANES_INLINE static R Load(const float* p) { return _mm256_loadu_ps(p); }
    MORV_LANES_INLINE static void Store(R a, float* p) { _mm256_storeu_ps(p, a); }
    MORV_LANES_INLINE static R Gather(const float* const* p, uint32_t i)
    {
        return _mm256_setr_ps(p[0][i], p[1][i], p[2][i], p[3][i], p[4][i], p[5][i], p[6][i], p[7][i]);
    }

    MORV_LANES_INLINE static void Transpose(R* rows)
    {
        R pairs[8];
        for (int k = 0; k < 4; ++k)
        {
            pairs[2 * k] = _mm256_unpacklo_ps(rows[2 * k], rows[2 * k + 1]);
            pairs[2 * k + 1] = _mm256_unpackhi_ps(rows[2 * k], rows[2 * k + 1]);
        }
        R quads[8];
        for (int k = 0; k < 2; ++k)
        {
            const R* p = pairs + 4 * k;
            quads[4 * k] = _mm256_shuffle_ps(p[0], p[2], _MM_SHUFFLE(1, 0, 1, 0));
            quads[4 * k + 1] = _mm256_shuffle_ps(p[0], p[2], _MM_SHUFFLE(3, 2, 3, 2));
            quads[4 * k + 2] = _mm256_shuffle_ps(p[1], p[3], _MM_SHUFFLE(1, 0, 1, 0));
            quads[4 * k + 3] = _mm256_shuffle_ps(p[1], p[3], _MM_SHUFFLE(3, 2, 3, 2));
        }
        for (int k = 0; k < 4; ++k)
        {
            rows[k] = _mm256_permute2f128_ps(quads[k], quads[k + 4], 0x20);
            rows[k + 4] = _mm256_permute2f128_ps(quads[k], quads[k + 4], 0x31);
        }
    }

    MORV_LANES_INLINE static void SplitPower(R z, R& f, R& scale)
    {
        __m256i k = _mm256_cvttps_epi32(z);
        k = _mm256_add_epi32(k, _mm256_castps_si256(_mm256_cmp_ps(z, _mm256_setzero_ps(), _CMP_LT_OS)));
        f = _mm256_sub_ps(z, _mm256_cvtepi32_ps(k));
        scale = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_add_epi32(k, _mm256_set1_epi32(127)), 23));
    }

    MORV_LANES_INLINE static void SplitExponent(R z, R& exponent, R& mantissa)
    {
        const __m256i bits = _mm256_castps_si256(z);
        const __m256i biased = _mm256_and_si256(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(0xFF));
        exponent = _mm256_cvtepi32_ps(_mm256_sub_epi32(biased, _mm256_set1_epi32(127)));
        mantissa = _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x007FFFFF)),
                                                       _mm256_set1_epi32(0x3F800000)));
    }

    template <typename F> MORV_LANES_INLINE static R InDoubles(R x, F f)
    {
        const __m128 low = _mm256_cvtpd_ps(f(_mm256_cvtps_pd(_mm256_castps256_ps128(x))));
        const __m128 high = _mm256_cvtpd_ps(f(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1))));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }
    MORV_LANES_INLINE static __m256d Set1d(double x) { return _mm256_set1_pd(x); }
    MORV_LANES_INLINE static __m256d Addd(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
    MORV_LANES_INLINE static __m256d Subd(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
    MORV_LANES_INLINE static __m256d Muld(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
};
#endif

#ifdef MORV_LANES_AVX512
// Sixteen lanes. The comparisons answer in mask registers; a mask held in a
// register of lanes has every bit of a true lane set, as in the narrower
// sets, so that the lane code's masks stay values of R.
struct Avx512Ops
{
    using R = __m512;
    static constexpr uint32_t kWidth = 16;
    MORV_LANES_INLINE static R Set1(float x) { return _mm512_set1_ps(x); }
    MORV_LANES_INLINE static R Add(R a, R b) { return _mm512_add_ps(a, b); }
    MORV_LANES_INLINE static R Sub(R a, R b) { return _mm512_sub_ps(a, b); }
    MORV_LANES_INLINE static R Mul(R a, R b) { return _mm512_mul_ps(a, b); }
    MORV_LANES_INLINE static R Div(R a, R b) { return _mm512_div_ps(a, b); }
    MORV_LANES_INLINE static R FromBits(__mmask16 k) { return _mm512_castsi512_ps(_mm512_movm_epi32(k)); }
    MORV_LANES_INLINE static __mmask16 ToBits(R mask)
    {
        return _mm512_movepi32_mask(_mm512_castps_si512(mask));
    }
    MORV_LANES_INLINE static R Less(R a, R b) { return FromBits(_mm512_cmp_ps_mask(a, b, _CMP_LT_OS)); }
    MORV_LANES_INLINE static R Greater(R a, R b) { return FromBits(_mm512_cmp_ps_mask(a, b, _CMP_GT_OS)); }
    MORV_LANES_INLINE static R GreaterEqual(R a, R b)
    {
        return FromBits(_mm512_cmp_ps_mask(a, b, _CMP_GE_OS));
    }
    MORV_LANES_INLINE static R NotGreaterEqual(R a, R b)
    {
        return FromBits(_mm512_cmp_ps_mask(a, b, _CMP_NGE_US));
    }
    MORV_LANES_INLINE static R NotEqual(R a, R b) { return FromBits(_mm512_cmp_ps_mask(a, b, _CMP_NEQ_UQ)); }
    MORV_LANES_INLINE static R Or(R a, R b) { return _mm512_or_ps(a, b); }
    MORV_LANES_INLINE static R And(R a, R b) { return _mm512_and_ps(a, b); }
    MORV_LANES_INLINE static R AndNot(R a, R b) { return _mm512_andnot_ps(a, b); }
    MORV_LANES_INLINE static R Xor(R a, R b) { return _mm512_xor_ps(a, b); }
    MORV_LANES_INLINE static R Select(R mask, R a, R b) { return _mm512_mask_blend_ps(ToBits(mask), b, a); }
    MORV_LANES_INLINE static R Min(R a, R b) { return _mm512_min_ps(a, b); }
    MORV_LANES_INLINE static R Max(R a, R b) { return _mm512_max_ps(a, b); }
    MORV_LANES_INLINE static uint32_t Bits(R a) { return ToBits(a); }
    MORV_LANES_INLINE static R Load(const float* p) { return _mm512_loadu_ps(p); }
    MORV_LANES_INLINE static void Store(R a, float* p) { _mm512_storeu_ps(p, a); }
    MORV_LANES_INLINE static R Gather(const float* const* p, uint32_t i)
    {
        return _mm512_setr_ps(p[0][i], p[1][i], p[2][i], p[3][i], p[4][i], p[5][i], p[6][i], p[7][i], p[8][i],
                              p[9][i], p[10][i], p[11][i], p[12][i], p[13][i], p[14][i], p[15][i]);
    }

    // Each 128-bit block holds a square of four rows' four values after the
    // first two rounds; the last two move the blocks.
    MORV_LANES_INLINE static void Transpose(R* rows)
    {
        R pairs[16];
        for (int k = 0; k < 8; ++k)
        {
            pairs[2 * k] = _mm512_unpacklo_ps(rows[2 * k], rows[2 * k + 1]);
            pairs[2 * k + 1] = _mm512_unpackhi_ps(rows[2 * k], rows[2 * k + 1]);
        }
        // quads[4 g + c], block b: the four values 4 b + c of rows 4 g to 4 g + 3.
        R quads[16];
        for (int g = 0; g < 4; ++g)
        {
            const R* p = pairs + 4 * g;
            quads[4 * g] = _mm512_shuffle_ps(p[0], p[2], _MM_SHUFFLE(1, 0, 1, 0));
            quads[4 * g + 1] = _mm512_shuffle_ps(p[0], p[2], _MM_SHUFFLE(3, 2, 3, 2));
            quads[4 * g + 2] = _mm512_shuffle_ps(p[1], p[3], _MM_SHUFFLE(1, 0, 1, 0));
            quads[4 * g + 3] = _mm512_shuffle_ps(p[1], p[3], _MM_SHUFFLE(3, 2, 3, 2));
        }
        for (int c = 0; c < 4; ++c)
        {
            const R low01 = _mm512_shuffle_f32x4(quads[c], quads[4 + c], _MM_SHUFFLE(1, 0, 1, 0));
            const R high01 = _mm512_shuffle_f32x4(quads[c], quads[4 + c], _MM_SHUFFLE(3, 2, 3, 2));
            const R low23 = _mm512_shuffle_f32x4(quads[8 + c], quads[12 + c], _MM_SHUFFLE(1, 0, 1, 0));
            const R high23 = _mm512_shuffle_f32x4(quads[8 + c], quads[12 + c], _MM_SHUFFLE(3, 2, 3, 2));
            rows[c] = _mm512_shuffle_f32x4(low01, low23, _MM_SHUFFLE(2, 0, 2, 0));
            rows[4 + c] = _mm512_shuffle_f32x4(low01, low23, _MM_SHUFFLE(3, 1, 3, 1));
            rows[8 + c] = _mm512_shuffle_f32x4(high01, high23, _MM_SHUFFLE(2, 0, 2, 0));
            rows[12 + c] = _mm512_shuffle_f32x4(high01, high23, _MM_SHUFFLE(3, 1, 3, 1));
        }
    }

    MORV_LANES_INLINE static void SplitPower(R z, R& f, R& scale)
    {
        __m512i k = _mm512_cvttps_epi32(z);
        // Adding the all-set mask of a negative lane: one less.
        k = _mm512_mask_sub_epi32(k, _mm512_cmp_ps_mask(z, _mm512_setzero_ps(), _CMP_LT_OS), k,
                                  _mm512_set1_epi32(1));
        f = _mm512_sub_ps(z, _mm512_cvtepi32_ps(k));
        scale = _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_add_epi32(k, _mm512_set1_epi32(127)), 23));
    }

    MORV_LANES_INLINE static void SplitExponent(R z, R& exponent, R& mantissa)
    {
        const __m512i bits = _mm512_castps_si512(z);
        const __m512i biased = _mm512_and_si512(_mm512_srli_epi32(bits, 23), _mm512_set1_epi32(0xFF));
        exponent = _mm512_cvtepi32_ps(_mm512_sub_epi32(biased, _mm512_set1_epi32(127)));
        mantissa = _mm512_castsi512_ps(_mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi32(0x007FFFFF)),
                                                       _mm512_set1_epi32(0x3F800000)));
    }

    template <typename F> MORV_LANES_INLINE static R InDoubles(R x, F f)
    {
        const __m256 low = _mm512_cvtpd_ps(f(_mm512_cvtps_pd(_mm512_castps512_ps256(x))));
        const __m256 high = _mm512_cvtpd_ps(f(_mm512_cvtps_pd(_mm512_extractf32x8_ps(x, 1))));
        return _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1);
    }
    MORV_LANES_INLINE static __m512d Set1d(double x) { return _mm512_set1_pd(x); }
    MORV_LANES_INLINE static __m512d Addd(__m512d a, __m512d b) { return _mm512_add_pd(a, b); }
    MORV_LANES_INLINE static __m512d Subd(__m512d a, __m512d b) { return _mm512_sub_pd(a, b); }
    MORV_LANES_INLINE static __m512d Muld(__m512d a, __m512d b) { return _mm512_mul_pd(a, b); }
};
#endif

// N registers of the set S, one voice module per lane. Several registers side by
// side give the processor independent chains to interleave: the voice
// circuits are long chains of dependent operations.
template <int N, typename S = Sse2Ops> struct Pack
{
    using Op = S;
    using Register = typename S::R;
    static constexpr int kRegisters = N;
    static constexpr uint32_t kWidth = Op::kWidth;
    static constexpr uint32_t kLanes = kWidth * N;
    Register v[N];
};

#define MORV_LANES_FOR _Pragma("GCC unroll 4") for (int j = 0; j < N; ++j)

template <typename V> MORV_LANES_INLINE V Splat(float x)
{
    V r;
    constexpr int N = V::kRegisters;
    MORV_LANES_FOR r.v[j] = V::Op::Set1(x);
    return r;
}

// The fixed-width form that the older callers name by register count.
template <int N> MORV_LANES_INLINE Pack<N> Splat(float x)
{
    return Splat<Pack<N>>(x);
}

#define MORV_LANES_BINARY(name, op)                                                                          \
    template <int N, typename S> MORV_LANES_INLINE Pack<N, S> name(Pack<N, S> a, Pack<N, S> b)               \
    {                                                                                                        \
        Pack<N, S> r;                                                                                        \
        MORV_LANES_FOR r.v[j] = S::op(a.v[j], b.v[j]);                                                       \
        return r;                                                                                            \
    }

MORV_LANES_BINARY(operator+, Add)
MORV_LANES_BINARY(operator-, Sub)
MORV_LANES_BINARY(operator*, Mul)
MORV_LANES_BINARY(operator/, Div)
// Masks: all bits set in a lane where the comparison holds.
MORV_LANES_BINARY(Less, Less)
MORV_LANES_BINARY(Greater, Greater)
MORV_LANES_BINARY(GreaterEqual, GreaterEqual)
MORV_LANES_BINARY(NotGreaterEqual, NotGreaterEqual)
MORV_LANES_BINARY(NotEqual, NotEqual)
MORV_LANES_BINARY(Or, Or)
MORV_LANES_BINARY(And, And)
MORV_LANES_BINARY(AndNot, AndNot)
#undef MORV_LANES_BINARY

template <int N, typename S> MORV_LANES_INLINE Pack<N, S> operator+(Pack<N, S> a, float b)
{
    return a + Splat<Pack<N, S>>(b);
}
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> operator+(float a, Pack<N, S> b)
{
    return Splat<Pack<N, S>>(a) + b;
}
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> operator-(Pack<N, S> a, float b)
{
    return a - Splat<Pack<N, S>>(b);
}
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> operator-(float a, Pack<N, S> b)
{
    return Splat<Pack<N, S>>(a) - b;
}
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> operator*(Pack<N, S> a, float b)
{
    return a * Splat<Pack<N, S>>(b);
}
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> operator*(float a, Pack<N, S> b)
{
    return Splat<Pack<N, S>>(a) * b;
}
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> operator/(float a, Pack<N, S> b)
{
    return Splat<Pack<N, S>>(a) / b;
}

// One bit per lane, lane 0 lowest.
template <int N, typename S> MORV_LANES_INLINE uint32_t Bits(Pack<N, S> mask)
{
    uint32_t bits = 0;
    MORV_LANES_FOR bits |= S::Bits(mask.v[j]) << (S::kWidth * j);
    return bits;
}
template <int N, typename S> MORV_LANES_INLINE bool Any(Pack<N, S> mask)
{
    typename S::R any = mask.v[0];
    for (int j = 1; j < N; ++j)
        any = S::Or(any, mask.v[j]);
    return S::Bits(any) != 0;
}

// mask ? a : b, lane by lane.
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> Select(Pack<N, S> mask, Pack<N, S> a, Pack<N, S> b)
{
    Pack<N, S> r;
    MORV_LANES_FOR r.v[j] = S::Select(mask.v[j], a.v[j], b.v[j]);
    return r;
}

// std::min(a, b) and std::max(a, b), with their answer for NaN.
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> Min(Pack<N, S> a, Pack<N, S> b)
{
    Pack<N, S> r;
    MORV_LANES_FOR r.v[j] = S::Min(b.v[j], a.v[j]);
    return r;
}
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> Max(Pack<N, S> a, Pack<N, S> b)
{
    Pack<N, S> r;
    MORV_LANES_FOR r.v[j] = S::Max(b.v[j], a.v[j]);
    return r;
}

// -a, by the sign bit.
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> Negate(Pack<N, S> a)
{
    Pack<N, S> r;
    MORV_LANES_FOR r.v[j] = S::Xor(a.v[j], S::Set1(-0.0f));
    return r;
}

// a < 0 ? -a : a, keeping the sign of a negative zero as the scalar form does.
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> Magnitude(Pack<N, S> a)
{
    Pack<N, S> r;
    MORV_LANES_FOR
    {
        const typename S::R negative = S::Less(a.v[j], S::Set1(0.0f));
        r.v[j] = S::Xor(a.v[j], S::And(negative, S::Set1(-0.0f)));
    }
    return r;
}

// |a|, by the sign bit: a negative zero becomes +0.
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> Abs(Pack<N, S> a)
{
    Pack<N, S> r;
    MORV_LANES_FOR r.v[j] = S::AndNot(S::Set1(-0.0f), a.v[j]);
    return r;
}

// a with its sign flipped where sign is negative.
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> FlipSign(Pack<N, S> a, Pack<N, S> sign)
{
    Pack<N, S> r;
    MORV_LANES_FOR r.v[j] = S::Xor(a.v[j], S::And(sign.v[j], S::Set1(-0.0f)));
    return r;
}

// The lane form of FastExp2 (VoiceMath.h).
template <int N, typename S> MORV_LANES_INLINE Pack<N, S> FastExp2(Pack<N, S> z)
{
    using V = Pack<N, S>;
    const V small = NotGreaterEqual(z, Splat<V>(-126.0f));
    z = Min(z, Splat<V>(127.0f));
    V f;
    V scale;
    MORV_LANES_FOR S::SplitPower(z.v[j], f.v[j], scale.v[j]);
    return AndNot(small, scale * (1.0f + f * (0.6931472f + f * (0.22741129f + f * 0.07944154f))));
}

// Element i of each lane's buffer.
template <typename V> MORV_LANES_INLINE V Gather(const float* const* p, uint32_t i)
{
    V r;
    constexpr int N = V::kRegisters;
    MORV_LANES_FOR r.v[j] = V::Op::Gather(p + V::kWidth * j, i);
    return r;
}
template <int N> MORV_LANES_INLINE Pack<N> Gather(const float* const* p, uint32_t i)
{
    return Gather<Pack<N>>(p, i);
}

// One value per lane from an array of kLanes floats, and back.
template <typename V> MORV_LANES_INLINE V LoadArray(const float* values)
{
    V r;
    constexpr int N = V::kRegisters;
    MORV_LANES_FOR r.v[j] = V::Op::Load(values + V::kWidth * j);
    return r;
}
template <int N> MORV_LANES_INLINE Pack<N> LoadArray(const float* values)
{
    return LoadArray<Pack<N>>(values);
}
template <int N, typename S> MORV_LANES_INLINE void StoreArray(Pack<N, S> a, float* values)
{
    MORV_LANES_FOR S::Store(a.v[j], values + S::kWidth * j);
}

// Frames [0, n) of each lane's buffer into rows of lanes: rows[i] holds
// frame i of every lane. Whole squares of frames and lanes are transposed in
// registers instead of read one float at a time.
template <typename V>
MORV_LANES_INLINE void GatherRows(const float* const* p, uint32_t n, float (*rows)[V::kLanes])
{
    using S = typename V::Op;
    constexpr uint32_t W = S::kWidth;
    uint32_t i = 0;
    for (; i + W <= n; i += W)
        for (int j = 0; j < V::kRegisters; ++j)
        {
            typename S::R square[W];
            for (uint32_t r = 0; r < W; ++r)
                square[r] = S::Load(p[W * j + r] + i);
            S::Transpose(square);
            for (uint32_t r = 0; r < W; ++r)
                S::Store(square[r], rows[i + r] + W * j);
        }
    for (; i < n; ++i)
        for (uint32_t l = 0; l < V::kLanes; ++l)
            rows[i][l] = p[l][i];
}

// The inverse: frame i of lane l from rows[i][l] to p[l][i], for the first
// count lanes whose buffer is not null.
template <typename V>
MORV_LANES_INLINE void ScatterRows(const float (*rows)[V::kLanes], uint32_t n, float* const* p,
                                   uint32_t count)
{
    using S = typename V::Op;
    constexpr uint32_t W = S::kWidth;
    uint32_t i = 0;
    for (; i + W <= n; i += W)
        for (int j = 0; j < V::kRegisters; ++j)
        {
            if (W * j >= count)
                break;
            typename S::R square[W];
            for (uint32_t r = 0; r < W; ++r)
                square[r] = S::Load(rows[i + r] + W * j);
            S::Transpose(square);
            for (uint32_t r = 0; r < W && W * j + r < count; ++r)
                if (float* out = p[W * j + r])
                    S::Store(square[r], out + i);
        }
    for (; i < n; ++i)
        for (uint32_t l = 0; l < count; ++l)
            if (float* out = p[l])
                out[i] = rows[i][l];
}

#undef MORV_LANES_FOR
#undef MORV_LANES_INLINE

} // namespace MORV_LANES_ISA
} // namespace Brenvik::Processor::Lanes

#undef MORV_LANES_ISA
