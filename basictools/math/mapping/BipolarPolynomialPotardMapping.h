#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// A power curve mirrored about the knob's middle, point-symmetric about
// (0.5, 0.5).
class BipolarPolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit BipolarPolynomialPotardMapping(float power) : mPower(power) {}

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mPower; }

private:
    float mPower;
};

} // namespace Brenvik::MappingTools
