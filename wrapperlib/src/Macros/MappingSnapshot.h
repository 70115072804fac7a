#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <tsl/robin_map.h>

#include "wrapperlib/src/Macros/ParamMappingMgr.h"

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

    struct Target
    {
        uint32_t id = 0;
        uint32_t firstRecord = 0;
        uint32_t recordCount = 0;
        // A discrete parameter of two items takes a segment's start level.
        bool twoState = false;
        // Its own targets follow it.
        bool mappable = false;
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

    // A parameter's value in the table; 0 for an id it does not hold.
    static float TableValue(const ValueTable& table, int32_t id) noexcept;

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

private:
    bool Compute(uint32_t sourceId, float value, const ValueTable& table, ValuePairs& output,
                 BaseValueList& baseCopy, uint32_t depth) const noexcept;
    float Contribution(uint32_t record, uint32_t sourceId, float sourceValue, bool twoState,
                       const ValueTable& table) const noexcept;
};

} // namespace Brenvik::WrapperLib
