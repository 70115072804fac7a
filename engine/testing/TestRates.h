#pragma once

#include <cstdint>

namespace Brenvik::dsp::testing
{

// The sample rate and block size most module tests render at.
inline constexpr float kRate = 48000.0f;
inline constexpr uint32_t kBlock = 48;

} // namespace Brenvik::dsp::testing
