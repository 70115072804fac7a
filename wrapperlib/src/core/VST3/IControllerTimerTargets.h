#pragma once

namespace Brenvik::WrapperLib
{

// What the controller's timers drive, on the message thread: the engine
// swaps left to finish, the keyboard's preset and part button, and the
// store's audio streams.
class IControllerTimerTargets
{
public:
    virtual ~IControllerTimerTargets() = default;

    // False once no swap is left, and the timer stops.
    virtual bool FinishEngineSwaps() = 0;
    virtual void LoadHardwareSelectedPreset() = 0;
    virtual void OnHardwarePartButtonHeld() = 0;
    virtual void ReleaseUrlAudioStreams() = 0;
};

} // namespace Brenvik::WrapperLib
