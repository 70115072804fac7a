#pragma once

#include <functional>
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

// Appends a piece of the content; false once a write failed.
using FileContentSink = std::function<bool(std::string_view piece)>;
// The same with the content handed over piece by piece, so that a large
// file never stands whole in memory: produce writes it through the sink it
// is given and answers whether the file is to be kept (false leaves what was
// at path as it was).
bool WriteFileAtomically(const std::string& path, const std::function<bool(const FileContentSink&)>& produce);

} // namespace Brenvik
