/*
 * Sorts parameter positions into the order a host lists them and marks which it may automate.
 * BuildForInstrument wraps an instrument's descriptors in the two callbacks Build sorts by, or
 * clears the order when there are no tables. PositionAt and IsAutomatable then read vectors
 * indexed differently: mPositions by host index, mAutomatable by container position.
 */
#include "wrapperlib/src/core/VST3/Host/HostParameterOrder.h"

#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/VstParam.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace Brenvik::WrapperLib
{

void HostParameterOrder::Build(uint32_t count, const RankOf& rankOf, const AutomatableOf& automatableOf)
{
    struct Entry
    {
        bool automatable;
        int64_t rank;
        uint32_t position;
    };
    std::vector<Entry> ranked;
    ranked.reserve(count);
    for (uint32_t position = 0; position < count; ++position)
        ranked.push_back({automatableOf(position), rankOf(position), position});
    // The negated flag puts automatable entries first, as false sorts before true. With ranks 5,
    // 1, 5, 0 at positions 0 to 3 and only position 3 not automatable, the order becomes 1, 0, 2,
    // 3.
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const Entry& a, const Entry& b)
        { return std::make_tuple(!a.automatable, a.rank) < std::make_tuple(!b.automatable, b.rank); });
    mPositions.resize(count);
    mAutomatable.assign(count, false);
    uint32_t offered = 0;
    for (size_t index = 0; index < ranked.size(); ++index)
    {
        mPositions[index] = ranked[index].position;
        // Entries arrive in sorted order, so the cap leaves out the automatable ones ranked last;
        // they keep their place in mPositions.
        if (ranked[index].automatable && offered < kMaxAutomatable)
        {
            mAutomatable[ranked[index].position] = true;
            ++offered;
        }
    }
}

void HostParameterOrder::Clear()
{
    mPositions.clear();
    mAutomatable.clear();
}

std::optional<uint32_t> HostParameterOrder::PositionAt(int32_t index, uint32_t count) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= count)
        return std::nullopt;
    // Also taken after Clear, when mPositions is empty.
    if (mPositions.size() != count)
        return static_cast<uint32_t>(index);
    return mPositions[static_cast<size_t>(index)];
}

bool HostParameterOrder::IsAutomatable(uint32_t position) const
{
    // Once an order is built, a position past its end is not automatable.
    return mAutomatable.empty() || (position < mAutomatable.size() && mAutomatable[position]);
}

void HostParameterOrder::BuildForInstrument(int32_t instrumentId,
                                            const std::function<int64_t(const ParamDescriptor&)>& rankOf,
                                            const std::function<bool(const ParamDescriptor&)>& offeredOf)
{
    const ParameterDescriptors* tables =
        instrumentId != 0 ? InstrumentParamDescArray::GetInstance()->Find(static_cast<uint32_t>(instrumentId))
                          : nullptr;
    if (tables == nullptr)
    {
        Clear();
        return;
    }
    const std::vector<ParamDescriptor>& descriptors = tables->GetVstParamDescriptors();
    Build(
        static_cast<uint32_t>(descriptors.size()),
        [&](uint32_t position)
        {
            const ParamDescriptor& descriptor = descriptors[position];
            // The largest rank moves a hidden parameter to the end of its group.
            return IsHiddenFromHost(descriptor) ? std::numeric_limits<int64_t>::max() : rankOf(descriptor);
        },
        [&](uint32_t position)
        {
            const ParamDescriptor& descriptor = descriptors[position];
            // offeredOf is asked only about descriptors that carry the automation flag.
            return (HostFlagsOf(descriptor) & kVstCanAutomate) != 0 && offeredOf(descriptor);
        });
}

} // namespace Brenvik::WrapperLib
