#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Brenvik::Processor
{

// The filter's three accuracy levels: 0 finest, 2 cheapest. They differ only
// in the saturating stages and in the two-pole limiter.
enum FilterAccuracy : int64_t
{
    kFilterAccuracyFine = 0,
    kFilterAccuracyMedium = 1,
    kFilterAccuracyCheap = 2,
};

// Odd soft clip tending to +-1 with a rational tail.
inline float SaturateFine(float z)
{
    if (z > 1.395f)
        return 1.0f + 0.061421216f / (0.8642894f - z);
    if (z < -1.395f)
        return -(1.0f + 0.061421216f / (0.8642894f + z));
    // z - 0.22682866 z|z| - 0.025534883 z^3, with a short chain of operations.
    const float magnitude = z < 0.0f ? -z : z;
    return z * ((1.0f - 0.22682866f * magnitude) - 0.025534883f * (z * z));
}

// Polynomial soft clip, hard at +-1 beyond 2.1.
inline float SaturateMedium(float z)
{
    if (z > 2.1f)
        return 1.0f;
    if (z < -2.1f)
        return -1.0f;
    const float magnitude = z < 0.0f ? -z : z;
    return z * ((1.0f - 0.27210885f * magnitude) + 0.01079797f * (z * z));
}

inline float SaturateCheap(float z)
{
    return std::min(std::max(z, -1.0f), 1.0f);
}

template <int Level> inline float Saturate(float z)
{
    if constexpr (Level == kFilterAccuracyFine)
        return SaturateFine(z);
    else if constexpr (Level == kFilterAccuracyMedium)
        return SaturateMedium(z);
    else
        return SaturateCheap(z);
}

// z - ln z, approximately: the limiter's branch for z >= 8.
inline float LimiterLog(float z)
{
    uint32_t bits;
    std::memcpy(&bits, &z, sizeof bits);
    const float exponent = static_cast<float>(static_cast<int32_t>((bits >> 23) & 0xFFu) - 127);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    return z + 0.6931472f * (2.2134752f - exponent + m * (-3.148298f + m * (1.0988653f - 0.16404256f * m)));
}

// Limiter function of the two-pole resonance path: a smooth rectifier that
// becomes z - ln z for large arguments at the finest level, a plain one at
// the others.
template <int Level> inline float Limiter(float z)
{
    if constexpr (Level == kFilterAccuracyFine)
    {
        if (!(z >= -3.3414595f))
            return 0.0f;
        if (z < 8.0f)
            return 0.6313183f + z * (0.36319527f + z * (0.047759313f - 0.0013142931f * z));
        return LimiterLog(z);
    }
    else
    {
        return std::max(z, 0.0f);
    }
}

} // namespace Brenvik::Processor
