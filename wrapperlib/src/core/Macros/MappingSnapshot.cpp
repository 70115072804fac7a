/*
 * Works out, on the audio side, which values follow when one source parameter moves. Resolve runs
 * once after the snapshot is filled and turns ids into positions: table cells, base value slots
 * and the record that ties each chain link to its source. ComputeMappedValues then walks the chain
 * of the source, adds base and curve contributions for each target, and recurses into targets that
 * are sources themselves. The curves need Index before Response can answer. Results and changed
 * bases go only to the caller's lists, so the snapshot stays constant.
 */
#include "wrapperlib/src/core/Macros/MappingSnapshot.h"

#include <algorithm>
#include <limits>

#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The caller's lists never grow here: a full list ends the work.
bool AppendPair(std::vector<std::pair<uint32_t, float>>& list, uint32_t id, float value) noexcept
{
    // Going past the capacity would allocate, so the caller must reserve room beforehand; a list
    // with no capacity fails at its first pair.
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

// For example, an internal parameter of slot 3 gets column 2 * 3 + 1 = 7. An id of -1 or a slot
// beyond the table keeps the default column kColumns, which Columns leaves with size 0, so Read
// answers 0 for it.
MappingSnapshot::Cell MappingSnapshot::Cell::Of(int32_t id) noexcept
{
    Cell cell;
    const auto paramId = static_cast<uint32_t>(id);
    const uint32_t slot = GetSlotOfParamId(paramId);
    if (id == -1 || slot >= ParamMappingMgr::kSlotCount)
        return cell;
    cell.column = 2 * slot + (IsInternalParamId(paramId) ? 1 : 0);
    cell.index = GetTableIndex(GetInSlotIndex(paramId));
    return cell;
}

// A missing column gets size 0, so Read never follows its null pointer. The pointers are those of
// the caller's vectors and hold only while these are neither resized nor destroyed.
MappingSnapshot::Columns::Columns(const ValueTable& table) noexcept
{
    for (uint32_t slot = 0; slot < ParamMappingMgr::kSlotCount; ++slot)
    {
        for (const bool internal : {false, true})
        {
            const std::vector<float>* column = internal ? table[slot].internalValues : table[slot].vstValues;
            const uint32_t c = 2 * slot + (internal ? 1 : 0);
            values[c] = column != nullptr ? column->data() : nullptr;
            sizes[c] = column != nullptr ? column->size() : 0;
        }
    }
}

// The drives must come first, since the loop over targets reads their direct flags. A record with
// a source counts as modulating when it has an amount parameter and as direct when it has none;
// without a source it is neither. Where ids repeat, the first base value and the first matching
// record win.
void MappingSnapshot::Resolve()
{
    drives.clear();
    drives.reserve(records.size());
    for (const TargetMapping& record : records)
    {
        Drive drive;
        drive.sourceId = record.sourceId;
        drive.source = Cell::Of(record.sourceId);
        drive.modulates = record.sourceId != -1 && record.amountParamId != -1;
        drive.direct = record.sourceId != -1 && record.amountParamId == -1;
        drives.push_back(drive);
    }
    for (Target& target : targets)
    {
        target.baseSlot = kNone;
        for (size_t k = 0; k < baseValues.size() && target.baseSlot == kNone; ++k)
        {
            if (baseValues[k].first == target.id)
                target.baseSlot = static_cast<uint32_t>(k);
        }
        target.directLinks = false;
        for (uint32_t r = 0; r < target.recordCount; ++r)
            target.directLinks = target.directLinks || drives[target.firstRecord + r].direct;
    }
    chainRecords.assign(chainTargets.size(), kNone);
    for (const auto& [source, range] : chains)
    {
        for (uint32_t link = range.first; link < range.first + range.count; ++link)
        {
            const Target& target = targets[chainTargets[link]];
            for (uint32_t r = 0; r < target.recordCount && chainRecords[link] == kNone; ++r)
            {
                if (records[target.firstRecord + r].sourceId == static_cast<int32_t>(source))
                    chainRecords[link] = target.firstRecord + r;
            }
        }
    }
}

// The curves are counted too, although Resolve does not fill them: Contribution indexes them by
// record without a check.
bool MappingSnapshot::IsResolved() const noexcept
{
    return drives.size() == records.size() && curves.size() == records.size() &&
           chainRecords.size() == chainTargets.size();
}

// With x = {0, 0.5, 0.5, 1} the middle segment does not rise and is left out. The ends become 0,
// 0.5 and 1; piece 1 covers the first span and piece 2 the second, while the piece before the
// first end and those after the last keep their default. Where rising segments overlap, the later
// one overwrites the earlier.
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
    const auto endCount = static_cast<uint32_t>(
        std::unique(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count)) - found.begin());
    ends.fill(std::numeric_limits<float>::infinity());
    std::copy_n(found.begin(), endCount, ends.begin());
    pieces.fill(Piece{});
    for (uint32_t k = 0; k + 1 < endCount; ++k)
    {
        for (uint32_t i = 0; i < segments; ++i)
        {
            if (x[i] < x[i + 1] && x[i] <= ends[k] && ends[k + 1] <= x[i + 1])
                pieces[k + 1] =
                    Piece{x[i], y[i], MappingDetail::SegmentSlope(x[i], x[i + 1], y[i], y[i + 1]), true};
        }
    }
    const auto position = [this](int32_t i) { return x[static_cast<size_t>(i)]; };
    const auto level = [this](int32_t i) { return y[static_cast<size_t>(i)]; };
    for (const bool twoState : {false, true})
    {
        atOne[twoState ? 1 : 0] =
            MappingDetail::SegmentResponse(static_cast<int32_t>(segments), 1.0f, twoState, position, level);
    }
}

