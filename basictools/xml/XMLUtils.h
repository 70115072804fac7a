#pragma once

#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::XMLUtils
{

// A child found by name, with a copy of the name for error messages.
struct FoundNode
{
    XmlNode* node = nullptr;
    std::string name;
    explicit operator bool() const { return node != nullptr; }
};

struct FoundAttribute
{
    XmlAttribute* attribute = nullptr;
    std::string name;
    explicit operator bool() const { return attribute != nullptr; }
};

// Throws "[context: ]Attribute (name) required not defined" located at
// file:line.
[[noreturn]] void ThrowAttributeRequired(const char* file, int line, std::string_view name,
                                         std::string_view context);

// Nothing when item (an attribute or a node) is present; throws otherwise.
template <typename Item>
void RequireAttribute(const Item* item, const char* file, int line, std::string_view name,
                      std::string_view context = {})
{
    if (item == nullptr)
        ThrowAttributeRequired(file, line, name, context);
}

// The first child node called name (exact bytes), or with
// an empty name the first child of any name. Empty when there is none.
FoundNode FindChildNode(const XmlNode* node, std::string_view name);

// The first attribute called name, or with an empty name the first one.
FoundAttribute FindAttribute(const XmlNode* node, std::string_view name);

} // namespace Brenvik::XMLUtils
