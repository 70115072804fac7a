#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// When the engine side reported a value: the mixer's block and the
// controller's changes the slot's engine had taken by then. The controller
// keeps its own value over a report older than its last change.
struct EngineReportStamp
{
    uint32_t block = 0;
    uint32_t changesTaken = 0;
    // The host's value as a block played it, not one of the engine's own:
    // the controller may have the host's later one already, kept or not.
    bool hostValue = false;
    // A learned controller's value the audio side set (a host value too).
    bool learned = false;
};

} // namespace Brenvik::WrapperLib
