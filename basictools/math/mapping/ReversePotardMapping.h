/*
 * A curve without state of its own that runs the knob backwards, for single values or blocks.
 */
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

class ReversePotardMapping final : public IPotardMapping
{
public:
    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBlock(float* values, std::uint32_t count) const override;
};

} // namespace Brenvik::MappingTools
