#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Brenvik::WrapperLib
{

// The host application that loaded the plug-in, as an index into
// HostApplicationNames.
using HostApplicationKind = uint32_t;

inline constexpr HostApplicationKind kHostUnknown = 0;
inline constexpr HostApplicationKind kHostFruityLoops = 15;
inline constexpr HostApplicationKind kHostStudioOne = 38;
inline constexpr size_t kHostApplicationCount = 48;

// Display names of the host kinds; also the items of the internal
// parameter "PluginHostType".
extern const std::array<std::string_view, kHostApplicationCount> HostApplicationNames;

// The kind of host whose executable is at executablePath; kHostUnknown when
// no rule matches. Letter case is ignored.
HostApplicationKind DetectHostApplication(std::string_view executablePath);

// The same for the running process. Keeps no state.
HostApplicationKind DetectHostApplication();

} // namespace Brenvik::WrapperLib
