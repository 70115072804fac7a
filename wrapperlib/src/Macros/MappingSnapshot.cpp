#include "wrapperlib/src/Macros/MappingSnapshot.h"

#include <algorithm>

#include "wrapperlib/src/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The caller's lists never grow here: a full list ends the work.
bool AppendPair(std::vector<std::pair<uint32_t, float>>& list, uint32_t id, float value) noexcept
{
    if (list.size() == list.capacity())
        return false;
    list.emplace_back(id, value);
    return true;
}

std::pair<uint32_t, float>* FindPair(std::vector<std::pair<uint32_t, float>>& list, uint32_t id) noexcept
{
    for (auto& pair : list)
    {
        if (pair.first == id)
            return &pair;
    }
    return nullptr;
}

} // namespace

float MappingSnapshot::TableValue(const ValueTable& table, int32_t id) noexcept
{
    if (id == -1)
        return 0.0f;
    const auto paramId = static_cast<uint32_t>(id);
    const uint32_t slot = GetSlotOfParamId(paramId);
    if (slot >= table.size())
        return 0.0f;
    const std::vector<float>* values =
        IsInternalParamId(paramId) ? table[slot].internalValues : table[slot].vstValues;
    const uint32_t index = GetTableIndex(GetInSlotIndex(paramId));
    return values != nullptr && index < values->size() ? (*values)[index] : 0.0f;
}

float MappingSnapshot::Contribution(uint32_t record, uint32_t sourceId, float sourceValue, bool twoState,
                                    const ValueTable& table) const noexcept
{
    const TargetMapping& mapping = records[record];
    if (mapping.sourceId == -1 || mapping.amountParamId == -1)
        return 0.0f;
    const Curve& curve = curves[record];
    // The moving source has its new value; the others what the table holds.
    const float x = mapping.sourceId == static_cast<int32_t>(sourceId) ? sourceValue
                                                                       : TableValue(table, mapping.sourceId);
    if (!curve.sorted)
    {
        return MappingDetail::SegmentResponse(
                   static_cast<int32_t>(curve.points) - 1, x, twoState,
                   [&curve](int32_t i) { return curve.x[static_cast<size_t>(i)]; },
                   [&curve](int32_t i) { return curve.y[static_cast<size_t>(i)]; }) *
               curve.depth;
    }
    float y = x;
    if (curve.points >= 2)
    {
        const float* begin = curve.x.data();
        const float* end = begin + curve.points;
        // The segment [x_i, x_i+1) that holds x, else one that ends at 1.
        const auto next = static_cast<uint32_t>(std::upper_bound(begin, end, x) - begin);
        if (next > 0 && next < curve.points)
        {
            const uint32_t i = next - 1;
            const float x0 = curve.x[i];
            const float x1 = curve.x[next];
            y = twoState ? curve.y[i] : (x - x0) * (curve.y[next] - curve.y[i]) / (x1 - x0) + curve.y[i];
        }
        else if (x == 1.0f)
        {
            const auto end1 = static_cast<uint32_t>(std::lower_bound(begin, end, 1.0f) - begin);
            if (end1 > 0 && end1 < curve.points && curve.x[end1] == 1.0f)
                y = curve.y[end1];
        }
    }
    return y * curve.depth;
}

bool MappingSnapshot::FirstTarget(uint32_t sourceId, uint32_t& target) const noexcept
{
    const auto chain = chains.find(sourceId);
    if (chain == chains.end() || chain->second.count == 0)
        return false;
    target = targets[chainTargets[chain->second.first]].id;
    return true;
}

float MappingSnapshot::SumContributions(uint32_t targetId, const ValueTable& table) const noexcept
{
    const auto found = targetIndexes.find(targetId);
    if (found == targetIndexes.end())
        return 0.0f;
    const Target& target = targets[found->second];
    float sum = 0.0f;
    for (uint32_t r = 0; r < target.recordCount; ++r)
    {
        sum += Contribution(target.firstRecord + r, kInvalidParamId, 0.0f, target.twoState, table);
    }
    return sum;
}

void MappingSnapshot::CopyBaseValues(BaseValueList& out) const noexcept
{
    for (const auto& [id, value] : baseValues)
    {
        if (!AppendPair(out, id, value))
            return;
    }
}

bool MappingSnapshot::ComputeMappedValues(uint32_t sourceId, float value, const ValueTable& table,
                                          ValuePairs& output, BaseValueList& baseCopy) const noexcept
{
    return Compute(sourceId, value, table, output, baseCopy, 0);
}

bool MappingSnapshot::Compute(uint32_t sourceId, float value, const ValueTable& table, ValuePairs& output,
                              BaseValueList& baseCopy, uint32_t depth) const noexcept
{
    // The message thread refuses loops; preset data may still bring a long
    // chain.
    if (depth >= ParamMappingMgr::kMaxChainDepth)
        return false;
    const auto chain = chains.find(sourceId);
    if (chain == chains.end())
        return true;
    for (uint32_t c = 0; c < chain->second.count; ++c)
    {
        const Target& target = targets[chainTargets[chain->second.first + c]];
        const TargetMapping* first = nullptr;
        for (uint32_t r = 0; r < target.recordCount && first == nullptr; ++r)
        {
            if (records[target.firstRecord + r].sourceId == static_cast<int32_t>(sourceId))
                first = &records[target.firstRecord + r];
        }

        float base = 0.0f;
        std::pair<uint32_t, float>* stored = FindPair(baseCopy, target.id);
        if (first != nullptr && first->amountParamId == -1)
        {
            // A direct link: the target's base is the source's value.
            base = value;
            if (stored != nullptr)
                stored->second = value;
            else if (!AppendPair(baseCopy, target.id, value))
                return false;
        }
        else if (stored != nullptr)
            base = stored->second;
        else
        {
            base = TableValue(table,
                              first == nullptr ? static_cast<int32_t>(target.id) : first->minValueParamId);
            if (!AppendPair(baseCopy, target.id, base))
                return false;
        }

        float sum = 0.0f;
        for (uint32_t r = 0; r < target.recordCount; ++r)
            sum += Contribution(target.firstRecord + r, sourceId, value, target.twoState, table);
        const float total = std::max(std::min(base + sum, 1.0f), 0.0f);
        if (!AppendPair(output, target.id, total))
            return false;
        for (uint32_t r = 0; r < target.recordCount; ++r)
        {
            const TargetMapping& mapping = records[target.firstRecord + r];
            if (mapping.sourceId != -1 && mapping.amountParamId == -1 &&
                !AppendPair(output, static_cast<uint32_t>(mapping.sourceId), base))
                return false;
        }
        if (target.mappable && !Compute(target.id, total, table, output, baseCopy, depth + 1))
            return false;
    }
    return true;
}

} // namespace Brenvik::WrapperLib
