#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Brenvik
{

// Writes content to a temporary file beside path and renames it over path,
// so that a failed write never leaves a truncated file behind: either the
// whole new content is there, or the previous file is untouched. Only a
// regular file is replaced: a symbolic link is followed to a regular file
// only, and anything else at path (a FIFO, a device, a folder, a link to
// one or to nothing) is left as it is and the write refused. An existing
// file keeps its permissions. False when any step fails (nothing is then
// changed), with the reason in why when given ("No space left on device",
// "it is a FIFO, not a regular file", ...).
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* why = nullptr);

// Appends a piece of the content; false once a write failed.
using FileContentSink = std::function<bool(std::string_view piece)>;
// The same with the content handed over piece by piece, so that a large
// file never stands whole in memory: produce writes it through the sink it
// is given and answers whether the file is to be kept (false leaves what was
// at path as it was).
bool WriteFileAtomically(const std::string& path, const std::function<bool(const FileContentSink&)>& produce,
                         std::string* why = nullptr);

// The same, making the file's folder (with its missing parents) first. A
// folder another process removes before the file lands in it (another
// instance deleting the bank it emptied) is made again and the content
// produced and written again, a few times at most.
bool WriteFileAtomicallyMakingFolder(const std::string& path,
                                     const std::function<bool(const FileContentSink&)>& produce,
                                     std::string* why = nullptr);

} // namespace Brenvik
