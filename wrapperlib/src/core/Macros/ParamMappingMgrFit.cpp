/*
 * Adjusts one macro mapping so that it agrees with the value its target has now. If every mapped
 * target is an on/off parameter, the macro moves to a range where all the curves give the present
 * states. Otherwise the target's value is turned into a level between the mapping's minimum and
 * maximum. A macro with a single destination then moves to where its curve has that level, while a
 * shared macro stays put and has its curve bent. Small helpers intersect the ranges and invert a
 * curve.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

// A stretch of macro positions from low to high.
struct Interval
{
    float low;
    float high;
};

// Positions 0 .. h look at most this far for a second destination.
constexpr size_t kSharedScanLimit = 36;

// The non-empty overlaps of two sets of intervals.
std::vector<Interval> Intersect(const std::vector<Interval>& ranges, const std::vector<Interval>& kept)
{
    // The order of ranges is kept, so the front stays the earliest when both inputs ascend. For
    // example, 0 to 0.4 and 0.6 to 1 against 0.3 to 0.7 gives 0.3 to 0.4 and 0.6 to 0.7. If either
    // input is empty, so is the result.
    std::vector<Interval> both;
    for (const Interval& range : ranges)
    {
        for (const Interval& interval : kept)
        {
            const Interval overlap{std::max(range.low, interval.low), std::min(range.high, interval.high)};
            // Strictly less, so ranges that only touch, such as 0 to 0.5 and 0.5 to 1, do not
            // overlap.
            if (overlap.low < overlap.high)
                both.push_back(overlap);
        }
    }
    return both;
}

// The first position at which a curve of steps segments (point k at
// positionOf(k), levelOf(k)) reaches level a; -1 when no segment does.
template <typename PositionOf, typename LevelOf>
float PositionForLevel(int32_t steps, float a, PositionOf positionOf, LevelOf levelOf)
{
    for (int32_t l = 0; l < steps; ++l)
    {
        const float x0 = positionOf(l);
        const float y0 = levelOf(l);
        const float x1 = positionOf(l + 1);
        const float y1 = levelOf(l + 1);
        // A flat segment at the wanted level returns its start. This also keeps the division below
        // from seeing equal levels, since a flat segment at another level fails the next test.
        if (y0 == y1 && y0 == a)
            return x0;
        // Works for rising and falling segments. From (0.2, 0) to (0.6, 0.8), level 0.4 gives 0.4
        // * 0.4 / 0.8 + 0.2 = 0.4.
        if ((y0 <= a && a <= y1) || (y0 >= a && a >= y1))
            return (a - y0) * (x1 - x0) / (y1 - y0) + x0;
    }
    return -1.0f;
}

} // namespace

void ParamMappingMgr::FitMappingToTarget(int32_t macroIndex, uint64_t position)
{
    if (mWorkingSlot >= kSlotCount)
        return;
    // Only -1 stands for the macro being edited. Other negative indices, or a negative answer
    // here, end the call without a change.
    if (macroIndex == -1)
        macroIndex = EditedMacroIndex();
    if (macroIndex < 0)
        return;
    MappingEntry* found = FindMacroEntry(mSlotStates[mWorkingSlot], static_cast<uint64_t>(macroIndex));
    if (found == nullptr)
        return;
    const MappingEntry& entry = *found;
    const size_t h = static_cast<size_t>(position);
    // position is an index into the entry's parallel lists. Just these two are checked here; the
    // others may be shorter and are tested where they are read.
    if (h >= entry.holderParamIds.size() || h >= entry.sourceIds.size())
        return;
    const PublishScope publish(*this);

    // A holder stores the id relative to its slot, with -1 for no destination, so the working
    // slot's offset is added to get the full id. The index must lie inside the holder list, as
    // at() throws otherwise.
    const auto destinationOf = [&](size_t i)
    {
        const int32_t held = MappingDetail::ReadHolderValue(
            mParams.GetConstParamInterface(static_cast<uint32_t>(entry.holderParamIds.at(i))).GetValue());
        return held == -1 ? -1 : held + static_cast<int32_t>(mWorkingSlot * kParamIdsPerSlot);
    };
    // Callers must rule out -1 first, because the cast would turn it into a huge id.
    const auto isTwoState = [&](int32_t id)
    {
        const ParamInterface& param = GetParam(static_cast<uint32_t>(id));
        return param.IsDiscrete() && param.GetItemCount() == 2;
    };
    const int32_t target = destinationOf(h);
    if (target == -1)
        return;
    const int32_t macro = entry.sourceIds[h];
    const size_t mappings = std::min(entry.totalValueParamIds.size(), entry.holderParamIds.size());

    // Free positions do not count against the on/off case, but one target with more than two
    // states sends the whole macro to the general path.
    bool allTwoState = true;
    for (size_t i = 0; i < mappings && allTwoState; ++i)
    {
        const int32_t d = destinationOf(i);
        allTwoState = d == -1 || isTwoState(d);
    }

    const auto activeSteps = [&](const MappingEnvelope& envelope)
    { return MappingDetail::ActiveSegments(envelope, [&](int32_t id) { return Value(id); }); };
    const auto positionOf = [&](const MappingEnvelope& envelope, int32_t k)
    { return Value(envelope.positionParamIds.items[static_cast<size_t>(k)]); };
    const auto levelOf = [&](const MappingEnvelope& envelope, int32_t k)
    { return Value(envelope.levelParamIds.items[static_cast<size_t>(k)]); };
    // Gives -1 where a list is too short for the index.
    const auto at = [](const std::vector<int32_t>& list, size_t i) { return i < list.size() ? list[i] : -1; };

    if (allTwoState)
    {
        WriteMappingParam(at(entry.minValueParamIds, h), 0.0f);
        WriteMappingParam(at(entry.maxValueParamIds, h), 1.0f);
        WriteMappingParam(at(entry.amountParamIds, h), 1.0f);
        // The macro positions at which every on/off target keeps its state.
        std::vector<Interval> ranges{{0.0f, 1.0f}};
        for (size_t j = 0; j < mappings && j < entry.envelopes.size(); ++j)
        {
            const int32_t d = destinationOf(j);
            if (d == -1 || !isTwoState(d))
                continue;
            const MappingEnvelope& envelope = entry.envelopes[j];
            const float current = Value(d);
            std::vector<Interval> kept;
            for (int32_t s = 0; s < activeSteps(envelope); ++s)
            {
                // A segment counts by the level at its start, so the target is taken to hold that
                // state up to the next point.
                if (levelOf(envelope, s) == current)
                    kept.push_back({positionOf(envelope, s), positionOf(envelope, s + 1)});
            }
            // A target whose state appears on none of its segments empties the ranges, and they
            // stay empty for the rest.
            ranges = Intersect(ranges, kept);
        }
        if (!ranges.empty())
        {
            // With one curve matching from 0.5 to 1 and another from 0.25 to 0.75, the common
            // range is 0.5 to 0.75 and the macro goes to 0.5.
            WriteMappingParam(macro, ranges.front().low);
            return;
        }
        // No common position: the macro goes to its end and each curve's last
        // active level takes its target's state there.
        WriteMappingParam(macro, 1.0f);
        for (size_t j = 0; j <= h && j < entry.envelopes.size(); ++j)
        {
            const int32_t d = destinationOf(j);
            const MappingEnvelope& envelope = entry.envelopes[j];
            if (d == -1 || !isTwoState(d) || envelope.levelParamIds.count == 0)
                continue;
            // The number of active segments is also the index of the point that closes the last
            // one.
            const int32_t last = activeSteps(envelope);
            mParams.SetParamValueFromSource(
                ParamSource::kMapping,
                static_cast<uint32_t>(envelope.levelParamIds.items[static_cast<size_t>(last)]),
                ParamValue(GetParam(static_cast<uint32_t>(d)).GetValue()));
        }
        return;
    }

    if (h >= entry.totalValueParamIds.size() || h >= entry.envelopes.size())
        return;
    // Without a total parameter the target's own value says where it stands.
    const int32_t totalId = entry.totalValueParamIds[h];
    const float total = Value(totalId != -1 ? totalId : target);
    const int32_t minId = at(entry.minValueParamIds, h);
    const int32_t maxId = at(entry.maxValueParamIds, h);
    const float lo = minId != -1 ? Value(minId) : 0.0f;
    const float hi = maxId != -1 ? Value(maxId) : 1.0f;
    // Maps a span of -1 to 1 onto 0 to 1: a minimum of 0.2 and a maximum of 0.8 give 0.8, the
    // reverse gives 0.2.
    WriteMappingParam(at(entry.amountParamIds, h), (hi - lo) * 0.5f + 0.5f);
    // Where the target stands between the mapping's minimum and maximum.
    const float a = hi != lo ? (total - lo) / (hi - lo) : 1.0f;

    // Only whether there is a second destination matters, so counting stops at two.
    size_t destinations = 0;
    for (size_t i = 0; i < entry.holderParamIds.size() && i < kSharedScanLimit && destinations < 2; ++i)
    {
        if (destinationOf(i) != -1)
            ++destinations;
    }

    const MappingEnvelope& envelope = entry.envelopes[h];
    const auto n = static_cast<int32_t>(envelope.positionParamIds.count);
    if (destinations >= 2)
    {
        // A shared macro keeps its place: the curve bends to the target.
        if (n >= 2 && envelope.levelParamIds.count >= 2)
        {
            // Both levels are read before AddEnvelopePoint runs, so the comparison below is about
            // the curve as it was.
            const float y0 = levelOf(envelope, 0);
            const float y1 = levelOf(envelope, 1);
            const float m = Value(macro);
            // At the very end no point can follow the macro, so point 1 itself is moved to
            // position 1 with the wanted level.
            if (m == 1.0f)
            {
                WriteMappingParam(envelope.stepsParamId, 1.0f / static_cast<float>(n));
                WriteMappingParam(envelope.levelParamIds.items[1], a);
                WriteMappingParam(envelope.positionParamIds.items[1], 1.0f);
            }
            else if (AddEnvelopePoint(envelope, m, a) && y0 == y1)
            {
                // A curve that began flat gets the level at its first point too, and point 1 goes
                // to the macro's place but not below 0.5: 0.3 becomes 0.5, 0.8 stays.
                WriteMappingParam(envelope.levelParamIds.items[0], a);
                WriteMappingParam(envelope.positionParamIds.items[1], std::max(m, 0.5f));
            }
        }
    }
    else
    {
        // The macro goes where the curve gives the target's value; where no
        // segment reaches it the macro keeps its value.
        const float m = PositionForLevel(
            activeSteps(envelope), a, [&](int32_t k) { return positionOf(envelope, k); },
            [&](int32_t k) { return levelOf(envelope, k); });
        if (m != -1.0f)
            WriteMappingParam(macro, m);
    }
    // Reached by the shared and the single case alike; the on/off branch has returned before this.
    PropagateMappedValue(ParamSource::kController, static_cast<uint32_t>(target), ParamValue(lo));
}

} // namespace Brenvik::WrapperLib
