#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Brenvik::WrapperLib
{
struct ParamDescriptor;
}

namespace Brenvik::JuceBrenvikLib
{

class MidiConfigManager;

// The MIDI-learn configuration whose assignments make the default knob page.
inline constexpr const char* kSmallKeyboardControllerName = "Sabrel 3";
// The controller's eight knobs, in knob order, on channel index 0.
inline constexpr std::array<int32_t, 8> kSmallKeyboardControllerKnobs = {74, 71, 76, 77, 93, 18, 19, 16};

using ParamDescriptorLookup = std::function<const WrapperLib::ParamDescriptor&(uint32_t id)>;

// The parameters the small keyboard controller's knobs drive, with a short
// label each, for the host's default knob page. Read from the factory
// configuration of that controller's name; knobs without a parameter are
// skipped, so later knobs move up. descriptorOf answers the parameter's
// descriptor (a default one for an unknown id). Message thread.
std::vector<std::pair<uint32_t, std::string>>
GetControllerDefaultAssignments(const MidiConfigManager& manager, const ParamDescriptorLookup& descriptorOf);

} // namespace Brenvik::JuceBrenvikLib
