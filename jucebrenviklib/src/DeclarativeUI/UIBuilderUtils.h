#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/DeclarativeUI/BasicShared.h"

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

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
