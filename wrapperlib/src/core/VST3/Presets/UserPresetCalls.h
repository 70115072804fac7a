#pragma once

#include <pluginterfaces/base/ftypes.h>
#include <pluginterfaces/base/funknown.h>

namespace Brenvik::WrapperLib
{

class PresetManager;

// The host calls of IUserPresetFiles, run on the message thread through the
// preset manager: the current sound saved as the user preset name of bank,
// or that preset read and applied as one undoable load. message (of
// messageSize bytes, always terminated) takes the file on success, else
// why; without a bank and a name, or without presets (the plug-in not
// initialised), nothing is done and the answer is kResultFalse.
Steinberg::tresult SaveUserPresetCall(PresetManager* presets, const char* bank, const char* name,
                                      char* message, Steinberg::int32 messageSize);
Steinberg::tresult LoadUserPresetCall(PresetManager* presets, const char* bank, const char* name,
                                      char* message, Steinberg::int32 messageSize);

} // namespace Brenvik::WrapperLib
