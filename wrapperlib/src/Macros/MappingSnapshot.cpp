/*
 * Works out, from the published tables, what a source's new value does to the parameters it
 * drives. MappingCurve::Index sorts a curve's segment ends once, so that Response finds the
 * segment for an input with a short search. Compute follows a source's chain, sums Contribution
 * over the records of each target, appends the results to the caller's lists and goes on into
 * mappable targets. The caller's base list is shared by the whole walk, so a target reached twice
 * starts from the same base unless a direct link replaces it.
 */
#include "wrapperlib/src/Macros/MappingSnapshot.h"

#include <algorithm>
#include <limits>

#include "wrapperlib/src/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The caller's lists never grow here: a full list ends the work.
bool AppendPair(std::vector<std::pair<uint32_t, float>>& list, uint32_t id, float value) noexcept
{
    // Below capacity emplace_back does not reallocate, which keeps the noexcept callers free of
    // allocation and pointers from FindPair valid.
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
    // -1 stands for no parameter and must be caught before the cast makes a large id of it.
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

// Rebuilds the lookup tables from x, y and points, and must run again after any of them changes.
// With positions 0, 0.5, 0.5, 1 the middle segment has no width and is left out: ends becomes 0,
// 0.5, 1 and spanSegment starts with 0, 2.
void MappingCurve::Index()
{
    const uint32_t used = std::min<uint32_t>(points, static_cast<uint32_t>(x.size()));
    const uint32_t segments = used > 0 ? used - 1 : 0;
    // Only rising segments hold values; their ends cut the positions into
    // spans that one segment answers each.
    std::array<float, 2 * 31> found{};
    size_t count = 0;
    for (uint32_t i = 0; i < segments; ++i)
    {
        if (x[i] < x[i + 1])
        {
            found[count++] = x[i];
            found[count++] = x[i + 1];
        }
    }
    std::sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count));
    // The ends are points: at most as many as there are points.
    endCount = static_cast<uint32_t>(
        std::unique(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count)) - found.begin());
    // The search in Response reads unused ends too; at +inf they never count as at or below an
    // input.
    ends.fill(std::numeric_limits<float>::infinity());
    std::copy_n(found.begin(), endCount, ends.begin());
    spanSegment.fill(-1);
    // Where segments overlap, the later one overwrites the earlier, as in
    // ParamMappingMgr::ComputeMappingContribution. Positions 0.8, 1, 0, 0.2 leave the span from
    // 0.2 to 0.8 without a segment: it keeps -1 and Response passes the input through.
    for (uint32_t k = 0; k + 1 < endCount; ++k)
    {
        for (uint32_t i = 0; i < segments; ++i)
        {
            if (x[i] < x[i + 1] && x[i] <= ends[k] && ends[k + 1] <= x[i + 1])
                spanSegment[k] = static_cast<int8_t>(i);
        }
    }
    const auto position = [this](int32_t i) { return x[static_cast<size_t>(i)]; };
    const auto level = [this](int32_t i) { return y[static_cast<size_t>(i)]; };
    // Spans exclude their upper end, so an input of 1 would miss a segment that ends at 1. Its
    // answer is stored here for both kinds of target.
    for (const bool twoState : {false, true})
    {
        atOne[twoState ? 1 : 0] =
            MappingDetail::SegmentResponse(static_cast<int32_t>(segments), 1.0f, twoState, position, level);
    }
}

