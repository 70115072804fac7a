#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

class BaseController;
class HardwareControls;
class OutputMidiManager;

// The keyboard controller's MIDI port and its lock to this instance: the
// port opened (or the user told it would not open), the keyboard taken and
// let go, and the preset browser's mode, which follows the lock. Message
// thread.
class KeyboardPortLock
{
public:
    static constexpr int kPortRetryDelayMs = 200;
    static constexpr int kControllerReleaseDelayMs = 50;

    KeyboardPortLock(BaseController& controller, HardwareControls& hardware)
        : mController(controller), mHardware(hardware)
    {
    }
    KeyboardPortLock(const KeyboardPortLock&) = delete;
    KeyboardPortLock& operator=(const KeyboardPortLock&) = delete;

    // A hardware controller's MIDI port could not be opened: the editor's
    // message popup offers Cancel and Retry; Retry tries again 200 ms later.
    void ShowCannotOpenPortMessage(const std::string& portName);
    // Opens the port through the MIDI output manager, or says it could not.
    void TryOpenMidiPort(const std::string& portName);
    // Selects the named controller and opens its port; false when the port
    // failed, and off the message thread.
    bool OpenControllerPort(const std::string& portName);
    // Lets the keyboard go 50 ms later: the current output port is unlocked.
    void ReleaseMidiController();
    // Takes the keyboard for this instance: the controller list shows the
    // current controller, its port is locked and the keyboard hears the
    // soft connect.
    void LockMidiController();
    // Told to the preset browser; mode 2 (this instance holds the keyboard)
    // switches "MIDI Controller Lock" on, modes 0 and 1 off. Throws
    // std::runtime_error for a preset manager without its browser.
    void SetBrowserMode(int32_t mode);
    // Mode 2 when the controller's port locks to this instance, else 0.
    static void RefreshBrowserModeFromPort(OutputMidiManager& output);
    // After the keyboard's soft connect: locks again when the port says it
    // is free for this instance.
    static void RefreshBrowserModeAfterSoftConnect(OutputMidiManager& output);

private:
    BaseController& mController;
    HardwareControls& mHardware;
};

} // namespace Brenvik::WrapperLib
