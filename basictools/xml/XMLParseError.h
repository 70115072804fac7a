#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

namespace Brenvik
{

// Turns the parser's error into a CException naming the file, the parser's
// message and the text at the error position (up to 100 characters, to the
// end of the line or the first ">"). text is the buffer that was parsed.
[[noreturn]] void ThrowXmlParseError(const rapidxml::parse_error& parseError, const std::string& text,
                                     const std::string& fileName);

} // namespace Brenvik
