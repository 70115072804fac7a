#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLArrayNodes.h"
#include "jucebrenviklib/src/model/Utils/XMLChildWalk.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI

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

// The flags of ForEachChildNode.
using XMLUtils::HandTextNodes;
using XMLUtils::LogArrayTiming;
using XMLUtils::PublishNumericConstants;
using XMLUtils::RejectArrayAndReplace;
using XMLUtils::WalkFlags;

// The walk of XMLUtils::ForEachChildNode over a build's context, whose
// component templates expand in place.
void ForEachChildNode(const XmlNode* parent, SShared& shared, std::string_view name,
                      const XMLUtils::NodeCallback& callback, uint32_t flags);

// Walks the body of the template a "template:" element names, with the
// instance's parameters as constants; an unknown template, one that would
// produce itself or one nested too deeply throws.
void ExpandTemplate(const XmlNode* element, SShared& shared, std::string_view name,
                    const XMLUtils::NodeCallback& callback, uint32_t flags);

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

// path relative to the resources folder, for messages; a name as written in
// a view file (not absolute) stays as written.
std::string RelativeToResources(const SShared& shared, const std::string& path);

// The built component of that name; widgets that cannot work without it
// call this. location and detail, when not empty, frame the error.
SmartComponent* GetRequiredComponent(const SShared& shared, const std::string& name,
                                     const std::string& location, const std::string& detail);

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
