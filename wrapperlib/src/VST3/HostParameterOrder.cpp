#include "wrapperlib/src/VST3/HostParameterOrder.h"

#include <algorithm>
#include <utility>

namespace Brenvik::WrapperLib
{

void HostParameterOrder::Build(uint32_t count, const RankOf& rankOf)
{
    std::vector<std::pair<int64_t, uint32_t>> ranked;
    ranked.reserve(count);
    for (uint32_t position = 0; position < count; ++position)
        ranked.emplace_back(rankOf(position), position);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    mPositions.resize(count);
    std::transform(ranked.begin(), ranked.end(), mPositions.begin(),
                   [](const auto& entry) { return entry.second; });
}

std::optional<uint32_t> HostParameterOrder::PositionAt(int32_t index, uint32_t count) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= count)
        return std::nullopt;
    if (mPositions.size() != count)
        return static_cast<uint32_t>(index);
    return mPositions[static_cast<size_t>(index)];
}

} // namespace Brenvik::WrapperLib
