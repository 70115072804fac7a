#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// What the engine host's side of the controller reaches beyond the
// parameter model and the engine host's parts: whether processing started,
// and MIDI learn's names, controller pick-up and live learning.
class IEngineHostTargets
{
public:
    virtual ~IEngineHostTargets() = default;

    virtual bool IsProcessingStarted() const = 0;
    // The name logs give id.
    virtual std::string GetParamName(uint32_t id) = 0;
    // Audio thread, when the transport starts: learned controllers pick up
    // afresh. No allocation.
    virtual void ResetControllerTakeover() = 0;
    // Message thread: learns the controller the host last heard live while
    // learning; whether there was one.
    virtual bool LearnLiveController() = 0;
    // Whether the host writes the learned controllers to the controller
    // itself: then what the audio side reports of them is not needed.
    virtual bool HostWritesControllers() const = 0;
    // Message thread: a value of id the host's blocks played (learned: a
    // learned controller's).
    virtual void NoteHostValuePlayed(uint32_t /*id*/, float /*value*/, bool /*learned*/) {}
};

} // namespace Brenvik::WrapperLib
