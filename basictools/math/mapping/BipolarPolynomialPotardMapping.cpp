/*
 * Raises the distance from the knob's middle to a power; Unmap undoes Map by running the same
 * curve with the reciprocal power.
 */
#include "basictools/math/mapping/BipolarPolynomialPotardMapping.h"

#include <cmath>

namespace Brenvik::MappingTools
{
namespace
{

float Curve(float x, float power)
{
    const float t = 2.0f * x - 1.0f;
    // The power works on the magnitude, and copysign restores the side: with power 2, x = 0.25
    // gives t = -0.5 and 0.375.
    return 0.5f + 0.5f * std::copysign(std::fabs(std::pow(std::fabs(t), power)), t);
}

} // namespace

float BipolarPolynomialPotardMapping::Map(float x) const
{
    return Curve(x, mPower);
}

float BipolarPolynomialPotardMapping::Unmap(float y) const
{
    return Curve(y, 1.0f / mPower);
}

} // namespace Brenvik::MappingTools
