#pragma once

#include <array>
#include <string_view>

namespace Brenvik::JuceBrenvikLib
{

// The names of the easing curves as view files write them, in the order of
// the values of Easing::EasingType.
inline constexpr std::array<std::string_view, 31> EasingTypeNames{
    "Linear",
    "InQuad",
    "OutQuad",
    "InOutQuad",
    "InCubic",
    "OutCubic",
    "InOutCubic",
    "InQuart",
    "OutQuart",
    "InOutQuart",
    "InQuint",
    "OutQuint",
    "InOutQuint",
    "SineEaseIn",
    "SineEaseOut",
    "SineEaseInOut",
    "CircularEaseIn",
    "CircularEaseOut",
    "CircularEaseInOut",
    "ExponentialEaseIn",
    "ExponentialEaseOut",
    "ExponentialEaseInOut",
    "ElasticEaseIn",
    "ElasticEaseOut",
    "ElasticEaseInOut",
    "BackEaseIn",
    "BackEaseOut",
    "BackEaseInOut",
    "BounceEaseIn",
    "BounceEaseOut",
    "BounceEaseInOut",
};

} // namespace Brenvik::JuceBrenvikLib
