#pragma once

#include <string>

namespace Brenvik
{

// Absolute path of the module file that holds this code: the plug-in's
// shared object inside its bundle, or the program the base library is linked
// into. Empty (after a message on standard error) when the loader cannot say.
std::string GetDyLibFullPath();

// The module that holds this code stays mapped until the process ends, even
// when its host closes it: for threads of its own left running to that end.
// False (after a message on standard error) when the loader refuses.
bool KeepThisModuleToTheProcessEnd();

// Path of the process's main executable (the host), or the empty text.
std::string GetHostFullPath();

} // namespace Brenvik
