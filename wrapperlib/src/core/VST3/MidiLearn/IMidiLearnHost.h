#pragma once

namespace Brenvik::WrapperLib
{

class OutputMidiManager;

// What learning asks of the plug-in beyond its parameters: the host told
// that controller assignments changed, and the MIDI output, when there is
// one, that follows the learned parameters.
class IMidiLearnHost
{
public:
    virtual ~IMidiLearnHost() = default;

    virtual void TellHostAssignmentsChanged() = 0;
    // Null without a MIDI output.
    virtual OutputMidiManager* FindOutputMidiManager() = 0;
};

} // namespace Brenvik::WrapperLib
