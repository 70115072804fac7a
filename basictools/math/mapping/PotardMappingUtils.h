#pragma once

#include "basictools/math/mapping/PotardMapping.h"

#include <cstdint>
#include <string>

namespace Brenvik::MappingTools
{

// Type numbers of the factory, 0 to 16; the mapping tags of the contents
// file and the engine's parameter kinds use the same numbers.
using MappingType = std::uint32_t;

// Named type numbers for code that declares mappings.
inline constexpr MappingType kMappingUnit = 0;
inline constexpr MappingType kMappingLinear = 1;
inline constexpr MappingType kMappingPolynomial = 2;
inline constexpr MappingType kMappingInvPolynomial = 3;
inline constexpr MappingType kMappingExponential = 4;
inline constexpr MappingType kMappingBipolarExp = 5;
inline constexpr MappingType kMappingBipolarPolynomial = 6;
inline constexpr MappingType kMappingBipolarVariableCenterInvPow = 7;
inline constexpr MappingType kMappingExponentialFixed = 8;
inline constexpr MappingType kMappingEnveloppeTime = 9;
inline constexpr MappingType kMappingMixerTime = 10;
inline constexpr MappingType kMappingVuMeter = 11;
inline constexpr MappingType kMappingHarmonic = 12;
inline constexpr MappingType kMappingReverse = 13;
inline constexpr MappingType kMappingPiecewiseLinear = 14;
inline constexpr MappingType kMappingInverse = 15;
inline constexpr MappingType kMappingSemiToneToFreq = 16;

// Builds a holder of the given type with its range, both precisions set
// to precision and flipped cleared. Type 0 is linear over 0 to 1 whatever
// the range. Throws CException for a type above 16 and, for type 15, when
// the inverse range is invalid.
PotardMapping CreatePotardMapping(MappingType type, std::int32_t precision, float min, float max, float p1,
                                  float p2);

// The decimals an automatic precision (-1) gives value: 2 below 0.0005, 3
// below 1, 2 below 10, 1 below 100, else 0.
std::int32_t PrecisionFromMagnitude(float value);

// Value text with precision decimals (negative: chosen from the magnitude).
// A value that rounds to zero prints without a minus sign.
std::string FormatFloat(std::int32_t precision, float value);

} // namespace Brenvik::MappingTools
