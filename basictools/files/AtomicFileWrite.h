#pragma once

#include <string>
#include <string_view>

namespace Brenvik
{

// Writes content to a temporary file beside path and renames it over path,
// so that a failed write never leaves a truncated file behind: either the
// whole new content is there, or the previous file is untouched. A symbolic
// link at path is followed, and an existing file keeps its permissions.
// False when any step fails (nothing is then changed).
bool WriteFileAtomically(const std::string& path, std::string_view content);

} // namespace Brenvik
