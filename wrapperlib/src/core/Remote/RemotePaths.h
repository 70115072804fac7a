#pragma once

#include <string>

// The paths remote commands take from their client: the client may be any
// program of the user's, so a path is taken only in its plain form.
namespace Brenvik::WrapperLib
{

// Absolute, without "." or ".." steps and without a NUL.
bool IsPlainAbsolutePath(const std::string& path);
// Why the file at path cannot be read for a command, in the client's
// words; empty for a plain absolute path of a regular file.
std::string WhyNotAFileToRead(const std::string& path);
// A plain absolute path whose folder exists and that names no folder, link
// or other non-regular file.
bool IsWritableTarget(const std::string& path);
// Why path is no writable target, in the client's words (the system's
// reason where it gave one); empty when it is one.
std::string WhyNotWritableTarget(const std::string& path);

} // namespace Brenvik::WrapperLib
