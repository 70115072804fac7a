#pragma once

namespace Brenvik::WrapperLib
{

class AudioPreview;
class EditorLink;
class HardwareControls;
class MidiLearn;
class StandaloneShellLink;

// The parts of the controller that its helper parameters' reactions drive
// beyond the parameter model: MIDI learn, the keyboard controllers, the
// store's audio preview, the editor and the stand-alone shell. Asked for
// when a helper changes, once the controller is built.
class IHelperReactionTargets
{
public:
    virtual ~IHelperReactionTargets() = default;

    virtual MidiLearn& GetMidiLearn() = 0;
    virtual HardwareControls& GetHardware() = 0;
    virtual AudioPreview& GetAudioPreview() = 0;
    virtual EditorLink& GetEditorLink() = 0;
    virtual StandaloneShellLink& GetShellLink() = 0;
};

} // namespace Brenvik::WrapperLib
