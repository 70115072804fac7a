#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// (e^(k x) - 1) * c; with c = 1 / (e^k - 1) it runs from 0 to 1.
class ExponentialPotardMapping : public IPotardMapping
{
public:
    ExponentialPotardMapping(float k, float c) : mK(k), mC(c) {}

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mK; }
    void MapBlock(float* values, std::uint32_t count) const override;

protected:
    float mK;
    float mC;
};

} // namespace Brenvik::MappingTools
