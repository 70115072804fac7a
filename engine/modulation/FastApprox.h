#pragma once

#include <bit>
#include <cstdint>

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

// log2(x) for x > 0, the inverse companion of FastPow2.
inline float FastLog2(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F000000u);
    const float y = static_cast<float>(bits) * 1.1920929e-7f;
    return y - 124.22552f - 1.4980303f * mantissa - 1.72588f / (0.35208872f + mantissa);
}

} // namespace Brenvik::dsp
