#pragma once

#include "basictools/math/mapping/ExponentialPotardMapping.h"

namespace Brenvik::MappingTools
{

// The exponential curve run outwards from the knob's middle in both
// directions: 0 at 0, 0.5 at 0.5, 1 at 1.
class BipolarExpPotardMapping final : public ExponentialPotardMapping
{
public:
    using ExponentialPotardMapping::ExponentialPotardMapping;

    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBlock(float* values, std::uint32_t count) const override;
};

} // namespace Brenvik::MappingTools