float MappingCurve::Response(float v, bool twoState) const noexcept
{
    if (v == 1.0f)
        return atOne[twoState ? 1 : 0];
    // Outside every rising segment, NaN included.
    if (endCount < 2 || !(v >= ends[0] && v < ends[endCount - 1]))
        return v;
    // How many ends are at or below v, in five steps without branches: the
    // unused ends are +inf, and v lies below the last used one.
    static_assert((std::tuple_size_v<decltype(ends)> & (std::tuple_size_v<decltype(ends)> - 1)) == 0);
    // With ends 0, 0.5, 1 and v = 0.6, the large steps meet +inf and add nothing, step 2 finds 0.5
    // and makes above 2, and step 1 finds 1 and leaves it. The span is then 1. Since v >= ends[0],
    // above is at least 1 and the subtraction cannot wrap.
    size_t above = 0;
    for (size_t step = ends.size() / 2; step > 0; step /= 2)
        above += ends[above + step - 1] <= v ? step : 0;
    const size_t span = above - 1;
    const int32_t segment = spanSegment[span];
    if (segment < 0)
        return v;
    const auto i = static_cast<size_t>(segment);
    const float x0 = x[i];
    const float x1 = x[i + 1];
    // Index keeps only rising segments, so x1 - x0 is not zero. From (0.5, 0.2) to (1, 0.8), an
    // input of 0.75 gives 0.25 * 0.6 / 0.5 + 0.2 = 0.5, or 0.2 for a two-state target.
    return twoState ? y[i] : (v - x0) * (y[i + 1] - y[i]) / (x1 - x0) + y[i];
}

float MappingSnapshot::Contribution(uint32_t record, uint32_t sourceId, float sourceValue, bool twoState,
                                    const ValueTable& table) const noexcept
{
    const TargetMapping& mapping = records[record];
    // A record without an amount parameter is a direct link: it sets the target's base in Compute
    // and adds nothing here.
    if (mapping.sourceId == -1 || mapping.amountParamId == -1)
        return 0.0f;
    // The moving source has its new value; the others what the table holds.
    const float x = mapping.sourceId == static_cast<int32_t>(sourceId) ? sourceValue
                                                                       : TableValue(table, mapping.sourceId);
    const Curve& curve = curves[record];
    return curve.Response(x, twoState) * curve.depth;
}

// On false, target is left as it was.
bool MappingSnapshot::FirstTarget(uint32_t sourceId, uint32_t& target) const noexcept
{
    const auto chain = chains.find(sourceId);
    if (chain == chains.end() || chain->second.count == 0)
        return false;
    target = targets[chainTargets[chain->second.first]].id;
    return true;
}

// No source is moving here, so the records read their sources from the table. The sum has no base
// in it and is not clamped.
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

// False means the walk was cut short by depth or a full list; pairs appended before that stay in
// the lists. A source without targets is a success. Targets are handled depth first, so one
// reached by two paths appears twice in output.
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

        // The base comes from a direct link if there is one, else from the list if an earlier step
        // stored it, else from the table. The stored base has no contributions in it, so a second
        // visit does not add them twice.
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
            // With no record from this source, the target's own value serves as base.
            base = TableValue(table,
                              first == nullptr ? static_cast<int32_t>(target.id) : first->minValueParamId);
            if (!AppendPair(baseCopy, target.id, base))
                return false;
        }

        float sum = 0.0f;
        for (uint32_t r = 0; r < target.recordCount; ++r)
            sum += Contribution(target.firstRecord + r, sourceId, value, target.twoState, table);
        // Only the total is clamped: base 0.5 with contributions 0.8 and -0.4 gives 0.9, where
        // clamping after each addition would give 0.6.
        const float total = std::max(std::min(base + sum, 1.0f), 0.0f);
        if (!AppendPair(output, target.id, total))
            return false;
        // Directly linked sources are written back with the base, not the total, so they do not
        // take on what the other mappings add.
        for (uint32_t r = 0; r < target.recordCount; ++r)
        {
            const TargetMapping& mapping = records[target.firstRecord + r];
            if (mapping.sourceId != -1 && mapping.amountParamId == -1 &&
                !AppendPair(output, static_cast<uint32_t>(mapping.sourceId), base))
                return false;
        }
        // The next level sees the clamped total as its source's new value.
        if (target.mappable && !Compute(target.id, total, table, output, baseCopy, depth + 1))
            return false;
    }
    return true;
}

} // namespace Brenvik::WrapperLib
