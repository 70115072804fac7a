#pragma once

// Input signals for the engine's tests and benchmarks.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace Brenvik::dsp::testing
{

inline std::vector<float> Sine(float frequency, float sampleRate, size_t length, float amplitude = 1.0f)
{
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / sampleRate));
    return out;
}

inline std::vector<float> Impulse(size_t length, size_t at = 0, float value = 1.0f)
{
    std::vector<float> out(length, 0.0f);
    out[at] = value;
    return out;
}

// White noise, uniform in [-amplitude, amplitude], the same for a seed.
inline std::vector<float> UniformNoise(size_t length, float amplitude, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> out(length);
    for (float& x : out)
        x = uniform(generator);
    return out;
}

} // namespace Brenvik::dsp::testing
