/*
 * Finds attributes on an XML node, with a style node as fallback, and turns their text into
 * strings, booleans and numbers. Lookups by name run through GetPrefixedAttribute into FindIn, so
 * the node-before-style order is decided in one place. The readers differ only in what they do
 * with the text: return it, replace string constants in it, or evaluate it as arithmetic. Both
 * Advance overloads step a search that was begun elsewhere, and the detail functions serve the
 * templates of the header.
 */
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "wrapperlib/src/model/Params/ParseBoolOrConstant.h"

namespace Brenvik::XMLUtils
{

namespace
{

// Names carry their length and need not be zero-terminated.
const XmlAttribute* FindIn(const XmlNode* node, std::string_view prefix, std::string_view name)
{
    // A null node simply has no attributes here, which lets callers pass on a missing style
    // without checking it.
    if (node == nullptr)
        return nullptr;
    // This comes before any use of prefix, so an empty name gives the first attribute whatever the
    // prefix is.
    if (name.empty())
        return node->first_attribute();
    for (const XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view candidate = NameOf(attribute);
        // Comparing in three parts avoids building prefix + name. With "hover-" and "color" the
        // length must be 6 + 5 = 11, so "hover-colorx" with 12 is refused at once.
        if (candidate.size() == prefix.size() + name.size() && candidate.starts_with(prefix) &&
            candidate.substr(prefix.size()) == name)
            return attribute;
    }
    return nullptr;
}

bool HasPrefixedAttribute(const XmlNode* node, std::string_view prefix)
{
    if (node == nullptr)
        return false;
    for (const XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        // Every name starts with an empty prefix, so in that case one attribute of any name is
        // enough.
        if (NameOf(attribute).starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace

const XmlAttribute* GetPrefixedAttribute(std::string_view name, std::string_view prefix, const XmlNode* node,
                                         const XmlNode* style)
{
    if (node == nullptr)
        BRENVIK_THROW("Node null when accessing to attribute " + std::string(prefix) + std::string(name));
    if (const XmlAttribute* found = FindIn(node, prefix, name))
        return found;
    return FindIn(style, prefix, name);
}

const XmlAttribute* GetAttribute(std::string_view name, const XmlNode* node, const XmlNode* style)
{
    if (node == nullptr)
        BRENVIK_THROW("Node null when accessing to attribute " + std::string(name));
    return GetPrefixedAttribute(name, {}, node, style);
}

void ForEachNumberedSource(const XmlNode* element, const std::array<std::string_view, 3>& companions,
                           const std::function<void(const NumberedSource&)>& visit)
{
    // The suffix is empty for 1, so "src1" is never looked up. With src, src2 and src4 present,
    // the missing src3 ends the loop and src4 is not visited.
    for (uint32_t number = 1;; ++number)
    {
        NumberedSource group;
        group.suffix = number == 1 ? std::string() : std::to_string(number);
        group.sourceName = "src" + group.suffix;
        group.source = GetAttribute(group.sourceName, element, nullptr);
        if (group.source == nullptr)
            return;
        for (size_t k = 0; k < companions.size(); ++k)
        {
            group.names[k] = std::string(companions[k]) + group.suffix;
            group.attributes[k] = GetAttribute(group.names[k], element, nullptr);
        }
        // The group dies at the end of this pass, so a visitor must copy the strings it wants to
        // keep.
        visit(group);
    }
}

bool HasAttributeStartingWith(std::string_view prefix, const XmlNode* node, const XmlNode* style)
{
    return HasPrefixedAttribute(node, prefix) || HasPrefixedAttribute(style, prefix);
}

void Advance(FoundNode& found)
{
    if (found.node == nullptr)
        return;
    // With an empty name this sibling is taken as it is, whatever its node type.
    XmlNode* next = found.node->next_sibling();
    if (!found.name.empty())
    {
        while (next != nullptr && NameOf(next) != found.name)
            next = next->next_sibling();
    }
    found.node = next;
}

void Advance(FoundAttribute& found)
{
    if (found.attribute == nullptr)
        return;
    // An attribute outside any node has no siblings to go to.
    XmlAttribute* next = found.attribute->parent() != nullptr ? found.attribute->next_attribute() : nullptr;
    if (!found.name.empty())
    {
        while (next != nullptr && NameOf(next) != found.name)
            next = next->next_attribute();
    }
    found.attribute = next;
}

std::string GetAttributeString(std::string_view name, const XmlNode* node, const XmlNode* style,
                               std::string_view defaultValue)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    // The default covers absence only: an attribute that is present but empty gives an empty
    // string. The text is copied, so the result does not depend on the document's lifetime.
    return std::string(attribute != nullptr ? ValueOf(attribute) : defaultValue);
}

std::string GetAttributeWithConstants(const JuceBrenvikLib::BasicShared& shared, std::string_view name,
                                      std::string_view prefix, const XmlNode* node, const XmlNode* style,
                                      std::string_view defaultValue)
{
    const XmlAttribute* attribute = GetPrefixedAttribute(name, prefix, node, style);
    if (attribute == nullptr)
        return std::string(defaultValue);
    // The plain form on purpose, whatever the context's class adds to it.
    return shared.BasicShared::ReplaceConstants(ValueOf(attribute));
}

double EvaluateWithConstants(const JuceBrenvikLib::BasicShared& shared, std::string_view text)
{
    // Strings must be replaced first, because the evaluator knows only numeric names. With SIZE
    // "20" and WIDTH 100, "${SIZE}+WIDTH" becomes "20+WIDTH" and then 120.
    const std::string replaced = shared.BasicShared::ReplaceConstants(text);
    return ArithmeticExpression::Evaluate(replaced, shared.mNumericConstants);
}

bool GetAttributeBool(std::string_view name, const XmlNode* node, const XmlNode* style, bool defaultValue,
                      const NumericConstants& constants)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    // No element name at hand: the attribute names both.
    return WrapperLib::ParseBoolOrConstant(ValueOf(attribute), name, name, constants);
}

std::optional<double> GetAttributeDouble(std::string_view name, const XmlNode* node, const XmlNode* style)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    if (attribute == nullptr)
        return std::nullopt;
    return detail::EvaluateAttribute(attribute, detail::EmptyConstants());
}

int32_t GetAttributeDecimal(std::string_view name, const XmlNode* node, int32_t defaultValue)
{
    const XmlAttribute* attribute = GetAttribute(name, node, nullptr);
    if (attribute == nullptr)
        return defaultValue;
    // The value need not be zero-terminated, but strtoll needs that, hence the copy.
    const std::string text(ValueOf(attribute));
    // Parsing stops at the first character that is no digit: "12px" gives 12 and "3*4" gives 3.
    // Texts beyond long long saturate, so the clamp below still sees the right sign.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Clamping has to precede the cast: 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

namespace detail
{

void ThrowTooBig(std::string_view context, std::string_view name, const std::string& value,
                 const std::string& maximum)
{
    // Context "if", name "value", value "12" and maximum "5" give "if: attribute value too big: 12
    // (max 5)". The numbers arrive as text because the callers convert to different types.
    std::string message;
    if (!context.empty())
    {
        message += context;
        message += ": ";
    }
    message += "attribute ";
    message += name;
    message += " too big: " + value + " (max " + maximum + ")";
    BRENVIK_THROW(message);
}

double EvaluateAttribute(const XmlAttribute* attribute, const NumericConstants& constants)
{
    return ArithmeticExpression::Evaluate(ValueOf(attribute), constants);
}

const NumericConstants& EmptyConstants()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const NumericConstants empty;
    return empty;
}

} // namespace detail

} // namespace Brenvik::XMLUtils

namespace Brenvik::xml_tools
{

bool GetMappedAttribute(const XmlAttribute* attribute, std::string_view nodeName,
                        const JuceBrenvikLib::NumericConstants& numericConstants,
                        const StringConstantMap& stringConstants, bool bracketMode)
{
    if (attribute == nullptr)
        BRENVIK_THROW("Attribute empty for node " + std::string(nodeName));
    const std::string_view value = ValueOf(attribute);
    // The four literals are settled before any substitution, so a string constant that happens to
    // be called "1" or "true" cannot change their meaning.
    if (value == "false" || value == "0")
        return false;
    if (value == "true" || value == "1")
        return true;
    // In bracket mode, "${FLAG}" with FLAG set to "__HOSTED__" becomes that name, which the
    // numeric table then resolves, for example 1.0 to true.
    const std::string replaced = JuceBrenvikLib::ReplaceConstantsInMode(value, stringConstants, bracketMode);
    return WrapperLib::ParseBoolOrConstant(replaced, nodeName, NameOf(attribute), numericConstants);
}

} // namespace Brenvik::xml_tools
