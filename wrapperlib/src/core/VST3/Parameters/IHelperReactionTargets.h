#pragma once

#include "wrapperlib/src/core/VST3/Host/IHostEditTargets.h"

namespace Brenvik::WrapperLib
{

class AudioPreview;
class StandaloneShellLink;

// What of the controller its helper parameters' reactions drive
// beyond the parameter model: what a host's edit reaches (MIDI learn, the
// keyboard controllers, the editor), the store's audio preview and the
// stand-alone shell. Asked for when a helper changes, once the controller
// is built.
class IHelperReactionTargets : public IHostEditTargets
{
public:
    virtual AudioPreview& GetAudioPreview() = 0;
    virtual StandaloneShellLink& GetShellLink() = 0;
};

} // namespace Brenvik::WrapperLib