// With ends 0, 0.5 and 1, a value of 0.25 counts one end and takes piece 1, and 0.5 counts two and
// takes piece 2, the segment that starts there. A value of 1 would count all three and miss the
// last segment, hence the answer prepared in atOne.
float MappingCurve::Response(float v, bool twoState) const noexcept
{
    if (v == 1.0f)
        return atOne[twoState ? 1 : 0];
    // Counted over all the ends without branches (a few vector compares),
    // so that the value's place costs the same wherever it lies. NaN is at or above no end, as is a value
    // below every end; a value at or past the last end counts the +inf ones too
    // (+inf itself): all three land on pieces that answer v.
    int32_t below = 0;
    for (const float end : ends)
        below -= end <= v ? -1 : 0;
    const Piece& piece = pieces[below];
    if (twoState)
        return piece.segment ? piece.y0 : v;
    return MappingDetail::SegmentLevel(v, piece.x0, piece.y0, piece.slope);
}

float MappingSnapshot::Contribution(uint32_t record, uint32_t sourceId, float sourceValue, bool twoState,
                                    const Columns& table) const noexcept
{
    const Drive& drive = drives[record];
    if (!drive.modulates)
        return 0.0f;
    // The moving source has its new value; the others what the table holds.
    const float x = drive.sourceId == static_cast<int32_t>(sourceId) ? sourceValue : table.Read(drive.source);
    const Curve& curve = curves[record];
    return curve.Response(x, twoState) * curve.depth;
}

bool MappingSnapshot::FirstTarget(uint32_t sourceId, uint32_t& target) const noexcept
{
    const auto chain = chains.find(sourceId);
    if (chain == chains.end() || chain->second.count == 0)
        return false;
    target = targets[chainTargets[chain->second.first]].id;
    return true;
}

// The sum has neither the base nor the clamp to 0..1 that Compute applies. An unknown target and
// an unresolved snapshot both give 0.
float MappingSnapshot::SumContributions(uint32_t targetId, const ValueTable& table) const noexcept
{
    const auto found = targetIndexes.find(targetId);
    if (found == targetIndexes.end() || !IsResolved())
        return 0.0f;
    const Target& target = targets[found->second];
    const Columns columns(table);
    float sum = 0.0f;
    for (uint32_t r = 0; r < target.recordCount; ++r)
    {
        sum += Contribution(target.firstRecord + r, kInvalidParamId, 0.0f, target.twoState, columns);
    }
    return sum;
}

// Keeping the order lets Compute find a base through baseSlot without a search. Pairs are
// appended, so the shortcut fits only a list that was empty before.
void MappingSnapshot::CopyBaseValues(BaseValueList& out) const noexcept
{
    for (const auto& [id, value] : baseValues)
    {
        if (!AppendPair(out, id, value))
            return;
    }
}

// False can leave pairs already appended to output and bases already changed in baseCopy; nothing
// is rolled back.
bool MappingSnapshot::ComputeMappedValues(uint32_t sourceId, float value, const ValueTable& table,
                                          ValuePairs& output, BaseValueList& baseCopy) const noexcept
{
    return IsResolved() && Compute(sourceId, value, Columns(table), output, baseCopy, 0);
}

// Each target is written before the targets that follow from it, and its total becomes their
// source value. A target reached along two paths is appended once for each.
bool MappingSnapshot::Compute(uint32_t sourceId, float value, const Columns& table, ValuePairs& output,
                              BaseValueList& baseCopy, uint32_t depth) const noexcept
{
    // The message thread refuses loops; preset data may still bring a long
    // chain.
    if (depth >= ParamMappingMgr::kMaxChainDepth)
        return false;
    const auto chain = chains.find(sourceId);
    if (chain == chains.end())
        return true;
    const uint32_t end = chain->second.first + chain->second.count;
    for (uint32_t link = chain->second.first; link < end; ++link)
    {
        const Target& target = targets[chainTargets[link]];
        const uint32_t first = chainRecords[link];

        // The copy holds the snapshot's pairs in order, unless the caller
        // filled it otherwise: then it is searched.
        std::pair<uint32_t, float>* stored =
            target.baseSlot < baseCopy.size() && baseCopy[target.baseSlot].first == target.id
                ? &baseCopy[target.baseSlot]
                : FindPair(baseCopy, target.id);
        float base = 0.0f;
        if (first != kNone && drives[first].direct)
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
            // Without a stored base, the value comes from the record's minimum parameter, or from
            // the target itself when no record names this source. It is then stored, so a later
            // visit finds it in the copy.
            base = table.Read(
                Cell::Of(first == kNone ? static_cast<int32_t>(target.id) : records[first].minValueParamId));
            if (!AppendPair(baseCopy, target.id, base))
                return false;
        }

        const uint32_t last = target.firstRecord + target.recordCount;
        float sum = 0.0f;
        for (uint32_t r = target.firstRecord; r < last; ++r)
            sum += Contribution(r, sourceId, value, target.twoState, table);
        // A base of 0.75 with contributions of 0.5 gives 1.25 and is held at 1; a negative total
        // is held at 0.
        const float total = std::max(std::min(base + sum, 1.0f), 0.0f);
        if (!AppendPair(output, target.id, total))
            return false;
        for (uint32_t r = target.firstRecord; target.directLinks && r < last; ++r)
        {
            // Directly linked sources get the base, not the total, so modulation of the target
            // does not flow back into them. The moving source is among them when its own link is
            // direct.
            if (drives[r].direct && !AppendPair(output, static_cast<uint32_t>(drives[r].sourceId), base))
                return false;
        }
        if (target.mappable && !Compute(target.id, total, table, output, baseCopy, depth + 1))
            return false;
    }
    return true;
}

} // namespace Brenvik::WrapperLib
