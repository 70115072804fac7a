#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// What the engine host's side of the controller reaches beyond the
// parameter model and the engine host's parts: whether processing started,
// and MIDI learn's names and controller pick-up.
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
};

} // namespace Brenvik::WrapperLib
