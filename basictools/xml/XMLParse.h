#pragma once

#include <cstddef>
#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik
{

// The parser recurses once per element level; files and states from outside
// must not exhaust the stack of the thread that reads them.
inline constexpr size_t kMaxXmlNestingDepth = 256;

// Parses text in place into document (RapidXml's default flags, or the full
// set). Text nested deeper than kMaxXmlNestingDepth is refused before the
// parser runs. Every error throws the CException of ThrowXmlParseError naming
// sourceName; the document is then cleared.
void ParseXmlText(XmlDocument& document, std::string& text, bool fullFlags, const std::string& sourceName);

} // namespace Brenvik
