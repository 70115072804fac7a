#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"

// Editing one element of an XML file as text, keeping the rest of the file
// byte for byte. Elements are located by their "title" attribute.
namespace Brenvik
{

// Rewrites element's text in the file at path. False, and the file is left
// as it was, when the element is null, the file is empty, the element's
// title does not occur in it, or writing fails.
bool ReplaceElementInFile(const std::string& path, const XmlNode* element);

// Locates element in text from position from: start is its "<", end the
// position just after its closing ">". The outputs are left unchanged when
// the element has no "title" attribute.
void FindElementSpan(std::string_view text, const XmlNode* element, size_t from, size_t& start, size_t& end);

// The position of the first name followed by an equals sign and a quote,
// written without spaces or with spaces around the equals sign (the tightest
// form that occurs wins), or npos.
size_t FindAttributeInText(std::string_view text, std::string_view name);

// The quoted value of attribute name in text; with stopAtColon it ends at the
// first ":" inside the quotes. Empty when not found.
std::string GetAttributeValueFromText(std::string_view text, std::string_view name, bool stopAtColon = false);

// Erases attribute name with its quoted value (the space before it stays).
void RemoveAttributeFromText(std::string& text, std::string_view name);

// Splits text at its first ":"; both outputs stay empty without one.
void SplitAtColon(std::string_view text, std::string& before, std::string& after);

} // namespace Brenvik
