#pragma once

#include <cstdint>

#include "engine/modulation/LoudnessEnvelope.h"

namespace Brenvik::Processor
{

// The gates of the two loudness envelopes in the envelopes module, and the
// modulation matrix's source rows that notes and controllers write.
inline constexpr uint32_t kEnv1Gate = LoudnessEnvelope::kGateIn;
inline constexpr uint32_t kEnv2Gate = LoudnessEnvelope::kParameterCount + LoudnessEnvelope::kGateIn;
inline constexpr uint32_t kVelocitySource = 4;
inline constexpr uint32_t kKeySource = 5;
inline constexpr uint32_t kPressureSource = 6;
inline constexpr uint32_t kModWheelSource = 7;
inline constexpr uint32_t kBrightnessSource = 10;
// The matrix destinations that feed each voice's functions: inputs 0 to 3,
// then the amounts of functions 1 to 4.
inline constexpr uint32_t kFunctionInputDestinations[8] = {39, 40, 41, 42, 35, 36, 37, 38};

} // namespace Brenvik::Processor
