#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// Two straight segments: the first three quarters of the knob cover 0 to
// the break value, the last quarter the rest.
class PiecewiseLinearPotardMapping final : public IPotardMapping
{
public:
    explicit PiecewiseLinearPotardMapping(float breakValue) : mBreak(breakValue) {}

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mBreak; }

private:
    float mBreak;
};

} // namespace Brenvik::MappingTools
