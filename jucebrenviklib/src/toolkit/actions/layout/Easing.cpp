/*
 * Turns linear progress into eased progress with one closed formula per curve, chosen by a switch,
 * and finds a curve by its name in a shared table. Curves with two halves branch at t >= 0.5, and
 * their formulas meet at 0.5. The bounce curves share one helper that they mirror or scale, and
 * the exponential curves share a test for their ends. Nothing is stored between calls.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"

#include <cmath>
#include <cstddef>

#include "jucebrenviklib/src/model/basics/EasingTypeNames.h"

namespace Brenvik::Easing
{

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSixthPi = 0.5235988f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kThirteenHalfPi = 20.420353f;
constexpr float kThirteenPi = 40.840706f;
constexpr float kSixth = 0.16666667f;

// The bounce shape; the segment limits are compared in double precision.
float Bounce(float p)
{
    // The four parabolas join at height 1, at 4/11, 8/11 and 0.9, and the last one ends at 1. For
    // p = 0.5 the second applies: (4.5375 - 9.9) * 0.5 + 3.4 = 0.71875. A NaN fails the three
    // comparisons and comes out of the last formula as NaN.
    const double wide = p;
    if (wide < 4.0 / 11.0)
        return 7.5625f * p * p;
    if (wide < 8.0 / 11.0)
        return (9.075f * p - 9.9f) * p + 3.4f;
    if (wide < 0.9)
        return (12.066482f * p - 19.635458f) * p + 8.898061f;
    return (10.8f * p - 20.52f) * p + 10.72f;
}

// The ends of the exponential curves, where a NaN progress counts as equal.
bool IsEnd(float t, float end)
{
    // The powers of two miss the ends slightly: 2^-10 is about 0.001, not 0. The callers therefore
    // return the end value itself.
    return std::isnan(t) || t == end;
}

} // namespace

EasingType GetEasingTypeFromName(const std::string& name)
{
    // The index in the table is the enum value, so the table and the enumeration must keep the
    // same order and change together.
    for (size_t i = 0; i < JuceBrenvikLib::EasingTypeNames.size(); ++i)
        if (JuceBrenvikLib::EasingTypeNames[i] == name)
            return static_cast<EasingType>(i);
    return Linear;
}

float GetEasedValue(EasingType type, float t)
{
    switch (type)
    {
    case InQuad:
        return t * t;
    case OutQuad:
        return (2.0f - t) * t;
    case InOutQuad:
        // At 0.5 both formulas give 0.5. A NaN fails the comparison, takes the lower formula and
        // stays NaN.
        return t >= 0.5f ? (4.0f - 2.0f * t) * t - 1.0f : 2.0f * t * t;
    case InCubic:
        return t * t * t;
    case OutCubic:
    {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case InOutCubic:
    {
        if (t >= 0.5f)
        {
            const float u = 2.0f * t - 2.0f;
            // Mirror of the lower half: t = 0.75 gives u = -0.5 and 0.9375, while t = 0.25 gives
            // 0.0625.
            return 0.5f * u * u * u + 1.0f;
        }
        return 4.0f * t * t * t;
    }
    case InQuart:
        return t * t * t * t;
    case OutQuart:
    {
        const float u = t - 1.0f;
        // The last factor is -u, which turns the product into -u^4; t = 0.5 gives 1 - 0.0625 =
        // 0.9375.
        return u * u * u * (1.0f - t) + 1.0f;
    }
    case InOutQuart:
    {
        if (t >= 0.5f)
        {
            const float u = t - 1.0f;
            // Here u is not doubled as in the cubic curve; the factor 8 is 0.5 * 2^4 and makes up
            // for it.
            return 1.0f - 8.0f * u * u * u * u;
        }
        return 8.0f * t * t * t * t;
    }
    case InQuint:
        return t * t * t * t * t;
    case OutQuint:
    {
        const float u = t - 1.0f;
        return u * u * u * u * u + 1.0f;
    }
    case InOutQuint:
    {
        if (t >= 0.5f)
        {
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u * u * u + 1.0f;
        }
        return 16.0f * t * t * t * t * t;
    }
    case SineEaseIn:
        return std::sin(t * kHalfPi - kHalfPi) + 1.0f;
    case SineEaseOut:
        return std::sin(t * kHalfPi);
    case SineEaseInOut:
        return 0.5f - 0.5f * std::cos(t * kPi);
    case CircularEaseIn:
        // The root has no value beyond -1..1, so t = 2 gives NaN.
        return 1.0f - std::sqrt(1.0f - t * t);
    case CircularEaseOut:
        return std::sqrt((2.0f - t) * t);
    case CircularEaseInOut:
        if (t >= 0.5f)
            return 0.5f * std::sqrt((2.0f * t - 1.0f) * (3.0f - 2.0f * t)) + 0.5f;
        return 0.5f - 0.5f * std::sqrt(1.0f - 4.0f * t * t);
    case ExponentialEaseIn:
        // A NaN is returned as it came here, whereas the ease-out curve turns it into 1.
        return IsEnd(t, 0.0f) ? t : std::exp2(10.0f * t - 10.0f);
    case ExponentialEaseOut:
        return IsEnd(t, 1.0f) ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case ExponentialEaseInOut:
        if (IsEnd(t, 0.0f) || t == 1.0f)
            return t;
        if (t >= 0.5f)
            return 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
        return 0.5f * std::exp2(20.0f * t - 10.0f);
    case ElasticEaseIn:
        // No end test is needed: the sine is 0 at t = 0, and at t = 1 it is sin(6.5 pi) = 1 times
        // 2^0.
        return std::sin(kThirteenHalfPi * t) * std::exp2(10.0f * t - 10.0f);
    case ElasticEaseOut:
        return std::sin(-kThirteenHalfPi * t - kThirteenHalfPi) * std::exp2(-10.0f * t) + 1.0f;
    case ElasticEaseInOut:
        if (t >= 0.5f)
            return 1.0f + 0.5f * std::sin(-kThirteenPi * t) * std::exp2(10.0f - 20.0f * t);
        return 0.5f * std::sin(kThirteenPi * t) * std::exp2(20.0f * t - 10.0f);
    case BackEaseIn:
        return t * (t * t + std::sin(-kSixthPi * t));
    case BackEaseOut:
    {
        const float f = 1.0f - t;
        return 1.0f + f * (std::sin(kPi * f) * kSixth - f * f);
    }
    case BackEaseInOut:
    {
        if (t >= 0.5f)
        {
            const float f = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * f * (f * f + std::sin(-kPi * f));
        }
        // Dips below the start: t = 0.25 gives 0.25 * (0.25 - 1) = -0.1875. The upper half mirrors
        // this and reaches 1.1875 at t = 0.75.
        return t * (4.0f * t * t + std::sin(-kTwoPi * t));
    }
    case BounceEaseIn:
        return 1.0f - Bounce(1.0f - t);
    case BounceEaseOut:
        return Bounce(t);
    case BounceEaseInOut:
        if (t >= 0.5f)
            return 0.5f * Bounce(2.0f * t - 1.0f) + 0.5f;
        // The lower half runs the bounce backwards at half size: t = 0.25 gives 0.5 - 0.5 *
        // 0.71875 = 0.140625.
        return 0.5f - 0.5f * Bounce(1.0f - 2.0f * t);
    case Linear:
    default:
        return t;
    }
}

} // namespace Brenvik::Easing
