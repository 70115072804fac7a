#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Brenvik::Processor
{

// A playable patch for engine tests, as (engine id, normalised value): one saw
// through an open filter, full sustain, a short release, centred bend and
// tuning, 0 dB.
inline const std::vector<std::pair<uint32_t, float>> kReferencePatch = {
    {2341, 0.5f}, {2406, 1.0f}, {2408, 0.5f}, {2, 0.5f},  {16, 0.5f}, {5, 1.0f},
    {9, 1.0f},    {10, 0.0f},   {2421, 0.0f}, {36, 1.0f}, {55, 1.0f}, {73, 1.0f},
};

} // namespace Brenvik::Processor
