#pragma once

#include <string>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"

namespace Brenvik::WrapperLib::ActionFileParsingHelper
{

// Reads the "constants" child of node (text and numeric constants, and the
// constants of included files, taken relative to folder) into the context.
// True when there is none or it was read whole; false, logged, when it stops
// at an element kind it does not support. Malformed constants throw
// CException.
bool ParseActionConstants(const XmlNode* node, ActionsContext& context, const std::string& folder);

} // namespace Brenvik::WrapperLib::ActionFileParsingHelper
