#pragma once

#include <numbers>

namespace Brenvik::dsp
{

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Phase offsets are given in degrees and applied in cycles.
inline constexpr float kDegreesToCycles = 1.0f / 360.0f;
// Gains in decibels become powers of two: exp2(dB * kDbToLog2).
inline constexpr float kDbToLog2 = 0.1660964f;

} // namespace Brenvik::dsp
