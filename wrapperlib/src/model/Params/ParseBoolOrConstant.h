#pragma once

#include <string_view>

#include "wrapperlib/src/model/Params/ArithmeticConstants.h"

namespace Brenvik::WrapperLib
{

// A strict boolean ("0", "1", "false", "true") or the name of an arithmetic
// constant, bare or as "${NAME}", whose value rounded to an integer must be 0
// or 1. Anything else throws the boolean error naming attribute and node.
bool ParseBoolOrConstant(std::string_view value, std::string_view nodeName, std::string_view attributeName,
                         const ArithmeticConstants& constants);

} // namespace Brenvik::WrapperLib
