#pragma once

#include <cstdint>
#include <cstring>

namespace Brenvik::Processor
{

// Base frequency of pitch 0 in octaves (the C one octave above the lowest C).
inline constexpr float kPitchBaseHz = 32.7031975f;

// 2^z with a cubic on the fraction and the integer part written straight into
// the exponent field. z below -126 (and NaN) gives 0; z is capped at 127 so the
// exponent field cannot overflow into the sign bit. Audio thread.
inline float FastExp2(float z)
{
    if (!(z >= -126.0f))
        return 0.0f;
    if (z > 127.0f)
        z = 127.0f;
    int32_t k = static_cast<int32_t>(z);
    if (z < 0.0f)
        k -= 1;
    const float f = z - static_cast<float>(k);
    const uint32_t bits = static_cast<uint32_t>(k + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return scale * (1.0f + f * (0.6931472f + f * (0.22741129f + f * 0.07944154f)));
}

// Oscillator and filter run at the smallest integer multiple of the sample
// rate that reaches 88.2 kHz, so both share one internal rate.
inline int32_t OversamplingFactor(float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return 8;
    const float ratio = 88200.0f / sampleRate;
    if (ratio >= 8.0f)
        return 8;
    int32_t n = static_cast<int32_t>(ratio);
    if (static_cast<float>(n) < ratio)
        ++n;
    return n < 1 ? 1 : n;
}

} // namespace Brenvik::Processor
