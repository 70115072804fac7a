/*
 * Turns element and attribute lookups into values, or into a CException whose text names what was
 * asked for. Booleans go from GetBoolAttribute, which rejects a null attribute, to
 * ParseBoolAttributeValue, which compares the raw text. Versions go through GetAttributeString, so
 * a missing attribute has thrown before the dots are searched. No state is kept between calls.
 */
#include "basictools/xml/XMLAttributes.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"

namespace Brenvik
{

void CheckRequiredNode(const XmlNode* node, const char* file, int line, std::string_view name,
                       std::string_view context)
{
    if (node != nullptr)
        return;
    std::string message;
    if (!context.empty())
    {
        message += context;
        message += ": ";
    }
    message += "Node (";
    message += name;
    message += ") required not defined ";
    // The caller's file and line go into the exception, so the message points at the code that
    // needed the node and not at this function.
    throw CException(message, file, line);
}

bool ParseBoolAttributeValue(std::string_view value, std::string_view attributeName,
                             std::string_view nodeName)
{
    if (value == "1" || value == "true")
        return true;
    if (value == "0" || value == "false")
        return false;
    std::string message = "Invalid argument for attribute ";
    message += attributeName;
    message += " in node ";
    message += nodeName;
    message += ": required one of 0, false, 1, true instead of : ";
    message += value;
    BRENVIK_THROW(message);
}

bool GetBoolAttribute(const XmlAttribute* attribute, std::string_view nodeName)
{
    if (attribute == nullptr)
        BRENVIK_THROW("Attribute empty for node " + std::string(nodeName));
    return ParseBoolAttributeValue(ValueOf(attribute), NameOf(attribute), nodeName);
}

std::string GetAttributeString(const XmlNode* node, std::string_view name)
{
    const XMLUtils::FoundAttribute found = XMLUtils::FindAttribute(node, name);
    XMLUtils::RequireAttribute(found.attribute, __FILE__, __LINE__, name);
    // Copied, because the value points into the document's buffer and the result may outlive it.
    return std::string(ValueOf(found.attribute));
}

bool ReadVersionAttribute(const XmlNode* node, int32_t& major, int32_t& minor, int32_t& bugfix)
{
    const std::string value = GetAttributeString(node, "version");
    const size_t firstDot = value.find('.');
    if (firstDot == std::string::npos)
        BRENVIK_THROW("Version without . : " + value);
    const size_t secondDot = value.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        BRENVIK_THROW("Version without 2 . : " + value);
    // Each part is read up to its first non-digit, so the minor part ends at
    // the second dot.
    const std::string what = "Invalid version " + value;
    const std::string_view text = value;
    // "4.5x.6" is cut into "4", "5x.6" and "6", which read as 4, 5 and 6. The outputs are assigned
    // one by one, so after a throw the earlier ones may already have changed.
    major = ParseLeadingInt32(text.substr(0, firstDot), what);
    minor = ParseLeadingInt32(text.substr(firstDot + 1), what);
    bugfix = ParseLeadingInt32(text.substr(secondDot + 1), what);
    return true;
}

} // namespace Brenvik
