#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"

// Attribute readers of the view files, shared by the builder and every
// widget. A second "style" node (the element's predefined style) answers for
// attributes the node itself lacks, one level deep. Numeric attributes are
// arithmetic expressions over the build's numeric constants. None of these
// keeps state.
namespace Brenvik::XMLUtils
{

using NumericConstants = JuceBrenvikLib::NumericConstants;

// The attribute called name of node, else of style; none when neither has
// it. An empty name gives the first attribute. A null node throws.
const XmlAttribute* GetAttribute(std::string_view name, const XmlNode* node, const XmlNode* style);

// The same for the attribute called prefix + name.
const XmlAttribute* GetPrefixedAttribute(std::string_view name, std::string_view prefix, const XmlNode* node,
                                         const XmlNode* style);

// One numbered group of a control element's attributes ("for", "with"):
// "src" and its three companions in the first, "src2" and each companion
// + "2" in the second, and so on.
struct NumberedSource
{
    std::string suffix;
    std::string sourceName;
    const XmlAttribute* source = nullptr;
    // The companions' names with the suffix, and their attributes (null
    // where absent).
    std::array<std::string, 3> names;
    std::array<const XmlAttribute*, 3> attributes{};
};

// Hands visit the groups of element in order, up to the first whose source
// is missing.
void ForEachNumberedSource(const XmlNode* element, const std::array<std::string_view, 3>& companions,
                           const std::function<void(const NumberedSource&)>& visit);

// Whether node or style has an attribute whose name begins with prefix;
// either may be null.
bool HasAttributeStartingWith(std::string_view prefix, const XmlNode* node, const XmlNode* style);

// Moves a search of FindChildNode (FindAttribute) to the next sibling of the
// same name, any name when the search had none; empty at the end.
void Advance(FoundNode& found);
void Advance(FoundAttribute& found);

// The value, or default when the attribute is absent; no substitution.
std::string GetAttributeString(std::string_view name, const XmlNode* node, const XmlNode* style,
                               std::string_view defaultValue = {});

// The value of prefix + name with the string constants of shared replaced in
// its mode; the default, unchanged, when absent.
std::string GetAttributeWithConstants(const JuceBrenvikLib::BasicShared& shared, std::string_view name,
                                      std::string_view prefix, const XmlNode* node, const XmlNode* style,
                                      std::string_view defaultValue = {});

// text with the string constants replaced, then evaluated over the numeric
// constants of shared.
double EvaluateWithConstants(const JuceBrenvikLib::BasicShared& shared, std::string_view text);

// The default when absent; else "0", "1", "false", "true" or the name of a
// numeric constant that rounds to 0 or 1.
bool GetAttributeBool(std::string_view name, const XmlNode* node, const XmlNode* style, bool defaultValue,
                      const NumericConstants& constants);

// The value evaluated without constants; empty when absent.
std::optional<double> GetAttributeDouble(std::string_view name, const XmlNode* node, const XmlNode* style);

// The leading decimal integer of the value, taken literally (no constants,
// no expression) and held in the int32 range; the default when absent, 0
// for a text that starts with no number.
int32_t GetAttributeDecimal(std::string_view name, const XmlNode* node, int32_t defaultValue);

namespace detail
{

// Throws "[context: ]attribute name too big: value (max maximum)".
[[noreturn]] void ThrowTooBig(std::string_view context, std::string_view name, const std::string& value,
                              const std::string& maximum);

double EvaluateAttribute(const XmlAttribute* attribute, const NumericConstants& constants);

const NumericConstants& EmptyConstants();

template <typename T> std::string ToDecimal(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::to_string(value);
    else if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(value));
    else
        return std::to_string(static_cast<unsigned long long>(value));
}

// The evaluated value as a T, refused with the too-big error when it is
// above maximum. Values a T cannot hold (NaN, beyond the type's range, below
// zero for unsigned types) are refused the same way instead of being
// converted with undefined or wrapped results.
template <typename T>
T CheckedConvert(double value, T maximum, std::string_view name, std::string_view context)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_floating_point_v<T>)
    {
        // Converting a double that rounds beyond the type's range is
        // undefined: such values become infinite, as rounding would make them.
        T converted = static_cast<T>(0);
        if constexpr (sizeof(T) < sizeof(double))
        {
            const double max = static_cast<double>(std::numeric_limits<T>::max());
            const double overflow =
                max + (max - static_cast<double>(std::nextafter(std::numeric_limits<T>::max(), T{0}))) / 2;
            converted = std::fabs(value) >= overflow ? (value > 0 ? std::numeric_limits<T>::infinity()
                                                                  : -std::numeric_limits<T>::infinity())
                                                     : static_cast<T>(value);
        }
        else
        {
            converted = static_cast<T>(value);
        }
        if (std::isnan(converted) || converted > maximum)
            ThrowTooBig(context, name, ToDecimal(converted), ToDecimal(maximum));
        return converted;
    }
    else
    {
        const double truncated = std::trunc(value);
        // Both bounds are exact powers of two, so the comparisons are exact.
        constexpr double kLimit = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        constexpr double kLowest = static_cast<double>(std::numeric_limits<T>::lowest());
        if (std::isnan(truncated) || truncated >= kLimit || truncated < kLowest)
        {
            char text[400];
            std::snprintf(text, sizeof(text), "%.0f", truncated);
            ThrowTooBig(context, name, std::isnan(truncated) ? std::string("nan") : std::string(text),
                        ToDecimal(maximum));
        }
        const T converted = static_cast<T>(truncated);
        if (converted > maximum)
            ThrowTooBig(context, name, ToDecimal(converted), ToDecimal(maximum));
        return converted;
    }
}

} // namespace detail

