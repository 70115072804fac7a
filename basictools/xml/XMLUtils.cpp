/*
 * Looks up children and attributes by name, reporting a miss as an empty result, and builds the
 * exception for a required item that is absent.
 */
#include "basictools/xml/XMLUtils.h"

#include "basictools/CException.h"

namespace Brenvik::XMLUtils
{

void ThrowAttributeRequired(const char* file, int line, std::string_view name, std::string_view context)
{
    std::string message;
    if (!context.empty())
    {
        message += context;
        message += ": ";
    }
    message += "Attribute (";
    message += name;
    message += ") required not defined";
    throw CException(message, file, line);
}

FoundNode FindChildNode(const XmlNode* node, std::string_view name)
{
    FoundNode found;
    // Set before the null check, so that a failed lookup still carries the name for an error
    // message.
    found.name = name;
    if (node == nullptr)
        return found;
    // The parser would measure an empty name and match nameless text nodes.
    found.node = name.empty() ? node->first_node() : node->first_node(name.data(), name.size());
    return found;
}

FoundAttribute FindAttribute(const XmlNode* node, std::string_view name)
{
    FoundAttribute found;
    found.name = name;
    if (node == nullptr)
        return found;
    // rapidxml takes a size of 0 as a request to measure up to a terminating zero, which a
    // string_view need not have.
    found.attribute =
        name.empty() ? node->first_attribute() : node->first_attribute(name.data(), name.size());
    return found;
}

} // namespace Brenvik::XMLUtils
