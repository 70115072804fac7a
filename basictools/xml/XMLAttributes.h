#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"

// Readers of elements and attributes that turn missing or malformed values
// into CExceptions with uniform texts.
namespace Brenvik
{

// Throws "[context: ]Node (name) required not defined " at file:line when
// node is null.
void CheckRequiredNode(const XmlNode* node, const char* file, int line, std::string_view name,
                       std::string_view context = {});

// "1" and "true" give true, "0" and "false" give false; anything else throws.
bool ParseBoolAttributeValue(std::string_view value, std::string_view attributeName,
                             std::string_view nodeName);

// The boolean value of attribute; a null attribute throws.
bool GetBoolAttribute(const XmlAttribute* attribute, std::string_view nodeName);

// The value of the required attribute name of node.
std::string GetAttributeString(const XmlNode* node, std::string_view name);

// Reads the required attribute "version" written major.minor.bugfix; a part
// that is no integer throws CException.
bool ReadVersionAttribute(const XmlNode* node, int32_t& major, int32_t& minor, int32_t& bugfix);

} // namespace Brenvik
