#pragma once

#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik
{

// Print flag: no tabs and no line feeds.
inline constexpr int kXmlPrintNoIndenting = 1;

// Appends node and its subtree to target, one node per line indented by
// tabs. The output is pure ASCII: line feeds inside values and every
// non-ASCII character are written as numeric character references. Invalid
// UTF-8 in a value throws utfcpp's exception, leaving target incomplete.
std::string& PrintNode(std::string& target, const XmlNode* node, int flags = 0, int depth = 0);

} // namespace Brenvik
