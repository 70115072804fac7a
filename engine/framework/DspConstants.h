#pragma once

#include <numbers>

namespace Brenvik::dsp
{

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Phase offsets are given in degrees and applied in cycles.
inline constexpr float kDegreesToCycles = 1.0f / 360.0f;

} // namespace Brenvik::dsp
