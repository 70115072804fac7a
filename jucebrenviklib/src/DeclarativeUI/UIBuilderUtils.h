#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/Utils/XMLArrayNodes.h"
#include "jucebrenviklib/src/Utils/XMLConstants.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
class SShared;
class SmartComponent;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
{

// The attribute's value with string constants replaced, cut at every
// character of separators; no empty items. Empty when absent.
std::vector<std::string> GetAttributeList(const BasicShared& shared, std::string_view name,
                                          const XmlNode* node, const XmlNode* style,
                                          std::string_view separators);

// The items of GetAttributeList, each read as a colour text (colour
// constants included); the first item that is no colour throws.
std::vector<juce::Colour> GetAttributeColourList(const BasicShared& shared, std::string_view name,
                                                 const XmlNode* node, const XmlNode* style,
                                                 std::string_view separators);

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
};

// The one walk over the children of parent: hands every child element called
// name (every element for an empty name) to callback in document order, and
// expands the control elements in their place ("if", "for", "with",
// "template:" instances, "message", "array", and the "replace" and "group"
// children of parent) with their constants defined while their children are
// walked. "attribute" elements are never handed over.
void ForEachChildNode(const XmlNode* parent, SShared& shared, std::string_view name,
                      const XMLUtils::NodeCallback& callback, uint32_t flags);

// The local constants of a "with" element: "src" with one of "string",
// "double" or "color", then "src2" with "string2" ... up to the first
// missing source.
XMLUtils::WithBindings ReadWithBindings(const XmlNode* element, SShared& shared);

// The predefined style that attribute names after constant substitution;
// none for no attribute. An unknown style throws.
const XmlNode* GetStyleNode(const SShared& shared, const XmlAttribute* attribute);
// The same with the name as written.
const XmlNode* GetStyleNodeFromMap(const XmlAttribute* attribute,
                                   const std::map<std::string, const XmlNode*, std::less<>>& styles);

// Appends to parent (when not null) a deep copy of source called name, every
// attribute value substituted with constants in the given mode. Names and
// values are copied into document, so the copy lives as long as document
// whatever becomes of source's.
XmlNode* CopyNodeWithConstants(XmlDocument& document, std::string_view name, XmlNode* parent,
                               const XmlNode* source, const StringConstantMap& constants, bool bracketMode);

// The built component of that name; widgets that cannot work without it
// call this. location and detail, when not empty, frame the error.
SmartComponent* GetRequiredComponent(const SShared& shared, const std::string& name, const std::string& location,
                                     const std::string& detail);

// Throws "[location] Mandatory component <name> has wrong type. <expected>"
// (the bracketed part without a location, the blank without expected).
[[noreturn]] void ThrowWrongComponentType(const std::string& name, const std::string& location,
                                          const std::string& expected);

// The built component of that name as a T; a missing one throws as
// GetRequiredComponent, one of another type as ThrowWrongComponentType.
template <typename T>
T* GetRequiredComponentAs(const SShared& shared, const std::string& name, const std::string& location,
                          const std::string& expected)
{
    if (auto* typed = dynamic_cast<T*>(GetRequiredComponent(shared, name, location, "")))
        return typed;
    ThrowWrongComponentType(name, location, expected);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
