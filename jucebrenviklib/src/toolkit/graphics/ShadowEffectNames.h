#pragma once

#include <string_view>

// The attribute vocabulary of the component shadow effects. A shadow's
// parameters are a prefix followed by one of the suffixes; an effect of a
// component's stack is named by "fx" + N and configured under "fx" + N + "-".
namespace Brenvik::JuceBrenvikLib::ShadowEffectNames
{

inline constexpr std::string_view kShadow = "shadow";
inline constexpr std::string_view kShadowColor = "shadow-color";
inline constexpr std::string_view kShadowRadius = "shadow-radius";
inline constexpr std::string_view kShadowOffset = "shadow-offset";

inline constexpr std::string_view kDropPrefix = "drop-";
inline constexpr std::string_view kInnerPrefix = "inner-";
inline constexpr std::string_view kDualInnerPrefix = "dual-inner-";

inline constexpr std::string_view kUseCache = "use-cache";
inline constexpr std::string_view kOn = "on";

inline constexpr std::string_view kDropShadow = "drop-shadow";
inline constexpr std::string_view kDropShadowAllowApproximation = "drop-shadow-allow-approximation";
inline constexpr std::string_view kInnerShadow = "inner-shadow";
inline constexpr std::string_view kInnerShadowOverChildren = "inner-shadow-over-children";
inline constexpr std::string_view kInnerShadowAllowApproximation = "inner-shadow-allow-approximation";
inline constexpr std::string_view kDualInnerShadow = "dual-inner-shadow";
inline constexpr std::string_view kDualInnerShadowOverChildren = "dual-inner-shadow-over-children";
inline constexpr std::string_view kDualInnerShadowAllowApproximation =
    "dual-inner-shadow-allow-approximation";

} // namespace Brenvik::JuceBrenvikLib::ShadowEffectNames
