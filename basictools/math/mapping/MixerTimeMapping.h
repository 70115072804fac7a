#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// Mixer fade times: a fixed table of 10 points interpolated linearly.
class MixerTimeMapping final : public IPotardMapping
{
public:
    float Map(float x) const override;
    float Unmap(float y) const override;
};

} // namespace Brenvik::MappingTools
