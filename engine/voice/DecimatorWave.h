#pragma once

// Decimation chains run as waves: the eight sections of one chain sit in the
// eight lanes of a pack, lane k holding section k, which at step t takes
// the sample that section k - 1 gave at step t - 1. One chain then costs a
// few operations a step, however many chains run, and the chains of a group
// interleave their short dependency chains. Each section computes exactly
// what DecimatorChain computes, so a wave's outputs are a chain's, to the
// bit. A unit includes this header after its target options, like
// VoiceLanes.h.

#include <algorithm>
#include <cstdint>

#include "engine/voice/Decimator.h"
#include "engine/voice/VoiceLanes.h"

#if defined(MORV_LANES_AVX512)
#define MORV_WAVE_ISA Avx512
#elif defined(MORV_LANES_AVX2)
#define MORV_WAVE_ISA Avx2
#else
#define MORV_WAVE_ISA Sse2
#endif

// As the lane operations (VoiceLanes.h): the sanitizer's pointer checks
// would keep the waves' registers in memory.
#if defined(__clang__)
#define MORV_WAVE_INLINE [[gnu::always_inline, clang::no_sanitize("pointer-overflow")]] inline
#define MORV_WAVE_LOOP [[clang::no_sanitize("pointer-overflow")]]
#else
#define MORV_WAVE_INLINE [[gnu::always_inline]] inline
#define MORV_WAVE_LOOP
#endif

