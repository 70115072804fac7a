#pragma once

#include <cstdint>
#include <immintrin.h>

namespace Brenvik::dsp
{

// out[i] = scale * (in[i] clamped to 0..1, NaN to 0), four samples at a time:
// maxps answers its second operand for NaN and for equal zeros, so NaN and -0
// clamp to +0 exactly as the envelopes' scalar clamp does. in may be out.
// Audio thread.
inline void ScaleUnitClampedBlock(const float* in, float* out, uint32_t frames, float scale)
{
    const __m128 factor = _mm_set1_ps(scale);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(factor, _mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + i), zero), one)));
    for (; i < frames; ++i)
    {
        const float x = in[i];
        out[i] = scale * (x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f);
    }
}

} // namespace Brenvik::dsp
