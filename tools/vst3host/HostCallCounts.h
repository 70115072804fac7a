#pragma once

#include <cstdint>
#include <vector>

namespace Brenvik::vst3host
{

// What a plug-in asked of its host's component handler.
struct HostCallCounts
{
    int beginEdits = 0;
    int performEdits = 0;
    int endEdits = 0;
    // The performEdit calls made while the host was inside setState.
    int performEditsInSetState = 0;
    // The restart flags, in the order asked.
    std::vector<int32_t> restarts;
};

} // namespace Brenvik::vst3host
