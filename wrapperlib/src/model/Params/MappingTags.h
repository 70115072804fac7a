#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"

// Mapping tags ("X(2,0.5)", "BipolarExp(3)", "EnveloppeTime", "linear" ...)
// and the mapping attributes of contents and view XML elements. One syntax
// for the whole plug-in; parsed on the loading thread and the message thread.
namespace Brenvik::WrapperLib
{

// Builds the mapping a tag names, with precision in both precisions and the
// range min to max. Throws CException on an unknown type name or arguments
// that are not numbers.
MappingTools::PotardMapping ParsePotardMappingTag(const std::string& tag, int32_t precision, float min,
                                                  float max);

// Order and Centre from the text between the last "(" and the tag's last
// character: "Order" or "Order,Centre"; 1 and 0.5 without parentheses.
void ParseMappingOrderAndCenter(const std::string& tag, float& order, float& center);

// The seven mapping attributes of one element, each possibly absent.
struct MappingAttributes
{
    const XmlAttribute* mMapping = nullptr;
    const XmlAttribute* mMin = nullptr;
    const XmlAttribute* mMax = nullptr;
    const XmlAttribute* mPrecision = nullptr;
    const XmlAttribute* mPrecisionFineTune = nullptr;
    const XmlAttribute* mFlipped = nullptr;
    const XmlAttribute* mTable = nullptr;
};

// The mapping the attributes declare: a tag with a range, or a named
// mapping table; none when neither is given. elementName is named in the
// boolean error of "mapping-flipped", context in required-attribute errors.
std::optional<MappingTools::PotardMapping> BuildAttributeMapping(const MappingAttributes& attributes,
                                                                 std::string_view elementName,
                                                                 std::string_view context,
                                                                 const ContentLoader::SPredefinedInfo& info);

// Looks the seven attributes up on element and builds their mapping.
std::optional<MappingTools::PotardMapping> ReadMappingAttributes(const XmlNode* element,
                                                                 std::string_view context,
                                                                 const ContentLoader::SPredefinedInfo& info);

} // namespace Brenvik::WrapperLib
