#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/Module.h"
#include "engine/framework/NameBuffer.h"

namespace Brenvik::dsp::testing
{

// A module's full name of parameter index, as the host reads it.
inline std::string ParameterName(Module& module, uint32_t index)
{
    char text[256] = {};
    NameBuffer buffer{sizeof(text), text};
    module.GetParameterName(index, buffer);
    return text;
}

} // namespace Brenvik::dsp::testing
