#pragma once

#include <cstdint>

#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

// Conversions between a plug-in parameter's normalised value and the value
// of the processor parameter it drives. A discrete parameter and its
// processor parameter may count their steps differently, and the contents
// file may give each item a processor value of its own; continuous
// parameters pass unchanged. A processor value count of 0 means "as many as
// the descriptor has items".

// The step of a normalised value among count steps: trunc(count x value)
// held to 0..count-1; 0 for no steps (and for a value that is not a number).
uint32_t ValueIndex(int32_t count, float value);

// Plug-in value to processor value. out always receives something: the
// converted value on success, the value itself on failure (logged).
bool ScaleParamValueToIProcessor(const ParamDescriptor& descriptor, int32_t processorValueCount, float& out,
                                 float value);

// Processor value to plug-in value; 0 on failure (logged).
float ScaleIProcessorValueToParam(const ParamDescriptor& descriptor, int32_t processorValueCount,
                                  float value);

} // namespace Brenvik::WrapperLib
