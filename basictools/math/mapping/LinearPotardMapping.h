#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// Identity curve; the holder's range does all the work.
class LinearPotardMapping final : public IPotardMapping
{
public:
    float Map(float x) const override { return x; }
    float Unmap(float y) const override { return y; }
    void MapBlock(float*, std::uint32_t) const override {}
};

} // namespace Brenvik::MappingTools
