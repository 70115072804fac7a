#pragma once

#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik
{

// Print flag: no tabs and no line feeds.
inline constexpr int kXmlPrintNoIndenting = 1;

// Appends node and its subtree to target, one node per line indented by
// tabs. The output is pure ASCII and reads back as it was: line feeds,
// control characters and every non-ASCII character in values are written as
// numeric character references, a byte that is not UTF-8 as U+FFFD. A
// comment, processing instruction or doctype that would not read back is
// left out (logged); such CDATA is written as escaped text.
std::string& PrintNode(std::string& target, const XmlNode* node, int flags = 0, int depth = 0);

} // namespace Brenvik
