#pragma once

#include <string>
#include <vector>

namespace Brenvik::WrapperLib
{

// The controller name the start-up selects for the connected devices: with
// none, the preferred generic controller (else the generic one); with one,
// that one; with several, selected when the user has a preference, else the
// first.
std::string ChooseMidiControllerName(const std::vector<std::string>& connected, const std::string& preference,
                                     const std::string& selected);

} // namespace Brenvik::WrapperLib
