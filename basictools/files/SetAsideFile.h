#pragma once

#include <string>

namespace Brenvik
{

// Moves a user's file that the program cannot read out of its way, to the
// first free name of "<path>.unreadable", "<path>.unreadable-2", ... in the
// same folder, so that the defaults saved later in its place never replace
// what the user had. Returns the new path; empty when nothing was moved
// (the file then stays where it was).
std::string SetAsideUnreadableFile(const std::string& path);
// The same with names of "<path><suffix>", "<path><suffix>-2", ...
std::string SetAsideFile(const std::string& path, const std::string& suffix);

} // namespace Brenvik
