/*
 * Looks up an optional attribute by prefix and word, first on a node and then on its style node,
 * and evaluates its text to a float. A missing attribute gives an empty result, while a null node
 * or an infinite result throws.
 */
#include "OptionalPrefixedAttribute.h"

#include <cmath>
#include <limits>
#include <string>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"

namespace Brenvik::XMLUtils
{
namespace
{

// Log readers and tests match these locations, so they do not follow the
// source file.
constexpr const char* kErrorLocation = "Utils/XMLUtils";
constexpr int kNullNodeLine = 182;
constexpr int kTooBigLine = 525;

bool IsPrefixedName(std::string_view name, std::string_view prefix, std::string_view word)
{
    // The size test comes first: substr throws when its start lies past the end of the name.
    // Prefix "text" and word "Size" match only "textSize".
    return name.size() == prefix.size() + word.size() && name.substr(0, prefix.size()) == prefix &&
           name.substr(prefix.size()) == word;
}

const XmlAttribute* FindPrefixedAttribute(std::string_view word, std::string_view prefix, const XmlNode* node,
                                          const XmlNode* styleNode)
{
    if (node == nullptr)
        throw CException("Node null when accessing to attribute " + std::string(prefix) + std::string(word),
                         kErrorLocation, kNullNodeLine);
    // All attributes of the node are tried before the style node's, so the node's own value wins.
    // A null style node is skipped.
    for (const XmlNode* candidate : {node, styleNode})
    {
        if (candidate == nullptr)
            continue;
        for (const XmlAttribute* attribute = candidate->first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            if (IsPrefixedName(NameOf(attribute), prefix, word))
                return attribute;
        }
    }
    return nullptr;
}

// The float nearest to value, infinite when value rounds beyond the largest
// float (converting such a double directly is undefined).
float ToFloat(double value)
{
    constexpr double kHalfStepAboveMax = 0x1p103;
    // Floats just below the maximum are 2^104 apart, so from max + 2^103 on, rounding to nearest
    // gives infinity.
    constexpr double kOverflow = static_cast<double>(std::numeric_limits<float>::max()) + kHalfStepAboveMax;
    if (std::abs(value) >= kOverflow)
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

template <>
std::optional<float> GetOptionalPrefixedAttribute<float>(std::string_view word, std::string_view prefix,
                                                         const XmlNode* node, const XmlNode* styleNode,
                                                         const JuceBrenvikLib::ISharedConstants& context)
{
    const XmlAttribute* attribute = FindPrefixedAttribute(word, prefix, node, styleNode);
    if (attribute == nullptr)
        return std::nullopt;
    const float value =
        ToFloat(ArithmeticExpression::Evaluate(ValueOf(attribute), context.GetNumericConstants()));
    // Catches either infinity, whether it came from the evaluation or from ToFloat.
    if (std::isinf(value))
        throw CException("attribute " + std::string(word) + " too big: " + std::to_string(value) + " (max " +
                             std::to_string(std::numeric_limits<float>::max()) + ")",
                         kErrorLocation, kTooBigLine);
    return value;
}

} // namespace Brenvik::XMLUtils
