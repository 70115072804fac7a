#pragma once

#include <optional>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"

namespace Brenvik::XMLUtils
{

// The attribute prefix + word of node, else of its style node, evaluated as
// an arithmetic expression over the context's numeric constants; none when
// neither node has it. A null node, a malformed expression and a value
// beyond the range of T throw CException.
template <typename T>
std::optional<T> GetOptionalPrefixedAttribute(std::string_view word, std::string_view prefix,
                                              const XmlNode* node, const XmlNode* styleNode,
                                              const JuceBrenvikLib::ISharedConstants& context);

template <>
std::optional<float> GetOptionalPrefixedAttribute<float>(std::string_view word, std::string_view prefix,
                                                         const XmlNode* node, const XmlNode* styleNode,
                                                         const JuceBrenvikLib::ISharedConstants& context);

} // namespace Brenvik::XMLUtils
