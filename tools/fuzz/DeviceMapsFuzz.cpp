// Controller device maps (the MIDI a keyboard controller is sent for each
// parameter, its LEDs and screens) as the plug-in reads them at start: the
// controllers' names, then the map; a bad file is refused with its error
// and leaves the map empty, never the plug-in without its sound.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "tools/fuzz/FuzzTarget.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"

namespace
{

using namespace Brenvik::WrapperLib;

int64_t LookUp(const std::string& name)
{
    static const std::map<std::string, int64_t> ids{{"Cutoff", 1}, {"Volume", 2}, {"Osc1Wave", 3}};
    const auto found = ids.find(name);
    return found != ids.end() ? found->second : -1;
}

struct Maps
{
    Brenvik::testing::TempFolder folder;
    std::shared_ptr<Brenvik::WrapperLib::testing::FakePortLog> ports =
        std::make_shared<Brenvik::WrapperLib::testing::FakePortLog>();
    OutputMidiManager manager{
        nullptr, MidiRPN::kUnsigned,
        std::make_unique<Brenvik::WrapperLib::testing::FakeMidiOutputPortFactory>(ports),
        /*startSendThread=*/false};
    Maps()
    {
        manager.SetParamItemCounter([](uint32_t id) { return id == 3 ? 4 : 0; });
    }
};

} // namespace

MORV_FUZZ_TARGET(fuzz_device_maps)
{
    static Maps maps;
    const std::string path =
        maps.folder.Write("controllers.prefmidi.xml", std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        maps.manager.ParseControllerNames(path, true);
    }
    catch (const std::exception&)
    {
    }
    try
    {
        maps.manager.LoadMIDIControllersFromFile(path, &LookUp);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
