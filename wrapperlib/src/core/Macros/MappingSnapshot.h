#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <tsl/robin_map.h>

#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"

namespace Brenvik::WrapperLib
{

// What the audio side needs of the slots' mappings, copied out of the
// manager's slot states on the message thread and never changed after it is
// published: the chain of targets of each source, the mappings that drive
// each target with their depths and curves, and the base values. The
// sources' values come from the caller's value table, never from parameter
// objects.
//
// The audio-side operations take no lock, throw nothing and allocate nothing:
// they stop, answering false, where the caller's lists are full.
class MappingSnapshot
{
public:
    using TargetMapping = ParamMappingMgr::TargetMapping;
    using ValueTable = ParamMappingMgr::ValueTable;
    using ValuePairs = ParamMappingMgr::ValuePairs;
    using BaseValueList = ParamMappingMgr::BaseValueList;

    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Target
    {
        uint32_t id = 0;
        uint32_t firstRecord = 0;
        uint32_t recordCount = 0;
        // A discrete parameter of two items takes a segment's start level.
        bool twoState = false;
        // Its own targets follow it.
        bool mappable = false;
        // Set by Resolve: where baseValues holds its base (kNone: nowhere),
        // and whether any of its records is a direct link.
        uint32_t baseSlot = kNone;
        bool directLinks = false;
    };
    // Where a parameter's value sits in the caller's value table: a column
    // (slot * 2, + 1 for internal parameters) and an index into it.
    struct Cell
    {
        static constexpr uint32_t kColumns = 2 * ParamMappingMgr::kSlotCount;
        // kColumns: the table has no place for it.
        uint32_t column = kColumns;
        uint32_t index = 0;

        static Cell Of(int32_t id) noexcept;
    };
    // The caller's value table laid out for one call, with an empty column
    // last: a read is one bounds check.
    struct Columns
    {
        std::array<const float*, Cell::kColumns + 1> values{};
        std::array<size_t, Cell::kColumns + 1> sizes{};

        explicit Columns(const ValueTable& table) noexcept;
        // 0 where the table holds no value.
        float Read(Cell cell) const noexcept
        {
            return cell.index < sizes[cell.column] ? values[cell.column][cell.index] : 0.0f;
        }
    };
    // A record as the audio side reads it, set by Resolve.
    struct Drive
    {
        int32_t sourceId = -1;
        Cell source;
        // It adds its curve's response to its target.
        bool modulates = false;
        // The target follows the source one to one.
        bool direct = false;
    };
    using Curve = MappingCurve;
    struct Range
    {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    // Appends the values of every target reached from the source (and of
    // their direct links), the source having the value given.
    bool ComputeMappedValues(uint32_t sourceId, float value, const ValueTable& table, ValuePairs& output,
                             BaseValueList& baseCopy) const noexcept;
    // The first target of a source.
    bool FirstTarget(uint32_t sourceId, uint32_t& target) const noexcept;
    // What the mappings that drive a target add to it.
    float SumContributions(uint32_t targetId, const ValueTable& table) const noexcept;
    // The base values, as far as out has room.
    void CopyBaseValues(BaseValueList& out) const noexcept;

    // Message thread, once the fields below are filled: resolves what the
    // audio side would otherwise search for each block. Until it has run,
    // the audio-side operations do nothing.
    void Resolve();

    // Filled by the manager before it publishes the snapshot.
    tsl::robin_map<uint32_t, Range> chains;
    // Indexes into targets.
    std::vector<uint32_t> chainTargets;
    tsl::robin_map<uint32_t, uint32_t> targetIndexes;
    std::vector<Target> targets;
    std::vector<TargetMapping> records;
    // One per record.
    std::vector<Curve> curves;
    BaseValueList baseValues;

    // Set by Resolve: one per record; and one per element of chainTargets,
    // the target's first record whose source is the chain's (kNone: none).
    std::vector<Drive> drives;
    std::vector<uint32_t> chainRecords;

private:
    bool IsResolved() const noexcept;
    bool Compute(uint32_t sourceId, float value, const Columns& table, ValuePairs& output,
                 BaseValueList& baseCopy, uint32_t depth) const noexcept;
    [[gnu::always_inline]] inline float Contribution(uint32_t record, uint32_t sourceId, float sourceValue,
                                                     bool twoState, const Columns& table) const noexcept;
};

} // namespace Brenvik::WrapperLib
