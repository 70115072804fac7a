#pragma once

#include <string>

namespace Brenvik::WrapperLib
{

class OutputMidiManager;

// The keyboard controllers' output as the initialisation steps set it up:
// the MIDI output and its device map, the controller driven, and what the
// controllers show and light. Message thread.
class IHardwareOutput
{
public:
    virtual ~IHardwareOutput() = default;

    // Created on first use; once terminate began none is created any more
    // (std::runtime_error).
    virtual OutputMidiManager& GetOutputMidiManager() = 0;
    // Never creates one: null when there is none.
    virtual OutputMidiManager* FindOutputMidiManager() const = 0;
    // Remembered as the user's "MidiController" choice and named in the
    // preset browser.
    virtual void SetMidiControllerName(const std::string& name) = 0;
    // Makes the controller of that name current and opens its port; one
    // that will not open may ask the user to free it.
    virtual void TryOpenMidiPort(const std::string& name) = 0;
    // The hardware manager, which tells the keyboard at once that the
    // plug-in is there (soft connect).
    virtual void CreateOutputHWManager() = 0;
};

} // namespace Brenvik::WrapperLib
