#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/contentsgen/EngineParameters.h"

// How the host and the editor present an engine parameter: the title a
// musician reads, a short title for narrow displays, the unit of its value
// texts and, for a choice list, the name of every item.
namespace Brenvik::ContentsGen
{

// A knob mapping for the value texts of a parameter that the engine keeps
// as a plain 0 to 1 value and turns into its quantity itself (the filter's
// cutoff, the oscillators' pitch): the engine still receives the same
// normalized value.
struct DisplayMapping
{
    int32_t type = 1;
    float min = 0.0f;
    float max = 1.0f;
    float shape1 = 0.0f;
    float shape2 = 0.0f;
};

struct Presentation
{
    std::string title;
    std::string shortTitle;
    std::string unit;
    // The item names of a choice list in step order; for a plain engine
    // value, two names make it an off and on switch.
    std::vector<std::string> items;
    std::optional<DisplayMapping> display;
};

// The presentation of a host-visible engine parameter. Throws
// std::runtime_error for a parameter the table does not know, or whose
// item names do not match its steps.
Presentation PresentParameter(const EngineParameter& parameter);

// The musical name of a cycle of wholeNotes whole notes ("1/4", "1/8 T",
// "1/4 D", "2 Bars"); a number when it is none of them.
std::string NoteValueName(float wholeNotes);

// The names of the modulation matrix's sources and destinations, in matrix
// order, as the editor shows them.
const std::vector<std::string>& ModulationSourceNames();
const std::vector<std::string>& ModulationDestinationNames();

} // namespace Brenvik::ContentsGen
