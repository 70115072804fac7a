#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

class PlugInsMixer;

// Thread function of the mixer's lane worker "Slot B": renders the lane each
// time the audio thread wakes it, until the mixer asks it to stop. Tries
// real-time round-robin priority; a refusal leaves the inherited priority.
void RunLaneWorker(PlugInsMixer* mixer, uint32_t laneNumber);

} // namespace Brenvik::WrapperLib
