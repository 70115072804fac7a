#pragma once

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"

// Small readers shared by the element readers of the processor contents XML.
namespace Brenvik::WrapperLib::ContentXml
{

// Element children only: text between elements is not content here.
inline XmlNode* FirstChildElement(const XmlNode* node, std::string_view name = {})
{
    if (node == nullptr)
        return nullptr;
    XmlNode* child = name.empty() ? node->first_node() : node->first_node(name.data(), name.size());
    while (child != nullptr && child->type() != rapidxml::node_element)
        child = name.empty() ? child->next_sibling() : child->next_sibling(name.data(), name.size());
    return child;
}

inline XmlNode* NextSiblingElement(const XmlNode* node, std::string_view name = {})
{
    XmlNode* next = name.empty() ? node->next_sibling() : node->next_sibling(name.data(), name.size());
    while (next != nullptr && next->type() != rapidxml::node_element)
        next = name.empty() ? next->next_sibling() : next->next_sibling(name.data(), name.size());
    return next;
}

inline const XmlAttribute* FindAttribute(const XmlNode* node, std::string_view name)
{
    return XMLUtils::FindAttribute(node, name).attribute;
}

// The value of an attribute that must be there (required-attribute error,
// with context when given).
inline std::string RequiredAttribute(const XmlNode* node, std::string_view name, const char* file, int line,
                                     std::string_view context = {})
{
    const XmlAttribute* attribute = FindAttribute(node, name);
    XMLUtils::RequireAttribute(attribute, file, line, name, context);
    return std::string(ValueOf(attribute));
}

inline double Evaluate(std::string_view expression, const ContentLoader::SPredefinedInfo& info)
{
    return ArithmeticExpression::Evaluate(expression, info.mArithmeticConstants);
}

// The "constant" of an "if" element after string-constant substitution:
// false for 0, true for 1 (after truncation), an error otherwise.
inline bool EvaluateIfConstant(const XmlNode* element, const ContentLoader::SPredefinedInfo& info)
{
    const XmlAttribute* constant = FindAttribute(element, "constant");
    XMLUtils::RequireAttribute(constant, __FILE__, __LINE__, "constant", "if");
    const std::string text = stlutils::ReplaceConstantNames(ValueOf(constant), info.mStringConstants);
    // Compared as a double: a huge or NaN value is no integer to cast to.
    const double value = std::trunc(Evaluate(text, info));
    if (value == 0.0)
        return false;
    if (value == 1.0)
        return true;
    BRENVIK_THROW("<if>: constant must evaluate to 0 or 1.");
}

// A double truncated toward zero, when it fits a signed 32-bit integer.
inline bool TruncateToInt32(double value, int32_t& result)
{
    const double truncated = std::trunc(value);
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        return false;
    result = static_cast<int32_t>(truncated);
    return true;
}

// A number as the default stream output writes it (six significant
// digits), for messages.
inline std::string FormatNumber(double value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

} // namespace Brenvik::WrapperLib::ContentXml
