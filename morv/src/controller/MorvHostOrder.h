#pragma once

#include <cstdint>
#include <string_view>

namespace Brenvik::Morv
{

// Where a parameter of the product stands in a host's list, by its name
// (lower first): what a musician reaches for first, section by section as
// the panels show them (master, macros, oscillators, filter, envelopes,
// LFOs, the effects' main controls, arpeggiator, the functions' controls),
// then the effects' other settings, the function points, the rest and the
// modulation matrix last. A host that automates only the first 512
// parameters reaches the whole first group.
int64_t HostOrderRankOf(std::string_view name);

} // namespace Brenvik::Morv
