#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// Frequency ratios from 1/N through 1 (knob middle) to N; the result is
// the ratio itself, so the holder does not scale it.
class HarmonicMapping final : public IPotardMapping
{
public:
    explicit HarmonicMapping(float highest) : mHighest(highest) {}

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mHighest; }
    void MapBlock(float* values, std::uint32_t count) const override;
    bool IsAbsolute() const override { return true; }

private:
    float mHighest;
};

} // namespace Brenvik::MappingTools
