#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// The reciprocal of the plain value moves linearly with the knob (a period
// knob over a frequency range): 1 at position 0, 0 at position 1.
class InversePotardMapping final : public IPotardMapping
{
public:
    // Throws CException when low and high are not of one sign or high is
    // not above low.
    InversePotardMapping(float low, float high);

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mLow; }
    float GetSecondParameter() const override { return mHigh; }

private:
    float mLow;
    float mInvHigh;
    float mHigh;
    float mInvLow;
};

} // namespace Brenvik::MappingTools
