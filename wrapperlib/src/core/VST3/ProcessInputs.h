#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Brenvik::WrapperLib
{

// What process keeps between blocks: copies of input channels that alias the
// output channels, and whether it ran since the flag was last taken.
struct ProcessInputs
{
    std::array<std::vector<float>, 2> mScratch;
    std::array<float*, 2> mPointers{};
    std::atomic<uint8_t> mProcessedSinceTaken{0};
};

} // namespace Brenvik::WrapperLib
