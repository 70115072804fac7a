#pragma once

#include <cstdint>

// The instruments the guideline checks treat apart, by InstrumentId.
namespace Brenvik::JuceBrenvikLib::GuidelineIds
{

inline constexpr int32_t kHalvecLegacy = 1;
inline constexpr int32_t kOlvane = 22;
inline constexpr int32_t kOrmund = 26;
inline constexpr int32_t kMorv = 51;
inline constexpr int32_t kHalvec = 60;
inline constexpr int32_t kWendrix = 66;

// Presets of this type are templates to start from, not finished sounds.
inline constexpr const char* kTemplateType = "Template";

} // namespace Brenvik::JuceBrenvikLib::GuidelineIds
