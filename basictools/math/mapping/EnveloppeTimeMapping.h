#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// Envelope stage times: a fixed table of 21 points interpolated linearly.
class EnveloppeTimeMapping final : public IPotardMapping
{
public:
    float Map(float x) const override;
    float Unmap(float y) const override;
};

} // namespace Brenvik::MappingTools
