#include "wrapperlib/src/model/Params/ParseBoolOrConstant.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "basictools/xml/XMLAttributes.h"

namespace Brenvik::WrapperLib
{

bool ParseBoolOrConstant(std::string_view value, std::string_view nodeName, std::string_view attributeName,
                         const ArithmeticConstants& constants)
{
    std::string_view name = value;
    if (name.size() >= 3 && name.starts_with("${") && name.ends_with('}'))
        name = name.substr(2, name.size() - 3);
    const auto found = constants.find(name);
    if (found == constants.end())
        return ParseBoolAttributeValue(value, attributeName, nodeName);

    // Written without a cast to an integer type, which a huge value would
    // overflow; adding 0 turns a rounded -0 into 0.
    const double rounded = std::round(found->second) + 0.0;
    char text[400];
    std::snprintf(text, sizeof(text), "%.0f", rounded);
    return ParseBoolAttributeValue(text, attributeName, nodeName);
}

} // namespace Brenvik::WrapperLib
