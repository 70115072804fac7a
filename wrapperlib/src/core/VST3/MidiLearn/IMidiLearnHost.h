#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

class OutputMidiManager;

// What learning asks of the plug-in beyond its parameters: the host told
// that controller assignments changed, the host's mapping of a controller,
// and the MIDI output, when there is one, that follows the learned
// parameters.
class IMidiLearnHost
{
public:
    virtual ~IMidiLearnHost() = default;

    virtual void TellHostAssignmentsChanged() = 0;
    // Whether the host's MIDI mapping sends the controller to its controller
    // parameter (not to a parameter the instrument fixes for it, nor nowhere).
    virtual bool MapsToControllerParam(int32_t bus, int32_t channel, int32_t controller) = 0;
    // Null without a MIDI output.
    virtual OutputMidiManager* FindOutputMidiManager() = 0;
};

} // namespace Brenvik::WrapperLib
