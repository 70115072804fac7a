#include "engine/framework/GaussianDisperser.h"

#include <algorithm>
#include <cmath>

#include "engine/framework/SeedClock.h"

namespace Brenvik::dsp
{

namespace
{

uint32_t XorShift(uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// A zero generator state would stay zero and make the logarithm infinite.
uint32_t NonZeroClockCount()
{
    const uint32_t count = ReadSeedClock(SeedClock::Count);
    return count != 0 ? count : 1u;
}

// Redraws of a truncated value before it is held at the bound instead: a
// bound of zero or less would otherwise redraw forever.
constexpr int kMaxDraws = 1000;

} // namespace

GaussianDisperser::GaussianDisperser(float centre, float standardDeviation)
    : mean(centre), deviation(standardDeviation)
{
}

void GaussianDisperser::SetSeed(int32_t seed)
{
    lastSeed = seed;
    uint32_t s1;
    uint32_t s2;
    if (seed != 0)
    {
        s1 = static_cast<uint32_t>(seed);
        s2 = s1 * 123456879u + 987654321u;
        if (s2 == 0)
            s2 = NonZeroClockCount();
    }
    else
    {
        s1 = ReadSeedClock(SeedClock::CalendarSeconds);
        if (s1 == 0)
            s1 = NonZeroClockCount();
        s2 = 987654321u;
    }

    // 2 pi / 2^32: one turn of the cosine over the generator's range.
    constexpr float kTurn = 1.4629181e-9f;
    const float bound = limit * deviation;
    for (float& entry : values)
    {
        float z = 0.0f;
        for (int draw = 0; draw < kMaxDraws; ++draw)
        {
            s1 = XorShift(s1);
            const float u1 = static_cast<float>(s1) * 0x1p-32f;
            s2 = XorShift(s2);
            z = std::cos(static_cast<float>(s2) * kTurn) * deviation * std::sqrt(-2.0f * std::log(u1));
            if (!truncated || !(std::abs(z) > bound))
                break;
        }
        if (truncated && std::abs(z) > bound)
            z = std::copysign(bound, z);
        entry = z + mean;
    }
}

} // namespace Brenvik::dsp
