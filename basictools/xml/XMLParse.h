#pragma once

#include <cstddef>
#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik
{

// Code that walks a document recurses once per element level; files and
// states from outside must not exhaust the stack of the thread that reads
// them.
inline constexpr size_t kMaxXmlNestingDepth = 256;
// The parser's message for an element below kMaxXmlNestingDepth levels.
inline constexpr const char* kXmlNestingError = "elements nested more than 256 levels deep";

// Reads the NUL-terminated text in place into document, as RapidXml's parser
// does with its default flags or with the full set (declaration, comments,
// doctype and processing instructions kept, closing tags checked), but in
// one pass that keeps its open elements off the call stack and refuses an
// element below kMaxXmlNestingDepth levels. Errors throw the parser's own
// rapidxml::parse_error, with the parser's messages and positions.
void ReadXmlInPlace(XmlDocument& document, char* text, bool fullFlags);

// ReadXmlInPlace on text, the one way the program parses XML. Every error
// throws the CException of ThrowXmlParseError naming sourceName; the
// document is then cleared.
void ParseXmlText(XmlDocument& document, std::string& text, bool fullFlags, const std::string& sourceName);

} // namespace Brenvik
