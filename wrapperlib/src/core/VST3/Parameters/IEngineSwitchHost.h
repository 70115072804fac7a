#pragma once

#include <optional>

#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{

// What the engine switch asks of the controller beyond the slots and the
// engine host's parts: the timer that finishes a late swap, the host's
// kind the fades depend on, and slot 0's "MultiCore" switch.
class IEngineSwitchHost
{
public:
    virtual ~IEngineSwitchHost() = default;

    // The engine-swap timer; nothing without the controller's listener.
    virtual void StartEngineSwapTimer() = 0;
    virtual void StopEngineSwapTimer() = 0;
    virtual HostApplicationKind GetHostApplication() const = 0;
    // Slot 0's "MultiCore" switch; none while it has no such parameter.
    virtual std::optional<bool> ReadMultiCoreSwitch() = 0;
};

} // namespace Brenvik::WrapperLib
