#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <vector>

namespace Brenvik::MappingTools
{

// A curve given by a strictly increasing list of plain values at equal
// knob steps, interpolated linearly. Holders only point at it (kind 16),
// so it is neither copied nor moved: it stays where its owner built it.
class TablePotardMapping final : public IPotardMappingCustom
{
public:
    // Throws std::invalid_argument on an empty or not strictly rising table.
    explicit TablePotardMapping(std::vector<float> values);

    TablePotardMapping(const TablePotardMapping&) = delete;
    TablePotardMapping& operator=(const TablePotardMapping&) = delete;

    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBlock(float* values, std::uint32_t count) const override;
    bool IsAbsolute() const override { return true; }
    float GetMinValue() const override;
    float GetMaxValue() const override;

private:
    // The table followed by one more copy of its last value, so position 1
    // interpolates towards itself.
    std::vector<float> mTable;
};

} // namespace Brenvik::MappingTools
