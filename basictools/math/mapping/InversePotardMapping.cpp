/*
 * Checks the range, stores both ends with their reciprocals, then interpolates between the
 * reciprocals and rescales the result to the unit interval.
 */
#include "basictools/math/mapping/InversePotardMapping.h"

#include "basictools/CException.h"

namespace Brenvik::MappingTools
{
namespace
{

constexpr const char* kLocation = "basictools/math/mapping/InversePotardMapping";

} // namespace

InversePotardMapping::InversePotardMapping(float low, float high)
{
    // The negated test also rejects NaN. The 28 becomes part of the error text that
    // MappingCurvesTest compares.
    if (!((low > 0.0f && high > 0.0f) || (low < 0.0f && high < 0.0f)))
        throw CException("Inverse Mapping range should not cross 0 value", kLocation, 28);
    if (!(high > low))
        throw CException("Max value must be bigger than min value", kLocation, 31);
    mLow = low;
    mInvHigh = 1.0f / high;
    mHigh = high;
    mInvLow = 1.0f / low;
}

float InversePotardMapping::Map(float x) const
{
    // For 10..1000, x = 0.5 gives 1 / 0.0505, about 19.8, or 0.0099 of the range.
    return (1.0f / ((mInvLow - mInvHigh) * x + mInvHigh) - mLow) / (mHigh - mLow);
}

float InversePotardMapping::Unmap(float y) const
{
    return (1.0f / ((mHigh - mLow) * y + mLow) - mInvHigh) / (mInvLow - mInvHigh);
}

} // namespace Brenvik::MappingTools
