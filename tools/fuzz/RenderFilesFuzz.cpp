// Standard MIDI Files and parameter files of the render tool: events and
// settings, or CException.
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/morv-render/MidiFile.h"
#include "tools/morv-render/ParameterFile.h"

MORV_FUZZ_TARGET(fuzz_render_files)
{
    try
    {
        Brenvik::render::ParseMidiFile(std::vector<uint8_t>(data, data + size), "fuzz.mid");
    }
    catch (const Brenvik::CException&)
    {
    }
    try
    {
        Brenvik::render::ParseParameterText(std::string(reinterpret_cast<const char*>(data), size),
                                            "fuzz.txt");
    }
    catch (const Brenvik::CException&)
    {
    }
    return 0;
}
