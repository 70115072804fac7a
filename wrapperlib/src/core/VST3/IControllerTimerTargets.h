#pragma once

namespace Brenvik::WrapperLib
{

// What the controller's timers drive, on the message thread: the engine
// swaps left to finish, the keyboard's preset and part button, the
// editor's keyboard focus and the store's audio streams.
class IControllerTimerTargets
{
public:
    virtual ~IControllerTimerTargets() = default;

    // False once no swap is left, and the timer stops.
    virtual bool FinishEngineSwaps() = 0;
    virtual void LoadHardwareSelectedPreset() = 0;
    virtual void OnHardwarePartButtonHeld() = 0;
    // True once the keyboard focus lies inside the editor, and the timer
    // stops; else the editor is given it where it can take it.
    virtual bool FocusEditor() = 0;
    virtual void ReleaseUrlAudioStreams() = 0;
};

} // namespace Brenvik::WrapperLib
