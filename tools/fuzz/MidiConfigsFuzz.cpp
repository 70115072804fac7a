// MIDI-learn configuration files (the user's, an imported one, the
// controllers' file) and the configuration a host state carries: read, or
// refused with a logged error; what was read saves, and that save reads
// back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "tools/fuzz/FuzzTarget.h"

namespace
{

using Brenvik::JuceBrenvikLib::MidiConfigManager;

int32_t LookUp(const std::string& name)
{
    return name == "Cutoff" ? 7 : name == "Volume" ? 3 : -1;
}

} // namespace

MORV_FUZZ_TARGET(fuzz_midi_configs)
{
    static const Brenvik::testing::TempFolder folder;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string file = folder.Write("user.prefmidi.xml", text);
    MidiConfigManager manager;
    manager.LoadMIDIConfigs(file, false, LookUp, true);
    manager.LoadFallbackMIDIConfigs(file, LookUp, true);
    std::string imported;
    manager.ImportMIDIConfigFromFile(file, imported);
    manager.SetCurrentMIDIConfigFromXml(text);
    // What was read saves, and the save reads back; so does the state's text
    // of the current configuration.
    MidiConfigManager again;
    const std::string saved = folder / "saved.prefmidi.xml";
    if (manager.SaveMIDIConfigs(saved, false) && !again.LoadMIDIConfigs(saved, false, LookUp, true))
        std::abort();
    const std::string current = manager.GetCurrentMIDIConfigXml();
    if (!current.empty() && !again.SetCurrentMIDIConfigFromXml(current))
        std::abort();
    return 0;
}
