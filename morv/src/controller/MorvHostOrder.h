#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Brenvik::Morv
{

// Where a parameter of the product stands in a host's list, by its name
// (lower first): what a musician reaches for first, section by section as
// the panels show them (master, macros, oscillators, filter, envelopes,
// LFOs, the effects' main controls, arpeggiator, the functions' controls),
// then the effects' other settings, the amounts of the velocity and mod
// wheel routes, the function points, the rest and the modulation matrix
// last.
int64_t HostOrderRankOf(std::string_view name);
// The same with the panels first: past the master and the macros, a
// parameter whose name a panel binds (a pattern of panelNames, '#' for one
// or more digits) keeps its section, the others follow every panel's
// parameters, in the same sections.
int64_t HostOrderRankOf(std::string_view name, const std::vector<std::string>& panelNames);
// Whether a host is offered the parameter to automate: the panels' controls
// up to the played routes' amounts (fewer than 512, all a host that
// automates only the first 512 reaches); the function points, the rest of
// the matrix and what no panel shows are not.
bool IsOfferedForAutomation(std::string_view name, const std::vector<std::string>& panelNames);
// The parameter names the view files in folder bind ("param" attributes),
// each with its template counters ("${i}") as '#'.
std::vector<std::string> PanelNamesInViewFiles(const std::string& folder);

} // namespace Brenvik::Morv
