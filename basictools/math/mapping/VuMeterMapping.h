#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// Level-meter scale. It serves the level-to-position direction (Unmap);
// Map is defined only at its end points.
class VuMeterMapping final : public IPotardMapping
{
public:
    float Map(float x) const override;
    float Unmap(float y) const override;
};

} // namespace Brenvik::MappingTools
