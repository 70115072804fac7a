#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace Brenvik::Processor
{

// One row of the decimation table: an input gain and eight biquad sections
// (1 + t1 z^-1 + z^-2) / (1 - t2 z^-1 - t3 z^-2), unity gain at DC.
struct DecimationRow
{
    float gain;
    float sections[8][3];
};

// The row for an oversampling factor of 2 to 8; null for anything else (no
// decimation is needed at factor 1).
const DecimationRow* DecimationRowFor(int32_t factor);

// The state of one chain of the eight sections. Oscillator and filter each
// keep their own chains; the row is shared and read-only.
struct DecimatorChain
{
    float state[8][2] = {};

    void Clear()
    {
        for (auto& section : state)
            section[0] = section[1] = 0.0f;
    }

    // Audio thread.
    float Process(const DecimationRow& row, float sample)
    {
        float x = row.gain * sample;
        for (int i = 0; i < 8; ++i)
        {
            const float* t = row.sections[i];
            float* s = state[i];
            const float y = x + s[0];
            s[0] = t[0] * x + t[1] * y + s[1];
            s[1] = x + t[2] * y;
            x = y;
        }
        return x;
    }
};

// Two chains that always run together (the two oscillators of one module),
// one per SSE lane; each lane computes exactly what a DecimatorChain would.
struct DecimatorPair
{
    __m128 state[8][2];
    __m128 coefficients[8][3];
    __m128 gain;

    DecimatorPair() { SetRow(nullptr); }

    void SetRow(const DecimationRow* row)
    {
        gain = _mm_set1_ps(row != nullptr ? row->gain : 1.0f);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 3; ++j)
                coefficients[i][j] = _mm_set1_ps(row != nullptr ? row->sections[i][j] : 0.0f);
        Clear();
    }

    void Clear()
    {
        for (auto& section : state)
            section[0] = section[1] = _mm_setzero_ps();
    }

    // Word k of section i of both chains. The unused lanes stay zero: their
    // input is always zero.
    void Get(int i, int k, float& first, float& second) const
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, state[i][k]);
        first = lanes[0];
        second = lanes[1];
    }
    void Set(int i, int k, float first, float second)
    {
        state[i][k] = _mm_setr_ps(first, second, 0.0f, 0.0f);
    }

    // Audio thread.
    void Process(float& first, float& second)
    {
        __m128 x = _mm_mul_ps(gain, _mm_setr_ps(first, second, 0.0f, 0.0f));
        for (int i = 0; i < 8; ++i)
        {
            const __m128* t = coefficients[i];
            __m128* s = state[i];
            const __m128 y = _mm_add_ps(x, s[0]);
            s[0] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t[0], x), _mm_mul_ps(t[1], y)), s[1]);
            s[1] = _mm_add_ps(x, _mm_mul_ps(t[2], y));
            x = y;
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, x);
        first = lanes[0];
        second = lanes[1];
    }
};

} // namespace Brenvik::Processor
