#pragma once

namespace Brenvik::WrapperLib
{

class EditorLink;
class HardwareControls;
class MidiLearn;

// What of the controller a host's write of a MIDI-CC proxy
// reaches beyond the parameter model: MIDI learn, the keyboard controllers
// that show the learned value, and the editor whose tooltips hide. Asked
// for when a write comes, once the controller is built.
class IHostEditTargets
{
public:
    virtual ~IHostEditTargets() = default;

    virtual MidiLearn& GetMidiLearn() = 0;
    virtual HardwareControls& GetHardware() = 0;
    virtual EditorLink& GetEditorLink() = 0;
};

} // namespace Brenvik::WrapperLib
