#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::JuceBrenvikLib
{
class MidiAssignmentConfig;
class MidiConfigManager;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

// The MIDI-learn configurations an instrument slot's instrument comes with,
// under the maker's program-data folder programData: the user's copy
// ("<name>/tmp/plugin.prefmidi.xml"), else its own resources' file, else the
// one the multi-instrument product keeps for it; the first that opens is
// read (the user's copy as a user configuration), and the configuration
// remembered for controllerName is made current. None opens: an empty
// manager.
std::unique_ptr<JuceBrenvikLib::MidiConfigManager> LoadSlotMidiConfigs(const std::string& programData,
                                                                       const std::string& name,
                                                                       const std::string& controllerName);

// Slot's table of the host's MIDI controller helpers (14 names, any channel
// and channels 1 to 16): the parameter of each name in the slot's
// instrument; a name only the main instrument has reaches the slot's
// parameter that config assigns to the main parameter's MIDI controller on
// that channel. Ids are global (slot x 1000000 added); an entry with neither
// is not found. config may be null.
void FillSlotMidiControllers(InternalParamIds& tables, uint32_t slot, int32_t instrument,
                             int32_t mainInstrument, const JuceBrenvikLib::MidiAssignmentConfig* config);

} // namespace Brenvik::WrapperLib
