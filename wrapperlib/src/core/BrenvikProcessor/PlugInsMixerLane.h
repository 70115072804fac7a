#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"

namespace Brenvik::WrapperLib
{

class PlugInHandler;

// One processing lane of the slot mixer: which engine it renders this block,
// its process record and the hand-shake with the lane worker. Lane 0 renders
// slot 0's active engine, lane 3 slot 0's outgoing engine, lanes 1 and 2
// slots 1 and 2 (both serve one slot while it cross-fades); lane 2 may run
// on the worker thread.
struct MixerLane
{
    MixerLane() : record(std::make_unique<ProcessDataWithBuffers>()) {}
    MixerLane(const MixerLane&) = delete;
    MixerLane& operator=(const MixerLane&) = delete;

    uint32_t slot = 0;
    // 1 renders the slot's transition engine, 0 its active one.
    uint8_t fromTransition = 0;
    // 1: the worker is idle or finished; 0: it has a block to render. The
    // worker's nsPerSample and load are read only after done was seen at 1.
    std::atomic<int32_t> done{0};
    // Guards the worker's test of done against the wake-up.
    std::atomic<uint8_t> spin{0};
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::condition_variable wake;
    // The lane holds its slot lock and has an engine to render this block.
    uint8_t active = 0;
    // The audio side holds the slot lock of this lane (active or transition
    // vector, by fromTransition) and must release it at the end of the block.
    uint8_t holdsLock = 0;
    std::unique_ptr<ProcessDataWithBuffers> record;
    PlugInHandler* handler = nullptr;
    int64_t nsPerSample = 0;
    float load = 0.0f;
    // What the record's outputs, inputs and aux point to.
    std::array<float*, 2> outputs{};
    std::array<float*, 4> inputs{};
    std::array<float*, 4> aux{};
};

// Audio side of the hand-shake: the worker finds done at 0 and renders.
// Takes the spin flag and the lane's mutex only for an instant.
void WakeLaneWorker(MixerLane& lane);

} // namespace Brenvik::WrapperLib
