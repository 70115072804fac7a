#pragma once

#include <cmath>
#include <cstdint>

#include "engine/framework/ProcessContext.h"
#include "engine/framework/SeedClock.h"
#include "engine/modulation/FastApprox.h"

namespace Brenvik::dsp
{

// Pieces the LFOs share: their random source, phase wrapping, the triangle,
// the exponential fade-in after a restart, smoothing times and output lookup.

// 32-bit xorshift (13, 17, 5) giving values in [-1, 1].
struct LFORandom
{
    // seed 0 takes the seed from the clock, so LFOs built in one run differ.
    explicit LFORandom(uint32_t seed)
    {
        state = seed != 0 ? seed : ReadSeedClock(SeedClock::Count);
        // A zero state would stay zero forever.
        if (state == 0)
            state = 0x9E3779B9u;
    }

    // Audio thread.
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) * 4.656613e-10f - 1.0f;
    }

    uint32_t state = 1;
};

// Fractional part toward zero: wraps a sum of non-negative phases into [0, 1).
inline float LFOFrac(float v)
{
    return v - std::trunc(v);
}

// Starts at 0 rising, +1 at a quarter cycle, -1 at three quarters.
inline float LFOTriangle(float x)
{
    if (x < 0.25f)
        return 4.0f * x;
    if (x < 0.75f)
        return 2.0f - 4.0f * x;
    return 4.0f * x - 4.0f;
}

// e^10 - 1: normalizes the fade-in curve to end at 1.
inline constexpr float kLFOFadeNormalizer = 22025.5f;

// Gain of an exponential fade-in at position t (0 to 1; clamped at 1 so a
// fade always ends exactly at its end gain).
inline float LFOFadeGain(float t)
{
    t = t < 1.0f ? t : 1.0f;
    return (FastPow2(t * 14.42695f) - 1.0f) / kLFOFadeNormalizer;
}

// Output smoothing time in seconds, at least 1e-12; NaN (a zero rate over a
// zero time) gives that shortest time too, not a NaN pole.
inline double LFOSmoothingTime(double seconds)
{
    constexpr double kShortest = 1e-12;
    return seconds > kShortest ? seconds : kShortest;
}

// The block's output channel, or null where the context has none.
inline float* LFOOutput(const ProcessContext& context, uint32_t channel)
{
    return context.outputs != nullptr && channel < context.outputCount ? context.outputs[channel] : nullptr;
}

} // namespace Brenvik::dsp
