#pragma once

#include "basictools/math/mapping/InvPolynomialPotardMapping.h"

namespace Brenvik::MappingTools
{

// Two power curves that meet at (centre, centre): x^p below the centre,
// the inverse power above it, so the centre stays put whatever the power.
class BipolarVariableCenterInvPowPotardMapping final : public InvPolynomialPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(float power, float center)
        : InvPolynomialPotardMapping(power), mCenter(center)
    {
    }

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetSecondParameter() const override { return mCenter; }
    void MapBlock(float* values, std::uint32_t count) const override;

private:
    float mCenter;
};

} // namespace Brenvik::MappingTools
