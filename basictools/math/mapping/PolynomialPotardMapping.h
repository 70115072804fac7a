/*
 * Declares a curve shaped by one exponent, set at construction and used by both directions and the
 * block form.
 */
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// x to the power p.
class PolynomialPotardMapping final : public IPotardMapping
{
public:
    // A power above 1 flattens the start of the travel; one between 0 and 1 steepens it.
    explicit PolynomialPotardMapping(float power) : mPower(power) {}

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mPower; }
    void MapBlock(float* values, std::uint32_t count) const override;

private:
    float mPower;
};

} // namespace Brenvik::MappingTools
