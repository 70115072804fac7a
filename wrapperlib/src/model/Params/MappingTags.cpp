/*
 * Turns mapping text into PotardMapping objects, either from one tag string or from the mapping
 * attributes of an XML element. A tag is split at its last "(": its name is looked up in two
 * tables, and its arguments are read only when the first table lacks the name.
 * ReadMappingAttributes gathers attribute pointers for BuildAttributeMapping, which takes the tag
 * path or the named-table path and then applies precision and flip to the result of either.
 * Nothing is kept between calls, and bad input ends in an exception.
 */
#include "wrapperlib/src/model/Params/MappingTags.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "basictools/CException.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"

namespace Brenvik::WrapperLib
{
namespace
{

using MappingTools::MappingType;
using MappingTools::PotardMapping;

struct TagType
{
    std::string_view name;
    // Zero must stay unused in both tables, because FindType returns it for a name it does not
    // find.
    MappingType code;
};

// Types that take no arguments: whatever follows their name is not read.
constexpr TagType kFixedTypes[] = {
    {"PotA", 8},
    {"EnveloppeTime", 9},
    {"MixerTime", 10},
    {"VuMeter", 11},
};

// The codes are those CreatePotardMapping takes, which differ from what GetKind reports: "reverse"
// is 13 here, but its mapping has kind 2.
constexpr TagType kShapedTypes[] = {
    {"linear", 1},    {"reverse", 13},         {"X", 2},        {"InvX", 3},
    {"Exp", 4},       {"BipolarExp", 5},       {"BipolarX", 6}, {"BipolarVariableCenterInvPow", 7},
    {"Harmonic", 12}, {"PiecewiseLinear", 14}, {"Inverse", 15}, {"StToFreq", 16},
};

// Takes the array by its own type so that one search serves tables of different lengths. The match
// is exact and case-sensitive.
MappingType FindType(std::string_view name, const auto& types)
{
    for (const TagType& type : types)
    {
        if (type.name == name)
            return type.code;
    }
    return 0;
}

// The tag is passed only for the error text. Parsing stops at the first character that cannot
// belong to the number, so "2abc" reads as 2.
float ReadTagNumber(const std::string& text, const std::string& tag)
{
    try
    {
        // Throws invalid_argument when there is no number and out_of_range when it does not fit a
        // float; both derive from the logic_error caught below.
        return std::stof(text);
    }
    catch (const std::logic_error&)
    {
        BRENVIK_THROW("Not well formed mapping tag " + tag +
                      " - Expected: Type(Order,Center), where order is a float and type can be "
                      "X,InvX,Exp,BipolarExp,BipolarX");
    }
}

// Out-of-range expression results become infinities rather than undefined
// conversions.
float NarrowToFloat(double value)
{
    // NaN fails both comparisons and reaches the cast, which keeps it NaN.
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

// Decimal integer read as atoi does, clamped instead of overflowing.
int32_t ReadInteger(std::string_view value)
{
    // The copy supplies the terminating null that a string_view may lack. Text without leading
    // digits gives 0, and "12px" gives 12.
    const long long number = std::strtoll(std::string(value).c_str(), nullptr, 10);
    // Clamping while still 64 bits wide keeps the cast in range: 3000000000 becomes 2147483647.
    return static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

} // namespace

void ParseMappingOrderAndCenter(const std::string& tag, float& order, float& center)
{
    const size_t open = tag.rfind('(');
    if (open == std::string::npos)
    {
        order = 1.0f;
        center = 0.5f;
        return;
    }
    // The closing character is dropped without being looked at.
    std::string arguments = tag.substr(open + 1);
    // "X(" leaves nothing here, and pop_back on an empty string is undefined. The empty text then
    // fails in ReadTagNumber.
    if (!arguments.empty())
        arguments.pop_back();
    // Splits at the last comma: "X(1,2,3)" gives "1,2", which reads as 1, and a center of 3.
    const size_t comma = arguments.rfind(',');
    if (comma == std::string::npos)
    {
        order = ReadTagNumber(arguments, tag);
        center = 0.5f;
        return;
    }
    // The order is already stored if reading the center throws, so a caller that catches the error
    // may see only one output changed.
    order = ReadTagNumber(arguments.substr(0, comma), tag);
    center = ReadTagNumber(arguments.substr(comma + 1), tag);
}

PotardMapping ParsePotardMappingTag(const std::string& tag, int32_t precision, float min, float max)
{
    const size_t open = tag.rfind('(');
    // Without a parenthesis, open is npos and the view covers the whole tag.
    const std::string_view typeName = std::string_view(tag).substr(0, open);
    float order = 1.0f;
    float center = 0.5f;
    // Searched first so that arguments of these types are never parsed: "PotA(7)" keeps order 1
    // and center 0.5.
    MappingType code = FindType(typeName, kFixedTypes);
    if (code == 0)
    {
        // Runs before the name is looked up, so "Foo(a)" is reported as malformed and "Foo(2)" as
        // not found.
        ParseMappingOrderAndCenter(tag, order, center);
        code = FindType(typeName, kShapedTypes);
        if (code == 0)
            BRENVIK_THROW("Potard Mapping not found " + tag);
    }
    return MappingTools::CreatePotardMapping(code, precision, min, max, order, center);
}

std::optional<PotardMapping> BuildAttributeMapping(const MappingAttributes& attributes,
                                                   std::string_view elementName, std::string_view context,
                                                   const ContentLoader::SPredefinedInfo& info)
{
    std::optional<PotardMapping> result;
    // One of the three is enough to choose the tag path; a range without a tag means "linear".
    if (attributes.mMapping != nullptr || attributes.mMin != nullptr || attributes.mMax != nullptr)
    {
        if (attributes.mTable != nullptr)
            BRENVIK_THROW("mapping-table is not compatible with mapping, mapping-min, and mapping-max.");
        const std::string tag = attributes.mMapping != nullptr ? std::string(ValueOf(attributes.mMapping))
                                                               : std::string("linear");
        // Without a loader the mapping starts with precision -1 and the range 0 to 1, and an
        // absolute curve keeps that range.
        result = info.mLoader != nullptr ? info.mLoader->ParseMappingTag(tag)
                                         : ParsePotardMappingTag(tag, -1, 0.0f, 1.0f);
        // Absolute curves give plain values themselves: no range to read.
        if (!result->IsAbsolute())
        {
            // Both checks come before the values are read, because this path is also entered with
            // only one of the three attributes present.
            XMLUtils::RequireAttribute(attributes.mMin, __FILE__, __LINE__, "mapping-min", context);
            XMLUtils::RequireAttribute(attributes.mMax, __FILE__, __LINE__, "mapping-max", context);
            result->min = NarrowToFloat(ContentXml::Evaluate(ValueOf(attributes.mMin), info));
            result->max = NarrowToFloat(ContentXml::Evaluate(ValueOf(attributes.mMax), info));
        }
    }
    else if (attributes.mTable != nullptr)
    {
        const std::string name(ValueOf(attributes.mTable));
        const PotardMapping* found =
            info.mDescriptors != nullptr ? info.mDescriptors->FindCustomMapping(name) : nullptr;
        // This 16 is a GetKind number, unlike code 16 in the tag table, which is "StToFreq". A
        // missing descriptor set is reported like an unknown name.
        if (found == nullptr || found->GetKind() != 16)
            BRENVIK_THROW("mapping-table '" + name + "' not found.");
        // Kind 16 always holds a custom curve.
        const auto& table = static_cast<const MappingTools::IPotardMappingCustom&>(found->GetMapping());
        // Built anew from the curve, so the range comes from the table, while precision and flip
        // start from fixed values instead of those of the stored mapping.
        result = PotardMapping(table);
        result->min = table.GetMinValue();
        result->max = table.GetMaxValue();
        result->precision = -1;
        result->precisionFineTune = -1;
        result->flipped = false;
    }
    else
    {
        // Precision or flip attributes alone do not declare a mapping and are ignored.
        return std::nullopt;
    }

    // The result holds a mapping from here on. Fine-tune is looked at only inside this branch, so
    // without mapping-precision it has no effect.
    if (attributes.mPrecision != nullptr)
    {
        result->precision = ReadInteger(ValueOf(attributes.mPrecision));
        result->precisionFineTune = result->precision;
        if (attributes.mPrecisionFineTune != nullptr)
        {
            const int32_t fineTune = ReadInteger(ValueOf(attributes.mPrecisionFineTune));
            // -1 means "same as precision": precision 2 with fine-tune -1 gives 2 and 2, with
            // fine-tune 4 it gives 2 and 4.
            if (fineTune != -1)
                result->precisionFineTune = fineTune;
        }
    }
    if (attributes.mFlipped != nullptr)
        result->flipped =
            ParseBoolAttributeValue(ValueOf(attributes.mFlipped), "mapping-flipped", elementName);
    return result;
}

std::optional<PotardMapping> ReadMappingAttributes(const XmlNode* element, std::string_view context,
                                                   const ContentLoader::SPredefinedInfo& info)
{
    MappingAttributes attributes;
    attributes.mMapping = ContentXml::FindAttribute(element, "mapping");
    attributes.mMin = ContentXml::FindAttribute(element, "mapping-min");
    attributes.mMax = ContentXml::FindAttribute(element, "mapping-max");
    attributes.mPrecision = ContentXml::FindAttribute(element, "mapping-precision");
    attributes.mPrecisionFineTune = ContentXml::FindAttribute(element, "mapping-precision-finetune");
    attributes.mFlipped = ContentXml::FindAttribute(element, "mapping-flipped");
    attributes.mTable = ContentXml::FindAttribute(element, "mapping-table");
    return BuildAttributeMapping(attributes, NameOf(element), context, info);
}

} // namespace Brenvik::WrapperLib
