#pragma once

#include <cstdint>

#include "engine/framework/SeedClock.h"
#include "engine/modulation/FastApprox.h"

namespace Brenvik::dsp
{

// Pieces the LFOs share: their random source, the triangle and the
// exponential fade-in after a restart.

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

} // namespace Brenvik::dsp
