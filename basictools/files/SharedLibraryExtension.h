#pragma once

#include <string_view>

// The build defines the extension once (top-level CMakeLists.txt), for the
// library files it places and for the names the program builds.
#ifndef MORV_SHARED_LIBRARY_EXTENSION
#error "MORV_SHARED_LIBRARY_EXTENSION must come from the build"
#endif

namespace Brenvik
{

// File extension of a shared library on this platform. Every library file
// name the program builds ("lib" + name + extension) takes it from here.
inline constexpr std::string_view kSharedLibraryExtension = MORV_SHARED_LIBRARY_EXTENSION;

} // namespace Brenvik
