#pragma once

#include <string>

// Easing curves: they map the linear progress of an animation to an eased
// progress. Pure functions; they allocate nothing.
namespace Brenvik::Easing
{

enum EasingType : int
{
    Linear = 0,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    CircularEaseIn,
    CircularEaseOut,
    CircularEaseInOut,
    ExponentialEaseIn,
    ExponentialEaseOut,
    ExponentialEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut,
};

// The curve of that exact (case-sensitive) name; Linear for any other text.
EasingType GetEasingTypeFromName(const std::string& name);

// The curve at progress t, in single precision; t is not clamped, so values
// outside 0..1 extrapolate (the circular curves give NaN where their root
// has no value). A type outside the enumeration is Linear.
float GetEasedValue(EasingType type, float t);

} // namespace Brenvik::Easing