// The required attribute as a T; context (when not empty) prefixes both of
// its errors.
template <typename T>
T GetAttributeWithMax(std::string_view name, const XmlNode* node, const XmlNode* style,
                      const NumericConstants& constants, T maximum, std::string_view context)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    RequireAttribute(attribute, __FILE__, __LINE__, name, context);
    return detail::CheckedConvert<T>(detail::EvaluateAttribute(attribute, constants), maximum, name, context);
}

// Empty when the attribute is absent.
template <typename T>
std::optional<T> GetAttributeWithMax(std::string_view name, const XmlNode* node, const XmlNode* style,
                                     const NumericConstants& constants, T maximum)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    if (attribute == nullptr)
        return std::nullopt;
    return detail::CheckedConvert<T>(detail::EvaluateAttribute(attribute, constants), maximum, name, {});
}

// The default, as given and unchecked, when the attribute is absent.
template <typename T>
T GetOptionalAttributeWithMax(std::string_view name, const XmlNode* node, const XmlNode* style,
                              T defaultValue, const NumericConstants& constants, T maximum)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    return detail::CheckedConvert<T>(detail::EvaluateAttribute(attribute, constants), maximum, name, {});
}

// The same where any name in the value is an error.
template <typename T>
T GetOptionalAttributeWithMax(std::string_view name, const XmlNode* node, const XmlNode* style,
                              T defaultValue, T maximum)
{
    return GetOptionalAttributeWithMax<T>(name, node, style, defaultValue, detail::EmptyConstants(), maximum);
}

} // namespace Brenvik::XMLUtils

namespace Brenvik::xml_tools
{

// The boolean value of an attribute already looked up: "0", "1", "false"
// and "true" as written, else after string substitution in the given mode
// as the name of a numeric constant. nodeName serves the messages; a null
// attribute throws.
bool GetMappedAttribute(const XmlAttribute* attribute, std::string_view nodeName,
                        const JuceBrenvikLib::NumericConstants& numericConstants,
                        const StringConstantMap& stringConstants, bool bracketMode);

} // namespace Brenvik::xml_tools
