/*
 * Sorts parameter positions by rank and translates a host's index into a position. The order is
 * used only while its size matches the caller's parameter count.
 */
#include "wrapperlib/src/VST3/HostParameterOrder.h"

#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/VstParam.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Brenvik::WrapperLib
{

void HostParameterOrder::Build(uint32_t count, const RankOf& rankOf)
{
    std::vector<std::pair<int64_t, uint32_t>> ranked;
    ranked.reserve(count);
    for (uint32_t position = 0; position < count; ++position)
        ranked.emplace_back(rankOf(position), position);
    // Only ranks are compared, and the stable sort keeps equal ones in position order: ranks 5, 1,
    // 5 give positions 1, 0, 2.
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
    // A cleared order also ends here, so each index then stands for itself.
    if (mPositions.size() != count)
        return static_cast<uint32_t>(index);
    return mPositions[static_cast<size_t>(index)];
}

void HostParameterOrder::BuildForInstrument(int32_t instrumentId,
                                            const std::function<int64_t(const ParamDescriptor&)>& rankOf)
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
    // Hidden parameters are ranked too, not left out: the order must hold as many entries as there
    // are descriptors, or PositionAt would ignore it.
    Build(static_cast<uint32_t>(descriptors.size()),
          [&](uint32_t position)
          {
              const ParamDescriptor& descriptor = descriptors[position];
              // The largest rank puts hidden parameters last, in their own order.
              return IsHiddenFromHost(descriptor) ? std::numeric_limits<int64_t>::max() : rankOf(descriptor);
          });
}

} // namespace Brenvik::WrapperLib
