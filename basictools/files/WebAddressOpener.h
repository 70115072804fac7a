#pragma once

#include <string>

namespace Brenvik
{

// Whether the text is a web address the desktop may be asked to open: an
// "http" or "https" address (scheme in any case) with a host, made of the
// printable ASCII characters an address may hold. Quotes, blanks, control
// characters, backslashes and every other scheme ("file:", "javascript:",
// ...) are refused. A text the view files, presets or a downloaded list
// give may be anything; this is the only gate before it reaches a program.
bool IsOpenableWebAddress(const std::string& address);

// Hands the address to "xdg-open", found on PATH, as one argument of its
// own: no shell ever reads it. Returns at once (the opener runs detached,
// so a browser that stays open blocks nothing) and true when the opener was
// started. A refused address, or no "xdg-open" on PATH, is logged (category
// "gui", level warning) and gives false. Any thread.
bool OpenWebAddress(const std::string& address);

} // namespace Brenvik
