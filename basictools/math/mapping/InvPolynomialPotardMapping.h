#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// 1 - (1 - x)^p: steep at the start of the travel, flat at the end.
class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit InvPolynomialPotardMapping(float power) : mPower(power) {}

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mPower; }
    void MapBlock(float* values, std::uint32_t count) const override;

protected:
    float mPower;
};

} // namespace Brenvik::MappingTools
