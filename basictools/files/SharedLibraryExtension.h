#pragma once

#include <string_view>

namespace Brenvik
{

// File extension of a shared library on this platform. Every library file
// name the program builds ("lib" + name + extension) takes it from here.
inline constexpr std::string_view kSharedLibraryExtension = ".so";

} // namespace Brenvik