namespace Brenvik::Processor
{
inline namespace MORV_WAVE_ISA
{

namespace DecimatorWaveMath
{

#ifdef MORV_LANES_AVX2
using Wave = Lanes::Pack<1, Lanes::Avx2Ops>;

// [x, y0, ..., y6]: every section takes the output of the one before it;
// the new sample is x's lane 3 (Sample and NoSample fill every lane). Moving
// y's low half up and shifting each half by one lane takes about 4 cycles
// on the wave's chain; a lane permutation and a blend took 9.
MORV_WAVE_INLINE Wave ShiftIn(Wave y, __m256 x, int /*rotate*/)
{
    // [x's low half, y's low half]: lane 3 of each half goes in first.
    const __m256i below = _mm256_castps_si256(_mm256_permute2f128_ps(x, y.v[0], 0x20));
    Wave r;
    r.v[0] = _mm256_castsi256_ps(_mm256_alignr_epi8(_mm256_castps_si256(y.v[0]), below, 12));
    return r;
}

MORV_WAVE_INLINE __m256 Sample(const float* p)
{
    return _mm256_broadcast_ss(p);
}

MORV_WAVE_INLINE __m256 NoSample()
{
    return _mm256_setzero_ps();
}

MORV_WAVE_INLINE int Rotation()
{
    return 0;
}

MORV_WAVE_INLINE float LastLane(Wave y)
{
    return _mm_cvtss_f32(_mm_permute_ps(_mm256_extractf128_ps(y.v[0], 1), 3));
}

// The last section's output in every lane of a register: within each half,
// then the high half into both (two short steps instead of a permutation).
MORV_WAVE_INLINE __m256 LastLaneEverywhere(Wave y)
{
    const __m256 last = _mm256_permute_ps(y.v[0], _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_permute2f128_ps(last, last, 0x11);
}
#else
using Wave = Lanes::Pack<2, Lanes::Sse2Ops>;

MORV_WAVE_INLINE Wave ShiftIn(Wave y, __m128 x, int /*rotate*/)
{
    const __m128 low = _mm_shuffle_ps(y.v[0], y.v[0], _MM_SHUFFLE(2, 1, 0, 3));
    const __m128 high = _mm_shuffle_ps(y.v[1], y.v[1], _MM_SHUFFLE(2, 1, 0, 3));
    Wave r;
    r.v[0] = _mm_move_ss(low, x);
    r.v[1] = _mm_move_ss(high, low);
    return r;
}

MORV_WAVE_INLINE __m128 Sample(const float* p)
{
    return _mm_load_ss(p);
}

MORV_WAVE_INLINE __m128 NoSample()
{
    return _mm_setzero_ps();
}

MORV_WAVE_INLINE int Rotation()
{
    return 0;
}

MORV_WAVE_INLINE float LastLane(Wave y)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(y.v[1], y.v[1], _MM_SHUFFLE(3, 3, 3, 3)));
}

MORV_WAVE_INLINE __m128 LastLaneEverywhere(Wave y)
{
    return _mm_shuffle_ps(y.v[1], y.v[1], _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

static_assert(Wave::kLanes == 8, "a wave holds the eight sections of a chain");

// Chains run side by side: enough to fill the processor's units, few
// enough that their states stay in registers.
constexpr uint32_t kGroup = Wave::kRegisters == 1 ? 4 : 2;

struct Row
{
    Wave t0, t1, t2;
    // The lanes' section numbers, for the steps at either end of a stretch.
    Wave index;

    explicit Row(const DecimationRow& row)
    {
        alignas(32) float t[3][8];
        alignas(32) float lanes[8];
        for (int k = 0; k < 8; ++k)
        {
            for (int j = 0; j < 3; ++j)
                t[j][k] = row.sections[k][j];
            lanes[k] = static_cast<float>(k);
        }
        t0 = Lanes::LoadArray<Wave>(t[0]);
        t1 = Lanes::LoadArray<Wave>(t[1]);
        t2 = Lanes::LoadArray<Wave>(t[2]);
        index = Lanes::LoadArray<Wave>(lanes);
    }
};

// One step of every section; where mask is clear a section keeps its state
// (it has no sample at this step).
template <bool Masked>
MORV_WAVE_INLINE void Step(const Row& row, Wave x, Wave mask, Wave& s0, Wave& s1, Wave& y)
{
    const Wave out = x + s0;
    const Wave next0 = row.t0 * x + row.t1 * out + s1;
    const Wave next1 = x + row.t2 * out;
    if constexpr (Masked)
    {
        s0 = Lanes::Select(mask, next0, s0);
        s1 = Lanes::Select(mask, next1, s1);
    }
    else
    {
        s0 = next0;
        s1 = next1;
    }
    y = out;
}

MORV_WAVE_INLINE Wave StepMask(const Row& row, uint32_t t, uint32_t steps)
{
    // Section k holds sample t - k.
    const float time = static_cast<float>(t);
    return Lanes::And(Lanes::Less(row.index, Lanes::Splat<Wave>(time + 0.5f)),
                      Lanes::Greater(row.index, Lanes::Splat<Wave>(time - static_cast<float>(steps))));
}

// A chain's state words, section k in lane k.
MORV_WAVE_INLINE void LoadState(const DecimatorChain& chain, Wave& s0, Wave& s1)
{
    alignas(32) float words[2][8];
    for (int k = 0; k < 8; ++k)
    {
        words[0][k] = chain.state[k][0];
        words[1][k] = chain.state[k][1];
    }
    s0 = Lanes::LoadArray<Wave>(words[0]);
    s1 = Lanes::LoadArray<Wave>(words[1]);
}

MORV_WAVE_INLINE void StoreState(Wave s0, Wave s1, DecimatorChain& chain)
{
    alignas(32) float words[2][8];
    Lanes::StoreArray(s0, words[0]);
    Lanes::StoreArray(s1, words[1]);
    for (int k = 0; k < 8; ++k)
    {
        chain.state[k][0] = words[0][k];
        chain.state[k][1] = words[1][k];
    }
}

// One chain as a wave that its caller steps, a sample at a time, beside
// work of its own: a lone filter runs its resampling chains inside its
// circuit's loop so, their short dependency chains in the gaps of the
// circuit's long one. Step t of a stretch of steps works as RunGroup's.
struct WaveChain
{
    Wave s0, s1, y;

    explicit WaveChain(const DecimatorChain& chain)
    {
        LoadState(chain, s0, s1);
        y = Lanes::Splat<Wave>(0.0f);
    }

    void StoreTo(DecimatorChain& chain) const { StoreState(s0, s1, chain); }

    // x holds the sample step t takes in every lane (NoSample() for none);
    // Masked leaves the sections without a sample at t as they are, which
    // only the first and last seven steps of a stretch need.
    template <bool Masked, typename X, typename Rotate>
    MORV_WAVE_INLINE void Advance(const Row& row, X x, Rotate rotate, uint32_t t, uint32_t steps)
    {
        const Wave in = ShiftIn(y, x, rotate);
        if constexpr (Masked)
            Step<true>(row, in, StepMask(row, t, steps), s0, s1, y);
        else
            Step<false>(row, in, in, s0, s1, y);
    }
};

// A group of K chains over the stretch: an input every `every` steps and
// every output kept (interpolation), or an input every step and every
// `every`-th output kept (decimation). The chains' states stay in registers.
// Every fixes `every` (0: the waves' own), so that its rounds unroll.
template <uint32_t K, bool Interpolating, uint32_t Every>
MORV_WAVE_LOOP void RunGroup(const Row& row, const DecimatorWaves& waves, const DecimatorWaveJob* jobs)
{
    Wave s0[K];
    Wave s1[K];
    Wave y[K];
    const float* input[K];
    float* output[K];
#pragma GCC unroll 4
    for (uint32_t c = 0; c < K; ++c)
    {
        LoadState(*jobs[c].chain, s0[c], s1[c]);
        y[c] = Lanes::Splat<Wave>(0.0f);
        input[c] = jobs[c].input;
        output[c] = jobs[c].output;
    }
    const auto rotate = Rotation();
    const uint32_t steps = waves.steps;
    const uint32_t every = Every != 0 ? Every : Interpolating ? waves.inputEvery : waves.outputEvery;
    const uint32_t inputStride = waves.inputStride;
    const uint32_t outputStride = waves.outputStride;
    uint32_t inputAt = 0;
    uint32_t outputAt = 0;

    // Rounds of every steps from the first round past the seventh step to
    // the end: there every section has a sample. The steps around them
    // leave the sections without a sample as they are. Step t takes an
    // input when t is a multiple of every (interpolation) and gives the
    // output of sample t - 7, kept when t - 6 is one (decimation).
    const uint32_t bodyFrom = (7 + every - 1) / every * every;
    const uint32_t bodyTo = steps >= bodyFrom ? bodyFrom + (steps - bodyFrom) / every * every : bodyFrom;
    const uint32_t kept = 6 % every;
    for (uint32_t t = 0; t < steps + 7; ++t)
    {
        if (t == bodyFrom && bodyTo > bodyFrom)
        {
            for (; t < bodyTo; t += every)
            {
                for (uint32_t r = 0; r < every; ++r)
                {
                    const bool withInput = !Interpolating || r == 0;
#pragma GCC unroll 4
                    for (uint32_t c = 0; c < K; ++c)
                        Step<false>(
                            row, ShiftIn(y[c], withInput ? Sample(input[c] + inputAt) : NoSample(), rotate),
                            y[c], s0[c], s1[c], y[c]);
                    if (withInput)
                        inputAt += inputStride;
                    if (Interpolating || r == kept)
                    {
#pragma GCC unroll 4
                        for (uint32_t c = 0; c < K; ++c)
                            output[c][outputAt] = LastLane(y[c]);
                        outputAt += outputStride;
                    }
                }
            }
            if (t >= steps + 7)
                break;
        }
        const bool withInput = t < steps && (!Interpolating || t % every == 0);
        const Wave mask = StepMask(row, t, steps);
#pragma GCC unroll 4
        for (uint32_t c = 0; c < K; ++c)
            Step<true>(row, ShiftIn(y[c], withInput ? Sample(input[c] + inputAt) : NoSample(), rotate), mask,
                       s0[c], s1[c], y[c]);
        if (withInput)
            inputAt += inputStride;
        if (t >= 7 && (Interpolating || (t - 6) % every == 0))
        {
#pragma GCC unroll 4
            for (uint32_t c = 0; c < K; ++c)
                output[c][outputAt] = LastLane(y[c]);
            outputAt += outputStride;
        }
    }
#pragma GCC unroll 4
    for (uint32_t c = 0; c < K; ++c)
        StoreState(s0[c], s1[c], *jobs[c].chain);
}

template <bool Interpolating, uint32_t Every> void RunGroupsEvery(const DecimatorWaves& waves)
{
    const Row row(*waves.row);
    for (uint32_t first = 0; first < waves.count; first += kGroup)
    {
        const DecimatorWaveJob* jobs = waves.jobs + first;
        switch (std::min(kGroup, waves.count - first))
        {
        case 1:
            RunGroup<1, Interpolating, Every>(row, waves, jobs);
            break;
        case 2:
            RunGroup<2, Interpolating, Every>(row, waves, jobs);
            break;
        case 3:
            if constexpr (kGroup >= 3)
                RunGroup<3, Interpolating, Every>(row, waves, jobs);
            break;
        default:
            if constexpr (kGroup >= 4)
                RunGroup<4, Interpolating, Every>(row, waves, jobs);
            break;
        }
    }
}

// Twice oversampled, the rate of 44.1 and 48 kHz, has rounds of its own.
template <bool Interpolating> void RunGroups(const DecimatorWaves& waves)
{
    if ((Interpolating ? waves.inputEvery : waves.outputEvery) == 2)
        RunGroupsEvery<Interpolating, 2>(waves);
    else
        RunGroupsEvery<Interpolating, 0>(waves);
}

} // namespace DecimatorWaveMath

// Runs every job's chain over the stretch and leaves each chain's state
// after its last sample. Either the inputs or the outputs come every step.
// Audio thread.
inline void RunDecimatorWaves(const DecimatorWaves& waves)
{
    if (waves.row == nullptr || waves.steps == 0)
        return;
    if (waves.outputEvery == 1)
        DecimatorWaveMath::RunGroups<true>(waves);
    else
        DecimatorWaveMath::RunGroups<false>(waves);
}

} // namespace MORV_WAVE_ISA
} // namespace Brenvik::Processor

#undef MORV_WAVE_LOOP
#undef MORV_WAVE_INLINE
#undef MORV_WAVE_ISA
