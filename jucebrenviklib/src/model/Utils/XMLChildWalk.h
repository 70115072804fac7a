#pragma once

#include <cstdint>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLArrayNodes.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"

namespace Brenvik::XMLUtils
{

// Bits of the flags of ForEachChildNode.
enum WalkFlags : uint32_t
{
    // Loop variables and array aliases that are numbers are also numeric
    // constants, for the expressions inside.
    PublishNumericConstants = 1,
    // The expansion of a "for" or "array" with a "title" is timed.
    LogArrayTiming = 2,
    // "array", "replace" and "group" are refused.
    RejectArrayAndReplace = 4,
    // Text and CDATA children are handed over too, in their place (markup
    // that mixes text and elements), whatever the name.
    HandTextNodes = 8,
};

// The one walk over the children of parent: hands every child element called
// name (every element for an empty name) to callback in document order, and
// expands the control elements in their place ("if", "for", "with",
// "template:" instances, "message", "array", and the "replace" and "group"
// children of parent) with their constants defined while their children are
// walked. "attribute" elements are never handed over. The context expands
// the template instances (BasicShared::ExpandTemplateInstance).
void ForEachChildNode(const XmlNode* parent, JuceBrenvikLib::BasicShared& shared, std::string_view name,
                      const NodeCallback& callback, uint32_t flags);

// The local constants of a "with" element: "src" with one of "string",
// "double" or "color", then "src2" with "string2" ... up to the first
// missing source.
WithBindings ReadWithBindings(const XmlNode* element, JuceBrenvikLib::BasicShared& shared);

} // namespace Brenvik::XMLUtils
